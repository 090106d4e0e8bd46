#pragma once
// CHierFolderMenu: mirrors a folder tree (CHierFolderTree) into the tail of
// a menu: every file an item, every folder an item with a submenu. The items
// it owns run from the menu's item count at construction plus 1 to the end.
// Before them, when asked for: an open-folder item ("Open <name> Folder")
// and, while the tree's local domain has items, an item that shows or hides
// that domain ("Show Local <name>" / "Hide Local <name>"). Each root with
// items follows its separator (and a section header when the root has a
// name, its items then indented one level); the menu condenses separators.
//
// The items are built lazily: a change of the tree (its "CHierFolderTree_*"
// messages) deletes them and marks the menu dirty; the menu's opening
// (kEventMenuPopulate, not for a command-ID search) and key matching
// (kEventMenuMatchKey, so that the items' shortcuts exist before keys are
// matched) build them again. The tree waits at most 0.3 s for its scan;
// until that is done only the menu's own items show.
//
// The object answers the status and carries out its commands, from a
// handler on the application's target installed in front of the menu
// manager's: the open-folder command opens the user folder, the toggle
// command flips the tree's hide-local-domain preference, and the item
// command opens the item's file as the modifiers say (CHierFolderTree::
// OpenItemWithModifiers; none for a key). Other commands pass on.
//
// Life: lives no longer than its tree, which it does not own (the owner
// destroys it first); it holds a reference to its menu, which carries its
// handler. Its handlers and the items it owns go with it. Main thread.

#include "HIToolbox/CarbonEvents.h"
#include "HIToolbox/Menus.h"
#include "app/CHierFolderTree.h"
#include "foundation/CListener.h"
#include "foundation/ObjectRef.h"

#include <cstdlib>
#include <functional>
#include <memory>

class CHierFolderMenu : public CListener {
public:
    // Decides which tree items appear (null: all).
    using Filter = std::function<bool(CHierFolderTreeItem*)>;

    // Commands of 0 leave out the open-folder and toggle items.
    CHierFolderMenu(CHierFolderTree* tree, MenuRef menu, CFStringRef name, UInt32 itemCommand,
                    UInt32 openFolderCommand, UInt32 toggleCommand);
    ~CHierFolderMenu() override;
    CHierFolderMenu(const CHierFolderMenu&) = delete;
    CHierFolderMenu& operator=(const CHierFolderMenu&) = delete;

    void ListenToMessage(CFStringRef message, TObject* object, void* param) override;

    // Deletes the items it owns (the tree items they name stay the tree's).
    void RemoveItems();
    void SetFilter(Filter filter) { fFilter = std::move(filter); }
    // Builds the items when dirty; an early end (a failure) leaves what was
    // built and the menu clean.
    void Rebuild();
    bool IsDirty() const { return fDirty; }
    // Appends an item for each child of parent the filter takes; a
    // folder's children go into a submenu. The first failure's status.
    OSStatus AddItems(MenuRef menu, const CHierFolderTreeItem* parent, UInt32 indent, const Filter& filter);

    // The status of the object's commands (eventNotHandledErr for others).
    OSStatus UpdateCommandStatus(const HICommand& command, UInt32 menuContext);
    // Carries out its commands (eventNotHandledErr for others).
    OSStatus ProcessCommand(const HICommand& command, UInt32 menuContext);

    MenuRef GetMenu() const { return fMenu; }
    CHierFolderTree* GetTree() const { return fTree; }

private:
    static OSStatus MenuEventHandler(EventHandlerCallRef call, EventRef event, void* menu);
    static OSStatus CommandEventHandler(EventHandlerCallRef call, EventRef event, void* menu);
    OSStatus AppendRootItems(CHierFolderTreeItem* root);
    ObjectRef<CFStringRef> FormattedText(SInt16 index) const;

    CHierFolderTree* fTree;
    MenuRef fMenu;
    MenuItemIndex fFirstItem;
    ObjectRef<CFStringRef> fName;
    UInt32 fItemCommand;
    UInt32 fOpenFolderCommand;
    UInt32 fToggleCommand;
    bool fDirty = true;
    EventHandlerRef fApplicationHandler = nullptr;
    EventHandlerRef fMenuHandler = nullptr;
    Filter fFilter;
};

// The tree item a menu item stands for (its '!Qlt'/'Item' property), or null.
CHierFolderTreeItem* GetMenuItemTreeItem(MenuRef menu, MenuItemIndex item);
OSStatus SetMenuItemTreeItem(MenuRef menu, MenuItemIndex item, CHierFolderTreeItem* treeItem);

// A folder tree and the menu that shows it, held for the life of the process
// (one holder per tree class). The holder is never destroyed: at exit the
// menu manager and the folder watches the tree would unregister from are
// gone; a program that ends while the first scan runs lets it finish first.
template <class Tree>
struct FolderMenuHolder {
    std::unique_ptr<Tree> tree;
    std::unique_ptr<CHierFolderMenu> menu;

    // The menu goes, then the tree once its scan has ended.
    void Reset() {
        menu.reset();
        if (tree)
            tree->WaitForScan();
        tree.reset();
    }

    static FolderMenuHolder& Shared() {
        static FolderMenuHolder* holder = [] {
            std::atexit([] {
                if (Shared().tree)
                    Shared().tree->WaitForScan();
            });
            return new FolderMenuHolder;
        }();
        return *holder;
    }
};
