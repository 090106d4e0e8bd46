// The replace-all engine over plain buffers: the four ways, selection tracking, failures.
#include "find/GrepPattern.h"
#include "find/ReplaceAll.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// Runs the replace-all engine on strings in memory and checks the error, the count, the new text
// and where the selection ends up. Replace() is the route to the buffer form: it hands the engine
// its own copy of the range and returns what the call wrote as one Replaced. The parameterised
// table sends its cases through Replace(), and the single tests after it cover a growing output,
// refused parameters, a cancel and the time limit. The last test calls the string form directly,
// because that form returns an object the caller has to release.
struct ReplaceCase {
    const char* name;
    OSType mode;
    bool caseSensitive, entireWord;
    std::u16string search, replacement, text;
    // Offsets count UTF-16 units and the end is excluded: with range 1 to 3, "aaaa" becomes
    // "abba", so units 1 and 2 change and unit 3 stays.
    long rangeStart, rangeEnd, selectionStart, selectionEnd;
    // Compared only when count is not zero; a case without matches leaves it empty.
    std::u16string expected;
    long count, newSelectionStart, newSelectionEnd;
};
// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of ReplaceCase. With it a failing case prints its name instead of a dump of the struct's bytes.
void PrintTo(const ReplaceCase& c, std::ostream* os) { *os << c.name; }

struct Replaced {
    OSErr err;
    long count;
    std::u16string text;
    // The range as the engine left it, with the selection moved to fit the new text.
    ReplaceAllRange range;
};

// The range comes in by value, so the engine updates this copy and the caller's own struct keeps
// its numbers. Callers that want the moved selection read it from the result.
Replaced Replace(const SearchParameters& parameters, RECntx* pattern, std::u16string_view search,
                 std::u16string_view replacement, std::u16string_view text, ReplaceAllRange range,
                 const ReplaceAllProgress& progress = {}) {
    Replaced result{};
    ReplaceBuffer out;
    result.err = ReplaceAllInTextToBuffer(parameters, pattern, &range, text.data(), static_cast<long>(text.size()),
                                          search.data(), static_cast<long>(search.size()), replacement.data(),
                                          static_cast<long>(replacement.size()), progress, &result.count, &out);
    // Characters() can be null when nothing was written. The empty literal stands in for it then,
    // since a string may not be assigned from a null pointer.
    result.text.assign(out.Characters() ? out.Characters() : u"", static_cast<size_t>(out.Count()));
    result.range = range;
    return result;
}

class ReplaceAllTable : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceAllTable, ReplacesEveryMatchInTheRange) {
    const ReplaceCase& c = GetParam();
    SearchParameters parameters;
    parameters.mode = c.mode;
    parameters.caseSensitive = c.caseSensitive;
    parameters.entireWord = c.entireWord;
    RECntx pattern;
    // Only grep cases need a compiled pattern; literal cases pass the untouched one along. ASSERT
    // ends the test at once, so a pattern that failed to compile is not run.
    if (c.mode == kSearchModeGrep) {
        ASSERT_EQ(GrepPatternCompile(c.caseSensitive, false, c.search, &pattern), noErr);
    }
    // The selection fills the first two fields. The range's start goes in twice, followed by its
    // end.
    ReplaceAllRange range{c.selectionStart, c.selectionEnd, c.rangeStart, c.rangeStart, c.rangeEnd};
    Replaced result = Replace(parameters, &pattern, c.search, c.replacement, c.text, range);
    EXPECT_EQ(result.err, noErr);
    EXPECT_EQ(result.count, c.count);
    // With no match the engine leaves the output empty instead of copying the text, so
    // "nothingMatches" expects an empty string and not "abc".
    EXPECT_EQ(result.text, c.count ? c.expected : u"");
    EXPECT_EQ(result.range.selectionStart, c.newSelectionStart);
    EXPECT_EQ(result.range.selectionEnd, c.newSelectionEnd);
}

constexpr OSType L = kSearchModeLiteral, G = kSearchModeGrep;

