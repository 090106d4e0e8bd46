/*
 * Builds the outline of places a multi-file search can look in and turns its checked rows into
 * search records. ItemsForAllSearchSources fills the top groups from the open windows, open
 * documents and recent folders, and AddChild sorts each row into place as it arrives. SetChecked
 * then carries a state down from a group, or from a leaf to its parent, and
 * AppendCheckedPickerItems collects the checked leaves. Parents own their children while a child
 * holds only a bare pointer back, so dropping a group's children invalidates pointers to those
 * rows.
 */
#include "find/SourcePickerItem.h"

#include "CoreFoundation/CFBundle.h"
#include "documents/CDocument.h"
#include "documents/MAEDocManager.h"
#include "documents/RecentItems.h"
#include "documents/WindowAndDocumentURLs.h"
#include "foundation/FSRefHolder.h"
#include "foundation/FileUtilities.h"
#include "foundation/ProjectFiles.h"
#include "windows/CWindow.h"
#include "windows/MAEWindowManager.h"

#include <algorithm>

namespace {

// Gives a +1 reference in every case, with null turned into an empty string, so the result must be
// adopted or stored in an owning field.
CFStringRef Retained(CFStringRef text) { return static_cast<CFStringRef>(CFRetain(text ? text : CFSTR(""))); }

ObjectRef<CFStringRef> SourcesTitle(CFStringRef key, CFStringRef table) {
    return Adopt(CFBundleCopyLocalizedString(CFBundleGetMainBundle(), key, key, table));
}

// Null compares as empty. Digits compare by value and case is ignored, so "part2" sorts before
// "Part10".
CFComparisonResult NaturalCompare(CFStringRef a, CFStringRef b) {
    return CFStringCompare(a ? a : CFSTR(""), b ? b : CFSTR(""),
                           kCFCompareCaseInsensitive | kCFCompareNumerically | kCFCompareLocalized);
}

}  // namespace

SourcePickerItem::SourcePickerItem(UInt32 kind, CFStringRef displayName)
    : fKind(kind), fDisplayName(Adopt(Retained(displayName))) {}

SourcePickerItem::SourcePickerItem(UInt32 kind, CFStringRef displayName, CWindow* window)
    : SourcePickerItem(kind, displayName) {
    // Without a window the item has no location, so it sorts by display name and no URL lookup
    // finds it.
    fLocation = Adopt(window ? CopyWindowURL(window) : nullptr);
    fCanBeChecked = true;
}

SourcePickerItem::SourcePickerItem(UInt32 kind, CDocument* document) : fKind(kind) {
    bool shortened = false;
    // The inner Adopt releases the copied path at the end of the statement, while Retained has
    // taken a second reference for the field. A null path becomes an empty name.
    fDisplayName = Adopt(Retained(Adopt(document->CopyDisplayPath(-1, &shortened))));
    fLocation = Adopt(CopyDocumentURL(document));
    fCanBeChecked = true;
}

// The kind starts as a file and changes only if the URL resolves to an item on disk that is a
// project or a folder.
SourcePickerItem::SourcePickerItem(CFURLRef location) : fKind(kSourceNodeFile) {
    // Made absolute only when relative: the absolute copy of an absolute URL is the URL.
    fLocation = Adopt(CFURLGetBaseURL(location) ? CFURLCopyAbsoluteURL(location)
                                                : static_cast<CFURLRef>(CFRetain(location)));
    FSRef ref;
    if (fLocation && CFURLGetFSRef(fLocation, &ref)) {
        bool package = false;
        // The project test comes before the folder test, so an item that passes both is listed as
        // a project.
        if (FSRefIsProjectFile(&ref, nullptr, nullptr, &package))
            fKind = kSourceNodeProject;
        else if (FSRefIsFolder(&ref))
            fKind = kSourceNodeFolder;
        FSRefPathString path(&ref, true);
        fDisplayName = Adopt(path.CopyMenuString());
    }
    // Reached without a name when the URL did not resolve or gave no menu string; the last path
    // component then serves, or an empty string if there is none.
    if (!fDisplayName)
        fDisplayName = Adopt(Retained(fLocation ? Adopt(CFURLCopyLastPathComponent(fLocation)).Get() : nullptr));
    fCanBeChecked = true;
}

bool SourcePickerItem::ComesBefore(const SourcePickerItem& a, const SourcePickerItem& b) {
    if (!a.fLocation || !b.fLocation)
        return NaturalCompare(a.fDisplayName, b.fDisplayName) == kCFCompareLessThan;
    auto lastA = Adopt(CFURLCopyLastPathComponent(a.fLocation)), lastB = Adopt(CFURLCopyLastPathComponent(b.fLocation));
    const CFComparisonResult byName = NaturalCompare(lastA, lastB);
    if (byName != kCFCompareEqualTo)
        return byName == kCFCompareLessThan;
    // Separates items of the same name in different places, such as two files called Makefile, by
    // an exact comparison of their URLs.
    return CFStringCompare(CFURLGetString(a.fLocation), CFURLGetString(b.fLocation), 0) == kCFCompareLessThan;
}

