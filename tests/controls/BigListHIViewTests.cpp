// Lists in a real window, as an HIView, driven by the toolkit's own mouse
// events: a 100,000-row list selected by click, Shift-click and
// Command-click, rows dragged within a flat list through the Drag Manager,
// an outline opened by its triangle, and a check box clicked.

#include "controls/CBigListHIView.h"
#include "controls/CCheckboxHierList.h"
#include "controls/CFlatList.h"
#include "foundation/CPrefManager.h"
#include "foundation/DrawingUtilities.h"

#include "Graphics/NSFont.h"
#include "Foundation/NSUserDefaults.h"

#include "HIToolbox/CarbonEventLoop.h"
#include "HIToolbox/HIViewExtras.h"
#include "HIToolbox/KeyModifiers.h"
#include "HIToolbox/MacWindows.h"

#include <TestBitmap.h>
#include <TestSupport.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

using testsupport::RunMainLoopFor;
using testsupport::RunMainLoopUntil;

namespace {

// Places a CBigListHIView in a window and works the lists in it with mouse, wheel and drag events
// sent through the platform. SetUp builds the window and the view, Attach creates a list and hands
// it to the view's host, and a test then fills the list and acts on it. A press is tracked while
// it is being delivered, so its release or drag must be queued first and arrives through the main
// loop. Mouse points are in window content coordinates, which is why the origin of the view is
// added to every row position.
constexpr float kViewLeft = 10, kViewTop = 20, kRowHeight = 20;

// The number stays with the item when rows change places, so a test can read the new order.
// NewItem passes it on, so a fresh item is told by the same number.
class Row : public CFlatListItem {
public:
    explicit Row(int n) : number(n) {}
    CFlatListItem* NewItem() override { return new Row(number); }
    int number;
};

using testsupport::Later;

class ListWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(CBigListHIView::RegisterClass(), noErr);
        QDRect bounds = {100, 100, 400, 500};
        ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &bounds, &window), noErr);
        HIObjectRef object = nullptr;
        // The event is created here and is needed only for the creation call, so it is released
        // right after it.
        EventRef init = XTHIObject::CreateInitializeEvent();
        ASSERT_EQ(HIObjectCreate(CBigListHIView::GetClassID(), init, &object), noErr);
        ReleaseEvent(init);
        view = reinterpret_cast<HIViewRef>(object);
        HIViewRef content = nullptr;
        HIViewFindByID(HIViewGetRoot(window), kHIViewWindowContentID, &content);
        // The frame takes one point on each side, which leaves 200 points of height, exactly ten
        // rows of 20.
        const HIRect frame = CGRectMake(kViewLeft, kViewTop, 302, 202);  // 300 x 200 inside the frame
        HIViewSetFrame(view, &frame);
        HIViewAddSubview(content, view);
        HIViewSetVisible(view, true);
        ShowWindow(window);
        SelectWindow(window);
        host = CBigListHIView::FromHIView(view);
        ASSERT_NE(host, nullptr);
    }
    void TearDown() override {
        // A drag driver may refer to locals of the test that has just ended, so it is removed
        // before anything else.
        SetDragTrackingDriver({});
        ReleaseWindow(window);
    }

    // Creates a list of the given class for the view. Create must succeed before the host gets the
    // list, and the drag type is passed only when dragging is enabled. The list takes its row
    // height from the constant and not from the list font.
    template <class List>
    List* Attach(bool dragEnabled = false) {
        auto* list = new List(view, host, true, kRowHeight, false, dragEnabled, dragEnabled ? 'TRow' : 0);
        EXPECT_EQ(list->Create(true), noErr);
        host->SetList(list);
        return list;
    }
    // The content point at the middle of a row on the page.
    HIPoint RowPoint(int pageRow, float x = 60) const {
        // Counts rows from the top of the page, not of the list. RowPoint(2) is (71, 71): 20 for
        // the view, 1 for the frame, two rows of 20 and half a row.
        return CGPointMake(kViewLeft + 1 + x, kViewTop + 1 + kRowHeight * float(pageRow) + kRowHeight / 2);
    }
    // The press is handled at once and tracks the mouse, so the release is
    // on its way before it.
    void Click(HIPoint where, UInt32 modifiers = 0) {
        // A copy of the window reference, so the queued release does not depend on the fixture.
        WindowRef w = window;
        Later(0.01, [w, where, modifiers] { PlatformDeliverMouse(w, kPlatformMouseRelease, where, 1, modifiers); });
        PlatformDeliverMouse(window, kPlatformMousePress, where, 1, modifiers);
        RunMainLoopFor(std::chrono::milliseconds(30));
    }
    std::vector<int> Selected(CBigList* list) const {
        std::vector<int> rows;
        // Asks again from the row after each hit until the engine answers a negative number.
        for (int r = BigListNextSelectedRow(list->GetRecord(), 0); r >= 0;
             r = BigListNextSelectedRow(list->GetRecord(), r + 1))
            rows.push_back(r);
        return rows;
    }

    WindowRef window = nullptr;
    HIViewRef view = nullptr;
    CBigListHIView* host = nullptr;
};

