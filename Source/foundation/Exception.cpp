/*
 * Carries error statuses from the failing code to a place that can answer, report or show them. A
 * raising function builds a record on its stack, lets WillThrow log it and throws it; a guard
 * further out turns it back into a status, fills an Apple-event reply or displays it. The base
 * class holds just a status, a place and an NSError and drops error parameters, while StdException
 * owns an Apple-event record for them. The virtual methods let the same guards serve both, and a
 * SilentException passes through them without being shown or put into a reply. Display does
 * nothing until a procedure has been installed.
 */
#include "foundation/Exception.h"

#include "AppleEvents/AEHelpers.h"
#include "CoreFoundation/NSException.h"
#include "foundation/AEMergeRecords.h"
#include "foundation/Backtrace.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/DebugLog.h"
#include "foundation/ObjectRef.h"
#include "foundation/PreferenceQueries.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace {

std::atomic<ExceptionDisplayProc> gDisplayProc{nullptr};

std::string Describe(CFTypeRef object) {
    if (!object)
        return "(null)";
    return CFStringGetUTF8(Adopt(CFCopyDescription(object)));
}

// A 'utxt' descriptor of the string's characters.
OSErr MakeUnicodeTextDesc(CFStringRef text, AEDesc* out) {
    return AECreateDesc(typeUnicodeText, CFStringGetCharactersPtr(text),
                        CFStringGetLength(text) * Size(sizeof(UniChar)), out);
}

// For guards that can answer just a status: the description and the call stack would end with the
// exception, so both go to the system log here, the stack with one symbol per row.
void LogUnexpectedNSException(const char* guard, NSException* exception) {
    std::string stack;
    for (const auto& line : exception->callStackSymbolLines())
        stack += line + "\n";
    SystemLog(std::string("*** Unexpected NSException in ") + guard + ": " + Describe(exception) +
              "\nBacktrace follows:\n" + stack + "\n");
    SystemLog("Please send the text above to the Quillet developers, so that they can fix this.");
}

}  // namespace

// ---------------------------------------------------------------------------
// Exception

Exception::Exception(const LocationInCode& where, OSStatus error, NSError* nsError)
    : fWhere(where), fError(error), fNSError(nsError) {}

// Delegating lets fNSError take a reference of its own, so the copy made by a throw stays valid
// after the raising function's local record is destroyed.
Exception::Exception(const Exception& other) : Exception(other.fWhere, other.fError, other.fNSError) {}

Exception::~Exception() = default;

OSStatus Exception::SetError(OSStatus error) {
    OSStatus old = fError;
    fError = error;
    return old;
}

// Logging comes first, so the line is already written when the debugger stops. Before the
// preference store exists the break is off, whereas Log(false) does write then.
void Exception::WillThrow() {
    Log(false);
    if (PreferenceStoreExists() && GetDiagnosticPreference(CFSTR("BreakOnException")))
        BreakIntoDebugger("BreakOnException");
}

bool Exception::IsFatal() const { return false; }
bool Exception::IsSilent() const { return false; }

// The base class knows no text, so the status in decimal stands in for it: -50 gives "-50".
CFStringRef Exception::CopyErrorString() const { return CFStringCreateWithUTF8(std::to_string(fError)); }

// Initialises out without disposing it, so a descriptor that still holds data must not be passed
// in. The text comes from the virtual CopyErrorString. StdException turns the dependency round,
// its CopyErrorString reading its GetErrorStringDesc; an override of one alone must not make the
// two call each other.
bool Exception::GetErrorStringDesc(AEDesc* out) const {
    AEInitializeDesc(out);
    auto text = Adopt(CopyErrorString());
    if (!text)
        return false;
    return MakeUnicodeTextDesc(text, out) == noErr;
}

void Exception::Display() {
    if (ExceptionDisplayProc proc = gDisplayProc.load())
        proc(this);
}

