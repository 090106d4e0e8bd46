/*
 * Edits and paints one line of text from two pieces of shared state, fString and fSelection. A key
 * press goes through keyDown, which ends the edit, changes the text through Replace or moves the
 * caret through setSelectedRange. Whatever changes the text or the selection keeps the selection
 * inside the string and asks for a redraw, so drawRect can measure prefixes of the string without
 * checking ranges. An empty selection is the caret.
 */
#include "AppKit/NSText.h"

#include "AppKit/CharacterSteps.h"
#include "Graphics/NSFontQt.h"
#include "AppKit/NSGraphicsContext.h"
#include "AppKit/NSGraphicsContextQt.h"
#include "CoreFoundation/NSRetainedSlot.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFNumber.h"
#include "Foundation/NSNotification.h"
#include "CoreServices/Events.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr UniChar kEnter = 0x03, kBackspace = 0x08, kTab = 0x09, kBacktab = 0x19, kReturn = 0x0D,
                  kEscape = 0x1B, kLeftArrow = 0x1C, kRightArrow = 0x1D, kDelete = 0x7F;

NSString* EmptyString() { return NSString::stringWithUTF8String(""); }

// The key's movement when it ends an edit, else NSTextMovementOther.
NSTextMovement MovementOfKey(UniChar key, NSUInteger modifiers) {
    switch (key) {
    case kReturn:
    case kEnter:
        return NSTextMovementReturn;
    case kTab:
        // Shift with Tab gives the same movement as the separate backtab character, so a delegate
        // sees one value for both.
        return modifiers & shiftKey ? NSTextMovementBacktab : NSTextMovementTab;
    case kBacktab:
        return NSTextMovementBacktab;
    case kEscape:
        return NSTextMovementCancel;
    default:
        return NSTextMovementOther;
    }
}

}  // namespace

NSString* NSTextDidEndEditingNotificationName() { return NSSTR("NSTextDidEndEditingNotification"); }
NSString* NSTextMovementUserInfoKey() { return NSSTR("NSTextMovement"); }

// The copy gives the editor its own reference, so fString is set from the start and later code can
// release or measure it without a null test.
NSText::NSText(NSRect frame) : NSView(frame), fString(static_cast<NSString*>(EmptyString()->copy())) {
    setTextColor(NSColor::blackColor());
    setBackgroundColor(NSColor::whiteColor());
}

NSText::~NSText() {
    fString->release();
    // The font and colours may be null here, unlike fString; replacing them with null gives up the
    // retained references.
    NSReplaceRetained(fFont, static_cast<NSFont*>(nullptr));
    NSReplaceRetained(fTextColor, static_cast<NSColor*>(nullptr));
    NSReplaceRetained(fBackgroundColor, static_cast<NSColor*>(nullptr));
}

void NSText::setString(NSString* string) {
    // The copy is made before the old text is released, so passing the editor's own string()
    // works.
    auto* copy = static_cast<NSString*>((string ? string : EmptyString())->copy());
    fString->release();
    fString = copy;
    fSelection = NSMakeRange(NSUInteger(CFStringGetLength(fString)), 0);
    setNeedsDisplay(true);
}

void NSText::setSelectedRange(NSRange range) {
    const NSUInteger length = NSUInteger(CFStringGetLength(fString));
    // Location is clamped first, so the subtraction below cannot wrap around. In a text of length
    // 5, {3, 10} becomes {3, 2} and {9, 4} becomes {5, 0}.
    const NSUInteger location = std::min(range.location, length);
    fSelection = NSMakeRange(location, std::min(range.length, length - location));
    setNeedsDisplay(true);
}

// Null is accepted by drawRect for the font (the system font is used) and for the background
// (nothing is filled).
void NSText::setFont(NSFont* font) { NSReplaceRetained(fFont, font); }
void NSText::setTextColor(NSColor* color) { NSReplaceRetained(fTextColor, color); }
void NSText::setBackgroundColor(NSColor* color) { NSReplaceRetained(fBackgroundColor, color); }

// The range must lie within the text; keyDown passes the selection or a range next to the caret.
// The caret lands after the inserted text: replacing {1, 2} with three units leaves it at 4, and
// an empty replacement leaves it at the start of the range.
void NSText::Replace(NSRange range, NSString* replacement) {
    // The edit is made on a mutable copy that then takes the place of fString, so the old string
    // object is not changed in place. The copy is owned already and needs no retain.
    CFMutableStringRef edited = CFStringCreateMutableCopy(nullptr, 0, fString);
    CFStringReplace(edited, CFRangeMake(CFIndex(range.location), CFIndex(range.length)), replacement);
    fString->release();
    fString = edited;
    fSelection = NSMakeRange(range.location + NSUInteger(CFStringGetLength(replacement)), 0);
    setNeedsDisplay(true);
}

