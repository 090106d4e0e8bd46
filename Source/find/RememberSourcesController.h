#pragma once
// RememberSourcesController: the sheet (nib "FindDialog", window
// "RememberSearchSources", signature 'Remb') in which the person names the
// checked sources of a source list and stores them as a new saved search set
// (1 the title, "Untitled" at first; 2 the existing sets, whose choice
// copies its title into the field; 500 Save, or Replace while the title names
// an existing set; 501 Cancel). The sources are converted when the sheet
// ends, whatever the answer.
//
// Life: deletes itself after its sheet ended; the list must outlive the
// sheet (it belongs to the window the sheet is on). Main thread.

#include "windows/XTNibDialogController.h"

class CHierSourceList;
class CWindow;

OSStatus ShowRememberSourcesSheet(CHierSourceList* list, CWindow* window);

class RememberSourcesController : public XTNibDialogController {
public:
    enum : OSType { kSignature = 'Remb' };
    enum : SInt32 { kTitleID = 1, kSetsID = 2, kSaveID = 500, kCancelID = 501 };
    enum : UInt32 { kReplaceCommand = 'Repl', kChooseSetCommand = 'MHit' };
    explicit RememberSourcesController(CHierSourceList* list);

private:
    OSStatus SetUpDialog(XTNibDialog* dialog) override;
    OSStatus HandleCommand(XTNibDialog* dialog, HICommand* command) override;
    void ControlEvent(XTNibDialog* dialog, OSType signature, SInt32 id, ControlRef control) override;
    OSStatus SheetEnded(XTNibDialog* dialog, HICommand* command) override;
    void UpdateSaveButton();
    void TakeChosenTitle();

    CHierSourceList* fList;
    MenuRef fMenu = nullptr;
};