TEST_F(ListWindowTest, AListThatFollowsTheListFontTakesItsHeightFromTheNewFont) {
    // The folder must be set before the defaults are reset and the manager is made again, or the
    // test would work on preferences that are already loaded.
    setenv("QUILLET_CONFIG_DIR", testsupport::MakeTemporaryFolder("listfont").c_str(), 1);
    NSUserDefaults::resetStandardUserDefaults();
    CPrefManager::DisposeShared();
    ASSERT_EQ(CPrefManager::MakeShared(), noErr);
    // Made directly because Attach turns off following the list font; here the fifth argument
    // turns it on.
    auto* list = new CFlatList(view, host, true, kRowHeight, true, false, 0);
    ASSERT_EQ(list->Create(true), noErr);
    host->SetList(list);
    const float before = list->GetRowHeight();
    // Another preference changes nothing (and its change record is no key).
    CPrefManager::Shared()->SetValue(CFSTR("SomeOtherPreference"), CFSTR("x"));
    EXPECT_EQ(list->GetRowHeight(), before);
    NSFont* large = NSFont::fontWithName(NSSTR("DejaVu Sans"), 3 * before);
    ASSERT_NE(large, nullptr);
    // The font is stored as the archived dictionary of its descriptor. The list takes up the
    // change at once, with no run of the main loop.
    CPrefManager::Shared()->SetValue(CFSTR("ListDisplayFont"), large->fontDescriptor()->archivedDictionary());
    // The point size is three times the old row height, but the height comes from the font, so the
    // check only asks for more than double.
    EXPECT_GT(list->GetRowHeight(), 2 * before);
    // The list follows the preferences, so it is taken from the host before their manager is
    // disposed of.
    host->SetList(nullptr);
    CPrefManager::DisposeShared();
    unsetenv("QUILLET_CONFIG_DIR");
}

}  // namespace

TEST_F(ListWindowTest, AHundredThousandRowsSelectByClickShiftClickAndCommandClick) {
    auto* list = Attach<CFlatList>();
    {
        // Without the batch each of the 100,000 appends would refresh the scroll bar.
        StBigListUpdate batch(list->GetRecord());
        for (int i = 0; i < 100000; ++i)
            list->Append(new Row(i));
    }
    EXPECT_EQ(list->CountRows(), 100000);
    EXPECT_EQ(BigListGetFullRowsPerPage(list->GetRecord()), 10);
    BigListScrollRows(list->GetRecord(), 50000);
    ASSERT_EQ(list->GetRecord()->firstRow, 50000);

    Click(RowPoint(2));
    EXPECT_EQ(Selected(list), (std::vector<int>{50002}));
    Click(RowPoint(5), shiftKey);
    EXPECT_EQ(Selected(list), (std::vector<int>{50002, 50003, 50004, 50005}));
    Click(RowPoint(3), cmdKey);
    EXPECT_EQ(Selected(list), (std::vector<int>{50002, 50004, 50005}));
    // 250 is still left of the scroll bar, which takes at most 15 of the 300 points.
    Click(RowPoint(9, 250));  // the last row on the page, near the scroll bar
    EXPECT_EQ(Selected(list), (std::vector<int>{50009}));
    Click(CGPointMake(kViewLeft + 1 + 295, kViewTop + 50));  // in the scroll bar: no selection change
    EXPECT_EQ(Selected(list), (std::vector<int>{50009}));
}

