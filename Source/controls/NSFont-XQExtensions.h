#pragma once
// The category XQExtensions on NSFont: the height of one line of a cell set
// in the font. Main thread only.

#include "AppKit/NSFont.h"

namespace NSFontXQExtensions {

// The height of the rectangle the text "Ay" takes in the font, measured on
// one line with no size limit; 0 for a nil font.
CGFloat cellHeight(const NSFont* font);

}  // namespace NSFontXQExtensions
