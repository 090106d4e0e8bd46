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

#include "AppleEvents/AEDataModel.h"
#include "CoreFoundation/CFString.h"
#include "HIToolbox/CarbonEvents.h"
#include "HIToolbox/Menus.h"
#include "app/MenuKeystrokes.h"
#include "foundation/ObjectRef.h"
#include "windows/WindowCommandStatus.h"

#include <map>
#include <set>
#include <string>
#include <vector>

class CAEDesc;
class CHierFolderTree;
class CWindow;
struct CommandEventEntry;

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
    kCommandFindMultiple = 411,  // shows the multi-file find window
    kCommandCloseAllWindows = 105,
    kCommandCloseAllDocuments = 122,
    kCommandAboutBox = 1,
    kCommandHelpPage = 4,  // the help book's front page; 22 to 38 are its other pages
    kCommandUserManual = 40,
    kCommandServiceAndSupport = 41,
    kCommandTutorial = 44,
    kCommandOpenScriptsFolder = 1105,
    kCommandScriptsPalette = 1104,
    kCommandWindowListPalette = 510,
    kCommandNextDocument = 905,  // the editing window's documents
    kCommandPreviousDocument = 906,
};

// The scripts palette's window kind (its first byte the Mac Roman section sign).
constexpr OSType kScriptsPaletteKey = 0xA46C7374;

// A command that shows or hides a floating palette: the palette's window
// kind, and whether the command is always enabled. Its item is checked
// while the palette is visible.
struct BuiltInMenuRecord {
    UInt32 command = 0;
    OSType paletteKey = 0;
    bool alwaysEnabled = false;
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
    // Whether the user may hide the command at all.
    static bool IsCommandHideable(UInt32 command);
    // Reads "HiddenCommands" again (HiddenMenuItems.h applies it).
    void ReadHiddenCommands();
    // The commands the program leaves out of the menus whatever the user
    // says (none here; a subclass names its own).
    virtual bool IsCommandWithheld(UInt32) const { return false; }
    // Whether the command's items are built hidden: withheld or hidden by the user.
    bool IsCommandSuppressed(UInt32 command) const { return IsCommandWithheld(command) || IsCommandHidden(command); }
    // The menus whose hidden state never changes (application, File, Edit,
    // Window, Help and the hidden key-equivalents menu).
    static bool IsMenuNeverHidden(SInt16 menuID);
    // Whether the menu is filled anew each time it opens (MenuWillOpen hears it).
    virtual bool IsDynamicMenu(SInt16 menuID) const;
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
    // runs its command for the front window, its failure shown; then the keys
    // of commands of the PC keyboard (app/KeyboardMeanings.h), whose repeats
    // run them again; others are not its business (eventNotHandledErr).
    static OSStatus HandleKeyEquivalentEvent(EventHandlerCallRef call, EventRef event, void* userData);

    // Carries the command out for the window (null: the front command
    // window). A menu script of the command's first item sees it first
    // (MenuScripts.h) and may cancel or replace it; then HandleCommand, and
    // when that does not handle it, SendCommandEvent. *status gets the
    // command's status (0 on success); the answer is whether it was handled.
    virtual bool ExecuteCommand(UInt32 command, OSStatus* status, CWindow* target);
    // The window's commands first, then the manager's own table.
    virtual bool HandleCommand(UInt32 command, OSStatus* status, CWindow* target);
    // The fallback: the command as an Apple event to the application itself,
    // from the palette records (the palette's 'core'/'clos' when it is
    // visible, else 'aevt'/'odoc') or the command events of the resources
    // (MenuBarResource.h); false when neither knows it. Sent waiting for the
    // reply; a time-out counts as success. MenuCommandEvents.cpp.
    bool SendCommandEvent(UInt32 command, OSStatus* status, CWindow* target);
    // Adjusts a command event whose entry asks for it; whether to send it.
    // 'new ' goes as it is; 'rvrt' gets 'revo' ('yes ' when the document
    // reverts without asking or Option is down outside key matching, else
    // 'ask '); anything else is not sent (userCanceledErr).
    virtual bool HandleDocumentCommand(const CommandEventEntry& entry, OSStatus* status, AppleEvent* event);

