#pragma once
// crashwatch: started by the program at launch with "-targetPID <pid>
// -targetBundlePath <path> -showEmailAddressField 0|1", it outlives the
// program and tells a quit from a crash.
//
// Ports (abstract-namespace stream sockets named after the pid): the
// program listens on "com.orvane.crashwatch.application-port.<pid>"; the
// watcher connects to it and waits for the connection's end, which comes when
// the program's process ends. The watcher listens on
// "com.orvane.crashwatch.crashwatch-port.<pid>"; at a normal quit the program
// connects there and sends its pid (4 bytes). Both ends are checked with
// SO_PEERCRED: the program's port must be held by the target process of this
// user, and a quit notice counts only from that process.
//
// After a crash the watcher looks in the user's crash folder (CrashLog.h) for
// the program's log of this year modified in the 15 seconds before the search
// began, searching once a second for up to 10 seconds, and names it on
// standard error; the program offers it at its next launch. The watcher
// writes nothing anywhere and reads only this user's logs.

#include <string>
#include <sys/types.h>

struct CrashWatchRequest {
    pid_t targetPID = 0;
    std::string targetBundlePath;
    bool showEmailAddressField = false;
};

CrashWatchRequest ParseCrashWatchRequest(int argc, char** argv);

enum class TargetEnding { kQuit, kCrashed, kNotWatched };

// Pairs with the program and waits for its end.
TargetEnding WatchTarget(pid_t targetPID);

// The crash log found (empty after the time-out).
std::string WaitForCrashLog(const std::string& programName);
