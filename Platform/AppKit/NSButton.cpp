/*
 * Implements push, switch, radio and pop-up buttons as controls that handle events and cells that
 * hold the look, state and layout. Mouse events set the cell's highlight, and a release inside the
 * button goes through performClick, which updates the state and then runs the action. Drawing goes
 * from drawRect to the cell's drawWithFrame, which paints the bezel and then the image and title.
 * A pop-up button opens its cell's menu on mouse-down instead. Cells also write their settings to
 * a keyed dictionary and read them back.
 */
#include "AppKit/NSButton.h"

#include "CoreFoundation/NSRetainedSlot.h"

#include "AppKit/NSBezierPath.h"
#include "AppKit/NSGraphicsContext.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFNumber.h"

#include <cmath>

const NSCellClass* NSButtonCell::Class() {
    // Built on the first call, which fetches the superclass's record as well, so the link does not
    // depend on the order in which source files initialise their statics.
    static const NSCellClass kClass = {"NSButtonCell", NSCell::Class(), NSMakeCell<NSButtonCell>};
    return &kClass;
}

NSButtonCell::~NSButtonCell() { NSReplaceRetained(fAlternateImage, static_cast<NSImage*>(nullptr)); }

// Derives two masks from the type: how the cell looks while pressed, and how it shows a state
// other than off. Masks held before are overwritten.
void NSButtonCell::setButtonType(NSButtonType type) {
    fType = type;
    switch (type) {
    case NSButtonTypePushOnPushOff:
    case NSButtonTypeOnOff:
        fHighlightsBy = NSChangeBackgroundCellMask | NSChangeGrayCellMask;
        fShowsStateBy = NSChangeBackgroundCellMask | NSChangeGrayCellMask;
        break;
    // These swap their contents in both cases, so the alternate image shows while pressed and
    // while the state is not off.
    case NSButtonTypeToggle:
    case NSButtonTypeSwitch:
    case NSButtonTypeRadio:
        fHighlightsBy = NSContentsCellMask;
        fShowsStateBy = NSContentsCellMask;
        break;
    // Swaps the contents while pressed but never for the state.
    case NSButtonTypeMomentaryChange:
        fHighlightsBy = NSContentsCellMask;
        fShowsStateBy = NSNoCellMask;
        break;
    case NSButtonTypeMomentaryPushIn:
        fHighlightsBy = NSPushInCellMask | NSChangeGrayCellMask;
        fShowsStateBy = NSNoCellMask;
        break;
    // Also takes type values not listed above, such as an unfamiliar number passed in.
    default:
        fHighlightsBy = NSChangeBackgroundCellMask;
        fShowsStateBy = NSNoCellMask;
        break;
    }
}

void NSButtonCell::setAlternateImage(NSImage* image) { NSReplaceRetained(fAlternateImage, image); }

void NSButtonCell::encodeWithCoder(NSMutableDictionary* coder) const {
    NSCell::encodeWithCoder(coder);
    coder->setObject(NSNumber::numberWithLong(long(fType)), NSSTR("NSButtonType"));
    coder->setObject(NSNumber::numberWithLong(long(fBezelStyle)), NSSTR("NSBezelStyle"));
    coder->setObject(NSNumber::numberWithLong(long(fShowsStateBy)), NSSTR("NSShowsStateBy"));
    coder->setObject(NSNumber::numberWithLong(long(fHighlightsBy)), NSSTR("NSHighlightsBy"));
    coder->setObject(NSNumber::numberWithLong(long(fImagePosition)), NSSTR("NSImagePosition"));
    // Left out when there is none, and initWithCoder then keeps the image it has.
    if (fAlternateImage)
        coder->setObject(fAlternateImage, NSSTR("NSAlternateImage"));
}

void NSButtonCell::initWithCoder(const NSDictionary* coder) {
    NSCell::initWithCoder(coder);
    // Answers false and leaves the value alone when the key is missing or holds something other
    // than a number, so the field keeps what it had.
    auto number = [coder](const char* key, long* value) {
        auto* found = dynamic_cast<NSNumber*>(coder->objectForKey(NSString::stringWithUTF8String(key)));
        if (found)
            *value = found->longValue();
        return found != nullptr;
    };
    long value = 0;
    // Assigned directly, not through setButtonType, which would replace the masks; those have keys
    // of their own below.
    if (number("NSButtonType", &value))
        fType = NSButtonType(value);
    if (number("NSBezelStyle", &value))
        fBezelStyle = NSBezelStyle(value);  // as archived: a subclass checks it
    if (number("NSShowsStateBy", &value))
        fShowsStateBy = NSCellStyleMask(value);
    if (number("NSHighlightsBy", &value))
        fHighlightsBy = NSCellStyleMask(value);
    if (number("NSImagePosition", &value))
        fImagePosition = NSCellImagePosition(value);
    if (auto* image = dynamic_cast<NSImage*>(coder->objectForKey(NSSTR("NSAlternateImage"))))
        setAlternateImage(image);
}

