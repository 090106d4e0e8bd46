#pragma once
// XQSourcePickerSheetController: what the source picker holds and does
// behind its outline: the tree of every search source (ItemsForAllSearchSources),
// the given sources checked in it (a file or folder found nowhere joins the
// user items, checked), files and folders chosen in an open panel added the
// same way, and the checked leaves returned as records.
//
// Life: the caller owns it. Main thread.

#include "CoreFoundation/CFArray.h"
#include "find/SourcePickerItem.h"

class XQSourcePickerSheetController {
public:
    XQSourcePickerSheetController();

    const SourcePickerItems& Items() const { return fItems; }
    SourcePickerItem* UserItems() const { return fItems.empty() ? nullptr : fItems.front().get(); }

    // Checks the item of each record's location; locations in no item that
    // are file URLs become checked user items (records without location
    // are ignored).
    void ReconcileSourceList(const SourceNodeDataArray& sources);
    // The first item whose location equals the URL, depth first.
    SourcePickerItem* ItemMatchingLocation(CFURLRef url) const;
    bool ContainsLocation(CFURLRef url) const { return ItemMatchingLocation(url) != nullptr; }
    // The URLs an open panel gave: each a checked user item.
    void AddChosenLocations(CFArrayRef urls);
    // The checked leaves of every top item, in order.
    void CollectCheckedSources(SourceNodeDataArray& out) const;

private:
    void AddUserItems(std::vector<CFURLRef> locations);

    SourcePickerItems fItems;
};
