// The Data Browser table wrapper over a real list-view control in a real
// window: rows mapped to item IDs and kept in step with the data source,
// selection by the program and by clicks (Shift, Command, double click),
// sorting by a header click through the data source, the auto-sized last
// column, and the user's column widths saved only after the user changed
// them.

#include "controls/DataBrowserTableController.h"

#include "HIToolbox/HIViewExtras.h"
#include "HIToolbox/KeyModifiers.h"
#include "HIToolbox/MacWindows.h"
#include "foundation/CPrefManager.h"
#include "foundation/ObjectRef.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using testsupport::RunMainLoopFor;

namespace {

constexpr DataBrowserPropertyID kName = 'name', kSize = 'size';
// Mouse points are delivered in window coordinates, so tests add these offsets to a point of the
// browser before sending it.
constexpr short kLeft = 10, kTop = 10;

// Data source and delegate in one object. Rows are zero-based indexes into names, and the
// callbacks append short entries to heard, so a test can check both which notices came and in what
// order.
struct Table : DataBrowserTableDataSource, DataBrowserTableDelegate {
    std::vector<std::string> names = {"delta", "alpha", "echo", "bravo", "charlie"};
    std::vector<std::string> heard;
    bool savesState = true;

    UInt32 CountRows(DataBrowserTableController*) override { return UInt32(names.size()); }
    OSStatus GetItemData(DataBrowserTableController*, int row, DataBrowserItemID, DataBrowserPropertyID property,
                         DataBrowserItemDataRef data) override {
        // A row outside names gets an error status instead of a read past the end of the vector.
        if (row < 0 || size_t(row) >= names.size())
            return errDataBrowserItemNotFound;
        // A property other than kName shows the length of the name, so row 0, "delta", reads "5".
        const std::string text = property == kName ? names[size_t(row)] : std::to_string(names[size_t(row)].size());
        // The Create call gives this method a reference of its own, which it releases once the
        // text has been handed to the item.
        CFStringRef string = CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8);
        SetDataBrowserItemDataText(data, string);
        CFRelease(string);
        return noErr;
    }
    // Both rows must be valid, since they index names without a check. The log entry tells the
    // columns apart, while the order is by name for either one.
    bool CompareRows(DataBrowserTableController*, int a, DataBrowserItemID, int b, DataBrowserItemID,
                     DataBrowserPropertyID property) override {
        heard.push_back("compare " + std::string(property == kName ? "name" : "size"));
        return names[size_t(a)] < names[size_t(b)];
    }
    // Selection notices are logged as "+row" and "-row", so "+0" means that row 0 became selected.
    void ItemSelected(DataBrowserTableController*, int row) override { heard.push_back("+" + std::to_string(row)); }
    void ItemDeselected(DataBrowserTableController*, int row) override { heard.push_back("-" + std::to_string(row)); }
    void SelectionChanged(DataBrowserTableController*) override { heard.push_back("changed"); }
    void ItemDoubleClicked(DataBrowserTableController*, int row) override {
        heard.push_back("double " + std::to_string(row));
    }
    // Row 4 refuses selection. A test that wants a row selected has to use one of the others.
    bool IsItemSelectable(DataBrowserTableController*, int row) override { return row != 4; }
    // Name gets a width of 120. For Size the answer is false and *width stays untouched.
    bool GetColumnWidth(DataBrowserTableController*, DataBrowserPropertyID property, UInt16* width) override {
        if (property != kName)
            return false;
        *width = 120;
        return true;
    }
    bool SavesUserState(DataBrowserTableController*) override { return savesState; }
    // SetUp and the save test use this same key text. If the three differ, a stored width from an
    // earlier test could leak into the next one.
    CFStringRef CopyUserStatePrefKey(DataBrowserTableController*) override { return CFSTR("TestTableUserState"); }
};

