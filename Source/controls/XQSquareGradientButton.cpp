/*
 * Paints square buttons and pop-ups from grey gradients instead of the system bezel. A style
 * object supplies gradients and colours, a cell supplies state, and one static painter combines
 * them for both cell classes before the cell draws its interior on top. A button cell holds its
 * own immutable style, while the pop-up cell asks for a default style at each draw. Buttons from
 * an archive first receive a plain cell, which is then remade as the button's own cell class.
 */
#include "controls/XQSquareGradientButton.h"

#include "AppKit/NSGraphicsContext.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/NSLog.h"
#include "controls/NSControl-XQExtensions.h"

#include <cmath>

namespace {

ObjectRef<NSGradient*> Gradient(CGFloat from, CGFloat to) {
    return Adopt(new NSGradient(NSColor::colorWithCalibratedWhite(from, 1.0), NSColor::colorWithCalibratedWhite(to, 1.0)));
}

// Null gives an empty reference. copy() returns an owned reference, which Adopt takes over without
// another retain; for an immutable style that is the same object, not a duplicate.
template <class T> ObjectRef<T*> CopyOf(T* object) {
    return object ? Adopt(static_cast<T*>(object->copy())) : ObjectRef<T*>();
}

// An equal value leaves the held object in place, so its pointer stays the same for the getters.
// Null empties the slot.
template <class T> void SetCopyIfDifferent(ObjectRef<T*>& slot, T* value) {
    if (slot.Get() == value || (slot.Get() && value && slot->isEqual(value)))
        return;
    slot = CopyOf(value);
}

// An archive must carry the bezel its cell class draws with; another is
// logged (the cell's common set-up puts the right one back).
void CheckArchivedBezel(const NSDictionary* coder, NSBezelStyle expected) {
    // A missing entry, or one that is not a number, passes without a log.
    auto* number = dynamic_cast<NSNumber*>(coder->objectForKey(NSSTR("NSBezelStyle")));
    if (number && number->longValue() != long(expected))
        NSLog(NSSTR("Wrong bezel style configured in nib or sent to initializer."));
}

// A bezel other than the class's is logged and refused.
bool AcceptsBezel(NSBezelStyle style, NSBezelStyle expected, NSString* complaint) {
    if (style == expected)
        return true;
    NSLog(complaint);
    return false;
}

}  // namespace

XQSquareGradientButtonStyle::XQSquareGradientButtonStyle()
    : _backgroundGradient(Gradient(0.78, 0.99)),
      _pushedBackgroundGradient(Gradient(0.83, 0.62)),
      _pushedBorderGradient(Gradient(0.45, 0.35)),
      _borderColor(NSColor::colorWithCalibratedWhite(0.55, 1.0)),
      _pushedBorderColor(NSColor::colorWithCalibratedWhite(0.45, 1.0)),
      _disabledBorderColor(NSColor::colorWithCalibratedWhite(0.65, 1.0)) {}

// Each call builds a new object that lives only until the pool drains, so a caller that wants to
// keep it must retain or copy it.
XQSquareGradientButtonStyle* XQSquareGradientButtonStyle::defaultSquareGradientButtonStyle() {
    return static_cast<XQSquareGradientButtonStyle*>((new XQSquareGradientButtonStyle)->autorelease());
}

// Replaces the defaults that the target's constructor has just set. A field added to the style has
// to be added here too, or copies will carry its default.
void XQSquareGradientButtonStyle::copyInto(XQSquareGradientButtonStyle* style) const {
    style->_backgroundGradient = CopyOf(_backgroundGradient.Get());
    style->_pushedBackgroundGradient = CopyOf(_pushedBackgroundGradient.Get());
    style->_pushedBorderGradient = CopyOf(_pushedBorderGradient.Get());
    style->_borderColor = CopyOf(_borderColor.Get());
    style->_pushedBorderColor = CopyOf(_pushedBorderColor.Get());
    style->_disabledBorderColor = CopyOf(_disabledBorderColor.Get());
    style->_cornerRadius = _cornerRadius;
}

// Sharing works because the immutable class has no setters. A mutable style is copied into the
// base class, so the result reports itself immutable and later copies of it merely retain it.
NSObject* XQSquareGradientButtonStyle::copy() const {
    if (!isMutable())
        return retain();
    auto* style = new XQSquareGradientButtonStyle;
    copyInto(style);
    return style;
}

NSObject* XQSquareGradientButtonStyle::mutableCopy() const {
    auto* style = new XQMutableSquareGradientButtonStyle;
    copyInto(style);
    return style;
}

