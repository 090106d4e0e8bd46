// The tick marks in an editing window's vertical scroll bar, with the real
// application object in this process: the differences of the text view's
// active pane are marked at their lines' places along the bar, over the
// bar's own drawing, and go when the list empties.

#include "HIToolbox/HIViewExtras.h"
#include "HIToolbox/StandardControls.h"
#include "Graphics/NSColor.h"
#include "app/CApplication.h"
#include "app/CMenuManager.h"
#include "editingwindow/CTolvarEditingWindow.h"
#include "foundation/CRangeList.h"
#include "textengine/CustomHiliteRange.h"
#include "textview/CTextView.h"

#include "MenuTestSupport.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <vector>

using namespace testsupport;

namespace {

CTolvarEditingWindow* FrontEditingWindow() { return dynamic_cast<CTolvarEditingWindow*>(GetFrontCommandWindow()); }

// Red over the bar's light track (a thin tick is drawn at part strength).
bool IsRed(UInt32 p) {
    const int red = int((p >> 16) & 0xFF), green = int((p >> 8) & 0xFF), blue = int(p & 0xFF);
    return red > 200 && red - green > 60 && red - blue > 60;
}

class ScrollBarTickMarks : public ::testing::Test {
protected:
    void SetUp() override {
        apptest::StartTestApplication(fApplication, "scrollticks");
        ASSERT_TRUE(fApplication);
        fApplication->NewUntitledDocument(nullptr);
        ASSERT_TRUE(RunMainLoopUntil([] { return FrontEditingWindow() != nullptr; }));
        window = FrontEditingWindow();
        view = window->GetTextView();
        ASSERT_NE(view, nullptr);
        std::u16string text;
        for (int i = 0; i < 200; ++i)
            text += u"line\n";  // line n starts at offset 5n
        view->InsertChars(reinterpret_cast<const UniChar*>(text.data()), SInt32(text.size()), nullptr, false);
        view->SetSelection(0, 0, -1, true, true);
        bar = view->GetPaneScrollBar(0);
        ASSERT_NE(bar, nullptr);
        RunMainLoopFor(std::chrono::milliseconds(50));
    }
    void TearDown() override { apptest::StopTestApplication(fApplication, std::chrono::milliseconds(200)); }

    // The rows of the bar's middle column that are red, in bar coordinates.
    std::vector<int> RedRowsOfBar() {
        RunMainLoopFor(std::chrono::milliseconds(30));
        std::vector<UInt32> pixels;
        int width = 0, height = 0;
        EXPECT_EQ(PlatformCopyWindowPixels(window->GetWindowRef(), &pixels, &width, &height), noErr);
        HIViewRef content = window->GetContentHIView();
        HIRect frame = CGRectZero;
        HIViewGetBounds(bar, &frame);
        HIViewConvertRect(&frame, bar, content);
        const int x = int(frame.origin.x + frame.size.width / 2);
        std::vector<int> rows;
        for (int y = int(frame.origin.y); y < int(CGRectGetMaxY(frame)) && y < height; ++y)
            if (x >= 0 && x < width && y >= 0 && IsRed(pixels[size_t(y) * size_t(width) + size_t(x)]))
                rows.push_back(y - int(frame.origin.y));
        return rows;
    }

    SmartPtr<CApplication> fApplication;
    CTolvarEditingWindow* window = nullptr;
    CTextView* view = nullptr;
    ControlRef bar = nullptr;
};

}  // namespace

TEST_F(ScrollBarTickMarks, DifferencesAreMarkedAtTheirLinesPlacesAlongTheBar) {
    ASSERT_TRUE(RedRowsOfBar().empty()) << "no list, no ticks";

    CustomHiliteRange* differences = view->GetDifferenceHighlights();
    differences->SetColor(NSColor::colorWithCalibratedRed(1, 0, 0, 1));
    CRangeList ranges;
    ranges.AddRange(5 * 100, 5 * 100 + 4);  // line 100 of 201
    ranges.AddRange(5 * 150, 5 * 150 + 4);  // line 150
    differences->SetRanges(ranges);

    HIRect bounds = CGRectZero, track = CGRectZero;
    HIViewGetBounds(bar, &bounds);
    ASSERT_EQ(GetScrollBarTrackBounds(bar, &track), noErr);
    const double span = bounds.size.height - track.origin.y / 2;
    const std::vector<int> rows = RedRowsOfBar();
    ASSERT_FALSE(rows.empty());
    for (double line : {100.0, 150.0}) {
        const double expected = span * line / 201;
        const bool marked = std::any_of(rows.begin(), rows.end(), [&](int row) { return std::abs(row - expected) <= 1.5; });
        EXPECT_TRUE(marked) << "a tick near " << expected;
    }
    for (int row : rows)
        EXPECT_TRUE(std::abs(row - span * 100 / 201) <= 1.5 || std::abs(row - span * 150 / 201) <= 1.5) << row;

    differences->SetRanges(CRangeList());
    EXPECT_TRUE(RedRowsOfBar().empty()) << "the ticks go with the ranges";
}
