/*
 * Runs two option sheets whose controls are filled from the preferences at set-up and written back
 * only when the sheet ends with OK. Each Run function creates a controller, starts its sheet on
 * the window and keeps no pointer to it, relying on the delete-when-done option given to the base
 * class. The replace-all sheet also reports its outcome through a completion function.
 */
#include "find/MultiFileOptionSheets.h"

#include "foundation/CPrefManager.h"
#include "windows/CWindow.h"

namespace {

struct OptionBox {
    SInt32 id;
    CFStringRef preference;
};
// Set-up and saving both walk this table, so a new row is loaded and stored without further code,
// but it needs a control with that id in the sheet.
const OptionBox kOptionBoxes[] = {
    {1, CFSTR("FindDialog_RecursiveSearch")},        {2, CFSTR("FindDialog_SkipShielded")},
    {3, CFSTR("FindDialog_SearchInvisibleFolders")}, {4, CFSTR("FindDialog_ExcludeMatches")},
    {5, CFSTR("FindDialog_SearchCompressedFiles")},
};
const CFStringRef kTextFilesOnly = CFSTR("FindDialog_TextFilesOnly");
const CFStringRef kSaveOption = CFSTR("FindDialog_MultiFileSearchOptions");

// Creates the shared manager on first use, so the sheets need no earlier set-up of it.
CPrefManager* Preferences() {
    if (!CPrefManager::Shared())
        CPrefManager::MakeShared();
    return CPrefManager::Shared();
}

void SetOn(XTNibDialog* dialog, OSType signature, SInt32 id, bool on) {
    if (ControlRef control = dialog->GetControl(signature, id))
        SetControl32BitValue(control, on ? 1 : 0);
}

// A missing control reads as off, so ending with OK then stores false for it, whereas SetOn merely
// skips it.
bool IsOn(XTNibDialog* dialog, OSType signature, SInt32 id) {
    ControlRef control = dialog ? dialog->GetControl(signature, id) : nullptr;
    return control && GetControl32BitValue(control) != 0;
}

// A null command counts as not OK, so nothing is saved.
bool EndedWithOK(const HICommand* command) { return command && command->commandID == kHICommandOK; }

}  // namespace

// The codes are four characters long, so the padding spaces matter. Any value other than yes or
// no, including one never set, means save and ask first.
ReplaceAllSaveChoice ReplaceAllSaveChoiceFromPreference(OSType value) {
    if (value == 'yes ')
        return {true, false};
    if (value == 'no  ')
        return {false, true};
    return {true, true};
}

// Confirmation is ignored when files are not saved, so that choice comes back from the preference
// with confirmation on, whatever it was before.
OSType ReplaceAllSavePreferenceFromChoice(const ReplaceAllSaveChoice& choice) {
    if (!choice.saveFiles)
        return 'no  ';
    return choice.confirmSaves ? 'ask ' : 'yes ';
}

// --- MFSOptionsController -----------------------------------------------------------------------

MFSOptionsController::MFSOptionsController()
    : XTNibDialogController(CFSTR("MultiFileSearchOptions"), CFSTR("Sheet"), kXTNibDialogDeleteWhenDone) {}

OSStatus MFSOptionsController::SetUpDialog(XTNibDialog* dialog) {
    if (OSStatus err = XTNibDialogController::SetUpDialog(dialog))
        return err;
    for (const OptionBox& box : kOptionBoxes)
        SetOn(dialog, kSignature, box.id, Preferences()->GetBoolean(box.preference));
    const bool textOnly = Preferences()->GetBoolean(kTextFilesOnly);
    SetOn(dialog, kSignature, kTextFilesOnlyID, textOnly);
    // The two controls are set as opposites, and SheetEnded reads only the text-files one.
    SetOn(dialog, kSignature, kAllFilesID, !textOnly);
    return noErr;
}

OSStatus MFSOptionsController::SheetEnded(XTNibDialog* dialog, HICommand* command) {
    if (!EndedWithOK(command))
        return noErr;
    for (const OptionBox& box : kOptionBoxes)
        Preferences()->SetBoolean(box.preference, IsOn(dialog, kSignature, box.id));
    Preferences()->SetBoolean(kTextFilesOnly, IsOn(dialog, kSignature, kTextFilesOnlyID));
    return noErr;
}

OSStatus RunMultiFileSearchOptionsSheet(CWindow* window) {
    if (!window)
        return paramErr;
    return (new MFSOptionsController())->BeginSheetForWindow(window);
}

// --- MFReplaceAllController ---------------------------------------------------------------------

MFReplaceAllController::MFReplaceAllController(std::function<void(bool ok)> completion)
    : XTNibDialogController(CFSTR("MultiFileReplaceAllOptions"), CFSTR("Sheet"), kXTNibDialogDeleteWhenDone),
      fCompletion(std::move(completion)) {}

OSStatus MFReplaceAllController::SetUpDialog(XTNibDialog* dialog) {
    // The base class set-up comes first, and its error ends the set-up before any control is
    // touched.
    if (OSStatus err = XTNibDialogController::SetUpDialog(dialog))
        return err;
    const ReplaceAllSaveChoice choice = ReplaceAllSaveChoiceFromPreference(Preferences()->GetOSType(kSaveOption));
    SetOn(dialog, kSignature, kSaveID, choice.saveFiles);
    SetOn(dialog, kSignature, kLeaveOpenID, !choice.saveFiles);
    SetOn(dialog, kSignature, kConfirmID, choice.confirmSaves);
    return noErr;
}

OSStatus MFReplaceAllController::SheetEnded(XTNibDialog* dialog, HICommand* command) {
    const bool ok = EndedWithOK(command);
    if (ok) {
        const ReplaceAllSaveChoice choice = {IsOn(dialog, kSignature, kSaveID), IsOn(dialog, kSignature, kConfirmID)};
        // Stored before the completion runs, so the completion already finds the new choice in the
        // preferences.
        Preferences()->SetOSType(kSaveOption, ReplaceAllSavePreferenceFromChoice(choice));
    }
    // The completion hears a cancelled sheet too, with false. Moving it into a local means the
    // function being called no longer lives in the controller, so it stays valid even if the call
    // leads to the controller's deletion.
    if (auto completion = std::move(fCompletion))
        completion(ok);
    return noErr;
}

OSStatus RunMultiFileReplaceAllOptionsSheet(CWindow* window, std::function<void(bool ok)> completion) {
    // With paramErr no sheet is started and the completion is not called.
    if (!window || !completion)
        return paramErr;
    return (new MFReplaceAllController(std::move(completion)))->BeginSheetForWindow(window);
}
