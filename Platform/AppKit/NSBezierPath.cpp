/*
 * Draws paths, shadows and gradients with the current QPainter. A path collects its geometry in a
 * QPainterPath; fill, stroke and drawInBezierPath each turn it into an area and a brush and pass
 * both to WithShadow, which paints the shadow in force and then the area. That shadow is kept per
 * thread in gShadow, with a stack beside it that saves and restores it with the graphics state.
 */
#include "AppKit/NSBezierPath.h"

#include "AppKit/NSGraphicsContextQt.h"

#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

#include <cmath>
#include <vector>

namespace {

// Both the current shadow and the entries of the stack hold a reference of their own; null means
// no shadow.
thread_local const NSShadow* gShadow = nullptr;
thread_local std::vector<const NSShadow*> gSavedShadows;

// Retains the new shadow before releasing the old one, so putting the same shadow in again cannot
// destroy it.
void Hold(const NSShadow*& slot, const NSShadow* shadow) {
    if (shadow)
        shadow->retain();
    if (slot)
        slot->release();
    slot = shadow;
}

QColor QColorOf(const NSColor* color) {
    CGFloat r = 0, g = 0, b = 0, a = 0;
    if (color)
        color->getRed(&r, &g, &b, &a);
    auto clamp = [](CGFloat v) { return std::min<CGFloat>(1, std::max<CGFloat>(0, v)); };
    return QColor::fromRgbF(float(clamp(r)), float(clamp(g)), float(clamp(b)), float(clamp(a)));
}

// Paints the shadow of the area first, then the area (both as given).
void WithShadow(QPainter* painter, const QPainterPath& area, const QBrush& brush) {
    if (const NSShadow* shadow = NSShadow::current()) {
        const NSSize offset = shadow->shadowOffset();
        // Offsets are the device's (a positive height points up on the screen),
        // whatever the user space's transform: taken back into user space.
        const QTransform back = painter->worldTransform().inverted();
        // Subtracting the mapped origin removes the translation and leaves scale and rotation. At
        // a scale of 2, an offset of width 4 and height 6 becomes a shift of (2, -3).
        const QPointF shift = back.map(QPointF(offset.width, -offset.height)) - back.map(QPointF(0, 0));
        const QPainterPath moved = area.translated(shift);
        QColor color = QColorOf(shadow->shadowColor());
        if (shadow->shadowBlurRadius() > 0) {
            QColor soft = color;
            soft.setAlphaF(color.alphaF() / 4);
            // A stroke lies half inside and half outside its outline, so a radius of 3 needs a
            // width of 6 to reach out by 3. Uniting it with the shape makes one area, so the
            // translucent colour is not laid down twice where they overlap.
            QPainterPathStroker widen;
            widen.setWidth(shadow->shadowBlurRadius() * 2);
            painter->fillPath(widen.createStroke(moved).united(moved), soft);
        }
        painter->fillPath(moved, color);
    }
    painter->fillPath(area, brush);
}

}  // namespace

// Null is pushed too, so that saves and restores stay paired.
void _NSShadowSaveState() {
    gSavedShadows.push_back(gShadow);
    if (gShadow)
        gShadow->retain();
}

void _NSShadowRestoreState() {
    if (gSavedShadows.empty())
        return;
    const NSShadow* saved = gSavedShadows.back();
    gSavedShadows.pop_back();
    // Hold takes its own reference to the saved shadow; the one the stack had is given up after
    // that.
    Hold(gShadow, saved);
    if (saved)
        saved->release();
}

// ---------------------------------------------------------------------------

NSBezierPath::NSBezierPath() : fPath(std::make_unique<QPainterPath>()) {}
// Defined here because the header only declares QPainterPath, and destroying the unique_ptr needs
// the complete type.
NSBezierPath::~NSBezierPath() = default;

NSBezierPath* NSBezierPath::bezierPath() { return static_cast<NSBezierPath*>((new NSBezierPath)->autorelease()); }

NSBezierPath* NSBezierPath::bezierPathWithRect(NSRect rect) {
    NSBezierPath* path = bezierPath();
    path->fPath->addRect(QRectF(rect.origin.x, rect.origin.y, rect.size.width, rect.size.height));
    return path;
}

NSBezierPath* NSBezierPath::bezierPathWithRoundedRect(NSRect rect, CGFloat xRadius, CGFloat yRadius) {
    NSBezierPath* path = bezierPath();
    path->fPath->addRoundedRect(QRectF(rect.origin.x, rect.origin.y, rect.size.width, rect.size.height), xRadius,
                                yRadius);
    return path;
}

