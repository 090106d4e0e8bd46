#include "controls/NSFont-XQExtensions.h"

#include "Foundation/NSString.h"

namespace NSFontXQExtensions {

CGFloat cellHeight(const NSFont* font) {
    if (!font)
        return 0;
    return font->boundingRectOfString(NSStringFromCFString(CFSTR("Ay"))).size.height;
}

}  // namespace NSFontXQExtensions
