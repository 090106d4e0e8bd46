#pragma once
// TextCommandController: a small dialog of a text-view command (Clear
// Markers) whose choices live in preferences. The dialog's fields are check boxes and text fields, each
// kept in a preference: a field starts from its preference (or its default
// when the preference was never set), and the choices are stored back only
// on OK, after which the completion runs; Cancel keeps everything as it was.
//
// Nib named by the command ("ClearMarkers"), windows "Sheet" and "Panel",
// signature 'TxCm': 1 OK, 2 Cancel, fields from 10 on.
//
// Life: made by Run, which deletes it on the next turn after its dialog
// ended (or after a run that failed). The completion runs at most once, on
// the main thread, only on OK.

#include "windows/XTNibDialogController.h"

#include <functional>
#include <memory>
#include <vector>

class CWindow;

class TextCommandController : public XTNibDialogController {
public:
    enum : OSType { kSignature = 'TxCm' };
    enum : SInt32 { kOKID = 1, kCancelID = 2 };

    // One field: a check box (its default state) or a text field (its default text).
    struct Field {
        SInt32 id;
        CFStringRef preference;
        bool isCheckbox;
        bool defaultOn;
        CFStringRef defaultText;
    };
    using Completion = std::function<void()>;

    // A sheet on the window (without one: application-modal).
    static OSStatus Run(CFStringRef nibName, std::vector<Field> fields, CWindow* window, Completion completion);

private:
    TextCommandController(CFStringRef nibName, CFStringRef windowName, std::vector<Field> fields,
                          Completion completion);
    OSStatus SetUpDialog(XTNibDialog* dialog) override;
    OSStatus ModalDialogEnded(XTNibDialog* dialog, HICommand* command) override;
    OSStatus SheetEnded(XTNibDialog* dialog, HICommand* command) override;
    void Finish(const HICommand* command);

    std::vector<Field> fFields;
    std::unique_ptr<Boolean[]> fStates;  // a check box's state, by field position
    Completion fCompletion;
};