void XQMutableSquareGradientButtonStyle::setBackgroundGradient(NSGradient* g) { SetCopyIfDifferent(_backgroundGradient, g); }
void XQMutableSquareGradientButtonStyle::setPushedBackgroundGradient(NSGradient* g) {
    SetCopyIfDifferent(_pushedBackgroundGradient, g);
}
void XQMutableSquareGradientButtonStyle::setPushedBorderGradient(NSGradient* g) {
    SetCopyIfDifferent(_pushedBorderGradient, g);
}
void XQMutableSquareGradientButtonStyle::setBorderColor(NSColor* c) { SetCopyIfDifferent(_borderColor, c); }
void XQMutableSquareGradientButtonStyle::setPushedBorderColor(NSColor* c) { SetCopyIfDifferent(_pushedBorderColor, c); }
void XQMutableSquareGradientButtonStyle::setDisbledBorderColor(NSColor* c) { SetCopyIfDifferent(_disabledBorderColor, c); }

// ---------------------------------------------------------------------------

const NSCellClass* XQSquareGradientButtonCell::Class() {
    // Built once on first use, so every call returns the same address.
    static const NSCellClass kClass = {"XQSquareGradientButtonCell", NSButtonCell::Class(),
                                       NSMakeCell<XQSquareGradientButtonCell>};
    return &kClass;
}

XQSquareGradientButtonCell::XQSquareGradientButtonCell() { XQGradientButtonCell_commonInit(); }

// Run by the constructor and again after an archive is read. It calls the base setBezelStyle
// directly, so the bezel is set without going through this class's check.
void XQSquareGradientButtonCell::XQGradientButtonCell_commonInit() {
    _buttonStyle = CopyOf(XQSquareGradientButtonStyle::defaultSquareGradientButtonStyle());
    NSButtonCell::setBezelStyle(NSBezelStyleSmallSquare);
}

// The stored style is immutable whatever is passed in, so later changes to a mutable argument do
// not reach the cell until it is set again. Null removes the style, and the background is then not
// drawn.
void XQSquareGradientButtonCell::setButtonStyle(XQSquareGradientButtonStyle* style) { _buttonStyle = CopyOf(style); }

void XQSquareGradientButtonCell::initWithCoder(const NSDictionary* coder) {
    CheckArchivedBezel(coder, NSBezelStyleSmallSquare);
    // The common set-up has to follow the base call, because it overrides whatever bezel the
    // archive brought in.
    NSButtonCell::initWithCoder(coder);
    XQGradientButtonCell_commonInit();
}

void XQSquareGradientButtonCell::setBezelStyle(NSBezelStyle style) {
    if (AcceptsBezel(style, NSBezelStyleSmallSquare,
                     NSSTR("NSSmallSquareBezelStyle should always be used with XQGradientButtonCell.")))
        NSButtonCell::setBezelStyle(style);
}

NSObject* XQSquareGradientButtonCell::copy() const {
    auto* made = static_cast<XQSquareGradientButtonCell*>(NSButtonCell::copy());
    // The style is not something the base class knows about, so it is handed over here. Being
    // immutable, it ends up shared by both cells rather than duplicated.
    made->setButtonStyle(_buttonStyle.Get());
    return made;
}

// The base drawWithFrame is not called, as it would paint the system bezel. The background comes
// first because it is opaque and would cover the title.
void XQSquareGradientButtonCell::drawWithFrame(NSRect frame, NSView* controlView) {
    drawSquareGradientButtonBackground(this, _buttonStyle.Get(), frame, controlView);
    drawInteriorWithFrame(frame, controlView);
}

NSRect XQSquareGradientButtonCell::titleRectForBounds(NSRect bounds) const {
    NSRect rect = NSButtonCell::titleRectForBounds(bounds);
    // Only a title that does not share the space with an image is adjusted. With bounds 23 high
    // and a title 14.6 high, the whole heights are 23 and 14, one odd and one even, so y drops by
    // 1; with 22 and 14 nothing moves.
    if (!image() || imagePosition() == NSNoImage || imagePosition() == NSImageOverlaps) {
        const long boundsHeight = long(std::trunc(bounds.size.height));
        const long titleHeight = long(std::trunc(rect.size.height));
        if ((boundsHeight % 2) != (titleHeight % 2))
            rect.origin.y -= 1;
    }
    return rect;
}

