/*
 * Draws small grey marker pictures once each and keeps them, and makes a Core Graphics context the
 * current AppKit one for a scope. A request to imageForFoldIndicator turns its four arguments into
 * a map key; on a miss MakeImage focuses a new image, flips its axes, takes the grey and calls
 * DrawShape. One mutex covers both lookup and drawing. StNSGraphicsContext shares nothing with the
 * cache.
 */
#include "textview/NSImage-FoldIndicators.h"

#include "CoreFoundation/CFString.h"

#include <map>
#include <mutex>
#include <string>

namespace {

constexpr CGFloat kWidth = 8;
constexpr CGFloat kHeight = 9;

// The shape of a kind in the rectangle (x, y, w, h), top-left origin.
void DrawShape(CGContextRef context, int kind, CGFloat x, CGFloat y, CGFloat w, CGFloat h) {
    switch (kind) {
    case 0:
        // In the 8 by 9 cell the corners are (0, 3), (8, 3) and (4, 7.5).
        CGContextMoveToPoint(context, x, y + h / 3);
        CGContextAddLineToPoint(context, x + w, y + h / 3);
        CGContextAddLineToPoint(context, x + w / 2, y + h / 3 + h / 2);
        CGContextClosePath(context);
        CGContextFillPath(context);
        break;
    case 1:
        CGContextMoveToPoint(context, x + w / 3, y);
        CGContextAddLineToPoint(context, x + w / 3 + w * 0.6666667, y + h / 2);
        CGContextAddLineToPoint(context, x + w / 3, y + h);
        CGContextClosePath(context);
        CGContextFillPath(context);
        break;
    case 2:
        // A stroke lies half on each side of its path, so at width 2 the upright at x 2.67 covers
        // about 1.67 to 3.67.
        CGContextSetLineWidth(context, 2);
        CGContextMoveToPoint(context, x + w / 3, y + h / 3);
        CGContextAddLineToPoint(context, x + w / 3, y + 2 * h / 3);
        CGContextAddLineToPoint(context, x + w, y + 2 * h / 3);
        CGContextStrokePath(context);
        break;
    default:
        break;
    }
}

NSImage* MakeImage(int kind, bool active, bool pressed, bool dark) {
    NSImage* image = new NSImage(NSMakeSize(kWidth, kHeight));
    image->lockFocus();
    if (NSGraphicsContext* current = NSGraphicsContext::currentContext()) {
        // The image's own context, thrown away at unlockFocus; unflipped: turn it so that the shapes stand as drawn.
        CGContextRef context = current->CGContext();
        // Translate must come before scale: together they map y to 9 - y, so the top edge 0 lands
        // at 9. Swapped, y would become -(y + 9), below the picture.
        CGContextTranslateCTM(context, 0, kHeight);
        CGContextScaleCTM(context, 1, -1);
        const CGFloat grey = NSImageFoldIndicators::GreyForFoldIndicator(active, pressed, dark);
        CGContextSetRGBFillColor(context, grey, grey, grey, 1);
        CGContextSetRGBStrokeColor(context, grey, grey, grey, 1);
        DrawShape(context, kind, 0, 0, kWidth, kHeight);
    }
    image->unlockFocus();
    return image;
}

}  // namespace

namespace NSImageFoldIndicators {

CGFloat GreyForFoldIndicator(bool active, bool pressed, bool dark) {
    // Pressed wins over active. The dark and light greys of a state add up to 1, as 0.29 and 0.71
    // do.
    if (pressed)
        return dark ? 0.75 : 0.25;
    if (active)
        return dark ? 0.55 : 0.45;
    return dark ? 0.29 : 0.71;
}

NSImage* imageForFoldIndicator(int kind, bool active, bool pressed, bool dark) {
    static std::mutex lock;
    static std::map<std::string, NSImage*> cache;  // kept for the life of the process
    const std::string key = std::to_string(kind) + "-" + std::to_string(int(active)) + "-" +
                            std::to_string(int(pressed)) + "-" + std::to_string(int(dark));
    std::lock_guard guard(lock);
    // The lookup inserts a null entry for a new key, and the reference lets the assignment below
    // fill that same entry.
    NSImage*& image = cache[key];
    if (!image)
        image = MakeImage(kind, active, pressed, dark);
    return image;
}

}  // namespace NSImageFoldIndicators

StNSGraphicsContext::StNSGraphicsContext(CGContextRef context, bool flipped)
    : fSaver(context), fPrevious(NSGraphicsContext::currentContext()),
      fCurrent(Adopt(NSGraphicsContext::initWithCGContext(context, flipped))) {
    NSGraphicsContext::setCurrentContext(fCurrent.Get());
}

// The previous context is current again before any member is destroyed. Members then go in reverse
// order of declaration, so fSaver, declared first, restores the state last.
StNSGraphicsContext::~StNSGraphicsContext() { NSGraphicsContext::setCurrentContext(fPrevious.Get()); }
