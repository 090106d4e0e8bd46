// A view made to look and behave like another (a second view of a document):
// its tab width, its selection of several ranges and, when asked, its split,
// on real windows; and the font setter.

#include "TextViewTestSupport.h"

using namespace textviewtest;

// One source view serves both passes, and each pass copies into a fresh view, so nothing left by
// the first pass can satisfy the second. Tab width and ranges must arrive either way; only the
// pane count depends on copySplit.
TEST(TextViewCopyState, TheNewViewTakesTheSelectionTabWidthAndOnlyTheSplitAskedFor) {
    const std::string text = NumberedLines(40);
    TextViewWindow source(text);
    source.view->SetTabWidth(3);
    CRangeList ranges;
    // The ranges are disjoint and in rising order, so index i here is also index i in the copied
    // selection.
    const std::pair<SInt32, SInt32> chosen[] = {{0, 4}, {14, 18}, {28, 32}};
    for (const auto& [start, end] : chosen)
        ranges.AddRange(start, end);
    ASSERT_EQ(source.view->SetSelectionRanges(&ranges), noErr);
    ASSERT_TRUE(source.view->SetSplitPosition(50, false, false));
    ASSERT_EQ(source.view->CountPanes(), 2);

    for (bool copySplit : {false, true}) {
        SCOPED_TRACE(copySplit ? "with the split" : "without the split");
        TextViewWindow copy(text);
        EXPECT_EQ(copy.view->CopyStateFrom(source.view, copySplit), noErr);
        EXPECT_EQ(copy.view->GetTabWidth(), 3);
        // Asserted, not just expected, because the loop below reads ranges 0 to 2 by index.
        ASSERT_EQ(copy.view->CountSelectedRanges(), 3);
        for (int i = 0; i < 3; ++i) {
            SInt32 start = 0, end = 0;
            ASSERT_TRUE(copy.view->GetSelectionRangeAt(i, &start, &end));
            EXPECT_EQ(start, chosen[i].first);
            EXPECT_EQ(end, chosen[i].second);
        }
        EXPECT_EQ(copy.view->CountPanes(), copySplit ? 2 : 1);
    }
}

TEST(TextViewCopyState, TheFontSetterRedrawsAndAnswersTheFontsStatus) {
    TextViewWindow w("some text\n");
    const SInt16 before = w.view->GetTabWidth();
    EXPECT_EQ(w.view->SetFontTabWidthAndMagnification(nullptr, 0, 0, true), noErr);  // nothing asked: nothing changes
    EXPECT_EQ(w.view->GetTabWidth(), before);
    // A null font and a zero magnification leave those settings alone, so only the tab width of 7
    // is applied.
    EXPECT_EQ(w.view->SetFontTabWidthAndMagnification(nullptr, 7, 0, true), noErr);
    EXPECT_EQ(w.view->GetTabWidth(), 7);
}

TEST(TextViewCopyState, TheNewViewShowsTheSameMisspellingsAndNoneOfItsOwn) {
    const std::string text = "teh quick borwn fox\n";
    TextViewWindow source(text);
    TextViewWindow copy(text);
    // The ranges are planted by hand, with no spelling check run: 0 to 3 is "teh" and 10 to 15 is
    // "borwn".
    source.view->GetActivePEView()->group->misspellings.AddRange(0, 3);
    source.view->GetActivePEView()->group->misspellings.AddRange(10, 15);
    copy.view->GetActivePEView()->group->misspellings.AddRange(16, 19);  // gone after the copy

    ASSERT_EQ(copy.view->CopyStateFrom(source.view, false), noErr);
    const CustomHiliteRange& copied = copy.view->GetActivePEView()->group->misspellings;
    // Replacing gives two ranges; merging would give three, with "fox" at 16 to 19 left over.
    ASSERT_EQ(copied.GetCount(), 2);
    const std::pair<SInt32, SInt32> expected[] = {{0, 3}, {10, 15}};
    for (SInt32 i = 0; i < 2; ++i) {
        SInt32 start = 0, end = 0;
        copied.GetRange(i, &start, &end);
        EXPECT_EQ(start, expected[i].first);
        EXPECT_EQ(end, expected[i].second);
    }
}
