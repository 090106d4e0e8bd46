#pragma once
// Rect: the float rectangle in top, left, bottom, right order, with its
// conversions to and from CGRect.
//
// Empty means top >= bottom or left >= right; the zero rect has all four
// edges 0. A CGRect whose origin is not finite (the null rect) stands for
// "no rectangle": converting it gives the zero rect.

#include "Graphics/CGGeometry.h"

struct Rect {
    float top = 0;
    float left = 0;
    float bottom = 0;
    float right = 0;

    Rect() = default;
    Rect(float top_, float left_, float bottom_, float right_) : top(top_), left(left_), bottom(bottom_), right(right_) {}
    // The standardised rectangle; the zero rect when x or y is not finite.
    explicit Rect(const CGRect& rect);

    // Sets the edges from rect as it stands (not standardised); the zero rect
    // when rect is null or its origin is not finite.
    void Set(const CGRect* rect);

    bool IsEmpty() const { return top >= bottom || left >= right; }
    bool IsZero() const { return top == 0 && left == 0 && bottom == 0 && right == 0; }
    // x = left, y = top, width = right - left, height = bottom - top.
    CGRect ToCGRect() const;

    // The overlap; the zero rect when there is none. Rects that only touch
    // overlap in an empty rect along the shared edge.
    Rect Intersection(const Rect& other) const;
    Rect Intersection(const CGRect& other) const;
    // The same overlap as a CGRect; CGRectZero when there is none.
    CGRect CGIntersection(const Rect& other) const;
    CGRect CGIntersection(const CGRect& other) const;
    // The smallest rect holding both; this rect when other's origin is not finite.
    Rect Union(const CGRect& other) const;

    // All four edges equal those of the standardised rect; a rect whose
    // origin is not finite equals any empty rect.
    bool IsEqualTo(const CGRect& other) const;
    bool operator==(const CGRect& other) const { return IsEqualTo(other); }
    bool operator==(const Rect& other) const = default;
    bool Contains(const CGRect& other) const;
    // A cheap test before drawing a run at (v, h): false when v is not the top
    // and lies at or below the bottom, or h is not the left and lies at or
    // right of the right edge.
    bool CornerTest(float v, float h) const;

    // Standardises rect in place; false, and rect unchanged, when its origin
    // is not finite.
    static bool StandardizeCGRect(CGRect* rect);
};
