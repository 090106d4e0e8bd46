/*
 * Reports error codes, messages and NSErrors to the user as modal alerts. The ShowErrorAlert calls
 * copy what they need into a report on the calling thread and queue it for the main thread, where
 * the text is composed and the alert is run. Without a message, the text comes from a cached table
 * lookup put into a string list format. Coalesced alerts share a flag and a counter under one
 * mutex, so that errors arriving during an alert are summed up in the next one. Application hooks
 * are tried before the system calls, and exceptions of the two handled types are logged instead of
 * shown.
 */
#include "foundation/ErrorAlerts.h"

#include "AppKit/NSAlert.h"
#include "AppleEvents/AEDataModel.h"
#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFNull.h"
#include "CoreFoundation/CFPreferences.h"
#include "Dispatch/Dispatch.h"
#include "CoreFoundation/NSException.h"
#include "CoreFoundation/NSLog.h"
#include "HIToolbox/Drag.h"
#include "foundation/AppIdentity.h"
#include "foundation/Backtrace.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/Exception.h"
#include "foundation/NSString-XQExtensions.h"
#include "foundation/ObjectRef.h"
#include "foundation/PasteboardUtilities.h"

#include <cstdio>
#include <memory>
#include <mutex>

NSString* const kAdditionalErrorDataKey = NSSTR("com.orvane.AdditionalErrorData");

namespace {


// String lists of the alert.
constexpr SInt16 kAlertStringsList = 205;
constexpr SInt16 kAlertMessageIndex = 77;
constexpr SInt16 kCopyButtonIndex = 78;
constexpr SInt16 kErrorFormatsList = 26666;

// The creator and tag together identify the window property, so the setter and the getter below
// must use the same pair.
constexpr PropertyCreator kEscapeKeyPropertyCreator = '!Qlt';
constexpr PropertyTag kEscapeKeyPropertyTag = 'EscD';

// ---------------------------------------------------------------------------
// The application's services.

std::mutex gServicesMutex;
ErrorAlertServices gServices;

// Returns a copy so that hooks are called without the mutex held. A hook may therefore call
// SetErrorAlertServices without a deadlock.
ErrorAlertServices Services() {
    std::lock_guard lock(gServicesMutex);
    return gServices;
}

bool ApplicationBoolean(CFStringRef key) {
    const ErrorAlertServices services = Services();
    if (services.getApplicationBoolean)
        return services.getApplicationBoolean(key);
    return CFPreferencesGetAppBooleanValue(key, kCFPreferencesCurrentApplication, nullptr);
}

CFStringRef CopyTableString(CFStringRef key, CFStringRef table) {
    const ErrorAlertServices services = Services();
    if (services.copyLocalizedString)
        return services.copyLocalizedString(key, table);
    // The key doubles as the default value, so a failed lookup returns the key itself.
    // GetErrorMessageForCode recognises a missing text by that.
    return CFBundleCopyLocalizedString(CFBundleGetMainBundle(), key, key, table);
}

// ---------------------------------------------------------------------------
// The pending report, made on the caller's thread and consumed on the main one.

struct ErrorReport {
    OSStatus error = noErr;
    // When null, the text is derived from the error code.
    ObjectRef<CFStringRef> message;
    std::unique_ptr<Exception> exception;  // the base part of the caller's record
};

// The location as the exception log writes it: "file:line".
std::string LocationText(const Exception& exception) {
    const LocationInCode& where = exception.GetLocation();
    char text[256];
    // The buffer bounds the result, so a longer location is cut at 255 characters.
    if (const char* file = where.FileName())
        std::snprintf(text, sizeof text, "%s:%ld", file, static_cast<long>(where.line));
    else
        std::snprintf(text, sizeof text, "(unknown file):%ld", static_cast<long>(where.line));
    return text;
}

ObjectRef<CFStringRef> StringListItem(SInt16 list, SInt16 index) {
    ObjectRef<CFStringRef> item = Adopt(CFStringCreateFromStringListResource(nullptr, list, index));
    // An empty item counts as missing, so callers need to test just for null.
    if (item && CFStringGetLength(item) == 0)
        return nullptr;
    return item;
}

ObjectRef<CFStringRef> MakeExplanation(const ErrorReport& report) {
    // A caller's message is used as it is, without the code's description or the exception's
    // location.
    if (report.message)
        return report.message;
    ObjectRef<CFStringRef> description = Adopt(CreateErrorDescriptionString(report.error));
    if (!description)
        RaiseOSErr(CODE_LOCATION, coreFoundationUnknownErr);
    // The location is added for prerelease builds or when the preference asks for it. The
    // description is then followed by a blank line and, for example, "[Main.cpp:42]".
    if (report.exception && (IsPrereleaseBuild() || ApplicationBoolean(CFSTR("ShowExceptionInfo")))) {
        const std::string where = LocationText(*report.exception);
        return Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@\r\r[%s]\r"), description.Get(),
                                              where.c_str()));
    }
    return description;
}

