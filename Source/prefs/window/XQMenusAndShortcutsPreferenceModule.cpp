/*
 * Lets the user hide menus and commands and change their shortcuts, working on a tree of entries
 * that the installed services build and store. MenusPane lays out the controls and hands them to
 * the module, whose click handlers change the tree and then redraw from it through reloadViews.
 * CommandListView keeps no commands of its own: it asks the module for the rows at each click and
 * draw, and passes clicks back by row number. Hidden states go out through a delayed save,
 * shortcuts at once through XQHotkeyTextView. Pointers to entries last only until the tree is
 * replaced.
 */
#include "prefs/window/XQMenusAndShortcutsPreferenceModule.h"

#include "AppKit/NSBezierPath.h"
#include "AppKit/NSGraphicsContext.h"
#include "AppKit/NSMenu.h"
#include "AppKit/NSTextField.h"
#include "AppKit/NSWindow.h"
#include "Dispatch/Dispatch.h"
#include "Graphics/NSColor.h"
#include "Graphics/NSFont.h"
#include "prefs/window/PreferencePanes.h"

#include <algorithm>

namespace {

// Built on first use, so SetMenuShortcutsServices works however early it is called. Until then
// each function pointer is null, which is why callers test a pointer before calling it.
XQMenuShortcutsServices& Services() {
    static XQMenuShortcutsServices services;
    return services;
}

constexpr UniChar kEnter = 3, kLineFeed = 10, kReturn = 13, kEscape = 27, kDelete = 127, kBackspace = 8;
constexpr unsigned short kMacDeleteKey = 51;
constexpr CGFloat kRowHeight = 20, kCheckX = 8, kCheckSide = 13, kTitleX = 30, kShortcutWidth = 130;

// The entry itself is set even when disabled; the callers check that first. A disabled child is
// skipped with its whole subtree, so its hidden state survives hiding and showing the menu around
// it.
void SetHiddenDeep(XQShortcutEntry& entry, bool hidden) {
    entry.hidden = hidden;
    for (XQShortcutEntry& child : entry.children)
        if (!child.disabled)
            SetHiddenDeep(child, hidden);
}

// Parents come before their children: a menu holding A (with A1 and A2) and B gives A, A1, A2, B.
// The menu itself is not a row. The pointers lead into the children vectors, so they dangle once
// the tree is replaced.
void CollectRows(XQShortcutEntry& entry, std::vector<XQShortcutEntry*>* rows) {
    for (XQShortcutEntry& child : entry.children) {
        rows->push_back(&child);
        CollectRows(child, rows);
    }
}

NSString* Text(const std::string& text) { return NSString::stringWithUTF8String(text.c_str()); }

// Takes the values of stateForItem: 0 leaves the box empty, a negative state draws a dash, a
// positive one a filled square. In a box of side 13 the dash is 7 wide and 2 high, and the square
// is 7 by 7.
void DrawCheck(NSRect box, int state, bool enabled) {
    NSBezierPath* outline = NSBezierPath::bezierPathWithRoundedRect(box, 2, 2);
    NSColor::whiteColor()->set();
    outline->fill();
    NSColor::colorWithCalibratedWhite(enabled ? 0.45 : 0.75, 1)->set();
    outline->stroke();
    if (state == 0)
        return;
    NSColor::colorWithCalibratedWhite(enabled ? 0.15 : 0.6, 1)->set();
    if (state < 0)
        NSRectFill(NSMakeRect(box.origin.x + 3, box.origin.y + box.size.height / 2 - 1, box.size.width - 6, 2));
    else
        NSRectFill(CGRectInset(box, 3, 3));
}

// The cell truncates a long text at its end, so a title cannot run into the shortcut column beside
// it.
void DrawText(NSView* view, NSString* text, NSRect frame, NSColor* color) {
    auto cell = Adopt<NSCell*>(new NSTextFieldCell);
    cell->setTitle(text);
    cell->setFont(NSFont::systemFontOfSize(12));
    cell->setTextColor(color);
    cell->setLineBreakMode(NSLineBreakByTruncatingTail);
    cell->drawWithFrame(frame, view);
}

// The commands of the selected menu, a row each: check box, title, shortcut.
class CommandListView : public NSView {
public:
    CommandListView(NSRect frame, XQMenusAndShortcutsPreferenceModule* module) : NSView(frame), fModule(module) {}
    const char* className() const override { return "CommandListView"; }

