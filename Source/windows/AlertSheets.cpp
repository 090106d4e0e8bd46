/*
 * Builds standard alerts and runs them as sheets whose answer arrives later, through a delegate.
 * The entry points for window objects narrow down step by step to BeginAlertSheetWithFormat, which
 * formats the text, has CreateStandardAlert make the alert and starts it through a sheet proxy.
 * BeginAlertSheetOnWindowRef starts the same kind of alert directly on a native window. In both
 * cases the completion block holds the alert's reference and gives it up after the delegate has
 * been called.
 */
#include "windows/AlertSheets.h"

#include "AppKit/NSAlert.h"
#include "Dispatch/Dispatch.h"
#include "HIToolbox/ThemeCursor.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/Exception.h"
#include "foundation/ObjectRef.h"
#include "windows/CWindow.h"
#include "windows/XQSheetProxy.h"

#include <cstdarg>

// A marker, not a string: it may only be compared by address. Passing it to a Core Foundation call
// would dereference an invalid pointer.
const CFStringRef kAlertDefaultTitle = reinterpret_cast<CFStringRef>(intptr_t(-1));

namespace {

void AddButton(NSAlert* alert, CFStringRef title, CFStringRef defaultTitle, OSType tag) {
    // The marker has to be replaced before the length is read. For the other button the default is
    // null, so the marker leaves that button out.
    if (title == kAlertDefaultTitle)
        title = defaultTitle;
    if (!title || CFStringGetLength(title) == 0)
        return;
    alert->addButtonWithTitle(const_cast<NSString*>(title));
    // The tag becomes the alert's return code, which is how the delegate gets 'ok  ' or 'not!'
    // instead of a button position. The button just added is the last one, hence count - 1.
    alert->setTagOfButtonAt(alert->buttonCount() - 1, NSInteger(tag));
}

NSAlertStyle StyleOf(SInt16 alertStyle) {
    // Values outside 0 to NSAlertStyleCritical, such as -1, fall back to the warning style.
    return alertStyle >= 0 && alertStyle <= SInt16(NSAlertStyleCritical) ? NSAlertStyle(alertStyle) : NSAlertStyleWarning;
}

// The delegate's answer; nothing it throws gets further.
void Deliver(XTStandardSheetDelegate* delegate, NSInteger returnCode, UInt32 sheetKind, void* data) {
    if (!delegate)
        return;
    // An Exception ends here in the log, so the completion blocks still go on to their cleanup and
    // release.
    try {
        delegate->SheetFinished(OSType(returnCode), sheetKind, data);
    } catch (const Exception& exception) {
        exception.Log(false);
    }
}

// Brings the window forward for the question, with the arrow to answer it.
void PresentOn(WindowRef window) {
    if (window && IsValidWindowPtr(window))
        SelectWindow(window);
    SetThemeCursor(kThemeArrowCursor);
}

OSStatus RunAlertOnWindow(NSAlert* alert, CWindow* window, XTStandardSheetDelegate* delegate, UInt32 sheetKind,
                          void* data) {
    auto* proxy = new XQSheetProxy;
    proxy->beginAlert(alert, window, [alert, proxy, delegate, sheetKind, data](NSInteger returnCode) {
        // The answer is put off to a later turn of the main queue, so the delegate does not run
        // inside the proxy's own callback. The block copies the pointers, so the delegate and data
        // must stay valid until then.
        dispatch_async(dispatch_get_main_queue(), [alert, proxy, delegate, sheetKind, data, returnCode] {
            // The sheet is taken off the screen before the delegate runs; the proxy and the alert
            // are let go only after it returns.
            alert->orderOutSheet();
            Deliver(delegate, returnCode, sheetKind, data);
            proxy->cleanupAfterSheet();
            alert->release();
        });
    });
    PresentOn(window ? window->GetWindowRef() : nullptr);
    return noErr;
}

}  // namespace

NSAlert* CreateStandardAlert(SInt16 alertStyle, CFStringRef message, CFStringRef okTitle, CFStringRef cancelTitle,
                             CFStringRef otherTitle, CFStringRef informativeText) {
    auto* alert = new NSAlert;
    alert->setAlertStyle(StyleOf(alertStyle));
    alert->setMessageText(const_cast<NSString*>(message ? message : CFSTR("")));
    alert->setInformativeText(const_cast<NSString*>(informativeText ? informativeText : CFSTR("")));
    AddButton(alert, okTitle, CFSTR("OK"), kAlertOKButtonTag);
    AddButton(alert, cancelTitle, CFSTR("Cancel"), kAlertCancelButtonTag);
    AddButton(alert, otherTitle, nullptr, kAlertOtherButtonTag);
    // A message with only an OK button has count 1 here, so the invisible Cancel goes in at index
    // 1 and Escape answers 'not!'.
    if (alert->buttonCount() == 1) {
        alert->addButtonWithTitle(const_cast<NSString*>(CFSTR("Cancel")));
        alert->setTagOfButtonAt(1, NSInteger(kAlertCancelButtonTag));
        alert->setTransparentButtonAt(1, true);
    }
    return alert;
}

