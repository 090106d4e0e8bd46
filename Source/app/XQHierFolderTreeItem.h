#pragma once
// XQHierFolderTreeItem: one node of a folder tree (CHierFolderTree) as the
// preferences and the folder palettes show it: its name, file URL, path
// inside its domain's root, children (nil for a file; the caller fills the
// array), whether it comes from a package, and the tree item it stands for.
//
// Life: a reference-counted object; it retains its name, URL, path and
// children, and points to the tree item without owning it (the tree owns its
// items, and a tree change deletes them: whoever keeps these objects across a
// change clears or rebuilds them). Main thread.

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"
#include "foundation/ObjectRef.h"

class CHierFolderTreeItem;

class XQHierFolderTreeItem : public NSObject {
public:
    const char* className() const override { return "XQHierFolderTreeItem"; }

    // A new (+1) item with an empty children array and nothing else.
    static XQHierFolderTreeItem* init();
    // A new (+1) item with the tree item's name, package flag, URL and
    // relative path, and the tree item as its original; an empty children
    // array only when the tree item has children.
    static XQHierFolderTreeItem* initWithCHierFolderTreeItem(CHierFolderTreeItem* item);
    // The same, autoreleased.
    static XQHierFolderTreeItem* hierFolderTreeItem(CHierFolderTreeItem* item);

    CFStringRef name() const { return fName.Get(); }
    void setName(CFStringRef name);  // copied
    NSURL* fileURL() const { return fFileURL.Get(); }
    void setFileURL(NSURL* url) { fFileURL = url; }
    CFStringRef domainRootRelativePath() const { return fRelativePath.Get(); }
    void setDomainRootRelativePath(CFStringRef path);  // copied
    NSMutableArray* children() const { return fChildren.Get(); }
    void setChildren(NSMutableArray* children) { fChildren = children; }
    CHierFolderTreeItem* originalItemPointer() const { return fOriginal; }
    void setOriginalItemPointer(CHierFolderTreeItem* item) { fOriginal = item; }
    bool isFromPackage() const { return fFromPackage; }
    void setIsFromPackage(bool fromPackage) { fFromPackage = fromPackage; }

    // The original's shortcut as menus show it; "" without an original.
    ObjectRef<CFStringRef> shortcut() const;
    // The name, or "▸ " and the name while the children array holds any.
    CFStringRef copyDescription() const override;

private:
    XQHierFolderTreeItem() = default;

    ObjectRef<CFStringRef> fName;
    ObjectRef<NSURL*> fFileURL;
    ObjectRef<CFStringRef> fRelativePath;
    ObjectRef<NSMutableArray*> fChildren;
    CHierFolderTreeItem* fOriginal = nullptr;  // the tree's
    bool fFromPackage = false;
};