// Each test gets a fresh window with a two-column list, 300 wide and 200 high, and makes its own
// controller on it. The exception is the container test, which calls the bare browser.
class DataBrowserTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(CPrefManager::MakeShared(), noErr);
        // Widths saved by an earlier test or run would otherwise be restored into the new
        // controller and upset the expected numbers. MakeShared has to come first, because Shared
        // is used here.
        CPrefManager::Shared()->RemovePref(CFSTR("TestTableUserState"));
        // A QDRect lists top, left, bottom, right, so this window is 400 wide and 300 high.
        QDRect bounds = {100, 100, 400, 500};
        ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &bounds, &window), noErr);
        const QDRect frame = {kTop, kLeft, kTop + 200, kLeft + 300};
        ASSERT_EQ(CreateDataBrowserControl(window, &frame, kDataBrowserListView, &browser), noErr);
        // Name's maximum of 0 does not cap it, as tests below expect it to reach 120 and 150. Size
        // is held between 30 and 80.
        AddColumn(kName, "Name", 40, 0);
        AddColumn(kSize, "Size", 30, 80);
        ShowWindow(window);
        SelectWindow(window);
        RunMainLoopFor(std::chrono::milliseconds(30));
    }
    // Controllers are locals of the test bodies, so they are already destroyed here and their
    // destructors still find a live browser.
    void TearDown() override {
        CFRelease(browser);
        ReleaseWindow(window);
    }
    void AddColumn(DataBrowserPropertyID property, const char* title, UInt16 minimum, UInt16 maximum) {
        DataBrowserListViewColumnDesc column;
        column.propertyDesc = {property, kDataBrowserTextType, kDataBrowserListViewSortableColumn};
        column.headerBtnDesc.titleString = CFStringCreateWithCString(nullptr, title, kCFStringEncodingUTF8);
        column.headerBtnDesc.minimumWidth = minimum;
        column.headerBtnDesc.maximumWidth = maximum;
        // Position 99 lies past the existing columns, so the columns stand in the order of the
        // calls: Name first, Size last.
        ASSERT_EQ(AddDataBrowserListViewColumn(browser, &column, 99), noErr);
        CFRelease(column.headerBtnDesc.titleString);
    }
    // Gives the top-level item IDs in the order shown, which is how the sorting test reads the
    // result of a sort.
    std::vector<DataBrowserItemID> ShownItems() {
        StHandle items(NewHandle(0));
        EXPECT_EQ(GetDataBrowserItems(browser, kDataBrowserNoItem, true, kDataBrowserItemAnyState, items.get()), noErr);
        const auto* ids = reinterpret_cast<const DataBrowserItemID*>(*items.get());
        // The handle's byte size gives the count: 20 bytes of four-byte IDs are 5 items. The IDs
        // are copied out before StHandle disposes of the handle.
        return std::vector<DataBrowserItemID>(ids, ids + GetHandleSize(items.get()) / sizeof(DataBrowserItemID));
    }
    std::vector<int> SelectedRows(DataBrowserTableController& controller) {
        RowList rows;
        EXPECT_EQ(controller.GetSelectedRows(&rows), noErr);
        // Sorted so that the expected lists need not depend on the order in which the controller
        // reports the rows.
        rows.Sort();
        std::vector<int> out;
        for (uint32_t i = 0; i < rows.Count(); ++i)
            out.push_back(rows.RowAt(i));
        return out;
    }
    // A press and release at a point of the browser (its own coordinates).
    void Click(float x, float y, UInt32 modifiers = 0) {
        const HIPoint at = CGPointMake(kLeft + x, kTop + y);
        PlatformDeliverMouse(window, kPlatformMousePress, at, 1, modifiers);
        PlatformDeliverMouse(window, kPlatformMouseRelease, at, 1, modifiers);
        // Lets the main loop handle work left by the click before the test looks at the selection
        // or the order.
        RunMainLoopFor(std::chrono::milliseconds(20));
    }
    // The vertical middle of a row, counted from the top of the browser with the header included.
    // The argument is the position on screen, which differs from the data row once the list is
    // sorted.
    float RowY(int shownRow) const {
        return float(kDataBrowserHeaderHeight) + float(kDataBrowserRowHeight) * float(shownRow) +
               kDataBrowserRowHeight / 2;
    }

    WindowRef window = nullptr;
    ControlRef browser = nullptr;
    // As a fixture member it outlives the controllers, which hold a pointer to it while they
    // exist.
    Table table;
};

}  // namespace