SourcePickerItem* SourcePickerItem::AddChild(std::unique_ptr<SourcePickerItem> child) {
    child->fParent = this;
    // upper_bound places a new child after those that compare equal, so equal rows keep their
    // order of arrival. The search relies on the children being sorted already.
    auto place = std::upper_bound(fChildren.begin(), fChildren.end(), child,
                                  [](const auto& a, const auto& b) { return ComesBefore(*a, *b); });
    // The returned pointer stays good when later insertions shift the vector, because only the
    // unique_ptrs move, not the items they own.
    return fChildren.insert(place, std::move(child))->get();
}

void SourcePickerItem::RemoveChildren() { fChildren.clear(); }

bool SourcePickerItem::RemoveChildrenWithLocation(CFURLRef url) {
    return std::erase_if(fChildren, [url](const auto& child) {
               // A null URL matches nothing, so children without a location are not removed by it.
               return url && child->fLocation && CFEqual(child->fLocation, url);
           }) > 0;
}

SourcePickerItem* SourcePickerItem::ChildWithLocation(CFURLRef url) const {
    for (const auto& child : fChildren)
        if (url && child->fLocation && CFEqual(child->fLocation, url))
            return child.get();
    return nullptr;
}

void SourcePickerItem::SetChecked(int state) {
    // An unchanged state stops here, before anything is passed to children or parent.
    if (state == fChecked)
        return;
    fChecked = state;
    // Mixed is a result computed from children, so it is recorded on this item alone.
    if (state == kMixed)
        return;
    if (!fChildren.empty()) {
        // Keeps leaf children from reporting back during the loop. With a leaf followed by a
        // subgroup, checking the leaf would make this item mixed (1 of 2), and the subgroup, not
        // being a leaf, would never correct it.
        fPushingDown = true;
        for (auto& child : fChildren)
            child->SetChecked(state);
        fPushingDown = false;
    } else if (fParent && !fParent->fPushingDown) {
        fParent->TakeStateFromChildren();  // only a leaf tells, and only its direct parent
    }
}

void SourcePickerItem::TakeStateFromChildren() {
    const auto checked = std::count_if(fChildren.begin(), fChildren.end(),
                                       [](const auto& child) { return child->fChecked == kChecked; });
    // With three children, 0 checked gives unchecked, 3 gives checked, and 1 or 2 give mixed.
    // Testing for zero first keeps an empty list from counting as fully checked.
    const int state = checked == 0 ? kUnchecked : size_t(checked) == fChildren.size() ? kChecked : kMixed;
    fChecked = state;  // set, not pushed down again
}

SourceNodeData SourcePickerItem::PopulateInternalForm() const {
    // Zeroing leaves detail and location null for an item without a location, and sources null and
    // fsRefValid false in every record. The caller receives owned references and must hand them on
    // or clear them.
    SourceNodeData record = {};
    record.kind = fKind;
    record.name = Retained(fDisplayName);
    if (fLocation) {
        record.location = static_cast<CFURLRef>(CFRetain(fLocation));
        record.detail = Retained(Adopt(CFURLCopyLastPathComponent(fLocation)));
    }
    return record;
}

SourcePickerItem* SourcePickerItem::ItemMatchingLocation(CFURLRef url) {
    if (!url)
        return nullptr;
    // The item tests itself before its children, so a window's row is found ahead of any document
    // row beneath it with the same URL.
    if (fLocation && CFEqual(fLocation, url))
        return this;
    for (auto& child : fChildren)
        if (SourcePickerItem* found = child->ItemMatchingLocation(url))
            return found;
    return nullptr;
}

void AppendCheckedPickerItems(const SourcePickerItem& item, SourceNodeDataArray& out) {
    // An item with children is judged by them and not by its own state, so a mixed group still
    // contributes its checked leaves.
    if (item.CountChildren() > 0) {
        for (int i = 0; i < item.CountChildren(); ++i)
            AppendCheckedPickerItems(*item.ChildAt(i), out);
    } else if (item.Checked() == SourcePickerItem::kChecked) {
        // The array takes over the references the new record holds, so nothing is released here.
        out.Adopt(item.PopulateInternalForm());
    }
}

// --- The tree ------------------------------------------------------------------------------------

namespace {

// The window's display name, with its suggested title in parentheses.
ObjectRef<CFStringRef> WindowItemName(CWindow* window) {
    auto name = Adopt(window->CopyDisplayName());
    // A window "Results" with the suggested title "foo" becomes "Results (foo)"; a null or empty
    // title leaves the plain name.
    if (auto suggested = Adopt(window->CopySuggestedTitle()); suggested && CFStringGetLength(suggested))
        return Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@ (%@)"), name ? name.Get() : CFSTR(""),
                                              suggested.Get()));
    return name;
}

