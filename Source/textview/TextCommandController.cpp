/*
 * Runs a nib dialog whose fields mirror preferences. Run chooses panel or sheet, SetUpDialog fills
 * the controls, and both ways of ending lead to Finish, which stores the choices and calls the
 * completion. A field and its check box state share one index in fFields and fStates.
 */
#include "textview/TextCommandController.h"

#include "foundation/CPrefManager.h"
#include "windows/CWindow.h"

// fFields is declared before fStates, so the array is sized from the filled member and not from
// the moved-from parameter. The trailing () starts every state at zero.
TextCommandController::TextCommandController(CFStringRef nibName, CFStringRef windowName, std::vector<Field> fields,
                                             Completion completion)
    : XTNibDialogController(nibName, windowName, kXTNibDialogDeleteWhenDone),
      fFields(std::move(fields)),
      fStates(new Boolean[fFields.size()]()),
      fCompletion(std::move(completion)) {}

OSStatus TextCommandController::Run(CFStringRef nibName, std::vector<Field> fields, CWindow* window,
                                    Completion completion) {
    if (!window || !window->GetWindowRef())
        return (new TextCommandController(nibName, CFSTR("Panel"), std::move(fields), std::move(completion)))
            ->RunModal();
    return (new TextCommandController(nibName, CFSTR("Sheet"), std::move(fields), std::move(completion)))
        ->BeginSheetForWindow(window);
}

OSStatus TextCommandController::SetUpDialog(XTNibDialog*) {
    CPrefManager* prefs = CPrefManager::Shared();
    for (size_t i = 0; i < fFields.size(); ++i) {
        const Field& field = fFields[i];
        const bool stored = prefs && prefs->HasPref(field.preference);
        if (field.isCheckbox) {
            const Boolean on = stored ? prefs->GetBoolean(field.preference) : field.defaultOn;
            // The binding is given the address of this state, so fStates must stay in place while
            // the dialog lives. Text fields have no such binding and are read from their controls
            // in Finish.
            if (OSStatus status = BindCheckbox(kSignature, field.id, &fStates[i], on))
                return status;
            continue;
        }
        auto text = Adopt(stored ? prefs->CopyString(field.preference, nullptr) : nullptr);
        if (OSStatus status = SetControlCFString(kSignature, field.id, text ? text.Get() : field.defaultText))
            return status;
    }
    return noErr;
}

OSStatus TextCommandController::ModalDialogEnded(XTNibDialog*, HICommand* command) {
    Finish(command);
    return noErr;
}

OSStatus TextCommandController::SheetEnded(XTNibDialog*, HICommand* command) {
    Finish(command);
    return noErr;
}

void TextCommandController::Finish(const HICommand* command) {
    // Taking the completion out and clearing the member first means that a second call finds
    // nothing to run.
    Completion completion = std::move(fCompletion);
    fCompletion = nullptr;
    if (!completion || !command || command->commandID != kHICommandOK)
        return;
    // The choices are stored before the completion runs, so it can read them from the preferences.
    if (CPrefManager* prefs = CPrefManager::Shared())
        for (size_t i = 0; i < fFields.size(); ++i) {
            const Field& field = fFields[i];
            if (field.isCheckbox) {
                prefs->SetBoolean(field.preference, fStates[i]);
                continue;
            }
            auto text = Adopt(CopyControlCFString(kSignature, field.id));
            prefs->SetCFString(field.preference, text ? text.Get() : CFSTR(""));
        }
    completion();
}
