#pragma once
// The system's error records: a status, the place it was raised, and
// optionally an NSError and an Apple-event record of error parameters
// ('errs' message, 'errt' expected type, 'erob' offending object). Failing
// code calls one of the Raise functions with CODE_LOCATION; catch sites turn
// the record back into a status, put it into an Apple-event reply, or have it
// displayed. The guards below run a callback and convert everything else that
// it may throw.

#include "AppleEvents/AppleEvents.h"
#include "CoreFoundation/CFString.h"
#include "foundation/LocationInCode.h"
#include "foundation/ObjectRef.h"

#include <functional>
#include <type_traits>
#include <utility>

class NSError;  // an object of the CF/NS family, held in an ObjectRef

// Statuses of the foundation.
enum : OSStatus {
    kNilObjectReferenceErr = 10003,  // a required counted reference was null
    kForeignExceptionErr = 10004,    // an exception of another type was converted
    kNSErrorAttachedErr = 10005,     // an NSError is attached; also an unexpected NSException
};

class Exception {
public:
    Exception(const LocationInCode& where, OSStatus error, NSError* nsError = nullptr);
    Exception(const Exception& other);
    Exception& operator=(const Exception&) = delete;
    virtual ~Exception();

    // Called on the fully built record just before every throw: logs it (when
    // "LogExceptions" says so) and breaks into the debugger when "BreakOnException" is on.
    virtual void WillThrow();
    virtual bool IsFatal() const;
    virtual bool IsSilent() const;
    // The error text as a new descriptor (the caller disposes it); false when there is none.
    virtual bool GetErrorStringDesc(AEDesc* out) const;
    // The error text (caller releases), or null.
    virtual CFStringRef CopyErrorString() const;
    // Hands the record to the installed display procedure.
    virtual void Display();
    // Puts 'errn' and 'errs' into the reply unless it already carries them.
    virtual OSErr PutErrorInReply(AppleEvent* reply, bool createIfNull) const;
    virtual bool PutErrorString(AppleEvent* reply) const;
    virtual bool HasErrorParam(AEKeyword key) const;
    virtual OSErr PutErrorParamPtr(AEKeyword key, DescType type, const void* data, Size size, bool overwrite);
    virtual OSErr PutErrorParamDesc(AEKeyword key, const AEDesc* desc, bool overwrite);

    bool HasExpectedType() const { return HasErrorParam(kAEErrorExpectedType); }
    void SetExpectedType(DescType type, bool alsoAsATyp, bool overwrite);
    bool HasOffendingObject() const { return HasErrorParam(kAEErrorOffendingObject); }
    void SetOffendingObject(const AEDesc* object, bool overwrite);
    bool HasOffendingKeyword() const { return HasErrorParam(kAEErrorOffendingObject); }
    void SetOffendingKeyword(AEKeyword key, bool overwrite);

    // Logs "Exception: <error> (<file>:<line>)" and the NSError; nothing for 0 and
    // userCanceledErr. Unless always is set, only when "LogExceptions" is on (always before
    // the preference store exists).
    void Log(bool always) const;
    void LogAlways() const { Log(true); }

    OSStatus GetError() const { return fError; }
    OSStatus GetOSStatus() const { return fError; }
    OSErr GetOSErr() const { return fError; }
    NSError* GetNSError() const { return fNSError; }
    // Replaces the status; answers the old one.
    OSStatus SetError(OSStatus error);
    const LocationInCode& GetLocation() const { return fWhere; }

    // --- Guards. A callback receives a pointer to the arguments given to the
    // guard and answers an int status. The templates below take any callable
    // with its arguments instead (one answering void counts as 0).
    using GuardedProc = int (*)(void* arguments);

    // Runs fn. An Exception or NSException passes unchanged; anything else is
    // converted into a StdException kForeignExceptionErr at the guard's location and thrown: a
    // C string becomes its 'errs' ('TEXT'), a thrown long or int its status,
    // std::bad_alloc the status memFullErr.
    static int CallConvertingForeign(GuardedProc fn, void* arguments);
    // 0 when fn answers 0; otherwise its status is raised. Any Exception is first
    // displayed (Display, itself guarded), then rethrown.
    static int CallDisplayingErrors(GuardedProc fn, void* arguments);
    // fn's status; a caught Exception gives its status and, when a reply with
    // data is given and the status is not errAEEventNotHandled, fills the reply; an NSException
    // is logged and gives kNSErrorAttachedErr.
    static OSErr CatchAEErrors(AppleEvent* reply, GuardedProc fn, void* arguments);
    // fn's status (0 for a callback answering void); an Exception gives its
    // status, an NSException kNSErrorAttachedErr.
    static OSErr CatchOSErrors(GuardedProc fn, void* arguments);

