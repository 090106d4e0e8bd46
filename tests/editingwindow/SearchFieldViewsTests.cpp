// The search field wrapper and the rounded buttons, in the quick-find bar of
// a real window: keys through the toolkit, clicks through the mouse path.

#include "QuickFindTestWindow.h"

#include "HIToolbox/HISearchField.h"
#include "editingwindow/XTRoundRectButton.h"
#include "windows/CButton.h"

using namespace quickfindtest;

namespace {

// One case for the delete keys: the selection set in the field, which of the two keys is pressed,
// and the text that has to remain.
struct DeleteRow {
    const char* name;
    int selStart, selEnd;
    bool controlK;
    const char* expected;
};

class DeleteToStart : public ::testing::TestWithParam<DeleteRow> {};

// Both keys remove everything from the start of the field to the end of the selection, not just
// the selected part. With 2..5 selected in "abcdefg", the units 0..5 go and "fg" stays.
TEST_P(DeleteToStart, LeavesTheTextFromTheSelectionEndWithTheCaretAtZero) {
    const DeleteRow& row = GetParam();
    // The document holds the word twice, so each remainder, "defg" or "fg", is also found twice.
    // That makes the count at the end independent of the row.
    QuickFindTestWindow w(u"abcdefg abcdefg");
    w.ShowQuickFind(true);
    w.Type("abcdefg");
    w.WaitForSearch();
    w.bar->GetSearchField()->SetSelection(row.selStart, row.selEnd);
    if (row.controlK)
        w.KeyCode(0x28 /* K */, 'k', controlKey);
    else
        w.KeyCode(kVK_Delete, 0x08, cmdKey);
    EXPECT_EQ(w.FieldText(), row.expected);
    // Starting from -1 makes a call that fills in nothing fail the checks for 0.
    int start = -1, end = -1;
    w.bar->GetSearchField()->GetSelection(&start, &end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 0);
    // The key changed the search text, so a new search has to finish before the highlights are
    // read.
    w.WaitForSearch();
    EXPECT_EQ(w.Highlighted().size(), 2u);  // the shorter text was searched
}

// The last argument names each case after its row. GoogleTest accepts only letters, digits and
// underscores there, and the names must differ.
INSTANTIATE_TEST_SUITE_P(Table, DeleteToStart,
                         ::testing::Values(DeleteRow{"CommandDeleteAfterThird", 3, 3, false, "defg"},
                                           DeleteRow{"ControlKAfterThird", 3, 3, true, "defg"},
                                           DeleteRow{"CommandDeleteOverASelection", 2, 5, false, "fg"},
                                           DeleteRow{"ControlKOverASelection", 2, 5, true, "fg"}),
                         [](const ::testing::TestParamInfo<DeleteRow>& info) { return std::string(info.param.name); });

TEST(HISearchFieldWrapperView, TabMovesTheFocusOnAndShiftTabBack) {
    QuickFindTestWindow w(u"text");
    w.ShowQuickFind(true);
    HISearchFieldWrapperView* field = w.bar->GetSearchField();
    ASSERT_EQ(w.GetViewManager()->GetFocusView(), field);
    w.KeyCode(kVK_Tab, '\t');
    EXPECT_NE(w.GetViewManager()->GetFocusView(), field);
    // The first Tab took the focus away, so it is put back; otherwise Shift-Tab would start from
    // some other view.
    w.GetViewManager()->SetFocus(field, false);
    w.KeyCode(kVK_Tab, '\t', shiftKey);
    EXPECT_NE(w.GetViewManager()->GetFocusView(), field);
    EXPECT_EQ(w.FieldText(), "");  // the tabs were not typed into the field
}

TEST(HISearchFieldWrapperView, ClickingTheFieldFocusesItInTheViewManagerToo) {
    QuickFindTestWindow w(u"text");
    w.ShowQuickFind(true);
    // Showing the bar focuses the field, so the focus is first moved to the text; without this the
    // click would prove nothing.
    w.GetViewManager()->SetFocus(w.view, false);
    ASSERT_EQ(w.GetViewManager()->GetFocusView(), static_cast<CView*>(w.view));
    const Rect frame = w.bar->GetSearchField()->GetFrame();
    const HIPoint inside = {(frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2};
    PlatformDeliverMouse(w.GetWindowRef(), kPlatformMousePress, inside, 1, 0);
    PlatformDeliverMouse(w.GetWindowRef(), kPlatformMouseRelease, inside, 1, 0);
    w.Settle();
    EXPECT_EQ(w.GetViewManager()->GetFocusView(), w.bar->GetSearchField());
    // Typing checks that the keys follow the focus the view manager reports.
    w.Type("x");
    EXPECT_EQ(w.FieldText(), "x");
}

TEST(HISearchFieldWrapperView, TheCancelButtonEmptiesTheFieldAndClearsTheHighlights) {
    QuickFindTestWindow w(u"cat cat");
    w.ShowQuickFind(true);
    w.Type("cat");
    w.WaitForSearch();
    ASSERT_EQ(w.Highlighted().size(), 2u);
    // The click lands half a button width plus 2 units in from the right edge of the field,
    // halfway down.
    const Rect field = w.bar->GetSearchField()->GetFrame();
    // The control's right end holds the cancel button.
    const HIPoint cancel = {field.right - 2 - kHISearchFieldButtonWidth / 2, (field.top + field.bottom) / 2};
    PlatformDeliverMouse(w.GetWindowRef(), kPlatformMousePress, cancel, 1, 0);
    PlatformDeliverMouse(w.GetWindowRef(), kPlatformMouseRelease, cancel, 1, 0);
    w.Settle();
    EXPECT_EQ(w.FieldText(), "");
    EXPECT_TRUE(w.Highlighted().empty());
    // An empty field has an empty caption, unlike a search without a result, which says "Not
    // found".
    EXPECT_EQ(w.Caption(), "");
}

TEST(XTRoundRectButton, ClickingTheArrowsStepsAndDoneHidesTheBar) {
    std::u16string text(50, u'.');
    text.replace(10, 3, u"abc");
    text.replace(40, 3, u"abc");
    QuickFindTestWindow w(text);
    w.ShowQuickFind(true);
    w.Type("abc");
    w.WaitForSearch();
    // Starting on the first of two matches means that one step forward and one step back both stay
    // clear of the wrap-around.
    ASSERT_EQ(w.Selection(), std::make_pair(10, 13));
    const auto click = [&](CButton* button) {
        HIRect frame = {};
        HIViewGetFrame(button->GetControl(), &frame);
        HIPoint centre = {frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2};
        HIPoint local = centre;
        // Controls sit in the content view, whose origin is the content's.
        PlatformDeliverMouse(w.GetWindowRef(), kPlatformMousePress, local, 1, 0);
        PlatformDeliverMouse(w.GetWindowRef(), kPlatformMouseRelease, local, 1, 0);
        // The loop has to run before the result of the click can be read.
        w.Settle();
    };
    click(w.bar->GetNextButton());
    EXPECT_EQ(w.Selection(), std::make_pair(40, 43));
    click(w.bar->GetPreviousButton());
    EXPECT_EQ(w.Selection(), std::make_pair(10, 13));
    click(w.bar->GetDoneButton());
    EXPECT_FALSE(w.IsQuickFindVisible());
}

TEST(XTRoundRectButton, TheOutlineIsAPillWithFlatEndsWhereAsked) {
    QuickFindTestWindow w(u"text");
    w.ShowQuickFind(true);
    // The tests need the button object behind the toolkit control, to ask it about its shape
    // directly.
    XTRoundRectButton* done = XTRoundRectButton::FromView(w.bar->GetDoneButton()->GetControl());
    XTRoundRectButton* next = XTRoundRectButton::FromView(w.bar->GetNextButton()->GetControl());
    ASSERT_TRUE(done && next);
    // Done is 50 x 18: its corners lie outside the half circles.
    EXPECT_EQ(done->HitTest({1, 1}), 0);
    EXPECT_EQ(done->HitTest({25, 9}), XTRoundRectButton::kButtonPart);
    // The right half circle has radius 9 and its centre at (41, 9). The point (49, 17) is 8 away
    // in both directions, about 11.3 in all, so it misses.
    EXPECT_EQ(done->HitTest({49, 17}), 0);
    // The next arrow's left end is flat: its top-left corner hits.
    EXPECT_TRUE(next->GetFlatLeftEdge());
    EXPECT_EQ(next->HitTest({0.5, 0.5}), XTRoundRectButton::kButtonPart);
    // The right end of this button is still round, so its top corner misses while the flat left
    // corner hits.
    EXPECT_EQ(next->HitTest({20.5, 0.5}), 0);
    // Registering the class again changes nothing.
    EXPECT_EQ(RegisterXTRoundRectButtonClass(), noErr);
}

TEST(XTRoundRectButton, TheArrowImagesRoundTowardsTheirFlatEdge) {
    const CGRect bounds = CGRectMake(0, 0, 21, 18);  // (21 - 8) / 2 = 6.5
    // The centred origin of 6.5 goes up to 7 here and down to 6 in the next case, each time
    // towards the flat side. With no flat edge it stays at 6.5.
    EXPECT_EQ(XTRoundRectButton::ImageOrigin(bounds, false, true).x, 7);  // left arrow, flat right edge
    EXPECT_EQ(XTRoundRectButton::ImageOrigin(bounds, true, false).x, 6);  // right arrow, flat left edge
    EXPECT_EQ(XTRoundRectButton::ImageOrigin(bounds, false, false).x, 6.5);
    EXPECT_EQ(XTRoundRectButton::ImageOrigin(bounds, false, false).y, 5);
}

}  // namespace
