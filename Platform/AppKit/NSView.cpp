#include "AppKit/NSView.h"

#include "AppKit/NSGraphicsContext.h"
#include "CoreFoundation/CFString.h"

#include <algorithm>

NSView::NSView(NSRect frame) : fFrame(frame) {}

NSView::~NSView() {
    for (NSView* view : fSubviews) {
        view->fSuperview = nullptr;
        view->release();
    }
    if (fIdentifier)
        fIdentifier->release();
}

void NSView::setIdentifier(NSString* identifier) {
    NSString* copy = identifier ? static_cast<NSString*>(identifier->copy()) : nullptr;
    if (fIdentifier)
        fIdentifier->release();
    fIdentifier = copy;
}

void NSView::addSubview(NSView* view) {
    if (!view || view == this || isDescendantOf(view))
        return;
    view->retain();
    view->removeFromSuperview();
    view->fSuperview = this;
    fSubviews.push_back(view);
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
    release();
}

NSWindow* NSView::window() const {
    const NSView* top = this;
    while (top->fSuperview)
        top = top->fSuperview;
    return top->fWindow;
}

bool NSView::isDescendantOf(const NSView* view) const {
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
    CGContextClipToRect(context, CGRectMake(0, 0, fFrame.size.width, fFrame.size.height));
    NSGraphicsContext::saveGraphicsState();
    NSGraphicsContext::setCurrentContext(NSGraphicsContext::graphicsContextWithCGContext(context, true));
    drawRect(bounds());
    NSGraphicsContext::restoreGraphicsState();
    // A subview may go while an earlier one draws; keep them for the pass.
    const std::vector<NSView*> subviews = fSubviews;
    for (NSView* view : subviews)
        view->retain();
    for (NSView* view : subviews) {
        view->drawInContext(context, view->fFrame.origin.x, view->fFrame.origin.y);
        view->release();
    }
    CGContextRestoreGState(context);
}

void NSView::drawRect(NSRect) {}