void NSText::EndEditing(NSTextMovement movement) {
    // A delegate that does not implement NSTextDelegate is passed over silently, as is a null one.
    auto* delegate = dynamic_cast<NSTextDelegate*>(static_cast<NSObject*>(fDelegate));
    if (!delegate)
        return;
    NSDictionary* info =
        NSDictionary::dictionaryWithObject(NSNumber::numberWithLong(movement), NSTextMovementUserInfoKey());
    retain();  // the delegate usually takes the editor out of its view
    delegate->textDidEndEditing(NSNotification::notificationWithName(NSTextDidEndEditingNotificationName(), this, info));
    release();
}

void NSText::keyDown(NSEvent* event) {
    // The order of the tests matters: keys that end the edit, deletion and arrows are taken out
    // first, since their codes would otherwise be dropped as controls or, like 0x7F, inserted as
    // text.
    NSString* characters = event->characters();
    if (!characters || CFStringGetLength(characters) == 0)
        return;
    const UniChar key = CFStringGetCharacterAtIndex(characters, 0);
    if (const NSTextMovement movement = MovementOfKey(key, event->modifierFlags()); movement != NSTextMovementOther) {
        // When the editor is not a field editor these keys are still consumed: nothing is inserted
        // and no delegate is told.
        if (fFieldEditor)
            EndEditing(movement);
        return;
    }
    if (key == kBackspace || key == kDelete || key == NSDeleteFunctionKey) {
        // A non-empty selection is deleted as it stands, whichever delete key was pressed. With an
        // empty one the range is built from the caret, forward for NSDeleteFunctionKey and
        // backward for the other two.
        NSRange range = fSelection;
        if (range.length == 0 && key == NSDeleteFunctionKey)
            range = NSMakeRange(range.location,
                                NSUInteger(NextCharacterEnd(fString, CFIndex(range.location))) - range.location);
        else if (range.length == 0) {
            // With the caret at 2 and a previous character starting at 1, the range is {1, 1} and
            // the caret ends at 1.
            const auto start = NSUInteger(PreviousCharacterStart(fString, CFIndex(range.location)));
            range = NSMakeRange(start, range.location - start);
        }
        Replace(range, EmptyString());
        return;
    }
    if (key == kLeftArrow || key == kRightArrow) {
        // With text selected, an arrow collapses the selection to its left or right edge without a
        // further step; from {2, 3} the caret goes to 2 or 5.
        NSUInteger caret = key == kLeftArrow ? fSelection.location : NSMaxRange(fSelection);
        if (fSelection.length == 0)
            caret = NSUInteger(key == kLeftArrow ? PreviousCharacterStart(fString, CFIndex(caret))
                                                : NextCharacterEnd(fString, CFIndex(caret)));
        setSelectedRange(NSMakeRange(caret, 0));
        return;
    }
    if (key < 0x20 || (key >= 0xF700 && key <= 0xF8FF))  // other controls and function keys
        return;
    // The tests above looked at the first unit, but the whole string of the event is inserted.
    Replace(fSelection, characters);
}

void NSText::drawRect(NSRect) {
    QPainter* painter = CurrentPainter();
    if (!painter)
        return;
    // The fallback serves this drawing alone; fFont stays null.
    NSFont* font = fFont ? fFont : NSFont::systemFontOfSize(0);
    painter->save();
    if (fDrawsBackground && fBackgroundColor) {
        fBackgroundColor->set();
        NSRectFill(bounds());
    }
    painter->setFont(NSFontGetPaintingQFont(font));
    const QColor ink = NSColorGetQColor(fTextColor);
    const CGFloat baseline = font->ascender();
    // The selected text on the selection colour, then the text, then the caret.
    auto widthTo = [&](NSUInteger end) {
        // The substring is created with a reference of its own, which has to be released after
        // measuring.
        auto* head = const_cast<NSString*>(CFStringCreateWithSubstring(nullptr, fString, CFRangeMake(0, CFIndex(end))));
        const CGFloat width = font->widthOfString(head);
        head->release();
        return width;
    };
    // The 2 is the left margin at which the text is drawn, so both edges need it. If the prefixes
    // measure 7 and 21, the highlight runs from 9 to 23.
    const CGFloat start = 2 + widthTo(fSelection.location), end = 2 + widthTo(NSMaxRange(fSelection));
    if (fSelection.length) {
        NSColor::selectedTextBackgroundColor()->set();
        NSRectFill(NSMakeRect(start, 0, end - start, bounds().size.height));
    }
    painter->setPen(ink);
    // Qt takes the y of this point as the baseline, hence the font's ascender rather than 0.
    painter->drawText(QPointF(2, baseline), QString::fromUtf8(fString->UTF8String()));
    if (!fSelection.length)
        painter->fillRect(QRectF(start, 1, 1, std::max<CGFloat>(1, bounds().size.height - 2)), ink);
    painter->restore();
}
