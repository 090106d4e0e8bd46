/*
 * Keeps a cell's settings, draws and measures its title and image, and lends the cell a text
 * editor for changing the title. A control makes its cell on first use and passes drawing to it;
 * the cell then lays out image and title through virtual rectangle methods, so a subclass that
 * overrides one moves the drawing and the hit area together. Settings travel between cells through
 * a keyed dictionary, which copying also uses. An edit runs from editWithFrame or selectWithFrame,
 * which fill and place the editor, to endEditing, which takes the text back. Objects a cell holds
 * are swapped through NSReplaceRetained to keep their retain counts balanced.
 */
#include "AppKit/NSCell.h"

#include "CoreFoundation/NSRetainedSlot.h"
#include "AppKit/NSText.h"
#include "AppKit/NSWindow.h"

#include "Graphics/NSFontQt.h"
#include "AppKit/NSGraphicsContextQt.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFNumber.h"

#include <algorithm>
#include <cmath>

namespace {

// Opacity factor for a disabled cell, applied to the image and the title alike so that both dim
// equally.
constexpr CGFloat kDisabledFraction = 0.5;

NSString* Key(const char* name) { return NSString::stringWithUTF8String(name); }

void EncodeNumber(NSMutableDictionary* coder, const char* key, long value) {
    coder->setObject(NSNumber::numberWithLong(value), Key(key));
}

// The number under the key into value; false (value kept) when absent.
bool DecodeNumber(const NSDictionary* coder, const char* key, long* value) {
    auto* number = dynamic_cast<NSNumber*>(coder->objectForKey(Key(key)));
    if (number)
        *value = number->longValue();
    return number != nullptr;
}

// The value under the key, or null when it is absent or of another type; callers then keep the
// setting they have.
template <class T> T* DecodeObject(const NSDictionary* coder, const char* key) {
    return dynamic_cast<T*>(coder->objectForKey(Key(key)));
}

}  // namespace

// Walks up the superclass chain comparing addresses, not names, so each class must have a single
// description. For a text field cell asked about NSCell, the first step fails and the second
// matches. A null argument answers false.
bool NSCellClass::isSubclassOfClass(const NSCellClass* other) const {
    for (const NSCellClass* each = this; each; each = each->superclass)
        if (each == other)
            return true;
    return false;
}

const NSCellClass* NSCell::Class() {
    static const NSCellClass kClass = {"NSCell", nullptr, NSMakeCell<NSCell>};
    return &kClass;
}

NSCell::~NSCell() {
    NSReplaceRetained(fBackgroundColor, static_cast<NSColor*>(nullptr));
    NSReplaceRetained(fTextColor, static_cast<NSColor*>(nullptr));
    NSReplaceRetained(fTitle, static_cast<NSString*>(nullptr));
    NSReplaceRetained(fFont, static_cast<NSFont*>(nullptr));
    NSReplaceRetained(fImage, static_cast<NSImage*>(nullptr));
}

// Stores a copy, so later changes to a mutable string passed in don't reach the cell. The slot
// takes its own retain, hence the release of the copy's initial one.
void NSCell::setTitle(NSString* title) {
    NSString* copy = title ? static_cast<NSString*>(title->copy()) : nullptr;
    NSReplaceRetained(fTitle, copy);
    if (copy)
        copy->release();
}

void NSCell::setFont(NSFont* font) { NSReplaceRetained(fFont, font); }

void NSCell::setImage(NSImage* image) { NSReplaceRetained(fImage, image); }

