/*
 * Implements the list editors of the setup window: one shared pane with a drawn list, a selection
 * and three buttons, and subclasses for patterns, filters and bookmarks. The list view asks its
 * pane for the count and texts on every draw and hands clicks back as row selections. Selections
 * are row numbers, not entries, so after a change to the stored data reload must run to drop rows
 * past the end. Patterns and bookmarks are read straight from their managers, while filters are
 * shown from a copy that readFilters renews. Sheets end later through a completion, so a pane
 * retains itself before opening one and releases itself when it ends.
 */
#include "prefs/window/XQSetupListPanes.h"

#include "AppKit/NSAlert.h"
#include "AppKit/NSBezierPath.h"
#include "AppKit/NSGraphicsContext.h"
#include "AppKit/NSWindow.h"
#include "Graphics/NSColor.h"
#include "CoreFoundation/NSLog.h"
#include "Graphics/NSFont.h"
#include "browser/XQRuleEditorWindowController.h"
#include "files/FileFilterStorage.h"
#include "find/XQGrepPatternManager.h"
#include "prefs/window/XQBookmarkEditorWindowController.h"
#include "prefs/window/XQPatternEditorWindowController.h"
#include "remote/XQFTPBookmarkManager.h"
#include "AppKit/NSArrayController.h"
#include "Foundation/NSIndexSet.h"

#include <algorithm>

namespace {

// Drawing and hit testing both divide the list by kRowHeight, so a click finds the row drawn under
// it.
constexpr CGFloat kRowHeight = 20, kMargin = 16;

NSString* Text(const std::string& text) { return NSString::stringWithUTF8String(text.c_str()); }
std::string UTF8(CFStringRef text) { return text ? CFStringGetUTF8(text) : std::string(); }

void DrawText(NSView* view, NSString* text, NSRect frame, NSColor* color) {
    auto cell = Adopt<NSCell*>(new NSTextFieldCell);
    cell->setTitle(text);
    cell->setFont(NSFont::systemFontOfSize(12));
    cell->setTextColor(color);
    cell->setLineBreakMode(NSLineBreakByTruncatingTail);
    cell->drawWithFrame(frame, view);
}

class EntryListView : public NSView {
public:
    EntryListView(NSRect frame, XQSetupListPane* pane) : NSView(frame), fPane(pane) {}
    const char* className() const override { return "SetupEntryList"; }
    void mouseDown(NSEvent* event) override {
        const NSPoint at = convertPointFromView(event->locationInWindow(), nullptr);
        // A point at y 45 gives 45 / 20 = 2.25, cut to row 2. A negative y cannot be converted to
        // size_t, so it is given count() and takes the branch below that clears the selection.
        const size_t row = at.y < 0 ? fPane->count() : size_t(at.y / kRowHeight);
        if (row >= fPane->count()) {
            fPane->selectRows({});
            return;
        }
        std::set<size_t> rows = fPane->selectedRows();
        if (event->modifierFlags() & 0x200)  // Shift adds the row
            rows.insert(row);
        else
            rows = {row};
        fPane->selectRows(rows);
        // The row is already selected at this point. A double click with Shift that leaves several
        // rows selected opens nothing, because editSelected wants exactly one.
        if (event->clickCount() == 2)
            fPane->editSelected();
    }
    void drawRect(NSRect) override {
        NSColor::whiteColor()->set();
        NSRectFill(bounds());
        const CGFloat width = bounds().size.width;
        for (size_t i = 0; i < fPane->count(); ++i) {
            const NSRect row = NSMakeRect(0, CGFloat(i) * kRowHeight, width, kRowHeight);
            const bool selected = fPane->selectedRows().count(i) != 0;
            if (selected) {
                NSColor::colorWithCalibratedRed(0.25, 0.45, 0.85, 1)->set();
                NSRectFill(row);
            }
            NSColor* ink = selected ? NSColor::whiteColor() : NSColor::blackColor();
            // The name column ends where the detail column starts, at 45% of the width. In the
            // 488-point list that loadView makes, names run from 8 to 219.6 and details from there
            // to 480, with long text cut at the tail.
            DrawText(this, Text(fPane->nameAt(i)), NSMakeRect(8, row.origin.y + 2, width * 0.45 - 8, kRowHeight - 2), ink);
            DrawText(this, Text(fPane->detailAt(i)), NSMakeRect(width * 0.45, row.origin.y + 2, width * 0.55 - 8, kRowHeight - 2),
                     selected ? ink : NSColor::colorWithCalibratedWhite(0.4, 1));
        }
        // Stroked last so that the fill of a selected row does not cover the border. The
        // half-point inset puts a one-point line wholly inside the bounds.
        NSColor::colorWithCalibratedWhite(0.6, 1)->set();
        NSBezierPath::bezierPathWithRect(CGRectInset(bounds(), 0.5, 0.5))->stroke();
    }

protected:
    ~EntryListView() override = default;

private:
    XQSetupListPane* fPane;  // owns the view
};

class PaneView : public NSView {
public:
    using NSView::NSView;
    const char* className() const override { return "SetupListPane"; }
    void drawRect(NSRect) override {
        NSColor::colorWithCalibratedWhite(0.93, 1)->set();
        NSRectFill(bounds());
    }
};

// The title also becomes the button's identifier. The local reference ends on return, so the
// returned pointer is borrowed and relies on the parent's hold on its subview.
NSButton* AddButton(NSView* parent, const char* title, NSRect frame, XQSetupListPane* pane, NSControlAction action) {
    auto button = Adopt(new NSButton(frame));
    button->setTitle(Text(title));
    button->setIdentifier(Text(title));
    button->setBezelStyle(NSBezelStyleRounded);
    button->cell()->setBordered(true);
    button->setTarget(pane);
    button->setAction(action);
    parent->addSubview(button.Get());
    return button.Get();
}

// The cast is unchecked; it holds because AddButton sets the pane as the target of each button
// whose action calls this.
XQSetupListPane* Pane(NSObject* target) { return static_cast<XQSetupListPane*>(target); }

}  // namespace

