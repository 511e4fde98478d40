#pragma once

#include <termios.h>

#include <string_view>

// How the run meets signals, all in one place. SIGTERM (a logout, `kill`)
// and SIGINT end the run as Close would, at once but during a hand-over of
// the report (below): nothing more is done and the status is 0. A signal
// the program was started with ignored (a shell's background job) stays
// ignored; SIGHUP and SIGPIPE are ignored, so a hung-up terminal or a closed
// pipe is an error to the read or write that meets it.
void prepareSignals();

// While the report is handed to a clipboard (a helper's input, a toolkit, the
// terminal's sequence): SIGTERM and SIGINT wait for the hand-over to end, so
// that the clipboard gets all of the report or keeps what it held. Each
// hand-over bounds its own wait.
void beginHandOver();
// True once SIGTERM or SIGINT has come during the hand-over; the caller does
// nothing more but end it.
bool endAwaited();
// Ends the run, as Close would, if a signal came during the hand-over; else
// the signals act at once again.
void endHandOver();

// While the terminal dialog takes single keys. Every signal whose default
// ends the process first puts the saved mode back (SIGQUIT then dumps core
// as it asks); Ctrl-Z puts it back and stops; once continued in the
// foreground, the single-key mode is set again and keyHints written to
// outFd. Both texts stay alive until releaseTerminal.
void holdTerminal(int fd, const termios& saved, const termios& singleKeys, int outFd,
                  std::string_view keyHints);
// Puts the saved mode back and the signals as they were.
void releaseTerminal();
