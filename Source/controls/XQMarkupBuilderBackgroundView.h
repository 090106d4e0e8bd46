#pragma once
// XQMarkupBuilderBackgroundView: the background of the editing window's
// small pop-up panels. It fills its content with a light grey, draws a
// shadowed border and a 20 x 9 point callout on its top or bottom edge that
// points at the control that opened the panel.
//
// The view draws and hit-tests in its own y-up space (isFlipped is false):
// edge 1 is the bottom edge (minimum y), edge 3 the top (maximum y); any other
// edge draws no callout. Moving subviews for an edge change is on the screen:
// up by 9 points for edge 1, down for edge 3. Main thread only.

#include "AppKit/NSBezierPath.h"
#include "AppKit/NSView.h"
#include "foundation/ObjectRef.h"

using NSRectEdge = unsigned long;
enum : NSRectEdge {
    NSRectEdgeMinX = 0,
    NSRectEdgeMinY = 1,
    NSRectEdgeMaxX = 2,
    NSRectEdgeMaxY = 3,
};

class XQMarkupBuilderBackgroundView : public NSView {
public:
    static constexpr CGFloat kCalloutWidth = 20;
    static constexpr CGFloat kCalloutHeight = 9;

    // initWithFrame: (+1).
    explicit XQMarkupBuilderBackgroundView(NSRect frame) : NSView(frame) {}
    const char* className() const override { return "XQMarkupBuilderBackgroundView"; }

    void awakeFromNib() { _calloutEdge = NSRectEdgeMaxY; }

    NSRectEdge calloutEdge() const { return _calloutEdge; }
    // Moves every subview for the new edge, then keeps it.
    void setCalloutEdge(NSRectEdge edge);
    // The tip's distance from the right end of the edge; only stored (the
    // caller redraws).
    CGFloat calloutOffset() const { return _calloutOffset; }
    void setCalloutOffset(CGFloat offset) { _calloutOffset = offset; }

    // The bounds less the room of the callout (y up).
    NSRect contentBounds() const;
    static NSColor* backgroundColor();
    static NSColor* borderColor();
    // The shared shadow with its offset set for the edge.
    NSShadow* shadowForEdge(NSRectEdge edge);

    bool isFlipped() const override { return false; }
    // Nil for a point of the view outside its content (the callout's triangle).
    NSView* hitTest(NSPoint point) override;
    void drawRect(NSRect dirtyRect) override;

private:
    void drawContent();

    ObjectRef<NSShadow*> _edgeShadow;
    NSRectEdge _calloutEdge = 0;
    CGFloat _calloutOffset = 0;
};
