#pragma once
// Conversions between CoreGraphics rectangles and points and the 16-bit
// QuickDraw ones the toolbox parts still use, and a point flipped into the
// first screen's coordinates.
//
// Float to integer: truncated toward zero, then the low 16 bits kept (40000
// becomes -25536), so a value beyond 16 bits wraps as it always did here
// rather than being clamped. A rectangle is standardized first, so a
// negative width or height still gives a well-ordered QuickDraw rectangle.
// Integer to float: width and height are the integer differences.

#include "CoreServices/Events.h"
#include "Graphics/CGGeometry.h"
#include "HIToolbox/HIGeometry.h"

QDRect CGRectToQDRect(const CGRect* rect);
Point CGPointToQDPoint(const CGPoint* point);
CGRect CGRectFromQDRect(const QDRect* rect);
// The same written to *out, which is returned.
CGRect* QDRectToCGRect(const QDRect* rect, CGRect* out);
CGPoint QDPointToCGPoint(const Point* point);
// {x, (origin y + height of the first screen's frame) - y}; {x, -y} without a screen.
CGPoint FlipPointToFirstScreen(const CGPoint* point);