// An unset title, font or image writes no key, so decoding into a cell that already has one leaves
// it there. Flags are stored as 0 or 1. The keys must match those in initWithCoder.
void NSCell::encodeWithCoder(NSMutableDictionary* coder) const {
    if (!coder)
        return;
    if (fTitle)
        coder->setObject(fTitle, Key("NSContents"));
    if (fFont)
        coder->setObject(fFont, Key("NSSupport"));
    if (fImage)
        coder->setObject(fImage, Key("NSImage"));
    EncodeNumber(coder, "NSState", fState);
    EncodeNumber(coder, "NSTag", fTag);
    EncodeNumber(coder, "NSAlignment", fAlignment);
    EncodeNumber(coder, "NSEnabled", fEnabled);
    EncodeNumber(coder, "NSBordered", fBordered);
    EncodeNumber(coder, "NSBezeled", fBezeled);
    EncodeNumber(coder, "NSEditable", fEditable);
}

void NSCell::initWithCoder(const NSDictionary* coder) {
    if (!coder)
        return;
    if (auto* title = DecodeObject<NSString>(coder, "NSContents"))
        setTitle(title);
    if (auto* font = DecodeObject<NSFont>(coder, "NSSupport"))
        setFont(font);
    if (auto* image = DecodeObject<NSImage>(coder, "NSImage"))
        setImage(image);
    // Shared by the reads below; it is used only after a successful read, so a missing key can't
    // pass on the previous number.
    long value = 0;
    if (DecodeNumber(coder, "NSState", &value))
        fState = value;
    if (DecodeNumber(coder, "NSTag", &value))
        fTag = value;
    if (DecodeNumber(coder, "NSAlignment", &value))
        fAlignment = static_cast<NSTextAlignment>(value);
    if (DecodeNumber(coder, "NSEnabled", &value))
        fEnabled = value != 0;
    if (DecodeNumber(coder, "NSBordered", &value))
        fBordered = value != 0;
    if (DecodeNumber(coder, "NSBezeled", &value))
        fBezeled = value != 0;
    if (DecodeNumber(coder, "NSEditable", &value))
        fEditable = value != 0;
}

void NSCell::setBackgroundColor(NSColor* color) { NSReplaceRetained(fBackgroundColor, color); }
void NSCell::setTextColor(NSColor* color) { NSReplaceRetained(fTextColor, color); }

// The virtual encode and init calls carry a subclass's own settings into a cell of the same class.
// What the base archive leaves out is then set by hand, so a new field that isn't archived needs a
// line here to survive copying.
NSObject* NSCell::copy() const {
    NSCell* made = cellClass()->make();
    NSMutableDictionary* archive = NSMutableDictionary::dictionary();
    encodeWithCoder(archive);
    made->initWithCoder(archive);
    made->fHighlighted = fHighlighted;
    made->fWraps = fWraps;
    made->fShowsFirstResponder = fShowsFirstResponder;
    made->fDrawsBackground = fDrawsBackground;
    made->fLineBreakMode = fLineBreakMode;
    made->setBackgroundColor(fBackgroundColor);
    made->setTextColor(fTextColor);
    return made;
}

NSFont* NSCell::drawingFont() const { return fFont ? fFont : NSFont::systemFontOfSize(0); }

void NSCell::drawWithFrame(NSRect frame, NSView* controlView) { drawInteriorWithFrame(frame, controlView); }

void NSCell::drawInteriorWithFrame(NSRect frame, NSView*) {
    if (fImage) {
        const NSRect target = imageRectForBounds(frame);
        fImage->drawInRect(target, NSZeroRect, NSCompositeSourceOver, fEnabled ? 1.0 : kDisabledFraction, true);
    }
    if (fTitle && CFStringGetLength(fTitle))
        drawTitleInRect(fTitle, titleRectForBounds(frame));
}

// Whole-point offsets keep the image off half points: 16 wide in bounds 21 wide gives floor(2.5) =
// 2. An image larger than the bounds gets a negative offset and sticks out on both sides.
NSRect NSCell::imageRectForBounds(NSRect bounds) const {
    if (!fImage)
        return NSZeroRect;
    const NSSize size = fImage->size();
    return NSMakeRect(bounds.origin.x + std::floor((bounds.size.width - size.width) / 2),
                      bounds.origin.y + std::floor((bounds.size.height - size.height) / 2), size.width, size.height);
}

