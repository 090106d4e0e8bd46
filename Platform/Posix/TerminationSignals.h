#pragma once
// Termination signals on the main loop: SIGINT, SIGTERM and SIGHUP (a closed
// terminal, Ctrl+C, a logout, a kill) are caught and handed to a handler that
// runs on the main thread, between events, where it may do anything the
// program does (write files, quit the loop).
//
// The signal handler itself only writes the signal's number to a self-pipe
// (write(2) is async-signal-safe); a QSocketNotifier on the pipe's other end
// wakes the main loop, which reads the numbers and calls the handler once per
// signal. Signals that arrive while the handler runs are queued behind it.
//
// Life: one handler for the process. Installing replaces the handler (the pipe
// and the signal dispositions are set up once, on the first install, which
// must happen on the main thread once the Qt application exists); removing
// restores the dispositions that were there before and drops the handler.
// A signal that was ignored at the first install (nohup) is left ignored.
// Failures (no pipe, sigaction refused) leave the default dispositions and
// answer the errno value; nothing raises.

#include <functional>

using TerminationSignalHandler = std::function<void(int signalNumber)>;

// 0, or the errno value of the pipe or sigaction that failed (nothing is then installed).
int InstallTerminationSignalHandler(TerminationSignalHandler handler);
void RemoveTerminationSignalHandler();

// A write to a pipe or socket whose reader went reports EPIPE instead of
// ending the process: SIGPIPE becomes ignored, unless someone already chose
// what it does. Once per process; any thread.
void IgnoreBrokenPipes();

// A write past the file-size limit (RLIMIT_FSIZE) fails with EFBIG instead of
// ending the process with SIGXFSZ, so that a save reports it and the other
// documents live on: SIGXFSZ becomes ignored, unless someone already chose
// what it does. Once per process; any thread. Child processes get it back at
// its default (ChildProcess).
void IgnoreFileSizeLimitSignal();
