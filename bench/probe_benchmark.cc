// The probe in-process beside the floor: the same GET on a plain blocking
// socket, against the same server.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "health/service_health.h"
#include "platform/http/http_client.h"
#include "platform/json/io.h"
#include "support/test_http_server.h"
#include "typical_health.h"

namespace {

// GET /health over a blocking socket, read to close, parse the body.
bool socketProbe(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = false;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    const std::string request =
        "GET /health HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n";
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string response;
    char buffer[16384];
    ssize_t n;
    while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) response.append(buffer, n);
    const auto body = response.find("\r\n\r\n");
    ok = response.starts_with("HTTP/1.1 200") && body != std::string::npos &&
         readJsonObject(std::string_view(response).substr(body + 4)).has_value();
  }
  ::close(fd);
  return ok;
}

// The same GET on a thread of its own, joined: the probe's request must run
// off the caller's thread, so this is the floor it is measured against.
bool threadedSocketProbe(std::uint16_t port) {
  bool ok = false;
  std::thread([&] { ok = socketProbe(port); }).join();
  return ok;
}

// The program probes once per run. Between rounds the previous round's
// thread is given time to end, so no round pays for the last one's exit and
// every round starts from a settled process, as a run does.
void settle(benchmark::State& state) {
  state.PauseTiming();
  std::this_thread::sleep_for(std::chrono::microseconds(300));
  state.ResumeTiming();
}

TestHttpServer& service() {
  static TestHttpServer server(respondWith(200, kTypicalHealth));
  return server;
}

void BM_ServiceHealth_Up(benchmark::State& state) {
  const std::string url = service().url();
  for (auto _ : state) {
    auto health = serviceHealth(url, startHttpRequest);
    if (!health) state.SkipWithError("no health");
    benchmark::DoNotOptimize(health);
    settle(state);
  }
}

void BM_SocketBaseline_Up(benchmark::State& state) {
  const std::uint16_t port = service().port();
  for (auto _ : state) {
    if (!socketProbe(port)) state.SkipWithError("no health");
    settle(state);
  }
}

void BM_ThreadedSocket_Up(benchmark::State& state) {
  const std::uint16_t port = service().port();
  for (auto _ : state) {
    if (!threadedSocketProbe(port)) state.SkipWithError("no health");
    settle(state);
  }
}

void BM_ServiceHealth_Down(benchmark::State& state) {
  const std::string url = healthURL(unusedPort());
  for (auto _ : state) {
    benchmark::DoNotOptimize(serviceHealth(url, startHttpRequest));
    settle(state);
  }
}

void BM_SocketBaseline_Down(benchmark::State& state) {
  const std::uint16_t port = unusedPort();
  for (auto _ : state) {
    benchmark::DoNotOptimize(socketProbe(port));
    settle(state);
  }
}

void BM_ThreadedSocket_Down(benchmark::State& state) {
  const std::uint16_t port = unusedPort();
  for (auto _ : state) {
    benchmark::DoNotOptimize(threadedSocketProbe(port));
    settle(state);
  }
}

}  // namespace

BENCHMARK(BM_ServiceHealth_Up)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_SocketBaseline_Up)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_ThreadedSocket_Up)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_ServiceHealth_Down)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_SocketBaseline_Down)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_ThreadedSocket_Down)->UseRealTime()->MinTime(1.0);
BENCHMARK_MAIN();
