#pragma once
// CAppleEvent: an event held as a record of its parameters, with access to its
// attributes.

#include "scripting/CAERecord.h"

class CAppleEvent : public CAERecord {
public:
    CAppleEvent() = default;

    static CAppleEvent& Over(AppleEvent& event) { return reinterpret_cast<CAppleEvent&>(event); }
    static const CAppleEvent& Over(const AppleEvent& event) { return reinterpret_cast<const CAppleEvent&>(event); }

    // The attribute into out (disposed first); 0 for a missing one with kAEFlagQuiet.
    DescType GetAttributeDesc(AEKeyword key, CAEDesc& out, DescType type, AEFlags flags) const;
    // Without an actual-size pointer the size must match (errAECorruptData); a missing
    // attribute or a failed coercion answers 0 with kAEFlagQuiet.
    DescType GetAttributePtr(AEKeyword key, void* buffer, Size size, DescType type, Size* actual,
                             AEFlags flags) const;
};
