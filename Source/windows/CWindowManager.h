#pragma once
// CWindowManager: the one object that knows every open window. It is the
// scriptable window manager and the registry of open documents at once; it
// keeps its own list of windows with the marks the Window menu shows, tracks
// which window is key and which is main, broadcasts every change of the list,
// rebuilds the Window menu when it is dirty and hides and shows all floating
// palettes as one command.
//
// Window-menu items name their window and document by unique id ('Wref',
// 'CDoc', 4 bytes each), never by address: a command from an item whose
// window has closed finds no entry and answers errAENoSuchObject.

#include "HIToolbox/CarbonEvents.h"
#include "HIToolbox/Menus.h"
#include "documents/MAEDocManager.h"
#include "foundation/ObjectRef.h"
#include "foundation/VArray.h"
#include "windows/MAEWindowManager.h"

#include <vector>

class CWindow;

struct WindowEntry {
    CWindow* window;  // not retained: the window removes itself before it dies
    OSType kind;
    UInt8 dirtyMark;
    char menuMark;
    bool isMain;
    bool isKey;
};

// What every broadcast about one entry carries (copied by value).
struct WindowEntryMessage {
    WindowEntry entry;
    SInt32 position;  // zero-based position in the list
};

// Menu and commands of the Window menu.
enum : MenuID { kWindowMenuID = 1135 };
enum : UInt32 {
    kCommandSelectWindowMenuItem = 4000,
    kCommandTogglePalettes = 515,
};
enum : UInt8 {
    kWindowDirtyMark = 0xA5,  // the Mac Roman bullet
    kWindowKeyMark = 0x12,    // the check mark
};

// Posted (object nil) whenever the Window menu and the windows palette must be rebuilt.
extern const CFStringRef kWindowListIsDirtyNotification;  // "XQWindowListIsDirty"

class CWindowManager : public MAEWindowManager, public MAEDocManager {
public:
    CWindowManager();
    ~CWindowManager() override;
    // The process's window manager, or null.
    static CWindowManager* Get();

    // --- Hooks of the windows.
    void WindowAdded(CWindow* window) override;
    void WindowRemoved(CWindow* window) override;
    void WindowListChanged() override;
    void WindowChanged(CWindow* window) override;
    void WindowChanged2(CWindow* window) override;
    void WindowActivated(CWindow* window) override;
    void WindowDeactivated(CWindow* window) override;
    void WindowActivatedByKey(CWindow* window) override;
    void WindowDeactivatedByKey(CWindow* window) override;
    // Rebuilds the Window menu when the list changed since the last rebuild.
    void UpdateWindowMenu() override;

    // --- The menu manager's side.
    // The Window menu as the menu bar holds it (not retained) and the index of
    // its first window item (the fixed items plus 2); null detaches it.
    void SetWindowMenu(MenuRef menu, MenuItemIndex firstWindowItem);
    MenuRef GetWindowMenu() const { return windowMenu; }
    void ListenToMessage(CFStringRef message, TObject* object, void* param) override;
    virtual OSType GetWindowMenuGroupClass(OSType kind);
    // VArrayBase::kIndexOutOfRangeErr outside the list, else 0 after selecting the window.
    virtual OSStatus SelectWindowMenuEntry(short index);
    virtual OSStatus GetCommandStatus(const HICommand& command, UInt32 menuContext, bool enableWindowItems);
    virtual bool ObeyCommand(UInt32 attributes, UInt32 commandID, MenuRef menu, MenuItemIndex item, OSStatus* err);

    // --- The windows palette's tree of XQWindowDescription nodes, refilled
    // when the list changed; not copied.
    CFArrayRef CopyWindowDescriptions();
    void ClearWindowDescriptions();

    // --- Palettes.
    void TogglePalettes();
    void ShowPalettes();
    void HidePalettes();
    bool ArePalettesHidden() const { return palettesHidden; }

    // --- The list.
    SInt32 CountEntries() const { return entries.GetCount(); }
    // VArrayBase::kIndexOutOfRangeErr outside the list.
    OSErr GetEntry(SInt32 position, WindowEntry* out) const;
    // The live window of a unique id, or null.
    CWindow* FindWindowByID(UInt32 uniqueID) const;
    bool IsMenuDirty() const { return menuDirty; }
    bool AreDescriptionsDirty() const { return descriptionsDirty; }

private:
    SInt32 FindEntry(CWindow* window, WindowEntry* out) const;
    void MarkListDirty();
    void ComputeMarks(WindowEntry& entry);
    void BroadcastEntry(CFStringRef message, const WindowEntry& entry, SInt32 position);
    void TouchEntry(CWindow* window);
    void TrackActivation(CWindow* window, bool key);
    bool ComesBefore(const WindowEntry& a, const WindowEntry& b);
    void SortEntries();
    void RebuildWindowMenu();
    void ReadMenuPreferences();
    void TogglePalettesNow();
    void ReopenPalettesOfEarlierRun();
    void RecordHiddenPalettes(const std::vector<OSType>& codes);

    ObjectRef<CFMutableArrayRef> windowDescriptions;
    std::vector<UInt32> hiddenPalettes;  // unique ids of the windows the last hide hid
    bool hiddenPalettesKnown = false;    // a hide ran in this session
    VArray<WindowEntry> entries;
    MenuRef windowMenu = nullptr;
    MenuItemIndex firstWindowItem = 0;
    bool menuDirty = true;
    bool descriptionsDirty = true;
    bool rebuildingMenu = false;
    bool palettesHidden = false;
    bool helpTagCallbackInstalled = false;  // on windowMenu
    bool groupByKind = false;
    bool sortByName = false;
};