// --- The shared design -------------------------------------------------------------

NSView* XQSetupListPane::loadView() {
    // The caller takes over the new view: XQSetupEditor::view adopts it. The size matches the
    // setup window's editor area, 520 by 400 - 44 = 356.
    auto* view = new PaneView(NSMakeRect(0, 0, 520, 356));
    auto list = Adopt<NSView*>(new EntryListView(NSMakeRect(kMargin, kMargin, 520 - 2 * kMargin, 280), this));
    list->setIdentifier(NSSTR("Entries"));
    view->addSubview(list.Get());
    fList = list.Get();
    // The buttons start at 16 + 280 + 12 = 308, 12 points past the list, and end at 334 of the 356
    // available.
    const CGFloat y = kMargin + 280 + 12;
    AddButton(view, "Add…", NSMakeRect(kMargin, y, 90, 26), this, [](NSObject* t, NSObject*) { Pane(t)->addEntry(); });
    AddButton(view, "Edit…", NSMakeRect(kMargin + 98, y, 90, 26), this, [](NSObject* t, NSObject*) { Pane(t)->editSelected(); });
    AddButton(view, "Remove", NSMakeRect(kMargin + 196, y, 90, 26), this,
              [](NSObject* t, NSObject*) { Pane(t)->removeSelected(); });
    return view;
}

// Runs directly after loadView, so a selection made before the view existed is dropped here.
void XQSetupListPane::viewDidLoad() { fSelected.clear(); }

// Takes the rows as given, without a range check; reload is what removes rows that no longer
// exist. Before the view is loaded there is no list to redraw.
void XQSetupListPane::selectRows(std::set<size_t> rows) {
    fSelected = std::move(rows);
    if (fList)
        fList->setNeedsDisplay(true);
}

