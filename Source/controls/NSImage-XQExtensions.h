#pragma once
// The categories XQExtensionsCaching and XQExtensions on NSImage: images of
// the interface found by name (with their small sizes) or loaded from a
// folder, kept in two process-wide caches; scaled, tinted, rotated and
// transformed copies; drawing into a CoreGraphics context.
//
// The caches keep what they hand out (the images answered by name and the
// transformed images are owned by the caches, not autoreleased). Each cache
// keeps the images of its most recently used names, up to a limit; an image
// that leaves the cache stays valid until the current autorelease pool
// drains, so callers keeping one for longer retain it. Any thread may use the
// caches; the rest is for the main thread.

#include "AppKit/NSImage.h"
#include "foundation/Rect.h"

namespace NSImageXQExtensions {

// Transform numbers: bit 0 (1) lighter (white at half strength over the
// opaque pixels), else bit 1 (2) darker (black likewise: the pressed look);
// 0 is no transform; other values give an unchanged copy.
enum : unsigned {
    kImageTransformNone = 0,
    kImageTransformLighter = 1,
    kImageTransformDarker = 2,
};

// The names each cache keeps.
constexpr size_t kNamedImageCacheLimit = 512;
constexpr size_t kTransformedImageCacheLimit = 256;

// With small NO the platform's named image. With YES the image for the name
// with the representations of "<name>_small" added (cached), or the plain one
// when there is no small one (not cached).
NSImage* imageNamed(NSString* name, bool loadSmallRepresentations);
NSImage* imageFromMainBundleResource(NSString* name);
// The first of name.tiff, .png, .jpg, .pdf in the folder that loads, cached
// under the bare name (whatever folder it came from); nil, not cached, when
// none loads. A name with an extension is logged and used without it.
NSImage* imageFromResource(NSString* name, NSURL* folder);

// Autoreleased copies, unless said otherwise.
NSImage* imageByScalingToSize(NSImage* self, NSSize size);
// The cached image of the source's name and the number (owned by the cache);
// an unnamed source is named with a new UUID first. 0: a new copy.
NSImage* imageByApplyingTransform(NSImage* self, unsigned transform);
NSImageRep* smallestRepresentation(const NSImage* self);
NSImage* imageTintedWithColor(NSImage* self, NSColor* color);
NSImage* imageTintedAsFinderIconWithColor(NSImage* self, NSColor* color, NSSize size);
// The receiver itself for a multiple of 360 degrees.
NSImage* imageRotatedByDegrees(NSImage* self, float degrees);

// Draws the whole image into the rectangle (classic bounds: x = left,
// y = top, width = right - left, height = bottom - top) upright, with the
// fraction as opacity.
void drawInCGContext(NSImage* self, CGContextRef context, const Rect& qdBounds, float fraction = 1.0f);
void drawInCGContext(NSImage* self, CGContextRef context, const CGRect* hiBounds, float fraction = 1.0f);

}  // namespace NSImageXQExtensions
