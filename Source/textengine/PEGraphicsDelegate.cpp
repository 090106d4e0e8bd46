#include "textengine/PEGraphicsDelegate.h"

PEGraphicsDelegate::~PEGraphicsDelegate() = default;

void PEGraphicsDelegate::PrepareContext(CGContextRef) {}

void PEGraphicsDelegate::InvalidateRect(const CGRect& rect, bool renderNow) {
    HIShapeRef shape = HIShapeCreateWithRect(&rect);
    if (!shape)
        return;
    InvalidateShape(shape, renderNow);
    CFRelease(shape);
}

HIShapeRef CopyShapeIntersectionWithRect(HIShapeRef shape, CGRect rect) {
    if (!shape)
        return nullptr;
    HIShapeRef rectShape = HIShapeCreateWithRect(&rect);
    if (!rectShape)
        return nullptr;
    HIShapeRef result = HIShapeCreateIntersection(shape, rectShape);
    CFRelease(rectShape);
    return result;
}
