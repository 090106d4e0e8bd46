// Pane lists on a real window: rows that each carry a widget pane, placed on
// their rows or in the bands just outside the list, Tab and Shift-Tab from
// pane to pane, the list's own keys while a pane has the focus, clicks that
// go to a pane's widget or select the row, and a control that sits on the
// selection colour of its row.

#include "WidgetTestSupport.h"

#include "HIToolbox/KeyModifiers.h"
#include "windows/widgets/CPaneListWidget.h"

using namespace widgettest;

namespace {

constexpr float kRowHeight = 20, kPaneHeight = 20;
const Rect kListBounds(20, 20, 120, 220);  // five rows high

class PaneListTest : public WidgetWindowTest {
protected:
    void SetUp() override {
        WidgetWindowTest::SetUp();
        owner = MakePane();
        owner->Activate();
    }
    void TearDown() override {
        owner.reset();
        WidgetWindowTest::TearDown();
    }
    CPaneListWidget* MakeList(int rows, float paneHeight = kPaneHeight, int focusablePerPane = 2) {
        auto* list = new CFlatList(kListBounds, host->GetGraphicsDelegate(), false, kRowHeight, false, false, 0);
        auto* widget = new CPaneListWidget(owner.get(), list, false, paneHeight);
        for (int row = 0; row < rows; ++row)
            FillPane(widget->InsertPane(row), "r" + std::to_string(row), row == 2 ? 0 : focusablePerPane);
        return widget;
    }
    // Two small widgets in the pane (in its focus chain when focusable).
    void FillPane(CPaneListItem* item, const std::string& name, int focusable) {
        CPaneListPane* pane = item->GetPane();
        const Rect r = pane->GetFrameRect();
        for (int i = 0; i < 2; ++i) {
            auto* widget = new Recorder(pane, name + char('a' + i), Rect(r.top + 4, 40 + 30 * i, r.top + 14, 60 + 30 * i), &log);
            if (i < focusable)
                pane->GetEditGroup().AddWidget(widget);
        }
    }
    static Recorder* FocusOf(CPaneListWidget* list, int row) {
        CPaneListPane* pane = CPaneListWidget::GetPaneAtRow(list->GetList(), row);
        return pane ? dynamic_cast<Recorder*>(pane->GetEditGroup().GetFocus()) : nullptr;
    }
    static std::string FocusName(CPaneListWidget* list) {
        for (int row = 0; row < list->CountPanes(); ++row)
            if (Recorder* focus = FocusOf(list, row))
                return focus->name;
        return "none";
    }
    void Tab(UInt32 modifiers = 0) { owner->HandleKey(9, 48, modifiers, 0); }

    std::unique_ptr<CWidgetPane> owner;
};

}  // namespace

TEST_F(PaneListTest, InsertedRowsGetPanesAndRemovedOnesTakeTheirWidgetsAlong) {
    CPaneListWidget* list = MakeList(0);
    ASSERT_NE(list->GetList(), nullptr);
    EXPECT_EQ(list->GetFrameRect(), kListBounds);
    struct Case {
        int insertAt;
        int row;
    } cases[] = {{0, 0}, {7, 1}, {1, 1}, {0, 0}};  // empty list, past the end, inside, first
    int made = 0;
    for (const Case& c : cases) {
        CPaneListItem* item = list->InsertPane(c.insertAt);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetRow(), c.row);
        EXPECT_EQ(item->GetPane()->GetItem(), item);
        EXPECT_TRUE(item->GetPane()->IsActive()) << "a new pane follows the active owner";
        FillPane(item, "p" + std::to_string(made++), 2);
    }
    EXPECT_EQ(list->CountPanes(), 4);  // p3, p0, p2, p1
    log.clear();
    list->RemovePane(2);
    EXPECT_EQ(list->CountPanes(), 3);
    EXPECT_EQ(log, (std::vector<std::string>{"p2a:deleted", "p2b:deleted"}));
    // Selection goes through the list.
    list->SetRowSelected(2, true);
    EXPECT_TRUE(list->HasSelection());
    EXPECT_EQ(list->GetFirstSelectedRow(), 2);
    list->Disable();
    EXPECT_FALSE(list->HasSelection()) << "disabling deselects";
}

