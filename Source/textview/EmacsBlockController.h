#pragma once
// EmacsBlockController: the sheet of Insert Emacs Local Variables. The
// person chooses the groups of settings (editor options, display options,
// font and tabs) and whether the block goes at the end of the document;
// Insert is enabled while at least one group is chosen. The choices start
// from the preferences IncludeEditorOptionsInEmacsBlock,
// IncludeDisplayOptionsInEmacsBlock, IncludeFontAndTabsInEmacsBlock and
// InsertEmacsBlockAtEnd (all on when never set) and are stored back only
// on Insert; Cancel leaves them as they were.
//
// Nib "InsertEmacsBlock", windows "Sheet" and "Panel" (signature 'EmBk': 1
// editor, 2 display, 3 font and tabs, 4 at the end, 5 Insert, 6 Cancel).
//
// Life: made by Run, which deletes it on the next turn after its dialog
// ended (or after a run that failed). The completion runs at most once,
// with the writer's flags (documents/EmacsVariables.h), only on Insert.

#include "windows/XTNibDialogController.h"

#include <functional>

class CWindow;

class EmacsBlockController : public XTNibDialogController {
public:
    using Completion = std::function<void(UInt32 flags)>;
    enum : OSType { kSignature = 'EmBk' };
    enum : SInt32 { kEditorID = 1, kDisplayID = 2, kFontID = 3, kAtEndID = 4, kInsertID = 5, kCancelID = 6 };

    // A sheet on the window (without one: application-modal).
    static OSStatus Run(CWindow* window, Completion completion);

private:
    explicit EmacsBlockController(CFStringRef windowName, Completion completion);
    OSStatus SetUpDialog(XTNibDialog* dialog) override;
    OSStatus HandleCommand(XTNibDialog* dialog, HICommand* command) override;
    OSStatus ModalDialogEnded(XTNibDialog* dialog, HICommand* command) override;
    OSStatus SheetEnded(XTNibDialog* dialog, HICommand* command) override;
    bool ShouldEnableInsert() const { return fEditor || fDisplay || fFont; }
    void UpdateInsertButton();
    void Finish(const HICommand* command);

    Completion fCompletion;
    Boolean fEditor = true, fDisplay = true, fFont = true, fAtEnd = true;
};
