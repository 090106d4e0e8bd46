/*
 * Shows the output options as a sheet or a modal dialog and passes the chosen settings on. Run
 * creates the controller, SetUpDialog fills the controls from the initial dictionary, and both
 * ways of ending lead to Finish, which reads the controls back and calls the completion. The
 * dictionary stores the window type by name while the radio group holds a number from 1, so the
 * two index functions translate between them in both directions.
 */
#include "editingwindow/ScriptTaskDialogController.h"

#include "HIToolbox/HIView.h"
#include "HIToolbox/StandardControls.h"
#include "pipeline/ScriptOutput.h"
#include "windows/CWindow.h"

namespace {

// In the order of the radio buttons (read when called: the names are another file's globals).
CFStringRef WindowTypeAt(int index) {
    const CFStringRef types[] = {kScriptOutputSharedLogWindow, kScriptOutputUntitledWindow,
                                 kScriptOutputPerFileLogWindow};
    return types[index];
}

}  // namespace

ScriptTaskDialogController::ScriptTaskDialogController(CFStringRef windowName, CFDictionaryRef settings,
                                                       Completion completion)
    : XTNibDialogController(CFSTR("RunUnixScriptOptions"), windowName, kXTNibDialogDeleteWhenDone),
      fSettings(settings),
      fCompletion(std::move(completion)) {}

OSStatus ScriptTaskDialogController::Run(CWindow* window, CFDictionaryRef initialSettings, Completion completion) {
    // The controller is created with the delete-when-done flag, so it is not kept or deleted here.
    // A window object without a WindowRef cannot carry a sheet and gets the modal form as well.
    if (!window || !window->GetWindowRef())
        return (new ScriptTaskDialogController(CFSTR("Panel"), initialSettings, std::move(completion)))->RunModal();
    return (new ScriptTaskDialogController(CFSTR("Sheet"), initialSettings, std::move(completion)))
        ->BeginSheetForWindow(window);
}

int ScriptTaskDialogController::IndexOfWindowType(CFTypeRef type) {
    // Null, a value that is not a string and an unknown name all end at index 0, the shared log.
    for (int i = 0; i < 3; ++i)
        if (type && CFGetTypeID(type) == CFStringGetTypeID() && CFEqual(type, WindowTypeAt(i)))
            return i;
    return 0;
}

CFStringRef ScriptTaskDialogController::WindowTypeOfIndex(int index) {
    // Any index outside 0 to 2 is brought to 0, which keeps WindowTypeAt within its array.
    return WindowTypeAt(index == 1 || index == 2 ? index : 0);
}

CFStringRef ScriptTaskDialogController::CopyPerFileLogTitle(CFDictionaryRef settings) {
    CFTypeRef script = settings ? CFDictionaryGetValue(settings, kRunScriptLastScriptFileKey) : nullptr;
    ObjectRef<CFStringRef> name;
    if (script && CFGetTypeID(script) == CFURLGetTypeID())
        name = Adopt(CFURLCopyLastPathComponent(CFURLRef(script)));
    // Both returns give the caller a reference to release. The file's extension stays in the
    // title: a script "build.sh" gives "build.sh.log".
    if (!name || CFStringGetLength(name) == 0)
        return CFCopyLocalizedString(CFSTR("(no script)"), nullptr);
    return CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@.log"), name.Get());
}

OSStatus ScriptTaskDialogController::SetUpDialog(XTNibDialog* dialog) {
    ControlRef group = dialog->GetControl(kSignature, kWindowTypeGroupID);
    ControlRef perFile = dialog->GetControl(kSignature, kPerFileLogRadioID);
    // These two controls are required, while a missing check box is simply skipped below.
    if (!group || !perFile)
        return errUnknownControl;
    const CFDictionaryRef settings = fSettings.Get();
    // Group values start at 1 and indexes at 0: the per-file type has index 2 and selects value 3.
    // CopyChosenSettings subtracts the 1 again.
    SetControl32BitValue(group,
                         IndexOfWindowType(settings ? CFDictionaryGetValue(settings, kScriptOutputWindowTypeKey) : nullptr) + 1);
    auto title = Adopt(CopyPerFileLogTitle(settings));
    SetControlTitleWithCFString(perFile, title);
    for (auto [id, key] : {std::pair{kClearBeforeWritingID, kScriptOutputClearBeforeWritingKey},
                           std::pair{kSaveAfterWritingID, kScriptOutputSaveAfterWritingKey}})
        if (ControlRef box = dialog->GetControl(kSignature, id))
            SetControl32BitValue(box, ScriptOutputSettingIsOn(settings, key) ? 1 : 0);
    return noErr;
}

CFDictionaryRef ScriptTaskDialogController::CopyChosenSettings() const {
    // Starting from a copy keeps the entries that this dialog does not show, such as the last
    // script file, and leaves the initial dictionary untouched. The caller owns the result.
    CFMutableDictionaryRef chosen =
        fSettings ? CFDictionaryCreateMutableCopy(nullptr, 0, fSettings)
                  : CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    XTNibDialog* dialog = GetDialog();
    if (!chosen || !dialog)
        return chosen;
    ControlRef group = dialog->GetControl(kSignature, kWindowTypeGroupID);
    CFDictionarySetValue(chosen, kScriptOutputWindowTypeKey, WindowTypeOfIndex(GetControl32BitValue(group) - 1));
    for (auto [id, key] : {std::pair{kClearBeforeWritingID, kScriptOutputClearBeforeWritingKey},
                           std::pair{kSaveAfterWritingID, kScriptOutputSaveAfterWritingKey}}) {
        ControlRef box = dialog->GetControl(kSignature, id);
        // Both values are written each time, so a cleared box replaces an earlier true; a missing
        // box counts as off.
        CFDictionarySetValue(chosen, key, box && GetControl32BitValue(box) ? kCFBooleanTrue : kCFBooleanFalse);
    }
    return chosen;
}

OSStatus ScriptTaskDialogController::ModalDialogEnded(XTNibDialog*, HICommand* command) {
    Finish(command);
    return noErr;
}

OSStatus ScriptTaskDialogController::SheetEnded(XTNibDialog*, HICommand* command) {
    Finish(command);
    return noErr;
}

void ScriptTaskDialogController::Finish(const HICommand* command) {
    // The completion is moved out and the member emptied before anything else, so a second call of
    // Finish finds nothing to run. The explicit nullptr is needed because a moved-from
    // std::function has no specified content.
    Completion completion = std::move(fCompletion);
    fCompletion = nullptr;
    if (!completion || !command || command->commandID != kHICommandOK)
        return;
    // The controls are read here, so the dialog must still exist at this point. The dictionary is
    // released when this function returns, so a completion that keeps it must retain or copy it.
    auto chosen = Adopt(CopyChosenSettings());
    completion(chosen);
}
