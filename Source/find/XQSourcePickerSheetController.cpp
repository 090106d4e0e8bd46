/*
 * Runs a sheet in which the person ticks places to search, and hands the ticked ones to a
 * completion. Begin applies the caller's sources to the item tree, builds the window and starts
 * the observers; a RunModal method then attaches it to a parent. Clicks and keys reach the
 * controller through the outline view and the target object. OK and Cancel both go through End,
 * and the parent's sheet callback leads to Finished, which calls the completion. Callbacks that
 * may come late test a shared alive flag before they touch the controller.
 */
#include "find/XQSourcePickerSheetController.h"

#include "AppKit/NSButton.h"
#include "AppKit/NSGraphicsContext.h"
#include "AppKit/NSOpenPanel.h"
#include "AppKit/NSTableView.h"
#include "AppKit/NSWindow.h"
#include "CoreFoundation/CFBundle.h"
#include "Dispatch/Dispatch.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSNotification.h"
#include "foundation/BroadcastMessages.h"
#include "find/XQSourcePanelDelegate.h"
#include "windows/XQSheetProxy.h"

#include <cmath>
#include <map>
#include <vector>

namespace {

constexpr CGFloat kSheetWidth = 460, kSheetHeight = 360;
// Drawing and hit testing share these. The box starts 2 inside the cell and is 12 wide, so it ends
// at 14, within the 18 that take a click; the title starts at 20. Change them together.
constexpr CGFloat kBoxSize = 12, kBoxArea = 18;
// Virtual key codes stand for physical keys, so keyDown compares the typed character as well.
constexpr unsigned short kReturnKey = 36, kEnterKey = 76, kEscapeKey = 53, kSpaceKey = 49;

// The key is also passed as the default value, so a string without a translation shows its key.
ObjectRef<CFStringRef> Localized(CFStringRef key) {
    return Adopt(CFBundleCopyLocalizedString(CFBundleGetMainBundle(), key, key, CFSTR("SearchSources")));
}

// The state a click gives: on from off or mixed, off from on.
int StateAfterClick(int state) {
    return state == SourcePickerItem::kChecked ? SourcePickerItem::kUnchecked : SourcePickerItem::kChecked;
}

// The outline's item for a tree item: a plain object the outline can hold.
class SourcePickerRow : public NSObject {
public:
    explicit SourcePickerRow(SourcePickerItem* item) : item(item) {}
    const char* className() const override { return "SourcePickerRow"; }
    // Not owned: the tree owns the items. A row must therefore be dropped once its item is
    // removed, which is what ForgetRows is for.
    SourcePickerItem* item;
};

}  // namespace

// A row's check box and name: the box (empty, ticked, or a dash for mixed),
// grey when the item cannot be checked, then the title.
class XQSourcePickerCheckBoxCell : public NSButtonCell {
public:
    XQSourcePickerCheckBoxCell() {
        setButtonType(NSButtonTypeSwitch);
        setBordered(false);
        setAlignment(NSTextAlignmentLeft);
    }
    static const NSCellClass* Class() {
        static const NSCellClass kClass = {"XQSourcePickerCheckBoxCell", NSButtonCell::Class(),
                                           NSMakeCell<XQSourcePickerCheckBoxCell>};
        return &kClass;
    }
    const NSCellClass* cellClass() const override { return Class(); }

