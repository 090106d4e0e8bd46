#pragma once
// Geometry of the toolbox: HIPoint, HISize and HIRect (CoreGraphics units,
// y down), the 16-bit QuickDraw rectangle, and the coordinate spaces that
// window and view calls name.

#include "Graphics/CGGeometry.h"
#include "CoreServices/Events.h"

using HIPoint = CGPoint;
using HISize = CGSize;
using HIRect = CGRect;

// The QuickDraw rectangle: edges in whole global or window pixels.
struct QDRect {
    SInt16 top = 0;
    SInt16 left = 0;
    SInt16 bottom = 0;
    SInt16 right = 0;
};

inline bool operator==(const QDRect& a, const QDRect& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

using HICoordinateSpace = UInt32;
enum : HICoordinateSpace {
    kHICoordSpace72DPIGlobal = 1,
    kHICoordSpaceScreenPixel = 2,
    kHICoordSpaceWindow = 3,  // relative to the window's structure
    kHICoordSpaceView = 4,
};

// Conversions; edges of an HIRect are truncated toward zero and clamped to 16 bits.
QDRect QDRectFromHIRect(const HIRect& rect);
HIRect HIRectFromQDRect(const QDRect& rect);