    template <class Fn, class... Args> static int CallWithArguments(Fn&& fn, Args&&... args) {
        auto call = [&]() -> int { return InvokeAsStatus(fn, args...); };
        return CallConvertingForeign(&Trampoline<decltype(call)>, static_cast<void*>(&call));
    }
    template <class Fn, class... Args> static int CallDisplayingErrors(Fn&& fn, Args&&... args) {
        auto call = [&]() -> int { return InvokeAsStatus(fn, args...); };
        return CallDisplayingErrors(&Trampoline<decltype(call)>, static_cast<void*>(&call));
    }
    template <class Fn, class... Args> static OSErr CatchAEErrors(AppleEvent* reply, Fn&& fn, Args&&... args) {
        auto call = [&]() -> int { return InvokeAsStatus(fn, args...); };
        return CatchAEErrors(reply, &Trampoline<decltype(call)>, static_cast<void*>(&call));
    }
    template <class Fn, class... Args> static OSErr CatchOSErrors(Fn&& fn, Args&&... args) {
        auto call = [&]() -> int { return InvokeAsStatus(fn, args...); };
        return CatchOSErrors(&Trampoline<decltype(call)>, static_cast<void*>(&call));
    }

protected:
    LocationInCode fWhere;
    OSStatus fError;
    ObjectRef<NSError*> fNSError;

private:
    template <class Fn, class... Args> static int InvokeAsStatus(Fn& fn, Args&... args) {
        if constexpr (std::is_void_v<std::invoke_result_t<Fn&, Args&...>>) {
            std::invoke(fn, args...);
            return 0;
        } else {
            return static_cast<int>(std::invoke(fn, args...));
        }
    }
    template <class Call> static int Trampoline(void* call) { return (*static_cast<Call*>(call))(); }
};

// An error record with Apple-event error parameters.
class StdException : public Exception {
public:
    StdException(const LocationInCode& where, OSStatus error, NSError* nsError = nullptr);
    StdException(const StdException& other);
    ~StdException() override;

    bool GetErrorStringDesc(AEDesc* out) const override;
    CFStringRef CopyErrorString() const override;
    OSErr PutErrorInReply(AppleEvent* reply, bool createIfNull) const override;
    bool PutErrorString(AppleEvent* reply) const override;
    bool HasErrorParam(AEKeyword key) const override;
    OSErr PutErrorParamPtr(AEKeyword key, DescType type, const void* data, Size size, bool overwrite) override;
    OSErr PutErrorParamDesc(AEKeyword key, const AEDesc* desc, bool overwrite) override;

    // Whether a parameter may be put: a typeNull record first becomes an empty
    // record; then true when overwrite is set or the keyword is absent.
    bool CanPutErrorParam(AEKeyword key, bool overwrite);

    // Takes the record over (the caller's descriptor is left typeNull).
    void AdoptErrorRecord(AEDesc* record);
    const AEDesc& GetErrorRecord() const { return fErrorRecord; }

private:
    AEDesc fErrorRecord;
};

// An error that is neither shown nor put into a reply.
class SilentException : public Exception {
public:
    using Exception::Exception;
    bool IsSilent() const override;
    void Display() override;
    OSErr PutErrorInReply(AppleEvent* reply, bool createIfNull) const override;
};

// ---------------------------------------------------------------------------
// Raising. Each builds the record, calls WillThrow on it and throws a copy.

[[noreturn]] void RaiseOSErr(const LocationInCode& where, OSStatus err);
// The record is built from the format with the AEBuild syntax (AEHelpers.h);
// a build failure is only logged, and the error is still thrown.
[[noreturn]] void RaiseOSErrWithAEBuild(const LocationInCode& where, OSStatus err, const char* format, ...);
// Takes the caller's record over (left typeNull); null for none.
[[noreturn]] void RaiseOSErrWithAERecord(const LocationInCode& where, OSStatus err, AEDesc* record);
// Status kNSErrorAttachedErr with the (retained) NSError.
[[noreturn]] void RaiseNSError(const LocationInCode& where, NSError* error);
// {'errn': err as 'long', 'errs': message as 'utxt'}.
[[noreturn]] void RaiseOSErrWithMessage(const LocationInCode& where, OSStatus err, CFStringRef message);
// The message is the string-list item (Mac OS Roman; "" when missing).
[[noreturn]] void RaiseOSErrWithStringListMessage(const LocationInCode& where, OSStatus err, SInt16 listID,
                                                  SInt16 index);
// Returns when err is 0; otherwise raises a record holding the one parameter (none when key is 0).
void RaiseOSErrWithErrorParam(const LocationInCode& where, OSStatus err, AEKeyword key, DescType type,
                              const void* data, Size size);
// Returns when err is 0; errAEDescNotFound records 'erob' = key ('keyw'),
// errAECoercionFail 'errt' = expectedType ('type').
void RaiseAEParamError(const LocationInCode& where, OSStatus err, DescType expectedType, AEKeyword key);
[[noreturn]] void RaiseExpectedTypeError(const LocationInCode& where, DescType expectedType, const AEDesc* object,
                                         OSStatus err);
[[noreturn]] void RaiseOffendingKeywordError(const LocationInCode& where, AEKeyword key, OSStatus err);
[[noreturn]] void RaiseOffendingKeywordEventError(const LocationInCode& where, AEKeyword key,
                                                  AEEventClass eventClass, AEEventID eventID, OSStatus err);
// A SilentException errAEEventNotHandled: nobody handled the event.
[[noreturn]] void RaiseEventNotHandled();

// ---------------------------------------------------------------------------
// Logging and display.

// Writes "<path> line <n>: error <err>" to the debug log at once; answers err.
OSStatus LogErrorAtLocation(const LocationInCode& where, OSStatus err);
// The same with ", <text>" after it.
OSStatus LogErrorAtLocation(const LocationInCode& where, OSStatus err, const char* text);

using ExceptionDisplayProc = void (*)(Exception* exception);
// Installs the one process-wide display procedure; answers the previous one.
ExceptionDisplayProc SetExceptionDisplayProc(ExceptionDisplayProc proc);
