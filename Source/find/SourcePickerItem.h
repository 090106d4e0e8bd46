#pragma once
// SourcePickerItem: one row of the source picker's outline (the places a
// search can look in: the person's own files and folders, open windows with
// their documents, open documents, recent folders, results browsers), with
// a three-state check box (1 checked, 0 unchecked, -1 mixed).
//
// Check states move two ways. A state other than mixed set on an item with
// children is pushed down to every child. A leaf whose state changes makes
// its direct parent take its state from its children (all checked 1, none
// 0, else -1); that state is not pushed down again and goes no higher, so a
// grandparent is not recomputed.
//
// Children are kept sorted: by display name when either item has no
// location, else by the location's last path component (natural order), and
// equal ones by the whole URL.
//
// Life: an item owns its children. Main thread.

#include "CoreFoundation/CFURL.h"
#include "find/SourceNodeData.h"
#include "foundation/ObjectRef.h"

#include <memory>
#include <vector>

class CDocument;
class CWindow;

class SourcePickerItem {
public:
    enum : int { kMixed = -1, kUnchecked = 0, kChecked = 1 };

    // A group or window item of the kind (SourceNodeData kinds), named.
    SourcePickerItem(UInt32 kind, CFStringRef displayName);
    // A window's item: its URL, checkable.
    SourcePickerItem(UInt32 kind, CFStringRef displayName, CWindow* window);
    // A document's item: its display path and URL, checkable.
    SourcePickerItem(UInt32 kind, CDocument* document);
    // A file or folder (a project file as a project): its path with "~",
    // shortened for menus; checkable.
    explicit SourcePickerItem(CFURLRef location);

    UInt32 Kind() const { return fKind; }
    CFStringRef DisplayName() const { return fDisplayName; }
    CFURLRef Location() const { return fLocation; }
    bool CanBeChecked() const { return fCanBeChecked; }
    void SetCanBeChecked(bool can) { fCanBeChecked = can; }
    int Checked() const { return fChecked; }
    void SetChecked(int state);
    SourcePickerItem* Parent() const { return fParent; }

    // Inserted in sorted place; the item's own pointer is returned.
    SourcePickerItem* AddChild(std::unique_ptr<SourcePickerItem> child);
    void RemoveChildren();
    // Removes every child whose location equals the URL; answers whether any was.
    bool RemoveChildrenWithLocation(CFURLRef url);
    // The first child whose location equals the URL, or null.
    SourcePickerItem* ChildWithLocation(CFURLRef url) const;
    int CountChildren() const { return int(fChildren.size()); }
    SourcePickerItem* ChildAt(int index) const { return fChildren[size_t(index)].get(); }

    // The record of the item: its kind, a copy of its location, its display
    // name as name and the location's last path component as detail.
    SourceNodeData PopulateInternalForm() const;
    // The first item of the subtree (this one included), depth first, whose
    // location equals the URL.
    SourcePickerItem* ItemMatchingLocation(CFURLRef url);

    static bool ComesBefore(const SourcePickerItem& a, const SourcePickerItem& b);

private:
    void TakeStateFromChildren();

    UInt32 fKind;
    ObjectRef<CFStringRef> fDisplayName;
    ObjectRef<CFURLRef> fLocation;
    bool fCanBeChecked = false;
    int fChecked = kUnchecked;
    bool fPushingDown = false;
    SourcePickerItem* fParent = nullptr;
    std::vector<std::unique_ptr<SourcePickerItem>> fChildren;
};

using SourcePickerItems = std::vector<std::unique_ptr<SourcePickerItem>>;

// The top items, in order, each only when made: the user items group
// (empty), open windows, open documents, recent folders, results browsers.
// (The program has no disk browsers, so that group is never made.)
SourcePickerItems ItemsForAllSearchSources();
// Rebuilds an open-windows or open-documents group's children from the
// windows and documents open now; without children it is unchecked and
// cannot be checked.
void ReloadTextDocuments(SourcePickerItem* group);

// The checked leaves under the item, in sorted order, appended as records.
void AppendCheckedPickerItems(const SourcePickerItem& item, SourceNodeDataArray& out);
