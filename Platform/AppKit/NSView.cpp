/*
 * Maintains a tree of views and sends drawing, coordinates and events through it. A parent retains
 * its subviews, which point back without retaining; the window pointer is read from the top view,
 * so window() climbs there first. Drawing runs from parent to children in list order, and hit
 * testing runs the list backwards to find the frontmost view. Unhandled clicks, drags, scrolling
 * and keys climb towards the top instead.
 */
#include "AppKit/NSView.h"

#include "AppKit/NSGraphicsContext.h"
#include "AppKit/NSMenu.h"
#include "AppKit/NSWindow.h"
#include "CoreFoundation/CFString.h"

#include <algorithm>

NSView::NSView(NSRect frame) : fFrame(frame) {}

NSView::~NSView() {
    for (NSTrackingArea* area : fTrackingAreas)
        area->release();
    for (NSView* view : fSubviews) {
        // A subview may outlive this view if someone else retains it, so its back pointer is
        // cleared before the release.
        view->fSuperview = nullptr;
        view->release();
    }
    if (fIdentifier)
        fIdentifier->release();
}

void NSView::setIdentifier(NSString* identifier) {
    // Copied before the old identifier is released, so setting a view's own identifier again
    // works.
    NSString* copy = identifier ? static_cast<NSString*>(identifier->copy()) : nullptr;
    if (fIdentifier)
        fIdentifier->release();
    fIdentifier = copy;
}

void NSView::addSubview(NSView* view) {
    // Adding an ancestor would close a loop in the tree, and the walks up through fSuperview would
    // not end.
    if (!view || view == this || isDescendantOf(view))
        return;
    // Retained first because leaving the old superview gives up that parent's reference, which may
    // be the last. This reference then becomes the new parent's.
    view->retain();
    view->removeFromSuperview();
    view->fSuperview = this;
    fSubviews.push_back(view);
    // A view that arrives in a window places its tracking areas there.
    if (window())
        view->updateTrackingAreasOfTree();
}

void NSView::updateTrackingAreasOfTree() {
    updateTrackingAreas();
    // Walks a copy of the list, since an updateTrackingAreas override may add or remove subviews.
    for (NSView* subview : std::vector<NSView*>(fSubviews))
        subview->updateTrackingAreasOfTree();
}

void NSView::removeFromSuperview() {
    NSView* superview = fSuperview;
    if (!superview)
        return;
    auto found = std::find(superview->fSubviews.begin(), superview->fSubviews.end(), this);
    if (found == superview->fSubviews.end())
        return;
    superview->fSubviews.erase(found);
    fSuperview = nullptr;
    // Has to come last: it gives up the superview's reference and may destroy this view.
    release();
}

NSWindow* NSView::window() const {
    const NSView* top = this;
    while (top->fSuperview)
        top = top->fSuperview;
    return top->fWindow;
}

bool NSView::isDescendantOf(const NSView* view) const {
    // The walk starts at the view itself, so a view counts as its own descendant.
    for (const NSView* each = this; each; each = each->fSuperview)
        if (each == view)
            return true;
    return false;
}

void NSView::drawInContext(CGContextRef context, CGFloat x, CGFloat y) {
    if (!context)
        return;
    CGContextSaveGState(context);
    CGContextTranslateCTM(context, x, y);
    // Clipping follows the translation, so the rectangle is in the view's own coordinates,
    // starting at 0, 0. It stays in force for the subviews, which therefore cannot draw outside
    // this frame.
    CGContextClipToRect(context, CGRectMake(0, 0, fFrame.size.width, fFrame.size.height));
    NSGraphicsContext::saveGraphicsState();
    NSGraphicsContext::setCurrentContext(NSGraphicsContext::graphicsContextWithCGContext(context, true));
    drawRect(bounds());
    // The current context is put back before the subviews draw, as each sets its own in its call.
    NSGraphicsContext::restoreGraphicsState();
    // A subview may go while an earlier one draws; keep them for the pass.
    const std::vector<NSView*> subviews = fSubviews;
    for (NSView* view : subviews)
        view->retain();
    for (NSView* view : subviews) {
        // The list is a snapshot, so a subview removed by an earlier one's drawing is still drawn
        // in this pass.
        view->drawInContext(context, view->fFrame.origin.x, view->fFrame.origin.y);
        view->release();
    }
    CGContextRestoreGState(context);
}

void NSView::drawRect(NSRect) {}

void NSView::setFrame(NSRect frame) {
    const bool changed = frame.origin.x != fFrame.origin.x || frame.origin.y != fFrame.origin.y ||
                         frame.size.width != fFrame.size.width || frame.size.height != fFrame.size.height;
    fFrame = frame;
    if (changed)
        updateTrackingAreas();
}

