// The view's state operations on a real window: the modifiable flag and the
// undo history, deferred soft wrap during a live resize, synchronised scrolling.

#include "TextViewTestSupport.h"

#include "Foundation/NSDictionary.h"
#include "AppKit/NSSpellChecker.h"
#include "Foundation/NSNotification.h"
#include "HIToolbox/HIView.h"

using namespace textviewtest;

namespace {

// Checks that changes of a text view's state reach all that depends on them: the undo history, the
// scroll bar, a partner view, the spelling marks, the painted highlight and the active pane. Each
// test acts on one or two TextViewWindow fixtures and reads the outcome from the view, its storage
// or the window's pixels. Effects that arrive through the main loop are awaited with Settle or by
// polling. Synchronised scrolling is a static setting of CTextView and the highlight a shared
// preference, so the tests that turn them on also turn them off.
TEST(TextViewState, TurningModifiableOffForgetsTheUndoHistory) {
    TextViewWindow w("ab|");
    w.Keys("c");
    ASSERT_NE(w.storage->GetNewestUndoStep(), nullptr);
    w.view->SetModifiable(false);
    w.view->SetModifiable(true);
    // Making the view modifiable again does not bring the undo steps back, while the typed text
    // itself stays.
    EXPECT_EQ(w.storage->GetNewestUndoStep(), nullptr);
    EXPECT_EQ(w.Marked(), "abc|");
}

TEST(TextViewState, SoftWrapWaitsForTheEndOfALiveResizeOnlyAboveTheCutover) {
    struct Row {
        int cutover;
        bool defers;
    };
    // Each row needs a window of its own, because the fixture sets the preferences before it makes
    // the view. For the 200 characters here a cutover of 5 defers and 5000 does not; 0 does not
    // defer either, so it works as off, not as the lowest threshold.
    for (const Row row : {Row{0, false}, Row{5, true}, Row{5000, false}}) {
        TextViewWindow w("|" + std::string(200, 'x'), {{"LiveSoftWrapRecalCutover", row.cutover}});
        CTextView::WrapInfo wrap;
        wrap.softWrap = true;
        wrap.style = kWrapAtWindow;
        w.view->SetWrapInfo(wrap);
        EXPECT_EQ(w.view->DefersLiveSoftWrap(), row.defers) << row.cutover;
        // The resize is started and completed in both modes, so each row also runs through the
        // path that ends a live resize.
        w.view->LiveResizeStarted();
        w.view->LiveResizeCompleted();
    }
}

TEST(TextViewState, SynchronisedScrollingRecordsThePartnersOffset) {
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "line\n";
    TextViewWindow behind("|" + text), front("|" + text);  // the newer window is in front
    behind.view->ScrollToLine(30, 0);
    EXPECT_EQ(front.view->GetSyncScrollPartner(), behind.view);
    // The false returned is not the new state: the toggle further down leaves the setting off, so
    // this call did turn it on.
    EXPECT_FALSE(CTextView::SetSynchronizedScrolling(true));
    EXPECT_TRUE(front.view->RecordSyncScrollOffset(behind.view));
    // The offset is the partner's top line less this view's own: 30 - 0.
    EXPECT_EQ(front.view->GetSyncScrollOffset(), 30);
    CTextView::ToggleSynchronizedScrolling();
    EXPECT_FALSE(CTextView::GetSynchronizedScrolling());
    // With syncing off, recording fails and also resets the offset to 0 instead of keeping the 30
    // from before.
    EXPECT_FALSE(front.view->RecordSyncScrollOffset(behind.view));
    EXPECT_EQ(front.view->GetSyncScrollOffset(), 0);
}

TEST(TextViewState, ScrollingTheFrontViewKeepsThePartnerBehindAtTheRecordedOffset) {
    const std::string text = NumberedLines(300);
    TextViewWindow behind("|" + text), front("|" + text);
    behind.view->ScrollToLine(30, 0);
    // Syncing has to be on before the offset is recorded, since RecordSyncScrollOffset stores 0
    // while it is off.
    CTextView::SetSynchronizedScrolling(true);
    front.view->RecordSyncScrollOffset(behind.view);
    const Rect area = front.view->GetTextAreaRect(0);
    PlatformDeliverWheel(front.window.GetWindowRef(), {area.left + 40, area.top + 20}, -5, 0);
    front.Settle();
    EXPECT_EQ(front.view->GetPEViewPtr(0)->topLine, 5);
    // The partner follows at the recorded distance: 5 + 30 = 35.
    EXPECT_EQ(behind.view->GetPEViewPtr(0)->topLine, 35);
    CTextView::SetSynchronizedScrolling(false);
    PlatformDeliverWheel(front.window.GetWindowRef(), {area.left + 40, area.top + 20}, -5, 0);
    front.Settle();
    EXPECT_EQ(front.view->GetPEViewPtr(0)->topLine, 10);
    EXPECT_EQ(behind.view->GetPEViewPtr(0)->topLine, 35);  // syncing off: the partner stays
}

TEST(TextViewState, HidingTheViewHidesItsScrollBar) {
    TextViewWindow w("|" + NumberedLines(200));
    // The bar is a control of its own, so hiding the view has to be passed on to it; the same
    // reference is checked before and after.
    ControlRef bar = w.view->GetVerticalScrollBar(0);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(HIViewIsVisible(bar));
    w.view->SetVisible(false);
    EXPECT_FALSE(HIViewIsVisible(bar));
    w.view->SetVisible(true);
    EXPECT_TRUE(HIViewIsVisible(bar));
}

// The misspelling marks of the active pane.
std::string Misspellings(TextViewWindow& w) {
    // Reads pane 0 and writes each range as start-end with the end exclusive, joined by commas:
    // "wrod" at the start of the text gives "0-4". An empty list gives "none", so a failed
    // comparison is easy to read.
    std::string out;
    const CRangeList& marks = w.view->GetPEViewPtr(0)->group->misspellings;
    for (SInt32 i = 0; i < marks.GetCount(); ++i) {
        SInt32 s = 0, e = 0;
        marks.GetRange(i, &s, &e);
        out += (out.empty() ? "" : ",") + std::to_string(s) + "-" + std::to_string(e);
    }
    return out.empty() ? "none" : out;
}

TEST(TextViewState, SpellingAsTheUserTypesMarksTheWordsTheyFinish) {
    if (!NSSpellChecker::sharedSpellChecker()->hasDictionaryForLanguage(CFSTR("en_US")))
        GTEST_SKIP() << "no en_US dictionary";
    TextViewWindow w("|");
    w.view->SetCheckSpellingAsYouType(true);
    w.Keys("wrod");
    EXPECT_EQ(Misspellings(w), "none");  // still being typed
    // Keys splits its tokens at white space, so a typed space has to be written as SPACE. The text
    // is then "wrod good ", which puts the next word at offset 10.
    w.Keys("SPACE good SPACE");
    EXPECT_EQ(Misspellings(w), "0-4");  // the space ended it; "good" is right
    w.Keys("teh");
    w.view->SetSelection(0, 0, -1, false, true);  // the insertion point leaves the word
    w.Settle();
    EXPECT_EQ(Misspellings(w), "0-4,10-13");
    // Turning the option off also removes the marks already made; the explicit checks below work
    // without it.
    w.view->SetCheckSpellingAsYouType(false);
    EXPECT_EQ(Misspellings(w), "none");
    w.view->CheckSpellingOfRange(0, -1);  // the whole text at once
    EXPECT_EQ(Misspellings(w), "0-4,10-13");
    // A check replaces the whole list, even outside its range: "wrod" at 0-4 lies before offset 5
    // and loses its mark.
    w.view->CheckSpellingOfRange(5, -1);
    EXPECT_EQ(Misspellings(w), "10-13");
}

}  // namespace

