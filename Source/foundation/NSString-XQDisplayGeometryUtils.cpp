#include "foundation/NSString-XQDisplayGeometryUtils.h"

#include "foundation/CFUtilities.h"
#include "foundation/NSString-ZendrelCoreGraphicsUtils.h"

#include <new>
#include <vector>


CFStringRef CopyActiveDisplayIDs(OSStatus* err) {
    auto fail = [err](OSStatus status) -> CFStringRef {
        if (err)
            *err = status;
        return nullptr;
    };
    uint32_t count = 0;
    if (CGError status = CGGetActiveDisplayList(0, nullptr, &count); status != kCGErrorSuccess)
        return fail(status);
    std::vector<CGDirectDisplayID> displays;
    try {
        displays.resize(count);
    } catch (const std::bad_alloc&) {
        return fail(memFullErr);
    }
    if (CGError status = CGGetActiveDisplayList(count, displays.data(), &count); status != kCGErrorSuccess)
        return fail(status);
    CFStringRef text = CFStringCreateWithDisplayList(kCFAllocatorDefault, count, displays.data());
    if (!text)
        return fail(coreFoundationUnknownErr);
    if (err)
        *err = noErr;
    return text;
}

namespace NSStringXQDisplayGeometryUtils {

NSString* stringForDisplayList() {
    CFStringRef text = CopyActiveDisplayIDs(nullptr);
    return text ? static_cast<NSString*>(_CFMutableObject(CFAutorelease(text))) : nullptr;
}

}  // namespace NSStringXQDisplayGeometryUtils
