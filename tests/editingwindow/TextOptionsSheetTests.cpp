// The text options sheet: OK hands over only what changed from the records
// it opened with (with the comparison defaults of absent entries), Cancel
// nothing; on a real window a print option reaches the view.

#include "EditingWindowTestSupport.h"

#include "AppKit/NSPopover.h"
#include "editingwindow/ZendrelTextOptionsSheetController.h"
#include "textview/CTextView.h"

namespace {

using ewtest::EditingWindowTest;
using Sheet = ZendrelTextOptionsSheetController;

// Counts the top-level entries. Together with a check for each expected key, it shows that a
// record holds those keys and no others.
long Count(const CAERecord& record) {
    long count = 0;
    AECountItems(record.Ptr(), &count);
    return count;
}

// Both records are snapshots taken in SetUp and don't follow the view, so a test that changes the
// view has to read its state into another record.
class TextOptionsSheetTest : public EditingWindowTest {
protected:
    void SetUp() override {
        EditingWindowTest::SetUp();
        Add("sheet.txt", "some text\n");
        view = fWindow->GetTextView();
        ASSERT_NE(view, nullptr);
        view->GetDisplayProperties(&display);
        view->CopyPrintOptionsInto(&print);
    }
    CTextView* view = nullptr;
    CAETempRecord display;
    CAETempRecord print;
};

}  // namespace

TEST_F(TextOptionsSheetTest, OKWithoutChangesChangesNothing) {
    // Without a wrap mode in the opening record, the default would be handed over as a change and
    // the count of 0 below would fail for that reason.
    ASSERT_NE(display.GetEnum(kDisplayWrapMode, 0, kAEFlagQuiet), OSType(0)) << "the view's record holds the wrap mode";
    const Sheet::Values values = Sheet::ValuesFromRecords(display, print, 'null');
    CAETempRecord displayChanges, printChanges;
    Sheet::CollectChanges(values, display, print, 'null', &displayChanges, &printChanges);
    EXPECT_EQ(Count(displayChanges), 0);
    EXPECT_EQ(Count(printChanges), print.GetEnum('Pstp', 0, kAEFlagQuiet) ? 0 : 1) << "an absent 'Pstp' becomes 'asmo'";
}

