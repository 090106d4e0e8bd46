/*
 * Draws table text centred on one line, with an optional shadow, bold face and leading icon.
 * titleRectForBounds is the hub: drawing, hit testing, editing and expansion frames all take their
 * rectangle from it, so the image cell moves the text in all of them by overriding that one
 * method. The centring relies on the stored line height, which has to be kept in step with the
 * font. A separate helper sorts background colours into dark and light.
 */
#include "controls/XQTextFieldCell.h"

#include "AppKit/NSGraphicsContext.h"
#include "AppKit/NSImage.h"
#include "AppKit/NSText.h"
#include "controls/NSFont-XQExtensions.h"

#include <algorithm>
#include <cmath>

namespace {

NSShadow* MakeTextShadow() {
    auto* shadow = new NSShadow;
    shadow->setShadowOffset(NSMakeSize(0, -1));
    shadow->setShadowBlurRadius(0);
    return shadow;
}

// Puts the cell's font back (with its line height) when drawing ends.
class StCellFont {
public:
    // Holds its own reference to the original font, which keeps it alive while the cell carries
    // the bold one. The cell must outlive this object.
    explicit StCellFont(XQTextFieldCell* cell) : fCell(cell), fFont(cell->font()) {}
    ~StCellFont() {
        if (fFont.Get() != fCell->font())
            fCell->setFontAndHeight(fFont.Get());
    }
    StCellFont(const StCellFont&) = delete;
    StCellFont& operator=(const StCellFont&) = delete;

private:
    XQTextFieldCell* fCell;
    ObjectRef<NSFont*> fFont;
};

}  // namespace


const NSCellClass* XQTextFieldCell::Class() {
    static const NSCellClass kClass = {"XQTextFieldCell", NSTextFieldCell::Class(), NSMakeCell<XQTextFieldCell>};
    return &kClass;
}

// The base setFont does not touch _textCellHeight, so a lasting font change goes through here or
// the text is centred by the old height.
void XQTextFieldCell::setFontAndHeight(NSFont* font) {
    setFont(font);
    _textCellHeight = NSFontXQExtensions::cellHeight(font);
}

void XQTextFieldCell::initWithCoder(const NSDictionary* coder) {
    NSTextFieldCell::initWithCoder(coder);
    // An archived cell gets its line height here, whatever path its font took.
    setFontAndHeight(drawingFont());
}

// A new setting has to be added here as well for copies to carry it.
void XQTextFieldCell::copySettingsInto(XQTextFieldCell* cell) const {
    cell->_textCellHeight = _textCellHeight;
    cell->_drawsHighlightedTextWithShadow = _drawsHighlightedTextWithShadow;
    cell->_drawsTextWithShadow = _drawsTextWithShadow;
    cell->_usesBoldFontWhenHighlighted = _usesBoldFontWhenHighlighted;
}

NSObject* XQTextFieldCell::copy() const {
    auto* made = static_cast<XQTextFieldCell*>(NSTextFieldCell::copy());
    copySettingsInto(made);
    return made;
}

// Bordered, bezeled and wrapping cells keep the base layout. Otherwise the line is centred, unless
// the break mode wraps or the line is as tall as the bounds, when the full bounds are used. Bounds
// at y 10 and 24 high with a 16-point line give y 14 and height 16.
NSRect XQTextFieldCell::titleRectForBounds(NSRect bounds) const {
    if (isBordered() || isBezeled() || wraps())
        return NSTextFieldCell::titleRectForBounds(bounds);
    if (lineBreakMode() <= NSLineBreakByCharWrapping || _textCellHeight >= bounds.size.height)
        return bounds;
    NSRect rect = bounds;
    rect.origin.y += (bounds.size.height - _textCellHeight) * 0.5;
    rect.size.height = _textCellHeight;
    return rect;
}

NSRect XQTextFieldCell::expansionFrameWithFrame(NSRect cellFrame, NSView* controlView) {
    NSRect expansion = NSTextFieldCell::expansionFrameWithFrame(cellFrame, controlView);
    expansion.origin = titleRectForBounds(cellFrame).origin;
    return expansion;
}

