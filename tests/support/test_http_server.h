#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// A real HTTP server on 127.0.0.1 whose every connection runs a scripted
// handler, so tests can answer well, badly or not at all.
class TestHttpServer {
 public:
  using Handler = std::function<void(int fd, TestHttpServer& server)>;

  // Port 0 takes an ephemeral port. Throws std::runtime_error if the port is taken.
  explicit TestHttpServer(Handler handler, std::uint16_t port = 0);
  ~TestHttpServer();
  TestHttpServer(const TestHttpServer&) = delete;
  TestHttpServer& operator=(const TestHttpServer&) = delete;

  std::uint16_t port() const { return port_; }
  std::string url(std::string_view path = "/health") const;
  int connections() const { return connections_.load(); }
  std::string firstRequestHead() const;

  // Sleeps for at most duration; returns early (false) when the server stops.
  bool pause(std::chrono::milliseconds duration);

  // For handlers: the request head, read up to the blank line.
  std::string readRequestHead(int fd);

 private:
  void acceptLoop();

  Handler handler_;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<int> connections_{0};
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::condition_variable stopped_;
  std::vector<int> clients_;
  int active_ = 0;  // connections whose handler still runs
  std::string firstHead_;
  std::thread acceptor_;
};

bool sendAll(int fd, std::string_view bytes);
std::string httpResponse(int status, std::string_view body, std::string_view headers = "");

// Reads the request, answers with status and body (Content-Length framing).
TestHttpServer::Handler respondWith(int status, std::string body, std::string headers = "");

// A port on 127.0.0.1 with nothing listening (bound, then released).
std::uint16_t unusedPort();

// A port on 127.0.0.1 held by a socket that is bound and never listens: every
// connection to it is refused, and no server can listen on it while this
// lives. Port 0 takes an ephemeral port. Throws std::runtime_error if a server
// already listens there.
class RefusingPort {
 public:
  explicit RefusingPort(std::uint16_t port = 0);
  ~RefusingPort();
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;

  std::uint16_t port() const { return port_; }

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
};
