/*
 * Turns CoreGraphics-style calls into calls on a QPainter. Colours, line width, clip and transform
 * live in the painter itself, while the path being built is kept beside it in the context. The
 * painter is either opened on an image the context holds or borrowed from a caller; the drawing
 * functions work the same on both, and only the bitmap queries need the image. Path points are
 * stored as given and go through the transform in force when the path is filled or stroked.
 * Drawing calls on a null context do nothing.
 */
#include "Graphics/CGContextQt.h"

#include <QBrush>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <memory>

struct CGColorSpace {
    std::atomic<int> count{1};
};

// Has two forms: with an image, fImage and fOwnPainter are both set; over a borrowed painter both
// are null. fPainter is set in either case, so drawing code need not ask which form it has. A new
// context starts with one reference, which belongs to its creator.
class CGContext {
public:
    // A context over pixels (owned when image owns them).
    explicit CGContext(std::unique_ptr<QImage> image) : fImage(std::move(image)) {
        fOwnPainter = std::make_unique<QPainter>(fImage.get());
        fPainter = fOwnPainter.get();
        Prepare();
    }
    explicit CGContext(QPainter* painter) : fPainter(painter) {
        // Must come before Prepare, so that the pen, brush and hints set there are undone in the
        // caller's painter by the destructor's restore.
        fPainter->save();
        Prepare();
    }
    ~CGContext() {
        // Only a borrowed painter has the constructor's save to undo. This pops a single state, so
        // saves made through the context must have been restored by now.
        if (!fOwnPainter)
            fPainter->restore();
    }
    CGContext(const CGContext&) = delete;
    CGContext& operator=(const CGContext&) = delete;

