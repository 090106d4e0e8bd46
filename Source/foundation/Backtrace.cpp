/*
 * Turns the current call stack into text for the log, and stops in a debugger only when one is
 * tracing the process.
 */
#include "foundation/Backtrace.h"

#include "foundation/DebugLog.h"

#include <execinfo.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <memory>

std::vector<std::string> CopyCallStackSymbols(int depth) {
    // The extra slot makes up for frame 0, this function, which is skipped below: a depth of 32
    // captures up to 33 frames.
    std::vector<void*> frames(size_t(depth) + 1);
    int count = backtrace(frames.data(), depth + 1);
    // The strings live in the same block as the array, so one free releases everything.
    std::unique_ptr<char*, decltype(&std::free)> symbols(backtrace_symbols(frames.data(), count), &std::free);
    std::vector<std::string> lines;
    if (!symbols)
        return lines;
    for (int i = 1; i < count; ++i)  // not this function itself
        lines.emplace_back(symbols.get()[i]);
    return lines;
}

void LogBacktrace() {
    std::string text;
    for (const auto& line : CopyCallStackSymbols(32))
        text += line + "\n";
    if (!text.empty())
        SystemLog("Backtrace:\n" + text);
}

bool DebuggerIsAttached() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The prefix is 10 characters long, hence the offset; a tracer of 0 means none.
        if (line.rfind("TracerPid:", 0) == 0)
            return std::atol(line.c_str() + 10) != 0;
    }
    return false;
}

void BreakIntoDebugger(const char* reason) {
    if (DebuggerIsAttached()) {
        // Without a debugger, SIGTRAP would by default end the process.
        std::raise(SIGTRAP);
        return;
    }
    SystemLog(std::string("Not breaking into the debugger (none is attached): ") + (reason ? reason : ""));
}
