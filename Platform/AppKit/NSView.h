#pragma once
// NSView: a rectangle in its superview (frame; bounds at the origin, y down as
// in the views of this toolbox) with subviews in order (retained), an
// identifier, and drawing into a CoreGraphics context: the view's drawRect:
// with the context made current and flipped, then its subviews over it.
// A window's content view stands at the window's content origin
// (NSWindow::contentView). Main thread only.

#include "AppKit/NSGeometry.h"
#include "Graphics/CGContext.h"

#include <vector>

class NSWindow;

class NSView : public NSObject {
public:
    // initWithFrame: (+1).
    explicit NSView(NSRect frame);

    const char* className() const override { return "NSView"; }

    NSRect frame() const { return fFrame; }
    void setFrame(NSRect frame) { fFrame = frame; }
    NSRect bounds() const { return NSMakeRect(0, 0, fFrame.size.width, fFrame.size.height); }

    NSString* identifier() const { return fIdentifier; }
    void setIdentifier(NSString* identifier);

    // Subviews in order, back to front; the view retains them.
    const std::vector<NSView*>& subviews() const { return fSubviews; }
    // Moves the view here from another superview, at the end.
    void addSubview(NSView* view);
    void removeFromSuperview();
    NSView* superview() const { return fSuperview; }
    // The window whose content view this view is in, or nil.
    NSWindow* window() const;
    bool isDescendantOf(const NSView* view) const;

    // Draws the view (its bounds) and its subviews into the context, the
    // view's top-left corner at (x, y) of the context's user space.
    void drawInContext(CGContextRef context, CGFloat x = 0, CGFloat y = 0);
    // The view's own drawing into the current graphics context; the base
    // draws nothing.
    virtual void drawRect(NSRect dirtyRect);

protected:
    ~NSView() override;

private:
    friend class NSWindow;
    NSRect fFrame;
    NSString* fIdentifier = nullptr;
    std::vector<NSView*> fSubviews;
    NSView* fSuperview = nullptr;
    NSWindow* fWindow = nullptr;  // set on the content view only
};
