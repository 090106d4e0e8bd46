#pragma once
// Stationery: the support folder's "Stationery" folder as a folder tree
// (CHierFolderTree) whose files are the starting points of new documents.
// Choosing an item sends the application 'aevt'/'odoc' with the file and
// 'OSta' = true, which opens a new untitled document holding the file's
// text (the file itself stays as it is); choosing it with Option opens the
// stationery file itself for editing ('SAwr' = false). Only files the
// application edits as text appear.
//
// GetStationeryTree makes the one tree on its first call, InstallStationeryMenu
// its menu ("New from Stationery" in the File menu); DisposeStationery ends
// both. Main thread.

#include "HIToolbox/Menus.h"
#include "app/CHierFolderTree.h"

class TAEServerEvent;

class StationeryHierFolderTree : public CHierFolderTree {
public:
    StationeryHierFolderTree();
    // Option (optionKey) opens the stationery file itself; otherwise a new
    // document from it. The status of the open event.
    OSStatus OpenItem(CHierFolderTreeItem* item, UInt32 modifiers) override;
    bool ShouldIncludeFile(const std::string& path, const std::string& name) override;
};

enum : SInt16 { kStationeryMenuID = 149 };
enum : UInt32 { kCommandOpenStationeryFolder = 2751 };

StationeryHierFolderTree* GetStationeryTree();
// The menu of the tree after the Stationery menu's fixed items, once the menu
// bar is built (again: the earlier one ends).
void InstallStationeryMenu();
// A Stationery menu item chosen: opened as the modifiers say (the failure
// shown); false for an item of another menu.
bool OpenStationeryMenuItem(MenuRef menu, MenuItemIndex index, UInt32 modifiers, OSStatus* status);
// Ends the menu, then the tree.
void DisposeStationery();

// Opens the file as stationery: a new untitled text document with its text
// (read as any opened file is read); the status of the read or the create.
OSStatus OpenStationeryFile(const FSRef* file, TAEServerEvent* event);