void XQSetupListPane::reload() {
    // With the count down from 5 to 3, a selection of {1, 4} becomes {1}. erase returns the next
    // iterator, so the loop steps on only when a row is kept.
    for (auto it = fSelected.begin(); it != fSelected.end();)
        it = *it >= count() ? fSelected.erase(it) : std::next(it);
    if (fList)
        fList->setNeedsDisplay(true);
}

// Does nothing unless exactly one row is selected, since an editor sheet handles a single entry.
void XQSetupListPane::editSelected() {
    if (fSelected.size() == 1)
        editEntry(*fSelected.begin());
}

void XQSetupListPane::removeSelected() {
    if (fSelected.empty())
        return;
    // Copied out of the set, so the rows are in ascending order, as removeEntries expects, and
    // stay those the alert asked about even if the selection changes while the sheet is open.
    const std::vector<size_t> rows(fSelected.begin(), fSelected.end());
    auto alert = Adopt(new NSAlert);
    if (rows.size() == 1) {
        NSString* name = Text(nameAt(rows.front()));
        // Only the noun is joined into the format, giving for example "Delete the pattern “%@”?".
        // The name goes in as an argument, so a percent sign in it is not read as a format.
        alert->setMessageText(NSString::stringWithFormat(Text(std::string("Delete the ") + noun() + " \u201C%@\u201D?"), name));
        alert->setInformativeText(NSString::stringWithFormat(
            Text(std::string("The ") + noun() + " \u201C%@\u201D will be removed from your settings. This action cannot be undone."),
            name));
    } else {
        alert->setMessageText(Text(std::string("Delete the selected ") + pluralNoun() + "?"));
        alert->setInformativeText(Text(std::string("The selected ") + pluralNoun() +
                                       " will be removed from your settings. This action cannot be undone."));
    }
    // The order matters: the first button added answers NSAlertFirstButtonReturn, which the
    // completion takes as consent to delete.
    alert->addButtonWithTitle(NSSTR("Delete"));
    alert->addButtonWithTitle(NSSTR("Cancel"));
    // Keeps the pane alive until the alert is answered; the completion releases it for either
    // answer.
    retain();
    auto ended = [this, rows](NSModalResponse answer) {
        if (answer == NSAlertFirstButtonReturn) {
            removeEntries(rows);
            // The old row numbers would now point at the entries that moved up, so the selection
            // is emptied rather than just trimmed by reload.
            fSelected.clear();
            reload();
        }
        release();
    };
    // Without a window to carry a sheet, the alert runs modally and its answer goes through the
    // same completion, so the release still happens.
    NSWindow* window = view() ? view()->window() : nullptr;
    if (window)
        alert->beginSheetModalForWindow(window->windowRef(), ended);
    else
        ended(alert->runModal());
}

// --- Patterns ------------------------------------------------------------------------

const XQSetupEditor::Class& XQPatternsListPane::EditorClass() {
    // RegisterSetupEditors puts this record in the editor table, where loadModules finds it by
    // this name and adopts the object the function makes.
    static const Class kClass = {"XQPatternsListPane", []() -> XQSetupEditor* { return new XQPatternsListPane; }};
    return kClass;
}

size_t XQPatternsListPane::count() const { return XQGrepPatternManager::Shared().NumberOfPatterns(); }

std::string XQPatternsListPane::nameAt(size_t row) const {
    // The strings start as null and UTF8 turns null into an empty string, so a row the manager
    // leaves unfilled is drawn blank.
    CFStringRef name = nullptr, search = nullptr, replace = nullptr;
    XQGrepPatternManager::Shared().GetPatternAtIndex(row, &name, &search, &replace);
    return UTF8(name);
}

std::string XQPatternsListPane::detailAt(size_t row) const {
    CFStringRef name = nullptr, search = nullptr, replace = nullptr;
    XQGrepPatternManager::Shared().GetPatternAtIndex(row, &name, &search, &replace);
    return UTF8(search);
}

