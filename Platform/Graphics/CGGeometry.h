#pragma once
// CoreGraphics geometry: points, sizes and rectangles in CGFloat units.
//
// A rectangle's origin is its corner with the smallest coordinates once it is
// standardised (width and height made non-negative). The null rectangle, the
// answer of an empty intersection, has its origin at +infinity; the infinite
// rectangle covers the whole plane.

#include "CoreFoundation/CFBase.h"

struct CGPoint {
    CGFloat x;
    CGFloat y;
};

struct CGSize {
    CGFloat width;
    CGFloat height;
};

struct CGRect {
    CGPoint origin;
    CGSize size;
};

extern const CGPoint CGPointZero;
extern const CGSize CGSizeZero;
extern const CGRect CGRectZero;
extern const CGRect CGRectNull;
extern const CGRect CGRectInfinite;

inline CGPoint CGPointMake(CGFloat x, CGFloat y) { return {x, y}; }
inline CGSize CGSizeMake(CGFloat width, CGFloat height) { return {width, height}; }
inline CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat width, CGFloat height) { return {{x, y}, {width, height}}; }

// Edges and centre, all of the standardised rectangle.
CGFloat CGRectGetMinX(CGRect rect);
CGFloat CGRectGetMidX(CGRect rect);
CGFloat CGRectGetMaxX(CGRect rect);
CGFloat CGRectGetMinY(CGRect rect);
CGFloat CGRectGetMidY(CGRect rect);
CGFloat CGRectGetMaxY(CGRect rect);
// Width and height of the standardised rectangle (never negative).
CGFloat CGRectGetWidth(CGRect rect);
CGFloat CGRectGetHeight(CGRect rect);

bool CGPointEqualToPoint(CGPoint a, CGPoint b);
bool CGSizeEqualToSize(CGSize a, CGSize b);
// Equal when both are null, or their standardised forms are equal.
bool CGRectEqualToRect(CGRect a, CGRect b);

// Width and height made non-negative by moving the origin; the null
// rectangle stays null.
CGRect CGRectStandardize(CGRect rect);
// True for the null rectangle and for a zero width or height.
bool CGRectIsEmpty(CGRect rect);
bool CGRectIsNull(CGRect rect);
bool CGRectIsInfinite(CGRect rect);

// The overlap of two rectangles; the null rectangle when they do not overlap
// (rectangles that only touch overlap in a rectangle of zero width or height).
CGRect CGRectIntersection(CGRect a, CGRect b);
// The smallest rectangle holding both; a null rectangle contributes nothing.
CGRect CGRectUnion(CGRect a, CGRect b);
bool CGRectIntersectsRect(CGRect a, CGRect b);

CGRect CGRectOffset(CGRect rect, CGFloat dx, CGFloat dy);
// Moves every edge inward by dx and dy (outward for negative values); the
// null rectangle when nothing is left.
CGRect CGRectInset(CGRect rect, CGFloat dx, CGFloat dy);

// Contains the point when minX <= x < maxX and minY <= y < maxY.
bool CGRectContainsPoint(CGRect rect, CGPoint point);
// True when the union of the two is the first (a null inner rect is contained).
bool CGRectContainsRect(CGRect outer, CGRect inner);
