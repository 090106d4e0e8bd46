#include "foundation/GeometryConversions.h"

#include "AppKit/NSScreen.h"
#include "Foundation/NSArray.h"

#include <cmath>

namespace {

// Truncated toward zero; the low 16 bits of the result.
SInt16 Low16(CGFloat value) {
    const auto whole = static_cast<long long>(std::trunc(value));
    return static_cast<SInt16>(static_cast<UInt16>(static_cast<unsigned long long>(whole) & 0xFFFF));
}

}  // namespace

QDRect CGRectToQDRect(const CGRect* rect) {
    QDRect out;
    out.top = Low16(CGRectGetMinY(*rect));
    out.left = Low16(CGRectGetMinX(*rect));
    out.bottom = Low16(CGRectGetMaxY(*rect));
    out.right = Low16(CGRectGetMaxX(*rect));
    return out;
}

Point CGPointToQDPoint(const CGPoint* point) { return Point{Low16(point->y), Low16(point->x)}; }

CGRect CGRectFromQDRect(const QDRect* rect) {
    return CGRectMake(rect->left, rect->top, CGFloat(int(rect->right) - int(rect->left)),
                      CGFloat(int(rect->bottom) - int(rect->top)));
}

CGRect* QDRectToCGRect(const QDRect* rect, CGRect* out) {
    *out = CGRectFromQDRect(rect);
    return out;
}

CGPoint QDPointToCGPoint(const Point* point) { return CGPointMake(point->h, point->v); }

CGPoint FlipPointToFirstScreen(const CGPoint* point) {
    NSArray* screens = NSScreen::screens();
    if (!screens || screens->count() == 0)
        return CGPointMake(point->x, -point->y);
    const NSRect frame = static_cast<NSScreen*>(screens->objectAtIndex(0))->frame();
    return CGPointMake(point->x, (frame.origin.y + frame.size.height) - point->y);
}
