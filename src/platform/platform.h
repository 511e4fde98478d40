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
  std::string informativeText;  // as the terminal shows it, made safe there
  std::string shownText;        // the same as a window shows it
  std::string firstButton;      // the default button
  std::string secondButton;
  // The window's text as screen readers and braille displays are to be
  // given it, with no mark of the program's own (StatusTexts::accessibleText).
  std::string accessibleText;
};

// The lines the platform writes itself, in the brand's language: the terminal
// dialog's key hints, what it says after a copy, and every line on standard
// error. Each "{}" is where a name or a reason goes, in order.
struct PlatformTexts {
  std::string_view firstKey;  // before the first button's title
  std::string_view secondKey;
  std::string_view handedToTerminal;
  std::string_view noTerminalForClipboard;
  std::string_view clipboardLost;     // {} why the helper could not take it
  std::string_view desktopNotLoaded;  // {} the loader's error
  std::string_view displaysUnusable;  // {} the reasons, joined by reasonSeparator
  std::string_view reasonSeparator;
  std::string_view xCannotOpen;  // {} the display's name
  std::string_view waylandNoRuntimeDirectory;
  std::string_view waylandRefused;
  std::string_view waylandToolkitPluginMissing;
  std::string_view displayClosed;      // the display went before the dialog was answered
  std::string_view tooFewDescriptors;  // {} how many a desktop dialog needs free
  std::string_view helperNotFound;     // {} the helper
  std::string_view helperFailed;       // {} the helper, {} its exit status
  std::string_view helperKilled;
  std::string_view helperUnwaitable;
  std::string_view helperNoAnswer;
  std::string_view helperTookPart;
  std::string_view helperSystemError;  // {} the helper, {} the system's reason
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
