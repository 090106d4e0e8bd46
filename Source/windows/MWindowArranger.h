#pragma once
// MWindowArranger: stacks and tiles the document windows of the arrangeable
// kinds over a screen, for the Window menu's arrange commands. The
// application mixes it in and names the kinds; every kind is arranged by
// itself over the same screen area.
//
// Also UpdateCursorAtMouseLocation, which sets the cursor for whatever lies
// under the mouse after windows moved.

#include "CoreFoundation/CFBase.h"

// Arrangement codes besides the cascade styles of MWindowGeometry.h.
enum : OSType {
    kArrangeTwoAcross = '2Acr',
    kArrangeAllAcross = 'TAcr',
    kArrangeTwoDown = '2Dwn',
    kArrangeAllDown = 'TDwn',
    kArrangeGrid = 'TFul',
};

class MWindowArranger {
public:
    virtual ~MWindowArranger() = default;
    // Appends the kinds this application arranges (AddArrangeableClass).
    virtual void AddArrangeableWindowClasses() = 0;

    // The process-wide table of kinds (at most 32): appending answers false
    // when it is full; reading false for an index not below the count.
    static constexpr UInt8 kMaxArrangeableClasses = 32;
    static bool AddArrangeableClass(OSType kind);
    static bool GetArrangeableClass(UInt8 index, OSType* out);
    static UInt8 CountArrangeableClasses();
    // Empties the table (before the kinds are named again).
    static void RemoveAllArrangeableClasses();

    // Runs the arrangement with screen updates off, then refreshes the
    // cursor. Always 0.
    OSStatus ArrangeWindows(OSType placement, OSType arrangement);
};

void UpdateCursorAtMouseLocation();