// The explanation goes to the application's clipboard (the system clipboard
// when the application has none).
void CopyExplanation(CFStringRef explanation) {
    // A hook that returns false has not taken the text, so the system clipboard is used as well.
    if (auto copy = Services().copyToClipboard; copy && copy(explanation))
        return;
    PasteboardRef created = nullptr;
    if (PasteboardCreate(kPasteboardClipboard, &created) != noErr)
        return;
    auto clipboard = Adopt(created);
    // The Pasteboard Manager requires a clear before items are added, as that makes the caller the
    // owner. The item identifier is just a nonzero value chosen by the caller.
    if (PasteboardClear(clipboard) == noErr)
        PasteboardPutItemText(clipboard, reinterpret_cast<PasteboardItemID>(1), explanation, 0);
}

// Gathers its strings before creating the dialog, so a missing resource raises before anything is
// on screen. ShowReport catches what is raised here.
void DisplayReport(const ErrorReport& report) {
    ObjectRef<CFStringRef> messageText = StringListItem(kAlertStringsList, kAlertMessageIndex);
    if (!messageText)
        RaiseOSErr(CODE_LOCATION, coreFoundationUnknownErr);
    ObjectRef<CFStringRef> explanation = MakeExplanation(report);
    if (!explanation)
        RaiseOSErr(CODE_LOCATION, coreFoundationUnknownErr);
    ObjectRef<CFStringRef> copyTitle = StringListItem(kAlertStringsList, kCopyButtonIndex);
    if (!copyTitle)
        RaiseOSErr(CODE_LOCATION, coreFoundationUnknownErr);

    AlertStdCFStringAlertParamRec params;
    // Fills in the whole record first; the assignments after the check then override single
    // fields.
    OSStatus status = GetStandardAlertDefaultParams(&params, kStdCFStringAlertVersionOne);
    if (status != noErr)
        RaiseOSErr(CODE_LOCATION, status);
    params.movable = true;
    params.otherText = copyTitle;
    params.position = kWindowAlertPositionOnMainScreen;
    DialogRef alert = nullptr;
    status = CreateStandardAlert(kAlertCautionAlert, messageText, explanation, &params, &alert);
    if (status != noErr)
        RaiseOSErr(CODE_LOCATION, status);

    if (auto interact = Services().interactWithUser)
        interact();
    // The filter passed to RunStandardAlert ignores Escape unless this property is set on the
    // dialog.
    SetDialogEscapeKeyEnabled(alert, true);
    DialogItemIndex item = 0;
    status = RunStandardAlert(alert, GetEscapeKeyAlertFilter(), &item);
    if (status != noErr)
        RaiseOSErr(CODE_LOCATION, status);
    // The copy is made after the alert has ended and holds the explanation without the headline.
    if (item == kAlertStdAlertOtherButton)
        CopyExplanation(explanation);
}

// Logs failures instead of passing them on. The coalesced path depends on this call returning: if
// a failure escaped, ShowNextCoalescedReport would not run, gCoalescedActive would stay set and
// later coalesced errors would just be counted.
void ShowReport(const ErrorReport& report) {
    try {
        DisplayReport(report);
    } catch (const Exception& failure) {
        failure.Log(true);
    } catch (NSException* exception) {
        NSLog(NSSTR("Error alert for %ld not shown: %@"), static_cast<long>(report.error), exception);
    }
}