NSUInteger XQTextFieldCell::hitTestForEvent(NSEvent* event, NSRect cellFrame, NSView* controlView) {
    return NSTextFieldCell::hitTestForEvent(event, titleRectForBounds(cellFrame), controlView);
}

void XQTextFieldCell::editWithFrame(NSRect rect, NSView* controlView, NSText* editor, id delegate, NSEvent* event) {
    NSTextFieldCell::editWithFrame(titleRectForBounds(rect), controlView, editor, delegate, event);
}

void XQTextFieldCell::selectWithFrame(NSRect rect, NSView* controlView, NSText* editor, id delegate, NSInteger start,
                                      NSInteger length) {
    NSTextFieldCell::selectWithFrame(titleRectForBounds(rect), controlView, editor, delegate, start, length);
}

NSText* XQTextFieldCell::setUpFieldEditorAttributes(NSText* editor) {
    NSText* text = NSTextFieldCell::setUpFieldEditorAttributes(editor);
    if (text) {
        text->setDrawsBackground(true);
        text->setBackgroundColor(NSColor::whiteColor());
        text->setTextColor(NSColor::blackColor());
    }
    return text;
}

// Builds the face name from the family, so Helvetica at 12 points asks for Helvetica-Bold at 12.
// If no such font can be made, the regular one is returned.
NSFont* XQTextFieldCell::boldFont() const {
    NSFont* font = this->font();
    if (!font)
        return nullptr;
    NSFontDescriptor* bold =
        NSFontDescriptor::fontDescriptorWithName(NSString::stringWithFormat(NSSTR("%@-Bold"), font->familyName()),
                                                 font->pointSize());
    NSFont* made = NSFont::fontWithDescriptor(bold, font->pointSize());
    return made ? made : font;
}

void XQTextFieldCell::drawWithFrame(NSRect frame, NSView* controlView) {
    NSGraphicsContext::saveGraphicsState();
    // The highlighted shadow is tried first; a highlighted cell without that setting still gets
    // the plain shadow if it is on. The shadow stays in the graphics state until the restore at
    // the end.
    if (_drawsHighlightedTextWithShadow && isHighlighted())
        highlightedTextShadow()->set();
    else if (_drawsTextWithShadow)
        textShadow()->set();
    {
        // Scoped so the font is put back as soon as the text is drawn. The bold face is set with
        // plain setFont, leaving the line height alone, so the text rectangle does not shift when
        // the row is highlighted.
        StCellFont keep(this);
        if (_usesBoldFontWhenHighlighted && isHighlighted())
            if (NSFont* bold = boldFont())
                setFont(bold);
        NSTextFieldCell::drawWithFrame(titleRectForBounds(frame), controlView);
    }
    NSGraphicsContext::restoreGraphicsState();
}

NSColor* XQTextFieldCell::highlightColorWithFrame(NSRect frame, NSView* controlView) const {
    // The view is asked at run time whether it implements the interface; one that does not, or
    // answers false, gets the base colour. Null means no highlight colour.
    if (auto* view = dynamic_cast<XQCustomSelectionHighlighting*>(controlView))
        if (view->drawsCustomSelectionHighlighting())
            return nullptr;
    return NSTextFieldCell::highlightColorWithFrame(frame, controlView);
}

NSShadow* XQTextFieldCell::textShadow() {
    // Created once and shared by all cells, so changing the returned object affects each of them.
    // The highlighted shadow is a separate object.
    static NSShadow* shadow = MakeTextShadow();
    return shadow;
}

NSShadow* XQTextFieldCell::highlightedTextShadow() {
    static NSShadow* shadow = MakeTextShadow();
    return shadow;
}

// ---------------------------------------------------------------------------

const NSCellClass* XQImageAndTextCell::Class() {
    static const NSCellClass kClass = {"XQImageAndTextCell", XQTextFieldCell::Class(),
                                       NSMakeCell<XQImageAndTextCell>};
    return &kClass;
}

NSObject* XQImageAndTextCell::copy() const {
    auto* made = static_cast<XQImageAndTextCell*>(XQTextFieldCell::copy());
    made->setCellImage(_image.Get());
    return made;
}