    void drawInteriorWithFrame(NSRect frame, NSView*) override {
        CGContextRef context = NSGraphicsContext::currentContext()->CGContext();
        // Rounding down keeps the vertical offset whole: in a row 17 high, (17 - 12) / 2 = 2.5
        // becomes 2.
        const CGRect box = CGRectMake(frame.origin.x + 2, frame.origin.y + std::floor((frame.size.height - kBoxSize) / 2),
                                      kBoxSize, kBoxSize);
        const CGFloat ink = isEnabled() ? 0.2 : 0.65;
        CGContextSetGrayFillColor(context, 1, 1);
        CGContextFillRect(context, box);
        CGContextSetRGBStrokeColor(context, ink, ink, ink, 1);
        CGContextSetLineWidth(context, 1);
        CGContextStrokeRect(context, box);
        CGContextSetLineWidth(context, 2);
        CGContextBeginPath(context);
        if (state() == NSControlStateValueOn) {
            // The y values 6, 9 and 3 go down and then up, as y grows downwards in the outline,
            // which gives a tick.
            CGContextMoveToPoint(context, box.origin.x + 2.5, box.origin.y + 6);
            CGContextAddLineToPoint(context, box.origin.x + 5, box.origin.y + 9);
            CGContextAddLineToPoint(context, box.origin.x + 9.5, box.origin.y + 3);
        } else if (state() == NSControlStateValueMixed) {
            CGContextMoveToPoint(context, box.origin.x + 3, box.origin.y + 6);
            CGContextAddLineToPoint(context, box.origin.x + 9, box.origin.y + 6);
        }
        CGContextStrokePath(context);
        // The width is held at 0 for a narrow column: 15 - 18 - 2 would otherwise pass -5 on to
        // the title drawing.
        if (title())
            drawTitleInRect(title(), NSMakeRect(frame.origin.x + kBoxArea + 2, frame.origin.y,
                                                std::max<CGFloat>(0, frame.size.width - kBoxArea - 2), frame.size.height));
    }

protected:
    ~XQSourcePickerCheckBoxCell() override = default;
};

// The picker's outline: a click in a row's box checks it, Space checks the
// selected row, Return and Enter are OK, Escape is Cancel.
class XQSourcePickerOutlineView : public NSOutlineView {
public:
    XQSourcePickerOutlineView(NSRect frame, XQSourcePickerSheetController* controller)
        : NSOutlineView(frame), fController(controller) {}
    const char* className() const override { return "XQSourcePickerOutlineView"; }

    void mouseDown(NSEvent* event) override {
        const NSPoint point = LocalPoint(event);
        const NSInteger row = rowAtPoint(point);
        if (fController && row >= 0 && columnAtPoint(point) == 0) {
            const NSRect cell = frameOfCellAtColumnRow(0, row);
            // Measured from the cell's own left edge, where the cell also starts drawing its box.
            // A hit returns without calling the base class, so ticking a box does not select the
            // row. A click on a grey box ends here too, as ToggleRow ignores it.
            if (point.x >= cell.origin.x && point.x < cell.origin.x + kBoxArea) {
                fController->ToggleRow(long(row));
                return;
            }
        }
        NSOutlineView::mouseDown(event);
    }
    void keyDown(NSEvent* event) override {
        NSString* characters = event->charactersIgnoringModifiers();
        // Anything but a single character becomes 0, which matches none of the characters tested
        // below.
        const UniChar key = characters && CFStringGetLength(characters) == 1 ? CFStringGetCharacterAtIndex(characters, 0) : 0;
        // Either the key code or the character is enough. 0x03 is the character the keypad's Enter
        // sends, 0x1B that of Escape.
        const unsigned short code = event->keyCode();
        if (!fController) {
            NSOutlineView::keyDown(event);
        } else if (code == kSpaceKey || key == ' ') {
            if (selectedRow() >= 0)
                fController->ToggleRow(long(selectedRow()));
        } else if (code == kReturnKey || code == kEnterKey || key == '\r' || key == 0x03) {
            fController->OK();
        } else if (code == kEscapeKey || key == 0x1B) {
            fController->Cancel();
        } else {
            NSOutlineView::keyDown(event);
        }
    }
    // The controller is going: the outline acts on nothing from now on.
    void Detach() { fController = nullptr; }

protected:
    ~XQSourcePickerOutlineView() override = default;

private:
    // Not owned, and null after Detach. Whoever still retains the window can keep this view past
    // the controller's life, so both event methods test the pointer first.
    XQSourcePickerSheetController* fController;
};