void XQPatternsListPane::addEntry() {
    // Balanced by the release in the completion, which reloads whatever its argument says.
    retain();
    XQPatternEditorWindowController::beginSheet(view()->window(), XQPatternEditorWindowController::kNewPattern,
                                                [this](bool) { reload(); release(); });
}

void XQPatternsListPane::editEntry(size_t row) {
    retain();
    XQPatternEditorWindowController::beginSheet(view()->window(), row, [this](bool) { reload(); release(); });
}

void XQPatternsListPane::removeEntries(const std::vector<size_t>& rows) {
    // Goes from the last row to the first so that a removal does not shift rows still to come. For
    // {1, 3}, removing 1 first would move the old row 3 to 2, and the next removal would hit the
    // old row 4.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        XQGrepPatternManager::Shared().RemovePatternAtIndex(*it);
}

// Leaves the selection alone when the manager refuses the move.
void XQPatternsListPane::moveRows(const std::vector<size_t>& rows, size_t to) {
    if (XQGrepPatternManager::Shared().MovePatterns(rows, to) != noErr)
        return;
    // Moved rows that lay before the gap leave it and shift the block up. With A B C D, rows {0,
    // 2} and to = 4, two lie above, so the block starts at 4 - 2 = 2: the result is B D A C with
    // {2, 3} selected.
    const size_t above = size_t(std::count_if(rows.begin(), rows.end(), [to](size_t row) { return row < to; }));
    std::set<size_t> moved;
    for (size_t i = 0; i < rows.size(); ++i)
        moved.insert(to - above + i);
    selectRows(moved);
}

// --- Filters -------------------------------------------------------------------------

const XQSetupEditor::Class& XQFiltersListPane::EditorClass() {
    static const Class kClass = {"XQFiltersListPane", []() -> XQSetupEditor* { return new XQFiltersListPane; }};
    return kClass;
}

// Replaces the pane's copy of the filters, creating the storage first if nothing has done so yet.
void XQFiltersListPane::readFilters() {
    fFilters.clear();
    if (!gFileFilterStorage)
        FileFilterStorage::Initialize();
    if (!gFileFilterStorage)
        return;
    gFileFilterStorage->EnumerateFiltersByName([this](CFDictionaryRef filter, CFIndex, bool*) {
        // Adopt takes over the reference that the Create function returns, and the copy stays in
        // fFilters until the next read.
        fFilters.push_back(Adopt(CFDictionaryCreateCopy(nullptr, filter)));
    });
    reload();
}

void XQFiltersListPane::viewDidLoad() {
    // The base class clears the selection first; readFilters then fills the list, which is empty
    // until the view is loaded.
    XQSetupListPane::viewDidLoad();
    readFilters();
}

std::string XQFiltersListPane::nameAt(size_t row) const {
    if (row >= fFilters.size())
        return {};
    // The cast proves nothing about a stored value, so its type is checked before it is read as a
    // string; a missing or different value gives an empty name.
    auto name = static_cast<CFStringRef>(CFDictionaryGetValue(fFilters[row].Get(), CFSTR("Name")));
    return name && CFGetTypeID(name) == CFStringGetTypeID() ? UTF8(name) : std::string();
}

void XQFiltersListPane::addEntry() {
    retain();
    const OSStatus status = XQRuleEditorWindowController::BeginSheetForFilter(
        nullptr, view()->window()->windowRef(), [this](CFDictionaryRef filter, bool) {
            // Without a filter the list is not read again, but the release must happen either way.
            if (filter)
                readFilters();
            release();
        });
    if (status != noErr) {
        NSLog(NSSTR("The rule editor cannot be shown (%d)."), int(status));
        release();  // no completion comes
    }
}

