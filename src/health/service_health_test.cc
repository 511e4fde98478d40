/*
 * Runs serviceHealth against scripted local servers and against hand-made StartRequest functions,
 * checking both the answer and the time it takes. Table rows pair a server handler with an
 * expected document and a time bound; expectProbe starts a fresh server for the row, and probe
 * makes the timed call. The deadline tests swap the real client for a lambda that receives the
 * completion, so they decide when, and on which thread, it fires. The time bounds matter as much
 * as the answers, since they tell apart a decision made from the bytes received, the 2-second
 * request limit and the 3-second wait budget.
 */
#include "health/service_health.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/http/http_client.h"
#include "support/test_http_server.h"

namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// The outcome of one serviceHealth call together with its wall time, so a test can tell why an
// answer is absent: a refused connection, the request limit and the wait budget all give an empty
// optional, but at different times.
struct Probe {
  std::optional<JsonValue> health;
  double seconds;
};

// Timed on the steady clock, so a change of the system time cannot upset the bounds. The default
// start is the real HTTP client; the deadline tests pass their own and never touch the network.
Probe probe(const std::string& url, const StartRequest& start = startHttpRequest) {
  const auto begin = Clock::now();
  auto health = serviceHealth(url, start);
  return {std::move(health), std::chrono::duration<double>(Clock::now() - begin).count()};
}

// Frames body as a chunked HTTP answer with pieces of at most three bytes, so even a short
// document crosses many chunk borders. For "{}" the part after the headers is
// "2\r\n{}\r\n0\r\n\r\n"; an empty body yields just the closing "0\r\n\r\n".
std::string chunked(std::string_view body) {
  std::string out =
      "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n";
  for (std::size_t at = 0; at < body.size(); at += 3) {
    // substr clips at the end of the body, so the last piece may hold one or two bytes, and the
    // size line below must come from the piece rather than from the step of three.
    const auto piece = body.substr(at, 3);
    char size[16];
    // Chunk sizes are hexadecimal without a prefix, hence %zx. Pieces hold one to three bytes, so
    // the line is a single digit plus CRLF and fits the buffer easily.
    std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
    out += size + std::string(piece) + "\r\n";
  }
  return out + "0\r\n\r\n";
}

// Builds a handler that sends the bytes exactly as given, for answers that are malformed or framed
// in a way respondWith would not produce. The bytes are moved into the handler, so it does not
// depend on the caller's string.
TestHttpServer::Handler sendRaw(std::string bytes) {
  return [bytes = std::move(bytes)](int fd, TestHttpServer& server) {
    // The request is read before answering: closing a TCP socket with unread input can reset the
    // connection and destroy an answer still on its way.
    server.readRequestHead(fd);
    sendAll(fd, bytes);
  };
}

// An answer decided by what the service sent, not by the request's 2-second
// limit, ends before it: the only bound these rows mean.
constexpr double kBeforeTheRequestLimit = 2.0;

// One table row. An empty expected means serviceHealth must report no answer; a row that leaves
// within out gets the 2-second bound.
struct ProbeCase {
  const char* row;
  TestHttpServer::Handler handler;
  std::optional<std::string> expected;     // the document, when present
  double within = kBeforeTheRequestLimit;  // seconds
};

// The ASSERT below returns from this function alone, so a failing row does not stop the caller's
// loop from trying the rest. It also guards the dereference of result.health, which is reached
// just when both sides hold a value.
void expectProbe(const ProbeCase& c) {
  TestHttpServer server(c.handler);
  const Probe result = probe(server.url());
  ASSERT_EQ(result.health.has_value(), c.expected.has_value()) << c.row;
  if (c.expected) {
    // Compares parsed values, not text, so line breaks a service puts between tokens make no
    // difference.
    EXPECT_EQ(*result.health, JsonValue::parse(*c.expected)) << c.row;
  }
  EXPECT_LT(result.seconds, c.within) << c.row;
}

constexpr const char* kFullDocument =
    R"({"version":"3.1.0","protocol":3,"formats":["pdf","docx"],"activeSessions":1,)"
    R"("maxSessions":4,"network":"loopback-only"})";

}  // namespace

