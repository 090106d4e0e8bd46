/*
 * Runs a dialog of four check boxes and turns the result into a flag word for the caller's
 * completion. Run opens it as a sheet or a modal panel, SetUpDialog binds the boxes to the fields
 * with the stored preferences as their start, and handled commands refresh the Insert button. Both
 * ways of ending lead to Finish, which saves the choices and calls the completion only after OK
 * with at least one group chosen.
 */
#include "textview/EmacsBlockController.h"

#include "HIToolbox/HIView.h"
#include "documents/EmacsVariables.h"
#include "foundation/CPrefManager.h"
#include "windows/CWindow.h"

namespace {

const CFStringRef kEditorKey = CFSTR("IncludeEditorOptionsInEmacsBlock");
const CFStringRef kDisplayKey = CFSTR("IncludeDisplayOptionsInEmacsBlock");
const CFStringRef kFontKey = CFSTR("IncludeFontAndTabsInEmacsBlock");
const CFStringRef kAtEndKey = CFSTR("InsertEmacsBlockAtEnd");

Boolean StoredChoice(CFStringRef key) {
    CPrefManager* prefs = CPrefManager::Shared();
    return !prefs || !prefs->HasPref(key) || prefs->GetBoolean(key);
}

}  // namespace

EmacsBlockController::EmacsBlockController(CFStringRef windowName, Completion completion)
    : XTNibDialogController(CFSTR("InsertEmacsBlock"), windowName, kXTNibDialogDeleteWhenDone),
      fCompletion(std::move(completion)) {}

OSStatus EmacsBlockController::Run(CWindow* window, Completion completion) {
    // The pointer from new is not kept: kXTNibDialogDeleteWhenDone leaves deletion to the
    // controller itself.
    if (!window || !window->GetWindowRef())
        return (new EmacsBlockController(CFSTR("Panel"), std::move(completion)))->RunModal();
    return (new EmacsBlockController(CFSTR("Sheet"), std::move(completion)))->BeginSheetForWindow(window);
}

OSStatus EmacsBlockController::SetUpDialog(XTNibDialog*) {
    const std::pair<SInt32, std::pair<Boolean*, CFStringRef>> choices[] = {
        {kEditorID, {&fEditor, kEditorKey}},
        {kDisplayID, {&fDisplay, kDisplayKey}},
        {kFontID, {&fFont, kFontKey}},
        {kAtEndID, {&fAtEnd, kAtEndKey}},
    };
    for (const auto& [id, choice] : choices)
        if (OSStatus status = BindCheckbox(kSignature, id, choice.first, StoredChoice(choice.second)))
            return status;
    // Should the preferences have all three groups off, Insert must be disabled before the first
    // click.
    UpdateInsertButton();
    return noErr;
}

OSStatus EmacsBlockController::HandleCommand(XTNibDialog* dialog, HICommand* command) {
    if (command && command->commandID == kHICommandOK && !ShouldEnableInsert())
        return noErr;  // Return while Insert is disabled
    const OSStatus status = XTNibDialogController::HandleCommand(dialog, command);
    UpdateInsertButton();
    return status;
}

void EmacsBlockController::UpdateInsertButton() {
    if (ControlRef insert = GetDialog() ? GetDialog()->GetControl(kSignature, kInsertID) : nullptr)
        ShouldEnableInsert() ? EnableControl(insert) : DisableControl(insert);
}

OSStatus EmacsBlockController::ModalDialogEnded(XTNibDialog*, HICommand* command) {
    Finish(command);
    return noErr;
}

OSStatus EmacsBlockController::SheetEnded(XTNibDialog*, HICommand* command) {
    Finish(command);
    return noErr;
}

void EmacsBlockController::Finish(const HICommand* command) {
    // Moved out and cleared first, so a second call finds no completion; a moved-from
    // std::function may still hold something.
    Completion completion = std::move(fCompletion);
    fCompletion = nullptr;
    if (!completion || !command || command->commandID != kHICommandOK || !ShouldEnableInsert())
        return;
    if (CPrefManager* prefs = CPrefManager::Shared()) {
        prefs->SetBoolean(kEditorKey, fEditor);
        prefs->SetBoolean(kDisplayKey, fDisplay);
        prefs->SetBoolean(kFontKey, fFont);
        prefs->SetBoolean(kAtEndKey, fAtEnd);
    }
    // With editor options, font and at end on, the word is kEmacsBlockAtEnd |
    // kEmacsBlockEditorOptions | kEmacsBlockFontAndTabs. fAtEnd alone never gets here, because it
    // is not a group.
    UInt32 flags = fAtEnd ? UInt32(kEmacsBlockAtEnd) : 0;
    if (fEditor)
        flags |= kEmacsBlockEditorOptions;
    if (fDisplay)
        flags |= kEmacsBlockDisplayOptions;
    if (fFont)
        flags |= kEmacsBlockFontAndTabs;
    completion(flags);
}