    // Rows are placed in scrolled coordinates: with an offset of 30, row 3 starts at 3 * 20 - 30 =
    // 30. The check box and shortcut rectangles build on this one, so they scroll along.
    NSRect rectOfRow(size_t row) const {
        return NSMakeRect(0, CGFloat(row) * kRowHeight - fOffset, bounds().size.width, kRowHeight);
    }
    // In a list 520 wide the column starts at 520 - 130 - 4 = 386. Hit testing, drawing and the
    // frame of the hotkey field share this rectangle, so the three line up.
    NSRect shortcutRectOfRow(size_t row) const {
        const NSRect rect = rectOfRow(row);
        return NSMakeRect(rect.size.width - kShortcutWidth - 4, rect.origin.y + 1, kShortcutWidth, kRowHeight - 2);
    }
    NSRect checkRectOfRow(size_t row) const {
        const NSRect rect = rectOfRow(row);
        return NSMakeRect(kCheckX, rect.origin.y + (kRowHeight - kCheckSide) / 2, kCheckSide, kCheckSide);
    }
    void resetScroll() { fOffset = 0; }

    // Adding the offset undoes the scrolling: with an offset of 30, a click at 45 gives 75 / 20,
    // which is row 3. A click on the title, between the check box and shortcut columns, does
    // nothing.
    void mouseDown(NSEvent* event) override {
        const NSPoint at = convertPointFromView(event->locationInWindow(), nullptr);
        const CGFloat y = at.y + fOffset;
        // Without this test -10 / 20 would truncate to row 0, and a y of -20 or less has no
        // defined conversion to size_t.
        if (y < 0)
            return;
        const size_t row = size_t(y / kRowHeight);
        if (row >= fModule->commandRows().size())
            return;
        if (at.x < kTitleX)
            fModule->toggleCommand(row);
        else if (at.x >= shortcutRectOfRow(row).origin.x)
            fModule->beginEditingShortcut(row);
    }
    void scrollWheel(NSEvent* event) override {
        const CGFloat content = CGFloat(fModule->commandRows().size()) * kRowHeight;
        // The offset stays between 0 and the part that does not fit: 30 rows need 600, so a list
        // 340 high scrolls by at most 260. The inner max gives 0 for a short list, since
        // std::clamp needs an upper bound no lower than the lower one.
        fOffset = std::clamp<CGFloat>(fOffset - event->deltaY() * kRowHeight, 0,
                                      std::max<CGFloat>(0, content - bounds().size.height));
        // The hotkey field was placed for the old offset and would stay put while its row moves
        // away.
        fModule->endEditing();
        setNeedsDisplay(true);
    }
    void drawRect(NSRect) override {
        NSColor::whiteColor()->set();
        NSRectFill(bounds());
        const auto rows = fModule->commandRows();
        for (size_t i = 0; i < rows.size(); ++i) {
            const NSRect rect = rectOfRow(i);
            // Rows wholly above or below the view are skipped; a partly visible one is still
            // drawn.
            if (rect.origin.y + rect.size.height < 0 || rect.origin.y > bounds().size.height)
                continue;
            if (i % 2)
                NSColor::colorWithCalibratedWhite(0.96, 1)->set(), NSRectFill(rect);
            const XQShortcutEntry& entry = *rows[i];
            DrawCheck(checkRectOfRow(i), XQMenusAndShortcutsPreferenceModule::stateForItem(entry), !entry.disabled);
            // At a width of 520 the title ends at 520 - 130 - 8 = 382, short of the shortcut
            // column at 386.
            DrawText(this, Text(entry.title),
                     NSMakeRect(kTitleX, rect.origin.y + 2, rect.size.width - kTitleX - kShortcutWidth - 8, kRowHeight - 2),
                     NSColor::blackColor());
            // Rows with children show no shortcut, matching beginEditingShortcut, which refuses
            // them. The row being edited is left to the hotkey field lying on top of it.
            if (entry.children.empty() && NSInteger(i) != fModule->rowBeingEdited()) {
                const bool none = entry.shortcut.empty();
                DrawText(this, none ? NSSTR("none") : Text(entry.shortcut), shortcutRectOfRow(i),
                         none ? NSColor::colorWithCalibratedWhite(0.833, 1)
                              : NSColor::colorWithCalibratedWhite(entry.hidden ? 0.6 : 0, 1));
            }
        }
        NSColor::colorWithCalibratedWhite(0.6, 1)->set();
        NSBezierPath::bezierPathWithRect(CGRectInset(bounds(), 0.5, 0.5))->stroke();
    }

protected:
    ~CommandListView() override = default;

private:
    XQMenusAndShortcutsPreferenceModule* fModule;  // owns the pane
    CGFloat fOffset = 0;
};

}  // namespace

