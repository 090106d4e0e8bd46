/*
 * Creates, crops and draws images and clips to them, working on the QImage inside an image and the
 * QPainter behind a context. Bitmaps made here go through CGImageCreateWithQImage, which settles
 * their pixel format. Drawing and masking flip the picture when the painter's y axis points
 * upward.
 */
#include "Graphics/CGImageQt.h"

#include "Graphics/CGContextQt.h"

#include <QBitmap>
#include <QPainter>
#include <QRegion>

#include <cmath>

CGImageRef CGImageRetain(CGImageRef image) {
    if (image)
        CFRetain(image);
    return image;
}

void CGImageRelease(CGImageRef image) {
    if (image)
        CFRelease(image);
}

size_t CGImageGetWidth(CGImageRef image) { return image ? static_cast<size_t>(image->Image().width()) : 0; }
size_t CGImageGetHeight(CGImageRef image) { return image ? static_cast<size_t>(image->Image().height()) : 0; }

CGImageRef CGBitmapContextCreateImage(CGContextRef context) {
    QPainter* painter = CGContextGetQPainter(context);
    // The cast succeeds when the painter draws into a QImage; with another kind of device the
    // answer is null.
    auto* device = painter ? dynamic_cast<QImage*>(painter->device()) : nullptr;
    return device ? CGImageCreateWithQImage(*device) : nullptr;
}

CGImageRef CGImageCreateWithImageInRect(CGImageRef image, CGRect rect) {
    if (!image || CGRectIsNull(rect))
        return nullptr;
    rect = CGRectStandardize(rect);
    // QRect built from two points includes both corners, hence the -1: x = 1.5 with width 2 spans
    // 1.5 to 3.5, giving pixels 1 to 3.
    const QRect wanted(QPoint(int(std::floor(rect.origin.x)), int(std::floor(rect.origin.y))),
                       QPoint(int(std::ceil(rect.origin.x + rect.size.width)) - 1,
                              int(std::ceil(rect.origin.y + rect.size.height)) - 1));
    const QRect part = wanted.intersected(image->Image().rect());
    if (part.isEmpty())
        return nullptr;
    return CGImageCreateWithQImage(image->Image().copy(part));
}

void CGContextDrawImage(CGContextRef context, CGRect rect, CGImageRef image) {
    QPainter* painter = CGContextGetQPainter(context);
    if (!painter || !image)
        return;
    rect = CGRectStandardize(rect);
    const QRectF target(rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
    // A negative m22 means that y grows upward, which would turn the picture upside down;
    // mirroring it vertically beforehand cancels that.
    if (painter->worldTransform().m22() < 0) {
        painter->drawImage(target, image->Image().mirrored(false, true));
        return;
    }
    painter->drawImage(target, image->Image());
}

void CGContextClipToMask(CGContextRef context, CGRect rect, CGImageRef mask) {
    QPainter* painter = CGContextGetQPainter(context);
    if (!painter || !mask)
        return;
    rect = CGRectStandardize(rect);
    const int width = static_cast<int>(std::ceil(rect.size.width));
    const int height = static_cast<int>(std::ceil(rect.size.height));
    // An empty rect has no coverage, so the clip is intersected with an empty rectangle instead of
    // scaling the mask to nothing.
    if (width <= 0 || height <= 0) {
        painter->setClipRect(QRectF(), Qt::IntersectClip);
        return;
    }
    QImage scaled = mask->Image().scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The mask lies upright on the device, also in a space whose y grows upward.
    if (painter->worldTransform().m22() < 0)
        scaled = scaled.mirrored(false, true);
    // Covered where the mask is at least half opaque.
    QRegion covered(QBitmap::fromImage(scaled.createAlphaMask(Qt::ThresholdAlphaDither)));
    // The region was built from the mask's own pixels, starting at 0,0, and moves to the rect's
    // origin rounded to whole units.
    covered.translate(static_cast<int>(std::lround(rect.origin.x)), static_cast<int>(std::lround(rect.origin.y)));
    // Successive masks narrow an existing clip; without one there is nothing to intersect, so the
    // region becomes the clip.
    painter->setClipRegion(covered, painter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}
