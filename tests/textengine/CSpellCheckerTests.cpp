/*
 * Runs the spelling checker over real panes and compares the words and offsets it reports, then
 * tries the shared NSSpellChecker beneath it directly. A search returns one word at a time:
 * GetLastRange gives its place, and its end is the start of the next search. The checker also
 * remembers having reached the end, so a new pass needs Restart first.
 */
#include "PaneTestSupport.h"

#include "AppKit/NSSpellChecker.h"
#include "textengine/CSpellChecker.h"

using namespace panetest;

namespace {

std::string UTF8(NSString* string) { return string ? CFStringGetUTF8(string) : std::string("(nil)"); }

class CSpellCheckerTest : public ::testing::Test {
protected:
    // Lives as long as the fixture, so autoreleased strings stay valid until the test is over.
    NSAutoreleasePool pool;
};

TEST_F(CSpellCheckerTest, FindsMisspellingsInOrderAndHonoursIgnoredWords) {
    ASSERT_TRUE(NSSpellChecker::sharedSpellChecker()->hasDictionaryForLanguage(NSSTR("en_US")));
    // The first line takes 31 units with its line break and "But this one has a " another 19,
    // which puts the first misspelling at 50 to 58. The third line starts at 81 and its
    // misspelling 20 further on, at 101.
    PaneFixture f(u"This sentence is spelled well.\nBut this one has a mispeled word and NASAA in it,\n"
                  u"plus version2 and a mispeled repeat.");
    OSStatus status = -1;
    NSInteger tag = NSSpellChecker::sharedSpellChecker()->uniqueSpellDocumentTag();
    CSpellChecker checker(&status, f.pane, tag, NSSTR("en_US"));
    ASSERT_EQ(status, noErr);
    checker.skipAllCaps = true;
    // Starts as true so that the check below proves the search cleared it.
    bool reachedEnd = true;
    NSString* word = checker.FindNextMisspelledWord(0, &reachedEnd);
    EXPECT_EQ(UTF8(word), "mispeled");
    EXPECT_FALSE(reachedEnd);
    SInt32 start = 0, end = 0;
    checker.GetLastRange(&start, &end);
    EXPECT_EQ(start, 50);
    EXPECT_EQ(end, 58);

    // From after the first: the second one (the all-caps word and the word
    // with a digit are passed over).
    word = checker.FindNextMisspelledWord(end, &reachedEnd);
    EXPECT_EQ(UTF8(word), "mispeled");
    checker.GetLastRange(&start, &end);
    EXPECT_EQ(start, 101);

    // One call covers both occurrences; with capitals still skipped, nothing is left to find.
    checker.IgnoreWord(NSSTR("mispeled"));
    word = checker.FindNextMisspelledWord(0, &reachedEnd);
    EXPECT_EQ(word, nullptr);
    EXPECT_TRUE(reachedEnd);
    // Once at the end, the checker stays there until restarted.
    checker.skipAllCaps = false;
    // NASAA would now count as misspelled, yet even a start of 0 finds nothing before Restart.
    EXPECT_EQ(checker.FindNextMisspelledWord(0, &reachedEnd), nullptr);
    checker.Restart();
    EXPECT_EQ(UTF8(checker.FindNextMisspelledWord(0, &reachedEnd)), "NASAA");

    // Ranges the language rules out are not checked.
    checker.Restart();
    // Refuses ranges starting from 60 to 90, and NASAA starts at 68; the other misspelling is
    // still ignored.
    checker.mayCheckRange = [](SInt32 s, SInt32) { return s < 60 || s > 90; };
    EXPECT_EQ(checker.FindNextMisspelledWord(0, &reachedEnd), nullptr);
    EXPECT_TRUE(reachedEnd);
    NSSpellChecker::sharedSpellChecker()->closeSpellDocumentWithTag(tag);
}

TEST_F(CSpellCheckerTest, WithoutADictionaryNothingIsFound) {
    PaneFixture f(u"qwzrtx blorfing");
    OSStatus status = 0;
    // A missing dictionary is reported in the status, but the object can still be used: a search
    // simply ends at once.
    CSpellChecker checker(&status, f.pane, 1, NSSTR("xx_YY"));
    EXPECT_EQ(status, fnfErr);
    EXPECT_FALSE(checker.HasDictionary());
    bool reachedEnd = false;
    EXPECT_EQ(checker.FindNextMisspelledWord(0, &reachedEnd), nullptr);
    EXPECT_TRUE(reachedEnd);

    CSpellChecker orphan(&status, nullptr, 1);
    EXPECT_EQ(status, paramErr);
}

TEST_F(CSpellCheckerTest, SpellingStandInChecksStringsAndWraps) {
    NSSpellChecker* checker = NSSpellChecker::sharedSpellChecker();
    NSString* text = NSSTR("teh cat sat on teh mat");
    NSInteger count = 0;
    NSRange first = checker->checkSpellingOfString(text, 0, NSSTR("en"), false, 0, &count);
    EXPECT_EQ(first.location, 0u);
    EXPECT_EQ(first.length, 3u);
    // Starting at 4 passes over the first "teh", so the one at 15 is found.
    NSRange second = checker->checkSpellingOfString(text, 4, NSSTR("en"), false, 0, nullptr);
    EXPECT_EQ(second.location, 15u);
    // Only "mat" remains from 19 on; the same search with wrapping goes back to the "teh" at 0.
    NSRange none = checker->checkSpellingOfString(text, 19, NSSTR("en"), false, 0, nullptr);
    EXPECT_EQ(none.location, NSNotFound);
    NSRange wrapped = checker->checkSpellingOfString(text, 19, NSSTR("en"), true, 0, nullptr);
    EXPECT_EQ(wrapped.location, 0u);
    EXPECT_TRUE(checker->isWordCorrect(NSSTR("dictionary"), NSSTR("en_US")));
    EXPECT_FALSE(checker->isWordCorrect(NSSTR("dictionnary"), NSSTR("en_US")));
    // The text has 22 characters, so a start of 99 is past its end and must answer not found.
    EXPECT_EQ(checker->checkSpellingOfString(text, 99, nullptr, false, 0, nullptr).location, NSNotFound);
}

}  // namespace