// ---------------------------------------------------------------------------
// Coalesced alerts: one shown, the others that came meanwhile counted.

std::mutex gCoalescedMutex;
bool gCoalescedActive = false;  // an alert is queued or shown
// Has a meaning only while gPendingCount is above zero.
OSStatus gFirstPending = noErr;
int gPendingCount = 0;

void ShowCoalescedReport(OSStatus error, int others);

// After a coalesced alert: the next one for what came meanwhile, or none.
void ShowNextCoalescedReport() {
    // If -50, -36 and -36 arrive while an alert is up, the first code is -50 and the count is 3,
    // so the next alert describes -50 and adds "(and 2 more)".
    OSStatus next = noErr;
    int others = 0;
    {
        std::lock_guard lock(gCoalescedMutex);
        // The test and the clearing of the flag share one lock. An error arriving at that moment
        // is either counted before the test or finds the flag clear and queues its own alert.
        if (gPendingCount == 0) {
            gCoalescedActive = false;
            return;
        }
        next = gFirstPending;
        others = gPendingCount - 1;
        // The flag stays set because another alert is about to be queued; errors from here on are
        // counted towards the one after it.
        gPendingCount = 0;
    }
    // Queued rather than called, so a steady flow of errors does not nest one alert function
    // inside another.
    dispatch_async(dispatch_get_main_queue(), [next, others] { ShowCoalescedReport(next, others); });
}

void ShowCoalescedReport(OSStatus error, int others) {
    ErrorReport report;
    report.error = error;
    // With no others the message stays null and MakeExplanation builds the plain description.
    if (others > 0) {
        ObjectRef<CFStringRef> description = Adopt(CreateErrorDescriptionString(error));
        if (description)
            report.message = Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@ (and %d more)"),
                                                            description.Get(), others));
    }
    ShowReport(report);
    ShowNextCoalescedReport();
}

// ---------------------------------------------------------------------------
// The message cache: the code's key -> its text, or "" when it has none.

std::mutex gCacheMutex;
ObjectRef<CFMutableDictionaryRef> gMessageCache;

// The caller must hold gCacheMutex. The dictionary is created on first use, so lookups work
// without a call to InitErrorMessageCache, and the returned reference belongs to the cache.
CFMutableDictionaryRef MessageCacheLocked() {
    if (!gMessageCache)
        gMessageCache = Adopt(
            CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    return gMessageCache;
}

// ---------------------------------------------------------------------------
// The escape key.

Boolean EscapeKeyAlertFilter(DialogRef dialog, EventRecord* event, DialogItemIndex* itemHit) {
    if (!event || event->what != keyDown)
        return false;
    const UInt32 character = event->message & charCodeMask;
    // Keeps just these four modifiers, so Caps Lock does not stop Escape from being recognised.
    const EventModifiers modifiers = event->modifiers & (cmdKey | shiftKey | optionKey | controlKey);
    const bool escape = character == 0x1B && modifiers == 0;
    const bool commandPeriod = character == '.' && modifiers == cmdKey;
    if (!(escape || commandPeriod) || !IsDialogEscapeKeyEnabled(dialog))
        return false;
    // Escape and Command-period are reported as the OK button, so they close the alert without
    // copying the text.
    if (itemHit)
        *itemHit = kAlertStdAlertOKButton;
    return true;
}

// The null button titles leave the alert with its standard single button.
short RunClassicAlert(NSString* message, NSString* informative) {
    NSAlert* alert = NSAlert::alertWithMessageText(message, nullptr, nullptr, nullptr, informative);
    return static_cast<short>(alert->runModal());
}

}  // namespace

// ---------------------------------------------------------------------------

bool IsSilentErrorCode(OSStatus error) {
    // Success and cancellations are not worth an alert. The callers test this first, before any
    // logging or counting.
    switch (error) {
    case noErr:
    case userCanceledErr:
    case errAEWaitCanceled:
    case dragNotAcceptedErr:
    case -3180:   // cancelled network transfer
    case -60006:  // cancelled authorisation
        return true;
    default:
        return false;
    }
}

