/*
 * Keeps a control's text in its cell and edits it at the end, without a caret or a selection. A
 * click makes an editable field first responder; keyDown then rewrites the cell's title, asks for
 * a redraw and calls the change handler. Setting the text from code takes a separate path that
 * leaves the handler out. The same first responder test decides in drawRect whether a focus ring
 * appears.
 */
#include "AppKit/NSTextField.h"

#include "AppKit/CharacterSteps.h"
#include "AppKit/NSBezierPath.h"
#include "AppKit/NSGraphicsContext.h"
#include "AppKit/NSWindow.h"

namespace {

constexpr UniChar kBackspace = 0x08;
constexpr UniChar kDelete = 0x7F;
constexpr CGFloat kFocusRingWidth = 3;

// 0x7F needs its own test because it lies above the control range; 0xF700 to 0xF8FF holds the
// function keys.
bool IsTyped(UniChar character) { return character >= 0x20 && character != kDelete && (character < 0xF700 || character > 0xF8FF); }

}  // namespace

NSTextField::NSTextField(NSRect frame) : NSControl(frame) {
    cell()->setEditable(true);
    cell()->setBezeled(true);
    cell()->setDrawsBackground(true);
    cell()->setBackgroundColor(NSColor::whiteColor());
    cell()->setTitle(NSSTR(""));
}

// The constructor sets up an editable field, so each of those traits is switched off again here.
// The caller owns the result.
NSTextField* NSTextField::labelWithString(NSString* text, NSRect frame) {
    auto* label = new NSTextField(frame);
    label->cell()->setEditable(false);
    label->cell()->setBezeled(false);
    label->cell()->setDrawsBackground(false);
    label->setFocusRingType(NSFocusRingTypeNone);
    label->setStringValue(text);
    return label;
}

NSString* NSTextField::stringValue() const {
    NSString* text = cell()->title();
    return text ? text : NSSTR("");
}

void NSTextField::setStringValue(NSString* text) {
    cell()->setTitle(text ? text : NSSTR(""));
    setNeedsDisplay(true);
}

// Being first responder is not enough: in a window that is not key the field counts as not edited
// and loses its ring.
bool NSTextField::isBeingEdited() const {
    NSWindow* window = this->window();
    return window && window->isKeyWindow() && window->firstResponder() == this;
}

void NSTextField::mouseDown(NSEvent* event) {
    if (!isEditable()) {
        NSControl::mouseDown(event);
        return;
    }
    if (NSWindow* window = this->window())
        window->makeFirstResponder(this);
    setNeedsDisplay(true);
}

void NSTextField::keyDown(NSEvent* event) {
    NSString* characters = event->characters();
    // Keys with Command held go up to the base class, so that they are not typed into the text.
    if (!isEditable() || !characters || CFStringGetLength(characters) == 0 || (event->modifierFlags() & cmdKey)) {
        NSControl::keyDown(event);
        return;
    }
    const UniChar first = CFStringGetCharacterAtIndex(characters, 0);
    NSString* text = stringValue();
    const CFIndex length = CFStringGetLength(text);
    if (first == kBackspace || first == kDelete || first == NSDeleteFunctionKey) {
        // Deleting from an empty text consumes the key without a redraw or a call to the handler.
        if (length == 0)
            return;
        // All three delete keys cut the text back to where its last character starts; if that is 2
        // in a text of length 3, two units remain.
        cell()->setTitle(text->substringToIndex(NSUInteger(PreviousCharacterStart(text, length))));
    } else if (IsTyped(first)) {
        cell()->setTitle(text->stringByAppendingString(characters));
    } else {
        NSControl::keyDown(event);
        return;
    }
    setNeedsDisplay(true);
    // Comes after the title is stored, so a handler that reads stringValue() gets the new text.
    tellChanged();
}

void NSTextField::drawRect(NSRect) {
    const NSRect frame = bounds();
    if (cell()->drawsBackground() && cell()->backgroundColor()) {
        cell()->backgroundColor()->set();
        NSRectFill(frame);
    }
    if (cell()->isBezeled()) {
        NSColor::colorWithCalibratedWhite(0.6, 1)->set();
        // A stroke is centred on its path, so the half-unit inset keeps a line of width 1 inside
        // the frame.
        NSBezierPath* border = NSBezierPath::bezierPathWithRect(CGRectInset(frame, 0.5, 0.5));
        border->stroke();
    }
    cell()->drawInteriorWithFrame(frame, this);
    // Reset before the early return, so a draw without a ring reports 0 instead of the previous
    // count.
    fRingsDrawn = 0;
    if (fFocusRingType == NSFocusRingTypeNone || !isBeingEdited())
        return;
    // The one ring, inside the frame so that the superview's drawing never
    // covers half of it.
    NSGraphicsContext::saveGraphicsState();
    NSColor::keyboardFocusIndicatorColor()->set();
    // Half the ring's width, 1.5, puts the outer edge of the stroke exactly on the frame.
    const NSRect ring = CGRectInset(frame, kFocusRingWidth / 2, kFocusRingWidth / 2);
    // Taken from the inset rectangle: a search field 22 high has a ring path 19 high and a radius
    // of 9.5. At a height of 3 or less the radius is not positive and the plain rectangle is used.
    const CGFloat radius = fSearchField ? ring.size.height / 2 : 0;
    NSBezierPath* path = radius > 0 ? NSBezierPath::bezierPathWithRoundedRect(ring, radius, radius)
                                    : NSBezierPath::bezierPathWithRect(ring);
    path->setLineWidth(kFocusRingWidth);
    path->stroke();
    NSGraphicsContext::restoreGraphicsState();
    fRingsDrawn = 1;
}
