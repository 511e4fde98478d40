/*
 * Checks both halves of the client: which URLs it agrees to contact, and how it reads the answers.
 * The first test calls the URL parser directly. The second runs whole requests against a test
 * server that sends one prepared answer per row, and expects the same body back each time.
 */
#include "platform/http/http_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>

#include "support/test_http_server.h"

// The port rows fail for different reasons: 70000 overflows 16 bits, "80x" leaves a character
// unread, an empty port has no digits, and 0 parses but is refused.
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
    // Must hold before the fields are compared, since both optionals are dereferenced below.
    ASSERT_EQ(target.has_value(), c.expected.has_value()) << c.url;
    if (!target) continue;
    EXPECT_EQ(target->host, c.expected->host) << c.url;
    EXPECT_EQ(target->port, c.expected->port) << c.url;
    EXPECT_EQ(target->path, c.expected->path) << c.url;
  }
}

// Only the head is read tolerantly; the body comes back byte for byte.
TEST(PerformHttpRequest, TolerantHeadLeavesTheBodyAsSent) {
  // Mixes bare LF, CRLF, a lone CR, a blank line and a line that looks like a status line, so any
  // head handling that leaked into the body would change it. It is 35 bytes, sent as chunk size 23
  // in hex; the split row sends 5 bytes, then 30 as 1e.
  const std::string body = "{\n\"a\":\"\\r\",\r\n\"b\":1\r}\nHTTP/1.2 200\n\n";
  const std::string length = "Content-Length: " + std::to_string(body.size());
  const struct {
    const char* row;
    std::string answer;
    long status;
  } cases[] = {
      {"CRLF", "HTTP/1.1 200 OK\r\n" + length + "\r\n\r\n" + body, 200},
      {"bare LF", "HTTP/1.1 200 OK\n" + length + "\n\n" + body, 200},
      {"bare LF, blank line as CRLF", "HTTP/1.1 200 OK\n" + length + "\n\r\n" + body, 200},
      {"no reason phrase", "HTTP/1.1 200\r\n" + length + "\r\n\r\n" + body, 200},
      {"HTTP/1.2, no reason, bare LF", "HTTP/1.2 200\n" + length + "\n\n" + body, 200},
      {"no reason phrase, 404", "HTTP/1.1 404\n" + length + "\n\n" + body, 404},
      {"close-delimited, bare LF", "HTTP/1.0 200\n\n" + body, 200},
      {"chunked, bare LF head",
       "HTTP/1.1 200 OK\nTransfer-Encoding: chunked\n\n" +
           (std::ostringstream() << std::hex << body.size()).str() + "\r\n" + body +
           "\r\n0\r\n\r\n",
       200},
      {"chunked, bare LF throughout",
       "HTTP/1.1 200 OK\nTransfer-Encoding: chunked\n\n" +
           (std::ostringstream() << std::hex << body.size()).str() + "\n" + body + "\n0\n\n",
       200},
      {"chunked, bare LF chunk lines in several chunks, trailer",
       "HTTP/1.1 200 OK\nTransfer-Encoding: chunked\n\n5\n" + body.substr(0, 5) + "\n" +
           (std::ostringstream() << std::hex << body.size() - 5).str() + ";x=y\n" + body.substr(5) +
           "\n0\nX-Trailer: 1\n\n",
       200},
  };
  for (const auto& c : cases) {
    TestHttpServer server([&](int fd, TestHttpServer& s) {
      // The request is read before answering, because closing a socket with unread input can reset
      // the connection and lose the answer.
      s.readRequestHead(fd);
      sendAll(fd, c.answer);
    });
    // The timeout covers the whole exchange, so a reader left waiting for more bytes gives no
    // response and fails the assertion below.
    const auto response = performHttpRequest({server.url(), std::chrono::milliseconds(2000)});
    ASSERT_TRUE(response) << c.row;
    EXPECT_EQ(response->statusCode, c.status) << c.row;
    EXPECT_EQ(response->body, body) << c.row;
  }
}