void ShowErrorAlertWithException(NSString* message, OSStatus error, const Exception* exception) {
    if (IsSilentErrorCode(error))
        return;
    // Logged here, on the calling thread, because inside the queued block the stack would no
    // longer show where the error came from.
    if (ApplicationBoolean(CFSTR("BacktraceErrorAlert"))) {
        NSLog(NSSTR("*** About to report error %ld, message: %@, origin backtrace follows:"),
              static_cast<long>(error), message);
        LogBacktrace();
    }
    // The report owns a unique_ptr and cannot be copied; sharing it keeps the lambda copyable.
    auto report = std::make_shared<ErrorReport>();
    report->error = error;
    // The alert appears later, so the text is copied now in case the caller changes or releases
    // the string.
    if (message)
        report->message = Adopt(CFStringCreateCopy(nullptr, message));
    // The caller's exception may be gone by the time the main queue runs the block, so the report
    // keeps a copy of its own.
    if (exception)
        report->exception = std::make_unique<Exception>(*exception);
    dispatch_async(dispatch_get_main_queue(), [report] { ShowReport(*report); });
}

void ShowErrorAlertWithMessage(OSStatus error, NSString* message) { ShowErrorAlertWithException(message, error, nullptr); }

void ShowErrorAlert(OSStatus error) { ShowErrorAlertWithException(nullptr, error, nullptr); }

void ShowCoalescedErrorAlert(OSStatus error) {
    if (IsSilentErrorCode(error))
        return;
    {
        std::lock_guard lock(gCoalescedMutex);
        // While an alert is queued or shown, later errors are just counted, and of their codes
        // only the first is kept.
        if (gCoalescedActive) {
            if (gPendingCount++ == 0)
                gFirstPending = error;
            return;
        }
        // Set under the same lock as the test, so two threads cannot both queue a first alert.
        gCoalescedActive = true;
    }
    dispatch_async(dispatch_get_main_queue(), [error] { ShowCoalescedReport(error, 0); });
}

void ShowNSErrorAlert(NSError* error) {
    if (!error)
        return;
    // Holds a reference until the block has run. Codes that IsSilentErrorCode filters elsewhere
    // are not filtered here.
    ObjectRef<NSError*> held(error);
    dispatch_async(dispatch_get_main_queue(), [held] {
        NSDictionary* userInfo = held->userInfo();
        NSObject* additional = userInfo ? userInfo->objectForKey(kAdditionalErrorDataKey) : nullptr;
        // An NSNull entry counts as no additional data and leads to the standard alert for the
        // error.
        if (additional && additional != kCFNull) {
            auto* alert = new NSAlert;
            alert->setMessageText(NSDynamicCast<NSString>(userInfo->objectForKey(NSLocalizedDescriptionKey)));
            auto* text = NSDynamicCast<NSString>(additional);
            // Data that is not a string is shown through its description.
            alert->setInformativeText(text ? text : additional->description());
            alert->runModal();
            alert->release();
        } else {
            NSAlert::alertWithError(held)->runModal();
        }
    });
}

// OSStatus codes pass through unchanged, and POSIX codes are shifted by kPOSIXErrorStatusBase to
// keep them apart. Errors of other domains are logged and reduced to one general code; a null
// error means noErr.
OSStatus NSErrorOSStatus::asOSStatus(const NSError* self) {
    if (!self)
        return noErr;
    if (CFEqual(self->domain(), NSOSStatusErrorDomain))
        return static_cast<OSStatus>(self->code());
    if (CFEqual(self->domain(), NSPOSIXErrorDomain))
        return static_cast<OSStatus>(self->code() + kPOSIXErrorStatusBase);
    NSLog(NSSTR("%@"), self);
    return coreFoundationUnknownErr;
}

// ---------------------------------------------------------------------------

void InitErrorMessageCache() {
    std::lock_guard lock(gCacheMutex);
    // Dropping the cache also drops the strings it owns, so pointers obtained earlier from
    // GetErrorMessageForCode must not be used after this.
    gMessageCache.Reset();
    MessageCacheLocked();
}

