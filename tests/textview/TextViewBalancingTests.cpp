// Double-click balancing on a real window: a double-click (two real presses
// and releases) on a bracket, or just after a closing one, selects the
// balanced range, with or without the delimiters; an unbalanced bracket
// leaves the ordinary word selection.

#include "TextViewTestSupport.h"

#include "HIToolbox/CarbonEventLoop.h"

using namespace textviewtest;

namespace {

// A point just right of the boundary before offset, in content coordinates.
HIPoint PointBefore(TextViewWindow& w, SInt32 offset) {
    CGPoint baseline = {};
    PEOffsetToCGPoint(w.view->GetActivePEView(), offset, &baseline);
    return {baseline.x + 1, baseline.y - 3};
}

void DoubleClick(TextViewWindow& w, SInt32 offset) {
    WindowRef ref = w.window.GetWindowRef();
    const HIPoint point = PointBefore(w, offset);
    for (int click = 0; click < 2; ++click) {
        testsupport::Later(0.02, [ref, point] { PlatformDeliverMouse(ref, kPlatformMouseRelease, point, 1, 0); });
        PlatformDeliverMouse(ref, kPlatformMousePress, point, 1, 0);
        testsupport::RunMainLoopFor(std::chrono::milliseconds(50));
    }
}

TEST(TextViewBalancing, ADoubleClickOnABracketSelectsTheBalancedRange) {
    CTextView::SetBalancesOnDoubleClick(true);
    struct Row {
        const char* text;
        SInt32 click;
        bool delimiters;
        const char* after;
    };
    const Row rows[] = {
        {"f(a, (b)) x", 1, false, "f([a, (b)]) x"},      // on the opening parenthesis
        {"f(a, (b)) x", 9, false, "f([a, (b)]) x"},      // just after the closing one
        {"f(a, (b)) x", 7, true, "f(a, [(b)]) x"},       // on the inner closing one
        {"f(a, (b)) x", 8, true, "f[(a, (b))] x"},       // on the outer one
        {"{ (x) }", 0, true, "[{ (x) }]"},
        {"q \u201Cquoted\u201D", 2, false, "q \u201C[quoted]\u201D"},
    };
    for (const Row& row : rows) {
        TextViewWindow w(row.text, {{"BalanceIncludesDelimiters", row.delimiters ? 1 : 0}});
        DoubleClick(w, row.click);
        EXPECT_EQ(w.Marked(), row.after) << row.text << " at " << row.click;
    }
    CTextView::SetBalancesOnDoubleClick(false);
}

TEST(TextViewBalancing, WithoutBalanceOrPartnerTheWordIsSelected) {
    CTextView::SetBalancesOnDoubleClick(true);
    {
        TextViewWindow w("word (open");
        DoubleClick(w, 5);
        EXPECT_EQ(w.Marked(), "word [(]open");  // no partner: the engine's own selection
    }
    CTextView::SetBalancesOnDoubleClick(false);
    TextViewWindow w("x (ab) y");
    DoubleClick(w, 4);
    EXPECT_EQ(w.Marked(), "x ([ab]) y");  // the word, by the engine's own rule
}

}  // namespace
