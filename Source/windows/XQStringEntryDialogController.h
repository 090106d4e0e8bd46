#pragma once
// XQStringEntryDialogController: asks for one line of text (or a password)
// with a prompt, an OK button title, an optional default text and an
// optional placeholder, application-modally or as a sheet on a window, and
// hands the result to a completion: the entered text, or null when the user
// cancelled (Cancel always gives null, whatever was typed).
//
// Nibs: "GetAStringPanel" for text, "GetAPasswordPanel" for a password (a
// field that does not show its text), or any nib with the same controls
// (signature 'SEnt': 1 the prompt, 2 the field, 3 OK, 4 Cancel) and two
// windows, "Panel" (modal) and "Sheet". A password's text never goes into a
// window title, a question of the modal-answers service or the log.
//
// Life: made by a factory, run once, then let go: the controller deletes
// itself on the next turn of the event loop after its dialog ended (or
// after a run that failed, whose completion gets null). The completion is
// called exactly once, on the main thread.

#include "windows/XTNibDialogController.h"

#include <functional>

class CWindow;

class XQStringEntryDialogController : public XTNibDialogController {
public:
    // Null: cancelled. The string is valid for the call (retain to keep it).
    using Completion = std::function<void(CFStringRef entered)>;

    enum : OSType { kSignature = 'SEnt' };
    enum : SInt32 { kPromptID = 1, kFieldID = 2, kOKButtonID = 3, kCancelButtonID = 4 };

    // Null strings (or empty ones) leave the nib's values.
    static XQStringEntryDialogController* stringEntryDialogController(CFStringRef prompt, CFStringRef okButtonTitle,
                                                                      CFStringRef defaultText,
                                                                      CFStringRef placeholder);
    static XQStringEntryDialogController* passwordEntryDialogController(CFStringRef prompt,
                                                                        CFStringRef okButtonTitle,
                                                                        CFStringRef defaultText,
                                                                        CFStringRef placeholder);
    static XQStringEntryDialogController* stringEntryDialogController(CFStringRef prompt, CFStringRef nibName,
                                                                      CFStringRef okButtonTitle,
                                                                      CFStringRef defaultText,
                                                                      CFStringRef placeholder,
                                                                      CFBundleRef bundle = nullptr);

    // Application-modal: returns when the dialog ended (the completion has run).
    OSStatus runModal(Completion completion);
    // As a sheet on the window: returns at once.
    OSStatus runModalForWindowRef(WindowRef window, Completion completion);
    OSStatus runModalForCWindow(CWindow* window, Completion completion);

    CFStringRef prompt() const { return fPrompt; }
    CFStringRef okButtonTitle() const { return fOKButtonTitle; }
    CFStringRef defaultText() const { return fDefaultText; }
    CFStringRef placeholderString() const { return fPlaceholder; }
    bool isPassword() const { return fPassword; }

private:
    XQStringEntryDialogController(CFStringRef nibName, CFStringRef windowName, bool password, CFStringRef prompt,
                                  CFStringRef okButtonTitle, CFStringRef defaultText, CFStringRef placeholder,
                                  CFBundleRef bundle);
    static XQStringEntryDialogController* Make(CFStringRef nibName, bool password, CFStringRef prompt,
                                               CFStringRef okButtonTitle, CFStringRef defaultText,
                                               CFStringRef placeholder, CFBundleRef bundle);
    OSStatus SetUpDialog(XTNibDialog* dialog) override;
    OSStatus ModalDialogEnded(XTNibDialog* dialog, HICommand* command) override;
    OSStatus SheetEnded(XTNibDialog* dialog, HICommand* command) override;
    void Finish(HICommand* command);
    OSStatus Started(OSStatus status);

    bool fPassword;
    ObjectRef<CFStringRef> fPrompt, fOKButtonTitle, fDefaultText, fPlaceholder;
    Completion fCompletion;
};
