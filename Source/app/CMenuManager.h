#pragma once
// CMenuManager: the application's menu bar and its commands. One manager
// serves the process (Get; the application may put its own in place with
// Set). BuildMenuBar makes the bar from the menu resources
// (MenuBarResource.h) and installs the manager's event handler: commands
// chosen from a menu or by their key equivalent run through ExecuteCommand
// (the front window first, then the manager's own commands), and before a
// menu opens or a key equivalent runs every item is disabled and then
// enabled, marked and retitled by the status of its command
// (UpdateCommandStatus: the window manager, the manager's table, the front
// window). While the modal state is entered (a modal dialog, the launch
// before it completes) the menus are off.
//
// The windows reach it through the toolkit (windows/WindowCommandStatus.h):
// commands marked kHICommandFromWindow name the window they are for, and
// the manager is the windows' command status. Key equivalents are kept as
// KeystrokeRecords (MenuKeystrokes.h). Main thread only.

#include "CoreFoundation/CFString.h"
#include "HIToolbox/CarbonEvents.h"
#include "foundation/ObjectRef.h"
#include "windows/WindowCommandStatus.h"

#include <map>
#include <set>
#include <vector>

class CWindow;
struct KeystrokeRecord;

// The application's standard menu commands.
enum : UInt32 {
    kCommandNewDocument = 'new ',
    kCommandOpen = 'open',
    kCommandSave = 'save',
    kCommandSaveAs = 'svas',
    kCommandRevert = 'rvrt',
    kCommandCloseDocument = 125,
    kCommandMinimize = 'mini',
    kCommandMinimizeAll = 'mina',
    kCommandBringAllToFront = 'bfrt',
    kCommandPreferences = 'pref',
    kCommandFind = 401,  // shows the find window
};

// Menus with a fixed role.
enum : SInt16 {
    kApplicationMenuID = 1128,
    kFileMenuID = 1129,
    kNeverHiddenMenuID = 1130,
    kKeyEquivalentsMenuID = 1139,  // hidden: carries key equivalents of commands shown nowhere
    kDebugMenuID = 1199,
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

    // Builds the bar of the application's resources (menus above 1127 in
    // the bar, 1139 hidden, others as submenus, 1199 never) and enters the
    // modal state once: the bar stays off until the launch leaves it. False
    // (nothing built) without 'MBAR' 128. Building again replaces the bar.
    bool BuildMenuBar();
    // Whether the user's "HiddenCommands" leave the command out of the menus
    // (never for the commands that can never be hidden, such as 'quit').
    bool IsCommandHidden(UInt32 command) const;
    // The menus built, the bar's and the submenus, in build order.
    const std::vector<SInt16>& GetMenuBarMenus() const { return fMenuBarMenus; }

    // The handler of the events the bar and the windows send the manager:
    // kEventCommandProcess (from a window: for that window; otherwise the
    // command path), kEventCommandUpdateStatus, kEventMenuEnableItems,
    // kEventMenuPopulate and the tracking events, and raw key-downs that are
    // key equivalents of the bar. Installed by BuildMenuBar on the
    // application target (and each menu); any exception ends as noErr.
    static OSStatus MenuManagerEventHandler(EventHandlerCallRef call, EventRef event, void* userData);
    // The same for kEventCommandProcess marked kHICommandFromWindow alone
    // (installed by the application's hooks so that windows' commands are
    // served before a bar is built).
    static OSStatus HandleWindowCommandEvent(EventHandlerCallRef call, EventRef event, void* userData);
    // The raw key-down path: the key equivalent of an enabled item of the bar
    // runs its command for the front window, its failure shown; others are not
    // its business (eventNotHandledErr).
    static OSStatus HandleKeyEquivalentEvent(EventHandlerCallRef call, EventRef event, void* userData);

    // Carries the command out for the window (null: the front command
    // window): HandleCommand. *status gets the command's status (0 on success);
    // the answer is whether it was handled.
    virtual bool ExecuteCommand(UInt32 command, OSStatus* status, CWindow* target);
    // The window's commands first, then the manager's own table.
    virtual bool HandleCommand(UInt32 command, OSStatus* status, CWindow* target);

    // The command's status: 0 when it was set, otherwise eventNotHandledErr.
    virtual OSStatus UpdateCommandStatus(const HICommand& command, UInt32 menuContext);
    // Before the menu opens: menu 1135 has the window manager rebuild its
    // window list; eventNotHandledErr.
    virtual OSStatus MenuWillOpen(MenuRef menu, UInt32 menuContext);
    // At the end of enabling a menu's items; eventNotHandledErr.
    virtual OSStatus HandleMenuOpening(MenuRef menu, UInt32 menuContext);

