// The pop-up panels' background on a real window: its fill, the callout's
// triangle on the top or bottom edge read back in pixels, hit testing that
// leaves the triangle out, and subviews moved when the edge changes.

#include "controls/XQMarkupBuilderBackgroundView.h"

#include "CocoaTestSupport.h"

#include <gtest/gtest.h>

using cocoatest::CocoaWindow;
using cocoatest::Rgb;

namespace {

constexpr Rgb kBlack = {0, 0, 0};

// White 0.975; near the border the shadow's soft edge darkens it a little.
bool IsBackground(Rgb c) { return c.r >= 238 && c.r <= 250 && c.g == c.r && c.b == c.r; }

}  // namespace

TEST(CalloutBackgroundTest, TheCalloutPointsFromTheChosenEdgeAtItsOffset) {
    NSAutoreleasePool pool;
    struct Case {
        NSRectEdge edge;
        CGFloat offset;
        // Screen points (content coordinates, y down, view at 20, 20 sized 200 x 100).
        NSPoint insideTriangle, besideTriangle, insideContent;
    } cases[] = {
        // Top edge: r's top is y-up 89.5, the tip at 98.5; t = 200.5 - (50 + 10).
        {NSRectEdgeMaxY, 50, {20 + 150, 20 + 100 - 92}, {20 + 120, 20 + 100 - 92}, {20 + 100, 20 + 50}},
        // Bottom edge: r's bottom is y-up 9.5, the tip at 0.5.
        {NSRectEdgeMinY, 50, {20 + 150, 20 + 100 - 7}, {20 + 120, 20 + 100 - 7}, {20 + 100, 20 + 50}},
        // Offset 0: the tip on the right end of the edge, half the triangle beyond.
        {NSRectEdgeMaxY, 0, {20 + 199, 20 + 100 - 92}, {20 + 170, 20 + 100 - 92}, {20 + 100, 20 + 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.edge) * 1000 + int(c.offset));
        CocoaWindow w(260, 160);
        auto* view = new XQMarkupBuilderBackgroundView(NSMakeRect(20, 20, 200, 100));
        view->awakeFromNib();
        EXPECT_EQ(view->calloutEdge(), NSRectEdgeMaxY);
        view->setCalloutEdge(c.edge);
        view->setCalloutOffset(c.offset);
        w.Add(view);
        w.Grab();
        EXPECT_TRUE(IsBackground(w.At(int(c.insideContent.x), int(c.insideContent.y)))) << w.At(120, 70);
        EXPECT_TRUE(IsBackground(w.At(int(c.insideTriangle.x), int(c.insideTriangle.y))))
            << w.At(int(c.insideTriangle.x), int(c.insideTriangle.y));
        EXPECT_EQ(w.At(int(c.besideTriangle.x), int(c.besideTriangle.y)), kBlack);
        EXPECT_EQ(w.At(10, 10), kBlack);  // outside the view

        // The triangle is not the view's for clicks; the content is.
        NSView* content = w.content();
        EXPECT_EQ(content->hitTest(c.insideTriangle), content);
        EXPECT_EQ(content->hitTest(c.insideContent), view);
        view->release();
    }
}

TEST(CalloutBackgroundTest, TheCalloutsEdgeIsDrawnInTheBorderColour) {
    NSAutoreleasePool pool;
    CocoaWindow w(260, 160);
    auto* view = new XQMarkupBuilderBackgroundView(NSMakeRect(20, 20, 200, 100));
    view->awakeFromNib();
    w.Add(view);
    w.Grab();
    // The top line at y-up 89.5 covers the row from 89 to 90: window row 30.
    const Rgb line = w.At(20 + 60, 30);
    EXPECT_LT(line.r, 230) << line;
    EXPECT_GT(line.r, 0) << line;
    EXPECT_EQ(w.At(20 + 60, 27), kBlack) << "above the edge, beside the callout";
    EXPECT_TRUE(IsBackground(w.At(20 + 60, 20 + 50)));
    view->release();
}

TEST(CalloutBackgroundTest, ChangingTheEdgeMovesTheSubviewsByTheCalloutsHeight) {
    NSAutoreleasePool pool;
    auto* view = new XQMarkupBuilderBackgroundView(NSMakeRect(0, 0, 200, 100));
    view->awakeFromNib();
    auto* field = new NSView(NSMakeRect(10, 40, 50, 20));
    view->addSubview(field);
    struct Step {
        NSRectEdge edge;
        CGFloat y;
    } steps[] = {{NSRectEdgeMaxY, 40}, {NSRectEdgeMinY, 31}, {NSRectEdgeMinY, 31}, {NSRectEdgeMaxY, 40},
                 {NSRectEdgeMinX, 40}, {NSRectEdgeMaxY, 49}};
    for (const Step& s : steps) {
        view->setCalloutEdge(s.edge);
        EXPECT_EQ(field->frame().origin.y, s.y) << "edge " << s.edge;
    }
    struct Bounds {
        NSRectEdge edge;
        CGFloat y, height;
    } bounds[] = {{NSRectEdgeMaxY, -5, 95}, {NSRectEdgeMinY, 9, 91}, {NSRectEdgeMaxX, 0, 100}};
    for (const Bounds& b : bounds) {
        view->setCalloutEdge(b.edge);
        EXPECT_EQ(view->contentBounds().origin.y, b.y);
        EXPECT_EQ(view->contentBounds().size.height, b.height);
    }
    struct Offset {
        NSRectEdge edge;
        CGFloat width, height;
    } offsets[] = {{0, 1, 0}, {1, 0, 1}, {2, -1, 0}, {3, 0, -1}, {7, 0, -1}};
    for (const Offset& o : offsets) {
        NSShadow* shadow = view->shadowForEdge(o.edge);
        EXPECT_EQ(shadow->shadowOffset().width, o.width);
        EXPECT_EQ(shadow->shadowOffset().height, o.height);
        EXPECT_EQ(shadow->shadowBlurRadius(), 3.0);
    }
    field->release();
    view->release();
}
