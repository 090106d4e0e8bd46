#pragma once
// What the menus-and-shortcuts preferences show and edit: the user's
// key-binding table (MenuKeyTable.h) as a tree of XQMenuKeyEntry objects
// (top-level menus, their commands and submenus, each submenu's commands),
// each entry with its shortcut's display text and whether it is hidden and
// whether its hidden state may change; and the hidden states stored back as
// "HiddenCommands" and "HiddenMenus" (HiddenMenuItems.h applies them).
// Main thread.

#include "CoreFoundation/CFString.h"
#include "app/MenuKeyTable.h"
#include "foundation/ObjectRef.h"

#include <vector>

class CHierFolderTreeItem;

class XQMenuKeyEntry : public NSObject {
public:
    using Entries = std::vector<ObjectRef<XQMenuKeyEntry*>>;

    // A new entry (+1): empty title and shortcut, not hidden, not hideable, not dynamic.
    static XQMenuKeyEntry* init();

    CFStringRef title() const { return fTitle; }
    void setTitle(CFStringRef title) { fTitle = title; }
    CFStringRef shortcut() const { return fShortcut; }
    void setShortcut(CFStringRef shortcut) { fShortcut = shortcut; }
    UInt8 keyCode() const { return fKeyCode; }
    void setKeyCode(UInt8 keyCode) { fKeyCode = keyCode; }
    UInt8 charCode() const { return fCharCode; }
    void setCharCode(UInt8 charCode) { fCharCode = charCode; }
    // For a menu entry: the menu ID.
    UInt16 modifiers() const { return fModifiers; }
    void setModifiers(UInt16 modifiers) { fModifiers = modifiers; }
    UInt32 command() const { return fCommand; }
    void setCommand(UInt32 command) { fCommand = command; }
    // The folder-menu item the entry stands for (not owned; null for commands).
    CHierFolderTreeItem* backpointer() const { return fBackpointer; }
    void setBackpointer(CHierFolderTreeItem* item) { fBackpointer = item; }
    const Entries& children() const { return fChildren; }
    Entries& children() { return fChildren; }
    void setChildren(Entries children) { fChildren = std::move(children); }
    bool hidden() const { return fHidden; }
    void setHidden(bool hidden) { fHidden = hidden; }
    // Its hidden state cannot be changed.
    bool disabled() const { return fDisabled; }
    void setDisabled(bool disabled) { fDisabled = disabled; }
    bool dynamic() const { return fDynamic; }
    void setDynamic(bool dynamic) { fDynamic = dynamic; }

    // The children and the entry itself.
    size_t count() const { return fChildren.size() + 1; }
    // A folder-menu item's entry: not hidden, not hideable, with the keystroke.
    void setPropertiesFromKeystroke(const KeystrokeRecord& keystroke, CHierFolderTreeItem* folderItem);

    // "title: <title> equivalent: <shortcut>".
    CFStringRef copyDescription() const override;
    const char* className() const override { return "XQMenuKeyEntry"; }

private:
    XQMenuKeyEntry() = default;

    ObjectRef<CFStringRef> fTitle;
    ObjectRef<CFStringRef> fShortcut;
    UInt8 fKeyCode = 0;
    UInt8 fCharCode = 0;
    UInt16 fModifiers = 0;
    UInt32 fCommand = 0;
    CHierFolderTreeItem* fBackpointer = nullptr;
    Entries fChildren;
    bool fHidden = false;
    bool fDisabled = true;
    bool fDynamic = false;
};

// The entry's title as the "MenuCommandNames" table translates it (+1).
CFStringRef CopyKeyBindingTitle(const MenuKeyEntry& entry);
// The display text of the first command entry of the command in the
// user's table (+1); "" when there is none.
CFStringRef CopyShortcutForCommand(UInt32 command);
// The tree of the user's table; empty without one. Commands the program
// withholds are left out.
XQMenuKeyEntry::Entries CopyMenuKeyEntries();
// Stores the hidden menus (top-level entries with children) and hidden
// commands (their children and grandchildren) as the two preferences.
void SaveHiddenMenusAndCommands(const XQMenuKeyEntry::Entries& topLevel);