    QPainter* Painter() const { return fPainter; }
    QImage* Image() const { return fImage.get(); }
    QPainterPath& Path() { return fPath; }
    std::atomic<int> fCount{1};

private:
    void Prepare() {
        // A fresh QPainter has no brush, and a default QPen has square caps and bevel joins; fills
        // and strokes here start out black, with flat caps and mitred corners.
        fPainter->setPen(QPen(QColor(0, 0, 0), 1.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        fPainter->setBrush(QBrush(QColor(0, 0, 0)));
        fPainter->setRenderHint(QPainter::Antialiasing, true);
        fPainter->setRenderHint(QPainter::TextAntialiasing, true);
    }

    // Declared before fOwnPainter on purpose: members are destroyed in reverse order, and the
    // painter must end before the image it draws on goes.
    std::unique_ptr<QImage> fImage;
    std::unique_ptr<QPainter> fOwnPainter;
    // Not owned through this pointer: it refers to fOwnPainter's object or to the caller's
    // painter.
    QPainter* fPainter;
    QPainterPath fPath;
};

namespace {

QRectF ToQRect(CGRect rect) {
    // Turns negative sizes round first: origin (10, 10) with size (-4, 6) becomes origin (6, 10)
    // with size (4, 6).
    rect = CGRectStandardize(rect);
    return QRectF(rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
}

QColor MakeColor(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha) {
    return QColor::fromRgbF(static_cast<float>(std::clamp<CGFloat>(red, 0, 1)),
                            static_cast<float>(std::clamp<CGFloat>(green, 0, 1)),
                            static_cast<float>(std::clamp<CGFloat>(blue, 0, 1)),
                            static_cast<float>(std::clamp<CGFloat>(alpha, 0, 1)));
}

// Pixels are 72 dots an inch, so that a point of type is one pixel.
constexpr int kDotsPerMeter = 2835;

}  // namespace

CGColorSpaceRef CGColorSpaceCreateDeviceRGB() { return new CGColorSpace; }

CGColorSpaceRef CGColorSpaceRetain(CGColorSpaceRef space) {
    if (space)
        space->count.fetch_add(1);
    return space;
}

void CGColorSpaceRelease(CGColorSpaceRef space) {
    // fetch_sub answers the count before the subtraction, so 1 means that this call gave up the
    // last reference.
    if (space && space->count.fetch_sub(1) == 1)
        delete space;
}

CGContextRef CGBitmapContextCreate(void* data, size_t width, size_t height, size_t bitsPerComponent,
                                   size_t bytesPerRow, CGColorSpaceRef space, CGBitmapInfo bitmapInfo) {
    // At most 32768 pixels a side, which keeps the casts to int below exact and width * 4 far from
    // overflow.
    constexpr size_t kLimit = 1 << 15;
    if (!space || bitsPerComponent != 8 || width == 0 || height == 0 || width > kLimit || height > kLimit ||
        bitmapInfo != (kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little))
        return nullptr;
    // Zero means tightly packed only when the context allocates the pixels. With the caller's data
    // it stays 0 and fails the next check.
    if (bytesPerRow == 0 && !data)
        bytesPerRow = width * 4;
    // Rows must hold the whole width and advance in whole 32-bit pixels: for width 10, 40 and 44
    // pass, 36 and 42 do not.
    if (bytesPerRow < width * 4 || bytesPerRow % 4 != 0)
        return nullptr;
    std::unique_ptr<QImage> image;
    if (data) {
        image = std::make_unique<QImage>(static_cast<uchar*>(data), static_cast<int>(width), static_cast<int>(height),
                                         static_cast<qsizetype>(bytesPerRow), QImage::Format_ARGB32_Premultiplied);
    } else {
        // The image keeps the pixels; its rows may be padded to bytesPerRow.
        image = std::make_unique<QImage>(static_cast<int>(width), static_cast<int>(height),
                                         QImage::Format_ARGB32_Premultiplied);
        // QImage chooses its own row length, width * 4 at this depth, so asking for 44 with width
        // 10 answers null here. A null image means that the allocation failed.
        if (image->isNull() || static_cast<size_t>(image->bytesPerLine()) != bytesPerRow)
            return nullptr;
        // QImage leaves new pixels uninitialised, so they have to be cleared before anything is
        // blended onto them.
        image->fill(Qt::transparent);
    }
    // 72 dots an inch is 72 / 0.0254 = 2834.6 dots a metre, rounded to 2835. It is set before the
    // constructor opens the painter, which takes the image's resolution for sizing fonts.
    image->setDotsPerMeterX(kDotsPerMeter);
    image->setDotsPerMeterY(kDotsPerMeter);
    return new CGContext(std::move(image));
}

void* CGBitmapContextGetData(CGContextRef context) {
    // A context over a borrowed painter has no image, so this answers null, and the size queries
    // below answer 0.
    return context && context->Image() ? context->Image()->bits() : nullptr;
}

size_t CGBitmapContextGetWidth(CGContextRef context) {
    return context && context->Image() ? static_cast<size_t>(context->Image()->width()) : 0;
}

size_t CGBitmapContextGetHeight(CGContextRef context) {
    return context && context->Image() ? static_cast<size_t>(context->Image()->height()) : 0;
}

size_t CGBitmapContextGetBytesPerRow(CGContextRef context) {
    return context && context->Image() ? static_cast<size_t>(context->Image()->bytesPerLine()) : 0;
}

CGContextRef CGContextCreateWithQPainter(QPainter* painter) { return painter ? new CGContext(painter) : nullptr; }

QPainter* CGContextGetQPainter(CGContextRef context) { return context ? context->Painter() : nullptr; }

CGContextRef CGContextRetain(CGContextRef context) {
    if (context)
        context->fCount.fetch_add(1);
    return context;
}

void CGContextRelease(CGContextRef context) {
    if (context && context->fCount.fetch_sub(1) == 1)
        delete context;
}

void CGContextSaveGState(CGContextRef context) {
    // Saves the painter's state only. The current path is not part of it, so points added after a
    // save are still there after the restore.
    if (context)
        context->Painter()->save();
}

void CGContextRestoreGState(CGContextRef context) {
    if (context)
        context->Painter()->restore();
}

void CGContextTranslateCTM(CGContextRef context, CGFloat tx, CGFloat ty) {
    // Applies in the present user space: after a scale by 2, a translation by 5 moves drawing by
    // 10 pixels.
    if (context)
        context->Painter()->translate(tx, ty);
}

void CGContextScaleCTM(CGContextRef context, CGFloat sx, CGFloat sy) {
    if (context)
        context->Painter()->scale(sx, sy);
}

void CGContextClipToRect(CGContextRef context, CGRect rect) {
    if (!context || CGRectIsNull(rect))
        return;
    // A second clip can only narrow the first: x from 0 to 10 followed by 5 to 15 leaves 5 to 10.
    // The way back to a wider clip is to restore a saved state.
    context->Painter()->setClipRect(ToQRect(rect), context->Painter()->hasClipping() ? Qt::IntersectClip
                                                                                      : Qt::ReplaceClip);
}

CGRect CGContextGetClipBoundingBox(CGContextRef context) {
    if (!context)
        return CGRectNull;
    QPainter* painter = context->Painter();
    // Without a clip, a bitmap answers its whole area mapped back to user space: 100 by 100 pixels
    // under a scale of 2 give 50 by 50. A borrowed painter has no image to measure, so the answer
    // is the infinite rectangle.
    if (!painter->hasClipping()) {
        if (QImage* image = context->Image()) {
            QRectF device = painter->transform().inverted().mapRect(QRectF(image->rect()));
            return CGRectMake(device.x(), device.y(), device.width(), device.height());
        }
        return CGRectInfinite;
    }
    QRectF box = painter->clipBoundingRect();
    return CGRectMake(box.x(), box.y(), box.width(), box.height());
}

void CGContextSetShouldAntialias(CGContextRef context, bool shouldAntialias) {
    if (!context)
        return;
    context->Painter()->setRenderHint(QPainter::Antialiasing, shouldAntialias);
    context->Painter()->setRenderHint(QPainter::TextAntialiasing, shouldAntialias);
}

void CGContextSetAlpha(CGContextRef context, CGFloat alpha) {
    // Multiplies with the alpha of the colours: 0.5 here and a fill colour of alpha 0.5 cover at
    // 0.25. A second call replaces the value instead of adding to it.
    if (context)
        context->Painter()->setOpacity(std::clamp<CGFloat>(alpha, 0, 1));
}

void CGContextSetRGBFillColor(CGContextRef context, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha) {
    if (context)
        context->Painter()->setBrush(QBrush(MakeColor(red, green, blue, alpha)));
}

void CGContextSetRGBStrokeColor(CGContextRef context, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha) {
    if (!context)
        return;
    // Changes a copy of the pen and sets it back, so that width, caps and joins survive a change
    // of colour.
    QPen pen = context->Painter()->pen();
    pen.setColor(MakeColor(red, green, blue, alpha));
    context->Painter()->setPen(pen);
}

void CGContextSetGrayFillColor(CGContextRef context, CGFloat gray, CGFloat alpha) {
    CGContextSetRGBFillColor(context, gray, gray, gray, alpha);
}

void CGContextSetGrayStrokeColor(CGContextRef context, CGFloat gray, CGFloat alpha) {
    CGContextSetRGBStrokeColor(context, gray, gray, gray, alpha);
}

void CGContextSetLineWidth(CGContextRef context, CGFloat width) {
    if (!context)
        return;
    QPen pen = context->Painter()->pen();
    // Negative widths become 0, which QPen draws as a line one pixel wide whatever the transform.
    pen.setWidthF(std::max<CGFloat>(width, 0));
    context->Painter()->setPen(pen);
}

void CGContextFillRect(CGContextRef context, CGRect rect) {
    if (context && !CGRectIsNull(rect))
        context->Painter()->fillRect(ToQRect(rect), context->Painter()->brush());
}

void CGContextFillRects(CGContextRef context, const CGRect* rects, size_t count) {
    for (size_t i = 0; rects && i < count; ++i)
        CGContextFillRect(context, rects[i]);
}

void CGContextStrokeRect(CGContextRef context, CGRect rect) {
    if (!context || CGRectIsNull(rect))
        return;
    QPainter* painter = context->Painter();
    painter->save();
    // drawRect both fills and outlines, so the brush is taken away for this call and the restore
    // brings the fill colour back.
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(ToQRect(rect));
    painter->restore();
}

void CGContextClearRect(CGContextRef context, CGRect rect) {
    if (!context || CGRectIsNull(rect))
        return;
    QPainter* painter = context->Painter();
    QPainter::CompositionMode mode = painter->compositionMode();
    // Blending a transparent colour in the usual mode would change nothing, so the fill runs in
    // Clear mode. The earlier mode must be put back, or later drawing would erase too.
    painter->setCompositionMode(QPainter::CompositionMode_Clear);
    painter->fillRect(ToQRect(rect), Qt::transparent);
    painter->setCompositionMode(mode);
}

void CGContextFillEllipseInRect(CGContextRef context, CGRect rect) {
    if (!context || CGRectIsNull(rect))
        return;
    QPainter* painter = context->Painter();
    painter->save();
    // drawEllipse would also outline with the current pen, making the filled shape wider by half
    // the line width.
    painter->setPen(Qt::NoPen);
    painter->drawEllipse(ToQRect(rect));
    painter->restore();
}

void CGContextStrokeEllipseInRect(CGContextRef context, CGRect rect) {
    if (!context || CGRectIsNull(rect))
        return;
    QPainter* painter = context->Painter();
    painter->save();
    painter->setBrush(Qt::NoBrush);
    painter->drawEllipse(ToQRect(rect));
    painter->restore();
}

void CGContextStrokeLineSegments(CGContextRef context, const CGPoint* points, size_t count) {
    if (!context || !points)
        return;
    // Testing i + 1 leaves out an unpaired last point and avoids the wrap of count - 1 at zero:
    // five points give segments 0-1 and 2-3.
    for (size_t i = 0; i + 1 < count; i += 2)
        context->Painter()->drawLine(QPointF(points[i].x, points[i].y), QPointF(points[i + 1].x, points[i + 1].y));
}

void CGContextBeginPath(CGContextRef context) {
    if (context)
        context->Path() = QPainterPath();
}

void CGContextMoveToPoint(CGContextRef context, CGFloat x, CGFloat y) {
    if (context)
        context->Path().moveTo(x, y);
}

void CGContextAddLineToPoint(CGContextRef context, CGFloat x, CGFloat y) {
    // On an empty path QPainterPath starts at (0, 0), so a move must come first when the line
    // should begin elsewhere.
    if (context)
        context->Path().lineTo(x, y);
}

void CGContextAddRect(CGContextRef context, CGRect rect) {
    if (context && !CGRectIsNull(rect))
        context->Path().addRect(ToQRect(rect));
}

void CGContextClosePath(CGContextRef context) {
    if (context)
        context->Path().closeSubpath();
}

// Rounds the corner at (x1, y1): finds where a circle of the radius touches both lines, draws a
// line to the first touching point, then the arc to the second. From (0, 0) with corner (10, 0),
// end (10, 10) and radius 2, the touching points are (8, 0) and (10, 2), the centre is (8, 2), and
// the arc starts at 90 degrees and sweeps -90.
void CGContextAddArcToPoint(CGContextRef context, CGFloat x1, CGFloat y1, CGFloat x2, CGFloat y2, CGFloat radius) {
    if (!context)
        return;
    QPainterPath& path = context->Path();
    if (path.elementCount() == 0) {
        path.moveTo(x1, y1);
        return;
    }
    const QPointF p0 = path.currentPosition();
    const QPointF p1(x1, y1);
    const QPointF p2(x2, y2);
    const QPointF toStart = p0 - p1;
    const QPointF toEnd = p2 - p1;
    const qreal startLength = std::hypot(toStart.x(), toStart.y());
    const qreal endLength = std::hypot(toEnd.x(), toEnd.y());
    const qreal cross = toStart.x() * toEnd.y() - toStart.y() * toEnd.x();
    // With the points in line or coinciding there is no corner, and the divisions below would be
    // by zero: by a length, by the sine of a zero angle, or by the length of a zero bisector.
    if (radius <= 0 || startLength == 0 || endLength == 0 || std::abs(cross) < 1e-9) {
        path.lineTo(p1);
        return;
    }
    const QPointF u0 = toStart / startLength;
    const QPointF u2 = toEnd / endLength;
    // Rounding can push the dot product of two unit vectors just past 1, where acos answers NaN.
    const qreal angle = std::acos(std::clamp(u0.x() * u2.x() + u0.y() * u2.y(), -1.0, 1.0));
    // In the right triangle of corner, touching point and centre, half the corner angle faces the
    // radius. Hence radius / tan along each line and radius / sin along the bisector. Neither is
    // limited by the length of the lines, so a large radius can put t1 behind the current point.
    const qreal tangentDistance = radius / std::tan(angle / 2);
    const QPointF t1 = p1 + u0 * tangentDistance;
    const QPointF t2 = p1 + u2 * tangentDistance;
    QPointF bisector = u0 + u2;
    bisector /= std::hypot(bisector.x(), bisector.y());
    const QPointF centre = p1 + bisector * (radius / std::sin(angle / 2));
    // The painter's arcs count degrees counterclockwise on the screen (y down).
    const auto degreesOf = [&](QPointF p) {
        return std::atan2(-(p.y() - centre.y()), p.x() - centre.x()) * 180.0 / M_PI;
    };
    const qreal start = degreesOf(t1);
    qreal sweep = degreesOf(t2) - start;
    // Takes the short way round where the angles jump from 180 to -180: a start of 170 and an end
    // of -170 give -340, which becomes 20.
    while (sweep > 180)
        sweep -= 360;
    while (sweep < -180)
        sweep += 360;
    path.lineTo(t1);
    path.arcTo(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), start, sweep);
}

// Counts elements instead of asking QPainterPath::isEmpty, which also calls a path empty when it
// holds just a move.
bool CGContextIsPathEmpty(CGContextRef context) { return !context || context->Path().elementCount() == 0; }

CGRect CGContextGetPathBoundingBox(CGContextRef context) {
    if (CGContextIsPathEmpty(context))
        return CGRectNull;
    const QRectF box = context->Path().controlPointRect();
    return CGRectMake(box.x(), box.y(), box.width(), box.height());
}

void CGContextFillPath(CGContextRef context) {
    if (!context)
        return;
    context->Painter()->fillPath(context->Path(), context->Painter()->brush());
    // The path is used up, as in CGContextStrokePath, so an outline to be both filled and stroked
    // has to be built twice.
    context->Path() = QPainterPath();
}

void CGContextStrokePath(CGContextRef context) {
    if (!context)
        return;
    context->Painter()->strokePath(context->Path(), context->Painter()->pen());
    context->Path() = QPainterPath();
}
