// The spelling panel driving a text view in a real window: Find Next, Correct,
// Ignore and Learn pressed in the panel, wrapping, the end of the search, and
// the "SkipAllCaps" option. Needs the en_US Hunspell dictionary.

#include "QuickFindTestWindow.h"

#include "AppKit/NSSpellChecker.h"
#include "AppKit/NSSpellingPanel.h"
#include "editingwindow/SpellingPanel.h"
#include "textview/TextViewSpelling.h"
#include "windows/XQAquaStatusWindowController.h"

#include <string>

using namespace quickfindtest;

namespace {

class SpellingPanel : public ::testing::Test {
protected:
    void SetUp() override {
        if (!NSSpellChecker::sharedSpellChecker()->hasDictionaryForLanguage(CFSTR("en_US")))
            GTEST_SKIP() << "no en_US dictionary";
        if (!CPrefManager::Shared())
            CPrefManager::MakeShared();
        InitSpellingPanelRouting();
        ShowSpellingPanel();
    }
    // GoogleTest runs this after a skipped SetUp too, when the panel was not shown, and after a
    // test that has already hidden the panel itself.
    void TearDown() override { HideSpellingPanel(); }
    NSSpellingPanel* Panel() { return NSSpellingPanel::sharedPanel(false); }
    std::string Word() { return UTF8Of(Panel()->wordFieldValue()); }
    std::string Text(QuickFindTestWindow& w) {
        OSStatus err = noErr;
        CFStringRef text = w.storage->CopyTextRange(0, w.storage->GetTextLength(), &err);
        std::string out = UTF8Of(text);
        // The copied string is owned here, and CFRelease must not be given null.
        if (text)
            CFRelease(text);
        return out;
    }
};

TEST_F(SpellingPanel, FindNextSelectsTheMisspellingAndTheUsersWordCorrectsIt) {
    QuickFindTestWindow w(u"a good wrod here and a bda one");
    Panel()->press(NSSpellingPanel::Action::kFindNext);
    // Selections are start and end offsets with the end left out: "wrod" fills 7 to 10, so the
    // pair is 7 and 11. The correction has the same length, so "bda" still starts at 23
    // afterwards.
    EXPECT_EQ(w.Selection(), std::make_pair(7, 11));
    EXPECT_EQ(Word(), "wrod");
    EXPECT_FALSE(Panel()->guesses().empty());
    Panel()->typeWord(CFSTR("word"));
    Panel()->press(NSSpellingPanel::Action::kCorrect);
    EXPECT_EQ(Text(w), "a good word here and a bda one");
    // Correct goes on to the next misspelling.
    EXPECT_EQ(w.Selection(), std::make_pair(23, 26));
    EXPECT_EQ(Word(), "bda");
}

TEST_F(SpellingPanel, AMisspellingBeforeTheCaretIsFoundAfterWrappingAround) {
    QuickFindTestWindow w(u"the wrod is before the caret here");
    // From 20 to the end nothing is misspelled, so the search has to go round to reach offset 4.
    // The wrap adds one notice, counted against the number before because others may still be
    // alive.
    w.view->SetSelection(20, 20, -1, false, true);
    const int before = XQAquaStatusWindowController::CountLiveNotices();
    Panel()->press(NSSpellingPanel::Action::kFindNext);
    EXPECT_EQ(w.Selection(), std::make_pair(4, 8));
    EXPECT_EQ(XQAquaStatusWindowController::CountLiveNotices(), before + 1);
}

TEST_F(SpellingPanel, AFaultlessTextEndsTheSearchEachTimeAndTheNextStartsOver) {
    QuickFindTestWindow w(u"all of these words are fine");
    // The second round shows that reaching the end leaves nothing behind that blocks a new search.
    // The caret stays at 0 both times.
    for (int round = 0; round < 2; ++round) {
        Panel()->press(NSSpellingPanel::Action::kFindNext);
        EXPECT_EQ(Word(), "");
        EXPECT_EQ(w.Selection(), std::make_pair(0, 0));
    }
}

TEST_F(SpellingPanel, IgnoreAcceptsTheWordInThisDocumentAndUnmarksItsOtherPlaces) {
    QuickFindTestWindow w(u"qzxv then qzxv again");
    Panel()->press(NSSpellingPanel::Action::kFindNext);
    ASSERT_EQ(Word(), "qzxv");
    // One range is marked at this point, although the word stands in the text twice.
    EXPECT_EQ(w.Group()->misspellings.GetCount(), 1);
    Panel()->press(NSSpellingPanel::Action::kIgnore);
    EXPECT_EQ(w.Group()->misspellings.GetCount(), 0);
    EXPECT_EQ(Word(), "");  // the other occurrence is accepted too: the search ended
}

TEST_F(SpellingPanel, LearnTeachesTheCheckerFirstAndForgetUndoesIt) {
    QuickFindTestWindow w(u"blorptastic is a word now");
    Panel()->press(NSSpellingPanel::Action::kFindNext);
    ASSERT_EQ(Word(), "blorptastic");
    Panel()->press(NSSpellingPanel::Action::kLearn);
    EXPECT_TRUE(NSSpellChecker::sharedSpellChecker()->hasLearnedWord(CFSTR("blorptastic")));
    EXPECT_TRUE(NSSpellChecker::sharedSpellChecker()->isWordCorrect(CFSTR("blorptastic"), nullptr));
    // The word is typed again so that the field holds it whatever Learn left there. The checker is
    // shared by the process, so forgetting also keeps the word from staying learned for later
    // tests.
    Panel()->typeWord(CFSTR("blorptastic"));
    Panel()->press(NSSpellingPanel::Action::kForget);
    EXPECT_FALSE(NSSpellChecker::sharedSpellChecker()->isWordCorrect(CFSTR("blorptastic"), nullptr));
}

TEST_F(SpellingPanel, CorrectingInAReadOnlyViewChangesNothing) {
    QuickFindTestWindow w(u"one wrod");
    Panel()->press(NSSpellingPanel::Action::kFindNext);
    ASSERT_EQ(Word(), "wrod");
    // The view is locked only after the word was found, so it is the correction that is tested
    // here, not the search.
    w.view->SetModifiable(false);
    Panel()->typeWord(CFSTR("word"));
    Panel()->press(NSSpellingPanel::Action::kCorrect);
    EXPECT_EQ(Text(w), "one wrod");
}

TEST_F(SpellingPanel, TheCheckBoxStoresSkipAllCaps) {
    CPrefManager::Shared()->SetBoolean(CFSTR("SkipAllCaps"), false);
    // The box's own state is the starting point, and each click must store its opposite; the
    // second click brings the first state back.
    const bool before = Panel()->isAccessoryCheckBoxChecked();
    Panel()->clickAccessoryCheckBox();
    EXPECT_EQ(CPrefManager::Shared()->GetBoolean(CFSTR("SkipAllCaps")), !before);
    Panel()->clickAccessoryCheckBox();
    EXPECT_EQ(CPrefManager::Shared()->GetBoolean(CFSTR("SkipAllCaps")), before);
}

TEST_F(SpellingPanel, ThePanelCountsAsVisibleOnlyOnceShown) {
    EXPECT_TRUE(IsSpellingPanelVisible());
    HideSpellingPanel();
    EXPECT_FALSE(IsSpellingPanelVisible());
}

}  // namespace