TEST_F(ListWindowTest, RowsDraggedWithinAFlatListGoBeforeTheTargetAndNotOntoThemselves) {
    auto* list = Attach<CFlatList>(true);
    for (int i = 0; i < 8; ++i)
        list->Append(new Row(i));
    // Reads the numbers in row order, so the result shows where each item has gone.
    auto order = [&] {
        std::vector<int> numbers;
        for (int r = 0; r < list->CountRows(); ++r)
            numbers.push_back(static_cast<Row*>(list->GetItem(r))->number);
        return numbers;
    };
    Click(RowPoint(1));
    Click(RowPoint(2), shiftKey);
    ASSERT_EQ(Selected(list), (std::vector<int>{1, 2}));

    // The driver plays the user's drag: over row 5's upper half, then the drop.
    HIPoint dropAt = RowPoint(5);
    // Four points above the middle of row 5 is in its upper half, so the nearest boundary is the
    // one above the row.
    dropAt.y -= 4;
    // Neither noErr nor dragNotAcceptedErr, so a drag that never reaches the driver fails the
    // check.
    OSErr dropStatus = 1;
    SetDragTrackingDriver([&](DragRef drag) {
        DragDriverMoveTo(drag, ConvertContentPointToScreen(window, dropAt), 0);
        dropStatus = DragDriverDrop(drag, 0);
        return dropStatus;
    });
    // Presses on row 1, which is selected together with row 2, so both rows are dragged. The move
    // by 30 points at 0.02 s turns the press into a drag, the release follows at 0.06 s, and the
    // loop runs for 0.12 s to take in both.
    auto dragFromRow1 = [&] {
        const HIPoint from = RowPoint(1);
        Later(0.02, [&, from] {
            PlatformDeliverMouse(window, kPlatformMouseDrag, CGPointMake(from.x, from.y + 30), 1, 0);
        });
        Later(0.06, [&, from] { PlatformDeliverMouse(window, kPlatformMouseRelease, from, 1, 0); });
        PlatformDeliverMouse(window, kPlatformMousePress, from, 1, 0);
        RunMainLoopFor(std::chrono::milliseconds(120));
    };
    dragFromRow1();
    EXPECT_EQ(dropStatus, noErr);
    // Rows 1 and 2 now stand before the old row 5, in their old order.
    EXPECT_EQ(order(), (std::vector<int>{0, 3, 4, 1, 2, 5, 6, 7}));

    // Now rows 3 and 4 (numbers 1 and 2) are dragged onto row 4 itself: refused.
    list->SetAllSelected(false);
    // Rows 1 and 2 of the new order, which hold the numbers 3 and 4. The earlier selection is
    // cleared first so that only these two are dragged.
    list->SetRowsSelected(1, 2, true);
    dropAt = RowPoint(2);
    dropAt.y -= 4;  // the boundary above row 2, which is dragged
    // Set back to 1, or the result of the first drop could pass for that of the second.
    dropStatus = 1;
    dragFromRow1();
    EXPECT_EQ(dropStatus, dragNotAcceptedErr);
    EXPECT_EQ(order(), (std::vector<int>{0, 3, 4, 1, 2, 5, 6, 7}));
}

TEST_F(ListWindowTest, ATriangleClickOpensTheOutlineWithoutChangingTheSelection) {
    auto* list = Attach<CHierList>();
    auto* folder = new CHierNode(list, true);
    list->AppendNode(folder, list->GetRoot());
    for (int i = 0; i < 3; ++i)
        list->AppendNode(new CHierNode(list, false), folder);
    list->AppendNode(new CHierNode(list, false), list->GetRoot());
    // The folder starts closed, so only it and the last node have rows.
    ASSERT_EQ(list->CountRows(), 2);
    const Rect twist = folder->GetItem()->GetTwistRect(BigListCalcRowFrame(list->GetRecord(), 0));
    ASSERT_FALSE(twist.IsEmpty());
    // Only the origin of the view is added here, without the point for the frame, because row
    // frames from the record already include it.
    Click(CGPointMake(kViewLeft + (twist.left + twist.right) / 2, kViewTop + (twist.top + twist.bottom) / 2));
    // The two rows at the top level and the folder's three children.
    EXPECT_EQ(list->CountRows(), 5);
    EXPECT_TRUE(folder->IsExpanded());
    EXPECT_TRUE(Selected(list).empty());
    // 120 points in, to the right of the triangle, so this click selects the row.
    Click(RowPoint(2, 120));
    EXPECT_EQ(Selected(list), (std::vector<int>{2}));
}

TEST_F(ListWindowTest, ACheckBoxClickChecksTheSubtreeAndMarksTheParents) {
    auto* list = Attach<CCheckboxHierList>();
    auto* folder = new CCheckboxHierNode(list);
    list->AppendNode(folder, list->GetRoot());
    auto* a = new CCheckboxHierNode(list);
    a->SetContainer(false);
    auto* b = new CCheckboxHierNode(list);
    b->SetContainer(false);
    list->AppendNode(a, folder);
    list->AppendNode(b, folder);
    // The folder is opened so that its children have rows; the box of a is worked out from its
    // row.
    folder->Expand(false);
    auto* item = static_cast<CCheckboxHierListItem*>(a->GetItem());
    const Rect box = item->GetCheckboxRect(BigListCalcRowFrame(list->GetRecord(), a->GetRow()));
    ASSERT_FALSE(box.IsEmpty());
    Click(CGPointMake(kViewLeft + (box.left + box.right) / 2, kViewTop + (box.top + box.bottom) / 2));
    EXPECT_EQ(a->GetCheckedState(), kCheckboxChecked);
    // One of two children is checked, so the parent is neither checked nor clear.
    EXPECT_EQ(folder->GetCheckedState(), kCheckboxMixed);
    const Rect folderBox = static_cast<CCheckboxHierListItem*>(folder->GetItem())
                               ->GetCheckboxRect(BigListCalcRowFrame(list->GetRecord(), 0));
    // A click on the mixed box checks the whole folder, which brings in b as well.
    Click(CGPointMake(kViewLeft + (folderBox.left + folderBox.right) / 2,
                      kViewTop + (folderBox.top + folderBox.bottom) / 2));
    EXPECT_EQ(folder->GetCheckedState(), kCheckboxChecked);
    EXPECT_EQ(b->GetCheckedState(), kCheckboxChecked);
}

