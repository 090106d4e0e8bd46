#pragma once
// The program's own crash logs. A fatal signal (SIGSEGV, SIGBUS, SIGILL,
// SIGFPE, SIGABRT) writes "<program>_<YYYY-MM-DD-HHMMSS>.crash" (UTC) into
// the user's crash folder, $XDG_STATE_HOME/quillet/CrashReports (without it
// ~/.local/state/quillet/CrashReports), which is made 0700 at installation;
// the log is created 0600 with O_EXCL|O_NOFOLLOW, so it never replaces or
// follows anything. It names the signal, the faulting address and the
// process, then the backtrace. The handler does only async-signal-safe work
// (the folder and program name are prepared beforehand), runs on its own
// stack (a stack overflow is caught too), then lets the signal end the
// process as it would have.
//
// Reading: only regular files (not links) owned by this user, in a folder
// owned by this user that no one else may write, are crash logs.

#include <ctime>
#include <string>

// The folder; empty when there is no home folder.
std::string CrashLogFolder();
// Makes the folder (0700) and installs the handlers, once; false when the
// folder cannot be made or is not the user's alone (nothing is installed then).
bool InstallCrashLogWriter(const std::string& programName);
// The crash log of the program newest by modification time, modified after
// the moment given (0: any) and named for the year given (0: any); empty
// when there is none.
std::string NewestCrashLog(const std::string& folder, const std::string& programName, time_t modifiedAfter = 0,
                           int year = 0);
