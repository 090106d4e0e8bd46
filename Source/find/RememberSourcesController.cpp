/*
 * Stores the checked sources of a list under a title the person gives in a sheet. SetUpDialog
 * fills the title field and the popup of existing sets. After that, a change of title, typed or
 * taken from the popup, runs UpdateSaveButton, which gives the button either the OK or the replace
 * command. SheetEnded reads the command that ended the sheet to choose between adding a set and
 * replacing one.
 */
#include "find/RememberSourcesController.h"

#include "HIToolbox/Menus.h"
#include "find/CHierSourceList.h"
#include "find/SavedSourcesManager.h"
#include "foundation/ErrorAlerts.h"

RememberSourcesController::RememberSourcesController(CHierSourceList* list)
    : XTNibDialogController(CFSTR("FindDialog"), CFSTR("RememberSearchSources"), kXTNibDialogDeleteWhenDone),
      fList(list) {}

OSStatus ShowRememberSourcesSheet(CHierSourceList* list, CWindow* window) {
    if (!list || !window)
        return paramErr;
    // The controller is made with kXTNibDialogDeleteWhenDone, so nothing here keeps or deletes the
    // pointer.
    return (new RememberSourcesController(list))->BeginSheetForWindow(window);
}

OSStatus RememberSourcesController::SetUpDialog(XTNibDialog* dialog) {
    if (OSStatus err = XTNibDialogController::SetUpDialog(dialog))
        return err;
    ControlRef sets = dialog->GetControl(kSignature, kSetsID);
    if (!sets)
        return paramErr;
    SetControlCFString(kSignature, kTitleID, CFSTR("Untitled"));
    InstallTextChangedHandler(kSignature, kTitleID);
    if (CreateNewMenu(0, 0, &fMenu) == noErr) {
        if (SavedSourcesManager* manager = SavedSourcesManager::GetInstance())
            manager->FillMenu(fMenu);
        SetControlData(sets, 0, kControlPopupButtonMenuRefTag, sizeof fMenu, &fMenu);
        SetControlCommandID(sets, kChooseSetCommand);
        SetControl32BitMaximum(sets, 0x7FFF);
        // Value 0 stands for no choice yet; menu items count from 1, and TakeChosenTitle ignores
        // anything lower.
        SetControl32BitValue(sets, 0);
        CountMenuItems(fMenu) > 0 ? EnableControl(sets) : DisableControl(sets);
    }
    // Must follow the setting of the title: a saved set may itself be called "Untitled", and the
    // button then has to start as Replace.
    UpdateSaveButton();
    return noErr;
}

void RememberSourcesController::UpdateSaveButton() {
    XTNibDialog* dialog = GetDialog();
    ControlRef button = dialog ? dialog->GetControl(kSignature, kSaveID) : nullptr;
    if (!button)
        return;
    auto title = Adopt(CopyControlCFString(kSignature, kTitleID));
    if (!title || CFStringGetLength(title) == 0) {
        DisableControl(button);
        return;
    }
    SavedSourcesManager* manager = SavedSourcesManager::GetInstance();
    const bool replaces = manager && manager->HasEntry(title);
    SetControlTitleWithCFString(button, replaces ? CFSTR("Replace") : CFSTR("Save"));
    // SheetEnded sees only the command, not the button's title, so both must be set from the same
    // test.
    SetControlCommandID(button, replaces ? UInt32(kReplaceCommand) : UInt32(kHICommandOK));
    EnableControl(button);
}

void RememberSourcesController::ControlEvent(XTNibDialog* dialog, OSType signature, SInt32 id, ControlRef control) {
    if (signature == kSignature && id == kTitleID) {
        UpdateSaveButton();
        return;
    }
    XTNibDialogController::ControlEvent(dialog, signature, id, control);
}

// The chosen set's title goes into the field, all of it selected.
void RememberSourcesController::TakeChosenTitle() {
    XTNibDialog* dialog = GetDialog();
    ControlRef sets = dialog ? dialog->GetControl(kSignature, kSetsID) : nullptr;
    const SInt32 item = sets ? GetControl32BitValue(sets) : 0;
    CFStringRef title = nullptr;
    if (!fMenu || item < 1 || CopyMenuItemTextAsCFString(fMenu, MenuItemIndex(item), &title) != noErr)
        return;
    auto chosen = Adopt(title);
    SetControlCFString(kSignature, kTitleID, chosen);
    if (ControlRef field = dialog->GetControl(kSignature, kTitleID)) {
        ControlEditTextSelectionRec all = {0, SInt16(CFStringGetLength(chosen))};
        SetControlData(field, 0, kControlEditTextSelectionTag, sizeof all, &all);
    }
    // Called directly, so the button follows the new title without relying on a change event for
    // text set from code.
    UpdateSaveButton();
}

OSStatus RememberSourcesController::HandleCommand(XTNibDialog* dialog, HICommand* command) {
    if (command->commandID == kChooseSetCommand) {
        // A command that did not come from a control is still consumed, but leaves the title field
        // alone.
        if (command->attributes & kHICommandFromControl)
            TakeChosenTitle();
        return noErr;
    }
    if (command->commandID == kReplaceCommand) {
        // The command is passed on so that SheetEnded can tell Replace from OK.
        EndDialog(command);
        return noErr;
    }
    return XTNibDialogController::HandleCommand(dialog, command);
}

OSStatus RememberSourcesController::SheetEnded(XTNibDialog*, HICommand* command) {
    auto title = Adopt(CopyControlCFString(kSignature, kTitleID));
    OSStatus err = noErr;
    // A null list gives null sources with err still noErr, which is why the alert below falls back
    // to paramErr.
    auto sources = Adopt(fList ? fList->CopyCheckedSourceDictionaries(&err) : nullptr);
    if (fMenu) {
        ReleaseMenu(fMenu);
        fMenu = nullptr;
    }
    if (!sources) {
        ShowErrorAlert(err ? err : OSStatus(paramErr));
        return noErr;
    }
    SavedSourcesManager* manager = SavedSourcesManager::GetInstance();
    if (!manager || !title || CFStringGetLength(title) == 0)
        return noErr;
    if (command && command->commandID == kReplaceCommand)
        manager->ReplaceSources(title, sources);
    else if (command && command->commandID == kHICommandOK)
        manager->AddEntry(title, sources, true);
    return noErr;
}
