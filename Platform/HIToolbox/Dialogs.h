#pragma once
// Standard alerts of the Dialog Manager, asked through the modal-answers
// service (Runtime/ModalAnswers.h): a test's responder answers them, a display
// shows them, and a display-less run takes the default button.
//
// Buttons are items 1 (default, "OK" unless given), 2 (cancel) and 3 (other),
// offered to the question in that order. A modal filter sees every key press
// while the alert is up; when it answers true, the item it names is pressed.
// Without a filter's answer, Escape and Command-period press the cancel button
// when the alert has one.

#include "CoreFoundation/CFString.h"
#include "CoreServices/Events.h"
#include "HIToolbox/WindowProperties.h"

struct OpaqueDialogPtr;
using DialogRef = OpaqueDialogPtr*;
using DialogPtr = DialogRef;
using DialogItemIndex = UInt16;
using AlertType = SInt16;
using OptionBits = UInt32;

enum : AlertType {
    kAlertStopAlert = 0,
    kAlertNoteAlert = 1,
    kAlertCautionAlert = 2,
    kAlertPlainAlert = 3,
};

enum : DialogItemIndex {
    kAlertStdAlertOKButton = 1,
    kAlertStdAlertCancelButton = 2,
    kAlertStdAlertOtherButton = 3,
    kAlertStdAlertHelpButton = 4,
};

// A button text of this value stands for the button's standard title.
enum : intptr_t {
    kAlertDefaultOKText = -1,
    kAlertDefaultCancelText = -1,
    kAlertDefaultOtherText = -1,
};

enum : UInt32 { kStdCFStringAlertVersionOne = 1 };

enum : UInt16 {
    kWindowDefaultPosition = 0,
    kWindowAlertPositionOnMainScreen = 0x300A,
    kWindowAlertPositionOnParentWindow = 0xB00A,
};

struct AlertStdCFStringAlertParamRec {
    UInt32 version;
    Boolean movable;
    Boolean helpButton;
    CFStringRef defaultText;  // null: no default button; kAlertDefaultOKText: "OK"
    CFStringRef cancelText;   // null: none; kAlertDefaultCancelText: "Cancel"
    CFStringRef otherText;    // null: none; kAlertDefaultOtherText: "Don’t Save"
    SInt16 defaultButton;     // the item that Return presses
    SInt16 cancelButton;      // the item that Escape presses (0: none)
    UInt16 position;
    OptionBits flags;
};

using ModalFilterProcPtr = Boolean (*)(DialogRef dialog, EventRecord* event, DialogItemIndex* itemHit);
using ModalFilterUPP = ModalFilterProcPtr;
inline ModalFilterUPP NewModalFilterUPP(ModalFilterProcPtr proc) { return proc; }
inline void DisposeModalFilterUPP(ModalFilterUPP) {}

// The defaults of the version: an "OK" default button, nothing else. paramErr for
// another version or a null record.
OSStatus GetStandardAlertDefaultParams(AlertStdCFStringAlertParamRec* param, UInt32 version);
// A new alert (not yet shown); a null param takes the defaults. paramErr for a null
// output, a null error text or an unknown version.
OSStatus CreateStandardAlert(AlertType alertType, CFStringRef error, CFStringRef explanation,
                             const AlertStdCFStringAlertParamRec* param, DialogRef* outAlert);
// Runs the alert modally, answers the item pressed and disposes of the alert.
OSStatus RunStandardAlert(DialogRef inAlert, ModalFilterUPP filterProc, DialogItemIndex* outItemHit);
// Disposes of an alert that was not run.
void DisposeDialog(DialogRef dialog);
// The alert's window (for its properties).
WindowRef GetDialogWindow(DialogRef dialog);