void NSButtonCell::drawWithFrame(NSRect frame, NSView* controlView) {
    if (isBordered()) {
        // The inset of half a point centres the one-point outline inside the frame: for a frame
        // from 0 to 100 the path runs from 0.5 to 99.5 and the stroke covers 0 to 100.
        NSBezierPath* bezel = NSBezierPath::bezierPathWithRoundedRect(
            NSMakeRect(frame.origin.x + 0.5, frame.origin.y + 0.5, frame.size.width - 1, frame.size.height - 1), 4,
            4);
        // A cell that highlights by its contents alone keeps the light bezel while pressed;
        // drawInteriorWithFrame shows the press by changing the image.
        const bool lit = isHighlighted() && (fHighlightsBy & (NSChangeBackgroundCellMask | NSChangeGrayCellMask));
        NSColor::colorWithCalibratedWhite(lit ? 0.75 : 0.96, 1)->set();
        bezel->fill();
        // Set after the fill, since fill and stroke both draw in the current colour.
        NSColor::colorWithCalibratedWhite(0.6, 1)->set();
        bezel->stroke();
    }
    drawInteriorWithFrame(frame, controlView);
}

void NSButtonCell::drawInteriorWithFrame(NSRect frame, NSView* controlView) {
    NSImage* shown = image();
    // Without an alternate image the plain one stays. With one, a switch that is on shows it even
    // when not pressed, while a momentary-change button shows it during the press.
    if (fAlternateImage && (((fShowsStateBy & NSContentsCellMask) && state() != NSControlStateValueOff) ||
                            ((fHighlightsBy & NSContentsCellMask) && isHighlighted())))
        shown = fAlternateImage;
    if (shown && fImagePosition != NSNoImage)
        drawImage(shown, imageRectForBounds(frame), controlView);
    if (title() && CFStringGetLength(title()) && fImagePosition != NSImageOnly)
        drawTitleInRect(title(), titleRectForBounds(frame));
}

void NSButtonCell::drawImage(NSImage* image, NSRect frame, NSView*) {
    // A disabled cell draws its image at half strength.
    if (image)
        image->drawInRect(frame, NSZeroRect, NSCompositeSourceOver, isEnabled() ? 1.0 : 0.5, true);
}

NSRect NSButtonCell::imageRectForBounds(NSRect bounds) const {
    // The plain image sets the rectangle when there is one, so switching to the alternate image
    // does not move the title; the alternate is drawn into the same rectangle.
    NSImage* shown = image() ? image() : fAlternateImage;
    if (!shown || fImagePosition == NSNoImage)
        return NSZeroRect;
    const NSSize size = shown->size();
    // Centres the image vertically, rounded down to a whole offset: a 16-point image in a height
    // of 21 starts 2 points in, not 2.5.
    const CGFloat y = bounds.origin.y + std::floor((bounds.size.height - size.height) / 2);
    if (fImagePosition == NSImageLeft)
        return NSMakeRect(bounds.origin.x + 2, y, size.width, size.height);
    if (fImagePosition == NSImageRight)
        return NSMakeRect(bounds.origin.x + bounds.size.width - 2 - size.width, y, size.width, size.height);
    return NSMakeRect(bounds.origin.x + std::floor((bounds.size.width - size.width) / 2), y, size.width,
                      size.height);
}

// Makes room for an image at the side. With an image 16 wide on the left, a title rectangle from 0
// to 100 starts at 20 and is 80 wide; with it on the right, the start stays at 0 and the width is
// again 80. The width stops at 0 when the image needs more room than there is.
NSRect NSButtonCell::titleRectForBounds(NSRect bounds) const {
    NSRect rect = NSCell::titleRectForBounds(bounds);
    const NSRect imageRect = imageRectForBounds(bounds);
    if (fImagePosition == NSImageLeft && imageRect.size.width > 0) {
        const CGFloat shift = imageRect.size.width + 4;
        rect.origin.x += shift;
        rect.size.width = std::max<CGFloat>(0, rect.size.width - shift);
    } else if (fImagePosition == NSImageRight && imageRect.size.width > 0) {
        rect.size.width = std::max<CGFloat>(0, rect.size.width - imageRect.size.width - 4);
    }
    return rect;
}

// ---------------------------------------------------------------------------

const NSCellClass* NSPopUpButtonCell::Class() {
    static const NSCellClass kClass = {"NSPopUpButtonCell", NSButtonCell::Class(), NSMakeCell<NSPopUpButtonCell>};
    return &kClass;
}

