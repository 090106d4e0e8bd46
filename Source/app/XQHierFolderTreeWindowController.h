#pragma once
// XQHierFolderTreeWindowController: a floating palette that shows a folder
// tree (CHierFolderTree: the Scripts or the Text Filters folder) as an
// outline with the columns "name" and "shortcut", and acts on the selected
// row with the buttons below it: Run (tag 1), Run with Options (2), Edit (3),
// Reveal (4) and Set Shortcut (5). Run, Edit and Reveal go through the tree
// (CHierFolderTree::OpenItemWithModifiers with none, Option or Shift), which
// shows its own errors; a folder row carries no file and reports paramErr.
// Tags 1 and 2 are enabled only with one row selected and a window for menu
// commands, 3-5 with one row selected. Double-clicking a file row or
// pressing Return runs it.
//
// Set Shortcut waits for the next key pressed in the palette: a usable
// menu keystroke becomes the item's shortcut (stored by the tree item, which
// announces it, so every palette and the menu follow), Delete removes it,
// Escape leaves it as it was.
//
// The palette follows its tree: on "CHierFolderTree_TreeChanged" it takes a
// fresh copy of the items and expands again every folder that was expanded
// at the same path; on "CHierFolderTree_NodeKeystrokeChanged" it reloads.
// Its top level is the children of every root, root after root.
//
// Life: made by its subclass's get function, which loads its window; the
// scriptable window object (made by the window manager's factory for the
// palette's property code) holds it. Observes the tree until it goes; the
// tree outlives it. Main thread only.

#include "AppKit/NSButton.h"
#include "AppKit/NSMenu.h"
#include "AppKit/NSTableView.h"
#include "app/CHierFolderTree.h"
#include "foundation/CListener.h"
#include "foundation/ObjectRef.h"
#include "windows/XQWindowController.h"

#include <string>
#include <vector>

class XQHierFolderTreeWindowController;

// One row's item: a copy of a tree item (a file, with the tree item it
// stands for) or a folder with its children.
class XQHierFolderTreeRow : public NSObject {
public:
    const char* className() const override { return "XQHierFolderTreeRow"; }
    std::string name, path;
    CHierFolderTreeItem* originalItemPointer = nullptr;  // null for a folder
    bool isFolder = false;
    bool isFromPackage = false;
    std::vector<ObjectRef<XQHierFolderTreeRow*>> children;
};

// The palette's outline: keys go to the controller first (shortcut entry, Return).
class XQHierFolderTreeOutlineView : public NSOutlineView {
public:
    XQHierFolderTreeOutlineView(NSRect frame, XQHierFolderTreeWindowController* controller)
        : NSOutlineView(frame), fController(controller) {}
    const char* className() const override { return "XQHierFolderTreeOutlineView"; }
    void keyDown(NSEvent* event) override;

protected:
    ~XQHierFolderTreeOutlineView() override = default;

private:
    XQHierFolderTreeWindowController* fController;
};

class XQHierFolderTreeWindowController : public XQWindowController,
                                         public NSOutlineViewDataSource,
                                         public NSActionTarget,
                                         public CListener {
public:
    enum Tag : NSInteger { kRunTag = 1, kRunWithOptionsTag = 2, kEditTag = 3, kRevealTag = 4, kSetShortcutTag = 5 };

    // initWithCHierFolderTree: (+1); the window loads on first use.
    explicit XQHierFolderTreeWindowController(CHierFolderTree* tree, CFStringRef title);
    const char* className() const override { return "XQHierFolderTreeWindowController"; }
    OSType windowClass() const override { return 'FWin'; }

    CHierFolderTree* tree() const { return fTree; }
    // The outline's top level (a fresh copy of the tree's items).
    const std::vector<ObjectRef<XQHierFolderTreeRow*>>& rootItems() const { return fRootItems; }
    std::vector<ObjectRef<XQHierFolderTreeRow*>> cloneTree(CHierFolderTree* tree);
    // Every item, an item before its children.
    void enumerateOutlineItems(const std::function<void(XQHierFolderTreeRow*)>& block) const;
    NSOutlineView* outlineView() const { return fOutline; }
    NSButton* buttonWithTag(NSInteger tag) const;
    // The selected row's item, or null.
    XQHierFolderTreeRow* selectedItem() const;

    // The buttons' actions.
    void run(NSObject* sender);
    void runWithOptions(NSObject* sender);
    void edit(NSObject* sender);
    void revealInFinder(NSObject* sender);
    void setShortcut(NSObject* sender);
    bool isAwaitingShortcut() const { return fAwaitingShortcut != nullptr; }
    // Enables the buttons by their tags (see above).
    void validateButtons();

    // A key in the outline: true when the palette took it.
    bool handleKeyDown(NSEvent* event);

    void treeDidChange();
    void keystrokeDidChange();

    // NSOutlineViewDataSource, NSActionTarget, CListener
    NSInteger outlineViewNumberOfChildrenOfItem(NSOutlineView*, NSObject* item) override;
    NSObject* outlineViewChildOfItem(NSOutlineView*, NSInteger index, NSObject* item) override;
    bool outlineViewIsItemExpandable(NSOutlineView*, NSObject* item) override;
    NSObject* outlineViewObjectValue(NSOutlineView*, NSTableColumn* column, NSObject* item) override;
    void performAction(SEL action, NSObject* sender) override;
    void ListenToMessage(CFStringRef message, TObject* object, void* param) override;

    void windowDidLoad() override;

protected:
    ~XQHierFolderTreeWindowController() override;
    NSWindow* loadWindow() override;

private:
    ObjectRef<XQHierFolderTreeRow*> subtreeForTreeItem(CHierFolderTreeItem* item);
    void activate(UInt32 modifiers);

    CHierFolderTree* fTree;
    ObjectRef<CFStringRef> fTitle;
    std::vector<ObjectRef<XQHierFolderTreeRow*>> fRootItems;
    NSOutlineView* fOutline = nullptr;       // the content view's
    std::vector<NSButton*> fButtons;         // the content view's, by tag order
    CHierFolderTreeItem* fAwaitingShortcut = nullptr;
};