TEST_F(DataBrowserTest, RowsAreItemsFromOneAndFollowTheDataSource) {
    // Starts at a value other than noErr, so the check below proves that the constructor wrote a
    // status.
    OSStatus status = 1;
    DataBrowserTableController controller(browser, &table, &table, &status);
    ASSERT_EQ(status, noErr);
    EXPECT_EQ(DataBrowserTableController::FromBrowser(browser), &controller);
    EXPECT_EQ(ShownItems(), (std::vector<DataBrowserItemID>{1, 2, 3, 4, 5}));
    // An item ID is the row plus one, because ID 0 is kDataBrowserNoItem and cannot name a row.
    EXPECT_EQ(controller.ItemIDForRow(0), 1u);
    UInt16 width = 0;
    GetDataBrowserTableViewNamedColumnWidth(browser, kName, &width);
    EXPECT_EQ(width, 120) << "the delegate's width";

    // Changing names tells the controller nothing; the browser follows when SyncRowCount is
    // called. Going from 5 to 8 rows adds items 6 to 8, and going back removes those same items
    // from the end.
    table.names = {"delta", "alpha", "echo", "bravo", "charlie", "foxtrot", "golf", "hotel"};
    controller.SyncRowCount();
    EXPECT_EQ(ShownItems(), (std::vector<DataBrowserItemID>{1, 2, 3, 4, 5, 6, 7, 8}));
    table.names.resize(5);
    controller.SyncRowCount();
    EXPECT_EQ(ShownItems(), (std::vector<DataBrowserItemID>{1, 2, 3, 4, 5}));

    controller.SelectRowEx(1, false);
    controller.SelectRowEx(3, true);
    EXPECT_EQ(SelectedRows(controller), (std::vector<int>{1, 3}));
    controller.SelectRowEx(2, false);
    EXPECT_EQ(SelectedRows(controller), (std::vector<int>{2})) << "without adding the row is the only one";
    // Emptying the selection first makes the count of 0 meaningful: row 4 was refused by
    // IsItemSelectable, and no older selection remains to hide it.
    controller.DeselectRow(2);
    controller.SelectRow(4);  // not selectable
    EXPECT_EQ(controller.CountSelectedRows(), 0u);

    // Bad input: nothing, or an error status.
    controller.SelectRow(-1);
    controller.SelectRow(99);
    controller.RemoveRow(99);
    EXPECT_EQ(controller.CountSelectedRows(), 0u);
    OSStatus bad = noErr;
    // A missing browser and a missing data source each give paramErr through the status argument,
    // while a missing delegate is not what is tested here.
    DataBrowserTableController noBrowser(nullptr, &table, nullptr, &bad);
    EXPECT_EQ(bad, paramErr);
    DataBrowserTableController noSource(browser, nullptr, nullptr, &bad);
    EXPECT_EQ(bad, paramErr);
    EXPECT_EQ(DataBrowserTableController::FromBrowser(nullptr), nullptr);
    // A null array counts as empty whatever length is passed with it. RowAt answers 0 outside the
    // list, which is also a real row number, so a caller has to compare with Count first.
    RowList empty(nullptr, 3);
    EXPECT_EQ(empty.Count(), 0u);
    EXPECT_EQ(empty.RowAt(7), 0);
}

TEST_F(DataBrowserTest, ClicksSelectAndAHeaderClickSortsThroughTheDataSource) {
    OSStatus status = 1;
    DataBrowserTableController controller(browser, &table, &table, &status);
    ASSERT_EQ(status, noErr);
    // Nothing is sorted yet, so shown rows equal data rows. The plain click sets the anchor at row
    // 1, Shift extends to row 3, and Command then takes row 2 out again.
    Click(50, RowY(1));
    Click(50, RowY(3), shiftKey);
    EXPECT_EQ(SelectedRows(controller), (std::vector<int>{1, 2, 3}));
    Click(50, RowY(2), cmdKey);
    EXPECT_EQ(SelectedRows(controller), (std::vector<int>{1, 3}));
    table.heard.clear();
    const HIPoint at = CGPointMake(kLeft + 50, kTop + RowY(0));
    // Both clicks are sent directly instead of through Click, so no main loop run separates them
    // and they count as a double click.
    for (int i = 0; i < 2; ++i) {
        PlatformDeliverMouse(window, kPlatformMousePress, at, 1, 0);
        PlatformDeliverMouse(window, kPlatformMouseRelease, at, 1, 0);
    }
    RunMainLoopFor(std::chrono::milliseconds(20));
    // The first click replaces rows 1 and 3 by row 0 and gives a single "changed" after the row
    // notices. The second adds just the double click, because row 0 is already selected.
    EXPECT_EQ(table.heard, (std::vector<std::string>{"-1", "-3", "+0", "changed", "double 0"}));

    table.heard.clear();
    Click(50, 8);  // the Name header
    EXPECT_FALSE(table.heard.empty());
    EXPECT_EQ(table.heard.front(), "compare name");
    // Items keep their IDs when sorted; just the shown order moves. "alpha" is row 1 and so item
    // 2, "bravo" is row 3 and so item 4.
    EXPECT_EQ(ShownItems(), (std::vector<DataBrowserItemID>{2, 4, 5, 1, 3})) << "alpha bravo charlie delta echo";
    Click(50, 8);
    EXPECT_EQ(ShownItems(), (std::vector<DataBrowserItemID>{3, 1, 5, 4, 2})) << "again: the other way";
    EXPECT_TRUE(controller.UserStateChanged());
}

