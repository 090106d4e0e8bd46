// The quick-find bar in a real window: live highlighting while typing,
// stepping with wrap-around, Escape, the caption, edits during a search, and
// a long search that leaves the main thread free.

#include "QuickFindTestWindow.h"

#include "Dispatch/Dispatch.h"
#include "windows/XQAquaStatusWindowController.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

using namespace quickfindtest;

namespace {

// The text with "abc" at 10..13 and 40..43, 50 units long.
std::u16string TwoMatchText() {
    std::u16string text(50, u'.');
    text.replace(10, 3, u"abc");
    text.replace(40, 3, u"abc");
    return text;
}

TEST(QuickFindView, TypingHighlightsEveryMatchIgnoringCaseAndSelectsTheFirst) {
    QuickFindTestWindow w(u"one Two three two TWO");
    w.ShowQuickFind(true);
    ASSERT_TRUE(w.IsQuickFindVisible());
    EXPECT_EQ(w.GetViewManager()->GetFocusView(), w.bar->GetSearchField());
    w.Type("two");
    w.WaitForSearch();
    EXPECT_EQ(w.FieldText(), "two");
    EXPECT_EQ(w.Highlighted(), (Ranges{{4, 7}, {14, 17}, {18, 21}}));
    EXPECT_EQ(w.Selection(), std::make_pair(4, 7));
    EXPECT_EQ(w.CurrentMatch(), (Ranges{{4, 7}}));
    EXPECT_EQ(w.Caption(), "3 matches");
    // The keys went to the field, not into the document.
    EXPECT_EQ(w.storage->GetTextLength(), 21);
}

TEST(QuickFindView, TheCaptionCountsOneSeveralOrNone) {
    QuickFindTestWindow w(u"alpha beta alpha");
    w.ShowQuickFind(true);
    EXPECT_EQ(w.Caption(), "");
    w.Type("beta");
    w.WaitForSearch();
    EXPECT_EQ(w.Caption(), "1 match");
    w.KeyCode(kVK_Delete, 0x08);  // "bet"
    w.WaitForSearch();
    w.Type("z");
    w.WaitForSearch();
    EXPECT_EQ(w.Caption(), "Not found");
    EXPECT_TRUE(w.Highlighted().empty());
    EXPECT_EQ(w.Selection(), std::make_pair(6, 9));  // left where "bet" put it
    EXPECT_FALSE(w.bar->HasMatches());
}

TEST(QuickFindView, ReturnStepsForwardAndShiftReturnBackWithWrapAround) {
    QuickFindTestWindow w(TwoMatchText());
    w.view->SetSelection(20, 20, -1, false, true);
    w.ShowQuickFind(true);
    w.Type("abc");
    w.WaitForSearch();
    EXPECT_EQ(w.Selection(), std::make_pair(40, 43));  // the first match after the caret at 20
    w.Return(shiftKey);
    EXPECT_EQ(w.Selection(), std::make_pair(10, 13));
    EXPECT_EQ(XQAquaStatusWindowController::CountLiveNotices(), 0);
    w.Return(shiftKey);  // before the first: wraps to the last
    EXPECT_EQ(w.Selection(), std::make_pair(40, 43));
    EXPECT_EQ(XQAquaStatusWindowController::CountLiveNotices(), 1);
    w.Return();  // after the last: wraps to the first
    EXPECT_EQ(w.Selection(), std::make_pair(10, 13));
    EXPECT_EQ(XQAquaStatusWindowController::CountLiveNotices(), 2);
    EXPECT_EQ(w.CurrentMatch(), (Ranges{{10, 13}}));
}

TEST(QuickFindView, GoToMatchTable) {
    struct Row {
        SInt32 selStart, selEnd;
        bool forward, fromEnd;
        std::pair<SInt32, SInt32> expected;
        bool wraps;
    };
    const Row rows[] = {
        {20, 20, true, true, {40, 43}, false}, {20, 20, false, true, {10, 13}, false},
        {50, 50, true, true, {10, 13}, true},  {5, 5, false, true, {40, 43}, true},
        {10, 13, true, true, {40, 43}, false}, {10, 10, true, false, {10, 13}, false},
    };
    QuickFindTestWindow w(TwoMatchText());
    w.ShowQuickFind(true);
    w.Type("abc");
    w.WaitForSearch();
    for (const Row& row : rows) {
        testsupport::RunMainLoopUntil([] { return XQAquaStatusWindowController::CountLiveNotices() == 0; });
        w.view->SetSelection(row.selStart, row.selEnd, -1, false, true);
        w.bar->GoToMatch(row.forward, row.fromEnd, true, false);
        EXPECT_EQ(w.Selection(), row.expected) << row.selStart << " " << row.forward;
        EXPECT_EQ(XQAquaStatusWindowController::CountLiveNotices(), row.wraps ? 1 : 0) << row.selStart;
    }
}

TEST(QuickFindView, FindNextAndPreviousCommandsStepAndAreEnabledOnlyWithMatches) {
    QuickFindTestWindow w(TwoMatchText());
    w.ShowQuickFind(true);
    HICommandExtended next = {};
    next.commandID = kCommandFindNext;
    w.bar->GetCommandStatus(&next, 0, true);
    EXPECT_FALSE(w.bar->HasMatches());
    w.Type("abc");
    w.WaitForSearch();
    EXPECT_TRUE(w.bar->HasMatches());
    int result = -1;
    EXPECT_TRUE(w.bar->ObeyCommand(kCommandFindNext, &result));
    EXPECT_EQ(w.Selection(), std::make_pair(40, 43));
    EXPECT_TRUE(w.bar->ObeyCommand(kCommandFindPreviousAlternate, &result));
    EXPECT_EQ(w.Selection(), std::make_pair(10, 13));
    EXPECT_EQ(result, 0);
}

TEST(QuickFindView, EscapeClosesTheBarAndTypingGoesBackToTheText) {
    QuickFindTestWindow w(u"find me, find me");
    w.ShowQuickFind(true);
    w.Type("me");
    w.WaitForSearch();
    ASSERT_EQ(w.Highlighted().size(), 2u);
    w.Escape();
    EXPECT_FALSE(w.IsQuickFindVisible());
    EXPECT_EQ(w.GetQuickFindHeight(), 0);
    EXPECT_TRUE(w.Highlighted().empty());
    EXPECT_EQ(w.GetViewManager()->GetFocusView(), static_cast<CView*>(w.view));
    w.Type("X");  // over the match the search selected
    EXPECT_EQ(w.storage->GetTextLength(), 15);
    SInt32 start = 0, end = 0;
    w.view->GetSelection(&start, &end);
    EXPECT_EQ(start, 6);
}

TEST(QuickFindView, TheBarTakesItsHeightAndLaysOutItsControls) {
    QuickFindTestWindow w(u"text");
    w.ShowQuickFind(true);
    EXPECT_EQ(w.GetQuickFindHeight(), QuickFindView::kBarHeight);
    EXPECT_EQ(w.view->GetFrame().top, QuickFindView::kBarHeight);
    const Rect field = w.bar->GetSearchField()->GetFrame();
    const float R = w.GetDocumentAreaBounds().right;
    EXPECT_EQ(field.right, R - 65);
    EXPECT_EQ(field.left, std::max(242.0f, R - 345));
    EXPECT_LE(field.right - field.left, 280);
}

TEST(QuickFindView, AnEditClearsTheMatchesAndAStaleSearchNeverApplies) {
    // Long enough that the search is still running when the edit comes.
    std::u16string text;
    for (int i = 0; i < 1500000; ++i)
        text += u"ab ";
    QuickFindTestWindow w(text);
    w.ShowQuickFind(true);
    w.Type("ab");
    ASSERT_TRUE(w.bar->IsSearching());
    // The document changes under the running search: the insertion moves the
    // text (the bar stops the search and waits first), then tells of the edit.
    w.view->SetSelection(0, 0, -1, false, true);
    w.view->InsertText(CFSTR("zz"), CFSTR("Typing"), false);
    w.WaitForSearch();
    EXPECT_EQ(w.bar->GetMatches().GetCount(), 0);
    EXPECT_TRUE(w.Highlighted().empty());
    EXPECT_FALSE(w.bar->HasMatches());
}

TEST(QuickFindView, ALongSearchRunsOffTheMainThreadAndANewerKeystrokeSupersedesIt) {
    std::u16string text;
    for (int i = 0; i < 1500000; ++i)
        text += u"ab ";
    text += u"abx";
    QuickFindTestWindow w(text);
    w.ShowQuickFind(true);
    w.Type("a");
    ASSERT_TRUE(w.bar->IsSearching());
    // The main loop keeps running while the search does.
    std::atomic<bool> ran{false};
    bool searchingWhenRan = false;
    dispatch_async(dispatch_get_main_queue(), [&] {
        searchingWhenRan = w.bar->IsSearching();
        ran = true;
    });
    testsupport::RunMainLoopUntil([&] { return ran.load(); });
    EXPECT_TRUE(searchingWhenRan);
    // The next keys cancel it; only the newest search is shown.
    w.Type("bx");
    w.WaitForSearch();
    EXPECT_EQ(w.Highlighted(), (Ranges{{4500000, 4500003}}));
    EXPECT_EQ(w.Selection(), std::make_pair(4500000, 4500003));
}

}  // namespace