// Returns a string borrowed from the cache, or null when the code has no text. Callers must not
// release it.
CFStringRef GetErrorMessageForCode(OSStatus error) {
    ObjectRef<CFStringRef> key = Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%ld"), static_cast<long>(error)));
    {
        std::lock_guard lock(gCacheMutex);
        CFTypeRef cached = CFDictionaryGetValue(MessageCacheLocked(), key);
        // An empty string records an earlier failed lookup, so a code without text is not searched
        // for again.
        if (cached && CFGetTypeID(cached) == CFStringGetTypeID())
            return CFStringGetLength(static_cast<CFStringRef>(cached)) ? static_cast<CFStringRef>(cached) : nullptr;
    }
    // Runs without the lock, so that a hook or a slow bundle lookup does not hold up other
    // threads. Error -43 is looked up as "-43" in OSErrors, while zero and positive codes use
    // AppErrors.
    ObjectRef<CFStringRef> text = Adopt(CopyTableString(key, error < 0 ? CFSTR("OSErrors") : CFSTR("AppErrors")));
    const bool found = text && CFStringCompare(text, key, kCFCompareCaseInsensitive) != kCFCompareEqualTo;
    std::lock_guard lock(gCacheMutex);
    CFMutableDictionaryRef cache = MessageCacheLocked();
    CFDictionarySetValue(cache, key, found ? text.Get() : CFSTR(""));
    // Returns the cache's reference, since the local text is released when the function ends.
    return found ? static_cast<CFStringRef>(CFDictionaryGetValue(cache, key)) : nullptr;
}

CFStringRef CreateErrorDescriptionString(OSStatus error) {
    const long code = error;
    // The format item depends on the sign and on whether a text exists: 5 or 4 with the message
    // and the code, 3 or 2 with the code alone, the higher one for positive codes. The caller owns
    // the result.
    if (CFStringRef message = GetErrorMessageForCode(error))
        return CFStringCreateWithFormatFromStringListResource(nullptr, nullptr, kErrorFormatsList, error > 0 ? 5 : 4,
                                                              message, code);
    return CFStringCreateWithFormatFromStringListResource(nullptr, nullptr, kErrorFormatsList, error > 0 ? 3 : 2,
                                                          code);
}

// Runs at once on the calling thread and blocks until the alert is dismissed, unlike the queued
// alerts above.
short RunStringListAlert(short list, short index) {
    return RunClassicAlert(XQExtensions::stringFromStringListResource(list, index), NSSTR(""));
}

short RunStringListAlertWithInfo(short list, short index, short infoList, short infoIndex) {
    NSString* info = XQExtensions::stringFromStringListResource(infoList, infoIndex);
    // The formatted string is owned here and stays alive until the modal alert has returned.
    ObjectRef<CFStringRef> informative = Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@"), info));
    return RunClassicAlert(XQExtensions::stringFromStringListResource(list, index),
                           const_cast<NSString*>(informative.Get()));
}

short RunSimpleAlert(CFStringRef message, CFStringRef informativeText) {
    ObjectRef<CFStringRef> informative =
        Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@"), informativeText));
    return RunClassicAlert(const_cast<NSString*>(message), const_cast<NSString*>(informative.Get()));
}

ModalFilterUPP GetEscapeKeyAlertFilter() { return &EscapeKeyAlertFilter; }

// The flag is kept as a property of the dialog's window, so each dialog has its own setting and no
// separate list is needed.
void SetDialogEscapeKeyEnabled(DialogRef dialog, bool enabled) {
    const Boolean value = enabled;
    SetWindowProperty(GetDialogWindow(dialog), kEscapeKeyPropertyCreator, kEscapeKeyPropertyTag, sizeof value,
                      &value);
}

bool IsDialogEscapeKeyEnabled(DialogRef dialog) {
    Boolean value = false;
    // A dialog that was never marked has no such property; the call then fails and the answer is
    // false.
    if (GetWindowProperty(GetDialogWindow(dialog), kEscapeKeyPropertyCreator, kEscapeKeyPropertyTag, sizeof value,
                          nullptr, &value) != noErr)
        return false;
    return value;
}

// Replaces the whole set of hooks, so a hook left null falls back to its default behaviour. The
// previous set is returned so that the caller can restore it.
ErrorAlertServices SetErrorAlertServices(const ErrorAlertServices& services) {
    std::lock_guard lock(gServicesMutex);
    ErrorAlertServices previous = gServices;
    gServices = services;
    return previous;
}