// Presence needs a 200 status, a body within the size cap and a JSON object at the top level. The
// rows break one of these at a time, or vary the framing while keeping all three.
TEST(ServiceHealthProbe, AnswersThatCountAsPresentOrAbsent) {
  // Spaces before a JSON value are legal, so with "{}" appended this would still parse as an
  // object. The size cap is therefore what must make the over-cap rows absent.
  const std::string overCap(kMaxResponseBody + 1, ' ');
  std::string exactlyCap = R"({"pad":")";
  // The opening text is 8 bytes and the closing quote and brace are 2, so the filler is the cap
  // minus 10 and the whole document is exactly kMaxResponseBody bytes. Changing the key's name
  // stays correct, as the size is taken from the string.
  exactlyCap += std::string(kMaxResponseBody - exactlyCap.size() - 2, 'x') + "\"}";
  // Balanced and well-formed, 200,012 bytes in all, so it is the depth of nesting that this row
  // puts to the parser. The probe has to come back with no answer rather than exhaust the stack.
  const std::string deepVersion =
      R"({"version":)" + std::string(100000, '[') + std::string(100000, ']') + "}";
  const ProbeCase cases[] = {
      {"200 {}", respondWith(200, "{}"), "{}"},
      {"200 full document", respondWith(200, kFullDocument), kFullDocument},
      {"200 without a content type", sendRaw("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}"),
       "{}"},
      {"204", respondWith(204, ""), std::nullopt},
      {"201 with an object", respondWith(201, "{}"), std::nullopt},
      {"500 with an object", respondWith(500, "{}"), std::nullopt},
      {"200 array", respondWith(200, "[]"), std::nullopt},
      {"200 string", respondWith(200, "\"ok\""), std::nullopt},
      {"200 number", respondWith(200, "1"), std::nullopt},
      {"200 empty body", respondWith(200, ""), std::nullopt},
      {"200 not JSON", respondWith(200, "<html>ok</html>"), std::nullopt},
      {"chunked", sendRaw(chunked(kFullDocument)), kFullDocument},
      {"HTTP/1.0 close-delimited",
       sendRaw(std::string("HTTP/1.0 200 OK\r\nContent-Type: application/json\r\n\r\n") +
               kFullDocument),
       kFullDocument},
      {"body exactly at the cap", respondWith(200, exactlyCap), exactlyCap},
      {"body over the cap", respondWith(200, overCap + "{}"), std::nullopt},
      {"chunked body over the cap", sendRaw(chunked(overCap + "{}")), std::nullopt},
      {"close-delimited body over the cap", sendRaw("HTTP/1.0 200 OK\r\n\r\n" + overCap + "{}"),
       std::nullopt},
      {"version nested 100000 deep", respondWith(200, deepVersion), std::nullopt},
  };
  for (const ProbeCase& c : cases) expectProbe(c);
}

TEST(ServiceHealthProbe, SendsOnePlainGetForTheHealthPath) {
  TestHttpServer server(respondWith(200, "{}"));
  // Probes first, because the recorded request head and the connection count read below exist only
  // once the exchange has happened.
  ASSERT_TRUE(probe(server.url()).health);
  const std::string head = server.firstRequestHead();
  // rfind with position 0 can match at the very start alone, which makes this a prefix test
  // covering the method, path and protocol version.
  EXPECT_EQ(head.rfind("GET /health HTTP/1.1\r\n", 0), 0u) << head;
  EXPECT_NE(head.find("Host: 127.0.0.1:" + std::to_string(server.port())), std::string::npos);
  // Without this header the request does not invite the service to compress its answer, and the
  // body is handed to the JSON reader as received.
  EXPECT_EQ(head.find("Accept-Encoding"), std::string::npos) << head;
  // A count of one shows that the probe neither retries nor opens a second connection.
  EXPECT_EQ(server.connections(), 1);
}

TEST(ServiceHealthProbe, RedirectIsNotFollowed) {
  // The target comes first because its URL goes into the redirect's Location header. Both servers
  // answer with "{}", so a probe that followed the redirect, or ignored the 301 status, would
  // wrongly report a document.
  TestHttpServer target(respondWith(200, "{}"));
  TestHttpServer redirect(respondWith(301, "{}", "Location: " + target.url() + "\r\n"));
  EXPECT_FALSE(probe(redirect.url()).health);
  EXPECT_EQ(target.connections(), 0);
}

TEST(ServiceHealthProbe, NothingListeningIsAbsentAtOnce) {
  // Must stay in scope through the probe, since the port number is taken from this object.
  const RefusingPort refusing;
  const Probe result = probe(healthURL(refusing.port()));
  EXPECT_FALSE(result.health);
  EXPECT_LT(result.seconds, kBeforeTheRequestLimit);
}

TEST(ServiceHealthProbe, SilentServiceEndsAtTheRequestLimitNotTheDeadline) {
  // The handler neither reads nor writes, and its 10-second pause outlasts both limits, so the
  // client has to end the exchange by itself.
  TestHttpServer server([](int, TestHttpServer& s) { s.pause(std::chrono::seconds(10)); });
  const Probe result = probe(server.url());
  EXPECT_FALSE(result.health);
  // The window surrounds the 2-second request limit and shuts out the 3-second wait budget. A
  // result near 3 seconds would mean that the client never completed and the semaphore wait ran
  // out instead.
  EXPECT_GT(result.seconds, 1.9);
  EXPECT_LT(result.seconds, 2.6);
}