OSErr Exception::PutErrorInReply(AppleEvent* reply, bool createIfNull) const {
    if (!reply)
        return paramErr;
    // A null reply means that nobody wants an answer, so leaving it alone counts as success unless
    // the caller asks for a record to be created.
    if (reply->descriptorType == typeNull) {
        if (!createIfNull)
            return noErr;
        if (OSErr err = AECreateList(nullptr, 0, true, reply))
            return err;
    }
    // An error number of 0 counts as absent. With fError -1700, a reply holding 0 or no number
    // gets -1700, while one holding -50 keeps -50. A failure to put the number is logged and does
    // not change the result.
    SInt32 existing = 0;
    if (AEGetParamPtr(reply, keyErrorNumber, typeSInt32, nullptr, &existing, sizeof existing, nullptr) != noErr ||
        existing == 0) {
        SInt32 error = fError;
        if (OSErr err = AEPutParamPtr(reply, keyErrorNumber, typeSInt32, &error, sizeof error))
            LogErrorAtLocation(CODE_LOCATION, err);
    }
    // Tested apart from the number: a reply that came with its own number but no text still gets
    // this record's text.
    if (AESizeOfParam(reply, keyErrorString, nullptr, nullptr) != noErr)
        PutErrorString(reply);
    return noErr;
}

// True means that a text existed, not that it arrived in the reply; a failed put is just logged.
bool Exception::PutErrorString(AppleEvent* reply) const {
    AEDesc text{typeNull, nullptr};
    if (!GetErrorStringDesc(&text))
        return false;
    if (OSErr err = AEPutParamDesc(reply, keyErrorString, &text))
        LogErrorAtLocation(CODE_LOCATION, err);
    AEDisposeDesc(&text);
    return true;
}

bool Exception::HasErrorParam(AEKeyword) const { return false; }

// Without a record there is nowhere to keep a parameter. Answering noErr lets callers set
// parameters through an Exception reference without knowing which class is behind it.
OSErr Exception::PutErrorParamPtr(AEKeyword, DescType, const void*, Size, bool) { return noErr; }

OSErr Exception::PutErrorParamDesc(AEKeyword, const AEDesc*, bool) { return noErr; }

void Exception::SetExpectedType(DescType type, bool alsoAsATyp, bool overwrite) {
    if (type == 0)
        return;
    PutErrorParamPtr(kAEErrorExpectedType, typeType, &type, sizeof type, overwrite);
    if (alsoAsATyp)
        PutErrorParamPtr(kAEKeywordExpectedType, typeType, &type, sizeof type, overwrite);
}

void Exception::SetOffendingObject(const AEDesc* object, bool overwrite) {
    PutErrorParamDesc(kAEErrorOffendingObject, object, overwrite);
}

// Keyword and object share the key kAEErrorOffendingObject, so a record holds one of the two.
// Without overwrite the first one set stays; with it the later one replaces the earlier.
void Exception::SetOffendingKeyword(AEKeyword key, bool overwrite) {
    PutErrorParamPtr(kAEErrorOffendingObject, typeKeyword, &key, sizeof key, overwrite);
}

void Exception::Log(bool always) const {
    // These two codes stay out of the log even when always is set.
    if (fError == noErr || fError == userCanceledErr)
        return;
    if (!always && PreferenceStoreExists() && !GetDiagnosticPreference(CFSTR("LogExceptions")))
        return;
    // A file name that does not fit is cut at the end of the buffer and still terminated, so a
    // long one costs the end of the text, possibly the line number.
    char where[256];
    if (const char* file = fWhere.FileName())
        std::snprintf(where, sizeof where, "%s:%ld", file, long(fWhere.line));
    else
        std::snprintf(where, sizeof where, "(unknown file):%ld", long(fWhere.line));
    char line[320];
    std::snprintf(line, sizeof line, "Exception: %ld (%s)", long(fError), where);
    SystemLog(line);
    if (fNSError)
        SystemLog("NSError: " + Describe(fNSError));
    if (PreferenceStoreExists() && GetDiagnosticPreference(CFSTR("IncludeBacktraceWhenLoggingExceptions")))
        LogBacktrace();
}

// ---------------------------------------------------------------------------
// Guards

