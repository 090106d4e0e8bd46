// The scroll-bar ticks of a text pane's highlight list, through the reader
// the application installs.

#include "../textengine/PaneTestSupport.h"

#include "app/ScrollerTickPanes.h"
#include "foundation/ScrollerTickMarks.h"
#include "textengine/CustomHiliteRange.h"

#include <set>

using namespace panetest;

TEST(ScrollerTickPanesTest, AHighlightListTicksAtTheHardLinesOfItsRanges) {
    NSAutoreleasePool pool;
    std::u16string text;
    for (int i = 0; i < 100; ++i)
        text += u"x\n";  // line n starts at offset 2n
    PaneFixture f(text);
    CustomHiliteRange found(f.pane, NSColor::blackColor());
    found.SuppressRedraw();
    found.AddRange(100, 101);  // line 50
    found.AddRange(160, 161);  // line 80

    InstallScrollerTickPaneReader();
    Bitmap bitmap(10, 100);
    DrawScrollerTickMarks(&found, CGRectMake(0, 0, 10, 100), 0, nullptr, bitmap.context);
    SetScrollerTickPaneReader(nullptr);

    std::set<size_t> rows;
    for (size_t y = 0; y < 100; ++y)
        if (bitmap.At(5, y).a > 0)
            rows.insert(y);
    ASSERT_FALSE(rows.empty());
    // The text has 101 lines (the last one empty), more than the pane shows: y = 100 x line / 101.
    for (size_t row : rows)
        EXPECT_TRUE((row >= 48 && row <= 50) || (row >= 78 && row <= 80)) << row;
    EXPECT_TRUE(rows.count(49) || rows.count(48) || rows.count(50));
    EXPECT_TRUE(rows.count(79) || rows.count(78) || rows.count(80));

    CRangeList plain;
    plain.AddRange(100, 101);
    InstallScrollerTickPaneReader();
    Bitmap none(10, 100);
    DrawScrollerTickMarks(&plain, CGRectMake(0, 0, 10, 100), 0, nullptr, none.context);  // no pane: nothing
    SetScrollerTickPaneReader(nullptr);
    for (size_t y = 0; y < 100; ++y)
        EXPECT_EQ(none.At(5, y).a, 0) << y;
}
