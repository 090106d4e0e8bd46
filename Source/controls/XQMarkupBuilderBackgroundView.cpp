/*
 * Draws a pop-up panel's background, border and callout, and limits clicks to its content. The
 * callout edge drives everything: contentBounds leaves room for the callout, and both hitTest and
 * drawContent start from that rectangle. drawRect flips the context before drawContent runs, so
 * the drawing code can work with y going up. One shadow object serves all edges and is adjusted
 * just before each use.
 */
#include "controls/XQMarkupBuilderBackgroundView.h"

#include "AppKit/NSGraphicsContext.h"
#include "controls/NSColor-XQExtensions.h"

void XQMarkupBuilderBackgroundView::setCalloutEdge(NSRectEdge edge) {
    // Without this return, setting the same edge twice would move the subviews twice.
    if (edge == _calloutEdge)
        return;
    // Frame origins are in coordinates where y grows downwards, so the negative shift for the
    // bottom edge moves the subviews up.
    const CGFloat shift = edge == NSRectEdgeMinY ? -kCalloutHeight : edge == NSRectEdgeMaxY ? kCalloutHeight : 0;
    if (shift != 0)
        for (NSView* view : subviews()) {
            const NSRect frame = view->frame();
            view->setFrameOrigin({frame.origin.x, frame.origin.y + shift});
        }
    _calloutEdge = edge;
}

NSRect XQMarkupBuilderBackgroundView::contentBounds() const {
    NSRect r = bounds();
    if (_calloutEdge == NSRectEdgeMaxY) {
        r.origin.y -= 5;
        r.size.height -= 5;
    } else if (_calloutEdge == NSRectEdgeMinY) {
        // In a view 100 high the content then runs from 9 to 100, leaving the lowest 9 points to
        // the callout.
        r.origin.y += kCalloutHeight;
        r.size.height -= kCalloutHeight;
    }
    return r;
}

NSColor* XQMarkupBuilderBackgroundView::backgroundColor() { return NSColor::colorWithCalibratedWhite(0.975, 1.0); }

NSColor* XQMarkupBuilderBackgroundView::borderColor() { return NSColorXQExtensions::darkGrayBorderColor(); }

NSShadow* XQMarkupBuilderBackgroundView::shadowForEdge(NSRectEdge edge) {
    // Made on first use and kept. Each call changes the same object, so a caller has to set() it
    // before asking for another edge.
    if (!_edgeShadow) {
        _edgeShadow = Adopt(new NSShadow);
        _edgeShadow->setShadowOffset(NSMakeSize(0, 1));
        _edgeShadow->setShadowColor(NSColor::colorWithCalibratedWhite(0, 0.2));
        _edgeShadow->setShadowBlurRadius(3.0);
    }
    switch (edge) {
    case NSRectEdgeMinX:
        _edgeShadow->setShadowOffset(NSMakeSize(1, 0));
        break;
    case NSRectEdgeMinY:
        _edgeShadow->setShadowOffset(NSMakeSize(0, 1));
        break;
    case NSRectEdgeMaxX:
        _edgeShadow->setShadowOffset(NSMakeSize(-1, 0));
        break;
    case NSRectEdgeMaxY:
        _edgeShadow->setShadowOffset(NSMakeSize(0, -1));
        break;
    default:
        break;
    }
    return _edgeShadow.Get();
}

NSView* XQMarkupBuilderBackgroundView::hitTest(NSPoint point) {
    NSView* hit = NSView::hitTest(point);
    // A subview that was hit wins; only a hit on the background itself is tested against the
    // content.
    if (hit != this)
        return hit;
    // The superview's point in this view's y-up space.
    const NSRect frame = this->frame();
    // With a frame at y 50 and 100 high, a point at y 60 becomes 100 - (60 - 50) = 90, near the
    // top.
    const NSPoint local = {point.x - frame.origin.x, frame.size.height - (point.y - frame.origin.y)};
    const NSRect content = contentBounds();
    const bool inside = local.x >= content.origin.x && local.x <= content.origin.x + content.size.width &&
                        local.y >= content.origin.y && local.y <= content.origin.y + content.size.height;
    return inside ? this : nullptr;
}

