/*
 * Rectangle arithmetic on values: the functions take copies, keep no state and return their
 * answer, so a caller's rectangle is left as it was. Those that compare or combine edges deal with
 * the null rectangle first and then pass their arguments through CGRectStandardize, so negative
 * sizes need no cases of their own. Intersection and union are the building blocks, and the
 * overlap and containment tests are expressed through them.
 */
#include "Graphics/CGGeometry.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

// A const at namespace scope is local to its file by default; the extern declarations in the
// included header are what let other files link to these.
const CGPoint CGPointZero = {0, 0};
const CGSize CGSizeZero = {0, 0};
const CGRect CGRectZero = {{0, 0}, {0, 0}};
const CGRect CGRectNull = {{INFINITY, INFINITY}, {0, 0}};
// The far edge is -DBL_MAX / 2 + DBL_MAX = DBL_MAX / 2, still finite, so edge sums do not overflow
// into the infinity that marks the null rectangle.
const CGRect CGRectInfinite = {{-DBL_MAX / 2, -DBL_MAX / 2}, {DBL_MAX, DBL_MAX}};

CGRect CGRectStandardize(CGRect rect) {
    if (CGRectIsNull(rect))
        return rect;
    // x = 10 with width = -4 becomes x = 6 with width = 4. The origin has to move while the width
    // is still negative.
    if (rect.size.width < 0) {
        rect.origin.x += rect.size.width;
        rect.size.width = -rect.size.width;
    }
    if (rect.size.height < 0) {
        rect.origin.y += rect.size.height;
        rect.size.height = -rect.size.height;
    }
    return rect;
}

CGFloat CGRectGetMinX(CGRect rect) { return CGRectStandardize(rect).origin.x; }
CGFloat CGRectGetMinY(CGRect rect) { return CGRectStandardize(rect).origin.y; }

CGFloat CGRectGetMaxX(CGRect rect) {
    CGRect r = CGRectStandardize(rect);
    return r.origin.x + r.size.width;
}

CGFloat CGRectGetMaxY(CGRect rect) {
    CGRect r = CGRectStandardize(rect);
    return r.origin.y + r.size.height;
}

CGFloat CGRectGetMidX(CGRect rect) {
    CGRect r = CGRectStandardize(rect);
    return r.origin.x + r.size.width / 2;
}

CGFloat CGRectGetMidY(CGRect rect) {
    CGRect r = CGRectStandardize(rect);
    return r.origin.y + r.size.height / 2;
}

CGFloat CGRectGetWidth(CGRect rect) { return std::fabs(rect.size.width); }
CGFloat CGRectGetHeight(CGRect rect) { return std::fabs(rect.size.height); }

bool CGPointEqualToPoint(CGPoint a, CGPoint b) { return a.x == b.x && a.y == b.y; }
bool CGSizeEqualToSize(CGSize a, CGSize b) { return a.width == b.width && a.height == b.height; }

bool CGRectEqualToRect(CGRect a, CGRect b) {
    if (CGRectIsNull(a) || CGRectIsNull(b))
        return CGRectIsNull(a) && CGRectIsNull(b);
    a = CGRectStandardize(a);
    b = CGRectStandardize(b);
    return CGPointEqualToPoint(a.origin, b.origin) && CGSizeEqualToSize(a.size, b.size);
}

// One infinite coordinate of either sign is enough; the size plays no part.
bool CGRectIsNull(CGRect rect) { return std::isinf(rect.origin.x) || std::isinf(rect.origin.y); }

bool CGRectIsEmpty(CGRect rect) {
    return CGRectIsNull(rect) || rect.size.width == 0 || rect.size.height == 0;
}

bool CGRectIsInfinite(CGRect rect) {
    return rect.origin.x == CGRectInfinite.origin.x && rect.origin.y == CGRectInfinite.origin.y &&
           rect.size.width == CGRectInfinite.size.width && rect.size.height == CGRectInfinite.size.height;
}

CGRect CGRectIntersection(CGRect a, CGRect b) {
    if (CGRectIsNull(a) || CGRectIsNull(b))
        return CGRectNull;
    a = CGRectStandardize(a);
    b = CGRectStandardize(b);
    CGFloat minX = std::max(a.origin.x, b.origin.x);
    CGFloat minY = std::max(a.origin.y, b.origin.y);
    CGFloat maxX = std::min(a.origin.x + a.size.width, b.origin.x + b.size.width);
    CGFloat maxY = std::min(a.origin.y + a.size.height, b.origin.y + b.size.height);
    // The comparison is strict, so x ranges 0..10 and 10..20 give a result at x = 10 of width 0
    // rather than null.
    if (minX > maxX || minY > maxY)
        return CGRectNull;
    return CGRectMake(minX, minY, maxX - minX, maxY - minY);
}

CGRect CGRectUnion(CGRect a, CGRect b) {
    if (CGRectIsNull(a))
        return CGRectStandardize(b);
    if (CGRectIsNull(b))
        return CGRectStandardize(a);
    a = CGRectStandardize(a);
    b = CGRectStandardize(b);
    CGFloat minX = std::min(a.origin.x, b.origin.x);
    CGFloat minY = std::min(a.origin.y, b.origin.y);
    CGFloat maxX = std::max(a.origin.x + a.size.width, b.origin.x + b.size.width);
    CGFloat maxY = std::max(a.origin.y + a.size.height, b.origin.y + b.size.height);
    return CGRectMake(minX, minY, maxX - minX, maxY - minY);
}

// Touching rectangles give an intersection of zero width or height, which counts as empty, so they
// do not intersect here.
bool CGRectIntersectsRect(CGRect a, CGRect b) { return !CGRectIsEmpty(CGRectIntersection(a, b)); }

CGRect CGRectOffset(CGRect rect, CGFloat dx, CGFloat dy) {
    if (CGRectIsNull(rect))
        return rect;
    rect.origin.x += dx;
    rect.origin.y += dy;
    return rect;
}

CGRect CGRectInset(CGRect rect, CGFloat dx, CGFloat dy) {
    if (CGRectIsNull(rect))
        return rect;
    rect = CGRectStandardize(rect);
    CGRect inset = CGRectMake(rect.origin.x + dx, rect.origin.y + dy, rect.size.width - 2 * dx,
                              rect.size.height - 2 * dy);
    // A width of 10 inset by 5 leaves a valid zero-width rectangle; inset by 6 it would be -2, and
    // the answer is null.
    if (inset.size.width < 0 || inset.size.height < 0)
        return CGRectNull;
    return inset;
}

bool CGRectContainsPoint(CGRect rect, CGPoint point) {
    if (CGRectIsNull(rect))
        return false;
    rect = CGRectStandardize(rect);
    // The far edges are excluded, so a point on the edge shared by two adjoining rectangles
    // belongs to one of them.
    return point.x >= rect.origin.x && point.x < rect.origin.x + rect.size.width && point.y >= rect.origin.y &&
           point.y < rect.origin.y + rect.size.height;
}

bool CGRectContainsRect(CGRect outer, CGRect inner) {
    if (CGRectIsNull(outer))
        return false;
    return CGRectEqualToRect(CGRectUnion(outer, inner), outer);
}