// In "longerMovesSelection" the second "ab" of "abab" is selected, 2 to 4. The first replacement
// adds one unit and moves the start to 3; the second adds another and puts the end at 6. In
// "grepOnlyInsideTheRange" two matches each lose a unit, so the end goes from 11 to 9.
// "grepEmptyMatches" shows that x* matches before a and before b but not again after b, while a
// lone $ does match at the end of the text.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceAllTable,
    ::testing::Values(
        ReplaceCase{"oneUnitCaseless", L, false, false, u"a", u"b", u"Aaa", 0, 3, 0, 0, u"bbb", 3, 0, 0},
        ReplaceCase{"oneUnitCaseSensitive", L, true, false, u"a", u"b", u"Aaa", 0, 3, 0, 0, u"Abb", 2, 0, 0},
        ReplaceCase{"oneUnitInRangeOnly", L, true, false, u"a", u"b", u"aaaa", 1, 3, 0, 0, u"abba", 2, 0, 0},
        ReplaceCase{"longerMovesSelection", L, true, false, u"ab", u"xyz", u"abab", 0, 4, 2, 4, u"xyzxyz", 2, 3, 6},
        ReplaceCase{"shorterMovesSelection", L, true, false, u"abc", u"x", u"abc-abc", 0, 7, 4, 7, u"x-x", 2, 2, 3},
        ReplaceCase{"deleteEveryMatch", L, true, false, u"ab", u"", u"xabyab", 0, 6, 0, 0, u"xy", 2, 0, 0},
        ReplaceCase{"equalLengthsCaseless", L, false, false, u"ab", u"cd", u"AB-ab-aB", 0, 8, 0, 0, u"cd-cd-cd", 3, 0,
                    0},
        ReplaceCase{"equalLengthsKeepRestOfText", L, true, false, u"ab", u"cd", u"abab", 2, 4, 0, 0, u"abcd", 1, 0,
                    0},
        ReplaceCase{"wholeWordsOnly", L, true, true, u"cat", u"dog", u"cat concat cat", 0, 14, 0, 0,
                    u"dog concat dog", 2, 0, 0},
        ReplaceCase{"nothingMatches", L, true, false, u"zz", u"y", u"abc", 0, 3, 1, 2, u"", 0, 1, 2},
        ReplaceCase{"grepEmptyMatches", G, true, false, u"x*", u"-", u"ab", 0, 2, 0, 0, u"-a-b", 2, 0, 0},
        ReplaceCase{"grepMatchAtTextEnd", G, true, false, u"c$", u"C", u"abc", 0, 3, 0, 0, u"abC", 1, 0, 0},
        ReplaceCase{"grepEndOfText", G, true, false, u"$", u"!", u"ab", 0, 2, 0, 0, u"ab!", 1, 0, 0},
        ReplaceCase{"grepGroupsAndCase", G, true, false, u"(\\w)(\\w*)", u"\\u\\1\\L\\2", u"hELLO wORLD", 0, 11, 0,
                    0, u"Hello World", 2, 0, 0},
        ReplaceCase{"grepNamedGroups", G, true, false, u"(?<k>\\w+)=(?<v>\\w+)", u"\\P<v>=\\P<k>", u"a=1 b=2", 0, 7,
                    0, 0, u"1=a 2=b", 2, 0, 0},
        ReplaceCase{"grepDoesNotCrossRangeEnd", G, true, false, u"b+", u"B", u"abbbb", 0, 3, 0, 0, u"aBbb", 1, 0, 0},
        ReplaceCase{"grepOnlyInsideTheRange", G, true, false, u"ab", u"X", u"ab ab ab ab", 2, 8, 0, 11,
                    u"ab X X ab", 2, 0, 9},
        ReplaceCase{"longerOnlyInsideTheRange", L, true, false, u"ab", u"xyz", u"ab-ab-ab", 1, 8, 0, 8, u"ab-xyz-xyz",
                    2, 0, 10},
        ReplaceCase{"grepLineStarts", G, true, false, u"^", u"> ", u"a\nb\n", 0, 4, 2, 2, u"> a\n> b\n", 2, 4, 4},
        ReplaceCase{"grepLineEnds", G, true, false, u"$", u";", u"a\n\nb", 0, 4, 0, 4, u"a;\n;\nb;", 3, 0, 6},
        ReplaceCase{"grepLineBreaksJoined", G, true, false, u"\n+", u" \\n", u"a\n\n\nb\n", 0, 6, 0, 0,
                    u"a \nb \n", 2, 0, 0},
        ReplaceCase{"grepEmptyAndNonEmpty", G, true, false, u"\\w*", u"<&>", u"ab cd", 0, 5, 0, 0,
                    u"<ab><> <cd>", 3, 0, 0},
        ReplaceCase{"grepCaseChanges", G, true, false, u"(\\w+) (\\w+)", u"\\U\\1\\E-\\l\\2",
                    u"abc DEF ghi JKL", 0, 15, 0, 0, u"ABC-dEF GHI-jKL", 2, 0, 0},
        ReplaceCase{"grepNamedGroupCaseAndHex", G, true, false, u"(?<w>[a-z]+)", u"\\u\\P<w>\\x21", u"hi there", 0,
                    8, 0, 0, u"Hi! There!", 2, 0, 0},
        ReplaceCase{"grepCaselessNonASCII", G, false, false, u"\u00e9+", u"E", u"x\u00e9\u00c9e", 0, 4, 0, 0,
                    u"xEe", 1, 0, 0},
        ReplaceCase{"grepMissingGroupGivesNothing", G, true, false, u"a(x)?", u"[\\1]", u"aax", 0, 3, 0, 0,
                    u"[][x]", 2, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Results far longer than the output buffer's first room, against the same
// replacement made one match at a time by hand.
TEST(ReplaceAll, LongResultsGrowTheBufferAndMatchAReplacementByHand) {
    // 100000 pieces of three units. Piece 0 and each seventh after it end in a line feed and
    // cannot match, which is 14286 pieces, or (100000 + 6) / 7 rounded down. That leaves 85714
    // matches.
    std::u16string text;
    for (int i = 0; i < 100000; ++i)
        text += i % 7 ? u"ab-" : u"ab\n";
    // Both ways of searching must give the same text. The grep replacement builds its two hyphens
    // from the captured one.
    for (const bool grep : {false, true}) {
        SearchParameters parameters;
        parameters.mode = grep ? kSearchModeGrep : kSearchModeLiteral;
        parameters.caseSensitive = true;
        const std::u16string search = grep ? u"b(-)" : u"b-", replacement = grep ? u"BB\\1\\1" : u"BB--";
        RECntx pattern;
        if (grep) {
            ASSERT_EQ(GrepPatternCompile(true, false, search, &pattern), noErr);
        }
        std::u16string expected;
        // Steps by three because the pieces are three units long. A match turns "ab-" into
        // "aBB--", two units more, so the result has 300000 + 2 * 85714 = 471428 units.
        for (size_t at = 0; at < text.size(); at += 3)
            expected += text.compare(at, 3, u"ab-") == 0 ? u"aBB--" : u"ab\n";
        const long length = static_cast<long>(text.size());
        Replaced result = Replace(parameters, &pattern, search, replacement, text, {0, 0, 0, 0, length});
        EXPECT_EQ(result.err, noErr);
        EXPECT_EQ(result.count, 100000 - (100000 + 6) / 7);
        // Compared as a bool, since EXPECT_EQ would print both huge strings on a failure.
        EXPECT_TRUE(result.text == expected);
    }
}

TEST(ReplaceAll, WrapAroundOrBackwardsIsParamErr) {
    SearchParameters parameters;
    parameters.wrapAround = true;
    EXPECT_EQ(Replace(parameters, nullptr, u"a", u"b", u"aaa", {0, 0, 0, 0, 3}).err, paramErr);
    // Cleared first, so that the second refusal can come from backwards alone.
    parameters.wrapAround = false;
    parameters.backwards = true;
    EXPECT_EQ(Replace(parameters, nullptr, u"a", u"b", u"aaa", {0, 0, 0, 0, 3}).err, paramErr);
}

TEST(ReplaceAll, ACancelPartWayLeavesNothing) {
    SearchParameters parameters;
    parameters.caseSensitive = true;
    const ReplaceAllRange range{1, 1, 0, 0, 8};
    // "ab" is as long as its replacement and "abc" is longer, so both an equal-length and a
    // shrinking replacement are cancelled. The text holds three of the first and two of the
    // second.
    for (std::u16string search : {u"ab", u"abc"}) {
        // The callback gets the running count, and an error it returns stops the run: the first
        // replacement passes and the second is refused.
        const auto cancelAtSecond = [](long count) { return count >= 2 ? userCanceledErr : noErr; };
        Replaced result = Replace(parameters, nullptr, search, u"xy", u"abcabcab", range, cancelAtSecond);
        EXPECT_EQ(result.err, userCanceledErr);
        EXPECT_EQ(result.count, 0);
        EXPECT_TRUE(result.text.empty());
        // The selection is still where it began, although one replacement had been made before the
        // cancel.
        EXPECT_EQ(result.range.selectionStart, 1);
    }
}

TEST(ReplaceAll, CatastrophicPatternStopsAtTheTimeLimitWithNothingReplaced) {
    RECntx pattern;
    // The nested stars can split a run of a's in exponentially many ways, and without a b in the
    // text each of them fails, so matching runs into the limit.
    ASSERT_EQ(GrepPatternCompile(true, false, u"(a*)*b", &pattern), noErr);
    SearchParameters parameters;
    parameters.mode = kSearchModeGrep;
    parameters.timeLimitMs = 20;  // before PCRE's own match limit stops it
    const std::u16string text(100000, u'a');
    Replaced result = Replace(parameters, &pattern, u"(a*)*b", u"x", text, {0, 0, 0, 0, 100000});
    EXPECT_EQ(result.err, kGrepTimeLimitErr);
    EXPECT_EQ(result.count, 0);
    EXPECT_TRUE(result.text.empty());
}

TEST(ReplaceAll, StringFormIsNullWhenNothingChanged) {
    SearchParameters parameters;
    ReplaceAllRange range{0, 0, 0, 0, 3};
    // Both start at values the call should not leave, so the checks below show that it writes them
    // even when it returns null.
    long count = -1;
    OSErr err = 1;
    const std::u16string text = u"abc";
    EXPECT_EQ(ReplaceAllInTextToString(parameters, nullptr, &range, text.data(), 3, u"z", 1, u"y", 1, {}, &count,
                                       &err),
              nullptr);
    EXPECT_EQ(err, noErr);
    EXPECT_EQ(count, 0);
    // A string that is not null belongs to the caller, hence the CFRelease after the comparison.
    CFStringRef replaced =
        ReplaceAllInTextToString(parameters, nullptr, &range, text.data(), 3, u"b", 1, u"yy", 2, {}, &count, &err);
    EXPECT_TRUE(CFEqual(replaced, CFSTR("ayyc")));
    CFRelease(replaced);
}

}  // namespace
