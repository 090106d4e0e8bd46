#include "Foundation/NSException.h"

#include "Foundation/NSLog.h"

#include <execinfo.h>

#include <atomic>
#include <cstdlib>

NSString* const NSGenericException = NSSTR("NSGenericException");
NSString* const NSRangeException = NSSTR("NSRangeException");
NSString* const NSInvalidArgumentException = NSSTR("NSInvalidArgumentException");
NSString* const NSInternalInconsistencyException = NSSTR("NSInternalInconsistencyException");
NSString* const NSMallocException = NSSTR("NSMallocException");

namespace {

std::atomic<NSUncaughtExceptionHandler*> gUncaughtHandler{nullptr};

NSObject* RetainIfAny(const NSObject* object) { return object ? object->retain() : nullptr; }

// The thread's reference to the exception it raised last (see the header).
struct ExceptionInFlight {
    const NSException* exception = nullptr;
    void hold(const NSException* next) {
        next->retain();
        if (exception)
            exception->release();
        exception = next;
    }
    ~ExceptionInFlight() {
        if (exception)
            exception->release();
    }
};

std::vector<std::string> CaptureCallStack() {
    void* frames[128];
    int count = backtrace(frames, 128);
    std::vector<std::string> lines;
    if (count <= 0)
        return lines;
    char** symbols = backtrace_symbols(frames, count);
    lines.reserve(count);
    for (int i = 1; i < count; ++i)  // without CaptureCallStack itself
        lines.emplace_back(symbols ? symbols[i] : "?");
    std::free(symbols);
    return lines;
}

}  // namespace

NSException::NSException(NSString* name, NSString* reason, NSObject* userInfo)
    : fName(static_cast<NSString*>(RetainIfAny(name))),
      fReason(static_cast<NSString*>(RetainIfAny(reason))),
      fUserInfo(RetainIfAny(userInfo)) {}

NSException::~NSException() {
    if (fName)
        fName->release();
    if (fReason)
        fReason->release();
    if (fUserInfo)
        fUserInfo->release();
}

NSException* NSException::exceptionWithName(NSString* name, NSString* reason, NSObject* userInfo) {
    auto* exception = new NSException(name, reason, userInfo);
    exception->autorelease();
    return exception;
}

void NSException::raise(NSString* name, NSString* reasonFormat, ...) {
    va_list arguments;
    va_start(arguments, reasonFormat);
    CFStringRef reason = _NSCreateStringWithFormatV(reasonFormat, arguments);
    va_end(arguments);
    NSException* exception = exceptionWithName(name, const_cast<NSString*>(reason), nullptr);
    CFRelease(reason);
    exception->raise();
}

void NSException::raise(NSString* name, NSString* reasonFormat, va_list arguments) {
    CFStringRef reason = _NSCreateStringWithFormatV(reasonFormat, arguments);
    NSException* exception = exceptionWithName(name, const_cast<NSString*>(reason), nullptr);
    CFRelease(reason);
    exception->raise();
}

void NSException::raise() {
    fCallStack = CaptureCallStack();
    thread_local ExceptionInFlight inFlight;
    inFlight.hold(this);
    throw this;
}

CFStringRef NSException::copyDescription() const {
    return fReason ? CFStringCreateCopy(kCFAllocatorDefault, fReason) : CFStringCreateWithUTF8("");
}

void NSSetUncaughtExceptionHandler(NSUncaughtExceptionHandler* handler) { gUncaughtHandler = handler; }

NSUncaughtExceptionHandler* NSGetUncaughtExceptionHandler() { return gUncaughtHandler; }