NSPopUpButtonCell::NSPopUpButtonCell(NSString* title, bool pullsDown) : fPullsDown(pullsDown) {
    if (title)
        setTitle(title);
    setBordered(true);
}

NSPopUpButtonCell::~NSPopUpButtonCell() { NSReplaceRetained(fMenu, static_cast<NSMenu*>(nullptr)); }

void NSPopUpButtonCell::setMenu(NSMenu* menu) { NSReplaceRetained(fMenu, menu); }

void NSPopUpButtonCell::encodeWithCoder(NSMutableDictionary* coder) const {
    NSButtonCell::encodeWithCoder(coder);
    coder->setObject(NSNumber::numberWithLong(fPullsDown), NSSTR("NSPullDown"));
    coder->setObject(NSNumber::numberWithLong(long(fArrowPosition)), NSSTR("NSArrowPosition"));
    coder->setObject(NSNumber::numberWithLong(long(fSelected)), NSSTR("NSSelectedIndex"));
    if (fMenu)
        coder->setObject(fMenu, NSSTR("NSMenu"));
}

void NSPopUpButtonCell::initWithCoder(const NSDictionary* coder) {
    NSButtonCell::initWithCoder(coder);
    if (auto* number = dynamic_cast<NSNumber*>(coder->objectForKey(NSSTR("NSPullDown"))))
        fPullsDown = number->longValue() != 0;
    if (auto* number = dynamic_cast<NSNumber*>(coder->objectForKey(NSSTR("NSArrowPosition"))))
        fArrowPosition = NSPopUpArrowPosition(number->longValue());
    if (auto* number = dynamic_cast<NSNumber*>(coder->objectForKey(NSSTR("NSSelectedIndex"))))
        fSelected = number->longValue();
    if (auto* menu = dynamic_cast<NSMenu*>(coder->objectForKey(NSSTR("NSMenu"))))
        setMenu(menu);
}

// A pull-down takes its title from item 0, a pop-up from the selected item. With no menu or no
// such item, the cell's own title is used.
NSString* NSPopUpButtonCell::displayedTitle() const {
    NSMenuItem* item = fMenu ? fMenu->itemAtIndex(fPullsDown ? 0 : fSelected) : nullptr;
    return item ? item->title() : title();
}

// Opens a copy of the menu at the frame's lower edge (y grows downward) and answers whether an
// item was chosen. Without a menu it answers false and does not highlight.
bool NSPopUpButtonCell::performClickWithFrame(NSRect frame, NSView* controlView) {
    if (!fMenu)
        return false;
    auto* shown = static_cast<NSMenu*>(fMenu->copy());
    // From the items Title, A and B the opened menu gets A and B. A new menu is built for this, so
    // enabling and font are set on it again.
    if (fPullsDown && shown->numberOfItems() > 0) {
        // The first item is the title, not one of the choices.
        auto* rest = new NSMenu(shown->title());
        rest->setAutoenablesItems(shown->autoenablesItems());
        rest->setFont(font());
        for (NSInteger i = 1; i < shown->numberOfItems(); ++i) {
            // A menu item belongs to one menu, so the new menu needs copies; the reference from
            // copy is released once the item has been added.
            auto* item = static_cast<NSMenuItem*>(shown->itemAtIndex(i)->copy());
            rest->addItem(item);
            item->release();
        }
        shown->release();
        shown = rest;
    }
    // The cell looks pressed for as long as the menu is being tracked.
    setHighlighted(true);
    const bool chosen = shown->popUpMenuPositioningItem(
        nullptr, NSMakePoint(frame.origin.x, frame.origin.y + frame.size.height), controlView);
    setHighlighted(false);
    shown->release();
    return chosen;
}

void NSPopUpButtonCell::drawInteriorWithFrame(NSRect frame, NSView*) {
    if (NSString* shown = displayedTitle())
        drawTitleInRect(shown, titleRectForBounds(frame));
}

// ---------------------------------------------------------------------------

NSButton::NSButton(NSRect frame) : NSControl(frame) { updateTrackingAreas(); }

NSButton::~NSButton() {
    NSReplaceRetained(fMenu, static_cast<NSMenu*>(nullptr));
    NSReplaceRetained(fTrackingArea, static_cast<NSTrackingArea*>(nullptr));
}

void NSButton::setButtonType(NSButtonType type) {
    if (NSButtonCell* c = buttonCell())
        c->setButtonType(type);
}

NSButtonType NSButton::buttonType() const {
    NSButtonCell* c = buttonCell();
    // A cell of another kind counts as momentary, so performClick leaves its state alone.
    return c ? c->buttonType() : NSButtonTypeMomentaryLight;
}

