/*
 * Keeps window attributes by bit number and the availability flags of a window. Attribute lists
 * become 64-bit masks: the low half goes to the window's ordinary attributes, the high half into a
 * property stored on the window, and availability has a property of its own. Updates of these
 * properties read the old bits, change them and write them back.
 */
#include "HIToolbox/WindowAvailability.h"

namespace {

constexpr PropertyCreator kKeptCreator = 'avai';
constexpr PropertyTag kHighAttributesTag = 'hatt';
constexpr PropertyTag kAvailabilityTag = 'spcs';
constexpr int kMaxListLength = 64;

// A property that is absent or has another size reads as 0, so a window needs no set-up before its
// first change.
UInt64 ReadBits(WindowRef window, PropertyTag tag) {
    UInt64 bits = 0;
    ByteCount size = 0;
    if (GetWindowPropertySize(window, kKeptCreator, tag, &size) != noErr || size != sizeof bits ||
        GetWindowProperty(window, kKeptCreator, tag, sizeof bits, nullptr, &bits) != noErr)
        return 0;
    return bits;
}

OSStatus WriteBits(WindowRef window, PropertyTag tag, UInt64 bits) {
    return SetWindowProperty(window, kKeptCreator, tag, sizeof bits, &bits);
}

// The bits of a 0-ended list as a mask; false for a bad bit or a list
// without its end in reach.
bool MaskOf(const int* list, UInt64* mask) {
    *mask = 0;
    if (!list)
        return true;
    // The ending 0 must be among the first kMaxListLength entries, which bounds the reading of a
    // list that lacks one.
    for (int i = 0; i < kMaxListLength; ++i) {
        if (list[i] == 0)
            return true;
        if (list[i] < 1 || list[i] > 64)
            return false;
        *mask |= UInt64(1) << (list[i] - 1);
    }
    return false;
}

}  // namespace

OSStatus HIWindowChangeAttributes(WindowRef window, const int* setTheseAttributes, const int* clearTheseAttributes) {
    if (!IsValidWindowPtr(window))
        return errInvalidWindowRef;
    UInt64 set = 0;
    UInt64 clear = 0;
    // Both lists are checked before the window is touched, so a bad bit in either changes nothing.
    if (!MaskOf(setTheseAttributes, &set) || !MaskOf(clearTheseAttributes, &clear))
        return paramErr;
    const auto low = [](UInt64 mask) { return WindowAttributes(mask & 0xFFFFFFFFu); };
    if (low(set) || low(clear))
        if (OSStatus status = ChangeWindowAttributes(window, low(set), low(clear)))
            return status;
    if ((set | clear) >> 32) {
        UInt64 high = ReadBits(window, kHighAttributesTag);
        // Clearing comes last, so a bit in both lists ends up cleared. Bit 45 is mask bit 44,
        // which lands at position 12 of the high half; HIWindowTestAttribute finds it there as 45
        // - 33.
        high = (high | (set >> 32)) & ~(clear >> 32);
        return WriteBits(window, kHighAttributesTag, high);
    }
    return noErr;
}

bool HIWindowTestAttribute(WindowRef window, int attribute) {
    if (!IsValidWindowPtr(window) || attribute < 1 || attribute > 64)
        return false;
    if (attribute <= 32) {
        WindowAttributes attributes = 0;
        return GetWindowAttributes(window, &attributes) == noErr && (attributes & (1u << (attribute - 1)));
    }
    return (ReadBits(window, kHighAttributesTag) >> (attribute - 33)) & 1;
}

OSStatus HIWindowChangeAvailability(WindowRef window, HIWindowAvailability setAvailability,
                                    HIWindowAvailability clearAvailability) {
    if (!IsValidWindowPtr(window))
        return errInvalidWindowRef;
    // As with the attributes, a flag both set and cleared ends up cleared.
    const UInt64 availability = (ReadBits(window, kAvailabilityTag) | setAvailability) & ~clearAvailability;
    return WriteBits(window, kAvailabilityTag, availability);
}

OSStatus HIWindowGetAvailability(WindowRef window, HIWindowAvailability* outAvailability) {
    if (!outAvailability)
        return paramErr;
    if (!IsValidWindowPtr(window))
        return errInvalidWindowRef;
    *outAvailability = ReadBits(window, kAvailabilityTag);
    return noErr;
}