// Layers, from the bottom up: focus ring, border shape, inner gradient, dark overlay. It reads
// only the base cell interface, which lets the pop-up cell use it as well. Without a cell or a
// style nothing is drawn.
void XQSquareGradientButtonCell::drawSquareGradientButtonBackground(NSButtonCell* cell,
                                                                    XQSquareGradientButtonStyle* style, NSRect frame,
                                                                    NSView*) {
    if (!cell || !style)
        return;
    // The border is no stroke but the rim of the outer shape left visible around the inner one. A
    // 24 by 20 frame gets a 22 by 18 inner shape, leaving one point on each side; radii 4 and 3
    // keep the rim even around the corners.
    NSBezierPath* outer = NSBezierPath::bezierPathWithRoundedRect(frame, 4, 4);
    NSBezierPath* inner = NSBezierPath::bezierPathWithRoundedRect(
        NSMakeRect(frame.origin.x + 1, frame.origin.y + 1, frame.size.width - 2, frame.size.height - 2), 3, 3);
    const bool showsStateByShading = cell->showsStateBy() & (NSChangeGrayCellMask | NSChangeBackgroundCellMask);
    const bool highlightsByShading = cell->highlightsBy() & (NSChangeGrayCellMask | NSChangeBackgroundCellMask);
    const bool stateOn = cell->state() != NSControlStateValueOff;
    // The pushed gradient wins while highlighted. Without it one flat colour is chosen, and the on
    // state is tested before enabled, so a disabled button that is on and shows its state by
    // shading still gets the pushed colour.
    NSGradient* borderGradient = cell->isHighlighted() ? style->pushedBorderGradient() : nullptr;
    NSColor* borderColor = nullptr;
    if (!borderGradient)
        borderColor = stateOn && showsStateByShading ? style->pushedBorderColor()
                      : cell->isEnabled()            ? style->borderColor()
                                                     : style->disabledBorderColor();
    if (cell->showsFirstResponder()) {
        // The focus ring alone, drawn below the button.
        NSGraphicsContext::saveGraphicsState();
        NSColor::colorWithCalibratedRed(0.35, 0.55, 0.9, 0.6)->set();
        // The path lies 1.5 points outside the frame and the line is 3 wide, so the stroke runs
        // from the frame's edge to 3 points beyond it.
        NSBezierPath* ring = NSBezierPath::bezierPathWithRoundedRect(
            NSMakeRect(frame.origin.x - 1.5, frame.origin.y - 1.5, frame.size.width + 3, frame.size.height + 3), 5, 5);
        ring->setLineWidth(3);
        ring->stroke();
        NSGraphicsContext::restoreGraphicsState();
    }
    if (borderGradient) {
        borderGradient->drawInBezierPath(outer, 270);
    } else {
        borderColor->set();
        outer->fill();
    }
    // Highlighting alone does not swap the gradient; the cell must also be set to push in.
    const bool pushedIn = cell->isHighlighted() && (cell->highlightsBy() & NSPushInCellMask);
    (pushedIn ? style->pushedBackgroundGradient() : style->backgroundGradient())->drawInBezierPath(inner, 270);
    // Black at 20 percent turns a grey of 0.78 into about 0.62. A button that is both on and
    // highlighted is still darkened only once.
    if ((cell->isHighlighted() && highlightsByShading) || (stateOn && showsStateByShading)) {
        NSColor::colorWithCalibratedWhite(0, 0.2)->set();
        inner->fill();
    }
}

// ---------------------------------------------------------------------------

const NSCellClass* XQSquareGradientPopUpButtonCell::Class() {
    static const NSCellClass kClass = {"XQSquareGradientPopUpButtonCell", NSPopUpButtonCell::Class(),
                                       NSMakeCell<XQSquareGradientPopUpButtonCell>};
    return &kClass;
}

XQSquareGradientPopUpButtonCell::XQSquareGradientPopUpButtonCell(NSString* title, bool pullsDown)
    : NSPopUpButtonCell(title, pullsDown) {
    XQSquareGradientPopUpButtonCell_commonInit();
}

void XQSquareGradientPopUpButtonCell::XQSquareGradientPopUpButtonCell_commonInit() {
    NSPopUpButtonCell::setBezelStyle(NSBezelStyleRoundRect);
}

NSColor* XQSquareGradientPopUpButtonCell::arrowColor() {
    // Retained once and kept for the life of the program, since the colour would otherwise go with
    // the autorelease pool.
    static NSColor* color = static_cast<NSColor*>(NSColor::colorWithCalibratedWhite(0.2, 1.0)->retain());
    return color;
}

