#pragma once
// NSView: a rectangle in its superview (frame; bounds at the origin, y down as
// in the views of this toolbox) with subviews in order (retained), an
// identifier, and drawing into a CoreGraphics context: the view's drawRect:
// with the context made current and flipped, then its subviews over it.
// A window's content view stands at the window's content origin
// (NSWindow::contentView). Main thread only.
//
// Events: the window sends a press to the deepest view under it (hitTest),
// drags and the release to the same view, a wheel turn to the view under
// the mouse and keys to its first responder. A view that does not take an
// event hands it to its superview; the content view hands keys to the
// window. A right press asks the view for its menu (menuForEvent) and
// pops it up there. Tracking areas (owned by their view) report the mouse
// entering, moving in and leaving them to their owner.

#include "AppKit/NSEvent.h"
#include "AppKit/NSGeometry.h"
#include "Graphics/CGContext.h"

#include <vector>

class NSMenu;
class NSWindow;
class NSView;

using NSTrackingAreaOptions = NSUInteger;
enum : NSTrackingAreaOptions {
    NSTrackingMouseEnteredAndExited = 0x01,
    NSTrackingMouseMoved = 0x02,
    NSTrackingActiveInKeyWindow = 0x20,
    NSTrackingActiveInActiveApp = 0x40,
    NSTrackingActiveAlways = 0x80,
};

// A rectangle of a view (its coordinates) that reports the mouse to its
// owner (not retained; the owner is the view or its cell's holder).
class NSTrackingArea : public NSObject {
public:
    // initWithRect:options:owner:userInfo: (+1).
    NSTrackingArea(NSRect rect, NSTrackingAreaOptions options, NSView* owner)
        : fRect(rect), fOptions(options), fOwner(owner) {}
    const char* className() const override { return "NSTrackingArea"; }
    NSRect rect() const { return fRect; }
    NSTrackingAreaOptions options() const { return fOptions; }
    NSView* owner() const { return fOwner; }

private:
    friend class NSWindow;
    NSRect fRect;
    NSTrackingAreaOptions fOptions;
    NSView* fOwner;
    bool fInside = false;
};

inline bool NSPointInRect(NSPoint point, NSRect rect) {
    return point.x >= rect.origin.x && point.y >= rect.origin.y && point.x < rect.origin.x + rect.size.width &&
           point.y < rect.origin.y + rect.size.height;
}

class NSView : public NSObject {
public:
    // initWithFrame: (+1).
    explicit NSView(NSRect frame);

    const char* className() const override { return "NSView"; }

    NSRect frame() const { return fFrame; }
    virtual void setFrame(NSRect frame);
    void setFrameOrigin(NSPoint origin) { setFrame(NSMakeRect(origin.x, origin.y, fFrame.size.width, fFrame.size.height)); }
    NSRect bounds() const { return NSMakeRect(0, 0, fFrame.size.width, fFrame.size.height); }
    // The part of the bounds inside every superview's bounds.
    NSRect visibleRect() const;
    // A point of another view of the same window (of the window's content
    // for nil) in this view's coordinates, and back.
    NSPoint convertPointFromView(NSPoint point, const NSView* view) const;
    NSPoint convertPointToView(NSPoint point, const NSView* view) const;
    NSRect convertRectToView(NSRect rect, const NSView* view) const;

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
    // Marks the view (or a rectangle of it) to be drawn again.
    void setNeedsDisplay(bool flag);
    virtual void setNeedsDisplayInRect(NSRect rect);
    // Views here are flipped (y down); a class may say otherwise.
    virtual bool isFlipped() const { return true; }

    // The deepest view at the point (the superview's coordinates): this
    // view or one of its subviews, nil outside the frame.
    virtual NSView* hitTest(NSPoint point);

    // Events (NSEvent.h); each base passes the event to the superview.
    virtual void mouseDown(NSEvent* event);
    virtual void mouseUp(NSEvent* event);
    virtual void mouseDragged(NSEvent* event);
    virtual void mouseMoved(NSEvent* event);
    virtual void mouseEntered(NSEvent* event);
    virtual void mouseExited(NSEvent* event);
    virtual void scrollWheel(NSEvent* event);
    virtual void keyDown(NSEvent* event);
    // The base pops up menuForEvent's menu at the event.
    virtual void rightMouseDown(NSEvent* event);
    // The view's contextual menu; the base has none.
    virtual NSMenu* menuForEvent(NSEvent* event);
    virtual bool acceptsFirstResponder() const { return false; }

    // Tracking areas: the view keeps them (retained). updateTrackingAreas
    // is called when the frame changes and when the view (with its
    // subviews) is added to a view in a window; the base does nothing.
    const std::vector<NSTrackingArea*>& trackingAreas() const { return fTrackingAreas; }
    void addTrackingArea(NSTrackingArea* area);
    void removeTrackingArea(NSTrackingArea* area);
    virtual void updateTrackingAreas() {}

protected:
    ~NSView() override;

private:
    friend class NSWindow;
    void updateTrackingAreasOfTree();
    NSRect fFrame;
    NSString* fIdentifier = nullptr;
    std::vector<NSView*> fSubviews;
    NSView* fSuperview = nullptr;
    NSWindow* fWindow = nullptr;  // set on the content view only
    std::vector<NSTrackingArea*> fTrackingAreas;
};
