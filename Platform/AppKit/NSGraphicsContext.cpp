/*
 * Tracks the current graphics context of each thread and draws through the QPainter behind it. A
 * colour set on the current context becomes the brush that later rectangle fills take from the
 * painter, and CompositeLayer applies the compositing operation around the drawing. Saving and
 * restoring the graphics state must pair up in stack order on the same thread. With no current
 * context, setting a colour, filling and concatenating a transform do nothing.
 */
#include "AppKit/NSGraphicsContextQt.h"

#include "AppKit/NSBezierPath.h"
#include "Graphics/CGContextQt.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Holds a reference to the context, so change it only through Replace.
thread_local NSGraphicsContext* gCurrentContext = nullptr;
// Each entry holds its own reference, or is null when no context was current at the save.
thread_local std::vector<NSGraphicsContext*> gSavedContexts;

// Retains the new context before releasing the old, so putting the same one back cannot destroy it
// in between.
void Replace(NSGraphicsContext*& slot, NSGraphicsContext* context) {
    if (context)
        context->retain();
    if (slot)
        slot->release();
    slot = context;
}

}  // namespace

NSGraphicsContext::NSGraphicsContext(CGContextRef context, bool flipped)
    : fContext(CGContextRetain(context)), fFlipped(flipped) {}

NSGraphicsContext::~NSGraphicsContext() { CGContextRelease(fContext); }

NSGraphicsContext* NSGraphicsContext::initWithCGContext(CGContextRef context, bool flipped) {
    return context ? new NSGraphicsContext(context, flipped) : nullptr;
}

NSGraphicsContext* NSGraphicsContext::graphicsContextWithCGContext(CGContextRef context, bool flipped) {
    NSGraphicsContext* made = initWithCGContext(context, flipped);
    return made ? static_cast<NSGraphicsContext*>(made->autorelease()) : nullptr;
}

NSGraphicsContext* NSGraphicsContext::currentContext() { return gCurrentContext; }

void NSGraphicsContext::setCurrentContext(NSGraphicsContext* context) { Replace(gCurrentContext, context); }

void NSGraphicsContext::saveGraphicsState() {
    _NSShadowSaveState();
    if (gCurrentContext)
        gCurrentContext->saveGState();
    // A null entry is pushed too, so that the matching restore pops its own entry and not an outer
    // one.
    gSavedContexts.push_back(gCurrentContext ? static_cast<NSGraphicsContext*>(gCurrentContext->retain()) : nullptr);
}

void NSGraphicsContext::restoreGraphicsState() {
    // Tested before the shadow state is touched, so a restore without a save changes nothing.
    if (gSavedContexts.empty())
        return;
    _NSShadowRestoreState();
    NSGraphicsContext* saved = gSavedContexts.back();
    gSavedContexts.pop_back();
    // The slot takes its own reference here; the one held by the stack is dropped last, once the
    // state is back. The state is restored on the context that was saved, whichever one was
    // current until now.
    Replace(gCurrentContext, saved);
    if (saved) {
        saved->restoreGState();
        saved->release();
    }
}

void NSGraphicsContext::saveGState() { CGContextSaveGState(fContext); }
void NSGraphicsContext::restoreGState() { CGContextRestoreGState(fContext); }

// Smoothing is off for None and Low and on for the rest, Default included. The value is kept as
// well, for NSImage to read when it draws.
void NSGraphicsContext::setImageInterpolation(NSImageInterpolation interpolation) {
    fInterpolation = interpolation;
    if (QPainter* painter = CGContextGetQPainter(fContext))
        painter->setRenderHint(QPainter::SmoothPixmapTransform, interpolation != NSImageInterpolationNone &&
                                                                    interpolation != NSImageInterpolationLow);
}

// ---------------------------------------------------------------------------
// Compositing

QPainter* CurrentPainter() {
    return gCurrentContext ? CGContextGetQPainter(gCurrentContext->CGContext()) : nullptr;
}

