#pragma once
// The application's answer to Cocoa exceptions that nothing else caught.
// HandleUncaughtException (foundation/UncaughtException.h) is what guard
// blocks call; once InstallUncaughtExceptionHandler has run, it asks the user.

class NSException;

// Logs the exception, puts it into the crash report and asks the user whether
// to continue. Answers 0 when the user chose Continue; otherwise ends the
// process with abort().
int AskAboutUncaughtException(NSException* exception);

// Once per process: installs AskAboutUncaughtException as the handler of guard
// blocks and TerminateOnUncaughtException for exceptions that escape the main loop.
void InstallUncaughtExceptionHandler();

// Logs the exception, puts it into the crash report, tells the user and ends
// the process with abort(). Never returns.
[[noreturn]] void TerminateOnUncaughtException(NSException* exception);