// Copies the whole table. A module reads the tree in its constructor, so a buildTree installed
// after that takes effect only at the next reloadShortcuts.
void SetMenuShortcutsServices(const XQMenuShortcutsServices& services) { Services() = services; }
const XQMenuShortcutsServices& MenuShortcutsServices() { return Services(); }

// --- The hotkey field ----------------------------------------------------------------

void XQHotkeyTextView::setKeystrokeRecord(const XQKeystroke& keystroke, UInt32 command, NSString* title) {
    fKeystroke = keystroke;
    fCommand = command;
    fTitle = title;
    // An empty keystroke or a missing displayString gives an empty string, which the list draws as
    // "none".
    fShortcut = keystroke.IsEmpty() || !Services().displayString ? std::string() : Services().displayString(keystroke);
    setNeedsDisplay(true);
}

// Returns false when no shortcut can be made of the key, or when this view is not the first
// responder of the key window. True means the key was used up, even if assign refused it and the
// old shortcut stays.
bool XQHotkeyTextView::takeKeystroke(NSEvent* event) {
    NSString* characters = event->charactersIgnoringModifiers();
    const UniChar character = characters && characters->length() > 0 ? characters->characterAtIndex(0) : 0;
    XQKeystroke keystroke;
    if (!Services().keystrokeFromKey ||
        !Services().keystrokeFromKey(event->keyCode(), character, UInt32(event->modifierFlags()), &keystroke))
        return false;
    if (!window() || !window()->isKeyWindow() || window()->firstResponder() != this)
        return false;
    // Stays set while assign may be asking the user and while the callback runs, for
    // isConfirmingReassign to report.
    fConfirmingReassign = true;
    bool conflicted = false;
    retain();  // the callback may end editing
    if (Services().assign && Services().assign(fCommand, fTitle.Get(), keystroke, &conflicted)) {
        // The record is updated before the callback, because the module's callback copies
        // shortcut() into the edited entry.
        setKeystrokeRecord(keystroke, fCommand, fTitle.Get());
        if (fChanged)
            fChanged(keystroke, conflicted);
    }
    fConfirmingReassign = false;
    release();
    return true;
}

void XQHotkeyTextView::keyDown(NSEvent* event) {
    NSString* characters = event->charactersIgnoringModifiers();
    const UniChar character = characters && characters->length() > 0 ? characters->characterAtIndex(0) : 0;
    const bool plain = (event->modifierFlags() & 0x1900) == 0;  // no Command, Option or Control
    // With Command, Option or Control held, these keys go on to takeKeystroke and can be tried as
    // shortcuts.
    if (plain && (character == kEnter || character == kLineFeed || character == kReturn || character == kEscape)) {
        if (fEnd)
            fEnd();
        return;
    }
    if (plain && (character == kDelete || character == kBackspace || event->keyCode() == kMacDeleteKey)) {
        // With no character in the record there is nothing to remove, but the key is still
        // swallowed.
        if (fKeystroke.character != 0) {
            if (Services().remove)
                Services().remove(fKeystroke);
            // Cleared before the callback, which then finds shortcut() empty and stores that in
            // the entry.
            fKeystroke = XQKeystroke();
            fShortcut.clear();
            setNeedsDisplay(true);
            if (fChanged)
                fChanged(fKeystroke, false);
        }
        return;
    }
    takeKeystroke(event);
}

void XQHotkeyTextView::drawRect(NSRect) {
    NSColor::whiteColor()->set();
    NSRectFill(bounds());
    NSColor::colorWithCalibratedRed(0.25, 0.45, 0.85, 1)->set();
    NSBezierPath::bezierPathWithRect(CGRectInset(bounds(), 0.5, 0.5))->stroke();
    DrawText(this, Text(fShortcut), CGRectInset(bounds(), 2, 0), NSColor::blackColor());
}