TEST_F(ListWindowTest, TheHeaderTextAnswersItsSizeAndRefusesAShortBuffer) {
    Attach<CFlatList>();
    const UniChar title[] = {'N', 'a', 'm', 'e'};
    // Sizes are in bytes: four UniChars make 8, with no terminator counted. A buffer of 7 is
    // refused outright instead of being filled in part.
    ASSERT_EQ(SetControlData(view, 0, kBigListHeaderTextTag, sizeof title, title), noErr);
    Size size = 0;
    ASSERT_EQ(GetControlDataSize(view, 0, kBigListHeaderTextTag, &size), noErr);
    EXPECT_EQ(size, Size(8));
    UniChar buffer[4] = {};
    EXPECT_EQ(GetControlData(view, 0, kBigListHeaderTextTag, 7, buffer, &size), errDataSizeMismatch);
    EXPECT_EQ(GetControlData(view, 0, kBigListHeaderTextTag, 8, buffer, &size), noErr);
    EXPECT_EQ(buffer[3], 'e');
    EXPECT_EQ(host->GetList()->GetRecord()->bounds.top, 16) << "under the 15-point band and the frame";
}

TEST_F(ListWindowTest, TheHeaderTitleIsCentredAndCutAtTheEndWhenTooLong) {
    Attach<CFlatList>();
    struct Case {
        CFStringRef title;
        bool truncated;
    } cases[] = {{CFSTR("Name"), false},
                 {CFSTR("A title far too long to fit in a header band of three hundred points wide at all"), true}};
    for (const Case& c : cases) {
        host->SetHeaderText(c.title);
        host->SetShowsHeader(true);
        testsupport::Bitmap bitmap(302, 202);
        CGContextSetRGBFillColor(bitmap, 1, 1, 1, 1);
        // A white ground, so that a first channel below 100 can only come from the dark ink of the
        // title.
        CGContextFillRect(bitmap, CGRectMake(0, 0, 302, 202));
        // Whether the title was cut is asked after this draw, for the title just set.
        host->Draw(nullptr, bitmap);
        EXPECT_EQ(host->HeaderWasTruncated(), c.truncated) << CFStringGetUTF8(c.title);
        if (c.truncated)
            continue;
        // The title's ink lies about the middle of the band (the scroll bar's
        // corner aside), far from its left end; the toolkit's glyphs are a
        // little narrower than their advances, so the check is loose.
        int first = -1, last = -1;
        // Looks for the first and last dark columns, staying clear of the frame, the scroll bar's
        // corner and the edges of the 15-point band.
        for (int x = 6; x < 302 - 22; ++x)
            for (int y = 2; y < 14; ++y)
                if (bitmap.at(size_t(x), size_t(y))[0] < 100) {
                    if (first < 0)
                        first = x;
                    last = x;
                }
        ASSERT_GE(first, 0);
        const int textWidth = 302 - 16;
        // The text area is 286 wide, so the middle of the ink must lie within 12 points of 143.
        EXPECT_NEAR((first + last) / 2.0, textWidth / 2.0, 12);
        EXPECT_GT(first, 60);
    }
}

TEST_F(ListWindowTest, TheWheelScrollsTheListUnderTheMouseOnly) {
    auto* list = Attach<CFlatList>();
    for (int i = 0; i < 100; ++i)
        list->Append(new Row(i));
    // A negative amount moves the list down: -3 takes the first row from 0 to 3.
    PlatformDeliverWheel(window, RowPoint(2), -3, 0);
    RunMainLoopFor(std::chrono::milliseconds(30));
    EXPECT_EQ(list->GetRecord()->firstRow, 3);
    // Five points left of the view; the next event, 260 below its top, is past its height of 202.
    // Neither may move the list.
    PlatformDeliverWheel(window, CGPointMake(kViewLeft - 5, kViewTop + 50), -3, 0);  // beside the view
    PlatformDeliverWheel(window, CGPointMake(kViewLeft + 50, kViewTop + 260), -3, 0);  // below it
    RunMainLoopFor(std::chrono::milliseconds(30));
    EXPECT_EQ(list->GetRecord()->firstRow, 3);
    // A positive amount goes back up, from 3 to 1.
    PlatformDeliverWheel(window, RowPoint(5), 2, 0);
    RunMainLoopFor(std::chrono::milliseconds(30));
    EXPECT_EQ(list->GetRecord()->firstRow, 1);
}