namespace {

// Pixels of a band of rows that are pure green.
int GreenPixels(const TextViewWindow::Image& image, int y0, int y1) {
    int count = 0;
    // The band is cut to the image and y1 is exclusive, so rows outside the image count as nothing
    // instead of being read.
    for (int y = std::max(0, y0); y < std::min(y1, image.height); ++y)
        for (int x = 0; x < image.width; ++x) {
            const UInt32 p = image.pixels[size_t(y) * size_t(image.width) + size_t(x)];
            // Red is in bits 16-23, green in 8-15 and blue in 0-7; the margins let slightly
            // shifted shades still count as green.
            if (((p >> 16) & 0xFF) < 40 && ((p >> 8) & 0xFF) > 200 && (p & 0xFF) < 40)
                ++count;
        }
    return count;
}

TEST(TextViewLineHighlight, TheInsertionPointsLineIsHighlighted) {
    TextViewWindow w("one\ntw|o\nthree\n");
    PostColorSetting(CFSTR("InsertionPointLineHighlightColor"), NSColor::colorWithCalibratedRed(0, 1, 0, 1));
    CPrefManager::Shared()->SetBoolean(CFSTR("HighlightInsertionPoint"), true);
    w.view->Invalidate();
    const SInt16 height = w.view->GetLineHeight();
    const int top = int(w.view->GetTextAreaRect(0).top);
    // Painting happens in the main loop, so the image is grabbed again until it matches. Bands
    // leave out 2 points at each edge of a line: with top 0 and height 15, the second line is rows
    // 17 to 27 and the first, which must have no green, rows 2 to 12.
    EXPECT_TRUE(testsupport::RunMainLoopUntil([&] {
        const auto image = w.Grab();
        return GreenPixels(image, top + height + 2, top + 2 * height - 2) > 100 &&
               GreenPixels(image, top + 2, top + height - 2) == 0;
    }));
    w.Keys("DOWN");  // the highlight follows the insertion point
    EXPECT_TRUE(testsupport::RunMainLoopUntil([&] {
        const auto image = w.Grab();
        return GreenPixels(image, top + 2 * height + 2, top + 3 * height - 2) > 100 &&
               GreenPixels(image, top + height + 2, top + 2 * height - 2) == 0;
    }));
    // Not among the preferences the fixture clears, so it is switched off here or it would stay on
    // for later tests.
    CPrefManager::Shared()->SetBoolean(CFSTR("HighlightInsertionPoint"), false);
}

}  // namespace