int Exception::CallConvertingForeign(GuardedProc fn, void* arguments) {
    // Made before the callback runs, so a bad_alloc needs just a change of status here and no new
    // record. The catch-all and the C-string handler leave kForeignExceptionErr in place.
    StdException prepared(CODE_LOCATION, kForeignExceptionErr);
    try {
        return fn(arguments);
    } catch (Exception&) {
        // This handler and the next must stand before the catch-all, which would otherwise convert
        // these exceptions too. A bare throw keeps the dynamic type, so a SilentException remains
        // silent further out.
        throw;
    } catch (NSException*) {
        throw;  // for the Cocoa handlers of the guards around
    } catch (const std::bad_alloc&) {
        prepared.SetError(memFullErr);
    } catch (const char* text) {
        // The text is taken as UTF-8 and coerced to typeChar; if that fails, its bytes are stored
        // unchanged under the same type. The length excludes the terminator, so "disk" gives 4.
        AEDesc macRoman{typeNull, nullptr};
        size_t length = text ? std::strlen(text) : 0;
        if (AECoercePtr(typeUTF8Text, text, Size(length), typeChar, &macRoman) == noErr)
            prepared.PutErrorParamDesc(keyErrorString, &macRoman, true);
        else
            prepared.PutErrorParamPtr(keyErrorString, typeChar, text, Size(length), true);
        AEDisposeDesc(&macRoman);
    } catch (long value) {
        // Handlers do not apply integer conversions, so long and int need one each. A thrown short
        // reaches the catch-all and becomes kForeignExceptionErr.
        prepared.SetError(OSStatus(value));
    } catch (int value) {
        prepared.SetError(value);
    } catch (...) {
    }
    // Called after the handlers have finished, so the log shows the final status, for example
    // memFullErr instead of kForeignExceptionErr.
    prepared.WillThrow();
    throw prepared;
}

int Exception::CallDisplayingErrors(GuardedProc fn, void* arguments) {
    try {
        // Raised inside the try block so that a plain status is displayed like a thrown error: a
        // callback answering -43 ends as a displayed and rethrown StdException. The callback runs
        // without conversion here, so a foreign exception or an NSException passes through
        // undisplayed.
        if (int result = fn(arguments))
            RaiseOSErr(CODE_LOCATION, result);
        return 0;
    } catch (Exception& e) {
        // A failure while displaying must not replace the error being reported. CallWithArguments
        // turns foreign exceptions into an Exception, so these two handlers cover what the display
        // procedure can throw. Once they are done, the bare throw below rethrows the original
        // error.
        try {
            CallWithArguments([&] { e.Display(); });
        } catch (Exception& displayFailure) {
            displayFailure.Log(true);
        } catch (NSException* cocoa) {
            LogUnexpectedNSException("Exception::Display", cocoa);
        }
        throw;
    }
}

OSErr Exception::CatchAEErrors(AppleEvent* reply, GuardedProc fn, void* arguments) {
    try {
        return CallConvertingForeign(fn, arguments);
    } catch (Exception& e) {
        OSErr err = e.GetOSErr();
        // An unhandled event leaves the reply untouched, so that another handler can still take
        // the event. A missing data handle means that the sender wants no reply. A nonzero status
        // that the callback returns without throwing is not put into the reply here; it is just
        // passed on.
        if (reply && err != errAEEventNotHandled && reply->dataHandle) {
            if (OSErr putErr = e.PutErrorInReply(reply, false))
                LogErrorAtLocation(CODE_LOCATION, putErr);
        }
        return err;
    } catch (NSException* cocoa) {
        LogUnexpectedNSException("Exception::CatchAEErrors", cocoa);
        return kNSErrorAttachedErr;
    }
}

OSErr Exception::CatchOSErrors(GuardedProc fn, void* arguments) {
    try {
        return CallConvertingForeign(fn, arguments);
    } catch (Exception& e) {
        return e.GetOSErr();
    } catch (NSException* cocoa) {
        LogUnexpectedNSException("Exception::CatchOSErrors", cocoa);
        return kNSErrorAttachedErr;
    }
}

// ---------------------------------------------------------------------------
// StdException

StdException::StdException(const LocationInCode& where, OSStatus error, NSError* nsError)
    : Exception(where, error, nsError), fErrorRecord{typeNull, nullptr} {}