namespace {

// Writes the pixels as a binary PPM (for a person to look at the window).
void SaveImage(const std::vector<UInt32>& pixels, int width, int height, const char* path) {
    FILE* file = std::fopen(path, "wb");
    if (!file)
        return;
    std::fprintf(file, "P6\n%d %d\n255\n", width, height);
    for (UInt32 p : pixels) {
        const unsigned char rgb[3] = {(unsigned char)(p >> 16), (unsigned char)(p >> 8), (unsigned char)p};
        std::fwrite(rgb, 1, 3, file);
    }
    std::fclose(file);
}

TEST(QuickFindView, TheMatchesArePaintedInTheTextAndTheBarShowsItsControls) {
    QuickFindTestWindow w(u"one two three two two\nfour two");
    w.ShowQuickFind(true);
    w.Type("two");
    w.WaitForSearch();
    std::vector<UInt32> pixels;
    int width = 0, height = 0;
    ASSERT_EQ(PlatformCopyWindowPixels(w.GetWindowRef(), &pixels, &width, &height), noErr);
    if (const char* path = std::getenv("QL_SAVE_WINDOW_IMAGE"))
        SaveImage(pixels, width, height, path);
    // The match colour (a light yellow) behind the three matches the
    // selection does not cover, in the text below the bar.
    int yellow = 0, yellowInBar = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const UInt32 p = pixels[size_t(y) * size_t(width) + size_t(x)];
            const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            const bool isYellow = r > 235 && g > 215 && g < 245 && b < 150;
            yellow += isYellow;
            yellowInBar += isYellow && y < QuickFindView::kBarHeight;
        }
    EXPECT_GT(yellow, 150);
    EXPECT_EQ(yellowInBar, 0);
    EXPECT_EQ(w.Caption(), "4 matches");
}

}  // namespace

