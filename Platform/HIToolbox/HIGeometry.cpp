/*
 * Converts rectangles between floating-point and 16-bit integer edges, bringing every edge into
 * range before the cast.
 */
#include "HIToolbox/HIGeometry.h"

#include <algorithm>
#include <cmath>

namespace {
SInt16 Clamped16(CGFloat value) {
    if (!std::isfinite(value))
        return 0;
    // The clamp comes before the cast, since casting an out-of-range value is undefined: 40000.5
    // becomes 32767.
    return static_cast<SInt16>(std::clamp<CGFloat>(std::trunc(value), -32768, 32767));
}
}  // namespace

QDRect QDRectFromHIRect(const HIRect& rect) {
    const HIRect r = CGRectStandardize(rect);
    return {Clamped16(r.origin.y), Clamped16(r.origin.x), Clamped16(r.origin.y + r.size.height),
            Clamped16(r.origin.x + r.size.width)};
}

HIRect HIRectFromQDRect(const QDRect& rect) {
    return CGRectMake(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}
