// Previous and next document, and the menu of the window's documents.

#include "editingwindow/CTolvarEditingWindow.h"

#include "editingwindow/StatusItemDrawing.h"
#include "CoreFoundation/CFArray.h"
#include "documents/CDocument.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/PreferenceQueries.h"
#include "foundation/ObjectRef.h"

namespace {

// Steps through the window's documents and builds the pop-up menu that lists them.
// GoToAdjacentDocument picks a neighbour in sorted or last-shown order and hands it to
// SelectDocumentFromMenu. CopyDocumentsMenu caches the menu until the document list changes, and
// refreshes only the item marks when the selection changes. Menu items refer to documents by ID,
// so the other lookups go from item to ID to record.
constexpr CharParameter kUnsavedChangesMark = CharParameter(0xA5);  // bullet
constexpr CFStringCompareFlags kNameComparison =
    kCFCompareCaseInsensitive | kCFCompareLocalized | kCFCompareNumerically;

// How many of the names equal this one (compared as the menu compares them).
int CountEqualNames(const std::vector<ObjectRef<CFStringRef>>& names, CFStringRef name) {
    // The name itself is among those counted, so a result above 1 means a duplicate. "Notes" and
    // "notes" count as equal.
    int count = 0;
    for (const ObjectRef<CFStringRef>& other : names)
        if (other && CFStringCompare(other, name, kNameComparison) == kCFCompareEqualTo)
            ++count;
    return count;
}

}  // namespace

// The same limit as in GoToAdjacentDocument, which does nothing with fewer than two documents.
bool CTolvarEditingWindow::CanGoToPreviousDocument() { return fDocuments.size() > 1; }
bool CTolvarEditingWindow::CanGoToNextDocument() { return fDocuments.size() > 1; }
void CTolvarEditingWindow::GoToPreviousDocument() { GoToAdjacentDocument(false); }
void CTolvarEditingWindow::GoToNextDocument() { GoToAdjacentDocument(true); }

// In display order "next" goes up the sorted list; in the window's own order
// (last shown first) "next" goes to the one shown before the current one and
// sends the current one to the end, so that repeated steps visit them all.
void CTolvarEditingWindow::GoToAdjacentDocument(bool next) {
    SmartPtr<CDocument> current = GetCurrentDocumentRef();
    const bool displayOrder = GetDiagnosticPreference(CFSTR("SurfNextPreviousInDisplayOrder"));
    // A copy, so the positions found below stay valid while fDocuments is rotated.
    const std::vector<MDInfo> order = displayOrder ? GetDocumentsInDisplayOrder() : fDocuments;
    const bool backwards = displayOrder ? next : !next;
    const long count = long(order.size());
    long index = -1;
    for (long i = 0; i < count; ++i)
        if (order[size_t(i)].document == current)
            index = i;
    // Also covers a window with no current document, where no record matches.
    if (index < 0 || count < 2)
        return;
    // Both directions wrap around. Sorted A, B, C with A current: "next" takes index 0 to 2, which
    // is C. In the window's own order "next" takes index 0 to 1, which is B.
    const long target = backwards ? (index == 0 ? count - 1 : index - 1) : (index == count - 1 ? 0 : index + 1);
    const SmartPtr<CDocument> chosen = order[size_t(target)].document;
    // With A, B, C and A current, the list becomes B, C, A before B is shown, so further steps
    // reach C and then A. Without the rotation, showing B would give B, A, C, and the next step
    // would go straight back to A.
    if (!displayOrder && !backwards) {
        const MDInfo first = fDocuments.front();
        fDocuments.erase(fDocuments.begin());
        fDocuments.push_back(first);
    }
    SelectDocumentFromMenu(chosen.Get());
}

// --- The documents menu ----------------------------------------------------------------------------

void CTolvarEditingWindow::ReleaseDocumentsMenu() { fDocumentsMenu.reset(); }

