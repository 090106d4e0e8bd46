#pragma once
// At launch: the crash log of the program's last crash (CrashLog.h), newest
// first, is offered once. The offer is a caution alert, "Open Crash Log" or
// "Ignore"; opening it opens the log as a document. The log's name is kept
// in the preference "LastOfferedCrashLog", so a log is offered at one launch
// only, whatever the answer. Main thread.
//
// Also here: the crash-log writer and the crash watcher started at launch,
// unless the process is being traced (a debugger sees the crash itself).

#include <string>

// Installs the writer and starts the watcher.
void StartCrashReporting();
// Queues the offer on the main loop when there is a log not offered yet.
void QueueCrashLogOffer();
// The log that would be offered now; empty when none.
std::string CrashLogToOffer();
