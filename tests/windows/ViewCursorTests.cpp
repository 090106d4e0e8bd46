// The cursor over a window's views: the deepest view under the point gives
// it (the arrow where it is visible, nil where hidden), the arrow where no
// view is.

#include "ViewTestSupport.h"

#include "AppKit/NSCursor.h"

using namespace viewtest;

namespace {

class TextLikeView : public TestView {
public:
    using TestView::TestView;
    NSCursor* CopyCursorAt(FloatPoint, UInt32) override {
        return static_cast<NSCursor*>(NSCursor::IBeamCursor()->retain());
    }
};

using ViewCursorTest = ViewWindowTest;

}  // namespace

TEST_F(ViewCursorTest, TheDeepestViewGivesTheCursorAndNoViewGivesTheArrow) {
    TestView* outer = Add("Outer", Rect(0, 0, 200, 200));
    auto* text = new TextLikeView(&window, "Text", &journal, Rect(10, 10, 50, 100));
    manager()->AddView(text, outer, nullptr, true);
    TestView* hidden = Add("Hidden", Rect(0, 300, 100, 400));

    struct Case {
        FloatPoint where;
        NSCursor* expected;
    } cases[] = {
        {{20, 20}, NSCursor::IBeamCursor()},  // the child over its parent
        {{150, 150}, NSCursor::arrowCursor()},
        {{250, 250}, NSCursor::arrowCursor()},  // no view there
    };
    for (const Case& c : cases) {
        NSCursor* cursor = manager()->CopyCursorAt(c.where, 0);
        EXPECT_EQ(cursor, c.expected) << c.where.v << "," << c.where.h;
        if (cursor)
            cursor->release();
    }
    hidden->SetVisible(false);
    EXPECT_EQ(hidden->CopyCursorAt({50, 350}, 0), nullptr);

    NSCursor::resizeUpDownCursor()->set();
    EXPECT_EQ(NSCursor::currentCursor(), NSCursor::resizeUpDownCursor());
    NSCursor::arrowCursor()->set();
    EXPECT_EQ(GetCurrentThemeCursor(), kThemeArrowCursor);
}