// The window keeps ownership of the returned menu, so callers must not dispose of it. It stays
// valid until the list changes and ReleaseDocumentsMenu drops it. Null means the menu could not be
// created.
MenuRef CTolvarEditingWindow::CopyDocumentsMenu() {
    const std::vector<MDInfo> ordered = GetDocumentsInDisplayOrder();
    if (!fDocumentsMenu) {
        MenuRef made = nullptr;
        if (CreateNewMenu(0, 0, &made) != noErr)
            return nullptr;
        fDocumentsMenu.reset(made);
        // All names are gathered first, because each item needs the whole set to tell whether its
        // name is unique.
        std::vector<ObjectRef<CFStringRef>> names;
        for (const MDInfo& record : ordered)
            names.push_back(Adopt(record.document->CopyDisplayName()));
        const bool fullPaths = GetDiagnosticPreference(CFSTR("Display_FullPathInWindowMenu"));
        for (size_t k = 0; k < ordered.size(); ++k) {
            CDocument* document = ordered[k].document.Get();
            CFStringRef name = names[k];
            if (!name)
                break;
            bool locationTip = true;
            ObjectRef<CFStringRef> text(name);
            // Two documents both called "readme" are listed by path to tell them apart; if no path
            // is available, the name stays.
            if (fullPaths || CountEqualNames(names, name) > 1) {
                bool shortened = false;
                if (auto path = Adopt(document->CopyDisplayPath(0, &shortened)))
                    text = path;
                locationTip = !shortened;
            }
            MenuItemIndex item = 0;
            if (AppendMenuItemTextWithCFString(fDocumentsMenu.get(), text, 0, 0, &item) != noErr ||
                SetMenuItemDocument(fDocumentsMenu.get(), item, document) != noErr ||
                SetMenuItemShowsLocationTip(fDocumentsMenu.get(), item, locationTip) != noErr)
                break;
            if (CGImageRef icon = CreateIconImage(document->GetIcon())) {
                SetMenuItemIconImage(fDocumentsMenu.get(), item, icon);
                CGImageRelease(icon);
            }
        }
        // New items carry no marks yet, so the pass below must run.
        fMenuMarksStale = true;
    }
    if (fMenuMarksStale) {
        SmartPtr<CDocument> current = GetCurrentDocumentRef();
        const MenuItemIndex items = CountMenuItems(fDocumentsMenu.get());
        // Menu items count from 1. The current document gets the check mark even when it has
        // unsaved changes; scratch documents never get the unsaved mark.
        for (MenuItemIndex item = 1; item <= items; ++item) {
            CDocument* document = GetDocumentOfMenuItem(fDocumentsMenu.get(), item);
            CharParameter mark = noMark;
            if (document && document == current.Get())
                mark = checkMark;
            else if (document && document->IsDirty() && !document->IsScratch())
                mark = kUnsavedChangesMark;
            SetItemMark(fDocumentsMenu.get(), item, mark);
        }
        fMenuMarksStale = false;
    }
    return fDocumentsMenu.get();
}

// Goes through the ID instead of a stored pointer, so an item whose document has left the list
// gives null.
CDocument* CTolvarEditingWindow::GetDocumentOfMenuItem(MenuRef menu, MenuItemIndex item) const {
    UInt32 id = 0;
    if (!menu || GetMenuItemDocumentID(menu, item, &id) != noErr)
        return nullptr;
    return FindDocumentByID(id);
}

MenuItemIndex CTolvarEditingWindow::GetCurrentDocumentMenuItem() {
    // Called first so that the menu exists and matches the list before its items are searched.
    MenuRef menu = CopyDocumentsMenu();
    SmartPtr<CDocument> current = GetCurrentDocumentRef();
    // Item 1 is the answer whenever the current document cannot be found, so callers always get a
    // usable position.
    if (!menu || !current)
        return 1;
    const MenuItemIndex items = CountMenuItems(menu);
    for (MenuItemIndex item = 1; item <= items; ++item) {
        UInt32 id = 0;
        if (GetMenuItemDocumentID(menu, item, &id) != noErr)
            return 1;
        if (id == current->GetUniqueID())
            return item;
    }
    return 1;
}

// The caller must release the returned string. A location inside the home folder is shortened to
// start with "~"; null means there is no tip to show.
CFStringRef CTolvarEditingWindow::CopyDocumentsMenuItemHelpTag(MenuRef menu, MenuItemIndex item) {
    bool showsLocation = false;
    CDocument* document = GetDocumentOfMenuItem(menu, item);
    if (!document || GetMenuItemShowsLocationTip(menu, item, &showsLocation) != noErr || !showsLocation)
        return nullptr;
    auto location = Adopt(document->CopyLocationString());
    return location ? CFStringCreateByAbbreviatingWithTildeInPath(nullptr, location) : nullptr;
}