// Both records dispose their descriptor on destruction, so the data must be duplicated, not
// shared. If that fails, the copy still carries the status, place and NSError.
StdException::StdException(const StdException& other) : Exception(other), fErrorRecord{typeNull, nullptr} {
    if (OSErr err = AEDuplicateDesc(&other.fErrorRecord, &fErrorRecord))
        LogErrorAtLocation(CODE_LOCATION, err);
}

StdException::~StdException() {
    if (OSErr err = AEDisposeDesc(&fErrorRecord))
        LogErrorAtLocation(CODE_LOCATION, err);
}

// Null just clears the present record. Otherwise the descriptor is moved bit by bit, and emptying
// the caller's one leaves a single owner, so a later dispose there does not free the data twice.
void StdException::AdoptErrorRecord(AEDesc* record) {
    AEDisposeDesc(&fErrorRecord);
    if (!record)
        return;
    fErrorRecord = *record;
    AEInitializeDesc(record);
}

bool StdException::GetErrorStringDesc(AEDesc* out) const {
    AEInitializeDesc(out);
    if (fErrorRecord.descriptorType == typeNull)
        return false;
    // The wild card gives the text in the type it was stored with, such as typeChar from a thrown
    // C string or typeUnicodeText from RaiseOSErrWithMessage. A missing text is ordinary and not
    // logged; unlike the base class, there is no fallback to the number.
    OSErr err = AEGetParamDesc(&fErrorRecord, keyErrorString, typeWildCard, out);
    if (err && err != errAEDescNotFound)
        LogErrorAtLocation(CODE_LOCATION, err);
    return err == noErr;
}

CFStringRef StdException::CopyErrorString() const {
    AEDesc text{typeNull, nullptr};
    if (!GetErrorStringDesc(&text))
        return nullptr;
    AEDesc unicode{typeNull, nullptr};
    CFStringRef result = nullptr;
    if (AECoerceDesc(&text, typeUnicodeText, &unicode) == noErr) {
        // The descriptor's size is in bytes and the string's length in UTF-16 units: 10 bytes give
        // 5 units.
        std::u16string units(size_t(AEGetDescDataSize(&unicode)) / sizeof(UniChar), u'\0');
        AEGetDescData(&unicode, units.data(), Size(units.size() * sizeof(UniChar)));
        result = CFStringCreateWithCharacters(kCFAllocatorDefault, units.data(), CFIndex(units.size()));
    }
    AEDisposeDesc(&unicode);
    AEDisposeDesc(&text);
    return result;
}

OSErr StdException::PutErrorInReply(AppleEvent* reply, bool createIfNull) const {
    if (!reply)
        return paramErr;
    if (reply->descriptorType == typeNull && !createIfNull)
        return noErr;
    // The record's own parameters go in first; the base method then adds the status and the text
    // just where the reply still lacks them. A failed merge ends the call before that.
    if (OSErr err = AEMergeRecords(fErrorRecord, *reply, false))
        return err;
    return Exception::PutErrorInReply(reply, createIfNull);
}

// The text comes from this class's GetErrorStringDesc; the putting is the base's.
bool StdException::PutErrorString(AppleEvent* reply) const { return Exception::PutErrorString(reply); }

bool StdException::HasErrorParam(AEKeyword key) const {
    return fErrorRecord.descriptorType != typeNull &&
           AESizeOfParam(&fErrorRecord, key, nullptr, nullptr) == noErr;
}

// More than a query: the first call creates the empty record that the put methods write into.
// Without overwrite, a lookup error other than errAEDescNotFound also refuses the put.
bool StdException::CanPutErrorParam(AEKeyword key, bool overwrite) {
    if (fErrorRecord.descriptorType == typeNull) {
        if (OSErr err = AECreateList(nullptr, 0, true, &fErrorRecord)) {
            LogErrorAtLocation(CODE_LOCATION, err);
            return false;
        }
        return true;
    }
    return overwrite || AESizeOfParam(&fErrorRecord, key, nullptr, nullptr) == errAEDescNotFound;
}

