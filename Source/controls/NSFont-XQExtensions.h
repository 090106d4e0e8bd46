#pragma once
// The category XQExtensions on NSFont: the height of one line of a cell set
// in the font, string widths, font comparison and a few conversions. Main
// thread only.

#include "Graphics/NSFont.h"

namespace NSFontXQExtensions {

// The height of the rectangle the text "Ay" takes in the font, measured on
// one line with no size limit; 0 for a nil font.
CGFloat cellHeight(const NSFont* font);
// The width of the rectangle the text takes, measured the same way; 0 for
// an empty text or a nil font.
CGFloat widthOfString(const NSFont* font, NSString* string);
// NO for nil; else whether both fonts' descriptors are equal.
bool isEqualToFont(const NSFont* font, const NSFont* other);
// The font itself when its size is not above the maximum, else the same
// font at the maximum (autoreleased).
NSFont* fontByPinningToMaximumPointSize(NSFont* font, CGFloat maximum);
// The family's italic (or oblique) face at the font's size; a family with
// neither keeps the font itself, since fonts here carry no slant transform.
NSFont* italicFont(NSFont* font);
NSFont* italicSystemFontOfSize(CGFloat size);
// There are no classic font references here: 0, and no descriptor.
unsigned platformFont(const NSFont* font, void** outDescriptor);

// Font trait bits, and the traits of a classic style: bold 0x01 gives bold,
// italic 0x02 italic, extend 0x40 expanded, condense 0x20 condensed (only
// without extend); underline, outline and shadow are dropped.
enum : unsigned {
    NSItalicFontMask = 0x01,
    NSBoldFontMask = 0x02,
    NSExpandedFontMask = 0x20,
    NSCondensedFontMask = 0x40,
};
unsigned traitsFromQDStyle(UInt16 style);

}  // namespace NSFontXQExtensions
