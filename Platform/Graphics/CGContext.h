#pragma once
// CoreGraphics drawing contexts over QPainter.
//
// A context draws into a bitmap it owns or borrows (CGBitmapContextCreate) or
// into whatever surface the window layer paints (made inside Platform/). The
// coordinate space of every context here is the flipped one of a view: the
// origin is the top-left corner and y grows downward, in pixels (one pixel per
// point). Contexts are reference counted (CGContextRetain/CGContextRelease).

#include "CoreFoundation/CFBase.h"
#include "Graphics/CGGeometry.h"

#include <cstddef>
#include <cstdint>

class CGContext;
using CGContextRef = CGContext*;

// The one colour space of bitmaps here: device RGB.
struct CGColorSpace;
using CGColorSpaceRef = CGColorSpace*;
CGColorSpaceRef CGColorSpaceCreateDeviceRGB();
CGColorSpaceRef CGColorSpaceRetain(CGColorSpaceRef space);
void CGColorSpaceRelease(CGColorSpaceRef space);

using CGBitmapInfo = uint32_t;
enum : CGBitmapInfo {
    kCGImageAlphaPremultipliedFirst = 2,
    kCGBitmapByteOrder32Little = 2 << 12,
};

// A context drawing into 32-bit pixels (8 bits a component, premultiplied
// alpha first, 32-bit little-endian words: B, G, R, A in memory). With data
// null the context allocates and owns cleared pixels; otherwise it draws into
// data, which must hold height rows of bytesPerRow bytes and outlive it. Null
// for any other pixel layout, a zero size, a bytesPerRow below width * 4, or
// a null colour space; with data null, bytesPerRow must be 0 or width * 4.
CGContextRef CGBitmapContextCreate(void* data, size_t width, size_t height, size_t bitsPerComponent,
                                   size_t bytesPerRow, CGColorSpaceRef space, CGBitmapInfo bitmapInfo);
void* CGBitmapContextGetData(CGContextRef context);
size_t CGBitmapContextGetWidth(CGContextRef context);
size_t CGBitmapContextGetHeight(CGContextRef context);
size_t CGBitmapContextGetBytesPerRow(CGContextRef context);

CGContextRef CGContextRetain(CGContextRef context);
void CGContextRelease(CGContextRef context);

// Graphics state: colours, line width, clip, transform, antialiasing.
void CGContextSaveGState(CGContextRef context);
void CGContextRestoreGState(CGContextRef context);
void CGContextTranslateCTM(CGContextRef context, CGFloat tx, CGFloat ty);
void CGContextScaleCTM(CGContextRef context, CGFloat sx, CGFloat sy);
void CGContextClipToRect(CGContextRef context, CGRect rect);
// The clip in user space (the infinite rect when nothing clips).
CGRect CGContextGetClipBoundingBox(CGContextRef context);
void CGContextSetShouldAntialias(CGContextRef context, bool shouldAntialias);
void CGContextSetAlpha(CGContextRef context, CGFloat alpha);

void CGContextSetRGBFillColor(CGContextRef context, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
void CGContextSetRGBStrokeColor(CGContextRef context, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
void CGContextSetGrayFillColor(CGContextRef context, CGFloat gray, CGFloat alpha);
void CGContextSetGrayStrokeColor(CGContextRef context, CGFloat gray, CGFloat alpha);
void CGContextSetLineWidth(CGContextRef context, CGFloat width);

void CGContextFillRect(CGContextRef context, CGRect rect);
void CGContextFillRects(CGContextRef context, const CGRect* rects, size_t count);
void CGContextStrokeRect(CGContextRef context, CGRect rect);
// Makes the rect transparent.
void CGContextClearRect(CGContextRef context, CGRect rect);
void CGContextFillEllipseInRect(CGContextRef context, CGRect rect);
void CGContextStrokeEllipseInRect(CGContextRef context, CGRect rect);
// Strokes count / 2 segments from points[2i] to points[2i + 1].
void CGContextStrokeLineSegments(CGContextRef context, const CGPoint* points, size_t count);

// The current path: built, then filled or stroked (which empties it).
void CGContextBeginPath(CGContextRef context);
void CGContextMoveToPoint(CGContextRef context, CGFloat x, CGFloat y);
void CGContextAddLineToPoint(CGContextRef context, CGFloat x, CGFloat y);
void CGContextAddRect(CGContextRef context, CGRect rect);
void CGContextClosePath(CGContextRef context);
// From the current point towards (x1, y1), an arc of the radius tangent to
// the lines from the current point to (x1, y1) and from there to (x2, y2);
// a line to (x1, y1) when the three points lie on one line or the radius is
// 0, a move there when there is no current point.
void CGContextAddArcToPoint(CGContextRef context, CGFloat x1, CGFloat y1, CGFloat x2, CGFloat y2, CGFloat radius);
bool CGContextIsPathEmpty(CGContextRef context);
// The smallest rectangle holding the path, its curves' control points
// included; CGRectNull for an empty path.
CGRect CGContextGetPathBoundingBox(CGContextRef context);
void CGContextFillPath(CGContextRef context);
void CGContextStrokePath(CGContextRef context);
