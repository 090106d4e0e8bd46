/*
 * Draws a button cell that changes its look under the pointer. mouseEntered and mouseExited keep
 * _mouseInside and ask the control view to redraw; the drawing methods then read that flag to
 * choose the image and the bezel.
 */
#include "controls/XQRolloverButtonCell.h"

#include "AppKit/NSBezierPath.h"
#include "CoreFoundation/NSLog.h"

const NSCellClass* XQRolloverButtonCell::Class() {
    // Static, so the returned pointer stays valid and is the same on each call.
    static const NSCellClass kClass = {"XQRolloverButtonCell", NSButtonCell::Class(),
                                       NSMakeCell<XQRolloverButtonCell>};
    return &kClass;
}

void XQRolloverButtonCell::redisplay() {
    // A cell without a control view has nothing to redraw.
    if (NSView* view = controlView())
        view->setNeedsDisplay(true);
}

void XQRolloverButtonCell::setRolloverBezelStyle(int style) {
    _rolloverBezelStyle = style;
    redisplay();
}

void XQRolloverButtonCell::mouseEntered(NSEvent* event) {
    NSButtonCell::mouseEntered(event);
    _mouseInside = true;
    redisplay();
}

void XQRolloverButtonCell::mouseExited(NSEvent* event) {
    NSButtonCell::mouseExited(event);
    _mouseInside = false;
    redisplay();
}

void XQRolloverButtonCell::drawImage(NSImage* image, NSRect frame, NSView* controlView) {
    // A disabled button, or one without a rollover image, keeps its normal image.
    if (_mouseInside && isEnabled() && _rolloverImage)
        image = _rolloverImage.Get();
    NSButtonCell::drawImage(image, frame, controlView);
}

void XQRolloverButtonCell::drawInteriorWithFrame(NSRect frame, NSView* controlView) {
    // Drawn before the base class's interior, so the image ends up on top of the bezel.
    if (_mouseInside || isHighlighted())
        drawRolloverBezelWithFrame(frame, controlView);
    NSButtonCell::drawInteriorWithFrame(frame, controlView);
}

void XQRolloverButtonCell::drawRolloverBezelWithFrame(NSRect frame, NSView*) {
    // The same condition as in drawInteriorWithFrame; a direct call that breaks it is logged and
    // draws nothing.
    if (!_mouseInside && !isHighlighted()) {
        NSLog(NSSTR("Invalid parameter not satisfying: %@"),
              NSSTR("_rolloverButtonFlags.mouseInside || [self isHighlighted]"));
        return;
    }
    if (_rolloverBezelStyle != 1)
        return;
    const NSRect r = imageRectForBounds(frame);
    // The half-point inset keeps the one-point outline inside the image rectangle: from x 10 and
    // width 20 it runs from 10.5 to 29.5.
    NSBezierPath* bezel = NSBezierPath::bezierPathWithRoundedRect(
        NSMakeRect(r.origin.x + 0.5, r.origin.y + 0.5, r.size.width - 1, r.size.height - 1), 5, 5);
    NSColor::colorWithCalibratedWhite(0, 0.08)->set();
    bezel->fill();
    NSColor::colorWithCalibratedWhite(0, 0.18)->set();
    bezel->stroke();
}

NSObject* XQRolloverButtonCell::copy() const {
    auto* made = new XQRolloverButtonCell;
    made->setRolloverImage(_rolloverImage.Get());
    return made;
}
