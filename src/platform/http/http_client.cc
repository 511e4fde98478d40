#include "platform/http/http_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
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

#include "platform/process/thread_signals.h"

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

// Where the status line and header section end: just past the first empty
// line, a line end being LF or CRLF. 0 while none is in head.
std::size_t headEnd(std::string_view head, std::size_t from) {
  for (std::size_t at = head.find('\n', from); at != std::string_view::npos;
       at = head.find('\n', at + 1)) {
    if (at + 1 < head.size() && head[at + 1] == '\n') return at + 2;
    if (at + 2 < head.size() && head[at + 1] == '\r' && head[at + 2] == '\n') return at + 3;
  }
  return 0;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A status line as a tolerant client reads it: HTTP/1.x above 1.1 as 1.1,
// and a missing reason phrase as an empty one. Anything else stays as sent,
// for the parser to judge.
std::string tolerantStatusLine(std::string_view line) {
  std::string out(line);
  const bool versionOne = out.size() >= 12 && out.starts_with("HTTP/1.") && isDigit(out[7]) &&
                          out[8] == ' ' && isDigit(out[9]) && isDigit(out[10]) && isDigit(out[11]);
  if (!versionOne) return out;
  if (out[7] > '1') out[7] = '1';
  if (out.size() == 12) out += ' ';
  return out;
}

// Lines that each end in LF, appended with every line ending in CRLF (a CR
// before an LF is dropped, a CR anywhere else kept), the first made tolerant
// when it is a status line.
void appendCrlfLines(std::string& out, std::string_view lines, bool statusLine) {
  out.reserve(out.size() + lines.size() + lines.size() / 4 + 1);
  while (!lines.empty()) {
    const std::size_t lf = lines.find('\n');
    std::string_view line = lines.substr(0, lf);
    lines.remove_prefix(lf + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (statusLine) {
      out += tolerantStatusLine(line);
      statusLine = false;
    } else {
      out += line;
    }
    out += "\r\n";
  }
}

std::string normalisedHead(std::string_view head) {
  std::string out;
  appendCrlfLines(out, head, true);
  return out;
}

// State for one exchange. It outlives the I/O objects declared after it, so
// handlers the deadline leaves pending are destroyed before what they refer to.
struct Exchange {
  std::string requestText;
  // Holds only what the parser has not taken yet: a head, a chunk line, or
  // a last chunk with its trailer section, so each is held to the head bound.
  beast::flat_buffer buffer{kMaxResponseHeader};
  std::size_t scanned = 0;  // bytes of the buffer searched for a line's end
  std::optional<Parser> parser;
  // A chunked body: its framing lines are read as tolerantly as the head and
  // reach the parser in CRLF form, which it may still need more of.
  std::uint64_t chunkLeft = 0;  // data bytes of the current chunk not yet passed on
  bool afterChunkData = false;  // a line end is due before the next chunk line
  std::string framed;
  std::optional<HttpResponse> result;
};

void finishResponse(Exchange& exchange) {
  exchange.result = HttpResponse{static_cast<long>(exchange.parser->get().result_int()),
                                 std::move(exchange.parser->get().body())};
}

enum class Head { unusable, interim, final };

// The head is normalised and parsed here; a body is parsed as sent, but for
// a chunked one's framing lines (see passChunks).
Head parseHead(Exchange& exchange, std::size_t end) {
  const std::string_view received(static_cast<const char*>(exchange.buffer.data().data()), end);
  const std::string head = normalisedHead(received);
  Parser& parser = exchange.parser.emplace();
  parser.header_limit(static_cast<std::uint32_t>(head.size()));
  parser.body_limit(kMaxResponseBody);
  beast::error_code error;
  const std::size_t used = parser.put(asio::buffer(head), error);
  if (error || used != head.size() || !parser.is_header_done()) return Head::unusable;
  exchange.buffer.consume(end);
  exchange.scanned = 0;
  const unsigned status = parser.get().result_int();
  // An interim answer announces the real one.
  return status >= 100 && status < 200 && status != 101 ? Head::interim : Head::final;
}

// Hands bytes in CRLF form to the parser; false once it refuses them.
bool putFramed(Exchange& exchange, std::string_view bytes) {
  Parser& parser = *exchange.parser;
  exchange.framed += bytes;
  while (!exchange.framed.empty() && !parser.is_done()) {
    beast::error_code error;
    const std::size_t used = parser.put(asio::buffer(exchange.framed), error);
    exchange.framed.erase(0, used);
    if (error == http::error::need_more) return true;
    if (error) return false;
  }
  return true;
}

enum class Framing { needMore, done, unusable };

// Passes on what the buffer holds of a chunked body: chunk data as sent, and
// each chunk line (with the line end that closes the data before it), or the
// last chunk with its trailer section, once it is whole in the buffer, so the
// buffer's bound holds each of them.
Framing passChunks(Exchange& exchange) {
  for (;;) {
    const std::string_view held(static_cast<const char*>(exchange.buffer.data().data()),
                                exchange.buffer.size());
    if (exchange.chunkLeft > 0) {
      if (held.empty()) return Framing::needMore;
      const std::size_t size =
          static_cast<std::size_t>(std::min<std::uint64_t>(exchange.chunkLeft, held.size()));
      if (!putFramed(exchange, held.substr(0, size))) return Framing::unusable;
      exchange.buffer.consume(size);
      exchange.chunkLeft -= size;
      exchange.afterChunkData = exchange.chunkLeft == 0;
      continue;
    }
    std::size_t lineStart = 0;
    if (exchange.afterChunkData) {
      if (held.empty() || held == "\r") return Framing::needMore;
      if (held.starts_with("\n")) {
        lineStart = 1;
      } else if (held.starts_with("\r\n")) {
        lineStart = 2;
      } else {
        return Framing::unusable;
      }
    }
    const std::size_t lf = held.find('\n', lineStart);
    if (lf == std::string_view::npos) return Framing::needMore;
    std::string_view line = held.substr(lineStart, lf - lineStart);
    if (line.ends_with('\r')) line.remove_suffix(1);
    std::uint64_t size = 0;
    if (std::from_chars(line.data(), line.data() + line.size(), size, 16).ec != std::errc{}) {
      return Framing::unusable;
    }
    // The last chunk ends where its trailer section does; an LF already
    // searched may begin the empty line that ends it.
    const std::size_t end =
        size > 0 ? lf + 1
                 : headEnd(held, std::max(lf, exchange.scanned > 2 ? exchange.scanned - 2 : 0));
    if (end == 0) {
      exchange.scanned = held.size();
      return Framing::needMore;
    }
    std::string lines = exchange.afterChunkData ? "\r\n" : "";
    appendCrlfLines(lines, held.substr(lineStart, end - lineStart), false);
    if (!putFramed(exchange, lines)) return Framing::unusable;
    exchange.buffer.consume(end);
    exchange.scanned = 0;
    exchange.chunkLeft = size;
    exchange.afterChunkData = false;
    if (size == 0) return exchange.parser->is_done() ? Framing::done : Framing::unusable;
  }
}

void readChunks(tcp::socket& socket, Exchange& exchange) {
  const Framing framing = passChunks(exchange);
  if (framing == Framing::done) finishResponse(exchange);
  if (framing != Framing::needMore) return;
  const std::size_t room = kMaxResponseHeader - exchange.buffer.size();
  if (room == 0) return;
  socket.async_read_some(exchange.buffer.prepare(room),
                         [&socket, &exchange](beast::error_code error, std::size_t size) {
                           if (error) return;
                           exchange.buffer.commit(size);
                           readChunks(socket, exchange);
                         });
}

void readBody(tcp::socket& socket, Exchange& exchange) {
  if (exchange.parser->is_done()) {
    finishResponse(exchange);
    return;
  }
  if (exchange.parser->chunked()) {
    exchange.parser->eager(true);
    readChunks(socket, exchange);
    return;
  }
  http::async_read(socket, exchange.buffer, *exchange.parser,
                   [&exchange](beast::error_code error, std::size_t) {
                     if (!error) finishResponse(exchange);
                   });
}

// Reads until the head is whole, counting the bound from its first byte.
void readResponse(tcp::socket& socket, Exchange& exchange) {
  for (;;) {
    const std::string_view received(static_cast<const char*>(exchange.buffer.data().data()),
                                    exchange.buffer.size());
    // An LF already searched may begin the empty line that ends the head.
    const std::size_t end = headEnd(received, exchange.scanned > 2 ? exchange.scanned - 2 : 0);
    if (end == 0) {
      exchange.scanned = received.size();
      break;
    }
    const Head head = parseHead(exchange, end);
    if (head == Head::unusable) return;
    if (head == Head::final) {
      readBody(socket, exchange);
      return;
    }
  }
  const std::size_t room = kMaxResponseHeader - exchange.buffer.size();
  if (room == 0) return;
  socket.async_read_some(exchange.buffer.prepare(room),
                         [&socket, &exchange](beast::error_code error, std::size_t size) {
                           if (error) return;
                           exchange.buffer.commit(size);
                           readResponse(socket, exchange);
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
    startThreadsLeavingSignalsToMain([&] {
      std::thread([request = std::move(request), completion]() mutable {
        std::optional<HttpResponse> response;
        try {
          response = performHttpRequest(request);
        } catch (...) {
          response.reset();  // out of memory or out of descriptors: no answer
        }
        completion(std::move(response));
      }).detach();
    });
  } catch (const std::system_error&) {
    completion(std::nullopt);  // no thread to be had
  }
}
