#include "foundation/UncaughtException.h"

#include "Foundation/NSException.h"
#include "Foundation/NSLog.h"

#include <atomic>

namespace {

std::atomic<UncaughtExceptionHook> gHook{nullptr};

}  // namespace

void LogUncaughtException(NSException* exception) {
    NSLog(NSSTR("Uncaught Exception: %@, backtrace follows:\n"), exception);
    if (exception)
        for (const auto& line : exception->callStackSymbolLines())
            NSLog(NSSTR("%s"), line.c_str());
}

int HandleUncaughtException(NSException* exception) {
    UncaughtExceptionHook hook = gHook.load();
    if (hook)
        return hook(exception);
    LogUncaughtException(exception);
    return 0;
}

UncaughtExceptionHook SetUncaughtExceptionHook(UncaughtExceptionHook hook) { return gHook.exchange(hook); }