TEST_F(PaneListTest, PanesSitOnTheirRowsOrInTheBandsJustOutsideTheList) {
    for (float height : {kPaneHeight, 0.0f}) {
        SCOPED_TRACE(height);
        owner = MakePane();
        CPaneListWidget* list = MakeList(10, height);
        BigListRec* record = list->GetList()->GetRecord();
        auto paneFrame = [&](int row) { return CPaneListWidget::GetPaneAtRow(list->GetList(), row)->GetFrameRect(); };
        list->HandleListKey(1, 115, 0, 0);  // Home
        const Rect row0 = BigListGetRowFrame(record, 0);
        EXPECT_EQ(paneFrame(0), Rect(std::floor(row0.top), std::floor(row0.left - 4), std::ceil(row0.bottom),
                                     std::ceil(row0.right)));
        const Rect bounds = BigListGetBounds(record);
        EXPECT_EQ(paneFrame(9), Rect(bounds.bottom, bounds.left, bounds.bottom + height, bounds.right));
        list->KeyDown(4, 119, 0, 0);  // End scrolls to the last row
        EXPECT_EQ(paneFrame(0), Rect(bounds.top - height, bounds.left, bounds.top, bounds.right));
        EXPECT_TRUE(BigListIsRowOnPage(record, 9));
        EXPECT_EQ(paneFrame(9).top, std::floor(BigListGetRowFrame(record, 9).top));
    }
}

TEST_F(PaneListTest, TabWalksThePanesAndShiftTabGoesBackToThePreviousPanesFirstWidget) {
    CPaneListWidget* list = MakeList(8);
    ASSERT_TRUE(list->FocusFirstPane());
    EXPECT_EQ(owner->GetEditGroup().GetFocus(), list);
    struct Step {
        UInt32 modifiers;
        const char* focus;
    } steps[] = {
        {0, "r0b"},          // within the pane
        {0, "r1a"},          // the next pane
        {0, "r1b"},          //
        {0, "r3a"},          // row 2 takes no focus: skipped
        {shiftKey, "r3b"},   // Shift is the pane's Tab while its chain lasts
        {shiftKey, "r1a"},   // then the previous pane's FIRST widget (row 2 has none)
    };
    for (const Step& s : steps) {
        Tab(s.modifiers);
        EXPECT_EQ(FocusName(list), s.focus);
    }
    // Far rows are scrolled into view as the focus reaches them.
    for (int i = 0; i < 11; ++i)
        Tab();
    EXPECT_EQ(FocusName(list), "r7b");
    EXPECT_TRUE(BigListIsRowOnPage(list->GetList()->GetRecord(), 7));
    // Past the last row the list loses the owner's focus.
    Tab();
    EXPECT_EQ(FocusName(list), "none");
    EXPECT_EQ(owner->GetEditGroup().GetFocus(), nullptr);
}

TEST_F(PaneListTest, TheListsKeysScrollWhileAPaneHasTheFocusAndOtherKeysGoToIt) {
    CPaneListWidget* list = MakeList(20);
    ASSERT_TRUE(list->FocusFirstPane());
    BigListRec* record = list->GetList()->GetRecord();
    struct Case {
        UniChar key;
        UInt32 keyCode;
        int rowOnPage;
    } cases[] = {{4, 119, 19}, {1, 115, 0}, {12, 121, 7}, {11, 116, 0}};  // End, Home, Page Down, Page Up
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.key));
        EXPECT_TRUE(owner->HandleKey(c.key, c.keyCode, 0, 0));
        EXPECT_TRUE(BigListIsRowOnPage(record, c.rowOnPage));
        EXPECT_EQ(FocusName(list), "r0a") << "the pane keeps its focus";
    }
    log.clear();
    Key('x');  // through the toolkit, the host view and the owner pane
    EXPECT_EQ(log, std::vector<std::string>{"r0a:key x"});
}

TEST_F(PaneListTest, ClicksGoToAPanesWidgetOrSelectTheRowAndOptionGivesTheArrow) {
    CPaneListWidget* list = MakeList(4);
    const Rect row1 = BigListGetRowFrame(list->GetList()->GetRecord(), 1);
    CPaneListPane* pane1 = CPaneListWidget::GetPaneAtRow(list->GetList(), 1);
    auto* r1a = dynamic_cast<Recorder*>(pane1->GetEditGroup().GetFirstWidget());
    ASSERT_NE(r1a, nullptr);
    r1a->cursor = NSCursor::IBeamCursor();
    const Rect onWidget = r1a->GetFrameRect();
    const float v = (onWidget.top + onWidget.bottom) / 2, h = (onWidget.left + onWidget.right) / 2;

    log.clear();
    Click(h, v);
    EXPECT_EQ(log, std::vector<std::string>{"r1a:click"});
    EXPECT_FALSE(list->IsRowSelected(1)) << "the pane took the click";
    EXPECT_EQ(owner->GetEditGroup().GetFocus(), list);
    Click(180, (row1.top + row1.bottom) / 2);  // on the row, past its widgets
    EXPECT_TRUE(list->IsRowSelected(1));

    EXPECT_EQ(list->CopyCursorAt(FloatPoint{v, h}, 0), NSCursor::IBeamCursor());
    EXPECT_EQ(list->CopyCursorAt(FloatPoint{v, h}, optionKey), NSCursor::arrowCursor());
    EXPECT_EQ(list->CopyCursorAt(FloatPoint{115, 100}, 0), NSCursor::arrowCursor()) << "below the rows";
}