OSErr StdException::PutErrorParamPtr(AEKeyword key, DescType type, const void* data, Size size, bool overwrite) {
    // A refused put also answers noErr, so the result does not tell whether the value was stored.
    if (!CanPutErrorParam(key, overwrite))
        return noErr;
    OSErr err = AEPutParamPtr(&fErrorRecord, key, type, data, size);
    if (err)
        LogErrorAtLocation(CODE_LOCATION, err);
    return err;
}

OSErr StdException::PutErrorParamDesc(AEKeyword key, const AEDesc* desc, bool overwrite) {
    if (!desc || !CanPutErrorParam(key, overwrite))
        return noErr;
    OSErr err = AEPutParamDesc(&fErrorRecord, key, desc);
    if (err)
        LogErrorAtLocation(CODE_LOCATION, err);
    return err;
}

// ---------------------------------------------------------------------------
// SilentException

bool SilentException::IsSilent() const { return true; }

void SilentException::Display() {}

OSErr SilentException::PutErrorInReply(AppleEvent*, bool) const { return noErr; }

// ---------------------------------------------------------------------------
// Raising

namespace {

// A throw copies the static type, so this parameter must be a StdException reference; with a base
// reference the copy would lose the error record.
[[noreturn]] void Throw(StdException& record) {
    record.WillThrow();
    throw record;
}

// The record built from the format; a build failure is only logged.
void BuildErrorRecord(StdException& record, const LocationInCode& where, const char* format, va_list args) {
    if (!format)
        return;
    AEDesc built{typeNull, nullptr};
    AEBuildError buildError{};
    if (OSStatus status = vAEBuildDesc(&built, &buildError, format, args))
        LogErrorAtLocation(where, status, AEBuildErrorCodeName(buildError.fError));
    else
        record.AdoptErrorRecord(&built);
}

[[noreturn]] void RaiseWithBuild(const LocationInCode& where, OSStatus err, const char* format, ...) {
    StdException record(where, err);
    va_list args;
    va_start(args, format);
    BuildErrorRecord(record, where, format, args);
    // Must come before Throw, which does not return.
    va_end(args);
    Throw(record);
}

}  // namespace

void RaiseOSErr(const LocationInCode& where, OSStatus err) {
    StdException record(where, err);
    Throw(record);
}

void RaiseOSErrWithAEBuild(const LocationInCode& where, OSStatus err, const char* format, ...) {
    StdException record(where, err);
    va_list args;
    va_start(args, format);
    BuildErrorRecord(record, where, format, args);
    va_end(args);
    Throw(record);
}

void RaiseOSErrWithAERecord(const LocationInCode& where, OSStatus err, AEDesc* record) {
    StdException exception(where, err);
    // The exception owns the data before the throw, so callers that pass a local descriptor need
    // no cleanup afterwards.
    exception.AdoptErrorRecord(record);
    Throw(exception);
}

void RaiseNSError(const LocationInCode& where, NSError* error) {
    StdException record(where, kNSErrorAttachedErr, error);
    Throw(record);
}

void RaiseOSErrWithMessage(const LocationInCode& where, OSStatus err, CFStringRef message) {
    AEDesc record{typeNull, nullptr};
    OSErr status = AECreateList(nullptr, 0, true, &record);
    SInt32 error = err;
    if (!status)
        status = AEPutParamPtr(&record, keyErrorNumber, typeSInt32, &error, sizeof error);
    // Each step runs just if the ones before it worked. Whatever was built by then is still
    // raised, and a null message leaves the number alone in the record.
    if (!status && message) {
        AEDesc text{typeNull, nullptr};
        status = MakeUnicodeTextDesc(message, &text);
        if (!status)
            status = AEPutParamDesc(&record, keyErrorString, &text);
        AEDisposeDesc(&text);
    }
    if (status)
        LogErrorAtLocation(where, status);
    RaiseOSErrWithAERecord(where, err, &record);
}

void RaiseOSErrWithStringListMessage(const LocationInCode& where, OSStatus err, SInt16 listID, SInt16 index) {
    auto message = Adopt(CFStringCreateFromStringListResource(kCFAllocatorDefault, listID, index));
    RaiseOSErrWithMessage(where, err, message);
}