// What the sheet's Cocoa objects talk to: the outline's data source and
// delegate, and the buttons' target.
class SourcePickerSheetTarget : public NSObject,
                                public NSOutlineViewDataSource,
                                public NSOutlineViewWillDisplayCell {
public:
    explicit SourcePickerSheetTarget(XQSourcePickerSheetController* controller) : fController(controller) {}
    const char* className() const override { return "SourcePickerSheetTarget"; }

    // Gives the same row object for an item until ForgetRows. An outline view tells its items
    // apart by identity, so the row passed to expandItem has to be the one that the data source
    // handed out. The map's references keep the rows alive between calls.
    NSObject* RowFor(SourcePickerItem* item) {
        ObjectRef<SourcePickerRow*>& row = fRows[item];
        if (!row || row->item != item)
            row = Adopt(new SourcePickerRow(item));
        return row.Get();
    }
    // Rows of items that are gone must not be reused: called after the tree
    // changed, before the outline reloads.
    void ForgetRows() { fRows.clear(); }

    NSInteger outlineViewNumberOfChildrenOfItem(NSOutlineView*, NSObject* item) override {
        // A null item stands for the invisible root, whose children are the controller's top-level
        // items.
        if (!item)
            return NSInteger(fController->Items().size());
        auto* row = dynamic_cast<SourcePickerRow*>(item);
        return row ? row->item->CountChildren() : 0;
    }
    NSObject* outlineViewChildOfItem(NSOutlineView*, NSInteger index, NSObject* item) override {
        if (!item)
            return index >= 0 && size_t(index) < fController->Items().size()
                       ? RowFor(fController->Items()[size_t(index)].get())
                       : nullptr;
        auto* row = dynamic_cast<SourcePickerRow*>(item);
        return row && index >= 0 && index < row->item->CountChildren() ? RowFor(row->item->ChildAt(int(index)))
                                                                       : nullptr;
    }
    bool outlineViewIsItemExpandable(NSOutlineView*, NSObject* item) override {
        auto* row = dynamic_cast<SourcePickerRow*>(item);
        return !item || (row && row->item->CountChildren() > 0);
    }
    NSObject* outlineViewObjectValue(NSOutlineView*, NSTableColumn*, NSObject* item) override {
        auto* row = dynamic_cast<SourcePickerRow*>(item);
        return row ? const_cast<NSString*>(static_cast<const NSString*>(row->item->DisplayName())) : nullptr;
    }
    void outlineViewWillDisplayCell(NSOutlineView*, NSCell* cell, NSTableColumn*, NSObject* item) override {
        auto* row = dynamic_cast<SourcePickerRow*>(item);
        if (!row)
            return;
        // One cell draws the column's rows in turn, so title, enabled state and tick are all set
        // each time; a value left out would show what the previous row had.
        cell->setTitle(const_cast<NSString*>(static_cast<const NSString*>(row->item->DisplayName())));
        cell->setEnabled(row->item->CanBeChecked());
        cell->setState(row->item->Checked() == SourcePickerItem::kChecked  ? NSControlStateValueOn
                       : row->item->Checked() == SourcePickerItem::kMixed ? NSControlStateValueMixed
                                                                          : NSControlStateValueOff);
    }
    // The buttons' actions.
    void OK() { fController->OK(); }
    void Cancel() { fController->Cancel(); }
    void ChooseOther() { fController->ChooseOther(); }

protected:
    ~SourcePickerSheetTarget() override = default;

private:
    XQSourcePickerSheetController* fController;
    std::map<SourcePickerItem*, ObjectRef<SourcePickerRow*>> fRows;
};