OSStatus BeginAlertSheetWithFormat(SInt16 alertStyle, CFStringRef message, CFStringRef okTitle,
                                   CFStringRef cancelTitle, CFStringRef otherTitle, CWindow* window,
                                   XTStandardSheetDelegate* delegate, UInt32 sheetKind, void* data, CFStringRef format,
                                   ...) {
    ObjectRef<CFStringRef> informative;
    if (format) {
        va_list arguments;
        va_start(arguments, format);
        informative = Adopt(CFStringCreateWithFormatAndArguments(nullptr, nullptr, format, arguments));
        va_end(arguments);
    }
    // A null format ends here as well as a failed one, before any alert has been made.
    if (!informative)
        return coreFoundationUnknownErr;
    NSAlert* alert = CreateStandardAlert(alertStyle, message, okTitle, cancelTitle, otherTitle, informative);
    return RunAlertOnWindow(alert, window, delegate, sheetKind, data);
}

OSStatus BeginAlertSheet(SInt16 alertStyle, CFStringRef message, CFStringRef okTitle, CFStringRef cancelTitle,
                         CFStringRef otherTitle, CWindow* window, XTStandardSheetDelegate* delegate, UInt32 sheetKind,
                         void* data, CFStringRef informativeText) {
    // The text goes in as an argument of "%@", not as the format, so a percent sign in it, as in
    // "100% done", is shown as it is.
    return BeginAlertSheetWithFormat(alertStyle, message, okTitle, cancelTitle, otherTitle, window, delegate,
                                     sheetKind, data, CFSTR("%@"), informativeText ? informativeText : CFSTR(""));
}

OSStatus BeginAlertSheetWithCallback(SInt16 alertStyle, CFStringRef message, CFStringRef okTitle,
                                     CFStringRef cancelTitle, CFStringRef otherTitle, CWindow* window,
                                     StandardSheetCallback callback, UInt32 sheetKind, void* data,
                                     CFStringRef informativeText) {
    // Made on the heap because the answer comes after this function has returned.
    auto* delegate = new XTOneShotStandardSheetDelegate(callback);
    return BeginAlertSheet(alertStyle, message, okTitle, cancelTitle, otherTitle, window, delegate, sheetKind, data,
                           informativeText);
}

OSStatus ShowAlertSheet(SInt16 alertStyle, CFStringRef message, CWindow* window) {
    if (!message || CFStringGetLength(message) == 0)
        return paramErr;
    // No delegate is passed, so the pressed button is not reported to anyone.
    return BeginAlertSheet(alertStyle, message, kAlertDefaultTitle, nullptr, nullptr, window, nullptr, 0, nullptr,
                           CFSTR(""));
}

OSStatus ShowAlertSheetFromStringList(SInt16 alertStyle, SInt16 listID, SInt16 index, CWindow* window) {
    // The adopted string lives until the end of this statement, which covers the whole call. A
    // missing string gives null, which ShowAlertSheet answers with paramErr.
    return ShowAlertSheet(alertStyle, Adopt(CFStringCreateFromStringListResource(nullptr, listID, index)), window);
}

OSStatus BeginAlertSheetOnWindowRef(SInt16 alertStyle, CFStringRef message, CFStringRef okTitle,
                                    CFStringRef cancelTitle, CFStringRef otherTitle, WindowRef window,
                                    XTStandardSheetDelegate* delegate, UInt32 sheetKind, void* data,
                                    CFStringRef informativeText) {
    NSAlert* alert = CreateStandardAlert(alertStyle, message, okTitle, cancelTitle, otherTitle,
                                         informativeText ? informativeText : CFSTR(""));
    // Here the delegate is called directly in the completion handler, without the extra turn of
    // the main queue that RunAlertOnWindow adds.
    alert->beginSheetModalForWindow(window, [alert, delegate, sheetKind, data](NSModalResponse returnCode) {
        alert->orderOutSheet();
        Deliver(delegate, returnCode, sheetKind, data);
        alert->release();
    });
    PresentOn(window);
    return noErr;
}
