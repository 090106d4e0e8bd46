#pragma once
// CMenuManager: the application's menu commands. It carries a command out
// as if it had been chosen from the menu (for a window, or for the front
// document window), enables and titles the commands' menu items, and keeps
// the modal state in which the menus are off.
//
// The menus of this build are the menus the commands come from (HICommand
// with kHICommandFromMenu); every command's enabling and text are also kept
// here by command ID, so that they can be read back. One manager serves
// the process (Get); the application may put its own in place (Set).
//
// The windows reach it through the toolbox (windows/WindowCommandStatus.h):
// the application installs HandleWindowCommandEvent on the application
// target and the manager in place as the windows' command status.
// Main thread only.

#include "CoreFoundation/CFString.h"
#include "HIToolbox/CarbonEvents.h"
#include "foundation/ObjectRef.h"
#include "windows/WindowCommandStatus.h"

#include <map>

class CWindow;

// The application's standard menu commands.
enum : UInt32 {
    kCommandNewDocument = 'new ',
    kCommandOpen = 'open',
    kCommandSave = 'save',
    kCommandSaveAs = 'svas',
    kCommandRevert = 'rvrt',
};

class CMenuManager : public WindowCommandStatus {
public:
    CMenuManager() = default;
    virtual ~CMenuManager();
    CMenuManager(const CMenuManager&) = delete;
    CMenuManager& operator=(const CMenuManager&) = delete;

    // The process's manager (made on first use), and the application's own
    // in its place (not owned; null goes back to the built-in one). When the
    // manager in place is the windows' command status, the new one takes over.
    static CMenuManager* Get();
    static void Set(CMenuManager* manager);

    // The application target's handler of the windows' commands
    // (kEventCommandProcess marked kHICommandFromWindow): ExecuteCommand of
    // the manager in place for the window named; the command's status, or
    // eventNotHandledErr when nobody handled it. Other commands are not its business.
    static OSStatus HandleWindowCommandEvent(EventHandlerCallRef call, EventRef event, void* userData);

    // Carries the command out for the window (null: the front document
    // window): the window's ObeyCommand first, then the manager's own
    // commands ('clos' asks the window to close, as its close box does).
    // *status gets the command's status (0 on success, eventNotHandledErr when nobody
    // handled it); the answer is whether it was handled.
    virtual bool ExecuteCommand(UInt32 command, OSStatus* status, CWindow* target);

    // The application target's handler of raw key presses: a key equivalent
    // of the menu bar's (MenuBarResource.h) is carried out as its command for
    // the front window, while the menus are not in a modal state; its failure
    // is shown. Other keys are not its business (eventNotHandledErr).
    static OSStatus HandleKeyEquivalentEvent(EventHandlerCallRef call, EventRef event, void* userData);

    // The command's menu item (when it came from a menu) and the record by ID.
    void EnableCommand(const HICommand& command, bool enable) override;
    OSStatus SetCommandText(const HICommand& command, CFStringRef text) override;
    // What the last calls set for the command ID: unknown commands are enabled
    // and have no text (null; the text is not retained).
    bool IsCommandEnabled(UInt32 command) const;
    CFStringRef GetCommandText(UInt32 command) const;

    // Nested: every entry is left again. The menus of the menu bar are off
    // while the count is not 0 (partial keeps some of them on).
    void SetModalState(bool leaving, bool partial);
    SInt32 GetModalStateCount() const { return fModalCount; }

protected:
    // The commands the manager carries out itself.
    virtual bool ObeyOwnCommand(UInt32 command, OSStatus* status, CWindow* target);

private:
    std::map<UInt32, bool> fEnabled;
    std::map<UInt32, ObjectRef<CFStringRef>> fTexts;  // private copies
    SInt32 fModalCount = 0;
};