    // The palette records: the two of this manager (scripts palette 1104,
    // window list 510); a subclass adds its own.
    virtual void AppendBuiltInMenuRecords();
    const BuiltInMenuRecord* FindBuiltInMenuRecord(UInt32 command) const;
    // Whether the first floating window of the kind, front to back, is visible.
    static bool IsPaletteVisible(OSType paletteKey);

    // The Help menu's own items (User Manual, Tutorial, Service and Support);
    // resNotFound (-192) without a Help menu. Called once by the start-up.
    OSStatus AppendHelpMenuItems();
    MenuID GetHelpMenuID() const { return fHelpMenuID; }
    // 4, 22 to 38, 40, 44 ('ahlp' too): the help book's pages; 41 the
    // support page. Failures are shown. MenuHelp.cpp.
    bool HandleHelpCommand(UInt32 command);

    // The menu scripts' folder ("" when it could not be found or made).
    const std::string& GetMenuScriptsFolder() const { return fMenuScriptsFolder; }
    // Looks again for the folder (the support folder may have moved: tests).
    void LocateMenuScriptsFolder();

    // The folder-backed menu trees (not owned).
    void AddFolderTree(CHierFolderTree* tree);
    void RemoveFolderTree(CHierFolderTree* tree);
    const std::vector<CHierFolderTree*>& GetFolderTrees() const { return fFolderTrees; }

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
    // The command being carried out now (its menu and item when it came from
    // one); all zero outside a command.
    HICommand GetCurrentCommand() const override { return fCurrentCommand; }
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
    // The key table was applied again: the close items' shortcuts are
    // recorded anew and are no longer swapped.
    void EndKeyTableUpdate();

    // The File menu's close shortcuts: with "AutoSwapCloseShortcuts" on and
    // a window with a document in front, Close Window and Close Document
    // trade shortcuts, and so do Close All Windows and Close All Documents;
    // otherwise each has its own. Called when the File menu opens.
    void UpdateCloseShortcuts();
    bool AreCloseShortcutsSwapped() const { return fCloseShortcutsSwapped; }

protected:
    void AppendBuiltInMenuRecord(const BuiltInMenuRecord& record) { fBuiltInMenuRecords.push_back(record); }
    // The status rules of the manager's own table; eventNotHandledErr for
    // commands it leaves to the general rule.
    virtual OSStatus UpdateOwnCommandStatus(const HICommand& command, UInt32 menuContext);

private:
    struct CloseItem {
        MenuItemIndex index = 0;
        KeystrokeRecord shortcut;
    };
    bool ExecuteWithMenuScript(UInt32 command, OSStatus* status, CWindow* target, bool* handled);
    bool RunCommand(UInt32 command, OSStatus* status, CWindow* target);
    bool BuildPaletteCommandEvent(UInt32 command, CAEDesc& event, OSStatus* status);
    bool BuildCommandEventFromResources(UInt32 command, CWindow* target, CAEDesc& event, bool* send,
                                        OSStatus* status);
    void SetUpHelpMenu();
    void SetUpCloseShortcutSwap();
    void RecordCloseShortcuts();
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
    std::vector<BuiltInMenuRecord> fBuiltInMenuRecords;
    std::vector<CHierFolderTree*> fFolderTrees;
    std::string fMenuScriptsFolder;
    bool fMenuScriptsFolderLocated = false;
    MenuRef fHelpMenu = nullptr;
    MenuID fHelpMenuID = 0;
    // 'clos', 105, 125 and 122 of the File menu, in that order.
    CloseItem fCloseItems[4];
    bool fCloseSwapPossible = false;
    bool fCloseShortcutsSwapped = false;
};

// Registers the help book of the application's resources (its folder named
// as the book: string 11 of list 201, "Quillet Help"); fnfErr without it.
OSStatus RegisterApplicationHelpBook();

// The window that receives commands: the user focus window's object, or the
// front document window's while the application is not active; null when none.
CWindow* GetFrontCommandWindow();

// The commands a preference's array names (numbers, or strings of four
// characters as their codes; anything else and 0 left out); empty without it.
std::set<UInt32> CreateCommandSetFromPreference(CFStringRef key);
