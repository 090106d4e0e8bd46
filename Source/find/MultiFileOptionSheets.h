#pragma once
// The two option sheets of the multi-file find window.
//
// MFSOptionsController (nib "MultiFileSearchOptions", signature 'MFSO'):
// how folders are scanned: five check boxes (1 nested folders
// FindDialog_RecursiveSearch, 2 skip shielded FindDialog_SkipShielded,
// 3 invisible folders FindDialog_SearchInvisibleFolders, 4 list the files
// that do not match FindDialog_ExcludeMatches, 5 compressed files
// FindDialog_SearchCompressedFiles) and the choice 61 "text files only" /
// 62 "all files" (FindDialog_TextFilesOnly). OK writes the six preferences;
// Cancel writes none.
//
// MFReplaceAllController (nib "MultiFileReplaceAllOptions", signature
// 'MFRA'): what a multi-file Replace All does with the files it changed:
// 11 save them / 12 leave them open, and 2 confirm each save. OK stores
// FindDialog_MultiFileSearchOptions ('yes ', 'ask ' or 'no  ') and runs the
// completion with true; Cancel leaves the preference and answers false.
//
// Life: each controller deletes itself after its sheet ended. Main thread.

#include "windows/XTNibDialogController.h"

#include <functional>

class CWindow;

OSStatus RunMultiFileSearchOptionsSheet(CWindow* window);
OSStatus RunMultiFileReplaceAllOptionsSheet(CWindow* window, std::function<void(bool ok)> completion);

// The sheet's two settings from the preference value, and back.
struct ReplaceAllSaveChoice {
    bool saveFiles;     // "leaveOpen" 1
    bool confirmSaves;  // "confirmSaves"
};
ReplaceAllSaveChoice ReplaceAllSaveChoiceFromPreference(OSType value);
OSType ReplaceAllSavePreferenceFromChoice(const ReplaceAllSaveChoice& choice);

class MFSOptionsController : public XTNibDialogController {
public:
    enum : OSType { kSignature = 'MFSO' };
    enum : SInt32 { kTextFilesOnlyID = 61, kAllFilesID = 62, kOKID = 10, kCancelID = 11 };
    MFSOptionsController();

private:
    OSStatus SetUpDialog(XTNibDialog* dialog) override;
    OSStatus SheetEnded(XTNibDialog* dialog, HICommand* command) override;
};

class MFReplaceAllController : public XTNibDialogController {
public:
    enum : OSType { kSignature = 'MFRA' };
    enum : SInt32 { kConfirmID = 2, kOKID = 3, kCancelID = 4, kSaveID = 11, kLeaveOpenID = 12 };
    explicit MFReplaceAllController(std::function<void(bool ok)> completion);

private:
    OSStatus SetUpDialog(XTNibDialog* dialog) override;
    OSStatus SheetEnded(XTNibDialog* dialog, HICommand* command) override;

    std::function<void(bool ok)> fCompletion;
};
