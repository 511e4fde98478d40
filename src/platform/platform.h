#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

struct HttpRequest {
  std::string url;
  std::chrono::milliseconds timeout;
};

// What a completed exchange leaves: a status and a body, or nothing at all
// when the transfer failed (refused, timed out, cut short, over the size cap).
struct HttpResponse {
  long statusCode = 0;
  std::string body;
};

// Called exactly once, on a thread of the client's own.
using HttpCompletion = std::function<void(std::optional<HttpResponse>)>;
using StartRequest = std::function<void(HttpRequest, HttpCompletion)>;

enum class DialogChoice { firstButton = 1000, secondButton = 1001 };

struct DialogContents {
  std::string headline;
  std::string informativeText;
  std::string firstButton;  // the default button
  std::string secondButton;
};

// The narrow operations the run needs from the outside world; a backend fills
// them and tests replace them.
struct Platform {
  std::function<void()> activate;
  // The bundle's "CFBundleShortVersionString" when it exists and is a string.
  std::function<std::optional<std::string>()> bundleShortVersion;
  StartRequest startRequest;
  // Blocks until the user chooses.
  std::function<DialogChoice(const DialogContents&)> runDialog;
  // Replaces everything the clipboard held with this plain UTF-8 text.
  std::function<void(std::string_view)> writeClipboard;
};
