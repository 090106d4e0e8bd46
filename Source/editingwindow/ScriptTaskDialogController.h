#pragma once
// ScriptTaskDialogController: the options of "Run with Options": where the
// script's output goes (the shared Unix Script Output log, a new untitled
// window, or the script's own log, "<script>.log") and whether the log is
// cleared before and saved after writing. It starts from a settings
// dictionary (ScriptOutput.h; a missing or unknown window type shows the
// first choice) and hands the settings chosen to its completion on Run; the
// caller keeps them as the preferences and runs the script. Cancel changes
// nothing and runs nothing.
//
// Nib "RunUnixScriptOptions", windows "Sheet" and "Panel", signature 'RnOp':
// 1 the radio group of the window type (radios 11, 12, 13), 2 clear before
// writing, 3 save after writing, 4 Run, 5 Cancel.
//
// Life: made by Run, which deletes it on the next turn after its dialog
// ended (or after a run that failed). The completion runs at most once, on
// the main thread, only for Run.

#include "CoreFoundation/CFDictionary.h"
#include "windows/XTNibDialogController.h"

#include <functional>

class CWindow;

class ScriptTaskDialogController : public XTNibDialogController {
public:
    enum : OSType { kSignature = 'RnOp' };
    enum : SInt32 {
        kWindowTypeGroupID = 1,
        kClearBeforeWritingID = 2,
        kSaveAfterWritingID = 3,
        kRunButtonID = 4,
        kCancelButtonID = 5,
        kPerFileLogRadioID = 13,
    };
    using Completion = std::function<void(CFDictionaryRef settings)>;

    // A sheet on the window (without one: application-modal).
    static OSStatus Run(CWindow* window, CFDictionaryRef initialSettings, Completion completion);

    // The window-type name as the radio group's index (0-2), and back.
    static int IndexOfWindowType(CFTypeRef type);
    static CFStringRef WindowTypeOfIndex(int index);
    // The title of the per-script log choice: "<script's file name>.log", or
    // "(no script)" without a script in the settings (+1).
    static CFStringRef CopyPerFileLogTitle(CFDictionaryRef settings);

private:
    ScriptTaskDialogController(CFStringRef windowName, CFDictionaryRef settings, Completion completion);
    OSStatus SetUpDialog(XTNibDialog* dialog) override;
    OSStatus ModalDialogEnded(XTNibDialog* dialog, HICommand* command) override;
    OSStatus SheetEnded(XTNibDialog* dialog, HICommand* command) override;
    void Finish(const HICommand* command);
    CFDictionaryRef CopyChosenSettings() const;

    ObjectRef<CFDictionaryRef> fSettings;
    Completion fCompletion;
};