void XQSquareGradientPopUpButtonCell::initWithCoder(const NSDictionary* coder) {
    CheckArchivedBezel(coder, NSBezelStyleRoundRect);
    NSPopUpButtonCell::initWithCoder(coder);
    // Runs last so that the rounded-rectangle bezel replaces any other one read from the archive.
    XQSquareGradientPopUpButtonCell_commonInit();
}

void XQSquareGradientPopUpButtonCell::setBezelStyle(NSBezelStyle style) {
    if (AcceptsBezel(style, NSBezelStyleRoundRect,
                     NSSTR("NSRoundRectBezelStyle should always be used with XQSquareGradientPopUpButtonCell.")))
        NSPopUpButtonCell::setBezelStyle(style);
}

void XQSquareGradientPopUpButtonCell::drawWithFrame(NSRect frame, NSView* controlView) {
    const NSRect reduced = NSMakeRect(frame.origin.x, frame.origin.y, frame.size.width, frame.size.height - 1);
    XQSquareGradientButtonCell::drawSquareGradientButtonBackground(
        this, XQSquareGradientButtonStyle::defaultSquareGradientButtonStyle(), reduced, controlView);
    if (arrowPosition() != NSPopUpNoArrow) {
        // The chevrons get a strip 5 points wide that ends 8 points before the right edge. In a
        // frame 100 wide at x 0 it runs from 87 to 92.
        NSRect box = NSMakeRect(reduced.origin.x + reduced.size.width - 13, reduced.origin.y, 5, reduced.size.height);
        // Puts the centre on a half point for either parity of whole heights: height 21 has its
        // middle at 10.5 already, and height 20 is moved from 10 to 10.5.
        if (long(std::trunc(box.size.height)) % 2 == 0)
            box.origin.y += 0.5;
        const CGFloat m = box.origin.y + box.size.height * 0.5;
        const CGFloat x = box.origin.x;
        arrowColor()->set();
        // Two filled triangles mirrored about m. With m at 10.5 the bases lie at 9.5 and 11.5 and
        // the tips at 6 and 15, leaving a gap of two points between them.
        for (CGFloat sign : {-1.0, 1.0}) {
            NSBezierPath* chevron = NSBezierPath::bezierPath();
            chevron->moveToPoint({x, m + sign * 1});
            chevron->lineToPoint({x + 2.5, m + sign * 4.5});
            chevron->lineToPoint({x + 5, m + sign * 1});
            chevron->closePath();
            chevron->fill();
        }
    }
    drawInteriorWithFrame(reduced, controlView);
}

// ---------------------------------------------------------------------------

namespace {

// Returns the button with the reference that new gave it, so the caller owns it. The template
// serves both button classes because controlCellClass is virtual.
template <class Button> Button* FromArchive(Button* button, const NSDictionary* archivedCell) {
    // The nib's cell, a plain button cell with the archived settings...
    auto* plain = new NSButtonCell;
    plain->initWithCoder(archivedCell);
    // The button must hold the cell before the local reference is released.
    button->setCell(plain);
    plain->release();
    // ...remade as a cell of the button's class.
    NSControlXQExtensions::replaceCellWithCellOfClass(button, button->controlCellClass());
    return button;
}

}  // namespace

XQSquareGradientPopUpButton::XQSquareGradientPopUpButton(NSRect frame, bool pullsDown)
    : NSPopUpButton(frame, pullsDown) {
    // Has to happen in this constructor: while the base constructor runs, a virtual
    // controlCellClass call does not reach this class's override.
    NSControlXQExtensions::replaceCellWithCellOfClass(this, controlCellClass());
}

XQSquareGradientButton* XQSquareGradientButton::initWithCoder(NSRect frame, const NSDictionary* archivedCell) {
    return FromArchive(new XQSquareGradientButton(frame), archivedCell);
}

XQSquareGradientPopUpButton* XQSquareGradientPopUpButton::initWithCoder(NSRect frame, const NSDictionary* archivedCell) {
    return FromArchive(new XQSquareGradientPopUpButton(frame, false), archivedCell);
}

// Null when the button currently holds some other kind of cell.
XQSquareGradientButtonStyle* XQSquareGradientButton::buttonStyle() const {
    auto* c = dynamic_cast<XQSquareGradientButtonCell*>(cell());
    return c ? c->buttonStyle() : nullptr;
}

void XQSquareGradientButton::setButtonStyle(XQSquareGradientButtonStyle* style) {
    if (auto* c = dynamic_cast<XQSquareGradientButtonCell*>(cell()))
        c->setButtonStyle(style);
    setNeedsDisplay(true);
}
