#pragma once
// Images the views make and keep: bitmaps drawn by a callback, snapshots of
// windows, PNG files, and the images of the application bundle (cached for
// the main bundle until FlushBundleImageCache). Images answered here are +1.
// Main thread only; the cache has no lock.

#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFURL.h"
#include "Graphics/CGImage.h"
#include "HIToolbox/MacWindows.h"
#include "foundation/Rect.h"

#include <functional>

using ImageDrawingCallback = std::function<void(CGContextRef context, size_t width, size_t height)>;

// A width x height bitmap (32-bit pixels, premultiplied alpha first, cleared)
// drawn by the callback. Contexts here have the origin at the top-left
// corner with y growing downward; flipped keeps that, unflipped turns the y
// axis so that the origin is at the bottom-left corner. Null for a zero size
// (the callback is not called) or when the bitmap cannot be made.
CGImageRef CreateImageByDrawing(size_t width, size_t height, bool flipped, const ImageDrawingCallback& draw);

// The window alone, cropped to its content (or to part of it: a rectangle
// relative to the content's top-left corner); the whole window image when
// its content region cannot be had; null when it cannot be captured or the
// crop misses.
CGImageRef CopyWindowSnapshotImage(WindowRef window, const Rect* part);

// Writes the image as a PNG file at the URL; nothing when that cannot be
// begun. False when it was not written.
bool WriteImageAsPNG(CGImageRef image, CFURLRef url);

// The first image of the bundle's resource (name, type or null); null without
// bundle or name, or when the resource is no image. Main-bundle images are
// read once and kept unless noCache.
CGImageRef CopyBundleImage(CFBundleRef bundle, CFStringRef name, CFStringRef type, bool noCache);
CGImageRef CopyMainBundleImage(CFStringRef name, bool noCache);
// Releases the cached images (at quit).
void FlushBundleImageCache();
