#pragma once
// Call stacks and the debugger.

#include <string>
#include <vector>

// Symbol lines of up to `depth` frames of the calling thread, its caller first.
std::vector<std::string> CopyCallStackSymbols(int depth = 32);

// Logs the calling thread's stack as "Backtrace:\n" and one line per frame.
void LogBacktrace();

// Whether a debugger is tracing this process (TracerPid in /proc/self/status).
bool DebuggerIsAttached();

// Breaks into the debugger when one is attached; otherwise only logs that it
// would have, so that a process without a debugger is never stopped by SIGTRAP.
void BreakIntoDebugger(const char* reason);