// Source-over leaves the switch by break and shares the final return with any value outside the
// enumeration.
QPainter::CompositionMode CompositionModeFor(NSCompositingOperation operation) {
    switch (operation) {
    case NSCompositeClear: return QPainter::CompositionMode_Clear;
    case NSCompositeCopy: return QPainter::CompositionMode_Source;
    case NSCompositeSourceIn: return QPainter::CompositionMode_SourceIn;
    case NSCompositeSourceOut: return QPainter::CompositionMode_SourceOut;
    case NSCompositeSourceAtop: return QPainter::CompositionMode_SourceAtop;
    case NSCompositeDestinationOver: return QPainter::CompositionMode_DestinationOver;
    case NSCompositeDestinationIn: return QPainter::CompositionMode_DestinationIn;
    case NSCompositeDestinationOut: return QPainter::CompositionMode_DestinationOut;
    case NSCompositeDestinationAtop: return QPainter::CompositionMode_DestinationAtop;
    case NSCompositeXOR: return QPainter::CompositionMode_Xor;
    case NSCompositePlusDarker: return QPainter::CompositionMode_Darken;  // bitmaps: CompositeLayer
    case NSCompositePlusLighter: return QPainter::CompositionMode_Plus;
    case NSCompositeSourceOver: break;
    }
    return QPainter::CompositionMode_SourceOver;
}