NSRect NSCell::titleRectForBounds(NSRect bounds) const {
    NSFont* font = drawingFont();
    // The descender is negative below the baseline, so subtracting adds it: 12 and -4 make a line
    // of 16. In bounds 100 by 22 the title rectangle is then 96 by 16, 3 points from the top.
    const CGFloat line = std::ceil(font->ascender() - font->descender());
    const CGFloat height = std::min(line, bounds.size.height);
    return NSMakeRect(bounds.origin.x + 2, bounds.origin.y + std::floor((bounds.size.height - height) / 2),
                      std::max<CGFloat>(0, bounds.size.width - 4), height);
}

NSSize NSCell::cellSize() const {
    NSFont* font = drawingFont();
    const CGFloat width = fTitle ? std::ceil(font->widthOfString(fTitle)) : 0;
    return NSMakeSize(width + 4, std::ceil(font->ascender() - font->descender()));
}

NSColor* NSCell::highlightColorWithFrame(NSRect, NSView*) const { return NSColor::selectedTextBackgroundColor(); }

NSUInteger NSCell::hitTestForEvent(NSEvent* event, NSRect cellFrame, NSView* controlView) {
    if (!event || !controlView)
        return NSCellHitNone;
    const NSPoint point = controlView->convertPointFromView(event->locationInWindow(), nullptr);
    if (!NSPointInRect(point, cellFrame))
        return NSCellHitNone;
    NSUInteger hit = NSCellHitContentArea;
    if (fEditable && NSPointInRect(point, titleRectForBounds(cellFrame)))
        hit |= NSCellHitEditableTextArea;
    return hit;
}

// Compares the needed width, insets included, with the frame: a title 120.3 wide needs 121 + 4 =
// 125, so a frame of 100 expands to 125 while one of 125 gives the zero rectangle.
NSRect NSCell::expansionFrameWithFrame(NSRect cellFrame, NSView*) {
    const NSSize needed = cellSize();
    if (!fTitle || needed.width <= cellFrame.size.width)
        return NSZeroRect;
    return NSMakeRect(cellFrame.origin.x, cellFrame.origin.y, needed.width, cellFrame.size.height);
}

// An empty selection starting at the title's length is a caret at the end: "Hello" gives start 5,
// length 0.
void NSCell::editWithFrame(NSRect rect, NSView* controlView, NSText* editor, id delegate, NSEvent*) {
    const NSInteger length = fTitle ? NSInteger(CFStringGetLength(fTitle)) : 0;
    selectWithFrame(rect, controlView, editor, delegate, length, 0);
}

void NSCell::selectWithFrame(NSRect rect, NSView* controlView, NSText* editor, id delegate, NSInteger start,
                             NSInteger length) {
    if (!editor || !controlView)
        return;
    // The text goes in before the selection, which refers to it, and the editor joins the view
    // before the window is asked to make it first responder.
    editor->setFrame(rect);
    editor->setString(fTitle);
    setUpFieldEditorAttributes(editor);
    editor->setDelegate(delegate);
    // Negative values become 0 first; cast to unsigned they would turn into huge ones.
    editor->setSelectedRange(NSMakeRange(NSUInteger(std::max<NSInteger>(0, start)),
                                         NSUInteger(std::max<NSInteger>(0, length))));
    controlView->addSubview(editor);
    if (NSWindow* window = controlView->window())
        window->makeFirstResponder(editor);
    controlView->setNeedsDisplay(true);
}

NSText* NSCell::setUpFieldEditorAttributes(NSText* editor) {
    if (!editor)
        return nullptr;
    editor->setFont(drawingFont());
    editor->setTextColor(fTextColor ? fTextColor : NSColor::blackColor());
    editor->setDrawsBackground(fDrawsBackground);
    // Without a background colour of its own, the cell leaves the editor's as it is.
    if (fBackgroundColor)
        editor->setBackgroundColor(fBackgroundColor);
    return editor;
}

