/*
 * Builds exception objects and throws them as NSException pointers. The static raise makes an
 * autoreleased object through exceptionWithName and passes it to the member raise, which records
 * the call stack and then throws. The object holds its own references to name, reason and user
 * info until it is destroyed.
 */
#include "Foundation/NSException.h"

#include <execinfo.h>

#include <cstdlib>
#include <memory>

NSString* const NSGenericException = NSSTR("NSGenericException");
NSString* const NSInvalidArgumentException = NSSTR("NSInvalidArgumentException");
NSString* const NSRangeException = NSSTR("NSRangeException");
NSString* const NSInternalInconsistencyException = NSSTR("NSInternalInconsistencyException");

namespace {

std::vector<std::string> CaptureCallStack() {
    // backtrace starts at the innermost frame, so a stack deeper than 64 loses its outermost
    // callers.
    void* frames[64];
    int count = backtrace(frames, 64);
    // backtrace_symbols returns a single malloc'ed block that holds the pointers and their texts;
    // freeing the array frees the lines too.
    std::unique_ptr<char*, decltype(&std::free)> symbols(backtrace_symbols(frames, count), &std::free);
    std::vector<std::string> lines;
    if (!symbols)
        return lines;
    for (int i = 1; i < count; ++i)  // without this function
        lines.emplace_back(symbols.get()[i]);
    return lines;
}

NSObject* RetainIfNotNull(const NSObject* object) { return object ? object->retain() : nullptr; }

}  // namespace

NSException::NSException(NSString* name, NSString* reason, NSObject* userInfo)
    : fName(static_cast<NSString*>(RetainIfNotNull(name))),
      fReason(static_cast<NSString*>(RetainIfNotNull(reason))),
      fUserInfo(RetainIfNotNull(userInfo)) {}

NSException::~NSException() {
    // Null members were never retained, so they are skipped here as well.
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

NSException* NSException::exceptionWithName(NSString* name, NSString* reason, NSObject* userInfo) {
    auto* exception = new NSException(name, reason, userInfo);
    exception->autorelease();
    return exception;
}

void NSException::raise(NSString* name, NSString* reason) { exceptionWithName(name, reason)->raise(); }

void NSException::raise() {
    // Captured before the throw, while the raising frames are still on the stack. Raising the same
    // object again replaces the earlier trace.
    fCallStack = CaptureCallStack();
    throw this;
}
