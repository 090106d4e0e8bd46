#pragma once
// FloatPoint: the program's point inside windows, vertical first, in float
// window-content coordinates. (The toolbox's 16-bit `Point` of Events.h is
// the QuickDraw point that platform calls take.)

#include "CoreServices/Events.h"
#include "Graphics/CGGeometry.h"

#include <cmath>
#include <cstdint>

struct FloatPoint {
    float v = 0;
    float h = 0;

    bool operator==(const FloatPoint&) const = default;

    CGPoint ToCGPoint() const { return CGPoint{h, v}; }
    static FloatPoint FromCGPoint(const CGPoint& point) {
        return FloatPoint{static_cast<float>(point.y), static_cast<float>(point.x)};
    }
    // Truncated toward zero and clamped to 16 bits.
    Point ToQDPoint() const { return Point{ClampToQD(v), ClampToQD(h)}; }
    static FloatPoint FromQDPoint(const Point& point) {
        return FloatPoint{static_cast<float>(point.v), static_cast<float>(point.h)};
    }

private:
    static SInt16 ClampToQD(float value) {
        if (!std::isfinite(value))
            return 0;
        float truncated = std::trunc(value);
        if (truncated < INT16_MIN)
            return INT16_MIN;
        if (truncated > INT16_MAX)
            return INT16_MAX;
        return static_cast<SInt16>(truncated);
    }
};