// --- The module ------------------------------------------------------------------------

XQPreferenceModule* MakeMenusModule(NSDictionary* configuration) {
    // The constructor is protected; this function reaches it as a friend and gives the class
    // record a plain function to point to.
    return new XQMenusAndShortcutsPreferenceModule(configuration);
}

const XQPreferenceModuleClass& XQMenusAndShortcutsPreferenceModule::Class() {
    static const XQPreferenceModuleClass kClass = {"XQMenusAndShortcutsPreferenceModule", nullptr, nullptr,
                                                   MakeMenusModule};
    return kClass;
}

XQMenusAndShortcutsPreferenceModule::XQMenusAndShortcutsPreferenceModule(NSDictionary* configuration)
    : XQPreferenceModule(Class(), configuration) {
    if (Services().buildTree)
        fRootMenus = Services().buildTree();
}

XQMenusAndShortcutsPreferenceModule::~XQMenusAndShortcutsPreferenceModule() {
    if (hasPendingSave() && Services().saveHidden)
        Services().saveHidden(fRootMenus);  // the last clicks are not lost with the window
    // Gives up the reference that beginEditingShortcut kept from new.
    if (fHotkeyView)
        fHotkeyView->release();
}

// Looks at direct children only. A shown menu with one of its three commands hidden gives -1; a
// hidden menu gives 0 whatever its children are.
int XQMenusAndShortcutsPreferenceModule::stateForItem(const XQShortcutEntry& entry) {
    if (entry.hidden)
        return 0;
    for (const XQShortcutEntry& child : entry.children)
        if (child.hidden)
            return -1;
    return 1;
}

XQShortcutEntry* XQMenusAndShortcutsPreferenceModule::selectedMenuEntry() {
    if (fRootMenus.empty())
        return nullptr;
    // An index out of range falls back to the first menu, as when 5 is still selected after a
    // rebuild that gives four menus.
    const NSInteger index = fSelectedMenu >= 0 && fSelectedMenu < NSInteger(fRootMenus.size()) ? fSelectedMenu : 0;
    return &fRootMenus[size_t(index)];
}

// Built afresh at each call, so callers keep a row number between events, not a pointer.
std::vector<XQShortcutEntry*> XQMenusAndShortcutsPreferenceModule::commandRows() {
    std::vector<XQShortcutEntry*> rows;
    if (XQShortcutEntry* menu = selectedMenuEntry())
        CollectRows(*menu, &rows);
    return rows;
}

void XQMenusAndShortcutsPreferenceModule::selectMenu(NSInteger index) {
    // The row being edited is an index into the old menu's rows, so editing ends before the
    // selection changes.
    endEditing();
    fSelectedMenu = index;
    if (fList)
        static_cast<CommandListView*>(fList)->resetScroll();
    reloadViews();
}

void XQMenusAndShortcutsPreferenceModule::toggleMenu() {
    XQShortcutEntry* menu = selectedMenuEntry();
    if (!menu || menu->disabled)
        return;
    // A mixed menu is not itself hidden, so a click on it hides it along with its commands.
    SetHiddenDeep(*menu, !menu->hidden);
    scheduleSave();
    reloadViews();
}

void XQMenusAndShortcutsPreferenceModule::toggleCommand(size_t row) {
    auto rows = commandRows();
    if (row >= rows.size() || rows[row]->disabled)
        return;
    XQShortcutEntry& entry = *rows[row];
    const bool wasHidden = entry.hidden;
    // Showing a command clears only the menu's own flag, so the other commands stay as they were:
    // one click in a hidden menu of three hidden commands takes the menu from state 0 to -1.
    entry.hidden = !wasHidden;
    // A shown command never sits in a hidden menu.
    if (wasHidden)
        if (XQShortcutEntry* menu = selectedMenuEntry())
            menu->hidden = false;
    // Carries the new state down when the row is a submenu.
    SetHiddenDeep(entry, entry.hidden);
    scheduleSave();
    reloadViews();
}

