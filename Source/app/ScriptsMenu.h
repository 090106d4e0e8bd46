#pragma once
// The Scripts menu (1136): "Open Scripts Folder", then the programs of the
// support folder's "Scripts" folder (CHierFolderTree), rebuilt whenever the
// folder changes on disk. Choosing an item runs the program by its path
// (SupportPrograms.h); with Option it opens as a document, with Shift its
// folder opens. An item's shortcut is the one stored for it
// (KeystrokeStorageManager). CHierFolderMenu is the menu of any tree.
//
// InstallScriptsMenu makes the tree and the menu once the menu bar is built
// (again: the earlier ones end); RemoveScriptsMenu ends both. Main thread.

#include "HIToolbox/Menus.h"
#include "app/CHierFolderTree.h"
#include "foundation/CListener.h"

#include <map>
#include <memory>

enum : SInt16 { kScriptsMenuID = 1136 };
// The command of every item of a folder menu; the item says which file.
enum : UInt32 { kCommandFolderMenuItem = 'FMnu' };

class CScriptsFolderTree : public CHierFolderTree {
public:
    CScriptsFolderTree();
    OSStatus OpenItem(CHierFolderTreeItem* item, UInt32 modifiers) override;
};

class CHierFolderMenu : public CListener {
public:
    // The tree's items go after the menu's first fixedItems items.
    CHierFolderMenu(CHierFolderTree* tree, MenuRef menu, MenuItemIndex fixedItems);
    ~CHierFolderMenu() override;
    CHierFolderMenu(const CHierFolderMenu&) = delete;
    CHierFolderMenu& operator=(const CHierFolderMenu&) = delete;

    // Builds the items again from the tree.
    void Rebuild();
    // The tree item of a menu item of this menu or its submenus; null for others.
    CHierFolderTreeItem* ItemAt(MenuRef menu, MenuItemIndex index) const;
    CHierFolderTree* GetTree() const { return fTree; }

    void ListenToMessage(CFStringRef message, TObject* object, void* param) override;

private:
    void AppendItems(MenuRef menu, CHierFolderTreeItem* parent);

    CHierFolderTree* fTree;
    MenuRef fMenu;
    MenuItemIndex fFixedItems;
    std::map<std::pair<MenuRef, MenuItemIndex>, CHierFolderTreeItem*> fItems;
};

void InstallScriptsMenu();
void RemoveScriptsMenu();
// The Scripts menu's tree and menu; null before InstallScriptsMenu.
CHierFolderTree* GetScriptMenuFolderTree();
CHierFolderMenu* GetScriptsMenu();
// A folder menu's item chosen: opened as the modifiers say; false when the
// item belongs to no folder menu.
bool OpenFolderMenuItem(MenuRef menu, MenuItemIndex index, UInt32 modifiers, OSStatus* status);