void XQMarkupBuilderBackgroundView::drawRect(NSRect) {
    // Our contexts run y down: the drawing below is in the view's y-up space.
    CGContextRef context = NSGraphicsContext::currentContext()->CGContext();
    // The saved state keeps the flip from leaking into whatever is drawn next.
    CGContextSaveGState(context);
    // Moving by the height and then negating y maps 0 to the bottom edge and the height to the
    // top.
    CGContextTranslateCTM(context, 0, bounds().size.height);
    CGContextScaleCTM(context, 1, -1);
    drawContent();
    CGContextRestoreGState(context);
}

void XQMarkupBuilderBackgroundView::drawContent() {
    const NSRect content = contentBounds();
    // Shifted by half a point so that one-point lines fill whole points instead of straddling two.
    const NSRect r = NSMakeRect(content.origin.x - 0.5, content.origin.y + 0.5, content.size.width + 1,
                                content.size.height - 1);
    const CGFloat left = r.origin.x, right = r.origin.x + r.size.width;
    const CGFloat bottom = r.origin.y, top = r.origin.y + r.size.height;
    backgroundColor()->set();
    NSBezierPath::bezierPathWithRect(content)->fill();

    // Each shadowed part has its own saved state, so its shadow does not carry over to the next
    // part.
    NSGraphicsContext::saveGraphicsState();
    if (_calloutEdge == NSRectEdgeMaxY) {
        shadowForEdge(NSRectEdgeMinY)->set();
        borderColor()->set();
        NSBezierPath::strokeLineFromPoint({left, bottom}, {right, bottom});
    } else if (_calloutEdge == NSRectEdgeMinY) {
        shadowForEdge(NSRectEdgeMaxY)->set();
        borderColor()->set();
        NSBezierPath::strokeLineFromPoint({left, top}, {right, top});
    } else {
        borderColor()->set();
        NSBezierPath::strokeLineFromPoint({0, 0}, {0, 0});
    }
    NSGraphicsContext::restoreGraphicsState();

    NSGraphicsContext::saveGraphicsState();
    shadowForEdge(NSRectEdgeMaxX)->set();
    borderColor()->set();
    NSBezierPath::strokeLineFromPoint({left, bottom}, {left, top});
    NSGraphicsContext::restoreGraphicsState();

    NSGraphicsContext::saveGraphicsState();
    NSBezierPath* callout = NSBezierPath::bezierPath();
    // The callout's left corner, 10 before the tip. With right at 200.5 and an offset of 30, t is
    // 160.5, the tip is at 170.5 and the right corner at 180.5.
    const CGFloat t = right - (_calloutOffset + 10);
    if (_calloutEdge == NSRectEdgeMaxY || _calloutEdge == NSRectEdgeMinY) {
        const CGFloat line = _calloutEdge == NSRectEdgeMaxY ? top : bottom;
        const CGFloat tip = _calloutEdge == NSRectEdgeMaxY ? line + kCalloutHeight : line - kCalloutHeight;
        // The path runs along the whole edge and detours through the tip. It has no segment
        // between the two corners, so the stroke leaves the callout open towards the content.
        callout->moveToPoint({left, line});
        callout->lineToPoint({t, line});
        callout->lineToPoint({t + 10, tip});
        callout->lineToPoint({t + kCalloutWidth, line});
        callout->lineToPoint({right, line});
    }
    // For other edges the path is empty, so filling and stroking it draw nothing.
    backgroundColor()->set();
    callout->fill();
    shadowForEdge(NSRectEdgeMaxY)->set();
    borderColor()->set();
    callout->stroke();
    NSGraphicsContext::restoreGraphicsState();
}
