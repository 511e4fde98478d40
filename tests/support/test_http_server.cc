/*
 * Runs a scripted HTTP server on loopback and provides ports that refuse connections. One thread
 * accepts; each connection gets a detached thread that runs the handler, closes the socket and
 * counts itself off. The mutex guards the client list, the running count and the first request
 * head, while stopped_ wakes both pausing handlers and the destructor. Destruction shuts the
 * clients down, joins the acceptor and then waits for the last handler, because the handlers'
 * threads use the server object.
 */
#include "support/test_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

TestHttpServer::TestHttpServer(Handler handler, std::uint16_t port) : handler_(std::move(handler)) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int yes = 1;
  ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 64) != 0) {
    const int error = errno;
    ::close(listener_);
    throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port) + ": " +
                             std::strerror(error));
  }
  socklen_t length = sizeof address;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  // Started last: the loop uses listener_, and a throw above leaves no thread to join.
  acceptor_ = std::thread([this] { acceptLoop(); });
}

TestHttpServer::~TestHttpServer() {
  std::unique_lock lock(mutex_);
  // Set under the lock, so acceptLoop has either listed a new client, which is shut down here, or
  // sees the flag and closes it itself.
  stopping_ = true;
  for (int fd : clients_) ::shutdown(fd, SHUT_RDWR);
  stopped_.notify_all();
  lock.unlock();
  ::shutdown(listener_, SHUT_RDWR);
  // The shutdown makes a blocked accept fail and so ends the loop. The listener is closed only
  // after the join, so accept cannot meet a reused descriptor number.
  acceptor_.join();
  ::close(listener_);
  lock.lock();
  stopped_.wait(lock, [this] { return active_ == 0; });
}

std::string TestHttpServer::url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

std::string TestHttpServer::firstRequestHead() const {
  std::lock_guard lock(mutex_);
  return firstHead_;
}

bool TestHttpServer::pause(std::chrono::milliseconds duration) {
  std::unique_lock lock(mutex_);
  // Finished connections notify stopped_ too; the predicate sends those wakes back to waiting.
  return !stopped_.wait_for(lock, duration, [this] { return stopping_.load(); });
}

std::string TestHttpServer::readRequestHead(int fd) {
  std::string head;
  char c;
  // Read byte by byte, so a body after the blank line stays in the socket.
  while (head.size() < 65536 && head.find("\r\n\r\n") == std::string::npos) {
    const ssize_t n = ::recv(fd, &c, 1, 0);
    if (n <= 0) break;
    head += c;
  }
  std::lock_guard lock(mutex_);
  if (firstHead_.empty()) firstHead_ = head;
  return head;
}

void TestHttpServer::acceptLoop() {
  for (;;) {
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR) continue;
      return;
    }
    std::lock_guard lock(mutex_);
    if (stopping_) {
      ::close(fd);
      return;
    }
    ++connections_;
    ++active_;
    clients_.push_back(fd);
    // Each connection ends on its own; the server only waits for the last.
    std::thread([this, fd] {
      handler_(fd, *this);
      std::lock_guard done(mutex_);
      // Unlisted and closed under one lock, so the destructor cannot shut down a number that has
      // been reused. Notifying under it too keeps the condition variable alive until the call is
      // done.
      std::erase(clients_, fd);
      ::close(fd);
      --active_;
      stopped_.notify_all();
    }).detach();
  }
}

bool sendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a vanished client into an error return instead of a SIGPIPE. A partial
    // send leaves the rest for the next round.
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Each extra header must bring its own line end, as the blank line follows directly. A body of {}
// gives Content-Length 2.
std::string httpResponse(int status, std::string_view body, std::string_view headers) {
  return "HTTP/1.1 " + std::to_string(status) + " Scripted\r\nContent-Type: application/json\r\n" +
         "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n" +
         std::string(headers) + "\r\n" + std::string(body);
}

TestHttpServer::Handler respondWith(int status, std::string body, std::string headers) {
  return [status, body = std::move(body), headers = std::move(headers)](int fd,
                                                                        TestHttpServer& server) {
    server.readRequestHead(fd);
    sendAll(fd, httpResponse(status, body, headers));
  };
}

std::uint16_t unusedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

RefusingPort::RefusingPort(std::uint16_t port) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Reuse only steps over connections of earlier cases still in TIME_WAIT; a
  // listening socket keeps the port from us all the same.
  const int yes = 1;
  ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    const std::string why = std::strerror(errno);
    // A constructor that throws gets no destructor call, so the socket is closed here.
    if (fd_ >= 0) ::close(fd_);
    throw std::runtime_error("cannot hold 127.0.0.1:" + std::to_string(port) + ": " + why);
  }
  socklen_t length = sizeof address;
  ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
}

RefusingPort::~RefusingPort() { ::close(fd_); }
