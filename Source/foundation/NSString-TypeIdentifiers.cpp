#include "foundation/NSString-TypeIdentifiers.h"

#include "CoreFoundation/CFURL.h"
#include "CoreServices/UTType.h"

namespace {

NSString* Autoreleased(CFStringRef string) {
    return const_cast<NSString*>(static_cast<const NSString*>(CFAutorelease(string)));
}

}  // namespace

namespace NSStringTypeIdentifiers {

NSString* typeIdentifierForFileName(NSString* fileName) {
    if (!fileName || fileName->length() == 0)
        return nullptr;
    CFStringRef type = UTTypeCreatePreferredIdentifierForTag(kUTTagClassFilenameExtension, fileName->pathExtension(),
                                                             nullptr);
    return type ? Autoreleased(type) : nullptr;
}

bool conformsToContentType(const NSString* self, const NSString* type) {
    return self && type && UTTypeConformsTo(self, type);
}

NSString* stringByAddingPercentEscapesForCharactersInString(NSString* self, NSString* characters) {
    if (!self)
        return nullptr;
    CFStringRef escaped = CFURLCreateStringByAddingPercentEscapes(kCFAllocatorDefault, self, nullptr, characters,
                                                                  kCFStringEncodingUTF8);
    return escaped ? Autoreleased(escaped) : nullptr;
}

}  // namespace NSStringTypeIdentifiers
