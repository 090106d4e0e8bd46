#pragma once
// Standard alerts shown as sheets on a window: a message, an informative
// text and up to three buttons, tagged 'ok  ' (OK), 'not!' (Cancel) and
// 'othr' (other). A button title that is null or empty leaves the button
// out; kAlertDefaultTitle gives the default title ("OK", "Cancel"; the
// other button has none). An alert with a single button gets a second,
// invisible Cancel button, so that Escape dismisses it.
//
// Each function answers at once (0, or the status of a bad call); the
// pressed button reaches the delegate on the main queue one turn after the
// sheet has closed. The delegate is not owned by the alert.

#include "CoreFoundation/CFString.h"
#include "HIToolbox/MacWindows.h"
#include "controls/XTStandardSheetDelegate.h"

class CWindow;
class NSAlert;

// Button tags.
enum : OSType {
    kAlertOKButtonTag = 'ok  ',
    kAlertCancelButtonTag = 'not!',
    kAlertOtherButtonTag = 'othr',
};

// The title that stands for the button's default title.
extern const CFStringRef kAlertDefaultTitle;

// The informative text could not be formatted.
constexpr OSStatus kAlertFormatErr = -4960;

OSStatus BeginAlertSheetWithFormat(SInt16 alertStyle, CFStringRef message, CFStringRef okTitle,
                                   CFStringRef cancelTitle, CFStringRef otherTitle, CWindow* window,
                                   XTStandardSheetDelegate* delegate, UInt32 sheetKind, void* data, CFStringRef format,
                                   ...);
OSStatus BeginAlertSheet(SInt16 alertStyle, CFStringRef message, CFStringRef okTitle, CFStringRef cancelTitle,
                         CFStringRef otherTitle, CWindow* window, XTStandardSheetDelegate* delegate, UInt32 sheetKind,
                         void* data, CFStringRef informativeText);
OSStatus BeginAlertSheetWithCallback(SInt16 alertStyle, CFStringRef message, CFStringRef okTitle,
                                     CFStringRef cancelTitle, CFStringRef otherTitle, CWindow* window,
                                     StandardSheetCallback callback, UInt32 sheetKind, void* data,
                                     CFStringRef informativeText);
// The message with an OK button; -50 for an empty message.
OSStatus ShowAlertSheet(SInt16 alertStyle, CFStringRef message, CWindow* window);
OSStatus ShowAlertSheetFromStringList(SInt16 alertStyle, SInt16 listID, SInt16 index, CWindow* window);
// For windows that are not window objects.
OSStatus BeginAlertSheetOnWindowRef(SInt16 alertStyle, CFStringRef message, CFStringRef okTitle,
                                    CFStringRef cancelTitle, CFStringRef otherTitle, WindowRef window,
                                    XTStandardSheetDelegate* delegate, UInt32 sheetKind, void* data,
                                    CFStringRef informativeText);

// The alert the functions above show (+1), for the tests of its buttons.
NSAlert* CreateStandardAlert(SInt16 alertStyle, CFStringRef message, CFStringRef okTitle, CFStringRef cancelTitle,
                             CFStringRef otherTitle, CFStringRef informativeText);
