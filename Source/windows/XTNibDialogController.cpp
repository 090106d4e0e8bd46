/*
 * Runs a nib dialog from creation to its end, either app-modal or as a sheet, and serves as the
 * dialog's delegate meanwhile. The dialog is made, set up, given its saved frame and prepared
 * before it shows. A closing command goes through Dismiss, which quits the modal loop or hides the
 * sheet; then the ended hook runs and the frame is saved. While the dialog is up, control values
 * flow into bound variables, edit texts are filtered and validated, and a timer may answer in
 * place of a user. Bindings and text checking need an existing dialog, so SetUpDialog is the
 * earliest natural place for them.
 */
#include "windows/XTNibDialogController.h"

#include "foundation/AppIdentity.h"
#include "foundation/CPrefManager.h"
#include "HIToolbox/MacWindows.h"
#include "HIToolbox/ThemeCursor.h"
#include "HIToolbox/WindowSheets.h"
#include "CoreFoundation/ModalAnswers.h"
#include "windows/CWindow.h"
#include "windows/ModalSessionHooks.h"

#include <algorithm>

namespace {

// These tags name the properties put on a checked edit text: the controller pointer, and the flag
// that asks for re-validation after a key.
constexpr OSType kControllerPropertyCreator = 'XTNb';
constexpr OSType kControllerTag = 'CPtr';
constexpr OSType kRevalidateTag = 'RVal';
// TimerFired of the controller tells its two timers apart by the first two messages; the third
// belongs to the self destructor below.
constexpr UInt32 kRevalidateMessage = 'TRva';
constexpr UInt32 kAnswerMessage = 'TAns';
constexpr UInt32 kDeleteMessage = 'TDel';

bool SameID(const ControlID& a, const ControlID& b) { return a.signature == b.signature && a.id == b.id; }

// Deletes the controller handed to it on the next turn of the loop, then itself.
class SelfDestructorTimerTarget : public CTimerTarget {
public:
    // Nobody owns the target: it lives until TimerFired deletes it. Waiting a turn lets the
    // controller's method that asked for the deletion return first.
    static void DeleteOnNextTurn(XTNibDialogController* controller) {
        auto* target = new SelfDestructorTimerTarget;
        target->fTimer.reset(CTimer::NewTimer(target, kDeleteMessage, controller, 0, false));
        if (!target->fTimer)  // no loop to do it on: it is done now
            target->TimerFired(nullptr, kDeleteMessage, controller);
    }

private:
    // Also called directly with a null timer, so it relies on the data alone. Deleting itself
    // comes last because the timer is a member.
    void TimerFired(CTimer*, UInt32, void* data) override {
        delete static_cast<XTNibDialogController*>(data);
        fTimer.reset();
        delete this;
    }
    std::unique_ptr<CTimer> fTimer;
};

// The window that had the user focus before the outermost modal run (retained).
ObjectRef<WindowRef> gRememberedFocusWindow;

WindowRef FrontDocumentWindow() { return GetFrontWindowOfClass(kDocumentWindowClass, true); }

// Only a focus window that is also the front document window is remembered. Otherwise the old
// entry is cleared, and RestoreFocusWindow will do nothing.
void RememberFocusWindow() {
    WindowRef focus = GetUserFocusWindow();
    gRememberedFocusWindow = focus && focus == FrontDocumentWindow() ? focus : nullptr;
}

void RestoreFocusWindow() {
    WindowRef window = gRememberedFocusWindow.Get();
    // While the dialog ran, the window may have been closed, hidden or covered by another
    // document, or may have got a sheet. In each of these cases it is left as it is.
    if (window && IsValidWindowPtr(window) && IsWindowVisible(window) && window == FrontDocumentWindow() &&
        !HIWindowIsDocumentModalTarget(window, nullptr)) {
        // The window is made active again and the focus follows the active
        // window: an explicit focus would stay on it and keep the keys from
        // a sheet that opens on it later.
        SelectWindow(window);
        SetUserFocusWindow(kUserFocusAuto);
    }
    // Dropped whether or not the focus was restored, so a closed window is not kept alive by this
    // reference.
    gRememberedFocusWindow = nullptr;
}

// Subviews are listed front to back and a new one goes to the front, so walking from the last to
// the first visits buttons added as A, B, C in that order. A view comes before its own subviews.
void CollectPushButtons(HIViewRef parent, std::vector<ControlRef>* buttons) {
    for (HIViewRef view = HIViewGetLastSubview(parent); view; view = HIViewGetPreviousView(view)) {
        ControlKind kind = {};
        // A kind number has a meaning only together with its signature, so both are compared.
        if (GetControlKind(view, &kind) == noErr && kind.signature == kControlKindSignatureApple &&
            kind.kind == kControlKindPushButton && HIViewIsVisible(view))
            buttons->push_back(view);
        CollectPushButtons(view, buttons);
    }
}

// The visible push buttons of the window, in the order they were added.
std::vector<ControlRef> PushButtonsOf(WindowRef window) {
    std::vector<ControlRef> buttons;
    HIViewRef content = nullptr;
    // Without a content view the list stays empty, and AnswerForTheUser then has nothing to click
    // and cancels.
    if (HIViewFindByID(HIViewGetRoot(window), kHIViewWindowContentID, &content) == noErr && content)
        CollectPushButtons(content, &buttons);
    return buttons;
}

bool IsDigit(SInt16 c) { return c >= '0' && c <= '9'; }

// Writes through out in every case, so it must not be null. A null or empty text, or one with a
// foreign character, gives false and 0: "12" gives 12, "12a" and "1 2" fail, and "-5" passes only
// with allowSign.
bool TextIsNumber(CFStringRef text, bool allowSign, SInt32* out) {
    *out = 0;
    const CFIndex length = text ? CFStringGetLength(text) : 0;
    if (length == 0)
        return false;
    for (CFIndex i = 0; i < length; ++i) {
        const UniChar c = CFStringGetCharacterAtIndex(text, i);
        if (!IsDigit(SInt16(c)) && !(allowSign && (c == '+' || c == '-')))
            return false;
    }
    *out = CFStringGetIntValue(text);
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction

XTNibDialogController::XTNibDialogController(CFStringRef nibName, CFStringRef windowName, UInt32 flags,
                                             CFBundleRef bundle)
    : fNibName(Adopt(CFStringCreateCopy(nullptr, nibName ? nibName : CFSTR("")))),
      fWindowName(Adopt(CFStringCreateCopy(nullptr, windowName ? windowName : CFSTR("")))),
      fBundle(bundle),
      fFlags(flags) {}

// The handlers carry this controller as their data, so they go before the dialog that holds their
// controls. The dialog goes while its delegate still exists; calls it makes now reach this class's
// versions, since derived parts are already destroyed.
XTNibDialogController::~XTNibDialogController() {
    for (EventHandlerRef handler : fInstalledHandlers)
        RemoveEventHandler(handler);
    fDialog.reset();
}

UInt32 XTNibDialogController::SetFlags(UInt32 set, UInt32 clear) {
    // Clear wins over set: from 0, setting 3 and clearing 1 leaves 2. With two zeros this just
    // reads the flags.
    fFlags = (fFlags | set) & ~clear;
    return fFlags;
}

// The name is read only when the dialog is made, so a change is refused once there is one.
OSStatus XTNibDialogController::SetWindowName(CFStringRef windowName) {
    if (fDialog || !windowName)
        return paramErr;
    fWindowName = Adopt(CFStringCreateCopy(nullptr, windowName));
    return noErr;
}

// The dialog is made once and used again for later shows. A failed creation is kept too: later
// calls return the same status without another attempt.
OSStatus XTNibDialogController::MakeDialog() {
    if (!fDialog)
        fDialog = std::make_unique<XTNibDialog>(fNibName, fWindowName, this, fBundle);
    if (fDialog->GetCreationStatus() != noErr)
        return fDialog->GetCreationStatus();
    return fDialog->GetWindow() ? OSStatus(noErr) : OSStatus(paramErr);
}

// Callers must not touch members after this, because without a timer the controller is already
// deleted on return. RunModal, BeginSheet and Dismiss therefore return a local status.
void XTNibDialogController::DeleteOnNextTurnWhenAsked() {
    if (fFlags & kXTNibDialogDeleteWhenDone)
        SelfDestructorTimerTarget::DeleteOnNextTurn(this);
}

// ---------------------------------------------------------------------------
// Running

OSStatus XTNibDialogController::RunModal() {
    // The depth is tested before this session begins and again after it ends, so only the
    // outermost run remembers and restores the focus. A nested run leaves the remembered window
    // alone.
    if (ModalSessionDepth() == 0)
        RememberFocusWindow();
    ModalSessionBegan(true);
    // Every failure comes back here as a status, so the session is closed and the focus restored
    // even when the dialog never showed.
    const OSStatus result = ShowModalAndRun();
    ModalSessionEnded();
    if (ModalSessionDepth() == 0)
        RestoreFocusWindow();
    DeleteOnNextTurnWhenAsked();
    return result;
}

OSStatus XTNibDialogController::ShowModalAndRun() {
    if (OSStatus status = MakeDialog())
        return status;
    // Checked before any set-up, so a window of the wrong class is refused before SetUpDialog has
    // run.
    if (!fDialog->IsModal())
        return paramErr;
    // The frame comes before SetUpDialog here, so an override sees the restored size and may
    // change it. BeginSheet does it the other way round, and there the saved frame has the last
    // word.
    RestoreWindowFrame();
    if (OSStatus status = SetUpDialog(fDialog.get()))
        return status;
    // This reads shortcuts out of the titles, so it has to follow SetUpDialog, which may change
    // them.
    if (OSStatus status = fDialog->PrepareControls())
        return status;
    InteractWithUserForDialog(true);
    if (OSStatus status = fDialog->ShowModal())
        return status;
    SetThemeCursor(kThemeArrowCursor);
    // Apple events reach their handlers through the main loop, which the
    // modal loop runs: they are served while the dialog is up.
    AnswerForTheUserWhenNobodyCan();
    // Both flags must be right before the loop starts: Dismiss looks at the first to know that it
    // has a loop to quit, and an end request left from an earlier run would make AwaitsAnswer
    // false.
    fModalRunning = true;
    fEndRequested = false;
    const OSStatus loop = RunAppModalLoopForWindow(fDialog->GetWindow());
    fModalRunning = false;
    // An answer still waiting is dropped, so it cannot reach a later show.
    fAnswerTimer.reset();
    if (loop != noErr)
        return loop;
    if (OSStatus status = fDialog->HideModal())
        return status;
    // The window is already hidden when the hook runs, and the hook's status becomes the result of
    // the whole run. A cancelled dialog keeps its frame too; other errors leave the stored one
    // unchanged.
    const OSStatus ended = ModalDialogEnded(fDialog.get(), &fLastCommand);
    if (ended == noErr || ended == userCanceledErr)
        SaveWindowFrame();
    return ended;
}

// Returns as soon as the sheet is up; the rest happens in Dismiss. Each step runs only if the ones
// before it succeeded.
OSStatus XTNibDialogController::BeginSheet(WindowRef parent) {
    OSStatus status = MakeDialog();
    if (status == noErr)
        status = SetUpDialog(fDialog.get());
    if (status == noErr)
        RestoreWindowFrame();
    if (status == noErr)
        status = fDialog->PrepareControls();
    if (status == noErr)
        status = fDialog->ShowSheet(parent);
    // A sheet that never showed gets no Dismiss, so the deletion is asked for here. With the
    // delete flag set, the caller must not use the controller after an error.
    if (status != noErr) {
        DeleteOnNextTurnWhenAsked();
        return status;
    }
    InteractWithUserForDialog(true);
    SelectWindow(fDialog->GetWindow());
    SetThemeCursor(kThemeArrowCursor);
    // From here on Dismiss accepts the sheet and AwaitsAnswer is true, which the answer timer
    // relies on when it fires.
    fSheetShowing = true;
    AnswerForTheUserWhenNobodyCan();
    return noErr;
}

OSStatus XTNibDialogController::BeginSheetForWindow(CWindow* parent) {
    return BeginSheet(parent ? parent->GetWindowRef() : nullptr);
}
OSStatus XTNibDialogController::BeginSheet(DialogRef parent) { return BeginSheet(GetDialogWindow(parent)); }
OSStatus XTNibDialogController::BeginSheet(XTNibDialog* parent) {
    return BeginSheet(parent ? parent->GetWindow() : nullptr);
}

OSStatus XTNibDialogController::EndDialog(const HICommand* command) { return Dismiss(command, false); }

// Ends whichever form is up, or gives paramErr when none is. For a modal dialog it only notes the
// command and quits the loop; hiding, the hook and saving follow in ShowModalAndRun. For a sheet
// all of that happens here.
OSStatus XTNibDialogController::Dismiss(const HICommand* command, bool detach) {
    if (!fDialog)
        return paramErr;
    if (fModalRunning) {
        // Copied because the command belongs to the caller and is read after this call, once the
        // loop has returned. A null command reaches the hook as a zeroed one.
        fLastCommand = command ? *command : HICommand{};
        // The loop is still unwinding after this, with fModalRunning true. The flag makes
        // AwaitsAnswer false at once, so no second answer is given.
        fEndRequested = true;
        return QuitAppModalLoopForWindow(fDialog->GetWindow());
    }
    if (!fSheetShowing)
        return paramErr;
    fLastCommand = command ? *command : HICommand{};
    // Cleared before the sheet is hidden and the hook runs, so another Dismiss from there gets
    // paramErr instead of ending the sheet twice.
    fSheetShowing = false;
    fAnswerTimer.reset();
    OSStatus status = fDialog->HideSheet(detach);
    if (status == noErr) {
        status = SheetEnded(fDialog.get(), &fLastCommand);
        if (status == noErr || status == userCanceledErr)
            SaveWindowFrame();
    }
    // Reached even when hiding failed or the hook returned an error.
    DeleteOnNextTurnWhenAsked();
    return status;
}

// ---------------------------------------------------------------------------
// Answering for the user where nobody can see the dialog

void XTNibDialogController::AnswerForTheUserWhenNobodyCan() {
    // An installed responder is asked even when there is a usable display.
    if (!ModalResponderInstalled() && DisplayCanAnswerModalQuestions())
        return;  // a person answers on the display
    // The answer waits for the event loop: a modal dialog has not entered its loop yet, and
    // BeginSheet must first return to its caller.
    fAnswerTimer.reset(CTimer::NewTimer(this, kAnswerMessage, nullptr, 0, false));
}

// A modal dialog stops waiting once its end is requested, a sheet once Dismiss has begun to end
// it.
bool XTNibDialogController::AwaitsAnswer() const {
    return fDialog && ((fModalRunning && !fEndRequested) || fSheetShowing);
}

void XTNibDialogController::AnswerForTheUser() {
    WindowRef window = fDialog ? fDialog->GetWindow() : nullptr;
    if (!window || !AwaitsAnswer())
        return;
    ModalQuestion question;
    question.kind = fSheetShowing ? ModalQuestion::Kind::sheet : ModalQuestion::Kind::panel;
    CFStringRef title = nullptr;
    if (CopyWindowTitleAsCFString(window, &title) == noErr && title) {
        question.title = CFStringGetUTF8(title);
        CFRelease(title);
    }
    std::vector<ControlRef> buttons = PushButtonsOf(window);
    ControlRef defaultButton = nullptr, cancelButton = nullptr;
    GetWindowDefaultButton(window, &defaultButton);
    GetWindowCancelButton(window, &cancelButton);
    for (size_t i = 0; i < buttons.size(); ++i) {
        CFStringRef buttonTitle = nullptr;
        CopyControlTitleAsCFString(buttons[i], &buttonTitle);
        // A button without a title still adds an empty string, so that an index in the question
        // means the same button in the local list.
        question.buttons.push_back(buttonTitle ? CFStringGetUTF8(buttonTitle) : std::string());
        if (buttonTitle)
            CFRelease(buttonTitle);
        // A default or cancel button that is hidden or no push button is not in the list, and the
        // question then keeps its initial value for it.
        if (buttons[i] == defaultButton)
            question.defaultButton = int(i);
        if (buttons[i] == cancelButton)
            question.cancelButton = int(i);
    }
    const int answer = AskModalQuestion(question);
    if (!AwaitsAnswer())
        return;  // the responder ended the dialog itself
    // The click takes the same way as a user's, through the button's command. An index outside the
    // list or a disabled button is not clicked and falls through to the cancel below.
    if (answer >= 0 && answer < int(buttons.size()) && IsControlEnabled(buttons[size_t(answer)]))
        HIViewSimulateClick(buttons[size_t(answer)], kControlButtonPart, 0, nullptr);
    // A clicked button need not close the dialog. Cancelling here keeps a run without a user from
    // waiting forever; it goes straight to Dismiss, not through HandleCommand.
    if (AwaitsAnswer()) {
        HICommand cancel;
        cancel.commandID = kHICommandCancel;
        Dismiss(&cancel, false);
    }
}

// ---------------------------------------------------------------------------
// Commands and bindings

OSStatus XTNibDialogController::HandleCommand(XTNibDialog*, HICommand* command) {
    // An override has to pass its commands on to this one, or bound variables are no longer
    // updated and OK and Cancel no longer close the dialog.
    if (!command)
        return eventNotHandledErr;
    // Done before the dialog may be dismissed, so the ended hook finds the variables up to date.
    UpdateBoundValues(command);
    if (command->commandID == kHICommandOK || command->commandID == kHICommandCancel) {
        Dismiss(command, false);
        return noErr;
    }
    // Left unhandled even when a bound variable was updated, so the command can travel on to other
    // handlers.
    return eventNotHandledErr;
}

void XTNibDialogController::UpdateBoundValues(const HICommand* command) {
    // The attribute says that the command's source is a control. Without it the field read below
    // could hold a menu or a window instead.
    if (!command || !(command->attributes & kHICommandFromControl))
        return;
    ControlRef control = reinterpret_cast<const HICommandExtended*>(command)->source.control;
    ControlID id;
    if (!control || GetControlID(control, &id) != noErr)
        return;
    // Only the first binding of a control is written, while RefreshBoundControl goes through all
    // of them.
    auto binding = std::find_if(fBindings.begin(), fBindings.end(),
                                [&](const ValueBinding& b) { return SameID(b.control, id); });
    if (binding == fBindings.end())
        return;
    // The value is cut to 16 bits, so bound controls should stay within -32768 to 32767.
    const SInt16 value = SInt16(GetControl32BitValue(control));
    if (binding->value)
        *binding->value = value;
    if (binding->flag)
        *binding->flag = value != 0;
}

OSStatus XTNibDialogController::BindControlValue(OSType signature, SInt32 id, SInt16* value, Boolean* flag,
                                                 SInt16 initial) {
    // The variables are set before anything can fail, so the caller has a defined value even when
    // paramErr comes back.
    if (value)
        *value = initial;
    if (flag)
        *flag = initial != 0;
    if (!fDialog)
        return paramErr;
    ControlRef control = fDialog->GetControl(signature, id);
    if (!control)
        return paramErr;
    SetControl32BitValue(control, initial);
    UInt32 command = 0;
    // A control without a command would send none, and HandleCommand would never learn of a
    // change. A command from the nib is kept.
    if (GetControlCommandID(control, &command) == noErr && command == 0)
        SetControlCommandID(control, kXTNibBoundControlCommand);
    // The addresses are kept, not the values: the variables must live until the control is unbound
    // or the controller is gone.
    fBindings.push_back({{signature, id}, value, flag});
    return noErr;
}

OSStatus XTNibDialogController::BindCheckbox(OSType signature, SInt32 id, Boolean* value) {
    // The variable's present value becomes the state of the check box; a null variable starts it
    // unchecked.
    return BindCheckbox(signature, id, value, value ? *value : false);
}
OSStatus XTNibDialogController::BindCheckbox(OSType signature, SInt32 id, Boolean* value, Boolean initial) {
    return BindControlValue(signature, id, nullptr, value, initial ? 1 : 0);
}
OSStatus XTNibDialogController::BindValue(OSType signature, SInt32 id, SInt16* value) {
    return BindValue(signature, id, value, value ? *value : SInt16(0));
}
OSStatus XTNibDialogController::BindValue(OSType signature, SInt32 id, SInt16* value, SInt16 initial) {
    return BindControlValue(signature, id, value, nullptr, initial);
}
OSStatus XTNibDialogController::BindValue(OSType signature, SInt32 id, UInt16* value) {
    return BindValue(signature, id, value, value ? *value : UInt16(0));
}
OSStatus XTNibDialogController::BindValue(OSType signature, SInt32 id, UInt16* value, UInt16 initial) {
    // The same 16 bits, read as the caller's unsigned variable.
    return BindControlValue(signature, id, reinterpret_cast<SInt16*>(value), nullptr, SInt16(initial));
}

// The way back from UpdateBoundValues: shows in the control what code has put in the variable. If
// a control has several bindings, the last one decides what it shows.
OSStatus XTNibDialogController::RefreshBoundControl(OSType signature, SInt32 id) {
    const ControlID wanted = {signature, id};
    bool any = false;
    for (const ValueBinding& binding : fBindings) {
        if (!SameID(binding.control, wanted))
            continue;
        ControlRef control = fDialog ? fDialog->GetControl(signature, id) : nullptr;
        if (!control)
            return errUnknownControl;
        any = true;
        if (binding.value)
            SetControl32BitValue(control, *binding.value);
        if (binding.flag)
            SetControl32BitValue(control, *binding.flag ? 1 : 0);
    }
    return any ? OSStatus(noErr) : OSStatus(errUnknownControl);
}

// Removes one binding per call, the earliest. The control keeps its value and its command.
OSStatus XTNibDialogController::UnbindControl(OSType signature, SInt32 id) {
    const ControlID wanted = {signature, id};
    auto found = std::find_if(fBindings.begin(), fBindings.end(),
                              [&](const ValueBinding& b) { return SameID(b.control, wanted); });
    if (found == fBindings.end())
        return errUnknownControl;
    fBindings.erase(found);
    return noErr;
}

// ---------------------------------------------------------------------------
// Edit-text checking

XTNibDialogController* XTNibDialogController::ControllerOf(ControlRef control, ControlID* outID) {
    // The edit-text procs are given just the control, so the controller is found through the
    // property that InstallEditTextChecking sets. A control without it gives null, and callers
    // then leave the default behaviour in place.
    XTNibDialogController* controller = nullptr;
    ByteCount size = 0;
    if (GetControlProperty(control, kControllerPropertyCreator, kControllerTag, sizeof controller, &size,
                           &controller) != noErr ||
        size != sizeof controller || !controller || GetControlID(control, outID) != noErr)
        return nullptr;
    return controller;
}

OSStatus XTNibDialogController::InstallEditTextChecking(OSType signature, SInt32 id, bool filter, bool validate,
                                                        bool revalidate) {
    // Re-validation is queued by the key filter and stands in for the validation proc, so it needs
    // both.
    if (revalidate && !(filter && validate))
        return paramErr;
    ControlRef control = fDialog ? fDialog->GetControl(signature, id) : nullptr;
    if (!control)
        return paramErr;
    XTNibDialogController* self = this;
    // What is stored is the pointer itself, not the controller, hence the address of a local
    // variable. It comes first because both procs depend on it.
    OSStatus status = SetControlProperty(control, kControllerPropertyCreator, kControllerTag, sizeof self, &self);
    // The first failure stops the rest, but what was installed before it stays on the control.
    if (status == noErr && filter) {
        ControlKeyFilterUPP proc = KeyFilterProc;
        status = SetControlData(control, kControlEntireControl, kControlEditTextKeyFilterTag, sizeof proc, &proc);
    }
    if (status == noErr && validate) {
        ControlEditTextValidationUPP proc = ValidationProc;
        status = SetControlData(control, kControlEntireControl, kControlEditTextValidationProcTag, sizeof proc, &proc);
    }
    if (status == noErr && revalidate) {
        const Boolean on = true;
        status = SetControlProperty(control, kControllerPropertyCreator, kRevalidateTag, sizeof on, &on);
    }
    return status;
}

ControlKeyFilterResult XTNibDialogController::KeyFilterProc(ControlRef control, SInt16* keyCode, SInt16* charCode,
                                                            EventModifiers* modifiers) {
    ControlID id;
    XTNibDialogController* controller = ControllerOf(control, &id);
    return controller ? controller->FilterKey(control, keyCode, charCode, modifiers)
                      : ControlKeyFilterResult(kControlKeyFilterPassKey);
}

ControlKeyFilterResult XTNibDialogController::FilterKey(ControlRef control, SInt16* keyCode, SInt16* charCode,
                                                        EventModifiers* modifiers) {
    ControlID id;
    GetControlID(control, &id);
    const SInt16 c = charCode ? *charCode : 0;
    // These keys leave the text alone, so they are neither offered to the filter nor followed by a
    // re-validation.
    if (c >= 28 && c <= 31)  // the arrow keys move the insertion point only
        return kControlKeyFilterPassKey;
    // Backspace (8) and forward delete (127) cannot be blocked by an override. They do change the
    // text, so they still go on to the re-validation below.
    if (c != 8 && c != 127) {
        const ControlKeyFilterResult result =
            FilterEditTextKey(fDialog.get(), id.signature, id.id, control, keyCode, charCode, modifiers);
        // A blocked key leaves the text as it was, so this returns before anything is queued.
        if (result == kControlKeyFilterBlockKey) {
            PlayAlertSound();
            return kControlKeyFilterBlockKey;
        }
        if (result != kControlKeyFilterPassKey)
            return result;
    }
    Boolean revalidate = false;
    if (GetControlProperty(control, kControllerPropertyCreator, kRevalidateTag, sizeof revalidate, nullptr,
                           &revalidate) == noErr &&
        revalidate) {
        // Keys typed before the loop turns share one timer while their controls collect in the
        // list. The timer is needed because the filter runs before the character is in the text;
        // validating here would check the old text.
        fRevalidateTimer.reset();
        fRevalidateList.push_back(id);
        fRevalidateTimer.reset(CTimer::NewTimer(this, kRevalidateMessage, nullptr, 0, false));
    }
    return kControlKeyFilterPassKey;
}

void XTNibDialogController::ValidationProc(ControlRef control) {
    ControlID id;
    XTNibDialogController* controller = ControllerOf(control, &id);
    if (!controller)
        return;
    // A typed key's change is validated by the re-validation that follows it.
    const auto& pending = controller->fRevalidateList;
    if (std::any_of(pending.begin(), pending.end(), [&](const ControlID& p) { return SameID(p, id); }))
        return;
    controller->ValidateEditText(controller->fDialog.get(), id.signature, id.id, control);
}

void XTNibDialogController::TimerFired(CTimer* timer, UInt32 message, void*) {
    // The pointer is compared as well as the message, so only the answer timer now held is served.
    if (message == kAnswerMessage && timer == fAnswerTimer.get()) {
        // Released before the answer: a dialog begun while answering may set a timer of its own
        // here, and a later reset would remove that one.
        fAnswerTimer.reset();
        AnswerForTheUser();
        return;
    }
    if (message != kRevalidateMessage)
        return;
    // Taken out of the member first, so ValidationProc no longer holds back for these controls
    // while they are validated.
    const std::vector<ControlID> pending = std::move(fRevalidateList);
    // A moved-from vector has no promised content, so it is emptied explicitly.
    fRevalidateList.clear();
    for (const ControlID& id : pending)
        if (ControlRef control = fDialog ? fDialog->GetControl(id.signature, id.id) : nullptr)
            ValidateEditText(fDialog.get(), id.signature, id.id, control);
    fRevalidateTimer.reset();
}

OSStatus XTNibDialogController::InstallTextChangedHandler(OSType signature, SInt32 id) {
    ControlRef control = fDialog ? fDialog->GetControl(signature, id) : nullptr;
    if (!control)
        return paramErr;
    static const EventTypeSpec kTextChanged[] = {{kEventClassTextField, kEventTextDidChange}};
    EventHandlerRef handler = nullptr;
    OSStatus status = InstallControlEventHandler(control, TextChangedHandler, GetEventTypeCount(kTextChanged),
                                                 kTextChanged, this, &handler);
    // Kept for the destructor, which must remove the handler because it carries this controller as
    // its data.
    if (status == noErr)
        fInstalledHandlers.push_back(handler);
    return status;
}

OSStatus XTNibDialogController::TextChangedHandler(EventHandlerCallRef, EventRef event, void* data) {
    auto* controller = static_cast<XTNibDialogController*>(data);
    ControlRef control = nullptr;
    ControlID id;
    if (GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof control, nullptr,
                          &control) == noErr &&
        control && GetControlID(control, &id) == noErr)
        controller->ControlEvent(controller->fDialog.get(), id.signature, id.id, control);
    // Ends the event here in every case, even when ControlEvent was not called.
    return noErr;
}

bool XTNibDialogController::IsDigitKey(XTNibDialog*, OSType, SInt32, ControlRef, SInt16*, SInt16* charCode) {
    return charCode && IsDigit(*charCode);
}

bool XTNibDialogController::IsSignedDigitKey(XTNibDialog*, OSType, SInt32, ControlRef, SInt16*, SInt16* charCode) {
    return charCode && (IsDigit(*charCode) || *charCode == '+' || *charCode == '-');
}

bool XTNibDialogController::ControlTextIsUnsignedInteger(XTNibDialog* dialog, OSType signature, SInt32 id,
                                                         SInt32* out) {
    // The copied string is adopted and so released on return. A missing dialog, control or text
    // counts as no number: false with 0.
    ObjectRef<CFStringRef> text = Adopt(dialog ? dialog->CopyControlCFString(signature, id) : nullptr);
    return TextIsNumber(text, false, out);
}

bool XTNibDialogController::ControlTextIsInteger(XTNibDialog* dialog, OSType signature, SInt32 id, SInt32* out) {
    ObjectRef<CFStringRef> text = Adopt(dialog ? dialog->CopyControlCFString(signature, id) : nullptr);
    return TextIsNumber(text, true, out);
}

// ---------------------------------------------------------------------------
// Control access and the overridable defaults

CFIndex XTNibDialogController::GetControlTextLength(OSType signature, SInt32 id) const {
    // These accessors may be used before the dialog is made: the length is then 0, the copies are
    // null and the setters give paramErr.
    return fDialog ? fDialog->GetControlTextLength(signature, id) : 0;
}
CFStringRef XTNibDialogController::CopyControlCFString(OSType signature, SInt32 id) const {
    return fDialog ? fDialog->CopyControlCFString(signature, id) : nullptr;
}
OSStatus XTNibDialogController::SetControlCFString(OSType signature, SInt32 id, CFStringRef text) {
    return fDialog ? fDialog->SetControlCFString(signature, id, text) : OSStatus(paramErr);
}
CFStringRef XTNibDialogController::CopyPasswordCFString(OSType signature, SInt32 id) const {
    return fDialog ? fDialog->CopyPasswordCFString(signature, id) : nullptr;
}
OSStatus XTNibDialogController::SetPasswordCFString(OSType signature, SInt32 id, CFStringRef text) {
    return fDialog ? fDialog->SetPasswordCFString(signature, id, text) : OSStatus(paramErr);
}

// Runs before each show, also when an existing dialog is shown again. A status other than noErr
// stops the show.
OSStatus XTNibDialogController::SetUpDialog(XTNibDialog*) { return noErr; }
ControlKeyFilterResult XTNibDialogController::FilterEditTextKey(XTNibDialog*, OSType, SInt32, ControlRef, SInt16*,
                                                                SInt16*, EventModifiers*) {
    return kControlKeyFilterPassKey;
}
void XTNibDialogController::ValidateEditText(XTNibDialog*, OSType, SInt32, ControlRef) {}
void XTNibDialogController::ControlEvent(XTNibDialog*, OSType, SInt32, ControlRef) {}

// ---------------------------------------------------------------------------
// The window frame in the preferences

bool XTNibDialogController::KeepsWindowFrame(CFStringRef* outKey) {
    // Saving and restoring share this test, so both depend on the same conditions: a preference
    // manager, a key, and a wish to restore the position or the size.
    if (!fDialog || !CPrefManager::Shared())
        return false;
    *outKey = CopyWindowFramePrefKey(fDialog.get());
    return *outKey && (RestoresWindowPosition(fDialog.get()) || RestoresWindowSize(fDialog.get()));
}

void XTNibDialogController::RestoreWindowFrame() {
    CFStringRef key = nullptr;
    QDRect saved;
    if (!KeepsWindowFrame(&key) || CPrefManager::Shared()->GetRect(key, &saved) != noErr)
        return;
    WindowRef window = fDialog->GetWindow();
    const bool position = RestoresWindowPosition(fDialog.get());
    const bool size = RestoresWindowSize(fDialog.get());
    // The content region is used because SaveWindowFrame stores that one. Setting the outer frame
    // from it would shrink the window by its title bar at each show.
    if (position && size) {
        SetWindowBounds(window, kWindowContentRgn, &saved);
    } else if (position) {
        MoveWindow(window, saved.left, saved.top, false);
    } else {
        // Only the size is wanted here, since KeepsWindowFrame made sure of at least one of the
        // two: a saved left of 100 and right of 500 give a width of 400.
        SizeWindow(window, SInt16(saved.right - saved.left), SInt16(saved.bottom - saved.top), true);
        // The new size may leave the window off its place, so it is positioned afresh. A sheet
        // gets its place from its parent.
        if (!fDialog->IsSheet())
            RepositionWindow(window, nullptr, kWindowAlertPositionOnMainScreen);
    }
    WindowAttributes attributes = 0;
    GetWindowAttributes(window, &attributes);
    // The screens may have changed since the frame was saved, so the whole window, title bar
    // included, is brought back onto one. Only a resizable window may be shrunk to fit.
    WindowConstrainOptions options = kWindowConstrainMoveRegardlessOfFit;
    if (!fDialog->IsSheet())
        options |= kWindowConstrainAllowPartial;
    if (attributes & kWindowResizableAttribute)
        options |= kWindowConstrainMayResize;
    ConstrainWindowToScreen(window, kWindowStructureRgn, options, nullptr, nullptr);
}

// Stores the full content rectangle even if just the position or just the size is restored. Called
// after the window is hidden, when its bounds can still be read.
void XTNibDialogController::SaveWindowFrame() {
    CFStringRef key = nullptr;
    QDRect bounds;
    if (KeepsWindowFrame(&key) && GetWindowBounds(fDialog->GetWindow(), kWindowContentRgn, &bounds) == noErr)
        CPrefManager::Shared()->SetRect(key, &bounds);
}