void NSBezierPath::moveToPoint(NSPoint point) { fPath->moveTo(point.x, point.y); }
void NSBezierPath::lineToPoint(NSPoint point) { fPath->lineTo(point.x, point.y); }
void NSBezierPath::closePath() { fPath->closeSubpath(); }
// Counts elements because QPainterPath::isEmpty also calls a path with a lone move empty.
bool NSBezierPath::isEmpty() const { return fPath->elementCount() == 0; }

NSRect NSBezierPath::bounds() const {
    const QRectF r = fPath->boundingRect();
    return NSMakeRect(r.x(), r.y(), r.width(), r.height());
}

bool NSBezierPath::containsPoint(NSPoint point) const { return fPath->contains(QPointF(point.x, point.y)); }

void NSBezierPath::fill() const {
    if (QPainter* painter = CurrentPainter())
        WithShadow(painter, *fPath, painter->brush());
}

// Turns the line into an outline and fills that, so shadows work as in fill. With flat caps, a
// line from (0, 0) to (10, 0) of width 2 covers y from -1 to 1 and does not reach past its ends.
void NSBezierPath::stroke() const {
    QPainter* painter = CurrentPainter();
    if (!painter)
        return;
    QPainterPathStroker stroker;
    stroker.setWidth(fLineWidth);
    stroker.setCapStyle(Qt::FlatCap);
    stroker.setJoinStyle(Qt::MiterJoin);
    WithShadow(painter, stroker.createStroke(*fPath), painter->pen().brush());
}

// The line is a new path, so its width is the default of 1.
void NSBezierPath::strokeLineFromPoint(NSPoint from, NSPoint to) {
    NSBezierPath* line = bezierPath();
    line->moveToPoint(from);
    line->lineToPoint(to);
    line->stroke();
}

// ---------------------------------------------------------------------------

NSShadow::NSShadow() : fColor(static_cast<NSColor*>(NSColor::colorWithCalibratedWhite(0, 1.0 / 3)->retain())) {}

NSShadow::~NSShadow() {
    if (fColor)
        fColor->release();
}

void NSShadow::setShadowColor(NSColor* color) {
    if (color)
        color->retain();
    if (fColor)
        fColor->release();
    fColor = color;
}

void NSShadow::set() const {
    // The shadow is copied, so later changes to this object do not reach it.
    auto* copy = new NSShadow;
    copy->fOffset = fOffset;
    copy->fBlur = fBlur;
    copy->setShadowColor(fColor);
    // Hold keeps a reference of its own, so the one from new is released next.
    Hold(gShadow, copy);
    copy->release();
}

const NSShadow* NSShadow::current() { return gShadow; }

// ---------------------------------------------------------------------------

NSGradient::NSGradient(NSColor* start, NSColor* end)
    : fStart(static_cast<NSColor*>(start->retain())), fEnd(static_cast<NSColor*>(end->retain())) {}

NSGradient::~NSGradient() {
    fStart->release();
    fEnd->release();
}

// The copy shares the two colours and retains them itself.
NSObject* NSGradient::copy() const { return new NSGradient(fStart, fEnd); }

bool NSGradient::isEqual(const NSObject* other) const {
    auto* gradient = dynamic_cast<const NSGradient*>(other);
    return gradient && fStart->isEqual(gradient->fStart) && fEnd->isEqual(gradient->fEnd);
}

void NSGradient::drawInBezierPath(const NSBezierPath* path, CGFloat angle) const {
    QPainter* painter = CurrentPainter();
    if (!painter || !path)
        return;
    const QRectF box = path->path().boundingRect();
    const double radians = angle * M_PI / 180;
    const QPointF direction(std::cos(radians), std::sin(radians));
    // The ends: the box's corners furthest back and forward along the direction.
    const double half = (std::abs(direction.x()) * box.width() + std::abs(direction.y()) * box.height()) / 2;
    const QPointF centre = box.center();
    // For a box at (0, 0), 100 wide and 40 high, an angle of 90 gives a half length of 20, so the
    // gradient runs from (50, 0) to (50, 40); an angle of 0 gives 50 and runs from (0, 20) to
    // (100, 20).
    QLinearGradient gradient(centre - direction * half, centre + direction * half);
    gradient.setColorAt(0, QColorOf(fStart));
    gradient.setColorAt(1, QColorOf(fEnd));
    WithShadow(painter, path->path(), QBrush(gradient));
}
