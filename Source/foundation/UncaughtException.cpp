#include "foundation/UncaughtException.h"

#include "Foundation/NSException.h"
#include "Foundation/NSLog.h"

#include <atomic>

namespace {

std::atomic<UncaughtExceptionHook> gHook{nullptr};

int LogUncaughtException(NSException* exception) {
    NSLog(NSSTR("Uncaught Exception: %@, backtrace follows:\n"), exception);
    if (exception)
        for (const auto& line : exception->callStackSymbolLines())
            NSLog(NSSTR("%s"), line.c_str());
    return 0;
}

}  // namespace

int HandleUncaughtException(NSException* exception) {
    UncaughtExceptionHook hook = gHook.load();
    return hook ? hook(exception) : LogUncaughtException(exception);
}

UncaughtExceptionHook SetUncaughtExceptionHook(UncaughtExceptionHook hook) { return gHook.exchange(hook); }
