#include "platform/http/http_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/buffers_range.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <thread>
#include <utility>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

// A string body that enforces the cap itself, whatever the parser's own
// limit does: an announced length over it is refused before any storage is
// reserved, and every piece is checked before it is kept.
struct CappedBody {
  using value_type = std::string;

  class reader {
   public:
    template <bool isRequest, class Fields>
    reader(http::header<isRequest, Fields>&, value_type& body) : body_(body) {}

    void init(const boost::optional<std::uint64_t>& length, beast::error_code& error) {
      error = {};
      if (!length) return;
      if (*length > kMaxResponseBody) {
        error = http::error::body_limit;
        return;
      }
      body_.reserve(static_cast<std::size_t>(*length));
    }

    template <class ConstBuffers>
    std::size_t put(const ConstBuffers& buffers, beast::error_code& error) {
      const std::size_t size = beast::buffer_bytes(buffers);
      if (size > kMaxResponseBody - body_.size()) {
        error = http::error::body_limit;
        return 0;
      }
      for (const auto piece : beast::buffers_range_ref(buffers)) {
        body_.append(static_cast<const char*>(piece.data()), piece.size());
      }
      error = {};
      return size;
    }

    void finish(beast::error_code& error) { error = {}; }

   private:
    value_type& body_;
  };
};

using Parser = http::response_parser<CappedBody>;

// State for one exchange. It outlives the I/O objects declared after it, so
// handlers the deadline leaves pending are destroyed before what they refer to.
struct Exchange {
  std::string requestText;
  beast::flat_buffer buffer{kMaxResponseHeader + kMaxResponseBody};
  std::optional<Parser> parser;
  std::optional<HttpResponse> result;

  Parser& freshParser() {
    parser.emplace();
    parser->header_limit(static_cast<std::uint32_t>(kMaxResponseHeader));
    parser->body_limit(kMaxResponseBody);
    return *parser;
  }
};

void readResponse(tcp::socket& socket, Exchange& exchange) {
  http::async_read(socket, exchange.buffer, exchange.freshParser(),
                   [&socket, &exchange](beast::error_code error, std::size_t) {
                     if (error) return;
                     const unsigned status = exchange.parser->get().result_int();
                     // An interim answer announces the real one.
                     if (status >= 100 && status < 200 && status != 101) {
                       readResponse(socket, exchange);
                       return;
                     }
                     exchange.result = HttpResponse{static_cast<long>(status),
                                                    std::move(exchange.parser->get().body())};
                   });
}

// Connecting to a loopback port is settled by the kernel inside connect()
// itself nearly always, so try that first: a refused connection then costs
// no event loop at all. -1 when refused or failed.
int connectNonBlocking(const HttpTarget& target, bool& inProgress) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(target.port);
  address.sin_addr.s_addr = htonl(asio::ip::make_address_v4(target.host).to_uint());
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
    inProgress = false;
    return fd;
  }
  if (errno == EINPROGRESS) {
    inProgress = true;
    return fd;
  }
  ::close(fd);
  return -1;
}

}  // namespace

std::optional<HttpTarget> loopbackHttpTarget(std::string_view url) {
  constexpr std::string_view scheme = "http://";
  if (!url.starts_with(scheme)) return std::nullopt;
  url.remove_prefix(scheme.size());
  const std::size_t slash = url.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  std::string_view authority = url.substr(0, slash);
  const std::string_view path = url.substr(slash);
  std::uint16_t port = 80;
  if (const std::size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
    const std::string_view digits = authority.substr(colon + 1);
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size() ||
        port == 0) {
      return std::nullopt;
    }
    authority = authority.substr(0, colon);
  }
  boost::system::error_code error;
  const auto address = asio::ip::make_address_v4(std::string(authority), error);
  if (error || !address.is_loopback()) return std::nullopt;
  for (const char c : path) {
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F) return std::nullopt;
  }
  return HttpTarget{std::string(authority), port, std::string(path)};
}

std::optional<HttpResponse> performHttpRequest(const HttpRequest& request) {
  const auto deadline = std::chrono::steady_clock::now() + request.timeout;
  const std::optional<HttpTarget> target = loopbackHttpTarget(request.url);
  if (!target) return std::nullopt;
  bool inProgress = false;
  const int fd = connectNonBlocking(*target, inProgress);
  if (fd < 0) return std::nullopt;

  Exchange exchange;
  // No header of our own; Host is what HTTP/1.1 requires.
  exchange.requestText = "GET " + target->path + " HTTP/1.1\r\nHost: " + target->host + ":" +
                         std::to_string(target->port) + "\r\n\r\n";
  asio::io_context io(1);
  tcp::socket socket(io, tcp::v4(), fd);
  const auto send = [&] {
    asio::async_write(socket, asio::buffer(exchange.requestText),
                      [&](beast::error_code error, std::size_t) {
                        if (!error) readResponse(socket, exchange);
                      });
  };
  if (inProgress) {
    socket.async_wait(tcp::socket::wait_write, [&](beast::error_code error) {
      int status = 0;
      socklen_t length = sizeof status;
      if (error || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &status, &length) != 0 || status != 0) {
        return;
      }
      send();
    });
  } else {
    send();
  }
  // The clock is read between handlers, so even a peer whose every read
  // completes at once cannot keep the exchange past the deadline.
  io.run_until(deadline);
  if (!io.stopped()) return std::nullopt;
  return std::move(exchange.result);
}

void startHttpRequest(HttpRequest request, HttpCompletion completion) {
  try {
    std::thread([request = std::move(request), completion]() mutable {
      std::optional<HttpResponse> response;
      try {
        response = performHttpRequest(request);
      } catch (...) {
        response.reset();  // out of memory or out of descriptors: no answer
      }
      completion(std::move(response));
    }).detach();
  } catch (const std::system_error&) {
    completion(std::nullopt);  // no thread to be had
  }
}