TEST_F(TextOptionsSheetTest, OnlyWhatDiffersFromTheOpeningRecordsIsHandedOver) {
    CAETempRecord empty;
    CAETempRecord printDate;
    // With a stamp already present, the print side has no default to hand over, so rows using this
    // record show just their own edit.
    printDate.PutEnum('Pstp', 'PrnD', 0);
    // Each row edits the values read from its two records and lists the keys expected to come out.
    // In the first, 'PrnD' is stored, the edit turns the print date off, and so 'Pstp' alone is
    // handed over.
    struct Case {
        const char* what;
        const CAERecord* display;
        const CAERecord* print;
        std::function<void(Sheet::Values&)> change;
        std::vector<OSType> displayKeys, printKeys;
    } cases[] = {
        {"the save date only", &display, &printDate, [](Sheet::Values& v) { v.timestampPrintDate = false; }, {}, {'Pstp'}},
        {"absent wrap mode, width and stamp", &empty, &empty, [](Sheet::Values&) {}, {'WrMd', 'ChWd'}, {'Pstp'}},
        {"invisibles and print gutter", &display, &printDate,
         [](Sheet::Values& v) {
             v.showInvisibles = !v.showInvisibles;
             v.printGutter = !v.printGutter;
         },
         {'ShIn'}, {'Pgut'}},
        {"the same language", &display, &printDate, [](Sheet::Values& v) { v.selectedLanguageMenuTag = 'null'; }, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sheet::Values values = Sheet::ValuesFromRecords(*c.display, *c.print, 'null');
        c.change(values);
        CAETempRecord displayChanges, printChanges;
        Sheet::CollectChanges(values, *c.display, *c.print, 'null', &displayChanges, &printChanges);
        // The size is compared as well as the keys, so an entry handed over needlessly fails the
        // row.
        EXPECT_EQ(Count(displayChanges), long(c.displayKeys.size()));
        for (OSType key : c.displayKeys)
            EXPECT_NE(displayChanges.HasKey(key), DescType(0));
        EXPECT_EQ(Count(printChanges), long(c.printKeys.size()));
        for (OSType key : c.printKeys)
            EXPECT_NE(printChanges.HasKey(key), DescType(0));
    }
    Sheet::Values fresh = Sheet::ValuesFromRecords(empty, empty, 'null');
    EXPECT_TRUE(fresh.softWrapToPageGuide) << "an absent wrap mode opens on the page guide";
    EXPECT_EQ(fresh.softWrapCharacterLimit, 80);
    CAETempRecord displayChanges, printChanges;
    // The values come from an empty print record but are compared with one that holds 'PrnD'. The
    // default 'asmo' differs from that, so the stamp is handed over although nobody edited it.
    Sheet::CollectChanges(fresh, empty, printDate, 'null', &displayChanges, &printChanges);
    EXPECT_EQ(displayChanges.GetEnum(kDisplayWrapMode, 0, kAEFlagQuiet), OSType('WrPh'));
    EXPECT_EQ(displayChanges.GetSInt32(kDisplayWrapColumn, 0, kAEFlagQuiet), 80);
    EXPECT_EQ(printChanges.GetEnum('Pstp', 0, kAEFlagQuiet), OSType('asmo'));
}

TEST_F(TextOptionsSheetTest, OKAppliesAPrintOptionAndCancelNothing) {
    const bool before = print.GetBoolean('Pln#', false, kAEFlagQuiet);
    // Cancel goes first: it leaves the view unchanged, so the snapshot still matches the view when
    // the second pass opens the sheet and presses OK.
    for (bool accept : {false, true}) {
        auto* controller = new Sheet;
        int calls = 0;
        bool gotRecords = false;
        // The handler writes to locals of this pass through references, so it must run before the
        // pass ends. It does so within the click on the button, since the call count is checked
        // before the main loop runs.
        controller->runModalForWindow(fWindow.Get(), display, print,
                                      [&](const CAERecord* changes, const CAERecord* printChanges) {
                                          ++calls;
                                          gotRecords = changes && printChanges;
                                          // The pointer is tested first because Cancel doesn't
                                          // deliver both records.
                                          if (printChanges && Count(*printChanges))
                                              view->SetPrintOptions(*printChanges->Ptr());
                                      });
        // Fetched before the controller's reference is given up, because the controller isn't
        // touched after that.
        ObjectRef<NSPopover*> panel(controller->panel());
        controller->release();
        EXPECT_TRUE(panel->isVisible());
        panel->click(CFSTR("Pln#"));
        panel->click(accept ? CFSTR("ok") : CFSTR("cancel"));
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(gotRecords, accept);
        // Waits for the sheet to go, so that the next pass doesn't open a second one over it.
        testsupport::RunMainLoopUntil([&] { return !panel->isVisible(); });
        CAETempRecord now;
        view->CopyPrintOptionsInto(&now);
        EXPECT_EQ(now.GetBoolean('Pln#', false, kAEFlagQuiet), accept ? !before : before);
    }
}

TEST_F(TextOptionsSheetTest, TheTextOptionsCommandOpensTheSheet) {
    int opened = 0;
    // A lambda without captures can still reach a static local, so the presenter counts through
    // this pointer.
    static int* counter = nullptr;
    counter = &opened;
    CTextView::SetTextOptionsSheetPresenter([](CTextView*) { ++*counter; });
    // Starts at a value other than noErr, so the command has to store its result for the check to
    // pass.
    int result = -1;
    EXPECT_TRUE(view->ObeyCommand(213, &result));
    EXPECT_EQ(result, noErr);
    EXPECT_EQ(opened, 1);
    // Removed before the test returns, because the presenter writes to a local of this test
    // through the static pointer.
    CTextView::SetTextOptionsSheetPresenter(nullptr);
}
