#pragma once
// Geometry and drawing helpers of the views: conversions between QuickDraw
// and CoreGraphics coordinates, rectangle shapes and rounding, and rectangle
// fills and side strokes. (Points of the views are FloatPoints; screen and
// content coordinates convert with foundation/DrawingUtilities.h.)

#include "Graphics/CGContext.h"
#include "Graphics/HIShape.h"
#include "HIToolbox/HIGeometry.h"
#include "HIToolbox/MacWindows.h"
#include "controls/FloatPoint.h"
#include "foundation/DrawingUtilities.h"
#include "foundation/Rect.h"

class NSColor;

// Sides of a rectangle, as the view border flags name them.
enum : UInt32 {
    kRectSideTop = 1,
    kRectSideBottom = 2,
    kRectSideLeft = 4,
    kRectSideRight = 8,
};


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
