// A health service for the benchmarks: `bench_server PORT ok` answers the
// typical document, `bench_server PORT huge` the same with 45,000 formats
// (1 MiB), `empty` with 340,000 empty ones, `short` with 200,000 "x" ones
// (1 MiB and 800 KB), `bench_server PORT silent` accepts and never answers.
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "support/test_http_server.h"
#include "typical_health.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: bench_server PORT ok|huge|empty|short|silent\n";
    return 2;
  }
  const auto port = static_cast<std::uint16_t>(std::atoi(argv[1]));
  const bool silent = std::strcmp(argv[2], "silent") == 0;
  const std::string mode = argv[2];
  const std::string body = mode == "huge"    ? hugeHealth()
                           : mode == "empty" ? tinyNamesHealth("", 340000)
                           : mode == "short" ? tinyNamesHealth("x", 200000)
                                             : kTypicalHealth;
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  TestHttpServer server(silent ? TestHttpServer::Handler([](int, TestHttpServer& s) {
                          s.pause(std::chrono::seconds(30));
                        })
                               : respondWith(200, body),
                        port);
  std::cout << "ready" << std::endl;
  int signal = 0;
  sigwait(&stop, &signal);
  return 0;
}
