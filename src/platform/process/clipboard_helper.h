#pragma once

#include <string>
#include <string_view>
#include <vector>

// A desktop clipboard dies with the program that owns it unless a clipboard
// manager takes it over. A helper (xclip on X11, wl-copy on Wayland) keeps
// owning the selection after we exit. It is spawned without a shell, gets
// the text on its standard input, and is detached from our session, our
// terminal, our standard streams and our working directory.
struct HelperFailure {
  enum class Kind { notFound, systemError, failed, killed, unwaitable, noAnswer, tookPart };
  Kind kind;
  int code = 0;  // the errno of systemError, the exit status of failed
};

// Returns true when the helper took the text (its foreground part exited 0)
// within its budget; otherwise, when asked, says why not. A helper that has
// not read all of the text by then is ended before it can take a part.
bool spawnClipboardHelper(const std::vector<std::string>& command, std::string_view text,
                          HelperFailure* why = nullptr);

std::vector<std::string> x11ClipboardCommand();
std::vector<std::string> waylandClipboardCommand();
