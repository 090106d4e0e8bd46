#pragma once
// CTolvarMenuManager: the menu manager the application installs (Install):
// CMenuManager with the editor's own commands. New documents from the
// selection (10107) and from the clipboard (10108) are new untitled
// documents holding that text in its language, Save All saves every
// document (107, an event to the application itself), the two
// encodings menus (148 of Reopen Using Encoding, 221 of command 20015) are
// filled from the enabled encodings when they open, and the preference
// "HideFTPMenuCommands" leaves the server commands out of the menus. The
// "#!" menu's commands go to the front document's language module
// (FrontDocumentScriptCommands.h). The
// commands of parts this version does not have (servers, comparing, markup,
// hex dumps of files, error browsing) are enabled as the menus expect and
// answer that they are not available yet.
//
// Life: one for the process (Shared), installed by the application's hooks
// and removed with them; it hears the preference manager's changes once one
// exists (StartListeningToPreferences is called again when a menu opens).
// Main thread only.

#include "app/CMenuManager.h"
#include "foundation/CListener.h"

class CTolvarMenuManager : public CMenuManager, public CListener {
public:
    CTolvarMenuManager();
    ~CTolvarMenuManager() override;

    static CTolvarMenuManager& Shared();
    // Puts the shared manager in place of the built-in one (null: back).
    static void Install(bool install);

    void ListenToMessage(CFStringRef message, TObject* object, void* param) override;
    bool IsCommandWithheld(UInt32 command) const override;
    bool HandleCommand(UInt32 command, OSStatus* status, CWindow* target) override;
    OSStatus UpdateCommandStatus(const HICommand& command, UInt32 menuContext) override;
    bool HandleDocumentCommand(const CommandEventEntry& entry, OSStatus* status, AppleEvent* event) override;
    OSStatus MenuWillOpen(MenuRef menu, UInt32 menuContext) override;
    void AppendBuiltInMenuRecords() override;
    bool IsDynamicMenu(SInt16 menuID) const override;

    // Registers with the preference manager when there is one and it is not yet.
    void StartListeningToPreferences();
    // Whether each encodings menu is filled again when it next opens.
    bool RebuildsEncodingsMenu() const { return fRebuildEncodingsMenu; }
    bool RebuildsSecondEncodingsMenu() const { return fRebuildSecondEncodingsMenu; }

private:
    OSStatus RebuildEncodingsMenu(MenuRef menu, MenuCommand command, const UInt32* hide, bool* flag);

    bool fRebuildEncodingsMenu = true;
    bool fRebuildSecondEncodingsMenu = true;
};
