#pragma once
// The application's side of the crash watcher (the crashwatch helper): at
// start-up the watcher is started with the application's process id and
// bundle path, and the two pair up through two local ports named after the
// process id. The application's port is a listening local socket that the
// watcher connects to: when the application dies the system closes it, which
// is how the watcher knows of a crash. At a normal exit the application first
// sends its process id to the watcher's port, then closes its own.
//
// Every failure (the preference "CrashReporterEnabled" stored as false, no
// port, no watcher installed, the watcher not starting) leaves the program
// without a crash watcher and start-up goes on; a missing watcher is logged.
// Main thread, at start-up and exit.

#include <string>
#include <sys/types.h>
#include <vector>

// Once per process (later calls do nothing): unless the preference is off,
// registers NotifyCrashWatcherOfQuit to run at exit, makes the application's
// port and starts the watcher from the bundle's helpers.
void StartCrashWatcher(bool showEmailAddressField);
// Tells a running watcher of the clean quit, then closes the application's
// port. Nothing when neither exists.
void NotifyCrashWatcherOfQuit();

// The parts, as StartCrashWatcher uses them.
// Whether the stored preference lets the watcher start (true unless it is a
// stored false; the environment does not count).
bool CrashWatcherEnabled();
std::string CrashWatcherApplicationPortName(pid_t pid);
std::string CrashWatcherPortName(pid_t pid);
// The watcher's place inside the bundle's helpers folder.
std::string CrashWatcherPath();
// The watcher's argument vector, its path first.
std::vector<std::string> CrashWatcherArguments(const std::string& watcherPath, pid_t pid,
                                               const std::string& bundlePath, bool showEmailAddressField);
// Makes the application's port (once); false when it cannot be made.
bool OpenCrashWatcherApplicationPort();
bool CrashWatcherApplicationPortIsOpen();
// Closes the application's port without a quit notice (as a crash would).
void CloseCrashWatcherApplicationPort();
// Waits until the watcher has connected to the application's port (or the
// time is up); whether it has.
bool WaitForCrashWatcher(int timeoutMs);
