#pragma once
// NSException: the Cocoa exception. Raising throws the autoreleased
// NSException* (catch it as `catch (NSException* e)`); the call stack is
// captured when it is raised.

#include "CoreFoundation/CFString.h"

#include <string>
#include <vector>

class NSException : public NSObject {
public:
    // name and reason are retained; userInfo (any object or null) too.
    NSException(NSString* name, NSString* reason, NSObject* userInfo = nullptr);

    static CFTypeID TypeID();
    CFTypeID typeID() const override;
    const char* className() const override { return "NSException"; }
    // "name: reason"
    CFStringRef copyDescription() const override;

    // A new autoreleased exception.
    static NSException* exceptionWithName(NSString* name, NSString* reason, NSObject* userInfo = nullptr);
    // Makes an exception and raises it.
    [[noreturn]] static void raise(NSString* name, NSString* reason);
    // Captures the call stack and throws the receiver (autoreleased).
    [[noreturn]] void raise();

    NSString* name() const { return fName; }
    NSString* reason() const { return fReason; }
    NSObject* userInfo() const { return fUserInfo; }
    // The frames captured by raise, innermost first (empty before it).
    const std::vector<std::string>& callStackSymbolLines() const { return fCallStack; }

protected:
    ~NSException() override;

private:
    NSString* fName;
    NSString* fReason;
    NSObject* fUserInfo;
    std::vector<std::string> fCallStack;
};

extern NSString* const NSGenericException;
extern NSString* const NSInvalidArgumentException;
extern NSString* const NSRangeException;
extern NSString* const NSInternalInconsistencyException;
