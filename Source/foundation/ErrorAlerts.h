#pragma once
// Turning failures into what the user sees: a status (with an optional message
// and an optional exception record) becomes a caution alert on the main
// thread, whose explanation comes from the application's localized error
// tables; an NSError becomes a Cocoa alert. Also: NSError to status, the
// message lookup, small alerts from string lists, and the key filter that lets
// Escape and Command-period press an alert's default button.

#include "Foundation/NSError.h"
#include "HIToolbox/Dialogs.h"

class Exception;

// ---------------------------------------------------------------------------
// Error alerts. Callable from any thread; they return at once and the alert is
// shown on the main queue (reports queue up and are shown one after another).
// The codes noErr, userCanceledErr, errAEWaitCanceled, dragNotAcceptedErr,
// -3180 (a cancelled network transfer) and -60006 (a cancelled authorisation)
// are never shown.

void ShowErrorAlertWithException(NSString* message, OSStatus error, const Exception* exception);
void ShowErrorAlertWithMessage(OSStatus error, NSString* message);
void ShowErrorAlert(OSStatus error);
// Nothing for nil.
void ShowNSErrorAlert(NSError* error);
// For failures nobody waits for (events of other processes that want no
// reply): at most one such alert is queued or shown at a time. Failures
// reported meanwhile are counted; when it closes, one alert tells of the first
// of them, its explanation ending "(and N more)" for the others. Silent codes
// are not counted.
void ShowCoalescedErrorAlert(OSStatus error);

// Whether the code is one of those never shown.
bool IsSilentErrorCode(OSStatus error);

// The user-info key of an NSError whose value is shown as the alert's informative text.
extern NSString* const kAdditionalErrorDataKey;  // "com.orvane.AdditionalErrorData"

// The category on NSError.
namespace NSErrorOSStatus {
// NSOSStatusErrorDomain: the code; NSPOSIXErrorDomain: the code + kPOSIXErrorStatusBase; any
// other domain is logged and gives coreFoundationUnknownErr.
OSStatus asOSStatus(const NSError* self);
}  // namespace NSErrorOSStatus

// ---------------------------------------------------------------------------
// Messages.

// Makes the process-wide message cache (the application does it at start-up;
// a lookup before that makes it).
void InitErrorMessageCache();
// The localized text of the code ("OSErrors" for negative codes, "AppErrors"
// otherwise), or null when there is none; not owned (the cache keeps it).
CFStringRef GetErrorMessageForCode(OSStatus error);
// The error's description for an alert (+1): with a message for the code,
// string list 26666 item 4 (code not positive) or 5, filled with the message
// and the code; without one, item 2 or 3 with the code. Null when the format
// is missing.
CFStringRef CreateErrorDescriptionString(OSStatus error);

// ---------------------------------------------------------------------------
// Small alerts (main thread; they answer the button code of NSAlert's classic form).

short RunStringListAlert(short list, short index);
short RunStringListAlertWithInfo(short list, short index, short infoList, short infoIndex);
short RunSimpleAlert(CFStringRef message, CFStringRef informativeText);

// ---------------------------------------------------------------------------
// Escape and Command-period on alerts.

// The filter for RunStandardAlert: for a key-down of Escape without modifiers,
// or of "." with Command alone, on an alert whose Escape key is enabled,
// item 1 (the default button) is hit and the event handled.
ModalFilterUPP GetEscapeKeyAlertFilter();
// The alert window's property '!Qlt'/'EscD'.
void SetDialogEscapeKeyEnabled(DialogRef dialog, bool enabled);
bool IsDialogEscapeKeyEnabled(DialogRef dialog);

// ---------------------------------------------------------------------------
// What the alerts ask of the application. It may install services of its own;
// without them the preferences are read from the application's preferences
// domain, nobody is asked to come to the front, messages come from the main
// bundle's tables, and a copied explanation goes to the system clipboard.

struct ErrorAlertServices {
    // The application's own boolean preference, read without the environment
    // override ("BacktraceErrorAlert", "ShowExceptionInfo"); null: the
    // application's preferences domain.
    bool (*getApplicationBoolean)(CFStringRef key) = nullptr;
    // Brings the application to the front to interact with the user, without a time-out.
    void (*interactWithUser)() = nullptr;
    // The localized text for the key in the table (+1), as CFBundleCopyLocalizedString
    // of the main bundle with the key as the value answers it.
    CFStringRef (*copyLocalizedString)(CFStringRef key, CFStringRef table) = nullptr;
    // Puts the text on the application's own clipboard; false when it has
    // none, and the system clipboard takes the text then.
    bool (*copyToClipboard)(CFStringRef text) = nullptr;
};
// Installs the services; answers the previous ones.
ErrorAlertServices SetErrorAlertServices(const ErrorAlertServices& services);
