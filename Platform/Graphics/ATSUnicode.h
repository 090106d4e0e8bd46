#pragma once
// ATSUI styles: sets of tagged attribute values that the text engine draws
// runs with. Only the storage of attributes stands here (the text engine
// reads back what it needs); a style is owned by whoever made it and gone
// with ATSUDisposeStyle.

#include "CoreFoundation/CFBase.h"

#include <cstddef>

struct OpaqueATSUStyle;
using ATSUStyle = OpaqueATSUStyle*;
using ATSUAttributeTag = UInt32;
using ATSUAttributeValuePtr = void*;
using ConstATSUAttributeValuePtr = const void*;
using ByteCount = unsigned long;
using ItemCount = unsigned long;

enum : ATSUAttributeTag { kATSURGBAlphaColorTag = 288 };

struct ATSURGBAlphaColor {
    float red;
    float green;
    float blue;
    float alpha;
};

enum : OSStatus {
    kATSUInvalidStyleErr = -8797,
    kATSUNotSetErr = -8808,
};

// A new empty style; paramErr for a null output.
OSStatus ATSUCreateStyle(ATSUStyle* outStyle);
// Sets count attributes (tag, size, value); paramErr for null arrays or a
// null value, kATSUInvalidStyleErr for a null style.
OSStatus ATSUSetAttributes(ATSUStyle style, ItemCount count, const ATSUAttributeTag tags[],
                           const ByteCount sizes[], const ATSUAttributeValuePtr values[]);
// Copies at most expectedSize bytes of the attribute into value (may be null)
// and its size into actualSize (may be null); kATSUNotSetErr when the style
// has no such attribute.
OSStatus ATSUGetAttribute(ATSUStyle style, ATSUAttributeTag tag, ByteCount expectedSize, ATSUAttributeValuePtr value,
                          ByteCount* actualSize);
OSStatus ATSUDisposeStyle(ATSUStyle style);
// How many styles exist now (for tests of who disposes what).
long ATSUCountLiveStyles();
