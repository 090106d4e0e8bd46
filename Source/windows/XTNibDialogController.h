#pragma once
// XTNibDialogController: the base of every nib dialog. A derived controller
// names its nib and window, sets the controls up in SetUpDialog, and runs
// the dialog application-modally (RunModal) or as a sheet on a document
// window (BeginSheet). On top of its XTNibDialog (of which it is the
// delegate) it gives:
//   - value bindings: a control bound to a 16-bit variable and/or a Boolean
//     has each click copied into them at once (OK or Cancel alike; the
//     derived class decides in ModalDialogEnded what to keep);
//   - edit-text checking: a key filter, a validation procedure and an
//     optional re-validation after each key (on the next turn of the loop),
//     routed to FilterEditTextKey and ValidateEditText;
//   - the window frame saved and restored in the preferences when the
//     derived class names a key (CopyWindowFramePrefKey) and restores the
//     position and/or the size.
// The commands 'ok  ' and 'not!' end the dialog; GetLastCommand tells which.
//
// Without a display, or with a modal responder installed (tests), a shown
// dialog is put to the modal-answers service (Runtime/ModalAnswers.h) on
// the next turn of its loop: the question has the window's title and its
// push buttons; the responder may act on the window with real events and
// then answers a button, which is clicked when the dialog is still up (an
// answer of no button cancels). With nobody to answer, the cancel button is
// taken and the question is logged (the window title and button titles
// only: never the contents of a field).
//
// Life: made by the derived class (on the stack, by new, or with
// kXTNibDialogDeleteWhenDone to delete itself on the next turn of the event
// loop after its dialog ended, or after a run that failed: do not touch it
// then). The dialog is made at the first run and kept for later runs. The
// destructor removes the controller's control handlers and the dialog.
//
// Failure: a run stops at the first error and answers it; binding and
// checking need the dialog, so before the first run (outside SetUpDialog)
// they answer paramErr. A window that is not of a modal class cannot run
// modally (paramErr, nothing shown); a nib or window that is missing or
// unreadable answers the nib loader's status (HIToolbox/NibFiles.h).
//
// Main thread only.

#include "foundation/ObjectRef.h"
#include "windows/XTNibDialog.h"

#include "HIToolbox/StandardControls.h"

#include <memory>
#include <vector>

class CWindow;

enum : UInt32 { kXTNibDialogDeleteWhenDone = 1 << 0 };
// The command a bound control without one is given.
enum : UInt32 { kXTNibBoundControlCommand = 'XTNb' };

class XTNibDialogController : public XTNibDialogDelegate, private CTimerTarget {
public:
    // The bundle holds the nib (null: the main bundle).
    XTNibDialogController(CFStringRef nibName, CFStringRef windowName, UInt32 flags = 0, CFBundleRef bundle = nullptr);
    ~XTNibDialogController() override;
    XTNibDialogController(const XTNibDialogController&) = delete;
    XTNibDialogController& operator=(const XTNibDialogController&) = delete;

    UInt32 SetFlags(UInt32 set, UInt32 clear);
    UInt32 GetFlags() const { return fFlags; }

    // --- Running.
    // Shows the dialog application-modally and returns when it ended: the
    // result of ModalDialogEnded, or the first error.
    OSStatus RunModal();
    // Shows the dialog as a sheet on the parent and returns at once.
    OSStatus BeginSheet(WindowRef parent);
    OSStatus BeginSheetForWindow(CWindow* parent);
    OSStatus BeginSheet(DialogRef parent);
    OSStatus BeginSheet(XTNibDialog* parent);
    // Ends the running dialog with the command (Dismiss without detaching).
    OSStatus EndDialog(const HICommand* command);
    // paramErr when no run is in progress.
    OSStatus Dismiss(const HICommand* command, bool detach);
    HICommand GetLastCommand() const { return fLastCommand; }
    bool IsModalRunning() const { return fModalRunning; }
    bool IsSheetShowing() const { return fSheetShowing; }
    // The dialog (null before the first run).
    XTNibDialog* GetDialog() const { return fDialog.get(); }

    // --- Value bindings. The variables must outlive the binding.
    OSStatus BindControlValue(OSType signature, SInt32 id, SInt16* value, Boolean* flag, SInt16 initial);
    OSStatus BindCheckbox(OSType signature, SInt32 id, Boolean* value);
    OSStatus BindCheckbox(OSType signature, SInt32 id, Boolean* value, Boolean initial);
    OSStatus BindValue(OSType signature, SInt32 id, SInt16* value);
    OSStatus BindValue(OSType signature, SInt32 id, SInt16* value, SInt16 initial);
    OSStatus BindValue(OSType signature, SInt32 id, UInt16* value);
    OSStatus BindValue(OSType signature, SInt32 id, UInt16* value, UInt16 initial);
    // Sets the controls of the ID from their variables; errUnknownControl
    // when no binding has the ID or its control is missing.
    OSStatus RefreshBoundControl(OSType signature, SInt32 id);
    // errUnknownControl when no binding has the ID.
    OSStatus UnbindControl(OSType signature, SInt32 id);
    // Copies the value of the control that sent the command into its binding.
    void UpdateBoundValues(const HICommand* command);