// Intersects the bounds with those of each ancestor, moved into this view's coordinates. A 100 by
// 50 view at 10, 20 in a 60 by 40 superview, with both bounds starting at 0, 0, is cut to 50 by
// 20.
NSRect NSView::visibleRect() const {
    CGRect visible = bounds();
    CGFloat dx = 0, dy = 0;
    for (const NSView* view = this; view->fSuperview; view = view->fSuperview) {
        dx += view->fFrame.origin.x;
        dy += view->fFrame.origin.y;
        const NSRect superBounds = view->fSuperview->bounds();
        visible = CGRectIntersection(visible, CGRectMake(superBounds.origin.x - dx, superBounds.origin.y - dy,
                                                         superBounds.size.width, superBounds.size.height));
    }
    // Without any overlap the intersection is the null rectangle, which callers get as a zero
    // rectangle instead.
    return CGRectIsNull(visible) ? NSZeroRect : visible;
}

namespace {

// The view's origin in the coordinates of the top of its tree.
NSPoint OriginInTop(const NSView* view) {
    // The top view's own frame origin is not added, and a null view gives 0, 0, so null stands for
    // the top's coordinates in the conversions below.
    NSPoint origin = {0, 0};
    for (; view && view->superview(); view = view->superview()) {
        origin.x += view->frame().origin.x;
        origin.y += view->frame().origin.y;
    }
    return origin;
}

}  // namespace

NSPoint NSView::convertPointFromView(NSPoint point, const NSView* view) const {
    const NSPoint from = OriginInTop(view), to = OriginInTop(this);
    return {point.x + from.x - to.x, point.y + from.y - to.y};
}

// Goes through the top of the tree. For a view at 10, 5 inside one at 100, 50 in the top view, the
// point 1, 2 converts to 111, 57 when the target is null.
NSPoint NSView::convertPointToView(NSPoint point, const NSView* view) const {
    const NSPoint from = OriginInTop(this), to = OriginInTop(view);
    return {point.x + from.x - to.x, point.y + from.y - to.y};
}

NSRect NSView::convertRectToView(NSRect rect, const NSView* view) const {
    const NSPoint origin = convertPointToView(rect.origin, view);
    return NSMakeRect(origin.x, origin.y, rect.size.width, rect.size.height);
}

void NSView::setNeedsDisplay(bool flag) {
    if (flag)
        setNeedsDisplayInRect(bounds());
}

void NSView::setNeedsDisplayInRect(NSRect rect) {
    // The window takes the rectangle in the coordinates of the top view, hence the null target.
    // Outside a window the request is dropped.
    if (NSWindow* window = this->window())
        window->setNeedsDisplayInContentRect(convertRectToView(rect, nullptr));
}

// The point is in the superview's coordinates, like fFrame, and is shifted before the subviews are
// asked. They are tried last to first because later ones draw over earlier ones. A point outside
// this frame does not reach them, even if one extends beyond it.
NSView* NSView::hitTest(NSPoint point) {
    if (!NSPointInRect(point, fFrame))
        return nullptr;
    const NSPoint local = {point.x - fFrame.origin.x, point.y - fFrame.origin.y};
    for (auto each = fSubviews.rbegin(); each != fSubviews.rend(); ++each)
        if (NSView* hit = (*each)->hitTest(local))
            return hit;
    return this;
}

void NSView::mouseDown(NSEvent* event) {
    if (fSuperview)
        fSuperview->mouseDown(event);
}
void NSView::mouseUp(NSEvent* event) {
    if (fSuperview)
        fSuperview->mouseUp(event);
}
void NSView::mouseDragged(NSEvent* event) {
    if (fSuperview)
        fSuperview->mouseDragged(event);
}
// Unlike clicks, these three stop here and are not passed to the superview.
void NSView::mouseMoved(NSEvent*) {}
void NSView::mouseEntered(NSEvent*) {}
void NSView::mouseExited(NSEvent*) {}
void NSView::scrollWheel(NSEvent* event) {
    if (fSuperview)
        fSuperview->scrollWheel(event);
}

// At the top of the tree the key goes on to the window, if the view has one.
void NSView::keyDown(NSEvent* event) {
    if (fSuperview)
        fSuperview->keyDown(event);
    else if (fWindow)
        fWindow->keyDown(event);
}

void NSView::rightMouseDown(NSEvent* event) {
    if (NSMenu* menu = menuForEvent(event))
        NSMenu::popUpContextMenu(menu, event, this);
}

NSMenu* NSView::menuForEvent(NSEvent*) { return nullptr; }

// Each call adds a retained entry, so an area added twice needs two removals.
void NSView::addTrackingArea(NSTrackingArea* area) {
    if (!area)
        return;
    area->retain();
    fTrackingAreas.push_back(area);
}

void NSView::removeTrackingArea(NSTrackingArea* area) {
    auto found = std::find(fTrackingAreas.begin(), fTrackingAreas.end(), area);
    if (found == fTrackingAreas.end())
        return;
    fTrackingAreas.erase(found);
    // Balances the retain in addTrackingArea; an area that is not in the list returns earlier and
    // is not released.
    area->release();
}
