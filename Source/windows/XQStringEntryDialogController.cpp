/*
 * Asks for a line of text or a password in a nib's dialog and hands the answer to a completion.
 * The factories choose the nib and the kind of field, a run method stores the completion and
 * starts the dialog, and SetUpDialog fills in the controls. Both kinds of ending, and a run that
 * failed, go through Finish, which uses up the stored completion so that it cannot be called
 * twice.
 */
#include "windows/XQStringEntryDialogController.h"

#include "windows/CWindow.h"

namespace {

// Copied so that a caller changing a mutable string later does not change the dialog's text. Null
// stays null, which SetUpDialog takes as not given.
ObjectRef<CFStringRef> CopyOrNull(CFStringRef text) {
    return Adopt(text ? CFStringCreateCopy(nullptr, text) : nullptr);
}

bool IsGiven(CFStringRef text) { return text && CFStringGetLength(text) > 0; }

}  // namespace

XQStringEntryDialogController::XQStringEntryDialogController(CFStringRef nibName, CFStringRef windowName,
                                                             bool password, CFStringRef prompt,
                                                             CFStringRef okButtonTitle, CFStringRef defaultText,
                                                             CFStringRef placeholder, CFBundleRef bundle)
    : XTNibDialogController(nibName, windowName, kXTNibDialogDeleteWhenDone, bundle),
      fPassword(password),
      fPrompt(CopyOrNull(prompt)),
      fOKButtonTitle(CopyOrNull(okButtonTitle)),
      fDefaultText(CopyOrNull(defaultText)),
      fPlaceholder(CopyOrNull(placeholder)) {}

XQStringEntryDialogController* XQStringEntryDialogController::Make(CFStringRef nibName, bool password,
                                                                   CFStringRef prompt, CFStringRef okButtonTitle,
                                                                   CFStringRef defaultText, CFStringRef placeholder,
                                                                   CFBundleRef bundle) {
    // Starts out with the modal window's name; runModalForWindowRef changes it for a sheet.
    return new XQStringEntryDialogController(nibName, CFSTR("Panel"), password, prompt, okButtonTitle, defaultText,
                                             placeholder, bundle);
}

XQStringEntryDialogController* XQStringEntryDialogController::stringEntryDialogController(
    CFStringRef prompt, CFStringRef okButtonTitle, CFStringRef defaultText, CFStringRef placeholder) {
    return Make(CFSTR("GetAStringPanel"), false, prompt, okButtonTitle, defaultText, placeholder, nullptr);
}

XQStringEntryDialogController* XQStringEntryDialogController::passwordEntryDialogController(
    CFStringRef prompt, CFStringRef okButtonTitle, CFStringRef defaultText, CFStringRef placeholder) {
    return Make(CFSTR("GetAPasswordPanel"), true, prompt, okButtonTitle, defaultText, placeholder, nullptr);
}

XQStringEntryDialogController* XQStringEntryDialogController::stringEntryDialogController(
    CFStringRef prompt, CFStringRef nibName, CFStringRef okButtonTitle, CFStringRef defaultText,
    CFStringRef placeholder, CFBundleRef bundle) {
    return Make(nibName, false, prompt, okButtonTitle, defaultText, placeholder, bundle);
}

OSStatus XQStringEntryDialogController::runModal(Completion completion) {
    fCompletion = std::move(completion);
    return Started(RunModal());
}

OSStatus XQStringEntryDialogController::runModalForWindowRef(WindowRef window, Completion completion) {
    fCompletion = std::move(completion);
    // Must come before BeginSheet, or the sheet would be begun with the "Panel" name given in
    // Make.
    SetWindowName(CFSTR("Sheet"));
    return Started(BeginSheet(window));
}

OSStatus XQStringEntryDialogController::runModalForCWindow(CWindow* window, Completion completion) {
    return runModalForWindowRef(window ? window->GetWindowRef() : nullptr, std::move(completion));
}

// A run that failed still answers its completion (cancelled); the
// controller goes on the next turn either way.
OSStatus XQStringEntryDialogController::Started(OSStatus status) {
    // A cancel by the user counts as an ordinary end, not a failure. If an ended callback has
    // already run Finish, fCompletion is empty and nothing is called a second time.
    if (status != noErr && status != userCanceledErr && fCompletion)
        Finish(nullptr);
    return status;
}

OSStatus XQStringEntryDialogController::SetUpDialog(XTNibDialog* dialog) {
    // The prompt and the OK button may be missing from a nib: their texts are then skipped, while
    // a missing field below stops the dialog.
    if (IsGiven(fPrompt))
        if (ControlRef prompt = dialog->GetControl(kSignature, kPromptID))
            SetControlTitleWithCFString(prompt, fPrompt);
    if (IsGiven(fOKButtonTitle))
        if (ControlRef ok = dialog->GetControl(kSignature, kOKButtonID))
            SetControlTitleWithCFString(ok, fOKButtonTitle);
    ControlRef field = dialog->GetControl(kSignature, kFieldID);
    if (!field)
        return errUnknownControl;  // a nib without the field cannot answer
    // The result is ignored, so a placeholder that cannot be set does not stop the dialog; a
    // default text that cannot be set returns its error.
    if (IsGiven(fPlaceholder))
        dialog->SetControlDataRef(kSignature, kFieldID, fPlaceholder, kControlEditTextPlaceholderCFStringTag);
    if (IsGiven(fDefaultText))
        return fPassword ? dialog->SetPasswordCFString(kSignature, kFieldID, fDefaultText)
                         : dialog->SetControlCFString(kSignature, kFieldID, fDefaultText);
    return noErr;
}

OSStatus XQStringEntryDialogController::ModalDialogEnded(XTNibDialog*, HICommand* command) {
    Finish(command);
    return noErr;
}

OSStatus XQStringEntryDialogController::SheetEnded(XTNibDialog*, HICommand* command) {
    Finish(command);
    return noErr;
}

void XQStringEntryDialogController::Finish(HICommand* command) {
    // Taken out of the member before it is called, so that a Finish reached from inside the
    // completion finds nothing to call. The explicit null is needed because a moved-from
    // std::function has no specified content.
    Completion completion = std::move(fCompletion);
    fCompletion = nullptr;
    if (!completion)
        return;
    // A null command comes from a failed run. Any command other than OK counts as cancelled, and
    // the field is not read.
    if (!command || command->commandID != kHICommandOK) {
        completion(nullptr);
        return;
    }
    // The copy is owned here until the completion returns, which is why a completion must retain
    // the string to keep it.
    ObjectRef<CFStringRef> entered =
        Adopt(fPassword ? CopyPasswordCFString(kSignature, kFieldID) : CopyControlCFString(kSignature, kFieldID));
    // A field that gives no string answers with an empty one, since null would tell the completion
    // that the user cancelled.
    completion(entered ? entered.Get() : CFSTR(""));
}
