#pragma once
// The program's extension to NSFont (the category XQExtensions).

#include "AppKit/NSFont.h"

namespace NSFontXQExtensions {
// 0 for nil or empty text; else the width of the text's bounding box set in
// the font with no other attributes.
CGFloat widthOfString(const NSFont* self, const NSString* text);
}  // namespace NSFontXQExtensions
