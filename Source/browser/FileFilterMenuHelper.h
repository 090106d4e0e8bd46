#pragma once
// FileFilterMenuHelper: the file filter pop-up of every view that lets the
// user pick a saved file filter. A view or dialog controller derives from it
// (a mix-in), answers a few questions (the current filter, what to do with a
// chosen one, the show mode), and the helper builds its menu, keeps it
// current (it rebuilds each time the menu is about to open, so filters that
// were added, renamed or removed elsewhere show without notice) and handles
// its commands.
//
// The menu, by options (bits, fixed at construction):
//   2  "Show": "All Available" (11404), "Text Files Only" (11405),
//      "Everything" (11406), "SCM Admin Data" (11407, hidden unless the
//      preference "ShowSCMDataCommandIsVisible" is on); then a separator and
//      the section "File Filters"; the filter items below are indented.
//      "(none)" (11401)
//   1  a separator and "(current criteria)" (11402)
//      a separator and the saved filters in name order (11402 each)
//   4  a separator (when a filter or option 1 came before) and "New…" (11403)
//   8  a separator (when no New… was added and a filter or option 1 came
//      before) and "Manage Filters…" (11604, not handled here: it travels on
//      to the window and the application)
// A filter item carries its filter's unique ID as the menu-item property
// '!Qlt' 'Fltr' (CopyFilterIDOfItem reads it back).
//
// Choosing: AttachPopupButton makes the helper serve a pop-up button: the
// button shows the helper's menu, rebuilt each time the button is pressed
// and showing the current filter, and the item chosen in it runs its command
// (ChooseItem runs an item's command as if the menu had sent it). A menu used
// as a plain menu (the command reaches the menu's handler) needs nothing more. New… opens
// the rule editor (XQRuleEditorWindowController) as a sheet on the host's
// window with an empty filter; a filter saved there is stored already, and
// it becomes the chosen one.
//
// Main thread only.

#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFString.h"
#include "HIToolbox/CarbonEvents.h"
#include "HIToolbox/Menus.h"

class FileFilterMenuHelper {
public:
    enum : unsigned {
        kOptionCurrentCriteria = 1,
        kOptionShowGroup = 2,
        kOptionNewItem = 4,
        kOptionManageItem = 8,
    };
    enum : MenuCommand {
        kCommandNoFilter = 11401,
        kCommandChooseFilter = 11402,
        kCommandNewFilter = 11403,
        kCommandShowAllAvailable = 11404,
        kCommandShowTextFilesOnly = 11405,
        kCommandShowEverything = 11406,
        kCommandShowSCMAdminData = 11407,
        kCommandManageFilters = 11604,
    };
    enum : OSType { kPropertyCreator = '!Qlt', kFilterIDPropertyTag = 'Fltr' };

    explicit FileFilterMenuHelper(unsigned options);
    // Removes the handler and forgets the menu (the menu stays the caller's).
    virtual ~FileFilterMenuHelper();
    FileFilterMenuHelper(const FileFilterMenuHelper&) = delete;
    FileFilterMenuHelper& operator=(const FileFilterMenuHelper&) = delete;

    unsigned GetOptions() const { return fOptions; }
    MenuRef GetMenu() const { return fMenu; }

    // Serves the menu from now on: installs the handler, builds it, calls
    // MenuBuilt with the current filter's item. paramErr for a null menu; a
    // build error is answered and the menu is not kept.
    OSStatus AttachMenu(MenuRef menu);
    void DetachMenu();
    // A new empty menu (+1 for the caller) with the helper attached; null with *err.
    MenuRef CreateMenu(OSStatus* err);
    // Serves the pop-up button (its menu becomes a new one of the helper's);
    // paramErr for a null button. The button stays the caller's.
    OSStatus AttachPopupButton(ControlRef popup);
    ControlRef GetPopupButton() const { return fPopup; }
    // Rebuilds the items (a Menu Manager error ends the build and is answered).
    OSStatus BuildMenu(MenuRef menu);
    // The first item carrying the ID; without an ID the "(none)" item; 0 when none.
    MenuItemIndex FindItemForFilterID(MenuRef menu, CFStringRef uniqueID) const;
    // The ID an item carries (+1), or null.
    static CFStringRef CopyFilterIDOfItem(MenuRef menu, MenuItemIndex item);

    // Runs the command of the attached menu's item as the menu would
    // (eventNotHandledErr for an item the helper does not serve).
    OSStatus ChooseItem(MenuItemIndex item);
    // The menu's commands: noErr when handled, eventNotHandledErr otherwise.
    OSStatus HandleCommand(const HICommand& command);

    // --- What the host answers.
    // The chosen filter's unique ID (not retained), or null for none.
    virtual CFStringRef GetCurrentFilterID() = 0;
    // A filter was chosen: its ID and dictionary, or null and null for
    // "(none)". The dictionary is valid during the call (keep a copy).
    virtual void SetFilter(CFStringRef uniqueID, CFDictionaryRef filter) = 0;
    // The host's own criteria as a filter dictionary (+1), or null.
    virtual CFDictionaryRef CopyCurrentCriteria() { return nullptr; }
    // 0 all available, 1 text files only, 2 everything.
    virtual int GetShowMode() { return 1; }
    virtual void SetShowMode(int) {}
    virtual bool GetShowSCMAdminData() { return false; }
    virtual void SetShowSCMAdminData(bool) {}
    // The window on which the rule editor runs as a sheet: by default the
    // window of the view the helper is mixed into; null runs it as a panel.
    virtual WindowRef GetSheetWindow();
    // After the menu was attached and built, with the current filter's item.
    virtual void MenuBuilt(MenuRef, MenuItemIndex) {}
    // After a filter item (or "(none)") was chosen.
    virtual void MenuItemChosen(MenuRef, MenuItemIndex) {}

private:
    static OSStatus MenuEventHandler(EventHandlerCallRef call, EventRef event, void* helper);
    static OSStatus PopupEventHandler(EventHandlerCallRef call, EventRef event, void* helper);
    void ShowCurrentInPopup();
    void ChooseFilterOfItem(MenuRef menu, MenuItemIndex item);
    void CreateNewFilter();

    unsigned fOptions;
    MenuRef fMenu = nullptr;
    EventHandlerRef fHandler = nullptr;
    ControlRef fPopup = nullptr;
    EventHandlerRef fPopupHandler = nullptr;
    MenuRef fOwnedMenu = nullptr;  // the pop-up's menu, made by the helper
    bool fEditorOpen = false;
};
