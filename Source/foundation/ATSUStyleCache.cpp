/*
 * Maps colours to ATSUStyle pointers wrapped in NSValue objects. The dictionary retains its keys
 * and wrappers but does not manage the styles inside them, so flushing disposes of each style
 * before the entries go, and disposal flushes before it releases the dictionary. A style handed
 * out stays usable until the next flush.
 */
#include "foundation/ATSUStyleCache.h"

#include "Foundation/NSValue.h"
#include "foundation/NSColor-XQColorUtilities.h"

#include <vector>

CFMutableDictionaryRef CreateATSUStyleCache() {
    return CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
}

ATSUStyle GetATSUStyleForColor(CFMutableDictionaryRef cache, const NSColor* color,
                               const ATSUStyleCustomizer& customizer) {
    if (!cache || !color)
        return nullptr;
    if (auto held = static_cast<const NSValue*>(CFDictionaryGetValue(cache, color)))
        return static_cast<ATSUStyle>(held->pointerValue());
    ATSUStyle style = nullptr;
    if (ATSUCreateStyle(&style) != noErr || !style)
        return nullptr;
    if (customizer) {
        customizer(style, color);
    } else {
        ATSURGBAlphaColor rgba = NSColorXQColorUtilities::asATSURGBAlphaColor(color);
        const ATSUAttributeTag tags[] = {kATSURGBAlphaColorTag};
        const ByteCount sizes[] = {sizeof rgba};
        const ATSUAttributeValuePtr values[] = {&rgba};
        ATSUSetAttributes(style, 1, tags, sizes, values);
    }
    CFDictionarySetValue(cache, color, NSValue::valueWithPointer(style));
    return style;
}

void FlushATSUStyleCache(CFMutableDictionaryRef cache) {
    if (!cache)
        return;
    const CFIndex count = CFDictionaryGetCount(cache);
    std::vector<const void*> values(static_cast<size_t>(count));
    CFDictionaryGetKeysAndValues(cache, nullptr, values.data());
    // The wrappers must still be alive here, so the dictionary is emptied only after this loop.
    for (const void* value : values)
        ATSUDisposeStyle(static_cast<ATSUStyle>(static_cast<const NSValue*>(value)->pointerValue()));
    CFDictionaryRemoveAllValues(cache);
}

void DisposeATSUStyleCache(CFMutableDictionaryRef cache) noexcept {
    if (!cache)
        return;
    // The vector made by the flush can throw; uncaught, that would end the process at the noexcept
    // boundary before the release below.
    try {
        FlushATSUStyleCache(cache);
    } catch (...) {
    }
    CFRelease(cache);
}
