#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Faults at a moment of a desktop run, one table for every session: the
// built program started in the session, the fault once its dialog is mapped
// or while its probe waits for a silent service, and what the run left.
struct FaultSession {
  std::vector<std::string> environment;
  // Set up before the program starts; the call it returns waits, on the
  // session's own events, until the dialog's window is mapped.
  std::function<std::function<bool()>()> watchForDialog;
  std::function<void(std::string_view)> setClipboard;
  // Answers the mapped dialog with its first button, Copy.
  std::function<void()> copy;
  // The session's clipboard helper, as the program finds it on PATH.
  std::string helper;
  // Whether the session keeps the toolkit's clipboard once the program has
  // gone, where no helper takes it, though no X11 clipboard manager runs
  // (mutter on X11 keeps it itself).
  bool keepsToolkitClipboard = false;
  // Whether the session's X11 clipboard manager, where one runs, hands out
  // a text of over one X request it has kept (MATE's never finishes such a
  // transfer to a reader).
  bool managerHandsOutAll = true;
  // The session's clipboard as each kind of client reads it, by name.
  std::vector<std::pair<std::string, std::function<std::string()>>> clipboards;
  // The program run: the built one, or a copy of its bundle.
  std::string executable = STATUS_CHECK_EXECUTABLE;
};

// SIGTERM and SIGINT at the dialog and during the probe end the run as Close
// would: status 0 within a second, nothing on standard error, the clipboard
// as it was.
void expectSignalsEndTheRunAsClose(const FaultSession& session);

// SIGTERM and SIGINT while Copy hands a report of over 1 MiB to the helper:
// one that starts late, one that never reads, and the real one at random
// moments. The clipboard after the exit holds the whole report or what it
// held before, never a part; status 0, nothing on standard error, and a
// helper that never reads holds the run only for its budget.
void expectSignalsDuringCopyLeaveNoPart(const FaultSession& session);

// Too few descriptors for a toolkit: with a soft limit too low the program
// raises it and shows its dialog; with a hard one, the terminal form after
// one line saying why. Status 0 either way, never a hang.
void expectTooFewDescriptorsEndWell(const FaultSession& session);

// The display server killed under the dialog, or while the probe waits for
// a silent service: status 0 within a second and the program's one line. It
// ends the session, so it comes last.
void expectTheDisplayClosingEndsTheRun(const FaultSession& session, pid_t server, bool atDialog);

// The display server's process, as the harness names it.
pid_t displayServer();