// The sheet while it runs: its window, the parent it ends on, the
// completion, and the observers of documents and recent folders.
class XQSourcePickerSheetController::Sheet {
public:
    ObjectRef<NSWindow*> window;
    ObjectRef<SourcePickerSheetTarget*> target;
    XQSourcePickerOutlineView* outline = nullptr;  // the window's
    ObjectRef<NSWindow*> modalParent;
    SourcePickerCompletion completion;
    std::vector<NSObject*> observers;
    // True from the moment a document reload is queued until it starts.
    bool reloadPending = false;
    // Set once by Finished. The Sheet object itself stays, so the methods that act on a running
    // sheet test this as well as fSheet.
    bool ended = false;
    // Late callbacks hold this weakly next to their plain pointer to the controller. The
    // destructor sets it to false, and once the Sheet is gone the weak pointer has expired; in
    // both cases the callback must leave the controller alone.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};


XQSourcePickerSheetController::XQSourcePickerSheetController() : fItems(ItemsForAllSearchSources()) {}

XQSourcePickerSheetController::~XQSourcePickerSheetController() {
    if (!fSheet)
        return;
    *fSheet->alive = false;
    // The observers' blocks hold a plain pointer to this controller, so they must not stay
    // registered after it.
    for (NSObject* observer : fSheet->observers)
        NSNotificationCenter::defaultCenter()->removeObserver(observer);
    if (fSheet->outline) {
        // The outline can outlive the controller if its window is retained elsewhere, so each of
        // its links back is cut.
        fSheet->outline->Detach();
        fSheet->outline->setDataSource(nullptr);
        fSheet->outline->setDelegate(nullptr);
    }
}

SourcePickerItem* XQSourcePickerSheetController::ItemMatchingLocation(CFURLRef url) const {
    for (const auto& item : fItems)
        if (SourcePickerItem* found = item->ItemMatchingLocation(url))
            return found;
    return nullptr;
}

void XQSourcePickerSheetController::AddUserItems(std::vector<CFURLRef> locations) {
    // With no locations the group is left as it was, neither ticked nor made checkable.
    SourcePickerItem* group = UserItems();
    if (!group || locations.empty())
        return;
    for (CFURLRef location : locations)
        group->AddChild(std::make_unique<SourcePickerItem>(location))->SetChecked(SourcePickerItem::kChecked);
    // ToggleRow ignores an item that cannot be checked, so the group has to become checkable for
    // the person to be able to untick it.
    group->SetCanBeChecked(true);
    group->SetChecked(SourcePickerItem::kChecked);
}

// Only ever ticks, so items that are already ticked stay so. Given a folder in the tree, a file on
// disk that is not in it and a deleted file, the first is ticked, the second is added to the
// user's items, and the third is dropped because no FSRef can be made for it.
void XQSourcePickerSheetController::ReconcileSourceList(const SourceNodeDataArray& sources) {
    std::vector<CFURLRef> collected;
    for (SInt32 i = 0; i < sources.GetCount(); ++i) {
        CFURLRef location = sources.GetItemAt(i).location;
        if (!location)
            continue;
        FSRef ref;
        if (SourcePickerItem* found = ItemMatchingLocation(location))
            found->SetChecked(SourcePickerItem::kChecked);
        else if (CFURLGetFSRef(location, &ref))
            collected.push_back(location);
    }
    AddUserItems(std::move(collected));
}

void XQSourcePickerSheetController::AddChosenLocations(CFArrayRef urls) {
    std::vector<CFURLRef> chosen;
    // A null array adds nothing. The URLs are borrowed from the array, which the caller has to
    // keep until this returns.
    for (CFIndex i = 0; urls && i < CFArrayGetCount(urls); ++i)
        chosen.push_back(static_cast<CFURLRef>(CFArrayGetValueAtIndex(urls, i)));
    AddUserItems(std::move(chosen));
}

void XQSourcePickerSheetController::CollectCheckedSources(SourceNodeDataArray& out) const {
    for (const auto& item : fItems)
        AppendCheckedPickerItems(*item, out);
}

// --- The sheet ---------------------------------------------------------------

namespace {

NSButton* AddButton(NSView* content, NSRect frame, CFStringRef title, NSControlAction action, NSObject* target) {
    auto* button = new NSButton(frame);
    button->setTitle(const_cast<NSString*>(static_cast<const NSString*>(Localized(title).Get())));
    button->setBezelStyle(NSBezelStyleRounded);
    button->setTarget(target);
    button->setAction(action);
    content->addSubview(button);
    // The content view holds the button from here on, so the returned pointer is good as long as
    // the button stays in that view.
    button->release();
    return button;
}

}  // namespace

NSWindow* XQSourcePickerSheetController::SheetWindow() const { return fSheet ? fSheet->window.Get() : nullptr; }

NSOutlineView* XQSourcePickerSheetController::Outline() const { return fSheet ? fSheet->outline : nullptr; }

// Null before Begin and for a row outside the outline, including the -1 that stands for no row.
SourcePickerItem* XQSourcePickerSheetController::ItemAtRow(long row) const {
    NSOutlineView* outline = Outline();
    auto* shown = outline && row >= 0 && row < long(outline->numberOfRows())
                      ? dynamic_cast<SourcePickerRow*>(outline->itemAtRow(NSInteger(row)))
                      : nullptr;
    return shown ? shown->item : nullptr;
}

OSStatus XQSourcePickerSheetController::Begin(const SourceNodeDataArray* sources, SourcePickerCompletion completion) {
    // fSheet stays set after the sheet has ended, so one controller serves one run and a second
    // Begin is refused.
    if (!completion || fSheet)
        return paramErr;
    // Done before the outline exists, so its first load already shows the ticked and added items.
    if (sources)
        ReconcileSourceList(*sources);
    fSheet = std::make_unique<Sheet>();
    fSheet->completion = std::move(completion);
    fSheet->target = Adopt(new SourcePickerSheetTarget(this));
    fSheet->window = Adopt(NSWindow::windowWithContentRect(NSMakeRect(0, 0, kSheetWidth, kSheetHeight),
                                                           NSWindowStyleMaskTitled));
    if (!fSheet->window)
        return memFullErr;
    auto* content = new NSView(NSMakeRect(0, 0, kSheetWidth, kSheetHeight));
    fSheet->window->setContentView(content);
    // The window keeps its content view, so the reference from new is given up. The outline,
    // column and cell below follow the same pattern.
    content->release();

    auto* outline = new XQSourcePickerOutlineView(NSMakeRect(20, 20, kSheetWidth - 40, kSheetHeight - 80), this);
    auto* column = new NSTableColumn(NSSTR("item"));
    column->setWidth(kSheetWidth - 44);
    column->setEditable(false);
    NSCell* cell = XQSourcePickerCheckBoxCell::Class()->make();
    column->setDataCell(cell);
    cell->release();
    outline->addTableColumn(column);
    column->release();
    outline->setDataSource(fSheet->target.Get());
    outline->setDelegate(fSheet->target.Get());
    content->addSubview(outline);
    outline->release();
    fSheet->outline = outline;

    // The outline covers y 20 to 300 (360 - 80 = 280 high) and the buttons 316 to 342, which
    // leaves a gap of 16. Cancel spans x 240 to 335 and OK 345 to 440, 20 short of the sheet's
    // edge.
    const CGFloat buttonsTop = kSheetHeight - 44;
    // The action gets its target back as a plain NSObject. The static_cast holds because the same
    // call passes fSheet->target, so a button with another target needs another action.
    AddButton(content, NSMakeRect(20, buttonsTop, 100, 26), CFSTR("Other…"),
              [](NSObject* target, NSObject*) { static_cast<SourcePickerSheetTarget*>(target)->ChooseOther(); },
              fSheet->target.Get());
    AddButton(content, NSMakeRect(kSheetWidth - 220, buttonsTop, 95, 26), CFSTR("Cancel"),
              [](NSObject* target, NSObject*) { static_cast<SourcePickerSheetTarget*>(target)->Cancel(); },
              fSheet->target.Get());
    AddButton(content, NSMakeRect(kSheetWidth - 115, buttonsTop, 95, 26), CFSTR("OK"),
              [](NSObject* target, NSObject*) { static_cast<SourcePickerSheetTarget*>(target)->OK(); },
              fSheet->target.Get());

    // Loading comes first: the outline can expand only rows it has already asked for, and RowFor
    // then returns those same objects.
    outline->reloadData();
    for (const auto& item : fItems)
        if (item->CountChildren() > 0)
            outline->expandItem(fSheet->target->RowFor(item.get()));
    // Space, Return and Escape work at once, without a click in the list first.
    fSheet->window->makeFirstResponder(outline);
    InstallObservers();
    return noErr;
}

OSStatus XQSourcePickerSheetController::RunModalForCWindow(CWindow* parent, const SourceNodeDataArray* sources,
                                                           SourcePickerCompletion completion) {
    if (!parent)
        return paramErr;
    if (OSStatus status = Begin(sources, std::move(completion)))
        return status;
    auto* proxy = new XQSheetProxy;  // lets itself go after the clean-up
    std::weak_ptr<bool> alive = fSheet->alive;
    proxy->beginSheet(fSheet->window.Get(), parent, [this, proxy, alive](NSInteger code) {
        // The controller may be gone by now, but the proxy is cleaned up either way.
        if (!alive.expired() && *alive.lock())
            Finished(long(code));
        proxy->cleanupAfterSheet();
    });
    // End needs this window to close the sheet; without it End would go straight to Finished and
    // leave the sheet open.
    fSheet->modalParent = ObjectRef<NSWindow*>(proxy->GetNSWindow());
    return noErr;
}

OSStatus XQSourcePickerSheetController::RunModalForWindow(NSWindow* parent, const SourceNodeDataArray* sources,
                                                          SourcePickerCompletion completion) {
    if (!parent)
        return paramErr;
    if (OSStatus status = Begin(sources, std::move(completion)))
        return status;
    fSheet->modalParent = ObjectRef<NSWindow*>(parent);
    std::weak_ptr<bool> alive = fSheet->alive;
    if (!parent->beginSheet(fSheet->window.Get(), [this, alive](NSInteger code) {
            if (!alive.expired() && *alive.lock())
                Finished(long(code));
        }))
        Finished(0);
    // Still noErr when the sheet could not begin: Finished(0) has then reported a cancel through
    // the completion, and with the entry functions that has queued the controller's deletion. An
    // error returned here would make them delete it a second time.
    return noErr;
}

void XQSourcePickerSheetController::End(long returnCode) {
    if (!fSheet || fSheet->ended)
        return;
    // The parent's callback calls Finished in turn, so ended is not set here. Without a parent, as
    // after a bare Begin, no callback would come and Finished is called directly.
    if (NSWindow* parent = fSheet->modalParent.Get())
        parent->endSheet(fSheet->window.Get(), NSInteger(returnCode));
    else
        Finished(returnCode);
}

// Finished takes 1 as the only code that means OK; any other value counts as a cancel.
void XQSourcePickerSheetController::OK() { End(1); }

void XQSourcePickerSheetController::Cancel() { End(0); }

void XQSourcePickerSheetController::Finished(long returnCode) {
    if (!fSheet || fSheet->ended)
        return;
    // Set before the completion runs, so a call to OK, Cancel or ChooseOther from within it does
    // nothing.
    fSheet->ended = true;
    RemoveObservers();
    // Moved into a local, so the function being called does not depend on the Sheet any more.
    SourcePickerCompletion completion = std::move(fSheet->completion);
    fSheet->modalParent = {};
    if (!completion)
        return;
    if (returnCode != 1) {
        // Null means cancelled. OK with nothing ticked gives an array instead, even if it is
        // empty.
        completion(nullptr);
        return;
    }
    SourceNodeDataArray result;
    CollectCheckedSources(result);
    // The array lives on this stack frame, so the completion must copy what it wants to keep.
    completion(&result);
}

void XQSourcePickerSheetController::ToggleRow(long row) {
    SourcePickerItem* item = ItemAtRow(row);
    // Mouse and Space both arrive here, so this one test keeps grey rows from changing.
    if (!item || !item->CanBeChecked())
        return;
    item->SetChecked(StateAfterClick(item->Checked()));
    if (NSOutlineView* outline = Outline())
        outline->setNeedsDisplay(true);
}

void XQSourcePickerSheetController::ReloadOutline(SourcePickerItem* expand) {
    if (!fSheet || !fSheet->outline)
        return;
    // New row objects are made after this, and what the outline knew about the old ones no longer
    // applies, so the groups are expanded again below. The group of user items is opened only when
    // it is passed as expand, as ChooseOther does to show what was added.
    fSheet->target->ForgetRows();
    fSheet->outline->reloadData();
    for (const auto& item : fItems)
        if (item->CountChildren() > 0 && (item.get() == expand || item->Kind() != kSourceNodeUserItem))
            fSheet->outline->expandItem(fSheet->target->RowFor(item.get()));
    fSheet->outline->setNeedsDisplay(true);
}

void XQSourcePickerSheetController::ChooseOther() {
    if (!fSheet || fSheet->ended)
        return;
    NSOpenPanel* panel = NSOpenPanel::openPanel();
    panel->setAllowsMultipleSelection(true);
    panel->setCanChooseFiles(true);
    panel->setCanChooseDirectories(true);
    // Refusing locations already in the tree keeps the panel from adding them a second time.
    auto chooser = std::make_shared<XQSourcePanelDelegate>([this](CFURLRef url) { return !ContainsLocation(url); });
    panel->setShouldEnableURL([chooser](CFURLRef url) { return chooser->ShouldEnableURL(url); });
    std::weak_ptr<bool> alive = fSheet->alive;
    // Held until the response arrives; the release at the end of the callback matches it, whatever
    // the answer.
    panel->retain();
    panel->beginSheetForWindowRef(fSheet->window->windowRef(), [this, panel, alive](NSOpenPanelResponse response) {
        if (response == NSModalResponseOK && !alive.expired() && *alive.lock()) {
            // These callbacks make the array retain its URLs, so each one outlives the loop pass
            // that created it.
            auto urls = Adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
            for (const std::string& path : panel->paths())
                if (auto url = Adopt(CFURLCreateFromFileSystemRepresentation(
                        nullptr, reinterpret_cast<const UInt8*>(path.data()), CFIndex(path.size()), false)))
                    CFArrayAppendValue(urls, url);
            AddChosenLocations(urls);
            ReloadOutline(UserItems());
        }
        // Drops the function that holds the chooser, whose filter points back to this controller.
        panel->setShouldEnableURL(nullptr);
        panel->release();
    });
}

// --- Following documents and recent folders ------------------------------------

void XQSourcePickerSheetController::InstallObservers() {
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    auto documents = [this](NSNotification*) { ScheduleDocumentReload(); };
    for (CFStringRef name : {kMsgMAEDocManagerRegistered, kMsgMAEDocManagerUnregistered})
        fSheet->observers.push_back(center->addObserverForName(const_cast<NSString*>(name), nullptr, documents));
    // The names compared are the very constants in this list, so comparing pointers is enough.
    // Each observer gets its own value of added when it is registered.
    for (CFStringRef name : {kMsgRecentURLAdded, kMsgRecentURLRemoved})
        fSheet->observers.push_back(center->addObserverForName(
            const_cast<NSString*>(name), nullptr, [this, added = name == kMsgRecentURLAdded](NSNotification* note) {
                RecentFolderChanged(note, added);
            }));
}

void XQSourcePickerSheetController::RemoveObservers() {
    for (NSObject* observer : fSheet->observers)
        NSNotificationCenter::defaultCenter()->removeObserver(observer);
    // Emptied so that the destructor, which walks the same list, does not remove an observer
    // again.
    fSheet->observers.clear();
}

void XQSourcePickerSheetController::ScheduleDocumentReload() {
    // Turns a burst of changes into one reload: if three documents open in the same turn, the
    // first queues it and the other two return here.
    if (!fSheet || fSheet->reloadPending)
        return;
    fSheet->reloadPending = true;
    std::weak_ptr<bool> alive = fSheet->alive;
    dispatch_async(dispatch_get_main_queue(), [this, alive] {
        if (alive.expired() || !*alive.lock())
            return;
        // Cleared before the work, so a change reported during the reload queues another one.
        fSheet->reloadPending = false;
        for (const auto& item : fItems)
            if (item->Kind() == kSourceNodeOpenWindows || item->Kind() == kSourceNodeOpenDocument)
                ReloadTextDocuments(item.get());
        ReloadOutline(nullptr);
    });
}

void XQSourcePickerSheetController::RecentFolderChanged(NSNotification* notification, bool added) {
    NSDictionary* info = notification ? notification->userInfo() : nullptr;
    NSObject* param = info ? info->objectForKey(NSSTR("param")) : nullptr;
    // The type is checked before the casts below, which check nothing themselves.
    if (!param || CFGetTypeID(param) != CFURLGetTypeID())
        return;
    auto url = static_cast<CFURLRef>(static_cast<CFTypeRef>(param));
    SourcePickerItem* recent = nullptr;
    for (const auto& item : fItems)
        if (item->Kind() == kSourceNodeFolder)
            recent = item.get();
    if (!recent)
        return;
    bool changed = false;
    if (!added) {
        changed = recent->RemoveChildrenWithLocation(url);
    } else if (!recent->ChildWithLocation(url) && CFURLHasDirectoryPath(url)) {
        recent->AddChild(std::make_unique<SourcePickerItem>(url));
        changed = true;
    }
    // Without a change there is no reload, so the outline keeps its rows as they are.
    if (!changed)
        return;
    // Removing the last folder greys the group's box, and adding the first one makes it usable
    // again.
    recent->SetCanBeChecked(recent->CountChildren() > 0);
    ReloadOutline(nullptr);
}

// --- The entry functions ----------------------------------------------------------

namespace {

// The completion that lets the controller go on the next turn, once the
// caller's completion ran (the sheet's own code is still on the stack).
SourcePickerCompletion ReleasingAfter(XQSourcePickerSheetController* controller, SourcePickerCompletion completion) {
    return [controller, completion = std::move(completion)](SourceNodeDataArray* result) {
        // The wrapper itself is never empty, so Begin accepts it even when the caller gave no
        // completion; the test is therefore made here.
        if (completion)
            completion(result);
        dispatch_async(dispatch_get_main_queue(), [controller] { delete controller; });
    };
}

}  // namespace

OSStatus RunSourcePickerSheetForCWindow(CWindow* parent, const SourceNodeDataArray* sources,
                                        SourcePickerCompletion completion) {
    auto* controller = new XQSourcePickerSheetController;
    const OSStatus status = controller->RunModalForCWindow(parent, sources, ReleasingAfter(controller, std::move(completion)));
    // An error means the sheet never began and the completion did not run, so the controller is
    // still ours to delete. After noErr the wrapped completion deletes it, and it must not be
    // touched here.
    if (status != noErr)
        delete controller;
    return status;
}

OSStatus RunSourcePickerSheetForWindow(NSWindow* parent, const SourceNodeDataArray* sources,
                                       SourcePickerCompletion completion) {
    auto* controller = new XQSourcePickerSheetController;
    const OSStatus status = controller->RunModalForWindow(parent, sources, ReleasingAfter(controller, std::move(completion)));
    // Same ownership rule as above. A parent that refuses the sheet does not count as an error
    // here; the caller hears of it as a cancel.
    if (status != noErr)
        delete controller;
    return status;
}