void XQMenusAndShortcutsPreferenceModule::beginEditingShortcut(size_t row) {
    auto rows = commandRows();
    if (row >= rows.size() || !rows[row]->children.empty() || !fList || !fList->window())
        return;
    // Closes an edit in another row first. The pointers in rows stay valid, since endEditing
    // leaves the tree alone.
    endEditing();
    if (!fHotkeyView)
        fHotkeyView = new XQHotkeyTextView(NSZeroRect);  // kept (+1) for the module
    XQShortcutEntry& entry = *rows[row];
    fRowBeingEdited = NSInteger(row);
    fHotkeyView->setFrame(static_cast<CommandListView*>(fList)->shortcutRectOfRow(row));
    fHotkeyView->setKeystrokeRecord(entry.keystroke, entry.command, Text(entry.title));
    // The entry is found again by row number instead of being captured, because a reload may
    // replace the tree while the field is up.
    fHotkeyView->setShortcutChangedCallback([this](const XQKeystroke& keystroke, bool wasConflicted) {
        auto current = commandRows();
        if (fRowBeingEdited >= 0 && size_t(fRowBeingEdited) < current.size()) {
            XQShortcutEntry& edited = *current[size_t(fRowBeingEdited)];
            edited.keystroke = keystroke;
            edited.shortcut = fHotkeyView->shortcut();
        }
        const NSInteger row = fRowBeingEdited;
        // Editing ends before any reload, as a rebuilt tree could give the same row number to
        // another command.
        endEditing();
        if (wasConflicted) {
            reloadShortcuts();  // another command lost its shortcut
            (void)row;
        }
        reloadViews();
    });
    fHotkeyView->setEndEditing([this] {
        endEditing();
        reloadViews();
    });
    fList->addSubview(fHotkeyView);
    fList->window()->makeFirstResponder(fHotkeyView);
    fList->setNeedsDisplay(true);
}

void XQMenusAndShortcutsPreferenceModule::endEditing() {
    if (fRowBeingEdited < 0 || !fHotkeyView)
        return;
    // Reset first, so that a call coming back here during the responder change returns at once.
    fRowBeingEdited = -1;
    NSWindow* window = fHotkeyView->window();
    // Focus is given up while the view is still in its window, so the window is not left with a
    // removed view as first responder.
    if (window && window->firstResponder() == fHotkeyView)
        window->makeFirstResponder(nullptr);
    fHotkeyView->removeFromSuperview();
    if (fList)
        fList->setNeedsDisplay(true);
}

void XQMenusAndShortcutsPreferenceModule::reloadShortcuts() {
    // Pointers from commandRows and selectedMenuEntry are invalid after this assignment. The
    // selection survives because it is an index.
    if (Services().buildTree)
        fRootMenus = Services().buildTree();
    reloadViews();
}

// Each call starts its own timer, and only the block with the newest number saves. Three quick
// clicks get 1, 2 and 3: the first two blocks find 3 and return, and the third saves all the
// changes together.
void XQMenusAndShortcutsPreferenceModule::scheduleSave() {
    const unsigned generation = ++fSaveGeneration;
    // Keeps the module alive until the block has run; the release there balances it.
    retain();
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, 100 * 1000 * 1000), dispatch_get_main_queue(), [this, generation] {
        delayedSave(generation);
        release();
    });
}

void XQMenusAndShortcutsPreferenceModule::delayedSave(unsigned generation) {
    if (generation != fSaveGeneration)
        return;  // a later click saves
    // Makes hasPendingSave false, so the destructor does not save the same state again.
    fSavedGeneration = generation;
    if (Services().saveHidden)
        Services().saveHidden(fRootMenus);
    reloadViews();
}

void XQMenusAndShortcutsPreferenceModule::didConfirmReset() {
    endEditing();
    // With 4 saved and click 5 waiting, the counter goes back to 4: hasPendingSave turns false and
    // the waiting block's number no longer matches.
    fSaveGeneration = fSavedGeneration;  // pending clicks are discarded with everything else
    if (Services().restoreDefaults)
        Services().restoreDefaults();
    reloadShortcuts();
}

void XQMenusAndShortcutsPreferenceModule::viewDidLoad() { reloadViews(); }

