// The grep pattern engine over real PCRE: matching, captures, templates, limits.
#include "find/GrepPattern.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>

namespace {

// Compiles in the constructor and keeps the status for the test to check. The record also holds
// the captures of the last successful match, which is why Match and Expansion take the same object
// by reference and have to be called in that order.
struct Compiled {
    explicit Compiled(std::u16string_view pattern, bool caseSensitive = true, bool anchored = false) {
        status = GrepPatternCompile(caseSensitive, anchored, pattern, &record);
    }
    RECntx record;
    OSStatus status;
};

struct Found {
    OSStatus status;
    long start, end;
};

// Offsets and lengths count UTF-16 units. The result starts zeroed, so start and end have a value
// even when the engine sets none. Expansion is given no text later, so the text passed here should
// outlive any expansion of its captures; the callers use literals or test parameters.
Found Match(Compiled& pattern, std::u16string_view text, long from, bool backwards = false, bool entireWord = false,
            const std::atomic<bool>* cancel = nullptr, std::uint32_t limit = 0) {
    Found found{};
    found.status = GrepPatternMatch(&pattern.record, backwards, entireWord, text.data(), from,
                                    static_cast<long>(text.size()), &found.start, &found.end, cancel, limit);
    return found;
}

// Asks for the length first, makes a buffer of that size and expands into it. The expansion stops
// at the capacity, so a length that is too small shows up as cut text; one that is too large is
// trimmed by the resize. Each template test thus checks that the two calls agree.
std::u16string Expansion(Compiled& pattern, std::u16string_view replacement) {
    RECntx templ;
    GrepPatternInitLiteral(replacement, &templ);
    std::u16string out(static_cast<size_t>(GrepPatternGetReplacementLength(&pattern.record, &templ)), u'\0');
    const auto written = GrepPatternExpandReplacement(&pattern.record, &templ, out.data(),
                                                      static_cast<std::uint32_t>(out.size()));
    out.resize(written);
    return out;
}

// One row of the match tables. The range is half open: "a" found at unit 3 of "xaxa" is start 3,
// end 4. Rows that expect a failure carry 0, 0, which is not compared.
struct MatchCase {
    // Also used as the generated test's name, so it must be unique within its suite and hold only
    // letters, digits and underscores.
    const char* name;
    std::u16string pattern, text;
    long from;
    bool backwards, entireWord, caseSensitive, anchored;
    OSStatus status;
    long start, end;
};
// GoogleTest finds this by the type's namespace and prints the name in place of the raw bytes of
// the row, so it has to stay beside the type.
void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.name; }

class GrepMatchTable : public ::testing::TestWithParam<MatchCase> {};

TEST_P(GrepMatchTable, FindsTheExpectedRange) {
    const MatchCase& c = GetParam();
    Compiled pattern(c.pattern, c.caseSensitive, c.anchored);
    ASSERT_EQ(pattern.status, noErr);
    Found found = Match(pattern, c.text, c.from, c.backwards, c.entireWord);
    EXPECT_EQ(found.status, c.status);
    // The range means something only for a match; on a failure the status alone is checked.
    if (c.status == noErr) {
        EXPECT_EQ(found.start, c.start);
        EXPECT_EQ(found.end, c.end);
    }
}

