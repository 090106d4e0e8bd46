#pragma once
// CGImage: an immutable bitmap (8 bits a component, premultiplied alpha), and
// clipping a context to an image used as a mask. An image is a CF object:
// CGImageRetain/CGImageRelease are CFRetain/CFRelease (null taken), so an
// ObjectRef holds one too.

#include "Graphics/CGContext.h"

class CGImage;
using CGImageRef = CGImage*;

CGImageRef CGImageRetain(CGImageRef image);
void CGImageRelease(CGImageRef image);
size_t CGImageGetWidth(CGImageRef image);
size_t CGImageGetHeight(CGImageRef image);
// The pixels of the context's bitmap as a new image (+1); null for a context
// that draws into no bitmap of its own.
CGImageRef CGBitmapContextCreateImage(CGContextRef context);

// The part of the image inside rect (pixels, the origin at the top-left
// corner; rounded outward to whole pixels and cut to the image) as a new
// image (+1); null for a null image or a rect that misses it.
CGImageRef CGImageCreateWithImageInRect(CGImageRef image, CGRect rect);
// Draws the image scaled into rect, upright on the device.
void CGContextDrawImage(CGContextRef context, CGRect rect, CGImageRef image);

// Clips to the image's coverage (its alpha channel, scaled into rect and
// upright on the device): where the image is less than half opaque nothing
// is drawn any more.
void CGContextClipToMask(CGContextRef context, CGRect rect, CGImageRef mask);
