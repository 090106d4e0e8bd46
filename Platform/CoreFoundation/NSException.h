#pragma once
// NSException: the Cocoa exception object. Raising throws the exception as a
// pointer (`throw exception;`), caught as `catch (NSException* e)`. The call
// stack is recorded when it is raised.
//
// An exception in flight must survive autorelease pools drained while the
// stack unwinds, so the thread keeps one reference to the exception it raised
// last, until it raises the next one (or ends). A handler that keeps the
// exception longer retains it.

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFString.h"

#include <cstdarg>
#include <string>
#include <vector>

class NSException : public NSObject {
public:
    // initWithName:reason:userInfo: (+1); all three are retained (each may be nil).
    NSException(NSString* name, NSString* reason, NSDictionary* userInfo = nullptr);

    static CFTypeID TypeID();
    CFTypeID typeID() const override;
    const char* className() const override { return "NSException"; }
    // "name: reason"
    CFStringRef copyDescription() const override;

    // A new autoreleased exception.
    static NSException* exceptionWithName(NSString* name, NSString* reason, NSDictionary* userInfo = nullptr);
    // +raise:format: throws a new exception whose reason is made from the
    // printf-style format and the arguments.
    [[noreturn]] static void raise(NSString* name, NSString* reasonFormat, ...);
    [[noreturn]] static void raise(NSString* name, NSString* reasonFormat, va_list arguments);

    // Records the call stack and throws the receiver.
    [[noreturn]] void raise();

    NSString* name() const { return fName; }
    NSString* reason() const { return fReason; }
    NSDictionary* userInfo() const { return fUserInfo; }
    // The frames recorded by raise, innermost first, one line of text each
    // (empty before it is raised).
    const std::vector<std::string>& callStackSymbolLines() const { return fCallStack; }
    // The same lines as an autoreleased array of strings.
    NSArray* callStackSymbols() const;

protected:
    ~NSException() override;

private:
    NSString* fName;
    NSString* fReason;
    NSDictionary* fUserInfo;
    std::vector<std::string> fCallStack;
};

// The names of the exceptions that the platform itself raises.
extern NSString* const NSGenericException;
extern NSString* const NSRangeException;
extern NSString* const NSInvalidArgumentException;
extern NSString* const NSInternalInconsistencyException;
extern NSString* const NSMallocException;

// The process-wide uncaught-exception handler (null when none is installed).
// The main loop calls it for an exception that escapes a block or a timer,
// before the process ends.
using NSUncaughtExceptionHandler = void(NSException* exception);
void NSSetUncaughtExceptionHandler(NSUncaughtExceptionHandler* handler);
NSUncaughtExceptionHandler* NSGetUncaughtExceptionHandler();
