#include "controls/NSFont-XQExtensions.h"

namespace NSFontXQExtensions {

CGFloat widthOfString(const NSFont* self, const NSString* text) {
    if (!self || !text || text->length() == 0)
        return 0;
    return self->sizeOfString(text).width;
}

}  // namespace NSFontXQExtensions
