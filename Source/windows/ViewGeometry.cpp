/*
 * Rounds and outsets float rectangles, turns them into shapes, and fills or outlines them in a
 * Core Graphics context. Drawing with a null context or an empty rectangle does nothing. The
 * rectangle drawing functions restore the graphics state afterwards, while the two colour setters
 * change it for whatever is drawn next.
 */
#include "windows/ViewGeometry.h"

#include "Graphics/NSColor.h"

#include <algorithm>
#include <cmath>

namespace {

bool AllFinite(const Rect& r) {
    return std::isfinite(r.top) && std::isfinite(r.left) && std::isfinite(r.bottom) && std::isfinite(r.right);
}

}  // namespace

// The caller must release the shape, the empty one included.
HIShapeRef CreateShapeWithRect(const Rect& rect) {
    if (rect.IsEmpty())
        return HIShapeCreateEmpty();
    const CGRect cg = rect.ToCGRect();
    return HIShapeCreateWithRect(&cg);
}

Rect RoundRectOutward(const Rect& rect) {
    if (!AllFinite(rect))
        return Rect();
    Rect r = rect;
    // Equal edges are left alone so that an empty rectangle stays empty: 10.4 to 10.4 would
    // otherwise grow to 10 to 11. Edges at 10.2 and 20.1 become 10 and 21.
    if (r.top != r.bottom) {
        r.top = std::floor(r.top);
        r.bottom = std::ceil(r.bottom);
    }
    if (r.left != r.right) {
        r.left = std::floor(r.left);
        r.right = std::ceil(r.right);
    }
    return r;
}

Rect OutsetRect(const Rect& rect, float by) {
    if (!AllFinite(rect))
        return Rect();
    return Rect(rect.top - by, rect.left - by, rect.bottom + by, rect.right + by);
}

void SetFillColor(CGContextRef context, const NSColor* color) {
    if (!context || !color)
        return;
    CGFloat r, g, b, a;
    color->getRed(&r, &g, &b, &a);
    CGContextSetRGBFillColor(context, r, g, b, a);
}

void SetStrokeColor(CGContextRef context, const NSColor* color) {
    if (!context || !color)
        return;
    CGFloat r, g, b, a;
    color->getRed(&r, &g, &b, &a);
    CGContextSetRGBStrokeColor(context, r, g, b, a);
}

void FillRectWithColor(CGContextRef context, const Rect& rect, const NSColor* color) {
    if (!context || rect.IsEmpty())
        return;
    CGContextSaveGState(context);
    // A null colour leaves the context's current fill colour in force, and the rectangle is still
    // filled.
    SetFillColor(context, color);
    CGContextFillRect(context, rect.ToCGRect());
    CGContextRestoreGState(context);
}

void StrokeRectSides(CGContextRef context, const Rect& rect, UInt32 sides) {
    if (!context || sides == 0 || rect.IsEmpty())
        return;
    // Lines along pixel centres, just inside the rectangle.
    const CGFloat top = rect.top + 0.5, bottom = rect.bottom - 0.5;
    // For edges at 0 and 10 the lines run at 0.5 and 9.5.
    const CGFloat left = rect.left + 0.5, right = rect.right - 0.5;
    // Room for four sides of two points each, the most that add can be called for.
    CGPoint segments[8];
    size_t count = 0;
    auto add = [&](CGPoint a, CGPoint b) {
        segments[count++] = a;
        segments[count++] = b;
    };
    if (sides & kRectSideTop)
        add({CGFloat(rect.left), top}, {CGFloat(rect.right), top});
    if (sides & kRectSideBottom)
        add({CGFloat(rect.left), bottom}, {CGFloat(rect.right), bottom});
    if (sides & kRectSideLeft)
        add({left, CGFloat(rect.top)}, {left, CGFloat(rect.bottom)});
    if (sides & kRectSideRight)
        add({right, CGFloat(rect.top)}, {right, CGFloat(rect.bottom)});
    CGContextSaveGState(context);
    CGContextSetLineWidth(context, 1);
    CGContextSetShouldAntialias(context, false);
    CGContextStrokeLineSegments(context, segments, count);
    CGContextRestoreGState(context);
}
