/*
 * Shapes are reference-counted objects around a QRegion, and the region does the set arithmetic.
 * Rectangles enter through PixelRect, which turns fractional coordinates into whole pixels, and
 * leave through ToCGRect. The Create functions put their result in a new object, while the
 * operations on mutable shapes replace or edit the region in place and report a status. Other
 * platform code reaches the region through HIShapeGetQRegion and HIShapeCreateWithQRegion.
 */
#include "Graphics/HIShapeQt.h"

#include <algorithm>
#include <cmath>

// One class serves both kinds of shape: an immutable shape is merely a const pointer to it, so
// constness is what keeps the region from being edited.
class HIShape : public NSObject {
public:
    explicit HIShape(QRegion region) : fRegion(std::move(region)) {}

    static CFTypeID TypeID() {
        // The static local registers the type on the first call and hands the same identifier to
        // later ones.
        static const CFTypeID type = _CFRegisterTypeID("HIShape");
        return type;
    }
    CFTypeID typeID() const override { return TypeID(); }
    const char* className() const override { return "HIShape"; }

    QRegion fRegion;

protected:
    // Protected, so that code outside the class hierarchy cannot delete a shape directly and has
    // to release its reference.
    ~HIShape() override = default;
};

namespace {

constexpr OSStatus kParamErr = -50;

QRect PixelRect(const CGRect& rect) {
    // Without this test an empty rect at a fractional position, such as x = 1.5 with width 0,
    // would be widened to one pixel.
    if (CGRectIsNull(rect) || CGRectIsEmpty(rect))
        return {};
    CGRect r = CGRectStandardize(rect);
    // x = 1.5 with width 2 ends at 3.5, so left is 1, right is 4 and the result is 3 pixels wide.
    double left = std::floor(r.origin.x), top = std::floor(r.origin.y);
    double right = std::ceil(r.origin.x + r.size.width), bottom = std::ceil(r.origin.y + r.size.height);
    // The edges are held within 2^28 either way, so even CGRectInfinite converts to int and its
    // width, at most 2^29, fits as well.
    constexpr double kLimit = 1 << 28;
    left = std::clamp(left, -kLimit, kLimit);
    right = std::clamp(right, -kLimit, kLimit);
    top = std::clamp(top, -kLimit, kLimit);
    bottom = std::clamp(bottom, -kLimit, kLimit);
    return QRect(QPoint(static_cast<int>(left), static_cast<int>(top)),
                 QSize(static_cast<int>(right - left), static_cast<int>(bottom - top)));
}

CGRect ToCGRect(const QRect& rect) { return CGRectMake(rect.x(), rect.y(), rect.width(), rect.height()); }

QRegion RegionOf(HIShapeRef shape) { return shape ? shape->fRegion : QRegion(); }

}  // namespace

QRegion HIShapeGetQRegion(HIShapeRef shape) { return RegionOf(shape); }

HIShapeRef HIShapeCreateWithQRegion(const QRegion& region) { return new HIShape(region); }

CFTypeID HIShapeGetTypeID() { return HIShape::TypeID(); }

HIShapeRef HIShapeCreateEmpty() { return new HIShape(QRegion()); }

HIShapeRef HIShapeCreateWithRect(const CGRect* rect) { return rect ? new HIShape(QRegion(PixelRect(*rect))) : nullptr; }

// The copy is a separate object, so later changes to a mutable original do not show in it.
HIShapeRef HIShapeCreateCopy(HIShapeRef shape) { return shape ? new HIShape(shape->fRegion) : nullptr; }

HIShapeRef HIShapeCreateIntersection(HIShapeRef a, HIShapeRef b) {
    return a && b ? new HIShape(a->fRegion.intersected(b->fRegion)) : nullptr;
}

HIShapeRef HIShapeCreateUnion(HIShapeRef a, HIShapeRef b) {
    return a && b ? new HIShape(a->fRegion.united(b->fRegion)) : nullptr;
}

