/*
 * Keeps an image together with an atomic reference count and draws it into a context. An icon
 * starts with count 1, and the release that brings the count to zero gives up the image and
 * deletes the icon.
 */
#include "HIToolbox/Icons.h"

#include <algorithm>
#include <atomic>

struct OpaqueIconRef {
    CGImageRef image;
    std::atomic<int> count{1};
};

OSStatus CreateIconRefFromImage(CGImageRef image, IconRef* outIcon) {
    if (!image || !outIcon)
        return paramErr;
    *outIcon = new OpaqueIconRef{CGImageRetain(image)};
    return noErr;
}

OSErr AcquireIconRef(IconRef icon) {
    if (!icon)
        return paramErr;
    ++icon->count;
    return noErr;
}

OSErr ReleaseIconRef(IconRef icon) {
    if (!icon)
        return paramErr;
    // The decrement and the test use one atomic result, so just one of several releasing threads
    // sees zero.
    if (--icon->count == 0) {
        CGImageRelease(icon->image);
        delete icon;
    }
    return noErr;
}

OSStatus PlotIconRefInContext(CGContextRef context, const CGRect* rect, IconAlignmentType align,
                              IconTransformType transform, const RGBColor*, PlotIconRefFlags, IconRef icon) {
    if (!context || !rect)
        return paramErr;
    if (!icon)
        return noSuchIconErr;
    const CGRect box = CGRectStandardize(*rect);
    const CGFloat width = CGFloat(CGImageGetWidth(icon->image));
    const CGFloat height = CGFloat(CGImageGetHeight(icon->image));
    if (width <= 0 || height <= 0)
        return noErr;
    // The smaller ratio fits both sides: a 32 by 32 image in a 64 by 40 box gets scale 1.25,
    // becomes 40 by 40 and leaves 24 spare across, 12 on either side when centred.
    const CGFloat scale = std::min(box.size.width / width, box.size.height / height);
    CGRect target = CGRectMake(0, 0, width * scale, height * scale);
    // The low two bits hold the vertical choice and the next two the horizontal.
    const IconAlignmentType vertical = align & 0x03;
    const IconAlignmentType horizontal = align & 0x0C;
    const CGFloat spareX = box.size.width - target.size.width;
    const CGFloat spareY = box.size.height - target.size.height;
    target.origin.x = box.origin.x + (horizontal == kAlignLeft ? 0 : horizontal == kAlignRight ? spareX : spareX / 2);
    target.origin.y = box.origin.y + (vertical == kAlignTop ? 0 : vertical == kAlignBottom ? spareY : spareY / 2);
    CGContextSaveGState(context);
    if (transform & kTransformDisabled)
        CGContextSetAlpha(context, 0.5);
    CGContextDrawImage(context, target, icon->image);
    CGContextRestoreGState(context);
    return noErr;
}

CGImageRef _IconRefGetImage(IconRef icon) { return icon ? icon->image : nullptr; }