void RaiseOSErrWithErrorParam(const LocationInCode& where, OSStatus err, AEKeyword key, DescType type,
                              const void* data, Size size) {
    if (err == noErr)
        return;
    AEDesc record{typeNull, nullptr};
    // With key 0 the descriptor stays typeNull, and the error is raised without parameters.
    if (key != 0) {
        OSErr status = AECreateList(nullptr, 0, true, &record);
        if (!status)
            status = AEPutParamPtr(&record, key, type, data, size);
        if (status)
            LogErrorAtLocation(where, status);
    }
    RaiseOSErrWithAERecord(where, err, &record);
}

void RaiseAEParamError(const LocationInCode& where, OSStatus err, DescType expectedType, AEKeyword key) {
    // The helper returns just for 0, so neither branch falls through to the last call. Error 0
    // passes both tests and returns from that call; -50 is raised there without a parameter.
    if (err == errAEDescNotFound)
        RaiseOSErrWithErrorParam(where, err, kAEErrorOffendingObject, typeKeyword, &key, sizeof key);
    if (err == errAECoercionFail)
        RaiseOSErrWithErrorParam(where, err, kAEErrorExpectedType, typeType, &expectedType, sizeof expectedType);
    RaiseOSErrWithErrorParam(where, err, 0, typeNull, nullptr, 0);
}

void RaiseExpectedTypeError(const LocationInCode& where, DescType expectedType, const AEDesc* object,
                            OSStatus err) {
    // In the format, a bare @ takes a descriptor pointer, and type(@) a size followed by a data
    // pointer. A variadic call converts nothing to the expected type, hence the Size casts.
    if (object)
        RaiseWithBuild(where, err, "{erob:(@),errt:type(@)}", object, Size(sizeof expectedType), &expectedType);
    RaiseWithBuild(where, err, "{errt:type(@)}", Size(sizeof expectedType), &expectedType);
}

void RaiseOffendingKeywordError(const LocationInCode& where, AEKeyword key, OSStatus err) {
    RaiseWithBuild(where, err, "{erob:keyw(@)}", Size(sizeof key), &key);
}

void RaiseOffendingKeywordEventError(const LocationInCode& where, AEKeyword key, AEEventClass eventClass,
                                     AEEventID eventID, OSStatus err) {
    // The event is stored as two four-byte codes side by side, 8 bytes of type 'evnt', with the
    // class first.
    const FourCharCode classAndID[2] = {eventClass, eventID};
    RaiseWithBuild(where, err, "{erob:keyw(@),errt:evnt(@)}", Size(sizeof key), &key, Size(sizeof classAndID),
                   classAndID);
}

void RaiseEventNotHandled() {
    // Thrown here and not through Throw, which takes a StdException; this way catch sites receive
    // a SilentException, whose overrides keep it out of replies and off the screen.
    SilentException record(CODE_LOCATION, errAEEventNotHandled);
    record.WillThrow();
    throw record;
}

// ---------------------------------------------------------------------------
// Logging and display

OSStatus LogErrorAtLocation(const LocationInCode& where, OSStatus err) {
    char line[512];
    std::snprintf(line, sizeof line, "%s line %lu: error %ld", where.sourcePath ? where.sourcePath : "(unknown file)",
                  static_cast<unsigned long>(where.line), long(err));
    DebugLogAppendUTF8(kDebugLogAtOnce, line);
    return err;
}

OSStatus LogErrorAtLocation(const LocationInCode& where, OSStatus err, const char* text) {
    char line[768];
    // A null text becomes an empty one, since %s must not be given a null pointer.
    std::snprintf(line, sizeof line, "%s line %lu: error %ld, %s",
                  where.sourcePath ? where.sourcePath : "(unknown file)", static_cast<unsigned long>(where.line),
                  long(err), text ? text : "");
    DebugLogAppendUTF8(kDebugLogAtOnce, line);
    return err;
}

// Reading the old procedure and storing the new one is a single atomic step, so of two threads
// installing at once, each gets the one it really replaced.
ExceptionDisplayProc SetExceptionDisplayProc(ExceptionDisplayProc proc) { return gDisplayProc.exchange(proc); }