namespace {

TEST(TextViewFocus, AFocusMoveChoosesThePaneByItsDirection) {
    TextViewWindow w("|" + NumberedLines(100));
    SmartPtr<CTextStorage> otherText = CTextStorage::Create(nullptr);
    // A second view gives the focus somewhere to go, so that it can leave the split view and enter
    // it again.
    auto* other = new CTextView(&w.window, otherText.Get(), nullptr, true, false);  // owned by the window
    other->SetFrame(Rect(0, 0, 50, 50));
    other->InitPEView();
    CViewManager* views = w.window.GetViewManager();
    views->AddView(other, nullptr, nullptr, true);
    views->SetFocus(w.view, false);
    ASSERT_TRUE(w.view->SetSplitPosition(50, false, true));
    // Starting in the lower pane means that the 0 expected below cannot simply be left over from
    // before.
    w.view->SetActivePane(1);
    // The first step moves on to the other view and the second comes back round to the split one.
    views->AdvanceFocus(true);
    views->AdvanceFocus(true);
    EXPECT_EQ(w.view->GetActivePaneIndex(), 0);  // entered forwards: the upper pane
    views->AdvanceFocus(false);
    views->AdvanceFocus(false);
    EXPECT_EQ(w.view->GetActivePaneIndex(), 1);  // backwards: the lower one
}

}  // namespace