// The text is read first. The delegate is cleared before the editor is removed, and the superview
// is asked to redraw while the editor can still name it.
void NSCell::endEditing(NSText* editor) {
    if (!editor)
        return;
    setTitle(editor->string());
    editor->setDelegate(nullptr);
    if (NSView* view = editor->superview())
        view->setNeedsDisplay(true);
    editor->removeFromSuperview();
}

void NSCell::drawTitleInRect(NSString* title, NSRect rect) const {
    QPainter* painter = CurrentPainter();
    if (!painter || !title)
        return;
    NSFont* font = drawingFont();
    painter->save();
    painter->setFont(NSFontGetPaintingQFont(font));
    QColor color = NSColorGetQColor(fTextColor);
    // Scales the colour's own alpha, so a text colour at 0.8 draws at 0.4 when disabled.
    if (!fEnabled)
        color.setAlphaF(color.alphaF() * kDisabledFraction);
    painter->setPen(color);
    // Intersecting keeps any clip already set on the painter; the title can only narrow it.
    painter->setClipRect(QRectF(rect.origin.x, rect.origin.y, rect.size.width, rect.size.height), Qt::IntersectClip);
    const Qt::Alignment horizontal = fAlignment == NSTextAlignmentCenter  ? Qt::AlignHCenter
                                     : fAlignment == NSTextAlignmentRight ? Qt::AlignRight
                                                                          : Qt::AlignLeft;
    // The baseline one ascender below the rectangle's top.
    const QString text = QString::fromUtf8(title->UTF8String());
    // In a rectangle 96 wide, a title 40 wide shifts by 28 when centred and 56 when right-aligned.
    // One 120 wide shifts by -12 when centred and is cut equally at both ends. Justified and
    // natural alignment draw from the left.
    const CGFloat width = font->widthOfString(title);
    CGFloat x = rect.origin.x;
    if (horizontal == Qt::AlignHCenter)
        x += (rect.size.width - width) / 2;
    else if (horizontal == Qt::AlignRight)
        x += rect.size.width - width;
    painter->drawText(QPointF(x, rect.origin.y + font->ascender()), text);
    painter->restore();
}

const NSCellClass* NSTextFieldCell::Class() {
    static const NSCellClass kClass = {"NSTextFieldCell", NSCell::Class(), NSMakeCell<NSTextFieldCell>};
    return &kClass;
}

// A bezel outranks a border when both are set. Unlike the base, the rectangle takes the full inset
// height: bezeled bounds of 100 by 22 give 94 by 18. Tiny bounds stop at zero size.
NSRect NSTextFieldCell::titleRectForBounds(NSRect bounds) const {
    const CGFloat dx = isBezeled() ? 3 : isBordered() ? 1 : 2;
    const CGFloat dy = isBezeled() ? 2 : isBordered() ? 1 : 0;
    return NSMakeRect(bounds.origin.x + dx, bounds.origin.y + dy, std::max<CGFloat>(0, bounds.size.width - 2 * dx),
                      std::max<CGFloat>(0, bounds.size.height - 2 * dy));
}

NSControl::NSControl(NSRect frame) : NSView(frame) {}

NSControl::~NSControl() { NSReplaceRetained(fCell, static_cast<NSCell*>(nullptr)); }

void NSControl::setCell(NSCell* cell) { NSReplaceRetained(fCell, cell); }

// Made here and not in the constructor, where the virtual controlCellClass would still answer for
// the base class. The maker's +1 becomes the control's own retain, so none is added. After setCell
// with null, the next call makes a fresh cell.
NSCell* NSControl::cell() const {
    if (!fCell)
        fCell = controlCellClass()->make();
    return fCell;
}

// Draws the cell in the full bounds whatever part is dirty, so its layout doesn't depend on the
// area being redrawn.
void NSControl::drawRect(NSRect) { cell()->drawWithFrame(bounds(), const_cast<NSControl*>(this)); }
