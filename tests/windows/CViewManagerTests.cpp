// The view tree, the focus chain, invalidation and two-pass drawing of a
// window's views.

#include "ViewTestSupport.h"

#include "HIToolbox/HITheme.h"
#include "HIToolbox/HIView.h"
#include "HIToolbox/Drag.h"
#include "controls/CDragManager.h"
#include "foundation/DrawingUtilities.h"
#include "controls/XTHIView.h"
#include "documents/CTextDocument.h"
#include "foundation/Exception.h"
#include "scripting/AEValue.h"
#include "scripting/CAEObjectSpecifier.h"

#include <cmath>

using namespace viewtest;
using testsupport::RunMainLoopFor;
using testsupport::RunMainLoopUntil;

namespace {

using ViewTreeTest = ViewWindowTest;
using FocusTest = ViewWindowTest;
using DrawingTest = ViewWindowTest;

// True when both shapes cover the same area.
bool SameArea(HIShapeRef a, HIShapeRef b) {
    // One difference is not enough: a minus b is also empty when a lies inside b. With both empty
    // the areas are equal, however the shapes are cut into rectangles.
    HIShapeRef ab = HIShapeCreateDifference(a, b);
    HIShapeRef ba = HIShapeCreateDifference(b, a);
    const bool same = HIShapeIsEmpty(ab) && HIShapeIsEmpty(ba);
    CFRelease(ab);
    CFRelease(ba);
    return same;
}

// The caller owns the result and releases it. Overlapping rectangles merge, and an empty list
// gives an empty shape.
HIShapeRef ShapeOf(const std::vector<Rect>& rects) {
    HIMutableShapeRef shape = HIShapeCreateMutable();
    for (const Rect& r : rects) {
        const CGRect cg = r.ToCGRect();
        HIShapeUnionWithRect(shape, &cg);
    }
    return shape;
}

struct Pixel {
    int r, g, b;
};

// A bitmap the manager draws into, as the container's draw event would.
class Canvas {
public:
    Canvas(size_t width, size_t height) {
        CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
        // Core Graphics allocates the memory and, with 0 given, chooses the length of a row, which
        // may include padding. At therefore asks for the length instead of assuming width times 4.
        fContext = CGBitmapContextCreate(nullptr, width, height, 8, 0, space,
                                         kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
        CGColorSpaceRelease(space);
    }
    ~Canvas() { CGContextRelease(fContext); }
    CGContextRef context() const { return fContext; }
    // Little-endian 32-bit pixels with alpha first lie in memory as blue, green, red, alpha, so
    // red is byte 2. Nothing checks x and y, which must lie within the canvas.
    Pixel At(int x, int y) const {
        auto* row = static_cast<const uint8_t*>(CGBitmapContextGetData(fContext)) +
                    size_t(y) * CGBitmapContextGetBytesPerRow(fContext);
        const uint8_t* p = row + x * 4;
        return {p[2], p[1], p[0]};
    }

private:
    CGContextRef fContext = nullptr;
};

// Rounds to the nearest byte value: 0.8 gives 204, and 0.92, which is 234.6, gives 235.
int Gray(double level) { return int(std::lround(level * 255)); }

}  // namespace

TEST_F(ViewTreeTest, AWindowGetsOneContainerCoveringItsContent) {
    HIViewRef container = manager()->GetContainer();
    ASSERT_NE(container, nullptr);
    CFStringRef classID = HIObjectCopyClassID(reinterpret_cast<HIObjectRef>(container));
    EXPECT_EQ(CFStringGetUTF8(classID), "com.orvane.CViewManagerContainer");
    CFRelease(classID);
    XTHIView* object = XTHIView::FromHIView(container);
    ASSERT_NE(object, nullptr);
    const ControlKind kind = object->GetKind();
    EXPECT_EQ(kind.signature, OSType('!Qlt'));
    EXPECT_EQ(kind.kind, OSType('VMgr'));
    HIRect frame;
    HIViewGetFrame(container, &frame);
    EXPECT_EQ(frame.origin.x, 0);
    EXPECT_EQ(frame.origin.y, 0);
    // Frame and visibility are read through HIView itself, so the container has to fill the
    // content of the real window.
    EXPECT_EQ(frame.size.width, 400);
    EXPECT_EQ(frame.size.height, 300);
    EXPECT_TRUE(HIViewIsVisible(container));
    EXPECT_EQ(window.GetContentHIView(), container);
}

TEST_F(ViewTreeTest, DeletingAViewRemovesLaterChildrenFirstThenTheFirstWithItsDescendants) {
    TestView* parent = Add("P", Rect(0, 0, 100, 100));
    TestView* a = Add("A", Rect(0, 0, 10, 10), parent);
    Add("A1", Rect(0, 0, 5, 5), a);
    Add("B", Rect(10, 0, 20, 10), parent);
    Add("C", Rect(20, 0, 30, 10), parent);
    // Drops the entries made while the views were added.
    journal.clear();
    manager()->DeleteView(parent);
    std::vector<std::string> removing;
    for (const std::string& entry : journal)
        if (entry.ends_with(":removing"))
            removing.push_back(entry.substr(0, entry.find(':')));
    // B and C go first, then A with its own child before it, and the parent last. A view is
    // therefore never removed while it still has children.
    EXPECT_EQ(removing, (std::vector<std::string>{"B", "C", "A1", "A", "P"}));
    EXPECT_EQ(manager()->GetFirstRoot(), nullptr);
    EXPECT_EQ(manager()->GetCurrentFocus(), nullptr);
}

TEST_F(ViewTreeTest, WalksGoDepthFirstOrLevelByLevel) {
    TestView* a = Add("A", Rect(0, 0, 10, 10));
    Add("A1", Rect(0, 0, 5, 5), a);
    Add("B", Rect(10, 0, 20, 10));
    auto walk = [&](bool depthFirst) {
        std::string order;
        manager()->ForEachView(depthFirst, nullptr, [&](CView* view) {
            order += static_cast<TestView*>(view)->name + " ";
            // True keeps the walk going. A callback that returns false ends it.
            return true;
        });
        return order;
    };
    EXPECT_EQ(walk(true), "A A1 B ");
    // Level by level, both roots come before A's child.
    EXPECT_EQ(walk(false), "A B A1 ");
    int visited = 0;
    // The callback is true for the first view and false for the second, so the walk stops there,
    // and ForEachView passes the false on.
    EXPECT_FALSE(manager()->ForEachView(true, nullptr, [&](CView*) { return ++visited < 2; }));
    EXPECT_EQ(visited, 2);
}

TEST_F(ViewTreeTest, AHiddenParentHidesItsChildFromHitsAndFocus) {
    TestView* parent = Add("P", Rect(0, 0, 100, 100), nullptr, false);
    TestView* child = Add("C", Rect(10, 10, 50, 50), parent);
    parent->SetVisible(false);
    // The child's own flag is untouched. IsVisible takes the parent into account, and hits and
    // focus follow it.
    EXPECT_TRUE(child->IsOwnVisible());
    EXPECT_FALSE(child->IsVisible());
    EXPECT_FALSE(child->HitTest({20, 20}));
    EXPECT_FALSE(child->CanTakeFocus());
    short minimum = 0, maximum = 0;
    child->GetWidthLimits(&minimum, &maximum);
    EXPECT_EQ(minimum, 20);
    EXPECT_EQ(maximum, 32767);
}

TEST_F(FocusTest, TabAndShiftTabCycleThroughTheChainWithWrapAround) {
    Add("A", Rect(0, 0, 10, 10));
    Add("B", Rect(0, 20, 10, 30));
    Add("C", Rect(0, 40, 10, 50));
    ASSERT_TRUE(manager()->EnsureFocus());
    EXPECT_EQ(FocusName(), "A");
    std::vector<std::string> forward;
    // With three views, three steps forward come back to the start. One step back from A then
    // wraps round to C.
    for (int i = 0; i < 3; ++i) {
        manager()->AdvanceFocus(true);
        forward.push_back(FocusName());
    }
    EXPECT_EQ(forward, (std::vector<std::string>{"B", "C", "A"}));
    manager()->AdvanceFocus(false);
    EXPECT_EQ(FocusName(), "C");
}

TEST_F(FocusTest, ViewsThatCannotTakeTheFocusAreSkipped) {
    struct Case {
        const char* name;
        bool hideB;
        bool emptyB;
    } cases[] = {{"hidden", true, false}, {"empty frame", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A window of its own for each case, so that views from the case before do not join the
        // focus chain.
        CWindow w;
        const QDRect content = {100, 100, 300, 300};
        ASSERT_EQ(w.Create(kDocumentWindowClass, kWindowStandardDocumentAttributes, content), noErr);
        auto* a = new TestView(&w, "A", nullptr, Rect(0, 0, 10, 10));
        // Top and bottom are both 0, so the frame has a width but no height, which is enough to
        // count as empty.
        auto* b = new TestView(&w, "B", nullptr, c.emptyB ? Rect(0, 20, 0, 30) : Rect(0, 20, 10, 30));
        auto* cc = new TestView(&w, "C", nullptr, Rect(0, 40, 10, 50));
        for (TestView* v : {a, b, cc})
            w.GetViewManager()->AddView(v, nullptr, nullptr, true);
        if (c.hideB)
            b->SetVisible(false);
        w.GetViewManager()->SetFocus(a, false);
        w.GetViewManager()->AdvanceFocus(true);
        EXPECT_EQ(w.GetViewManager()->GetFocusView(), cc);
    }
    // With no other candidate the focus stays where it is.
    TestView* only = Add("Only", Rect(0, 0, 10, 10));
    // Both directions come round to the view they started from, so the focus must not be lost.
    manager()->SetFocus(only, false);
    manager()->AdvanceFocus(true);
    EXPECT_EQ(FocusName(), "Only");
    manager()->AdvanceFocus(false);
    EXPECT_EQ(FocusName(), "Only");
}

TEST_F(FocusTest, HidingOrDeletingTheFocusMovesItOn) {
    TestView* a = Add("A", Rect(0, 0, 10, 10));
    Add("B", Rect(0, 20, 10, 30));
    Add("C", Rect(0, 40, 10, 50));
    manager()->SetFocus(a, false);
    // Hiding the focus view passes the focus to the next one in the chain.
    a->SetVisible(false);
    EXPECT_EQ(FocusName(), "B");
    TestView* b = static_cast<TestView*>(manager()->GetFocusView());
    manager()->DeleteView(b);
    // From B the focus goes on to C. A is still hidden and cannot have it back.
    EXPECT_EQ(FocusName(), "C");
}

TEST_F(FocusTest, ActivationFollowsTheFocusAndTheWindow) {
    TestView* a = Add("A", Rect(0, 0, 10, 10));
    TestView* b = Add("B", Rect(0, 20, 10, 30));
    TestView* caption = Add("Caption", Rect(0, 40, 10, 50), nullptr, false);
    // A, the first view added that takes the focus, has it without being asked. Among views that
    // take the focus the active one is the focus view, while a caption, which takes none, follows
    // the window.
    manager()->SetActive(true);
    EXPECT_TRUE(a->IsActive());  // the focus
    EXPECT_FALSE(b->IsActive());
    EXPECT_TRUE(caption->IsActive());
    manager()->SetActive(false);
    EXPECT_FALSE(a->IsActive());
    EXPECT_FALSE(caption->IsActive());
}

TEST_F(DrawingTest, ViewsDrawInTwoPassesBordersAndTheFocusRingOverEveryView) {
    // In x and y this view covers 10 to 60 by 10 to 50 and the front one 30 to 90 by 30 to 70, so
    // they share 30 to 60 by 30 to 50.
    TestView* back = Add("Back", Rect(10, 10, 50, 60), nullptr, false);
    // fill holds red, green, blue and alpha. A view whose fill is left alone shows the erased
    // background.
    back->fill[0] = 1;  // red
    back->fill[3] = 1;
    back->SetBorderFlags(kRectSideBottom | kRectSideRight);
    TestView* front = Add("Front", Rect(30, 30, 70, 90), nullptr, false);
    front->fill[2] = 1;  // blue, drawn over the back view's corner
    front->fill[3] = 1;
    TestView* plain = Add("Plain", Rect(80, 10, 90, 20), nullptr, false);  // erased, draws nothing
    TestView* own = Add("Own", Rect(80, 30, 90, 40), nullptr, false);
    own->transparent = true;  // draws its own background: not erased
    Canvas canvas(120, 100);
    // A null shape draws every visible view, with no limit to a dirty area.
    manager()->Draw(nullptr, canvas.context());
    const Pixel red = canvas.At(15, 15);
    EXPECT_EQ(red.r, 255);
    EXPECT_EQ(red.b, 0);
    const Pixel blue = canvas.At(40, 40);  // the overlap: the later view is on top
    EXPECT_EQ(blue.b, 255);
    EXPECT_EQ(blue.r, 0);
    // The back view's bottom border (row 49) is stroked after every view drew,
    // so it runs over the front view too.
    const Pixel border = canvas.At(45, 49);
    EXPECT_EQ(border.r, Gray(0.8));
    EXPECT_EQ(border.g, Gray(0.8));
    EXPECT_EQ(border.b, Gray(0.8));
    // The same border outside the overlap, where the front view has no part in it.
    EXPECT_EQ(canvas.At(20, 49).r, Gray(0.8));
    const Pixel erased = canvas.At(15, 85);
    EXPECT_EQ(erased.r, Gray(0.92));
    EXPECT_EQ(erased.g, Gray(0.92));
    // Still the 0 the bitmap started with: the manager erased nothing under the transparent view,
    // although it did call its draw.
    const Pixel untouched = canvas.At(35, 85);
    EXPECT_EQ(untouched.r, 0);
    EXPECT_EQ(plain->draws, 1);
    EXPECT_EQ(own->draws, 1);
}

TEST_F(DrawingTest, APassWithADirtyShapeDrawsOnlyTheViewsItMeets) {
    TestView* a = Add("A", Rect(0, 0, 10, 10));
    TestView* b = Add("B", Rect(50, 50, 60, 60));
    Canvas canvas(100, 100);
    // A corner of A, 5 by 5, well away from B.
    HIShapeRef dirty = ShapeOf({Rect(0, 0, 5, 5)});
    // Both start at the opposite of the expected answer, so a draw callback that never ran would
    // fail the checks.
    bool needsInside = false, needsOutside = true;
    a->onDraw = [&](CGContextRef) {
        needsInside = a->RectNeedsDrawing(CGRectMake(1, 1, 2, 2));
        // Within A but outside the dirty corner, so the view may skip this part during the pass.
        needsOutside = a->RectNeedsDrawing(CGRectMake(7, 7, 2, 2));
    };
    manager()->Draw(dirty, canvas.context());
    EXPECT_EQ(a->draws, 1);
    EXPECT_EQ(b->draws, 0);
    EXPECT_TRUE(needsInside);
    EXPECT_FALSE(needsOutside);
    // With no pass running there is no shape to compare with, so the answer is yes.
    EXPECT_TRUE(a->RectNeedsDrawing(CGRectMake(7, 7, 2, 2)));  // outside a pass
    // Meets neither view, so both counts must stay as they were.
    HIShapeRef miss = ShapeOf({Rect(80, 80, 90, 90)});
    manager()->Draw(miss, canvas.context());
    EXPECT_EQ(a->draws, 1);
    EXPECT_EQ(b->draws, 0);
    CFRelease(dirty);
    CFRelease(miss);
}

TEST_F(DrawingTest, TheFocusRingShowsOnlyWithTwoCandidatesOrWhenAlwaysShown) {
    TestView* only = Add("Only", Rect(20, 20, 40, 40));
    only->SetBorderFlags(kRectSideTop);  // the second pass runs
    manager()->SetFocus(only, false);
    // Each call draws on a fresh canvas, so nothing from an earlier pass can be taken for a ring.
    auto ringPixel = [&] {
        Canvas canvas(80, 80);
        manager()->Draw(nullptr, canvas.context());
        // The view's top edge is at y 20, so row 18 lies outside it, where the ring goes.
        return canvas.At(30, 18);  // just above the view: the ring
    };
    const Pixel without = ringPixel();
    EXPECT_EQ(without.r, Gray(0.92));  // the erased outset area, no ring
    // Turns the ring on although the window has a single candidate for the focus.
    manager()->SetAlwaysShowsFocusRing(1);
    const Pixel with = ringPixel();
    EXPECT_NE(with.r, Gray(0.92));
}

TEST_F(DrawingTest, ARedrawBlockRunsInAPassAtOnceAndOnlyForThatPass) {
    TestView* a = Add("A", Rect(0, 0, 50, 50));
    int hookCalls = 0;
    HIShapeRef shape = ShapeOf({Rect(0, 0, 50, 50)});
    // Passing the block also runs a pass, in which it gets the same shape and a context to draw
    // into.
    manager()->RedrawShapeWithBlock(shape, [&](HIShapeRef hookShape, CGContextRef context) {
        ++hookCalls;
        EXPECT_TRUE(SameArea(hookShape, shape));
        EXPECT_NE(context, nullptr);
    });
    EXPECT_EQ(hookCalls, 1);  // rendered before the call returned
    Canvas canvas(60, 60);
    // Read after the redraw, so that any drawing of A done there does not count towards the pass
    // below.
    const int drawsBefore = a->draws;
    manager()->Draw(nullptr, canvas.context());
    // The block went with its own pass: a later one draws the view but does not call it again.
    EXPECT_EQ(hookCalls, 1);
    EXPECT_EQ(a->draws, drawsBefore + 1);
    CFRelease(shape);
}

// Moving or resizing a view invalidates only what it exposed.
TEST_F(DrawingTest, FrameChangesInvalidateOnlyTheExposedStrips) {
    // exposed is the area covered by just one of the two frames. Moved right by 10, the view
    // leaves x 10 to 20 behind and newly covers 60 to 70, while the part from 20 to 60 is not
    // drawn again.
    struct Case {
        const char* name;
        Rect from;
        Rect to;
        std::vector<Rect> exposed;
    } cases[] = {
        {"wider at the right", Rect(10, 10, 50, 60), Rect(10, 10, 50, 70), {Rect(10, 60, 50, 70)}},
        {"taller at the bottom", Rect(10, 10, 50, 60), Rect(10, 10, 60, 60), {Rect(50, 10, 60, 60)}},
        {"left edge moved", Rect(10, 10, 50, 60), Rect(10, 20, 50, 60), {Rect(10, 10, 50, 20)}},
        {"moved right by 10",
         Rect(10, 10, 50, 60),
         Rect(10, 20, 50, 70),
         {Rect(10, 10, 50, 20), Rect(10, 60, 50, 70)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestView* probe = Add("Probe", Rect(0, 0, 300, 400), nullptr, false);  // sees every pass
        // Transparent and as large as the window's content, so it meets every dirty shape without
        // painting over the other view.
        probe->transparent = true;
        TestView* view = Add("V", c.from, nullptr, false);
        HIShapeRef seen = nullptr;
        probe->onDraw = [&](CGContextRef) {
            if (seen)
                CFRelease(seen);
            // Copied because the drawing shape belongs to the pass. An earlier copy is released
            // first, so seen holds the latest pass.
            seen = HIShapeCreateCopy(manager()->GetDrawingShape());
        };
        // Draw what is pending, then change the frame and see the next pass.
        manager()->RenderNow();
        RunMainLoopFor(std::chrono::milliseconds(20));
        // Forgets the passes caused by adding the views, so the next shape seen comes from the
        // frame change.
        if (seen)
            CFRelease(seen);
        seen = nullptr;
        view->SetFrame(c.to);
        ASSERT_TRUE(RunMainLoopUntil([&] { return seen != nullptr; }, std::chrono::seconds(2)));
        HIShapeRef expected = ShapeOf(c.exposed);
        EXPECT_TRUE(SameArea(seen, expected));
        CFRelease(expected);
        CFRelease(seen);
        seen = nullptr;
        // The callback refers to seen, a local of this round, so it is taken off before that goes
        // out of scope.
        probe->onDraw = nullptr;
        manager()->DeleteView(view);
        manager()->DeleteView(probe);
        // Lets the area left by the deleted views be drawn now, so that it is not seen in the next
        // case.
        RunMainLoopFor(std::chrono::milliseconds(20));
    }
}

TEST_F(DrawingTest, ADropHighlightIsStrokedInTheNextPassOnly) {
    // Hidden, so that rendering at once leaves the pass to the test.
    HideWindow(window.GetWindowRef());
    // Given no fill, so the background behind the highlight is the plain erased one.
    Add("A", Rect(0, 0, 100, 100), nullptr, false);
    HIShapeRef shape = ShapeOf({Rect(10, 10, 90, 90)});
    manager()->ShowDragHilite(shape, true);
    Canvas first(100, 100);
    manager()->Draw(nullptr, first.context());
    // The outline runs along y 12 and, being 3 wide, covers 10.5 to 13.5, so row 12 is fully
    // painted with no blended edge.
    const Pixel stroked = first.At(50, 12);  // the inset-by-2 outline, 3 wide, in the theme's colour
    Canvas theme(4, 4);
    // Takes the colour from the theme at run time, so the test holds whatever the theme uses.
    ASSERT_EQ(noErr, HIThemeSetFill(kThemeBrushDragHilite, nullptr, theme.context(), kHIThemeOrientationNormal));
    CGContextFillRect(theme.context(), CGRectMake(0, 0, 4, 4));
    const Pixel expected = theme.At(1, 1);
    EXPECT_EQ(stroked.r, expected.r);
    EXPECT_EQ(stroked.g, expected.g);
    EXPECT_EQ(stroked.b, expected.b);
    Canvas second(100, 100);
    manager()->Draw(nullptr, second.context());
    // The first pass used the highlight up, so the erased background is back at the same point.
    EXPECT_EQ(second.At(50, 12).r, Gray(0.92));
    CFRelease(shape);
}

TEST_F(ViewTreeTest, ResizingTheWindowResizesTheContainerAndLaysTheViewsOut) {
    TestView* view = Add("V", Rect(0, 0, 10, 10));
    TestView* hidden = Add("H", Rect(0, 20, 10, 30));
    hidden->SetVisible(false);
    // Counted after the setup, because adding and hiding views may lay them out too.
    const int before = view->layouts;
    const int hiddenBefore = hidden->layouts;
    SizeWindow(window.GetWindowRef(), 500, 350, true);
    // The layout follows from events, so the loop has to run before the new sizes can be checked.
    ASSERT_TRUE(RunMainLoopUntil([&] { return view->layouts > before; }, std::chrono::seconds(2)));
    HIRect frame;
    HIViewGetFrame(manager()->GetContainer(), &frame);
    EXPECT_EQ(frame.origin.y, 0);
    EXPECT_EQ(frame.size.width, 500);
    EXPECT_EQ(frame.size.height, 350);
    EXPECT_EQ(hidden->layouts, hiddenBefore);  // only visible views are laid out
}

TEST_F(ViewTreeTest, HelpTagsComeFromTheDeepestViewOrThroughTransparentOnes) {
    TestView* parent = Add("P", Rect(0, 0, 100, 100), nullptr, false);
    TestView* caption = Add("Caption", Rect(10, 10, 30, 90), parent, false);
    caption->transparent = true;
    parent->helpText = CFSTR("About the panel");
    // The caption is deeper, but it is transparent and has no text, so the search goes on to its
    // parent.
    EXPECT_EQ(manager()->FindHelpTagView({15, 15}), parent);  // through the transparent caption
    caption->helpText = CFSTR("About the caption");
    // With a text of its own the caption answers, transparent or not.
    EXPECT_EQ(manager()->FindHelpTagView({15, 15}), caption);
    caption->helpText = nullptr;
    caption->transparent = false;
    EXPECT_EQ(manager()->FindHelpTagView({15, 15}), caption);  // opaque: the answer even without content
    // Outside the panel there is no view to ask.
    EXPECT_EQ(manager()->FindHelpTagView({150, 150}), nullptr);
}

namespace {

// A selection that names the first window, or fails to name anything.
class TestSelection : public AEValue {
public:
    explicit TestSelection(bool fails) : fails(fails) {}
    bool MakeSpecifier(CAEObjectSpecifier& out, AEFlags, void*, AEValue*) override {
        // Fails by throwing instead of returning false, so callers have to catch it.
        if (fails)
            RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
        out.SetIndex('cwin', 1, 0);
        return true;
    }
    bool fails;
};

class SelectingView : public TestView {
public:
    using TestView::TestView;
    // Hands out another reference to the same object, or null when the test has set none.
    SmartPtr<AEValue> CopySelectionObject() override { return selection; }
    SmartPtr<AEValue> selection;
};

}  // namespace

TEST_F(ViewTreeTest, TheSelectionIsDescribedByItsObjectSpecifier) {
    auto* view = new SelectingView(&window, "S", &journal, Rect(0, 0, 50, 50));
    manager()->AddView(view, nullptr, nullptr, true);
    ASSERT_TRUE(manager()->EnsureFocus());
    struct Case {
        bool hasSelection;
        bool fails;
        bool described;
    } cases[] = {{false, false, false}, {true, false, true}, {true, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hasSelection) + "/" + std::to_string(c.fails));
        view->selection = c.hasSelection ? SmartPtr<AEValue>(new TestSelection(c.fails)) : SmartPtr<AEValue>();
        // Starts as typeNull, so a failed call that leaves the descriptor alone can be told from
        // one that fills it.
        AEDesc out = {typeNull, nullptr};
        EXPECT_EQ(view->GetSelectionDesc(&out), c.described);
        EXPECT_EQ(out.descriptorType, c.described ? DescType(typeObjectSpecifier) : DescType(typeNull));
        AEDisposeDesc(&out);
        // Returns noErr in all three cases: having nothing to describe is not an error here, and
        // the type tells the difference. GetSelectionDesc says it with its bool instead.
        EXPECT_EQ(view->CopySelectionDesc(&out), noErr);
        EXPECT_EQ(out.descriptorType, c.described ? DescType(typeObjectSpecifier) : DescType(typeNull));
        AEDisposeDesc(&out);
        // Compares the pointers, so it must be the view's own object, or null when there is none.
        EXPECT_EQ(manager()->CopyFocusSelectionObject().Get(), view->selection.Get()) << "the focus view's";
    }
}

TEST_F(ViewTreeTest, AViewMarksItsWindowsCurrentDocumentChanged) {
    TestView* view = Add("V", Rect(0, 0, 50, 50));
    view->MarkDocumentDirty();  // no document yet: nothing to mark
    SmartPtr<CTextDocument> document = CTextDocument::New();
    window.ShowDocument(document.Get(), false);
    // Showing the document must not mark it changed, or the check below would prove nothing.
    ASSERT_FALSE(document->IsDirty());
    view->MarkDocumentDirty();
    EXPECT_TRUE(document->IsDirty());
}

namespace {

// A drop target over a rectangle of the window's content.
class DropArea : public CDragger {
public:
    DropArea(CDragManager* manager, Rect area) : CDragger(manager), fArea(area) {}
    OSErr AddDragFlavors(DragRef) override { return noErr; }
    OSErr DeleteDragSource(DragRef) override { return noErr; }
    bool ContainsDropPoint(Point where) override {
        // Top and left belong to the area, bottom and right do not, so areas side by side never
        // both claim a point.
        return where.v >= fArea.top && where.v < fArea.bottom && where.h >= fArea.left && where.h < fArea.right;
    }
    bool CanAcceptDrag(DragRef) override { return true; }
    ObjectRef<HIShapeRef> CopyDragHiliteShape() override {
        const CGRect rect = fArea.ToCGRect();
        HIShapeRef shape = HIShapeCreateWithRect(&rect);
        ObjectRef<HIShapeRef> held(shape);
        // Gives up the reference from the Create call. The one in held goes to the caller.
        CFRelease(shape);
        return held;
    }
    void DragEnter(DragRef) override { log.push_back("enter"); }
    void DragLeave(DragRef) override { log.push_back("leave"); }
    void DragWithin(DragRef) override {}
    OSErr ReceiveDrop(DragRef, bool, bool) override {
        log.push_back("drop");
        return noErr;
    }
    // The order of calls matters as much as their number, so they are kept as a list.
    std::vector<std::string> log;

private:
    Rect fArea;
};

}  // namespace

TEST_F(ViewTreeTest, DragsOverTheWindowReachItsDropTargets) {
    DropArea area(manager(), Rect(0, 0, 100, 200));
    DragRef drag = nullptr;
    ASSERT_EQ(NewDrag(&drag), noErr);
    const char text[] = "dropped";
    // One less than the array size, which leaves the closing zero byte out of the flavour.
    ASSERT_EQ(AddDragItemFlavor(drag, 1, 'TEXT', text, sizeof text - 1, 0), noErr);
    // Drags work in screen coordinates. The point is 50 across and 40 down, within the area's 200
    // by 100.
    const HIPoint inside = ConvertContentPointToScreen(window.GetWindowRef(), HIPoint{50, 40});
    ASSERT_EQ(DragDriverMoveTo(drag, inside, 0), noErr);
    EXPECT_EQ(DragDriverDrop(drag, 0), noErr);
    // The target is entered once, and it is told to leave even after it took the drop.
    EXPECT_EQ(area.log, (std::vector<std::string>{"enter", "drop", "leave"}));
    DisposeDrag(drag);
}

TEST_F(FocusTest, ViewsFollowTheirWindowWhenAnotherWindowComesToTheFront) {
    TestView* a = Add("A", Rect(0, 0, 10, 10));
    Add("B", Rect(0, 20, 10, 30));
    TestView* caption = Add("Caption", Rect(0, 40, 10, 50), nullptr, false);
    manager()->EnsureFocus();
    manager()->SetActive(true);
    // Makes sure that the views start out active, so that the change below can be seen.
    ASSERT_TRUE(caption->IsActive());
    CWindow front;
    const QDRect content = {500, 600, 600, 700};
    ASSERT_EQ(front.Create(kDocumentWindowClass, kWindowStandardDocumentAttributes, content), noErr);
    front.Show();
    SelectWindow(front.GetWindowRef());
    // Waits for the window first: activation arrives by events, and the views are told after it.
    ASSERT_TRUE(RunMainLoopUntil([&] { return !window.IsActive(); }, std::chrono::seconds(2)));
    // The focus view and the caption become active by different rules, so both are checked.
    EXPECT_TRUE(RunMainLoopUntil([&] { return !caption->IsActive() && !a->IsActive(); }, std::chrono::seconds(2)));
    SelectWindow(window.GetWindowRef());
    ASSERT_TRUE(RunMainLoopUntil([&] { return window.IsActive(); }, std::chrono::seconds(2)));
    // A is active again without being given the focus anew, so the window kept its focus while it
    // was behind.
    EXPECT_TRUE(RunMainLoopUntil([&] { return caption->IsActive() && a->IsActive(); }, std::chrono::seconds(2)));
}
