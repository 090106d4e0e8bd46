#include "foundation/NSEvent-ZendrelKeystrokeAdditions.h"

#include "CoreServices/Events.h"
#include "foundation/KeyEventCharCode.h"

namespace NSEventZendrelKeystrokeAdditions {

NSString* charactersIgnoringModifiersIncludingShift(const NSEvent* self) {
    const UCKeyboardLayout* layout = nullptr;
    if (!self || !GetCurrentKeyboardLayoutData(&layout, nullptr, nullptr) || !layout)
        return NSString::string();
    UInt32 deadKeyState = 0;
    UniChar characters[256];
    UniCharCount length = 0;
    if (UCKeyTranslate(layout, self->keyCode(), kUCKeyActionDown, cmdKey >> 8, LMGetKbdType(),
                       kUCKeyTranslateNoDeadKeysMask, &deadKeyState, 256, &length, characters) != noErr)
        return NSString::string();
    return NSString::stringWithCharacters(characters, NSUInteger(length));
}

}  // namespace NSEventZendrelKeystrokeAdditions
