/*
 * Implements exceptions that are reference-counted objects thrown by pointer. The static raise
 * methods format a reason, build an autoreleased exception and pass it to the member raise, which
 * records the call stack, takes a per-thread reference and throws. A handler therefore receives a
 * pointer it does not own.
 */
#include "CoreFoundation/NSException.h"

#include <execinfo.h>

#include <atomic>
#include <cstdlib>
#include <memory>

NSString* const NSGenericException = NSSTR("NSGenericException");
NSString* const NSRangeException = NSSTR("NSRangeException");
NSString* const NSInvalidArgumentException = NSSTR("NSInvalidArgumentException");
NSString* const NSInternalInconsistencyException = NSSTR("NSInternalInconsistencyException");
NSString* const NSMallocException = NSSTR("NSMallocException");

namespace {

std::atomic<NSUncaughtExceptionHandler*> gUncaughtHandler{nullptr};

NSObject* RetainIfNotNull(const NSObject* object) { return object ? object->retain() : nullptr; }

// The thread's reference to the exception it raised last (see the header).
struct ExceptionInFlight {
    const NSException* exception = nullptr;
    void hold(const NSException* next) {
        // Retaining first matters when the same exception is raised again: its count goes up by
        // one and back down, and cannot touch zero in between.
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
    // backtrace_symbols returns the pointer table and its strings in one allocated block, so a
    // single free releases them all; the lines are copied out before that.
    std::unique_ptr<char*, decltype(&std::free)> symbols(backtrace_symbols(frames, count), &std::free);
    std::vector<std::string> lines;
    if (!symbols)
        return lines;
    for (int i = 1; i < count; ++i)  // without this function
        lines.emplace_back(symbols.get()[i]);
    return lines;
}

NSException* MakeFormatted(NSString* name, NSString* reasonFormat, va_list arguments) {
    CFStringRef reason = CFStringCreateWithFormatAndArguments(kCFAllocatorDefault, nullptr, reasonFormat, arguments);
    NSException* exception = NSException::exceptionWithName(name, const_cast<NSString*>(reason));
    // The exception's constructor took its own reference to the reason, so the one from formatting
    // is given back here.
    CFRelease(reason);
    return exception;
}

}  // namespace

NSException::NSException(NSString* name, NSString* reason, NSDictionary* userInfo)
    : fName(static_cast<NSString*>(RetainIfNotNull(name))),
      fReason(static_cast<NSString*>(RetainIfNotNull(reason))),
      fUserInfo(static_cast<NSDictionary*>(RetainIfNotNull(userInfo))) {}

NSException::~NSException() {
    const NSObject* held[] = {fName, fReason, fUserInfo};
    for (const NSObject* object : held)
        if (object)
            object->release();
}

CFTypeID NSException::TypeID() {
    static const CFTypeID id = _CFRegisterTypeID("NSException");
    return id;
}

CFTypeID NSException::typeID() const { return TypeID(); }

CFStringRef NSException::copyDescription() const {
    std::string text = CFStringGetUTF8(fName) + ": " + CFStringGetUTF8(fReason);
    return CFStringCreateWithUTF8(text);
}

NSException* NSException::exceptionWithName(NSString* name, NSString* reason, NSDictionary* userInfo) {
    auto* exception = new NSException(name, reason, userInfo);
    exception->autorelease();
    return exception;
}

// Builds a new array on each call; it is empty until the exception has been raised.
NSArray* NSException::callStackSymbols() const {
    auto* lines = NSMutableArray::arrayWithCapacity(fCallStack.size());
    for (const auto& line : fCallStack) {
        CFStringRef text = CFStringCreateWithUTF8(line);
        lines->addObject(text);
        CFRelease(text);
    }
    return lines;
}

void NSException::raise(NSString* name, NSString* reasonFormat, ...) {
    va_list arguments;
    va_start(arguments, reasonFormat);
    NSException* exception = MakeFormatted(name, reasonFormat, arguments);
    // Must come before raise, which leaves by throwing and would skip it.
    va_end(arguments);
    exception->raise();
}

void NSException::raise(NSString* name, NSString* reasonFormat, va_list arguments) {
    MakeFormatted(name, reasonFormat, arguments)->raise();
}

void NSException::raise() {
    // Replaces any earlier trace, so an exception raised again reports its latest raise.
    fCallStack = CaptureCallStack();
    thread_local ExceptionInFlight inFlight;
    // The throw carries only a pointer, and an autorelease pool drained during unwinding could
    // free the object. This reference keeps it alive until the thread's next raise or its end; a
    // handler that needs it longer must retain it.
    inFlight.hold(this);
    throw this;
}

void NSSetUncaughtExceptionHandler(NSUncaughtExceptionHandler* handler) { gUncaughtHandler = handler; }

NSUncaughtExceptionHandler* NSGetUncaughtExceptionHandler() { return gUncaughtHandler; }