// Each text window's documents: one document directly, two or more under
// an item for the window.
void AddCollectedTextDocuments(SourcePickerItem* group) {
    MAEWindowManager* windows = MAEWindowManager::Get();
    const long count = windows ? windows->CountWindows('TxW*') : 0;
    // Windows and documents are numbered from 1, so both loops run up to and including the count.
    for (long n = 1; n <= count; ++n) {
        SmartPtr<CWindow> window = windows->GetNthWindow(n, 'TxW*');
        const long documents = window ? window->HasDocumentOfClass('TxtD') : 0;
        if (documents == 1) {
            if (auto* document = dynamic_cast<CDocument*>(window->GetDocument('TxtD', 1).Get()))
                group->AddChild(std::make_unique<SourcePickerItem>(kSourceNodeOpenDocument, document));
        } else if (documents > 1) {
            auto name = Adopt(window->CopyDisplayName());
            // The window's row can be inserted before its documents because sorting looks only at
            // name and location, and the returned pointer stays valid while they are added.
            SourcePickerItem* sub =
                group->AddChild(std::make_unique<SourcePickerItem>(kSourceNodeOpenWindows, name, window.Get()));
            for (long index = 1; index <= documents; ++index)
                if (auto* document = dynamic_cast<CDocument*>(window->GetDocument('TxtD', index).Get()))
                    sub->AddChild(std::make_unique<SourcePickerItem>(kSourceNodeOpenDocument, document));
        }
    }
}

void AddOpenDocuments(SourcePickerItem* group) {
    if (MAEDocManager* documents = MAEDocManager::Get())
        documents->ForEachDocument(
            [&](CDocument* document) {
                group->AddChild(std::make_unique<SourcePickerItem>(kSourceNodeOpenDocument, document));
                return true;
            },
            'TxtD');
}

std::unique_ptr<SourcePickerItem> MakeGroup(UInt32 kind, CFStringRef titleKey) {
    return std::make_unique<SourcePickerItem>(kind, SourcesTitle(titleKey, CFSTR("SearchSources")));
}

std::unique_ptr<SourcePickerItem> Kept(std::unique_ptr<SourcePickerItem> group) {
    // Must run after the group is filled: a group starts out not checkable and becomes so only if
    // it has a child.
    group->SetCanBeChecked(group->CountChildren() > 0);
    return group;
}

}  // namespace

void ReloadTextDocuments(SourcePickerItem* group) {
    // Destroys the old rows, so pointers to them must not be kept across a reload. The new rows
    // start unchecked.
    group->RemoveChildren();
    if (group->Kind() == kSourceNodeOpenWindows)
        AddCollectedTextDocuments(group);
    else
        AddOpenDocuments(group);
    // An empty group counts as a leaf, so if it stayed checked, AppendCheckedPickerItems would
    // record the group itself as a source.
    if (group->CountChildren() == 0)
        group->SetChecked(SourcePickerItem::kUnchecked);
    group->SetCanBeChecked(group->CountChildren() > 0);
}

SourcePickerItems ItemsForAllSearchSources() {
    SourcePickerItems items;
    // This title comes from the default strings table, the other groups' titles from
    // SearchSources. The group is not passed through Kept, so it is returned not checkable.
    items.push_back(std::make_unique<SourcePickerItem>(
        kSourceNodeUserItem, SourcesTitle(CFSTR("MY_FILES_AND_FOLDERS"), nullptr)));
    MAEWindowManager* windows = MAEWindowManager::Get();
    if (windows && windows->CountWindows('TxW*') > 0) {
        auto group = MakeGroup(kSourceNodeOpenWindows, CFSTR("OPEN_WINDOWS"));
        AddCollectedTextDocuments(group.get());
        items.push_back(Kept(std::move(group)));
    }
    if (MAEDocManager* documents = MAEDocManager::Get(); documents && documents->CountDocuments('TxtD') > 0) {
        auto group = MakeGroup(kSourceNodeOpenDocument, CFSTR("OPEN_DOCUMENTS"));
        AddOpenDocuments(group.get());
        items.push_back(Kept(std::move(group)));
    }
    {
        // Unlike the window and document groups, this one is added even when there are no entries;
        // Kept then leaves it not checkable.
        auto group = MakeGroup(kSourceNodeFolder, CFSTR("RECENT_FOLDERS"));
        CFArrayRef entries = gRecentItems ? gRecentItems->GetItems(CFSTR("Folder")) : nullptr;
        for (CFIndex i = 0; entries && i < CFArrayGetCount(entries); ++i) {
            OSStatus err = noErr;
            auto entry = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(entries, i));
            // An entry that yields no URL is skipped. The others get their kind from what is on
            // disk, through the URL constructor.
            if (auto url = Adopt(RecentItems::CopyEntryURL(entry, 0, &err)))
                group->AddChild(std::make_unique<SourcePickerItem>(url));
        }
        items.push_back(Kept(std::move(group)));
    }
    if (windows && windows->CountWindows('RslW') > 0) {
        auto group = MakeGroup(kSourceNodeSearchResultsBrowser, CFSTR("SEARCH_RESULTS_BROWSERS"));
        for (long n = 1; n <= windows->CountWindows('RslW'); ++n)
            if (SmartPtr<CWindow> window = windows->GetNthWindow(n, 'RslW'))
                group->AddChild(std::make_unique<SourcePickerItem>(kSourceNodeSearchResultsBrowser,
                                                                   WindowItemName(window.Get()), window.Get()));
        items.push_back(Kept(std::move(group)));
    }
    return items;
}
