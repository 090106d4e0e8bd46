#include "foundation/Rect.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// Narrowing that answers infinity for values beyond float's range.
float ToFloat(CGFloat value) {
    if (value > FLT_MAX)
        return INFINITY;
    if (value < -FLT_MAX)
        return -INFINITY;
    return static_cast<float>(value);
}

bool HasFiniteOrigin(const CGRect& rect) { return std::isfinite(rect.origin.x) && std::isfinite(rect.origin.y); }

Rect EdgesOf(const CGRect& rect) {
    return Rect(ToFloat(rect.origin.y), ToFloat(rect.origin.x), ToFloat(rect.origin.y + rect.size.height),
                ToFloat(rect.origin.x + rect.size.width));
}

// Edges of the standardised rect; false when the origin is not finite.
bool StandardEdgesOf(CGRect rect, Rect* edges) {
    if (!Rect::StandardizeCGRect(&rect))
        return false;
    *edges = EdgesOf(rect);
    return true;
}

bool OverlapOf(const Rect& a, const Rect& b, Rect* overlap) {
    Rect r(std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom),
           std::min(a.right, b.right));
    if (r.top > r.bottom || r.left > r.right || std::isinf(r.top) || std::isinf(r.left))
        return false;
    *overlap = r;
    return true;
}

}  // namespace

bool Rect::StandardizeCGRect(CGRect* rect) {
    if (!rect || !HasFiniteOrigin(*rect))
        return false;
    *rect = CGRectStandardize(*rect);
    return true;
}

Rect::Rect(const CGRect& rect) { StandardEdgesOf(rect, this); }

void Rect::Set(const CGRect* rect) {
    *this = rect && HasFiniteOrigin(*rect) ? EdgesOf(*rect) : Rect();
}

CGRect Rect::ToCGRect() const { return CGRectMake(left, top, CGFloat(right) - left, CGFloat(bottom) - top); }

Rect Rect::Intersection(const Rect& other) const {
    Rect overlap;
    return OverlapOf(*this, other, &overlap) ? overlap : Rect();
}

Rect Rect::Intersection(const CGRect& other) const {
    Rect edges, overlap;
    if (!StandardEdgesOf(other, &edges) || !OverlapOf(*this, edges, &overlap))
        return Rect();
    return overlap;
}

CGRect Rect::CGIntersection(const Rect& other) const {
    Rect overlap;
    return OverlapOf(*this, other, &overlap) ? overlap.ToCGRect() : CGRectZero;
}

CGRect Rect::CGIntersection(const CGRect& other) const {
    Rect edges, overlap;
    if (!StandardEdgesOf(other, &edges) || !OverlapOf(*this, edges, &overlap))
        return CGRectZero;
    return overlap.ToCGRect();
}

Rect Rect::Union(const CGRect& other) const {
    Rect edges;
    if (!StandardEdgesOf(other, &edges))
        return *this;
    Rect r(std::min(top, edges.top), std::min(left, edges.left), std::max(bottom, edges.bottom),
           std::max(right, edges.right));
    if (std::isinf(r.top) || std::isinf(r.left))
        return Rect();
    return r;
}

bool Rect::IsEqualTo(const CGRect& other) const {
    Rect edges;
    if (!StandardEdgesOf(other, &edges))
        return IsEmpty();
    return edges == *this;
}

bool Rect::Contains(const CGRect& other) const {
    Rect edges;
    if (!StandardEdgesOf(other, &edges))
        return false;
    return top <= edges.top && left <= edges.left && bottom >= edges.bottom && right >= edges.right;
}

bool Rect::CornerTest(float v, float h) const {
    if (v != top && v >= bottom)
        return false;
    if (h != left && h >= right)
        return false;
    return true;
}
