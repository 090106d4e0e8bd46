#pragma once
// The Scripts menu (1136): "Open Scripts Folder", then the programs of the
// support folder's "Scripts" folder (CHierFolderTree), rebuilt whenever the
// folder changes on disk. Choosing an item runs the script and waits for it
// (CApplication::RunScriptFileDefault); with Option it opens as a document, with Shift its
// folder opens. An item's shortcut is the one stored for it
// (KeystrokeStorageManager). The items are the tree's CHierFolderMenu, after
// the resource's "Open Scripts Folder", with the toggle of the local domain.
//
// InstallScriptsMenu makes the tree and the menu once the menu bar is built
// (again: the earlier ones end, and a palette over the old tree empties);
// RemoveScriptsMenu ends both. Main thread.

#include "HIToolbox/Menus.h"
#include "app/CHierFolderMenu.h"
#include "app/CHierFolderTree.h"

enum : SInt16 { kScriptsMenuID = 1136 };
// The command of every item of a folder menu (the item says which file),
// and of the item that shows or hides the local domain's scripts.
enum : UInt32 { kCommandFolderMenuItem = 'FMnu', kCommandToggleLocalScripts = 'FMlc' };

class CScriptsFolderTree : public CHierFolderTree {
public:
    CScriptsFolderTree();
    OSStatus OpenItem(CHierFolderTreeItem* item, UInt32 modifiers) override;
};

void InstallScriptsMenu();
void RemoveScriptsMenu();
// The Scripts menu's tree and menu; null before InstallScriptsMenu.
CHierFolderTree* GetScriptMenuFolderTree();
// The tree, made on first use (also before the menu).
CScriptsFolderTree* GetScriptsFolderTree();
CHierFolderMenu* GetScriptsMenu();
// A folder menu's item chosen: opened as the modifiers say; false when the
// item belongs to no folder menu.
bool OpenFolderMenuItem(MenuRef menu, MenuItemIndex index, UInt32 modifiers, OSStatus* status);
