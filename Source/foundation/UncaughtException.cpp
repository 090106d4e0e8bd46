/*
 * Keeps one replaceable handler for Cocoa exceptions, and a wrapper that runs a callback and ends
 * its exceptions in that handler or in the log. An NSException on the main thread goes from
 * CallCatchingExceptions to HandleUncaughtException, then to the hook or, without one, to
 * LogUncaughtException.
 */
#include "foundation/UncaughtException.h"

#include "CoreFoundation/NSException.h"
#include "CoreFoundation/NSLog.h"
#include "Runtime/PlatformRuntime.h"
#include "foundation/DebugLog.h"
#include "foundation/Exception.h"

#include <atomic>
#include <exception>
#include <string>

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
    // Loaded once, so the pointer tested is the one called even if another thread replaces the
    // hook meanwhile.
    UncaughtExceptionHook hook = gHook.load();
    if (hook)
        return hook(exception);
    LogUncaughtException(exception);
    return 0;
}

UncaughtExceptionHook SetUncaughtExceptionHook(UncaughtExceptionHook hook) { return gHook.exchange(hook); }

void CallCatchingExceptions(const char* where, void (*call)(void* context), void* context) {
    try {
        // The inner handler is itself inside the outer try, so an exception that LogAlways throws
        // is caught below.
        try {
            call(context);
        } catch (const Exception& exception) {
            exception.LogAlways();
        }
    } catch (NSException* exception) {
        if (PlatformIsMainThread())
            HandleUncaughtException(exception);
        else
            NSLog(NSSTR("%@"), exception);
    } catch (const std::exception& exception) {
        SystemLog(std::string("Unexpected exception in ") + where + ": " + exception.what());
    } catch (...) {
        SystemLog(std::string("Unexpected exception in ") + where);
    }
}