// The image keeps its natural size. A 16 by 13 icon in bounds 24 high at the origin lands at x 3
// and y 6, because 5.5 is rounded up to a whole point.
NSRect XQImageAndTextCell::imageRectForBounds(NSRect bounds) const {
    if (!_image)
        return NSZeroRect;
    const NSSize size = _image->size();
    return NSMakeRect(bounds.origin.x + imagePadding() + imageLeftMargin(),
                      bounds.origin.y + std::ceil((bounds.size.height - size.height) * 0.5), size.width, size.height);
}

NSRect XQImageAndTextCell::titleRectForBounds(NSRect bounds) const {
    NSRect rect = XQTextFieldCell::titleRectForBounds(bounds);
    if (_image) {
        // Padding counts on both sides of the icon: 16 points wide takes 16 + 6 + 0 = 22. In a
        // narrow column the remaining width can fall below zero, which drawWithFrame checks before
        // drawing text.
        const CGFloat taken = _image->size().width + 2 * imagePadding() + imageLeftMargin();
        rect.origin.x += taken;
        rect.size.width -= taken;
    }
    return rect;
}

NSUInteger XQImageAndTextCell::hitTestForEvent(NSEvent* event, NSRect cellFrame, NSView* controlView) {
    // Without an image, event or view the question goes straight to the text.
    if (_image && event && controlView) {
        // Views here are flipped (y down); an unflipped view counts from its bottom.
        NSPoint point = controlView->convertPointFromView(event->locationInWindow(), nullptr);
        if (!controlView->isFlipped())
            point.y = controlView->bounds().size.height - point.y;
        if (NSPointInRect(point, imageRectForBounds(cellFrame)))
            return NSCellHitContentArea;
    }
    return XQTextFieldCell::hitTestForEvent(event, cellFrame, controlView);
}

NSSize XQImageAndTextCell::cellSize() const {
    NSSize size = XQTextFieldCell::cellSize();
    size.width += (_image ? _image->size().width : 0) + 2 * imagePadding() + imageLeftMargin();
    return size;
}

void XQImageAndTextCell::drawWithFrame(NSRect frame, NSView* controlView) {
    if (_image) {
        const NSRect imageRect = imageRectForBounds(frame);
        // The base cell is given only the title rectangle, which starts to the right of the icon,
        // so the background behind the icon is filled here.
        if (drawsBackground() && backgroundColor()) {
            backgroundColor()->set();
            NSRectFill(imageRect);
        }
        // drawInRect keeps the picture upright in flipped and unflipped contexts alike.
        _image->drawInRect(imageRect, NSZeroRect, NSCompositeSourceOver, 1.0, true);
    }
    // With a 16-point icon, a frame 42 wide leaves exactly 20 and the text is drawn; at 41 only
    // the icon appears.
    if (titleRectForBounds(frame).size.width >= minimumTextFrameWidth())
        XQTextFieldCell::drawWithFrame(frame, controlView);
}

// ---------------------------------------------------------------------------

namespace NSCellXQExtensions {

NSBackgroundStyle backgroundStyleForBackgroundColor(const NSColor* color) {
    if (!color)
        return NSBackgroundStyleLight;
    CGFloat r = 0, g = 0, b = 0, a = 0;
    color->getRed(&r, &g, &b, &a);
    // Channels count as equal within one percent of the larger one, so rounding noise does not
    // stop a colour being treated as grey.
    auto close = [](CGFloat x, CGFloat y) { return std::abs(x - y) <= 0.01 * std::max(x, y); };
    const bool grey = close(r, g) && close(g, b);
    // Greys use the plain average, other colours a weighted sum: pure green gives 0.59 and is
    // dark, yellow gives 0.89 and is light. No colour at all counts as light.
    const double brightness = grey ? (r + g + b) / 3 : 0.3 * r + 0.59 * g + 0.11 * b;
    return double(float(brightness)) <= 0.6 ? NSBackgroundStyleDark : NSBackgroundStyleLight;
}

}  // namespace NSCellXQExtensions