namespace {

// Plus-darker onto a bitmap: the source drawn into a layer of the device's
// size, its coverage into another, then max(0, S + D - 1) where covered.
bool PlusDarkerOntoBitmap(QPainter* painter, const std::function<void(QPainter&)>& draw) {
    auto* device = dynamic_cast<QImage*>(painter->device());
    // The blend below reads raw 32-bit premultiplied pixels, so other devices and formats return
    // false and CompositeLayer falls back to a Qt mode.
    if (!device || device->format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    QImage source(device->size(), QImage::Format_ARGB32_Premultiplied);
    source.fill(Qt::transparent);
    QImage coverage(device->size(), QImage::Format_ARGB32_Premultiplied);
    coverage.fill(Qt::transparent);
    // Each layer has the size of the device and takes over the painter's transform, clip and
    // brush, so what draw paints lands on the same pixels as it would on the device.
    auto paintLayer = [&](QImage& layer, bool asCoverage) {
        QPainter layerPainter(&layer);
        layerPainter.setRenderHints(painter->renderHints());
        layerPainter.setWorldTransform(painter->worldTransform());
        if (painter->hasClipping())
            layerPainter.setClipPath(painter->clipPath());
        layerPainter.setOpacity(painter->opacity());
        layerPainter.setBrush(painter->brush());
        layerPainter.setPen(Qt::NoPen);
        // The coverage pass fills with opaque white, so for a fill the layer's alpha tells how far
        // the shape covers a pixel, whatever the alpha of the colour.
        if (asCoverage) {
            layerPainter.setOpacity(1);
            layerPainter.setCompositionMode(QPainter::CompositionMode_Source);
            layerPainter.setBrush(Qt::white);
        }
        draw(layerPainter);
    };
    paintLayer(source, false);
    paintLayer(coverage, true);
    for (int y = 0; y < device->height(); ++y) {
        auto* d = reinterpret_cast<QRgb*>(device->scanLine(y));
        auto* s = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        auto* c = reinterpret_cast<const QRgb*>(coverage.constScanLine(y));
        for (int x = 0; x < device->width(); ++x) {
            int covered = qAlpha(c[x]);
            if (!covered)
                continue;
            // Moves the old value towards the plus-darker result by the coverage. With source 200
            // and destination 100 the sum gives 45: full coverage stores 45, and coverage 128
            // stores 100 - 27 = 73. Alpha goes through the same formula, so opaque on opaque stays
            // 255.
            auto blend = [&](int sv, int dv) {
                int plus = std::max(0, sv + dv - 255);
                return dv + (plus - dv) * covered / 255;
            };
            d[x] = qRgba(blend(qRed(s[x]), qRed(d[x])), blend(qGreen(s[x]), qGreen(d[x])),
                         blend(qBlue(s[x]), qBlue(d[x])), blend(qAlpha(s[x]), qAlpha(d[x])));
        }
    }
    return true;
}

}  // namespace

// Plus-darker on a bitmap runs draw twice, on painters other than the one passed in. The callback
// must therefore use only the painter it receives and must give the same drawing each time.
void CompositeLayer(QPainter* painter, NSCompositingOperation operation, const std::function<void(QPainter&)>& draw) {
    if (operation == NSCompositePlusDarker && PlusDarkerOntoBitmap(painter, draw))
        return;
    // Saved and restored so that the mode, and any pen, opacity or transform the callback sets, do
    // not reach later drawing.
    painter->save();
    painter->setCompositionMode(CompositionModeFor(operation));
    draw(*painter);
    painter->restore();
}

// Copying replaces what is there: a half-transparent colour leaves half-transparent pixels instead
// of blending with them.
void NSRectFill(NSRect rect) { NSRectFillUsingOperation(rect, NSCompositeCopy); }

void NSRectFillUsingOperation(NSRect rect, NSCompositingOperation operation) {
    QPainter* painter = CurrentPainter();
    if (!painter)
        return;
    // A negative size is turned round first: x 10 with width -4 becomes x 6 with width 4.
    rect = CGRectStandardize(rect);
    const QRectF area(rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
    CompositeLayer(painter, operation, [&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.fillRect(area, p.brush());
    });
}

// The colour goes straight into the current context, for fill and stroke alike. It is not
// remembered for a context made current later.
void NSColor::set() const {
    if (!gCurrentContext)
        return;
    CGFloat red, green, blue, alpha;
    getRed(&red, &green, &blue, &alpha);
    CGContextSetRGBFillColor(gCurrentContext->CGContext(), red, green, blue, alpha);
    CGContextSetRGBStrokeColor(gCurrentContext->CGContext(), red, green, blue, alpha);
}

// ---------------------------------------------------------------------------
// NSAffineTransform

NSAffineTransform* NSAffineTransform::transform() {
    return static_cast<NSAffineTransform*>((new NSAffineTransform)->autorelease());
}

// The offset passes through the matrix built so far: after scaling by 2, a move of 5 adds 10 to
// tx.
void NSAffineTransform::translateXBy(CGFloat dx, CGFloat dy) {
    tx += a * dx + c * dy;
    ty += b * dx + d * dy;
}

void NSAffineTransform::rotateByDegrees(CGFloat angle) {
    const double radians = angle * M_PI / 180.0;
    const CGFloat cosine = std::cos(radians), sine = std::sin(radians);
    // All four results are worked out before any is stored, since each needs old values. From the
    // identity, 90 degrees gives a = 0, b = 1, c = -1, d = 0, which takes (1, 0) to (0, 1).
    const CGFloat na = a * cosine + c * sine, nb = b * cosine + d * sine;
    const CGFloat nc = -a * sine + c * cosine, nd = -b * sine + d * cosine;
    a = na, b = nb, c = nc, d = nd;
}

// The translation is left alone, so scaling keeps the origin where earlier steps put it.
void NSAffineTransform::scaleXBy(CGFloat sx, CGFloat sy) {
    a *= sx, b *= sx;
    c *= sy, d *= sy;
}

NSPoint NSAffineTransform::transformPoint(NSPoint point) const {
    return {a * point.x + c * point.y + tx, b * point.x + d * point.y + ty};
}

void NSAffineTransform::concat() const {
    // The last argument combines the matrix with the painter's own instead of replacing it, so
    // calling this twice applies the transform twice.
    if (QPainter* painter = CurrentPainter())
        painter->setWorldTransform(QTransform(a, b, c, d, tx, ty), true);
}