void NSButton::setState(NSControlStateValue state) {
    cell()->setState(state);
    setNeedsDisplay(true);
}

void NSButton::setTitle(NSString* title) {
    cell()->setTitle(title);
    setNeedsDisplay(true);
}

void NSButton::setImage(NSImage* image) {
    cell()->setImage(image);
    setNeedsDisplay(true);
}

NSBezelStyle NSButton::bezelStyle() const {
    NSButtonCell* c = buttonCell();
    return c ? c->bezelStyle() : NSBezelStyleRounded;
}

void NSButton::setBezelStyle(NSBezelStyle style) {
    if (NSButtonCell* c = buttonCell())
        c->setBezelStyle(style);
    setNeedsDisplay(true);
}

void NSButton::setMenu(NSMenu* menu) { NSReplaceRetained(fMenu, menu); }

// The state changes before the action runs, so the action reads the new one. A radio button goes
// on and stays on when clicked again; the switching types go off from on, and on from anything
// else. Other types run the action with their state unchanged.
void NSButton::performClick(NSObject*) {
    const NSButtonType type = buttonType();
    if (type == NSButtonTypeRadio)
        cell()->setState(NSControlStateValueOn);
    else if (type == NSButtonTypeSwitch || type == NSButtonTypePushOnPushOff || type == NSButtonTypeToggle ||
             type == NSButtonTypeOnOff)
        cell()->setState(state() == NSControlStateValueOn ? NSControlStateValueOff : NSControlStateValueOn);
    setNeedsDisplay(true);
    if (fAction)
        fAction(fTarget, this);
}

void NSButton::setHighlighted(bool flag) {
    // Dragging calls this for each movement, so an unchanged highlight returns before asking for a
    // redraw.
    if (cell()->isHighlighted() == flag)
        return;
    cell()->setHighlighted(flag);
    setNeedsDisplay(true);
}

bool NSButton::Inside(NSEvent* event) const {
    // The null view stands for window coordinates, in which the event gives its location.
    return NSPointInRect(convertPointFromView(event->locationInWindow(), nullptr), bounds());
}

void NSButton::mouseDown(NSEvent*) {
    if (isEnabled())
        setHighlighted(true);
}

// The highlight follows the pointer out of the button and back in, showing whether a release now
// would count as a click.
void NSButton::mouseDragged(NSEvent* event) {
    if (isEnabled())
        setHighlighted(Inside(event));
}

void NSButton::mouseUp(NSEvent* event) {
    if (!isEnabled())
        return;
    // Ends the highlight before the action, so the button is not left looking pressed if the
    // action takes long or opens a dialog.
    setHighlighted(false);
    if (Inside(event)) {
        // The action may drop the last outside reference to this button, so one is held until
        // performClick has returned.
        retain();
        performClick(this);
        release();
    }
}

void NSButton::mouseEntered(NSEvent* event) {
    if (NSButtonCell* c = buttonCell())
        c->mouseEntered(event);
}

void NSButton::mouseExited(NSEvent* event) {
    if (NSButtonCell* c = buttonCell())
        c->mouseExited(event);
}

// Replaces the tracking area with one for the current bounds. The old area leaves the view before
// its reference is dropped, and the new one is stored directly because new already gives the
// reference kept here.
void NSButton::updateTrackingAreas() {
    if (fTrackingArea)
        removeTrackingArea(fTrackingArea);
    NSReplaceRetained(fTrackingArea, static_cast<NSTrackingArea*>(nullptr));
    fTrackingArea = new NSTrackingArea(bounds(), NSTrackingMouseEnteredAndExited | NSTrackingActiveAlways, this);
    addTrackingArea(fTrackingArea);
}

void NSButton::drawRect(NSRect) {
    // The cell is told its view before it draws; a cell of another kind is drawn without being
    // told.
    if (NSButtonCell* c = buttonCell())
        c->setControlView(this);
    cell()->drawWithFrame(bounds(), this);
}

// ---------------------------------------------------------------------------

NSPopUpButton::NSPopUpButton(NSRect frame, bool pullsDown) : NSButton(frame) {
    if (NSPopUpButtonCell* c = popUpCell())
        c->setPullsDown(pullsDown);
}

void NSPopUpButton::mouseDown(NSEvent*) {
    if (!isEnabled())
        return;
    // Held because a choice in the menu may release this button while performClickWithFrame is
    // still running.
    retain();
    if (NSPopUpButtonCell* c = popUpCell())
        c->performClickWithFrame(bounds(), this);
    // Redraws afterwards, since the displayed title comes from the menu and may have changed.
    setNeedsDisplay(true);
    release();
}