    // The command's menu item (when it came from one), else every item
    // carrying it; the record by ID keeps what was set last.
    void EnableCommand(const HICommand& command, bool enable) override;
    OSStatus SetCommandText(const HICommand& command, CFStringRef text) override;
    // Mark 18 is the check mark, 0 none.
    void SetCommandMark(const HICommand& command, UniChar mark) override;
    void EnableCommandID(UInt32 command, bool enable);
    // The first item carrying the command; without one, what the last calls
    // set (unknown commands: false). The text: what the last calls set, null
    // for none (not retained).
    bool IsCommandEnabled(UInt32 command) const;
    CFStringRef GetCommandText(UInt32 command) const;

    // Nested: entering counts up, leaving down, and only the outermost entry
    // and exit act: entering disables every menu (partial: all but the first
    // and third of the bar, and every submenu) and the commands 'quit' and
    // 'pref'; leaving enables them again.
    void SetModalState(bool leaving, bool partial);
    SInt32 GetModalStateCount() const { return fModalDepth; }
    // A modal dialog or a script run: the modal flag and one full level.
    void EnterModalState();
    void ExitModalState();
    bool IsInModalFlag() const { return fModalFlag; }

    // Key equivalents (MenuKeystrokes.cpp).
    static bool IsUsableMenuKeystroke(const KeystrokeRecord& keystroke);
    static bool GetKeystrokeFromKeyEvent(EventRef rawKeyDown, KeystrokeRecord* out);
    static void GetItemKeystroke(MenuRef menu, MenuItemIndex item, KeystrokeRecord* out);
    static void ApplyKeystrokeToMenuItem(MenuRef menu, MenuItemIndex item, const KeystrokeRecord& keystroke,
                                         bool force);
    void SetCommandKeystroke(UInt32 command, const KeystrokeRecord& keystroke, bool force);
    // Whether another command holds the keystroke in the key table; *message
    // (+1, may be null) says which.
    bool FindKeystrokeConflict(const KeystrokeRecord& keystroke, UInt32 exceptCommand, CFStringRef* message);
    // Takes the keystroke away from whichever command holds it (the table is saved).
    bool ClearKeystroke(const KeystrokeRecord& keystroke);
    // Gives the command the keystroke: a conflict asks first (the default
    // button takes it from its owner); the table is saved and the item shows it.
    bool AssignKeystroke(UInt32 command, CFStringRef newOwnerName, const KeystrokeRecord& keystroke,
                         bool* conflictFound);
    void BeginKeyTableUpdate() { fKeyTableUpdating = true; }
    void EndKeyTableUpdate() { fKeyTableUpdating = false; }

protected:
    // The status rules of the manager's own table; eventNotHandledErr for
    // commands it leaves to the general rule.
    virtual OSStatus UpdateOwnCommandStatus(const HICommand& command, UInt32 menuContext);

private:
    OSStatus HandleCommandProcessEvent(EventRef event);
    OSStatus HandleCommandUpdateStatusEvent(EventRef event);
    OSStatus HandleEnableItemsEvent(EventRef event);
    OSStatus HandleMenuPopulateEvent(EventRef event);
    OSStatus UpdateByGeneralRule(const HICommand& command, UInt32 menuContext);
    bool RunsWhileModal(UInt32 command) const;
    void InstallMenu(MenuRef menu, SInt16 menuID);
    void RemoveMenus();

    std::set<UInt32> fHiddenCommands;  // read from the preference at each build
    std::map<UInt32, bool> fEnabled;
    std::map<UInt32, ObjectRef<CFStringRef>> fTexts;  // private copies
    std::vector<SInt16> fMenuBarMenus;
    std::vector<SInt16> fSubmenus;
    std::vector<EventHandlerRef> fHandlers;
    SInt32 fModalDepth = 0;
    bool fModalFlag = false;
    bool fKeyTableUpdating = false;
    bool fKeyAssignment = false;
    bool fMenuBarTracking = false;
    bool fPopulating = false;
    HICommand fCurrentCommand;
    UInt32 fCurrentMenuContext = 0;
};

// The commands a preference's array names (numbers, or strings of four
// characters as their codes; anything else and 0 left out); empty without it.
std::set<UInt32> CreateCommandSetFromPreference(CFStringRef key);