TEST_F(DataBrowserTest, TheLastColumnFillsTheFreeWidthWithinItsLimits) {
    OSStatus status = 1;
    DataBrowserTableController controller(browser, &table, &table, &status);
    ASSERT_EQ(status, noErr);
    // Size gets what remains after 15, 6 and Name's 120, cut to its limits. View width 200 leaves
    // 59; 100 leaves -41, so the minimum 30 holds; 360 leaves 219, so the maximum 80 holds.
    struct Case {
        float width;
        UInt16 expected;
    } cases[] = {
        {200, 200 - 15 - 6 - 120},  // the free width
        {100, 30},                  // never below the minimum
        {360, 80},                  // never above the maximum
    };
    controller.SetAutoSizeColumn(DataBrowserTableController::kAutoSizeLastColumn);
    for (const Case& c : cases) {
        const HIRect frame = CGRectMake(kLeft, kTop, c.width, 200);
        // Setting the frame is the sole trigger here: the new column width is read back with no
        // further call to the controller.
        HIViewSetFrame(browser, &frame);
        UInt16 width = 0;
        GetDataBrowserTableViewNamedColumnWidth(browser, kSize, &width);
        EXPECT_EQ(width, c.expected) << c.width;
    }
    // With the limit lowered to 50, a view of 380 would leave 239 for Size. The frame differs from
    // the last case's 360, so it is a real resize and the new limit shows.
    EXPECT_EQ(controller.SetColumnMaxWidth(kSize, 50), noErr);
    UInt16 width = 0;
    const HIRect wider = CGRectMake(kLeft, kTop, 380, 200);
    HIViewSetFrame(browser, &wider);
    GetDataBrowserTableViewNamedColumnWidth(browser, kSize, &width);
    EXPECT_EQ(width, 50);
    // No column has the ID 'none', so this checks the status for an unknown property.
    EXPECT_EQ(controller.SetColumnMinWidth('none', 10), errDataBrowserPropertyNotFound);
}

TEST_F(DataBrowserTest, ColumnWidthsTheUserChangedAreSavedAndRestored) {
    {
        // The inner block destroys the controller before the preference is read, so anything it
        // saves on the way out is already stored. The second block below relies on the same order.
        OSStatus status = 1;
        DataBrowserTableController untouched(browser, &table, &table, &status);
        ASSERT_EQ(status, noErr);
    }
    OSErr err = noErr;
    EXPECT_EQ(CPrefManager::Shared()->CopyDictionary(CFSTR("TestTableUserState"), &err), nullptr)
        << "nothing saved without a change by the user";
    {
        OSStatus status = 1;
        DataBrowserTableController controller(browser, &table, &table, &status);
        ASSERT_EQ(status, noErr);
        // Drag the Name column's right edge 30 points to the right.
        const HIPoint edge = CGPointMake(kLeft + 120, kTop + 8);
        // The edge is at 120 because the delegate gave Name that width, and y 8 lies in the
        // header. A drag of 30 points makes it 150.
        PlatformDeliverMouse(window, kPlatformMousePress, edge, 1, 0);
        PlatformDeliverMouse(window, kPlatformMouseDrag, CGPointMake(edge.x + 30, edge.y), 1, 0);
        PlatformDeliverMouse(window, kPlatformMouseRelease, CGPointMake(edge.x + 30, edge.y), 1, 0);
        RunMainLoopFor(std::chrono::milliseconds(20));
        UInt16 width = 0;
        GetDataBrowserTableViewNamedColumnWidth(browser, kName, &width);
        EXPECT_EQ(width, 150);
    }
    // CopyDictionary returns a reference the caller owns, and Adopt takes it over without adding
    // another.
    ObjectRef<CFDictionaryRef> saved = Adopt(CPrefManager::Shared()->CopyDictionary(CFSTR("TestTableUserState"), &err));
    ASSERT_TRUE(saved);
    // Moves the column away from 150, so that finding 150 again proves it came from the saved
    // state and not from the earlier drag.
    SetDataBrowserTableViewNamedColumnWidth(browser, kName, 60);
    // Gives no width for any column, so the usual 120 from the delegate cannot stand in for, or
    // compete with, the saved width.
    struct NoWidth : Table {
        bool GetColumnWidth(DataBrowserTableController*, DataBrowserPropertyID, UInt16*) override { return false; }
    } fresh;
    OSStatus status = 1;
    DataBrowserTableController restored(browser, &fresh, &fresh, &status);
    UInt16 width = 0;
    GetDataBrowserTableViewNamedColumnWidth(browser, kName, &width);
    EXPECT_EQ(width, 150);
    CPrefManager::Shared()->RemovePref(CFSTR("TestTableUserState"));
}

