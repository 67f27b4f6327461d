// SIGINT, SIGTERM and SIGHUP end the programs as a close by the user would. The handler only
// notes when the first one came and writes a byte to a pipe; the window thread reads it and does
// the work, and a watcher thread tells the terminal once how to end at once.
//
// A second SIGINT or SIGTERM cuts the close short only when a person asks twice: it counts when it
// comes a second or more after the first stop signal arrived, and one that comes sooner is dropped,
// not kept. So one burst (a terminal's group and a script's forward, `timeout`, a supervisor that
// signals a process and then its group, a hundred at once) is one stop and the close is whole,
// while a sender that repeats SIGTERM every second ends the program at once. The count is kept by
// the handler itself, so it holds even when the window thread never took the first signal (the
// close may hang there): the watcher then runs the program's last act and ends the process at
// once, killed by that signal. Files already saved stay whole (saves are atomic). SIGHUP never cuts
// the close short: a closing terminal delivers it more than once (the kernel, then the shell).
#pragma once

namespace spirelo {

// A second stop signal sooner than this after the first belongs to the same burst.
constexpr int kSecondStopAfterMs = 1000;

// Installs the handlers and the watcher once; false when the pipe, the watcher or a handler could
// not be set. A SIGHUP ignored at the start (nohup) stays ignored; SIGPIPE is ignored, so a gone
// terminal or log reader cannot end the close before the settings are saved.
bool InstallTerminationSignals();
// The pipe's read end (non-blocking), -1 before the install.
int TerminationSignalFd();
// Empties the pipe; true when a signal had arrived. From then on EndingOnSignal() holds.
bool TakeTerminationSignals();

// The program is ending on a signal: no box may wait for an answer any more.
bool EndingOnSignal();
// Tests: false also forgets the first signal's arrival, so the next one is a first one again.
void SetEndingOnSignal(bool ending);

// What the watcher says and does. On the first stop signal: one line naming the program, that it
// is closing and how to end it at once. On a second one that counts: one line, then lastAct (may
// be null; it runs on the watcher thread, never on the window thread), then the end. Without a
// program name nothing is said. A line is written only when stderr takes it without waiting.
void SetImmediateEnd(const char* programName, void (*lastAct)());

}  // namespace spirelo