void XQMenusAndShortcutsPreferenceModule::reloadViews() {
    if (fMenusPopUp) {
        auto menu = Adopt(new NSMenu(NSSTR("Menus")));
        menu->setAutoenablesItems(false);
        for (size_t i = 0; i < fRootMenus.size(); ++i) {
            auto item = Adopt(new NSMenuItem(Text(fRootMenus[i].title), [](NSObject* target, NSObject* sender) {
                static_cast<XQMenusAndShortcutsPreferenceModule*>(target)->selectMenu(
                    static_cast<NSMenuItem*>(sender)->tag());
            }));
            // The tag carries the menu's index to the action, which passes it to selectMenu.
            item->setTag(NSInteger(i));
            item->setTarget(this);
            menu->addItem(item.Get());
        }
        fMenusPopUp->popUpCell()->setMenu(menu.Get());
        fMenusPopUp->popUpCell()->selectItemAtIndex(fSelectedMenu);
        fMenusPopUp->setNeedsDisplay(true);
    }
    if (fMenuCheck) {
        XQShortcutEntry* menu = selectedMenuEntry();
        const int state = menu ? stateForItem(*menu) : 0;
        fMenuCheck->setState(state < 0 ? NSControlStateValueMixed : state ? NSControlStateValueOn : NSControlStateValueOff);
        fMenuCheck->setEnabled(menu && !menu->disabled);
    }
    if (fList)
        fList->setNeedsDisplay(true);
}

// --- The pane ------------------------------------------------------------------------------

namespace {

// Only creates and places the controls; the pop-up's items and the check box state come from
// reloadViews. Positions count downwards: the list covers 56 to 396, the hint starts at 402 and
// the bottom buttons at 428.
class MenusPane : public NSView {
public:
    explicit MenusPane(XQMenusAndShortcutsPreferenceModule* module) : NSView(NSMakeRect(0, 0, 560, 470)) {
        auto label = Adopt(NSTextField::labelWithString(NSSTR("Menu:"), NSMakeRect(20, 23, 50, 22)));
        addSubview(label.Get());
        auto popUp = Adopt(new NSPopUpButton(NSMakeRect(70, 20, 220, 24), false));
        popUp->setIdentifier(NSSTR("MenusPopUp"));
        addSubview(popUp.Get());
        auto check = Adopt(new NSButton(NSMakeRect(310, 20, 230, 24)));
        check->setButtonType(NSButtonTypeSwitch);
        check->setTitle(NSSTR("Show this menu"));
        check->setIdentifier(NSSTR("MenuShown"));
        check->setTarget(module);
        check->setAction([](NSObject* target, NSObject*) {
            static_cast<XQMenusAndShortcutsPreferenceModule*>(target)->toggleMenu();
        });
        addSubview(check.Get());
        auto list = Adopt(new CommandListView(NSMakeRect(20, 56, 520, 340), module));
        list->setIdentifier(NSSTR("Commands"));
        addSubview(list.Get());
        auto hint = Adopt(NSTextField::labelWithString(
            NSSTR("Click a shortcut, then press the new keys. Delete removes it, Escape keeps it."),
            NSMakeRect(20, 402, 520, 20)));
        addSubview(hint.Get());
        auto restore = Adopt(new NSButton(NSMakeRect(400, 428, 140, 26)));
        restore->setTitle(NSSTR("Restore Defaults"));
        restore->setBezelStyle(NSBezelStyleRounded);
        restore->cell()->setBordered(true);
        restore->setTarget(module);
        restore->setAction([](NSObject* target, NSObject*) {
            static_cast<XQPreferenceModule*>(target)->resetToModuleDefaults();
        });
        addSubview(restore.Get());
        AddModuleHelpButton(this, module, NSMakePoint(20, 428));
        // The module keeps these as plain pointers without a reference of its own, so they are
        // good only while the pane holds its subviews.
        module->setViews(popUp.Get(), check.Get(), list.Get());
    }
    const char* className() const override { return "MenusPane"; }
    void drawRect(NSRect) override {
        NSColor::colorWithCalibratedWhite(0.93, 1)->set();
        NSRectFill(bounds());
    }

protected:
    ~MenusPane() override = default;
};

}  // namespace

// A null module or one of another class gives no pane, because the dynamic_cast then yields null.
NSView* XQMenusAndShortcutsPreferenceModule::BuildPane(XQPreferenceModule* module) {
    auto* menus = dynamic_cast<XQMenusAndShortcutsPreferenceModule*>(module);
    return menus ? new MenusPane(menus) : nullptr;
}