void XQFiltersListPane::editEntry(size_t row) {
    // Checked before retain, so this early return has nothing to balance.
    if (row >= fFilters.size())
        return;
    retain();
    const OSStatus status = XQRuleEditorWindowController::BeginSheetForFilter(
        fFilters[row].Get(), view()->window()->windowRef(), [this](CFDictionaryRef filter, bool) {
            if (filter)
                readFilters();
            release();
        });
    if (status != noErr) {
        NSLog(NSSTR("The rule editor cannot be shown (%d)."), int(status));
        release();  // no completion comes
    }
}

// Filters are removed by their UniqueID, so the order of rows does not matter here. The copy in
// fFilters keeps its positions through the loop and is read again only afterwards; rows without an
// ID are skipped.
void XQFiltersListPane::removeEntries(const std::vector<size_t>& rows) {
    for (size_t row : rows) {
        auto id = row < fFilters.size()
                      ? static_cast<CFStringRef>(CFDictionaryGetValue(fFilters[row].Get(), CFSTR("UniqueID")))
                      : nullptr;
        if (id && gFileFilterStorage)
            gFileFilterStorage->RemoveFilter(id);
    }
    readFilters();
}

// --- Bookmarks -----------------------------------------------------------------------

const XQSetupEditor::Class& XQBookmarksListPane::EditorClass() {
    static const Class kClass = {"XQBookmarksListPane", []() -> XQSetupEditor* { return new XQBookmarksListPane; }};
    return kClass;
}

// Asked of the manager each time, so the pane holds no bookmark list that could go stale.
size_t XQBookmarksListPane::count() const { return XQFTPBookmarkManager::sharedBookmarkManager()->numberOfBookmarks(); }

std::string XQBookmarksListPane::nameAt(size_t row) const {
    CFStringRef name = nullptr, url = nullptr;
    XQFTPBookmarkManager::sharedBookmarkManager()->getBookmarkAtIndex(row, &name, &url);
    return UTF8(name);
}

std::string XQBookmarksListPane::detailAt(size_t row) const {
    CFStringRef name = nullptr, url = nullptr;
    XQFTPBookmarkManager::sharedBookmarkManager()->getBookmarkAtIndex(row, &name, &url);
    return BookmarkURLWithoutPassword(url);
}

void XQBookmarksListPane::addEntry() {
    retain();
    XQBookmarkEditorWindowController::beginSheet(view()->window(), XQBookmarkEditorWindowController::kNewBookmark,
                                                 [this](bool) { reload(); release(); });
}

void XQBookmarksListPane::editEntry(size_t row) {
    // The bookmark of that name is the one changed; without one a new one is added.
    CFStringRef name = nullptr, url = nullptr;
    XQFTPBookmarkManager* manager = XQFTPBookmarkManager::sharedBookmarkManager();
    manager->getBookmarkAtIndex(row, &name, &url);
    // The editor gets the index the manager finds for the name, not the row. NSNotFound also
    // covers a missing name and is turned into kNewBookmark below, never passed on as an index.
    const NSUInteger index = name ? manager->indexOfBookmarkWithName(name) : NSNotFound;
    retain();
    XQBookmarkEditorWindowController::beginSheet(
        view()->window(), index == NSNotFound ? XQBookmarkEditorWindowController::kNewBookmark : size_t(index),
        [this](bool) { reload(); release(); });
}

void XQBookmarksListPane::removeEntries(const std::vector<size_t>& rows) {
    // Last row first, one index per call, so the rows still to be removed keep their positions.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        XQFTPBookmarkManager::sharedBookmarkManager()->bookmarks()->removeObjectsAtArrangedObjectIndexes(
            NSIndexSet::indexSetWithIndex(*it));
}

// Must run before the setup window is first loaded, because loadModules skips classes that are not
// in the table. A repeated call only overwrites the same entries.
void RegisterSetupEditors() {
    XQSetupEditor::registerEditorClass(XQBookmarksListPane::EditorClass());
    XQSetupEditor::registerEditorClass(XQPatternsListPane::EditorClass());
    XQSetupEditor::registerEditorClass(XQFiltersListPane::EditorClass());
}
