#pragma once
// Cocoa exceptions that nothing else caught.

class NSException;

// Logs "Uncaught Exception: <exception>, backtrace follows:" and the call stack.
void LogUncaughtException(NSException* exception);

// For guard blocks: logs the exception, puts it into the crash report and asks
// the user whether to continue. Answers 0 when the user chose Continue;
// otherwise ends the process with abort().
int HandleUncaughtException(NSException* exception);

// Once per process: makes TerminateOnUncaughtException the handler of
// exceptions that escape the main loop.
void InstallUncaughtExceptionHandler();

// Logs the exception, puts it into the crash report, tells the user and ends
// the process with abort(). Never returns.
[[noreturn]] void TerminateOnUncaughtException(NSException* exception);