TEST_F(PaneListTest, AControlOnASelectedRowSitsOnTheSelectionColour) {
    CPaneListWidget* list = MakeList(3, kPaneHeight, 0);
    CPaneListPane* pane0 = CPaneListWidget::GetPaneAtRow(list->GetList(), 0);
    const Rect row0 = BigListGetRowFrame(list->GetList()->GetRecord(), 0);
    // A label-less check box over the right half of row 0.
    auto* box = new CControlWidget(pane0, MakeControl(kHICheckBoxClassID,
                                                      Rect(row0.top, 120, row0.bottom, 200), CFSTR("")));
    box->Show();
    pane0->SetControlColors(box, kThemeTextColorBlack);
    auto sample = [&] {
        Redraw();
        const Pixels p(window.GetWindowRef());
        const int y = int((row0.top + row0.bottom) / 2);
        return std::pair{p.At(190, y), p.At(110, y)};  // inside the control, and the row beside it
    };
    auto [unselectedInside, unselectedRow] = sample();
    list->SetRowSelected(0, true);
    auto [selectedInside, selectedRow] = sample();
    EXPECT_NE(selectedRow, unselectedRow) << "the row shows its selection";
    EXPECT_EQ(selectedInside, selectedRow) << "the control's background is the row's selection colour";
    EXPECT_NE(unselectedInside, selectedRow);
}

namespace {

// A real scroll (Page Down and Home through the toolkit, a wheel turn over
// the list): each pane's control moves with its row, and a row scrolled out
// of the list takes its control out of sight; the pixels show it.
TEST_F(PaneListTest, ControlsFollowTheirRowsWhenTheListScrolls) {
    CPaneListWidget* list = MakeList(10);
    BigListRec* record = list->GetList()->GetRecord();
    auto addBox = [&](int row) {
        CPaneListPane* pane = CPaneListWidget::GetPaneAtRow(list->GetList(), row);
        const Rect r = pane->GetFrameRect();
        auto* box = new CControlWidget(pane, MakeControl(kHICheckBoxClassID, Rect(r.top + 2, 150, r.top + 18, 166), CFSTR("")));
        box->Show();
        return box;
    };
    list->HandleListKey(1, 115, 0, 0);  // Home: rows 0 to 4 on the page
    CControlWidget* top = addBox(0);
    CControlWidget* far = addBox(7);
    list->HandleListKey(1, 115, 0, 0);
    auto boxAt = [&](CControlWidget* box, int row) {
        const Rect frame = BigListGetRowFrame(record, row);
        return box->GetFrameRect().top == std::floor(frame.top) + 2;
    };
    // Whether the box's place on the row shows anything but the row's background.
    auto boxShows = [&](int row) {
        Redraw();
        const Pixels p(window.GetWindowRef());
        const Rect frame = BigListGetRowFrame(record, row);
        const Rgb background = p.At(110, int(frame.top) + 10);
        for (int y = int(frame.top) + 2; y < int(frame.top) + 18; ++y)
            for (int x = 150; x < 166; ++x)
                if (!(p.At(x, y) == background))
                    return true;
        return false;
    };
    EXPECT_TRUE(boxAt(top, 0));
    EXPECT_FALSE(top->IsClipped());
    EXPECT_TRUE(far->IsClipped()) << "row 7 lies below the list";
    EXPECT_TRUE(boxShows(0));

    ASSERT_TRUE(list->FocusFirstPane());
    Key(12);  // Page Down
    ASSERT_TRUE(BigListIsRowOnPage(record, 7));
    ASSERT_FALSE(BigListIsRowOnPage(record, 0));
    EXPECT_TRUE(top->IsClipped()) << "row 0 scrolled out";
    EXPECT_FALSE(far->IsClipped());
    EXPECT_TRUE(boxAt(far, 7)) << "the box came with its row";
    EXPECT_TRUE(boxShows(7)) << "the box shows on row 7, where it scrolled to";
    int first = 0, last = -1;
    BigListGetVisibleRange(record, &first, &last);
    ASSERT_NE(first, 7);
    EXPECT_FALSE(boxShows(first)) << "row 0's box left the place with its row";

    Key(1);  // Home
    EXPECT_TRUE(boxAt(top, 0));
    EXPECT_FALSE(top->IsClipped());
    EXPECT_TRUE(far->IsClipped());

    const Rect bounds = BigListGetBounds(record);
    PlatformDeliverWheel(window.GetWindowRef(), CGPointMake((bounds.left + bounds.right) / 2, bounds.top + 30), -3, 0);
    Settle();
    ASSERT_FALSE(BigListIsRowOnPage(record, 0)) << "the wheel scrolled the list";
    EXPECT_TRUE(top->IsClipped()) << "the wheel's scroll moves the panes too";
}

}  // namespace
