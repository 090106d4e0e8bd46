/*
 * Builds a temporary HIShape for a plain rectangle so that rectangle requests can go through the
 * shape calls; when the shape cannot be made, nothing is invalidated and the intersection is null.
 */
#include "textengine/PEGraphicsDelegate.h"

#include "foundation/ObjectRef.h"

PEGraphicsDelegate::~PEGraphicsDelegate() = default;

void PEGraphicsDelegate::PrepareContext(CGContextRef) {}

void PEGraphicsDelegate::InvalidateRect(const CGRect& rect, bool renderNow) {
    auto shape = Adopt(HIShapeCreateWithRect(&rect));
    if (!shape)
        return;
    InvalidateShape(shape, renderNow);
}

HIShapeRef CopyShapeIntersectionWithRect(HIShapeRef shape, CGRect rect) {
    if (!shape)
        return nullptr;
    auto rectShape = Adopt(HIShapeCreateWithRect(&rect));
    if (!rectShape)
        return nullptr;
    return HIShapeCreateIntersection(shape, rectShape);
}
