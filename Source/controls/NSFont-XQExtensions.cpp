/*
 * Measures text in a font, derives related fonts and turns classic style bits into trait bits. No
 * state is kept between calls, and a nil font is answered with 0, false or nil. The descriptor
 * comparison also serves the italic search, which uses it to reject a face that is just the font
 * it started from.
 */
#include "controls/NSFont-XQExtensions.h"

#include "Foundation/NSString.h"

namespace NSFontXQExtensions {

CGFloat cellHeight(const NSFont* font) {
    if (!font)
        return 0;
    // The capital and the descender make the box reach both above and below the baseline.
    return font->boundingRectOfString(NSStringFromCFString(CFSTR("Ay"))).size.height;
}

CGFloat widthOfString(const NSFont* font, NSString* string) {
    if (!font || !string || CFStringGetLength(string) == 0)
        return 0;
    return font->boundingRectOfString(string).size.width;
}

bool isEqualToFont(const NSFont* font, const NSFont* other) {
    if (!font || !other)
        return false;
    return font->fontDescriptor()->isEqual(other->fontDescriptor());
}

NSFont* fontByPinningToMaximumPointSize(NSFont* font, CGFloat maximum) {
    if (!font || font->pointSize() <= maximum)
        return font;
    // With a maximum of 12, a 14 point font comes back at 12, while a 12 or 9 point one has
    // already been returned unchanged.
    return NSFont::fontWithDescriptor(font->fontDescriptor(), maximum);
}

NSFont* italicFont(NSFont* font) {
    if (!font)
        return nullptr;
    // An already italic font has its own face rejected, so it falls through to the end and is
    // returned itself.
    for (NSString* face : {NSSTR("Italic"), NSSTR("Oblique")}) {
        NSString* name = NSString::stringWithFormat(NSSTR("%@-%@"), font->familyName(), face);
        NSFont* slanted = NSFont::fontWithName(name, font->pointSize());
        if (slanted && !isEqualToFont(slanted, font))
            return slanted;
    }
    return font;
}

NSFont* italicSystemFontOfSize(CGFloat size) { return italicFont(NSFont::systemFontOfSize(size)); }

unsigned platformFont(const NSFont*, void** outDescriptor) {
    if (outDescriptor)
        *outDescriptor = nullptr;
    return 0;
}

// The two bit layouts differ, so the style cannot be passed through: 0x61 (bold, condense, extend)
// gives 0x02 | 0x20 = 0x22, extend winning over condense.
unsigned traitsFromQDStyle(UInt16 style) {
    unsigned traits = 0;
    if (style & 0x01)
        traits |= NSBoldFontMask;
    if (style & 0x02)
        traits |= NSItalicFontMask;
    if (style & 0x40)
        traits |= NSExpandedFontMask;
    else if (style & 0x20)
        traits |= NSCondensedFontMask;
    return traits;
}

}  // namespace NSFontXQExtensions