// Searching backwards finds the nearest match that starts before the offset: from 3 in "xaxa" the
// "a" at 3 itself is passed over and the one at 1 is found, and from 0 nothing can match. An empty
// match follows the same rule, so "x*" from 3 in "abc" gives 2, 2. Forwards, an offset equal to
// the length is valid and can match "$", while one beyond it is an error and not a plain miss.
// Anchored patterns are tied to the start offset, not to the text start.
INSTANTIATE_TEST_SUITE_P(
    Cases, GrepMatchTable,
    ::testing::Values(
        MatchCase{"forward", u"a", u"xaxa", 2, false, false, true, false, noErr, 3, 4},
        MatchCase{"backward", u"a", u"xaxa", 3, true, false, true, false, noErr, 1, 2},
        MatchCase{"backwardFromZero", u"a", u"xaxa", 0, true, false, true, false, kGrepNoMatchErr, 0, 0},
        MatchCase{"backwardEmptyMatches", u"x*", u"abc", 3, true, false, true, false, noErr, 2, 2},
        MatchCase{"caseless", u"ABC", u"xabc", 0, false, false, false, false, noErr, 1, 4},
        MatchCase{"caseSensitiveMisses", u"ABC", u"xabc", 0, false, false, true, false, kGrepNoMatchErr, 0, 0},
        MatchCase{"anchoredAtStartOffset", u"abc", u"xabc", 0, false, false, true, true, kGrepNoMatchErr, 0, 0},
        MatchCase{"anchoredFromOffset", u"abc", u"xabc", 1, false, false, true, true, noErr, 1, 4},
        MatchCase{"unicodeWord", u"\\w+", u" \u00e9t\u00e9 ", 0, false, false, true, false, noErr, 1, 4},
        MatchCase{"surrogatePairIsTwo", u"^..$", u"\U0001F600", 0, false, false, true, false, noErr, 0, 2},
        MatchCase{"dotStopsAtCR", u"a.b", u"a\rb", 0, false, false, true, false, kGrepNoMatchErr, 0, 0},
        MatchCase{"dotStopsAtLF", u"a.b", u"a\nb", 0, false, false, true, false, kGrepNoMatchErr, 0, 0},
        MatchCase{"entireWord", u"cat", u"concat cat", 0, false, true, true, false, noErr, 7, 10},
        MatchCase{"underscoreIsWord", u"cat", u"cat_s", 0, false, true, true, false, kGrepNoMatchErr, 0, 0},
        MatchCase{"matchAtTextEnd", u"end$", u"the end", 0, false, false, true, false, noErr, 4, 7},
        MatchCase{"emptyMatchAtTextEnd", u"$", u"ab", 2, false, false, true, false, noErr, 2, 2},
        MatchCase{"beyondLengthIsBadOffset", u"a", u"ab", 5, false, false, true, false,
                  kGrepExecErrBase + 24, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Caseless patterns fold non-ASCII letters as the literal find does; the
// pattern's own case settings and the one-unit matching stay as they are.
INSTANTIATE_TEST_SUITE_P(
    CaseFolding, GrepMatchTable,
    ::testing::Values(
        MatchCase{"omega", u"\u03a9", u"x\u03c9", 0, false, false, false, false, noErr, 1, 2},
        MatchCase{"lowerOmegaFindsUpper", u"\u03c9", u"x\u03a9", 0, false, false, false, false, noErr, 1, 2},
        MatchCase{"cafe", u"CAF\u00c9", u"un CAF\u00e9", 0, false, false, false, false, noErr, 3, 7},
        MatchCase{"caseSensitiveKeepsAccents", u"\u00c9", u"\u00e9", 0, false, false, true, false,
                  kGrepNoMatchErr, 0, 0},
        MatchCase{"finalSigma", u"\u03c3", u"\u03c2", 0, false, false, false, false, noErr, 0, 1},
        MatchCase{"quantified", u"\u00c9{2}", u"x\u00e9\u00c9", 0, false, false, false, false, noErr, 1, 3},
        MatchCase{"escaped", u"\\\u00c9", u"\u00e9", 0, false, false, false, false, noErr, 0, 1},
        MatchCase{"quoted", u"\\QCAF\u00c9.\\E", u"caf\u00e9.", 0, false, false, false, false, noErr, 0, 5},
        MatchCase{"quotedDotIsLiteral", u"\\QCAF\u00c9.\\E", u"caf\u00e9!", 0, false, false, false, false,
                  kGrepNoMatchErr, 0, 0},
        MatchCase{"classMember", u"[x\u00c9]", u"\u00e9", 0, false, false, false, false, noErr, 0, 1},
        MatchCase{"negatedClass", u"[^\u00e9]", u"\u00c9", 0, false, false, false, false, kGrepNoMatchErr, 0, 0},
        MatchCase{"classRange", u"[\u00e0-\u00fe]+", u"\u00c0\u00c9\u00de", 0, false, false, false, false, noErr, 0,
                  3},
        MatchCase{"classRangeByEscapes", u"[\\x{3b1}-\\x{3c9}]+", u"\u0391\u03a9", 0, false, false, false, false,
                  noErr, 0, 2},
        MatchCase{"hexEscape", u"\\x{3a9}+", u"\u03c9\u03a9", 0, false, false, false, false, noErr, 0, 2},
        MatchCase{"quotedInClass", u"[\\Q\u00e9]\\E]+", u"]\u00c9", 0, false, false, false, false, noErr, 0, 2},
        MatchCase{"afterAVerb", u"(*UCP)\u00e9", u"\u00c9", 0, false, false, false, false, noErr, 0, 1},
        MatchCase{"closingBracketFirst", u"[]\u00e9]+", u"]\u00c9", 0, false, false, false, false, noErr, 0, 2},
        MatchCase{"posixClassInside", u"[[:digit:]\u00e9]+", u"\u00c91", 0, false, false, false, false, noErr, 0, 2},
        MatchCase{"optionTurnedOff", u"(?-i)\u00c9", u"\u00e9", 0, false, false, false, false, kGrepNoMatchErr, 0,
                  0},
        MatchCase{"optionOffInItsGroupOnly", u"(?-i:\u00c9)\u00e9", u"\u00c9\u00c9", 0, false, false, false, false,
                  noErr, 0, 2},
        MatchCase{"optionTurnedOn", u"(?i)\u03c9", u"\u03a9", 0, false, false, true, false, noErr, 0, 1},
        MatchCase{"extendedComment", u"(?x)(?-i:a # (\n)\u00e9", u"a\u00c9", 0, false, false, false, false, noErr,
                  0, 2},
        MatchCase{"entireWordFolded", u"\u00e9t\u00e9", u"l'\u00c9T\u00c9", 0, false, true, false, false, noErr, 2,
                  5},
        MatchCase{"backwardFolded", u"\u03c9", u"\u03a9x\u03a9", 3, true, false, false, false, noErr, 2, 3},
        MatchCase{"caselessSurrogatePairIsTwo", u"^..$", u"\U0001F600", 0, false, false, false, false, noErr, 0, 2},
        MatchCase{"loneSurrogateBeforeMatch", u"\u00e9", u"\xD800\u00c9", 0, false, false, false, false, noErr, 1,
                  2},
        MatchCase{"dotMatchesLoneSurrogate", u"\u00e9.b", u"\u00c9\xDC00" u"B", 0, false, false, false, false, noErr, 0,
                  3},
        MatchCase{"loneSurrogateAtEnd", u"\u03a9\\W", u"\u03c9\xD83D", 0, false, false, false, false, noErr, 0, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// Errors in a folded pattern must be placed in the pattern the caller passed. That has three
// units, so the missing bracket is reported at 3, its end, however the folding treats the two
// accented letters.
TEST(GrepPattern, FoldedPatternReportsErrorsAtTheOriginalOffset) {
    RECntx record;
    // Starts at a value no error position has, so a reporter that is not called is noticed.
    int offset = -1;
    OSStatus status = GrepPatternCompileWithReporter(false, false, u"\u00e9\u00e9(", &record,
                                                     [&](OSStatus, int o, const char*) { offset = o; });
    EXPECT_EQ(status, kGrepCompileErrBase + 14);  // missing )
    EXPECT_EQ(offset, 3);
}

// Folding must neither add groups nor shift their numbers or names: the named group stays 1 and
// the plain one 2.
TEST(GrepPattern, FoldedPatternKeepsItsGroups) {
    Compiled named(u"(?<word>\u00c9+)(\u03a9)", false);
    ASSERT_EQ(named.status, noErr);
    EXPECT_EQ(GrepPatternGetNamedSubpatternNumber(&named.record, u"word"), 1);
    Found found = Match(named, u"-\u00e9\u00c9\u03c9", 0);
    ASSERT_EQ(found.status, noErr);
    EXPECT_EQ(found.start, 1);
    EXPECT_EQ(found.end, 4);
    // The captures give the letters as the text has them, not as the pattern writes them: group 2
    // is the small omega, group 1 the small and the capital accented e.
    EXPECT_EQ(Expansion(named, u"\\2\\1"), u"\u03c9\u00e9\u00c9");
}

TEST(GrepPattern, InvalidPatternReportsItsOffsetAndMessage) {
    RECntx record;
    OSStatus reported = 0;
    int offset = -1;
    std::string message;
    OSStatus status = GrepPatternCompileWithReporter(true, false, u"ab(c", &record,
                                                     [&](OSStatus s, int o, const char* m) {
                                                         reported = s;
                                                         offset = o;
                                                         message = m;
                                                     });
    EXPECT_EQ(status, kGrepCompileErrBase + 14);  // missing )
    EXPECT_EQ(reported, status);
    // The pattern has four units and the bracket is missed only when all are read, so the offset
    // is 4.
    EXPECT_EQ(offset, 4);
    EXPECT_FALSE(message.empty());
    EXPECT_FALSE(record.IsCompiled());
    long s, e;
    // A record whose compilation failed can still be passed to a match, which refuses it with
    // paramErr and not with an engine status.
    EXPECT_EQ(GrepPatternMatch(&record, false, false, u"abc", 0, 3, &s, &e, nullptr, 0), paramErr);
}

TEST(GrepPattern, NamedGroupsHaveTheirNumbers) {
    // Both ways of naming a group share one numbering, from left to right.
    Compiled named(u"(?<year>\\d+)-(?P<month>\\d+)");
    EXPECT_EQ(GrepPatternGetNamedSubpatternNumber(&named.record, u"year"), 1);
    EXPECT_EQ(GrepPatternGetNamedSubpatternNumber(&named.record, u"month"), 2);
    EXPECT_EQ(GrepPatternGetNamedSubpatternNumber(&named.record, u"day"), -1);
    Compiled plain(u"(\\d+)");
    // A pattern without any names answers -1, just like an unknown name in one that has them.
    EXPECT_EQ(GrepPatternGetNamedSubpatternNumber(&plain.record, u"year"), -1);
}

// Subpattern ranges are relative to the start of the match, not of the text, so they can be
// negative or reach past the end of the match when the group sits in a lookaround.
TEST(GrepPattern, GroupsOutsideTheMatchKeepTheirRanges) {
    Compiled behind(u"(?<=(ab))c");
    Found found = Match(behind, u"abc", 0);
    ASSERT_EQ(found.status, noErr);
    EXPECT_EQ(found.start, 2);
    long range[2];
    EXPECT_TRUE(GrepPatternGetSubpatternRange(&behind.record, 1, range));
    // The match is the "c" at 2 and the group covers 0 to 2 in the text; less 2, that is -2 to 0.
    EXPECT_EQ(range[0], -2);
    EXPECT_EQ(range[1], 0);
    EXPECT_EQ(Expansion(behind, u"[\\1]"), u"[ab]");
    const std::u16string text = u"abc";
    // The pointer is to the start of the match and 1 is the match's length. Since the group lies
    // two units before that, the pointer has to be into the whole text and not to a copy of the
    // match alone.
    EXPECT_TRUE(CFEqual(GrepPatternCopySubpatternString(&behind.record, text.data() + 2, 1), CFSTR("ab")));

    Compiled ahead(u"a(?=(bc))");
    found = Match(ahead, u"abc", 0);
    ASSERT_EQ(found.status, noErr);
    // The match is only "a", units 0 to 1; the group in the lookahead is 1 to 3 and so begins
    // where the match ends.
    EXPECT_EQ(found.end, 1);
    EXPECT_TRUE(GrepPatternGetSubpatternRange(&ahead.record, 1, range));
    EXPECT_EQ(range[0], 1);
    EXPECT_EQ(range[1], 3);
    EXPECT_EQ(Expansion(ahead, u"\\1"), u"bc");
    // The pattern has one group, so 2 is the first number out of range; a negative number is
    // refused as well.
    EXPECT_FALSE(GrepPatternGetSubpatternRange(&ahead.record, 2, range));
    EXPECT_FALSE(GrepPatternGetSubpatternRange(&ahead.record, -1, range));
}

// Group 2 takes no part in the match and adds nothing, so the result is "a" and "c", length 2. The
// whole match is not counted as a group here; with it the length would be 4.
TEST(GrepPattern, SubpatternTextJoinsGroupsOneToN) {
    Compiled pattern(u"(a)(x)?(c)");
    ASSERT_EQ(Match(pattern, u"-ac-", 0).status, noErr);
    EXPECT_EQ(GrepPatternGetSubpatternTextLength(&pattern.record), 2);
    UniChar buffer[4] = {};
    // The return value is the number of units written, which can be less than the capacity of 4.
    EXPECT_EQ(GrepPatternCopySubpatternText(&pattern.record, buffer, 4), 2u);
    EXPECT_EQ(std::u16string(buffer, 2), u"ac");
}

struct TemplateCase {
    const char* name;
    std::u16string pattern, text, replacement, expected;
};
void PrintTo(const TemplateCase& c, std::ostream* os) { *os << c.name; }

class GrepTemplateTable : public ::testing::TestWithParam<TemplateCase> {};

TEST_P(GrepTemplateTable, ExpandsAgainstTheMatch) {
    const TemplateCase& c = GetParam();
    Compiled pattern(c.pattern);
    // The match has to come first, as the expansion takes its groups from the record.
    ASSERT_EQ(Match(pattern, c.text, 0).status, noErr);
    EXPECT_EQ(Expansion(pattern, c.replacement), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GrepTemplateTable,
    ::testing::Values(
        TemplateCase{"upperOnceThenGroup", u"(abc)", u"abc", u"\\u\\1-&", u"Abc-abc"},
        TemplateCase{"upperUntilE", u"(abc)", u"abc", u"\\Uab\\Ecd", u"ABcd"},
        TemplateCase{"lowerAll", u"(ABC)", u"ABC", u"\\L&!", u"abc!"},
        TemplateCase{"lowerOnce", u"(ABC)", u"ABC", u"\\l\\1", u"aBC"},
        TemplateCase{"onceSkipsEmptyGroup", u"(x?)(bc)", u"bc", u"\\u\\1\\2", u"Bc"},
        TemplateCase{"groupZero", u"b+", u"abbc", u"<\\0>", u"<bb>"},
        TemplateCase{"allTenDigits", u"(1)(2)(3)(4)(5)(6)(7)(8)(9)", u"123456789",
                     u"\\9\\8\\7\\6\\5\\4\\3\\2\\1\\0", u"987654321123456789"},
        TemplateCase{"twoDigitGroupIsOne", u"(a)(b)(c)", u"abc", u"[\\12]", u"[]"},
        TemplateCase{"unsetGroupIsEmpty", u"(a)|(b)", u"a", u"[\\2]", u"[]"},
        TemplateCase{"namedGroup", u"(?<w>\\w+)", u"word", u"<\\P<w>|\\p<w>>", u"<word|word>"},
        TemplateCase{"unknownName", u"(?<w>\\w+)", u"word", u"[\\P<v>]", u"[]"},
        TemplateCase{"unclosedName", u"(?<w>\\w+)", u"word", u"\\P<w", u"P<w"},
        TemplateCase{"pWithoutBracket", u"a", u"a", u"\\Px", u"x"},
        TemplateCase{"hexOne", u"a", u"a", u"\\x41", u"A"},
        TemplateCase{"hexBraces", u"a", u"a", u"\\x{263A}", u"\u263A"},
        TemplateCase{"hexNotHex", u"a", u"a", u"\\xg", u"g"},
        TemplateCase{"hexBadBraces", u"a", u"a", u"\\x{4g}", u"x{4g}"},
        TemplateCase{"controls", u"a", u"a", u"\\t\\n\\r\\f", u"\t\n\n\f"},
        TemplateCase{"caseSkipsEscapes", u"a", u"a", u"\\U\\x61\\\\b", u"a\\B"},
        TemplateCase{"otherEscaped", u"a", u"a", u"\\U\\q&", u"QA"},
        TemplateCase{"trailingBackslash", u"a", u"a", u"&\\", u"a\\"}),
    [](const auto& info) { return std::string(info.param.name); });

// "&&" would need six units, twice "abc". With room for four the expansion writes four and returns
// that count; it does not report the full length or fail.
TEST(GrepPattern, ExpansionStopsAtTheCapacity) {
    Compiled pattern(u"abc");
    ASSERT_EQ(Match(pattern, u"abc", 0).status, noErr);
    RECntx templ;
    GrepPatternInitLiteral(u"&&", &templ);
    UniChar buffer[4];
    EXPECT_EQ(GrepPatternExpandReplacement(&pattern.record, &templ, buffer, 4), 4u);
    // A null buffer takes nothing, whatever capacity is given with it.
    EXPECT_EQ(GrepPatternExpandReplacement(&pattern.record, &templ, nullptr, 4), 0u);
    // The string form is not bound by a caller's buffer, so here all six units arrive.
    EXPECT_TRUE(CFEqual(GrepPatternCopyReplacementString(&pattern.record, &templ), CFSTR("abcabc")));
}

// A match that fails leaves the record's captures alone, so a replacement for the last hit can
// still be expanded after a search for the next one has found nothing.
TEST(GrepPattern, FailedMatchKeepsThePreviousCaptures) {
    Compiled pattern(u"(b)");
    ASSERT_EQ(Match(pattern, u"ab", 0).status, noErr);
    EXPECT_EQ(Match(pattern, u"xx", 0).status, kGrepNoMatchErr);
    EXPECT_EQ(Expansion(pattern, u"\\1"), u"b");
}

TEST(GrepPattern, CancelFlagAlreadySetStopsAtOnce) {
    Compiled pattern(u"a");
    std::atomic<bool> cancel{true};
    // The text would match at its first unit, so this status shows that the flag is looked at
    // before a match is returned.
    EXPECT_EQ(Match(pattern, u"aaa", 0, false, false, &cancel).status, userCanceledErr);
}

// The limits are short: PCRE's own match limit stops this pattern after some
// 150 ms of matching, with its own status. The clock is read only every so
// many callouts, and the limit must still end the match, whichever way it runs.
struct RunawayCase {
    const char* name;
    bool backwards, entireWord;
    // In milliseconds. It must stay well under the time in which PCRE's own match limit ends the
    // pattern, or the status would be a different one.
    std::uint32_t limitMs;
};
void PrintTo(const RunawayCase& c, std::ostream* os) { *os << c.name; }

class RunawayPattern : public ::testing::TestWithParam<RunawayCase> {};

TEST_P(RunawayPattern, StopsAtItsTimeLimit) {
    const RunawayCase& c = GetParam();
    // The text has no "b", and the nested stars can divide the run of "a" in a huge number of
    // ways, so the engine keeps backtracking without ever succeeding.
    Compiled pattern(u"(a*)*b");
    ASSERT_EQ(pattern.status, noErr);
    const std::u16string text(100000, u'a');
    // Backwards, the search has to begin at the end: from 0 there is nothing before the offset and
    // it would end at once with no match.
    const Found found = Match(pattern, text, c.backwards ? text.size() : 0, c.backwards, c.entireWord, nullptr,
                              c.limitMs);
    EXPECT_EQ(found.status, kGrepTimeLimitErr);
}

INSTANTIATE_TEST_SUITE_P(Limits, RunawayPattern,
                         ::testing::Values(RunawayCase{"forwards", false, false, 20},
                                           RunawayCase{"backwards", true, false, 20},
                                           RunawayCase{"entireWord", false, true, 20},
                                           RunawayCase{"oneMillisecond", false, false, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// No time limit is given, so only the flag can lead to userCanceledErr. The wait of 50 ms lets the
// match get under way first, yet is short of the time after which PCRE would give up by itself.
TEST(GrepPattern, AnotherThreadCancelsARunningMatch) {
    Compiled pattern(u"(a*)*b");
    const std::u16string text(100000, u'a');
    std::atomic<bool> cancel{false};
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        cancel = true;
    });
    // This expectation must not be a fatal one: returning here would skip the join, and destroying
    // a thread that is still joinable ends the program.
    EXPECT_EQ(Match(pattern, text, 0, false, false, &cancel).status, userCanceledErr);
    canceller.join();
}

}  // namespace