HIShapeRef HIShapeCreateDifference(HIShapeRef a, HIShapeRef b) {
    return a && b ? new HIShape(a->fRegion.subtracted(b->fRegion)) : nullptr;
}

HIMutableShapeRef HIShapeCreateMutable() { return new HIShape(QRegion()); }

HIMutableShapeRef HIShapeCreateMutableCopy(HIShapeRef shape) { return shape ? new HIShape(shape->fRegion) : nullptr; }

HIMutableShapeRef HIShapeCreateMutableWithRect(const CGRect* rect) {
    return rect ? new HIShape(QRegion(PixelRect(*rect))) : nullptr;
}

bool HIShapeIsEmpty(HIShapeRef shape) { return !shape || shape->fRegion.isEmpty(); }

// An empty shape has no rectangles and counts as rectangular; a null one does not.
bool HIShapeIsRectangular(HIShapeRef shape) { return shape && shape->fRegion.rectCount() <= 1; }

bool HIShapeContainsPoint(HIShapeRef shape, const CGPoint* point) {
    if (!shape || !point)
        return false;
    // floor puts -0.5 in pixel -1, where a plain cast would round it toward zero into pixel 0.
    return shape->fRegion.contains(QPoint(static_cast<int>(std::floor(point->x)), static_cast<int>(std::floor(point->y))));
}

bool HIShapeIntersectsRect(HIShapeRef shape, const CGRect* rect) {
    return shape && rect && shape->fRegion.intersects(PixelRect(*rect));
}

CGRect* HIShapeGetBounds(HIShapeRef shape, CGRect* outRect) {
    if (!outRect)
        return nullptr;
    *outRect = HIShapeIsEmpty(shape) ? CGRectZero : ToCGRect(shape->fRegion.boundingRect());
    return outRect;
}

OSStatus HIShapeSetEmpty(HIMutableShapeRef shape) {
    if (!shape)
        return kParamErr;
    shape->fRegion = QRegion();
    return 0;
}

OSStatus HIShapeUnionWithRect(HIMutableShapeRef shape, const CGRect* rect) {
    if (!shape || !rect)
        return kParamErr;
    shape->fRegion += PixelRect(*rect);
    return 0;
}

OSStatus HIShapeOffset(HIMutableShapeRef shape, CGFloat dx, CGFloat dy) {
    if (!shape)
        return kParamErr;
    // Offsets are rounded on each call and the remainder is dropped: two moves by 0.4 leave the
    // shape in place, while one by 0.8 shifts it a pixel.
    shape->fRegion.translate(static_cast<int>(std::lround(dx)), static_cast<int>(std::lround(dy)));
    return 0;
}

OSStatus HIShapeUnion(HIShapeRef a, HIShapeRef b, HIMutableShapeRef result) {
    if (!a || !b || !result)
        return kParamErr;
    // united() builds its result before the assignment, which is why result may be the same shape
    // as a or b.
    result->fRegion = a->fRegion.united(b->fRegion);
    return 0;
}

OSStatus HIShapeIntersect(HIShapeRef a, HIShapeRef b, HIMutableShapeRef result) {
    if (!a || !b || !result)
        return kParamErr;
    result->fRegion = a->fRegion.intersected(b->fRegion);
    return 0;
}

OSStatus HIShapeDifference(HIShapeRef a, HIShapeRef b, HIMutableShapeRef result) {
    if (!a || !b || !result)
        return kParamErr;
    result->fRegion = a->fRegion.subtracted(b->fRegion);
    return 0;
}

OSStatus HIShapeEnumerate(HIShapeRef shape, uint32_t, HIShapeEnumerateProcPtr proc, void* refcon) {
    if (!shape || !proc)
        return kParamErr;
    // The loop walks the shape's own region, not a copy, so proc must not change the shape. The
    // rectangle it receives is a local that lasts for that one call.
    for (const QRect& rect : shape->fRegion) {
        CGRect cgRect = ToCGRect(rect);
        if (OSStatus status = proc(kHIShapeEnumerateRect, shape, &cgRect, refcon))
            return status;
    }
    return 0;
}
