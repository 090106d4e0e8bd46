#pragma once
// Geometry and drawing helpers of the views: the views' point (two floats,
// vertical then horizontal, in window content coordinates), conversions
// between QuickDraw, CoreGraphics and screen coordinates, and rectangle
// fills and side strokes.

#include "Graphics/CGContext.h"
#include "Graphics/HIShape.h"
#include "HIToolbox/HIGeometry.h"
#include "HIToolbox/MacWindows.h"
#include "foundation/Rect.h"

class NSColor;

struct ViewPoint {
    float v = 0;
    float h = 0;
};

// Sides of a rectangle, as the view border flags name them.
enum : UInt32 {
    kRectSideTop = 1,
    kRectSideBottom = 2,
    kRectSideLeft = 4,
    kRectSideRight = 8,
};

// Truncated toward zero and clamped to 16 bits.
Point CGPointToQDPoint(CGPoint point);
CGRect QDRectToCGRect(const QDRect& rect);
// Between global (screen) coordinates and the window's content coordinates.
CGPoint ConvertScreenPointToContent(WindowRef window, CGPoint point);
CGPoint ConvertContentPointToScreen(WindowRef window, CGPoint point);

// A new shape of the rectangle (empty for an empty one).
HIShapeRef CreateShapeWithRect(const Rect& rect);
// Rounded outward to whole points: floor of top and left, ceiling of bottom
// and right, each only when the edges differ; all zero when a coordinate is
// not finite.
Rect RoundRectOutward(const Rect& rect);
// Outset by `by` on every side (inset for a negative value); all zero when a
// coordinate is not finite.
Rect OutsetRect(const Rect& rect, float by);

// Sets the fill colour of the context.
void SetFillColor(CGContextRef context, const NSColor* color);
void SetStrokeColor(CGContextRef context, const NSColor* color);
// Fills the rectangle with the colour (the context's fill colour for null).
void FillRectWithColor(CGContextRef context, const Rect& rect, const NSColor* color);
// Strokes one-pixel lines along the chosen sides, inside the rectangle, in
// the context's stroke colour.
void StrokeRectSides(CGContextRef context, const Rect& rect, UInt32 sides);
