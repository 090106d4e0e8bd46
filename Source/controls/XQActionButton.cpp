/*
 * Shows a menu of actions when the button is pressed. A press builds a temporary pull-down cell
 * around a copy of the current menu, lets that cell pop it up at the button's position, and then
 * discards the cell. The menu is requested afresh each time, so a delegate can change it between
 * presses. The button's own cell handles just the drawing, including the temporary image swap for
 * the pressed look.
 */
#include "controls/XQActionButton.h"

#include "AppKit/NSWindow.h"
#include "CoreFoundation/NSLog.h"
#include "controls/NSControl-XQExtensions.h"
#include "controls/NSImage-XQExtensions.h"

namespace {

NSString* const kTitleItem = NSSTR("<TITLE>");

// Puts the image and highlight back when drawing ends.
class StCellLook {
public:
    StCellLook(NSButtonCell* cell) : fCell(cell), fImage(cell->image()), fMask(cell->highlightsBy()) {
        // This reference keeps the original image alive while the cell holds the substitute.
        if (fImage)
            fImage->retain();
    }
    ~StCellLook() {
        fCell->setImage(fImage);
        fCell->setHighlightsBy(fMask);
        if (fImage)
            fImage->release();
    }
    StCellLook(const StCellLook&) = delete;
    StCellLook& operator=(const StCellLook&) = delete;

private:
    NSButtonCell* fCell;
    NSImage* fImage;
    NSCellStyleMask fMask;
};

}  // namespace

const NSCellClass* XQActionButtonCell::Class() {
    static const NSCellClass kClass = {"XQActionButtonCell", NSButtonCell::Class(), NSMakeCell<XQActionButtonCell>};
    return &kClass;
}

void XQActionButtonCell::drawWithFrame(NSRect frame, NSView* controlView) {
    // The darkened look needs all three: highlighted, borderless and with an image. Otherwise the
    // ordinary button drawing applies.
    if (!isHighlighted() || isBordered() || !image()) {
        NSButtonCell::drawWithFrame(frame, controlView);
        return;
    }
    // Must come before the two setters, since it records the values they replace. Its destructor
    // restores them after the drawing below, even if that throws.
    StCellLook look(this);
    setImage(NSImageXQExtensions::imageByApplyingTransform(image(), 2));
    setHighlightsBy(NSNoCellMask);
    NSButtonCell::drawWithFrame(frame, controlView);
}

// ---------------------------------------------------------------------------

XQActionButton::XQActionButton(NSRect frame) : NSButton(frame) {
    // While the NSButton constructor runs, a virtual call cannot reach this class's
    // controlCellClass(), so the cell is put in place here.
    NSControlXQExtensions::replaceCellWithCellOfClass(this, controlCellClass());
    setImage(actionImage());
    if (NSButtonCell* cell = buttonCell())
        cell->setImagePosition(NSImageOnly);
}

void XQActionButton::awakeFromNib() {
    if (!image())
        setImage(actionImage());
}

NSImage* XQActionButton::actionImage() {
    // The lookup runs once. A missing image is logged that one time, and later calls return the
    // remembered null.
    static NSImage* image = [] {
        NSImage* found = NSImage::imageNamed(NSSTR("Action"));
        if (!found)
            NSLog(NSSTR("Action image resource missing."));
        return found ? static_cast<NSImage*>(found->retain()) : nullptr;
    }();
    return image;
}

NSMenu* XQActionButton::noActionsMenu() {
    static NSMenu* menu = [] {
        NSString* title = NSSTR("No Actions Available");
        auto* made = new NSMenu(title);
        // With automatic enabling on, the menu would decide the item's state itself and override
        // the setEnabled call below.
        made->setAutoenablesItems(false);
        made->addItemWithTitle(title, nullptr, NSSTR(""))->setEnabled(false);
        return made;
    }();
    return menu;
}

NSMenu* XQActionButton::actionMenu() {
    // A null from the delegate is returned as it is and does not fall back to the button's menu;
    // validate() then reports false.
    if (auto* delegate = dynamic_cast<XQActionButtonDelegate*>(_delegate))
        return delegate->actionButtonWillPopUpMenu(this, menu());
    return menu();
}

NSPopUpButtonCell* XQActionButton::makePullDownCell() {
    NSMenu* shown = actionMenu();
    if (!shown)
        shown = noActionsMenu();
    auto* copy = static_cast<NSMenu*>(shown->copy());
    auto* title = new NSMenuItem(kTitleItem, nullptr, NSSTR(""));
    // A pull-down takes item 0 as its title and not as a choice, so the real actions move down by
    // one: three actions become items 1 to 3.
    copy->insertItemAtIndex(title, 0);
    title->release();
    auto* cell = new NSPopUpButtonCell(kTitleItem, true);
    cell->setMenu(copy);
    copy->release();
    NSWindow* window = this->window();
    const bool utility = window && (window->styleMask() & NSWindowStyleMaskUtilityWindow);
    cell->setFont(NSFont::systemFontOfSize(utility ? NSFont::smallSystemFontSize() : NSFont::systemFontSize()));
    return cell;
}

void XQActionButton::performClick(NSObject*) {
    if (!isEnabled())
        return;
    // A chosen action may release the button while the menu is up; this reference keeps it valid
    // for the calls that follow.
    retain();
    NSPopUpButtonCell* pullDown = makePullDownCell();
    NSRect frame = bounds();
    // For bounds at (0, 0) the menu is placed from (-3, 2), or from (-3, 0) with the small square
    // bezel.
    frame.origin.x -= 3;
    if (bezelStyle() != NSBezelStyleSmallSquare)
        frame.origin.y += 2;
    setHighlighted(true);
    pullDown->performClickWithFrame(frame, this);
    setHighlighted(false);
    pullDown->release();
    release();
}

// The menu opens on the press, without the button's usual tracking until the mouse is released.
void XQActionButton::mouseDown(NSEvent*) { performClick(this); }
