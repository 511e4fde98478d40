#include "platform/http/http_client.h"

#include <gtest/gtest.h>

TEST(LoopbackHttpTarget, OnlyPlainHttpToALoopbackLiteral) {
  const struct {
    const char* url;
    std::optional<HttpTarget> expected;
  } cases[] = {
      {"http://127.0.0.1:17867/health", HttpTarget{"127.0.0.1", 17867, "/health"}},
      {"http://127.0.0.1/health", HttpTarget{"127.0.0.1", 80, "/health"}},
      {"http://127.1.2.3:8080/a?b=c", HttpTarget{"127.1.2.3", 8080, "/a?b=c"}},
      {"https://127.0.0.1:17867/health", std::nullopt},
      {"HTTP://127.0.0.1:17867/health", std::nullopt},
      {"file:///etc/hostname", std::nullopt},
      {"http://127.0.0.1:17867", std::nullopt},
      {"http://localhost:17867/health", std::nullopt},
      {"http://10.0.0.1:17867/health", std::nullopt},
      {"http://[::1]:17867/health", std::nullopt},
      {"http://user@127.0.0.1:17867/health", std::nullopt},
      {"http://127.0.0.1:0/health", std::nullopt},
      {"http://127.0.0.1:70000/health", std::nullopt},
      {"http://127.0.0.1:/health", std::nullopt},
      {"http://127.0.0.1:80x/health", std::nullopt},
      {"http://127.0.0.1:17867/a b", std::nullopt},
      {"http://127.0.0.1:17867/a\r\nX-Injected: 1", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto target = loopbackHttpTarget(c.url);
    ASSERT_EQ(target.has_value(), c.expected.has_value()) << c.url;
    if (!target) continue;
    EXPECT_EQ(target->host, c.expected->host) << c.url;
    EXPECT_EQ(target->port, c.expected->port) << c.url;
    EXPECT_EQ(target->path, c.expected->path) << c.url;
  }
}
