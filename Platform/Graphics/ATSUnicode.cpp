/*
 * Keeps each style as a map from attribute tag to its own copy of the value's bytes, so the
 * caller's buffers may go once a set call returns. The bytes are not interpreted here: whoever
 * reads a tag must know the layout its writer used. An atomic counter follows styles made and
 * disposed of; the maps themselves have no lock.
 */
#include "Graphics/ATSUnicode.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <vector>

struct OpaqueATSUStyle {
    std::map<ATSUAttributeTag, std::vector<unsigned char>> attributes;
};

namespace {
std::atomic<long> gLiveStyles{0};
}

OSStatus ATSUCreateStyle(ATSUStyle* outStyle) {
    if (!outStyle)
        return paramErr;
    *outStyle = new OpaqueATSUStyle;
    ++gLiveStyles;
    return noErr;
}

OSStatus ATSUSetAttributes(ATSUStyle style, ItemCount count, const ATSUAttributeTag tags[], const ByteCount sizes[],
                           const ATSUAttributeValuePtr values[]) {
    if (!style)
        return kATSUInvalidStyleErr;
    if (count > 0 && (!tags || !sizes || !values))
        return paramErr;
    // All values are checked before the first is stored, so a refused call leaves the style
    // unchanged.
    for (ItemCount i = 0; i < count; ++i)
        if (!values[i])
            return paramErr;
    for (ItemCount i = 0; i < count; ++i) {
        const auto* bytes = static_cast<const unsigned char*>(values[i]);
        style->attributes[tags[i]].assign(bytes, bytes + sizes[i]);
    }
    return noErr;
}

OSStatus ATSUGetAttribute(ATSUStyle style, ATSUAttributeTag tag, ByteCount expectedSize, ATSUAttributeValuePtr value,
                          ByteCount* actualSize) {
    if (!style)
        return kATSUInvalidStyleErr;
    auto found = style->attributes.find(tag);
    if (found == style->attributes.end())
        return kATSUNotSetErr;
    // A short buffer gets a prefix and still noErr: with 16 bytes stored and expectedSize 4, four
    // are copied and actualSize says 16.
    if (value)
        std::memcpy(value, found->second.data(), std::min<size_t>(expectedSize, found->second.size()));
    if (actualSize)
        *actualSize = found->second.size();
    return noErr;
}

OSStatus ATSUDisposeStyle(ATSUStyle style) {
    if (!style)
        return kATSUInvalidStyleErr;
    delete style;
    --gLiveStyles;
    return noErr;
}

long ATSUCountLiveStyles() { return gLiveStyles.load(); }