    // --- Edit-text checking. paramErr for revalidate without both filter and
    // validate, or for a missing control.
    OSStatus InstallEditTextChecking(OSType signature, SInt32 id, bool filter, bool validate, bool revalidate);
    // ControlEvent for each change of the field's text.
    OSStatus InstallTextChangedHandler(OSType signature, SInt32 id);

    // Helpers for derived filters and validators.
    static bool IsDigitKey(XTNibDialog* dialog, OSType signature, SInt32 id, ControlRef control, SInt16* keyCode,
                           SInt16* charCode);
    static bool IsSignedDigitKey(XTNibDialog* dialog, OSType signature, SInt32 id, ControlRef control,
                                 SInt16* keyCode, SInt16* charCode);
    // The field's text is non-empty and all decimal digits (the signed form
    // also takes '+' and '-'); *out is 0, then on success the value.
    static bool ControlTextIsUnsignedInteger(XTNibDialog* dialog, OSType signature, SInt32 id, SInt32* out);
    static bool ControlTextIsInteger(XTNibDialog* dialog, OSType signature, SInt32 id, SInt32* out);

    // --- Control access through the dialog (answers without a dialog: 0,
    // null, paramErr).
    CFIndex GetControlTextLength(OSType signature, SInt32 id) const;
    CFStringRef CopyControlCFString(OSType signature, SInt32 id) const;
    OSStatus SetControlCFString(OSType signature, SInt32 id, CFStringRef text);
    CFStringRef CopyPasswordCFString(OSType signature, SInt32 id) const;
    OSStatus SetPasswordCFString(OSType signature, SInt32 id, CFStringRef text);

    // --- What derived classes override.
    OSStatus HandleCommand(XTNibDialog* dialog, HICommand* command) override;
    // Before every show; a status other than noErr cancels the show.
    virtual OSStatus SetUpDialog(XTNibDialog* dialog);
    // kControlKeyFilterPassKey passes the key, kControlKeyFilterBlockKey
    // drops it (with the alert sound).
    virtual ControlKeyFilterResult FilterEditTextKey(XTNibDialog* dialog, OSType signature, SInt32 id,
                                                     ControlRef control, SInt16* keyCode, SInt16* charCode,
                                                     EventModifiers* modifiers);
    virtual void ValidateEditText(XTNibDialog* dialog, OSType signature, SInt32 id, ControlRef control);
    virtual void ControlEvent(XTNibDialog* dialog, OSType signature, SInt32 id, ControlRef control);

protected:
    // Another window of the nib; only before the first run (paramErr after).
    OSStatus SetWindowName(CFStringRef windowName);

private:
    struct ValueBinding {
        ControlID control;
        SInt16* value;
        Boolean* flag;
    };

    OSStatus MakeDialog();
    OSStatus ShowModalAndRun();
    void RestoreWindowFrame();
    void SaveWindowFrame();
    bool KeepsWindowFrame(CFStringRef* outKey);
    void DeleteOnNextTurnWhenAsked();
    void AnswerForTheUserWhenNobodyCan();
    void AnswerForTheUser();
    bool AwaitsAnswer() const;
    ControlKeyFilterResult FilterKey(ControlRef control, SInt16* keyCode, SInt16* charCode,
                                     EventModifiers* modifiers);
    void TimerFired(CTimer* timer, UInt32 message, void* data) override;
    static ControlKeyFilterResult KeyFilterProc(ControlRef control, SInt16* keyCode, SInt16* charCode,
                                                EventModifiers* modifiers);
    static void ValidationProc(ControlRef control);
    static OSStatus TextChangedHandler(EventHandlerCallRef call, EventRef event, void* controller);
    static XTNibDialogController* ControllerOf(ControlRef control, ControlID* outID);

    std::unique_ptr<XTNibDialog> fDialog;
    bool fModalRunning = false;
    bool fSheetShowing = false;
    bool fEndRequested = false;  // a modal run was told to end
    ObjectRef<CFStringRef> fNibName;
    ObjectRef<CFStringRef> fWindowName;
    ObjectRef<CFBundleRef> fBundle;
    UInt32 fFlags;
    std::vector<ValueBinding> fBindings;
    HICommand fLastCommand = {};
    std::unique_ptr<CTimer> fRevalidateTimer;
    std::unique_ptr<CTimer> fAnswerTimer;
    std::vector<ControlID> fRevalidateList;
    std::vector<EventHandlerRef> fInstalledHandlers;
};