// The container of each item call: the top level holds the list's items, an
// item holds none and takes none, an ID that is no item is not found.
TEST_F(DataBrowserTest, ItemCallsLookInTheirContainer) {
    // No controller is attached in this test, so the items are added by hand and their IDs are
    // free to choose.
    const DataBrowserItemID top[] = {11, 12, 13};
    ASSERT_EQ(AddDataBrowserItems(browser, kDataBrowserNoItem, 3, top, kDataBrowserItemNoProperty), noErr);
    // Selects item 12 alone, which is the one selected item the first case expects.
    ASSERT_EQ(SetDataBrowserSelectedItems(browser, 1, &top[1], kDataBrowserItemsAssign), noErr);

    struct Case {
        DataBrowserItemID container;
        OSStatus status;
        ItemCount all, selected;
    };
    // One row for each kind of container: the top level with three items, an existing item with
    // nothing inside, and an ID that was never added.
    const Case cases[] = {
        {kDataBrowserNoItem, noErr, 3, 1},
        {12, noErr, 0, 0},
        {99, errDataBrowserItemNotFound, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.container);
        // No case expects 77, so a call that reports success without writing its count would be
        // noticed.
        ItemCount all = 77, selected = 77;
        EXPECT_EQ(GetDataBrowserItemCount(browser, c.container, true, kDataBrowserItemAnyState, &all), c.status);
        EXPECT_EQ(GetDataBrowserItemCount(browser, c.container, false, kDataBrowserItemIsSelected, &selected), c.status);
        StHandle items(NewHandle(0));
        EXPECT_EQ(GetDataBrowserItems(browser, c.container, true, kDataBrowserItemAnyState, items.get()), c.status);
        // After an error the counts and the handle carry no promise, so just the status is
        // compared.
        if (c.status != noErr)
            continue;
        EXPECT_EQ(all, c.all);
        EXPECT_EQ(selected, c.selected);
        EXPECT_EQ(GetHandleSize(items.get()), Size(c.all * sizeof(DataBrowserItemID)));
    }

    const DataBrowserItemID more[] = {14};
    // The two failures differ: 12 exists but cannot take children, which is paramErr, while 99 is
    // not an item at all.
    EXPECT_EQ(AddDataBrowserItems(browser, 12, 1, more, kDataBrowserItemNoProperty), paramErr);
    EXPECT_EQ(AddDataBrowserItems(browser, 99, 1, more, kDataBrowserItemNoProperty), errDataBrowserItemNotFound);
    // A count of 0 with a null list asks for all items of the container. Item 12 has none, so the
    // call succeeds and changes nothing.
    EXPECT_EQ(RemoveDataBrowserItems(browser, 12, 0, nullptr, kDataBrowserItemNoProperty), noErr);
    // The list names item 11, which does exist, yet the unknown container decides and item 11
    // stays, as the check of the shown items confirms.
    EXPECT_EQ(RemoveDataBrowserItems(browser, 99, 1, top, kDataBrowserItemNoProperty), errDataBrowserItemNotFound);
    EXPECT_EQ(UpdateDataBrowserItems(browser, 99, 0, nullptr, kDataBrowserItemNoProperty, kDataBrowserItemNoProperty),
              errDataBrowserItemNotFound);
    EXPECT_EQ(ShownItems(), (std::vector<DataBrowserItemID>{11, 12, 13})) << "nothing changed at the top level";

    // The same item does go when it is removed from the container that really holds it.
    EXPECT_EQ(RemoveDataBrowserItems(browser, kDataBrowserNoItem, 1, &top[0], kDataBrowserItemNoProperty), noErr);
    EXPECT_EQ(ShownItems(), (std::vector<DataBrowserItemID>{12, 13}));
}