namespace {

TEST(SpellingPanelStrings, AMisspellingIsFoundFromTheStartAndNoneIsMinusOne) {
    if (!NSSpellChecker::sharedSpellChecker()->hasDictionaryForLanguage(CFSTR("en_US")))
        GTEST_SKIP() << "no en_US dictionary";
    // The word starts at 2 and is 4 long. A search from 6, just behind it, gives "bda" at 13.
    const CFRange found = CheckSpellingOfString(CFSTR("a wrod and a bda"), 0);
    EXPECT_EQ(found.location, 2);
    EXPECT_EQ(found.length, 4);
    EXPECT_EQ(CheckSpellingOfString(CFSTR("a wrod and a bda"), 6).location, 13);
    EXPECT_EQ(CheckSpellingOfString(CFSTR("all fine here"), 0).location, -1);
    const NSInteger tag = NSSpellChecker::sharedSpellChecker()->uniqueSpellDocumentTag();
    // Ignored words belong to a document tag: the search with this tag passes over "wrod" at 2 and
    // stops at 13.
    NSSpellChecker::sharedSpellChecker()->ignoreWord(CFSTR("wrod"), tag);
    EXPECT_EQ(FindMisspellingInString(CFSTR("a wrod and a bda"), 0, tag).location, 13);
    NSSpellChecker::sharedSpellChecker()->closeSpellDocumentWithTag(tag);
}

}  // namespace

namespace {

class SpellingSearch : public ::testing::Test {
protected:
    void SetUp() override {
        if (!NSSpellChecker::sharedSpellChecker()->hasDictionaryForLanguage(CFSTR("en_US")))
            GTEST_SKIP() << "no en_US dictionary";
    }
};

TEST_F(SpellingSearch, ACaretInsideAMisspelledWordFindsThatWordAndOneRightAfterItGoesOn) {
    QuickFindTestWindow w(u"a wrod and a bda");
    CSpellingPanelTarget* target = GetTextViewSpellingTarget(w.view);
    // The search must go back from 4 to 2 to see the word whole. In the second window the caret at
    // 6 only touches the word's end, so the search goes forward to 13.
    w.view->SetSelection(4, 4, -1, false, true);  // "wr|od"
    target->FindNextMisspelling();
    EXPECT_EQ(w.Selection(), std::make_pair(2, 6));
    QuickFindTestWindow other(u"a wrod and a bda");
    other.view->SetSelection(6, 6, -1, false, true);  // "wrod|"
    GetTextViewSpellingTarget(other.view)->FindNextMisspelling();
    EXPECT_EQ(other.Selection(), std::make_pair(13, 16));
}

TEST_F(SpellingSearch, CollectingGivesEveryMisspelledRangeFromTheStart) {
    QuickFindTestWindow w(u"text");
    TextViewSpellingSearch search(w.view);
    CRangeList ranges;
    EXPECT_EQ(search.CollectMisspelledRanges(CFSTR("a wrod and a bda, fine"), 0, &ranges), noErr);
    EXPECT_EQ(RangesOf(ranges), (Ranges{{2, 6}, {13, 16}}));
    // The same list is passed again and holds only the new result, so a call replaces its
    // contents. The offsets still count from the start of the string, not from 7.
    EXPECT_EQ(search.CollectMisspelledRanges(CFSTR("a wrod and a bda, fine"), 7, &ranges), noErr);
    EXPECT_EQ(RangesOf(ranges), (Ranges{{13, 16}}));
    // A null string is an error and still empties the list, which held one range before.
    EXPECT_EQ(search.CollectMisspelledRanges(nullptr, 0, &ranges), paramErr);
    EXPECT_EQ(ranges.GetCount(), 0);
}

}  // namespace
