/*
 * Runs the whole status check against a fake platform and checks the dialog's text, the clipboard
 * and the returned RunState. Each test sets the fake's answers first, calls runStatusCheck once,
 * then looks at what the fake captured and what the run returned. The platform's functions are
 * lambdas that write into one FakeWorld, so the order of the calls can be compared as a plain
 * list.
 */
#include "main/run_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/json/io.h"

namespace {

// A platform that records what the run asked of it, in order.
struct FakeWorld {
  std::vector<std::string> calls;
  std::optional<std::string> version = "2.4";
  // Left unset, the request completes with no response, which the run reports as a service that is
  // not responding.
  std::optional<HttpResponse> response;
  DialogChoice choice = DialogChoice::firstButton;
  DialogContents shown;
  // Stays unset until something is written, so a run that leaves the clipboard alone differs from
  // one that writes empty text.
  std::optional<std::string> clipboard;
  std::string requestedURL;

  // The lambdas hold this object's address, so it must stay in place and outlive the Platform made
  // from it.
  Platform platform() {
    return Platform{
        .activate = [this] { calls.push_back("activate"); },
        .bundleShortVersion =
            [this] {
              calls.push_back("version");
              return version;
            },
        .startRequest =
            [this](HttpRequest request, HttpCompletion done) {
              calls.push_back("request");
              requestedURL = request.url;
              // Completes before startRequest returns, so the tests need no event loop or waiting.
              done(response);
            },
        .runDialog =
            [this](const DialogContents& contents) {
              calls.push_back("dialog");
              shown = contents;
              return choice;
            },
        .writeClipboard =
            [this](std::string_view text) {
              calls.push_back("clipboard");
              clipboard = std::string(text);
            },
    };
  }
};

}  // namespace

TEST(RunSequence, ServiceUpCopyChosen) {
  FakeWorld world;
  world.response = HttpResponse{
      200, R"({"formats":["pdf","docx"],"activeSessions":1,"maxSessions":4,"protocol":3})"};
  const RunState run = runStatusCheck(world.platform());
  EXPECT_EQ(world.calls,
            (std::vector<std::string>{"activate", "version", "request", "dialog", "clipboard"}));
  EXPECT_EQ(world.requestedURL, "http://127.0.0.1:17867/health");
  EXPECT_EQ(run.serviceURL, world.requestedURL);
  EXPECT_FALSE(run.russianUI);
  // These are views into run.health, so they can be read only while run is alive.
  EXPECT_EQ(run.formats, (std::vector<std::string_view>{"pdf", "docx"}));
  EXPECT_EQ(run.activeSessions, 1);
  EXPECT_EQ(run.maxSessions, 4);
  EXPECT_EQ(world.shown.headline, "Velmarine Local");
  EXPECT_EQ(world.shown.informativeText,
            "Version 2.4 is ready. Formats: pdf, docx. Sessions in use: 1 of 4. Documents stay on "
            "this computer.");
  EXPECT_EQ(world.shown.firstButton, "Copy diagnostics");
  EXPECT_EQ(world.shown.secondButton, "Close");
  ASSERT_TRUE(world.clipboard);
  EXPECT_EQ(*world.clipboard, run.diagnosticsText);
  EXPECT_EQ(run.diagnosticsText, run.diagnosticsBytes);
  const JsonValue copied = JsonValue::parse(*world.clipboard);
  EXPECT_EQ(copied["serviceReachable"], true);
  EXPECT_EQ(copied["applicationVersion"], "2.4");
  // The dialog's text leaves the protocol out, but the copied report carries it.
  EXPECT_EQ(copied["protocol"], 3);
}

TEST(RunSequence, ServiceDownCloseChosen) {
  FakeWorld world;
  world.choice = DialogChoice::secondButton;
  const RunState run = runStatusCheck(world.platform());
  EXPECT_EQ(world.calls, (std::vector<std::string>{"activate", "version", "request", "dialog"}));
  EXPECT_FALSE(world.clipboard);
  EXPECT_FALSE(run.health);
  EXPECT_EQ(world.shown.informativeText,
            "Version 2.4 is installed, but the local service is not responding. Run the installer "
            "again to repair it. Documents are not sent anywhere.");
  EXPECT_EQ(world.shown.firstButton, "Copy diagnostics");
  EXPECT_EQ(world.shown.secondButton, "Close");
  EXPECT_EQ(run.diagnostics["serviceReachable"], false);
}

TEST(RunSequence, MissingVersionIsUnknownEverywhere) {
  FakeWorld world;
  world.version = std::nullopt;
  const RunState run = runStatusCheck(world.platform());
  EXPECT_EQ(run.applicationVersion, "unknown");
  // Searching backwards from position 0 can match only at the start, so this is a prefix check.
  EXPECT_EQ(world.shown.informativeText.rfind("Version unknown is installed", 0), 0u);
  // The fake's default choice is the first button, so the report has been copied here.
  EXPECT_EQ(JsonValue::parse(*world.clipboard)["applicationVersion"], "unknown");
}

TEST(RunSequence, EmptyVersionStaysEmpty) {
  FakeWorld world;
  world.version = "";
  // An object with no fields still counts as a service that is up: the list comes out empty and
  // both session counts are 0.
  world.response = HttpResponse{200, "{}"};
  const RunState run = runStatusCheck(world.platform());
  EXPECT_EQ(run.applicationVersion, "");
  EXPECT_EQ(
      world.shown.informativeText,
      "Version  is ready. Formats: . Sessions in use: 0 of 0. Documents stay on this computer.");
}