TEST(ServiceHealthProbe, TricklingBodyEndsWithinTheBudget) {
  TestHttpServer server([](int fd, TestHttpServer& s) {
    s.readRequestHead(fd);
    // Promises 200 bytes and sends one. The other 199 at one per 50 ms would need about 10
    // seconds, so a limit that restarted with each received byte would never trip; the limit has
    // to cover the whole exchange.
    sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 200\r\n\r\n{");
    // Goes on until the pause is cut short or the send fails, which is how the handler notices
    // that the probe has hung up.
    while (s.pause(milliseconds(50)) && sendAll(fd, " ")) {
    }
  });
  const Probe result = probe(server.url());
  EXPECT_FALSE(result.health);
  EXPECT_LT(result.seconds, 2.6);
}

// Two proxies reveal two different mistakes: going through the refusing port would give no answer,
// and going through the live one would give its "via" document instead of the service's empty
// object.
TEST(ServiceHealthProbe, ProxyVariablesNeverRedirectTheProbe) {
  TestHttpServer service(respondWith(200, "{}"));
  TestHttpServer proxy(respondWith(200, R"({"via":"proxy"})"));
  const RefusingPort refusing;
  const std::string dead = "http://127.0.0.1:" + std::to_string(refusing.port());
  const std::string live = "http://127.0.0.1:" + std::to_string(proxy.port());
  for (const std::string& proxyURL : {dead, live}) {
    for (const char* name : {"http_proxy", "HTTP_PROXY", "ALL_PROXY", "all_proxy"}) {
      ::setenv(name, proxyURL.c_str(), 1);
    }
    ::setenv("NO_PROXY", "", 1);
    ::setenv("no_proxy", "", 1);
    const Probe result = probe(service.url());
    // Cleared before the assertions, because ASSERT_TRUE leaves the test at once and the variables
    // would otherwise stay set for the tests that follow in this process.
    for (const char* name :
         {"http_proxy", "HTTP_PROXY", "ALL_PROXY", "all_proxy", "NO_PROXY", "no_proxy"}) {
      ::unsetenv(name);
    }
    ASSERT_TRUE(result.health) << proxyURL;
    EXPECT_EQ(*result.health, JsonValue::object()) << proxyURL;
  }
  // Checked after both rounds, so it also catches a probe that contacted the proxy and then still
  // got its answer from the service.
  EXPECT_EQ(proxy.connections(), 0);
}

TEST(ServiceHealthProbe, OnlyThePlainHttpSchemeIsSpoken) {
  TestHttpServer server(respondWith(200, "{}"));
  const std::string port = std::to_string(server.port());
  // The https and gopher URLs point at the live server's port, so their failure cannot be put down
  // to nothing listening there.
  const std::string urls[] = {"https://127.0.0.1:" + port + "/health", "file:///etc/hostname",
                              "gopher://127.0.0.1:" + port + "/"};
  for (const std::string& url : urls) {
    EXPECT_FALSE(probe(url).health) << url;
  }
}

// The seam cases: completions that the real client cannot be made to produce
// on demand.

TEST(ServiceHealthDeadline, ImmediateCompletionDecides) {
  // The completion runs inside startRequest, so the semaphore is signalled before serviceHealth
  // waits on it. This works because the signal is remembered, and because serviceHealth takes the
  // slot's mutex only after the wait; holding it across startRequest would deadlock here.
  const struct {
    const char* row;
    std::optional<HttpResponse> response;
    bool present;
  } cases[] = {
      {"200 object", HttpResponse{200, "{\"a\":1}"}, true},
      {"200 array", HttpResponse{200, "[1]"}, false},
      {"404 object", HttpResponse{404, "{}"}, false},
      {"no response", std::nullopt, false},
  };
  for (const auto& c : cases) {
    const auto start = [&](HttpRequest request, HttpCompletion done) {
      // Pins the limit handed to the client as a literal, so a change to kRequestTimeout shows up
      // here as well as in the timing tests.
      EXPECT_EQ(request.timeout, milliseconds(2000)) << c.row;
      done(c.response);  // on the caller's thread, before the wait begins
    };
    EXPECT_EQ(probe("http://unused", start).health.has_value(), c.present) << c.row;
  }
}

TEST(ServiceHealthDeadline, NoCompletionEndsAtTheDeadline) {
  // Declared outside the lambda so that the completion outlives the probe. It holds a reference to
  // the shared slot, which keeps the memory valid, and by the time it is called taken is set, so
  // the value is dropped rather than stored.
  HttpCompletion kept;
  const Probe result = probe("http://unused", [&](HttpRequest, HttpCompletion done) {
    kept = std::move(done);  // never called while the probe waits
  });
  EXPECT_FALSE(result.health);
  // The bounds surround the 3-second budget, with a little slack below and more above for
  // scheduling.
  EXPECT_GT(result.seconds, 2.95);
  EXPECT_LT(result.seconds, 3.5);
  kept(HttpResponse{200, "{}"});  // too late: lands in the slot, changes nothing
  EXPECT_FALSE(result.health);
}

TEST(ServiceHealthDeadline, LateCompletionOnAnotherThreadIsHarmless) {
  // Run under ThreadSanitizer and AddressSanitizer in CI: the late write must
  // not race the caller's read nor touch freed memory.
  std::promise<void> probeReturned;
  // Assigned within the start lambda but declared here, so the test can join it. The join must
  // come before the locals that the thread uses by reference go out of scope.
  std::thread late;
  std::atomic<bool> completed{false};
  const Probe result = probe("http://unused", [&](HttpRequest, HttpCompletion done) {
    // The completion is moved into the thread because the lambda's parameter dies when
    // startRequest returns. The future makes the thread wait for probeReturned, so the completion
    // is late by construction and not by a guessed sleep.
    late = std::thread([&, done = std::move(done), returned = probeReturned.get_future()] {
      returned.wait();
      done(HttpResponse{200, R"({"late":true})"});
      completed = true;
    });
  });
  // A copy made before the late completion is released. Checking both it and the original below
  // shows that the returned value was empty at first and stayed so.
  const std::optional<JsonValue> health = result.health;
  probeReturned.set_value();
  // Joining first ensures the late call has finished, so the checks below cannot pass merely
  // because it has not yet run.
  late.join();
  EXPECT_TRUE(completed);
  EXPECT_FALSE(health);
  EXPECT_FALSE(result.health);
  EXPECT_GT(result.seconds, 2.95);
}

TEST(ServiceHealthDeadline, CompletionJustAfterTheDeadlineRacesNothing) {
  // The completion fires as close to the deadline as scheduling allows, so
  // the caller's read and the late write overlap in time.
  std::thread late;
  const Probe result = probe("http://unused", [&](HttpRequest, HttpCompletion done) {
    late = std::thread([done = std::move(done)] {
      // Repeats the length of kHealthWaitBudget. The thread starts just before serviceHealth
      // computes its own deadline, so the two instants nearly coincide; if the budget changes,
      // this number has to follow or the overlap is lost.
      std::this_thread::sleep_until(Clock::now() + milliseconds(3000));
      done(HttpResponse{200, "{}"});
    });
  });
  late.join();
  EXPECT_LT(result.seconds, 3.5);
  // Either outcome is legitimate at the boundary; what matters is no race.
  SUCCEED();
}

// A service that misbehaves at every point of the exchange.
TEST(ServiceHealthFaults, EveryFaultEndsInTimeWithTheRightAnswer) {
  // Reads the request, sends a fragment and hangs up. The end of the connection is a definite
  // event, so the rows using this allow 0.5 seconds, far less than the request limit.
  const auto closeAfter = [](std::string bytes) {
    return [bytes = std::move(bytes)](int fd, TestHttpServer& server) {
      server.readRequestHead(fd);
      sendAll(fd, bytes);  // then the handler returns and the connection closes
    };
  };
  // Sends a fragment and then holds the connection open for longer than either limit. With no
  // close to notice, the probe can end only by its request limit, hence the 2.6-second bound on
  // these rows.
  const auto stallAfter = [](std::string bytes) {
    return [bytes = std::move(bytes)](int fd, TestHttpServer& server) {
      server.readRequestHead(fd);
      sendAll(fd, bytes);
      server.pause(std::chrono::seconds(10));
    };
  };
  // A single field of more than 300 KiB. The rest of that answer is a proper 200 with "{}", so the
  // header's size is the reason it must be refused.
  const std::string hugeHeader = "X-Filler: " + std::string(300 * 1024, 'a') + "\r\n";
  // Content-Length decides what counts as the body. A length of 4 cuts {"a":1} down to {"a", which
  // is not JSON, so the row is absent; a length of 2 takes the leading {} and the bytes after it
  // are ignored, so the row is present.
  const ProbeCase cases[] = {
      {"closed before reading", [](int, TestHttpServer&) {}, std::nullopt, 0.5},
      {"closed in the status line", closeAfter("HTTP/1.1 20"), std::nullopt, 0.5},
      {"closed in the headers", closeAfter("HTTP/1.1 200 OK\r\nContent-Le"), std::nullopt, 0.5},
      {"closed in the body", closeAfter("HTTP/1.1 200 OK\r\nContent-Length: 40\r\n\r\n{\"a\""),
       std::nullopt, 0.5},
      {"Content-Length too long", closeAfter("HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\n{}"),
       std::nullopt, 0.5},
      {"Content-Length too short cuts the object",
       closeAfter("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n{\"a\":1}"), std::nullopt, 0.5},
      {"Content-Length too short, rest ignored",
       closeAfter("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}{\"b\":2}"), "{}", 0.5},
      {"conflicting Content-Length",
       closeAfter("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 7\r\n\r\n{}"),
       std::nullopt, 0.5},
      {"broken chunk size",
       closeAfter("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n{}\r\n0\r\n\r\n"),
       std::nullopt, 0.5},
      {"chunk longer than announced",
       closeAfter("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1\r\n{}\r\n0\r\n\r\n"),
       std::nullopt, 0.5},
      {"chunked without the last chunk",
       closeAfter("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n"), std::nullopt,
       0.5},
      {"huge header",
       closeAfter("HTTP/1.1 200 OK\r\n" + hugeHeader + "Content-Length: 2\r\n\r\n{}"), std::nullopt,
       0.5},
      {"garbage status line", closeAfter("HTTQ/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}"),
       std::nullopt, 0.5},
      {"no status line at all (HTTP/0.9)", closeAfter("{}"), std::nullopt, 0.5},
      {"answered twice", closeAfter(httpResponse(200, "{}") + httpResponse(200, "{\"b\":2}")), "{}",
       0.5},
      {"interim 100 before the answer",
       closeAfter("HTTP/1.1 100 Continue\r\n\r\n" + httpResponse(200, "{\"a\":1}")), "{\"a\":1}",
       0.5},
      {"headers then silence", stallAfter("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n"),
       std::nullopt, 2.6},
      {"half the body then silence",
       stallAfter("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n{\"a\":"), std::nullopt, 2.6},
  };
  for (const ProbeCase& c : cases) expectProbe(c);
}

// Answers too large, or too busy, to be read whole: each must be cut off
// within the budget without being buffered, however the bytes arrive.
TEST(ServiceHealthFaults, FloodsAreCutOffUnread) {
  // Describes a stream by its opening and a repeating unit, so very large answers need not be held
  // in memory. An empty unit means that the opening is sent once and nothing follows.
  struct FloodCase {
    const char* row;
    std::string prefix;  // sent in one piece with the first unit
    std::string unit;    // then repeated until the probe hangs up
    double within;       // seconds
  };
  const std::string MiB(1024 * 1024, 'x');
  const FloodCase cases[] = {
      {"2 MiB body in the same read as the header",
       "HTTP/1.1 200 OK\r\nContent-Length: 2097152\r\n\r\n" + MiB + MiB, "",
       kBeforeTheRequestLimit},
      {"256 MiB Content-Length body", "HTTP/1.1 200 OK\r\nContent-Length: 268435456\r\n\r\n", MiB,
       kBeforeTheRequestLimit},
      {"64 GiB Content-Length", "HTTP/1.1 200 OK\r\nContent-Length: 68719476736\r\n\r\n{", MiB,
       kBeforeTheRequestLimit},
      {"64 MiB of header lines", "HTTP/1.1 200 OK\r\n",
       "X-Filler: " + std::string(1000, 'h') + "\r\n", kBeforeTheRequestLimit},
      {"endless interim answers", "", "HTTP/1.1 100 Continue\r\n\r\n", 2.6},
      {"endless chunked body", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n",
       "400\r\n" + std::string(1024, ' ') + "\r\n", kBeforeTheRequestLimit},
  };
  constexpr std::size_t kFloodCap = 512u << 20;  // the server gives up by itself
  for (const FloodCase& c : cases) {
    // Atomic because the server's handler adds to it while the test thread reads it. It is
    // declared before the server so that it is still there for as long as the handler may use it.
    std::atomic<std::size_t> sent{0};
    TestHttpServer server([&](int fd, TestHttpServer& s) {
      s.readRequestHead(fd);
      // Twice the 3-second wait budget, so the probe always has to give up first; this bound and
      // kFloodCap just keep a failing run from going on for ever.
      const auto until = Clock::now() + std::chrono::seconds(6);
      std::string piece = c.prefix + c.unit;
      // The usual way out is sendAll failing once the probe has closed the connection. The test
      // for an empty piece ends the row that has no unit, which would otherwise spin without
      // sending.
      while (!piece.empty() && sent < kFloodCap && Clock::now() < until && sendAll(fd, piece)) {
        sent += piece.size();
        piece = c.unit;
      }
    });
    const Probe result = probe(server.url());
    EXPECT_FALSE(result.health) << c.row;
    EXPECT_LT(result.seconds, c.within) << c.row;
    // The count is of bytes sent, which includes what sits in socket buffers and was never read by
    // the probe. The 64 MiB bound is therefore loose, yet well below the 256 MiB and 64 GiB that
    // two rows announce.
    EXPECT_LT(sent.load(), std::size_t{64} << 20) << c.row << ": read far past the caps";
  }
}

// What a sound, tolerant client reads as a 200, beside the strict neighbour
// of each that stays no answer.
TEST(ServiceHealthProbe, TolerantAnswersBesideTheirStrictNeighbours) {
  // The 20 ms pause after each piece lets it arrive in a read of its own, so the parser has to
  // resume in the middle of a line or chunk. A failed send or an interrupted pause ends the
  // handler early.
  const auto sendPieces = [](std::vector<std::string> pieces) {
    return [pieces = std::move(pieces)](int fd, TestHttpServer& server) {
      server.readRequestHead(fd);
      for (const std::string& piece : pieces) {
        if (!sendAll(fd, piece) || !server.pause(milliseconds(20))) return;
      }
    };
  };
  // Apart from the 204, the strict rows still carry a "{}" body, so their absence must come from
  // the version, status or framing and not from the JSON. When loosening or tightening the parser,
  // check a tolerant row against its strict counterpart.
  const ProbeCase cases[] = {
      {"no reason phrase", sendRaw("HTTP/1.1 200\r\nContent-Length: 2\r\n\r\n{}"), "{}"},
      {"no reason phrase, close-delimited", sendRaw("HTTP/1.0 200\r\n\r\n{}"), "{}"},
      {"empty reason phrase after its space",
       sendRaw("HTTP/1.1 200 \r\nContent-Length: 2\r\n\r\n{}"), "{}"},
      {"bare LF line ends", sendRaw("HTTP/1.1 200 OK\nContent-Length: 2\n\n{}"), "{}"},
      {"bare LF and CRLF mixed",
       sendRaw("HTTP/1.1 200 OK\r\nContent-Type: application/json\n"
               "Content-Length: 2\r\n\n{}"),
       "{}"},
      {"bare LF, blank line in a later read",
       sendPieces({"HTTP/1.1 200 OK\nContent-Length: 2\n", "\n{}"}), "{}"},
      {"bare LF, body with LF kept as sent",
       sendRaw("HTTP/1.1 200 OK\nContent-Length: 9\n\n{\n\"a\":1\n}"), R"({"a":1})"},
      {"bare LF, chunked with CRLF chunk lines",
       sendRaw("HTTP/1.1 200 OK\nTransfer-Encoding: chunked\n\n2\r\n{}\r\n0\r\n\r\n"), "{}"},
      {"bare LF, chunked with LF chunk lines",
       sendRaw("HTTP/1.1 200 OK\nTransfer-Encoding: chunked\n\n2\n{}\n0\n\n"), "{}"},
      {"chunked with LF chunk lines",
       sendRaw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\n{}\n0\n\n"), "{}"},
      {"LF and CRLF chunk lines mixed, extension and trailer",
       sendRaw("HTTP/1.1 200 OK\nTransfer-Encoding: chunked\n\n1;a=b\n{\r\n1\r\n}\n0\r\n"
               "X-T: 1\n\r\n"),
       "{}"},
      {"LF chunk lines, split at every line end",
       sendPieces({"HTTP/1.1 200 OK\nTransfer-Encoding: chunked\n\n2", "\n{", "}", "\n", "0\nX-T",
                   ": 1\n", "\n"}),
       "{}"},
      {"bare LF, interim 100 first",
       sendRaw("HTTP/1.1 100 Continue\n\nHTTP/1.1 200 OK\nContent-Length: 2\n\n{}"), "{}"},
      {"bare LF, 4000 interim answers in one piece", sendRaw([] {
         std::string answers;
         // Each interim answer is 14 bytes, 56,000 in all, and the real 200 comes after them. The
         // client has to skip every one and still reach the final answer.
         for (int i = 0; i < 4000; ++i) answers += "HTTP/1.1 100\n\n";
         return answers + "HTTP/1.1 200\nContent-Length: 2\n\n{}";
       }()),
       "{}"},
      {"HTTP/1.2", sendRaw("HTTP/1.2 200 OK\r\nContent-Length: 2\r\n\r\n{}"), "{}"},
      {"HTTP/1.9 close-delimited", sendRaw("HTTP/1.9 200 OK\r\n\r\n{}"), "{}"},
      {"all three at once", sendRaw("HTTP/1.2 200\nContent-Length: 2\n\n{}"), "{}"},
      // The strict neighbours.
      {"lowercase http/1.1", sendRaw("http/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}"),
       std::nullopt},
      {"lowercase http/1.1 with bare LF", sendRaw("http/1.1 200\nContent-Length: 2\n\n{}"),
       std::nullopt},
      {"HTTP/2.0", sendRaw("HTTP/2.0 200 OK\r\nContent-Length: 2\r\n\r\n{}"), std::nullopt},
      {"HTTP/2", sendRaw("HTTP/2 200 OK\r\nContent-Length: 2\r\n\r\n{}"), std::nullopt},
      {"HTTP/0.9", sendRaw("HTTP/0.9 200 OK\r\nContent-Length: 2\r\n\r\n{}"), std::nullopt},
      {"HTTP/1.10", sendRaw("HTTP/1.10 200 OK\r\nContent-Length: 2\r\n\r\n{}"), std::nullopt},
      {"no reason phrase, 500", sendRaw("HTTP/1.1 500\r\nContent-Length: 2\r\n\r\n{}"),
       std::nullopt},
      {"no reason phrase, 204", sendRaw("HTTP/1.1 204\n\n"), std::nullopt},
      {"two-digit status", sendRaw("HTTP/1.1 20\r\nContent-Length: 2\r\n\r\n{}"), std::nullopt},
      {"reason phrase without its space", sendRaw("HTTP/1.1 200OK\r\nContent-Length: 2\r\n\r\n{}"),
       std::nullopt},
      {"tab before the status", sendRaw("HTTP/1.1\t200\r\nContent-Length: 2\r\n\r\n{}"),
       std::nullopt},
      {"bare CR line ends", sendRaw("HTTP/1.1 200 OK\rContent-Length: 2\r\r{}"), std::nullopt},
      {"bare CR inside a header line", sendRaw("HTTP/1.1 200 OK\nX-A: 1\rContent-Length: 2\n\n{}"),
       std::nullopt},
      {"bare LF, conflicting Content-Length",
       sendRaw("HTTP/1.1 200 OK\nContent-Length: 2\nContent-Length: 7\n\n{}"), std::nullopt},
      {"bare LF, Content-Length too long", sendRaw("HTTP/1.1 200 OK\nContent-Length: 9\n\n{}"),
       std::nullopt},
      {"chunk line ended by a bare CR",
       sendRaw("HTTP/1.1 200 OK\nTransfer-Encoding: chunked\n\n2\r{}\n0\n\n"), std::nullopt},
      {"bare CR inside a chunk line",
       sendRaw("HTTP/1.1 200 OK\nTransfer-Encoding: chunked\n\n2;a\rb\n{}\n0\n\n"), std::nullopt},
      {"chunk data not followed by a line end",
       sendRaw("HTTP/1.1 200 OK\nTransfer-Encoding: chunked\n\n2\n{}0\n\n"), std::nullopt},
      {"chunk data followed by a bare CR",
       sendRaw("HTTP/1.1 200 OK\nTransfer-Encoding: chunked\n\n2\n{}\r0\n\n"), std::nullopt},
      {"chunk data followed by more than a line end",
       sendRaw("HTTP/1.1 200 OK\nTransfer-Encoding: chunked\n\n2\n{} \n0\n\n"), std::nullopt},
      {"LF chunk lines, chunk size in 0x form",
       sendRaw("HTTP/1.1 200 OK\nTransfer-Encoding: chunked\n\n0x2\n{}\n0\n\n"), std::nullopt},
      {"LF chunk lines, no blank line after the last chunk",
       sendRaw("HTTP/1.1 200 OK\nTransfer-Encoding: chunked\n\n2\n{}\n0\n"), std::nullopt},
      {"bare LF, header without a colon", sendRaw("HTTP/1.1 200 OK\nContent-Length 2\n\n{}"),
       std::nullopt},
  };
  for (const ProbeCase& c : cases) expectProbe(c);
}

// The status line and the header lines together, counted from the first byte
// however they arrive, and a chunked body's trailer section, are each held to
// kMaxResponseHeader.
TEST(ServiceHealthProbe, HeaderAndTrailerBounds) {
  // A head of exactly size bytes: status line, one filler field, Content-Length.
  const auto head = [](std::size_t size, std::string_view eol) {
    const std::string status = "HTTP/1.1 200 OK" + std::string(eol);
    const std::string length = "Content-Length: 2" + std::string(eol) + std::string(eol);
    const std::string name = "X-Filler: ";
    // What is left once the fixed parts are counted. With CRLF these are 17 + 21 + 10 + 2 = 50
    // bytes, with bare LF 46; size must not be smaller than that, or the unsigned subtraction
    // wraps round.
    const std::size_t fill = size - status.size() - length.size() - name.size() - eol.size();
    return status + name + std::string(fill, 'a') + std::string(eol) + length;
  };
  // Splits the bytes after the first ones given, with a pause between, to show that the bound is
  // kept over the sum of the reads. A split at 17 falls right after the CRLF status line; one at
  // kLimit - 1, in a head of kLimit + 1, holds back just the final CRLF.
  const auto inPieces = [](std::string bytes, std::size_t first) {
    return [bytes = std::move(bytes), first](int fd, TestHttpServer& server) {
      server.readRequestHead(fd);
      if (sendAll(fd, std::string_view(bytes).substr(0, first)) && server.pause(milliseconds(50))) {
        sendAll(fd, std::string_view(bytes).substr(first));
      }
    };
  };
  // A chunked answer whose trailer section, from the end of the last chunk's
  // data to the blank line that closes it, is exactly size bytes.
  const auto trailer = [](std::size_t size) {
    const std::string last = "\r\n0\r\n";
    const std::string name = "X-Trailer: ";
    // The CRLF after the chunk data counts towards the section, so last is 5 bytes, the name 11
    // and the two closing line ends 4: the filler is size minus 20.
    const std::size_t fill = size - last.size() - name.size() - 4;
    return "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\n{}" + last + name +
           std::string(fill, 't') + "\r\n\r\n";
  };
  std::string manyTrailers =
      "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\n";
  while (manyTrailers.size() < 1024 * 1024) manyTrailers += "X-T: " + std::string(90, 't') + "\r\n";
  manyTrailers += "\r\n";
  constexpr std::size_t kLimit = kMaxResponseHeader;
  // Rows come in pairs, at the bound and one byte over, so an off-by-one in either direction fails
  // one of them. The chunk line's extension is tested apart from the header and trailer, with one
  // row over the bound and one well inside it.
  const ProbeCase cases[] = {
      {"head exactly at the bound", sendRaw(head(kLimit, "\r\n") + "{}"), "{}"},
      {"head one byte over", sendRaw(head(kLimit + 1, "\r\n") + "{}"), std::nullopt},
      {"head exactly at the bound, status line sent first",
       inPieces(head(kLimit, "\r\n") + "{}", 17), "{}"},
      {"head one byte over, status line sent first", inPieces(head(kLimit + 1, "\r\n") + "{}", 17),
       std::nullopt},
      {"head one byte over, all but the blank line sent first",
       inPieces(head(kLimit + 1, "\r\n") + "{}", kLimit - 1), std::nullopt},
      {"head with bare LF exactly at the bound", sendRaw(head(kLimit, "\n") + "{}"), "{}"},
      {"head with bare LF one byte over", sendRaw(head(kLimit + 1, "\n") + "{}"), std::nullopt},
      {"trailer section exactly at the bound", sendRaw(trailer(kLimit)), "{}"},
      {"trailer section one byte over", sendRaw(trailer(kLimit + 1)), std::nullopt},
      {"trailer section one byte over, sent in two pieces", inPieces(trailer(kLimit + 1), 1000),
       std::nullopt},
      {"1 MiB of trailer fields", sendRaw(manyTrailers), std::nullopt},
      {"chunk line over the bound",
       sendRaw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2;x=" +
               std::string(kLimit, 'e') + "\r\n{}\r\n0\r\n\r\n"),
       std::nullopt},
      {"chunk line with extensions within the bound",
       sendRaw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2;x=" +
               std::string(1000, 'e') + "\r\n{}\r\n0\r\n\r\n"),
       "{}"},
  };
  for (const ProbeCase& c : cases) expectProbe(c);
}