namespace {

TEST(QuickFindView, AChangeOfLetterCaseOnlyDoesNotSearchAgain) {
    QuickFindTestWindow w(u"one Two three two TWO");
    w.ShowQuickFind(true);
    w.Type("two");
    w.WaitForSearch();
    ASSERT_EQ(w.bar->GetMatches().GetCount(), 3);
    w.bar->GetSearchField()->SetSelection(2, 3);
    w.Type("O");  // "twO"
    EXPECT_EQ(w.FieldText(), "twO");
    EXPECT_FALSE(w.bar->IsSearching());
    EXPECT_EQ(w.bar->GetMatches().GetCount(), 3);
    w.Type("x");  // "twOx": a new text
    w.WaitForSearch();
    EXPECT_EQ(w.bar->GetMatches().GetCount(), 0);
    EXPECT_EQ(w.Caption(), "Not found");
}

}  // namespace

namespace {

TEST(QuickFindView, AWindowClosedUnderItsWrapNoticeLeavesNothingBehindThatTheNextWindowMeets) {
    {
        QuickFindTestWindow w(TwoMatchText());
        w.view->SetSelection(45, 45, -1, false, true);
        w.ShowQuickFind(true);
        w.Type("abc");
        w.WaitForSearch();
        w.Return();  // past the last match: wraps, and the notice holds the window
        ASSERT_GE(XQAquaStatusWindowController::CountLiveNotices(), 1);
    }
    // A new window takes the activation from the one the notice still holds.
    QuickFindTestWindow next(u"next");
    next.ShowQuickFind(true);
    next.Type("ne");
    next.WaitForSearch();
    EXPECT_EQ(next.Highlighted(), (Ranges{{0, 2}}));
    testsupport::RunMainLoopUntil([] { return XQAquaStatusWindowController::CountLiveNotices() == 0; });
}

}  // namespace