TEST(ServiceHealthProbe, TheRequestLimitDecidesLateAnswers) {
  const struct {
    const char* row;
    TestHttpServer::Handler handler;
    bool present;
    // Bounds in seconds on both sides. The lower one shows that the probe really waited: an answer
    // sent after 1.5 seconds must be accepted, but cannot be reported before 1.45.
    double atLeast, atMost;
  } cases[] = {
      {"whole answer 1.5 s late",
       [](int fd, TestHttpServer& s) {
         s.readRequestHead(fd);
         if (s.pause(milliseconds(1500))) sendAll(fd, httpResponse(200, "{}"));
       },
       true, 1.45, 1.9},
      {"body trickled to end after 2 s",
       [](int fd, TestHttpServer& s) {
         s.readRequestHead(fd);
         sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 26\r\n\r\n{\"a\":\"");
         for (int i = 0; i < 20 && s.pause(milliseconds(120)); ++i) sendAll(fd, "x");
         sendAll(fd, "\"}");
       },
       false, 1.9, 2.6},
  };
  for (const auto& c : cases) {
    // A new server for each row, so a handler still pausing from the row before cannot affect this
    // one.
    TestHttpServer server(c.handler);
    const Probe result = probe(server.url());
    EXPECT_EQ(result.health.has_value(), c.present) << c.row;
    EXPECT_GT(result.seconds, c.atLeast) << c.row;
    EXPECT_LT(result.seconds, c.atMost) << c.row;
  }
}
