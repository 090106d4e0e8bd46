// Search parameters: literal and grep matching from a position, the options record.
#include "find/GrepPattern.h"
#include "find/SearchParameters.h"
#include "foundation/ObjectRef.h"
#include "scripting/CAERecord.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// One search: offsets count UTF-16 units, from is where it starts, and start and end give the
// expected match with end one past its last unit. They are not looked at when found is false.
struct FindCase {
    const char* name;
    std::u16string target, text;
    long from;
    bool backwards, entireWord, caseSensitive;
    bool found;
    long start, end;
};
// Found by the test library through the type's namespace, so a failing case is shown by its name
// and not as raw bytes.
void PrintTo(const FindCase& c, std::ostream* os) { *os << c.name; }

class LiteralFindTable : public ::testing::TestWithParam<FindCase> {};

TEST_P(LiteralFindTable, FindsTheExpectedRange) {
    const FindCase& c = GetParam();
    SearchParameters parameters;
    parameters.backwards = c.backwards;
    parameters.entireWord = c.entireWord;
    parameters.caseSensitive = c.caseSensitive;
    // position goes in as the starting offset and comes out as the start of the match; end is an
    // output.
    long position = c.from, end = -1;
    // Starts as a value other than noErr, so the check below proves that FindMatch sets it, also
    // when it finds nothing.
    OSErr err = 1;
    const bool found = parameters.FindMatch(nullptr, c.text.data(), static_cast<long>(c.text.size()),
                                            c.target.data(), static_cast<long>(c.target.size()), &position, &end,
                                            &err);
    EXPECT_EQ(err, noErr);
    ASSERT_EQ(found, c.found);
    if (found) {
        EXPECT_EQ(position, c.start);
        EXPECT_EQ(end, c.end);
    }
}

// Backwards, from limits where a match may end. In "ab a" from 3, the last "a" ends at 4 and is
// out of reach, and the first is followed by "b", so a whole word search fails; from 4 it finds 3
// to 4. In "this is" from 4, the one "is" in reach is inside "this". Forwards, a start at or past
// the end finds nothing; backwards, a start past the end counts as the end, and a negative one
// finds nothing. None of these is an error.
INSTANTIATE_TEST_SUITE_P(
    Cases, LiteralFindTable,
    ::testing::Values(
        FindCase{"caseless", u"Foo", u"a FOO b", 0, false, false, false, true, 2, 5},
        FindCase{"caseSensitiveMisses", u"Foo", u"a FOO b", 0, false, false, true, false, 0, 0},
        FindCase{"caselessNonAscii", u"\u00e9t\u00e9", u"L'\u00c9T\u00c9", 0, false, false, false, true, 2, 5},
        FindCase{"wholeWordSkipsInsideWord", u"is", u"this is", 0, false, true, true, true, 5, 7},
        FindCase{"wholeWordBackwards", u"is", u"this is", 7, true, true, true, true, 5, 7},
        FindCase{"wholeWordBackwardsBefore", u"is", u"this is", 4, true, true, true, false, 0, 0},
        FindCase{"oneUnitBackwardsWhole", u"a", u"ab a", 4, true, true, true, true, 3, 4},
        FindCase{"oneUnitBackwardsNotWhole", u"a", u"ab a", 3, true, true, true, false, 0, 0},
        FindCase{"fromTextEnd", u"a", u"aa", 2, false, false, true, false, 0, 0},
        FindCase{"beyondTextEnd", u"a", u"aa", 3, false, false, true, false, 0, 0},
        FindCase{"backwardsNegative", u"a", u"aa", -1, true, false, true, false, 0, 0},
        FindCase{"matchAtTextEnd", u"end", u"the end", 0, false, false, true, true, 4, 7},
        FindCase{"backwardsFromBeyondEnd", u"a", u"xa", 9, true, false, true, true, 1, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SearchParameters, GrepModeUsesTheCompiledPattern) {
    RECntx pattern;
    ASSERT_EQ(GrepPatternCompile(true, false, u"c[a-z]t", &pattern), noErr);
    SearchParameters parameters;
    parameters.mode = kSearchModeGrep;
    parameters.entireWord = true;
    // "cat" matches the pattern at 3 to 6 but is the tail of "concat", so the whole word option
    // passes over it and "cot" at 7 to 10 is found.
    const std::u16string text = u"concat cot";
    long position = 0, end = 0;
    OSErr err = 1;
    // In grep mode the target may be null with length 0, since the compiled pattern says what to
    // look for.
    EXPECT_TRUE(parameters.FindMatch(&pattern, text.data(), 10, nullptr, 0, &position, &end, &err));
    EXPECT_EQ(position, 7);
    EXPECT_EQ(end, 10);
    // Starting inside "cot" leaves "ot", which cannot match. Finding nothing gives false with
    // noErr, which callers must tell from false with an error.
    position = 8;
    EXPECT_FALSE(parameters.FindMatch(&pattern, text.data(), 10, nullptr, 0, &position, &end, &err));
    EXPECT_EQ(err, noErr);
    std::atomic<bool> cancel{true};
    parameters.cancelFlag = &cancel;
    // Back to where a match was found before, so the false below can come from the cancel flag
    // alone.
    position = 0;
    EXPECT_FALSE(parameters.FindMatch(&pattern, text.data(), 10, nullptr, 0, &position, &end, &err));
    EXPECT_EQ(err, userCanceledErr);
}

TEST(SearchParameters, NoModeAndBadLiteralTargetsAreParamErr) {
    // New parameters are in literal mode, which is why the search for "c" below works without
    // setting one.
    SearchParameters parameters;
    const std::u16string text = u"abc";
    long position = 0, end = 0;
    OSErr err = 0;
    // An empty target is refused as a bad argument instead of matching at the start.
    EXPECT_FALSE(parameters.FindLiteralString(text.data(), 3, CFSTR(""), &position, &end, &err));
    EXPECT_EQ(err, paramErr);
    EXPECT_TRUE(parameters.FindLiteralString(text.data(), 3, CFSTR("c"), &position, &end, &err));
    EXPECT_EQ(position, 2);
    // The same target that was just found is refused in grep mode: FindLiteralString does not fall
    // back to a literal search.
    parameters.mode = kSearchModeGrep;
    EXPECT_FALSE(parameters.FindLiteralString(text.data(), 3, CFSTR("c"), &position, &end, &err));
    EXPECT_EQ(err, paramErr);
    // With neither mode set, FindMatch refuses even a valid target.
    parameters.mode = 0;
    EXPECT_FALSE(parameters.FindMatch(nullptr, text.data(), 3, u"c", 1, &position, &end, &err));
    EXPECT_EQ(err, paramErr);
}

TEST(SearchParameters, RecordHoldsOnlyWhatDiffersFromTheDefault) {
    CAETempRecord empty;
    // Default parameters write no items, so an empty record stands for the defaults.
    SearchParameters().WriteToRecord(empty);
    EXPECT_EQ(empty.CountItems(), 0);

    SearchParameters changed;
    changed.mode = kSearchModeGrep;
    changed.wrapAround = changed.entireWord = changed.extendSelection = true;
    changed.selectionOnly = true;
    CAETempRecord record;
    changed.WriteToRecord(record);
    // Mode, wrapAround, entireWord and extendSelection make four. selectionOnly was changed too
    // but is not written, and it reads back as false below.
    EXPECT_EQ(record.CountItems(), 4);
    EXPECT_EQ(record.GetEnum('SMod', 0, kAEFlagQuiet), static_cast<OSType>(kSearchModeGrep));

    SearchParameters read;
    read.ReadFromRecord(record, true);
    EXPECT_EQ(read.mode, static_cast<OSType>(kSearchModeGrep));
    EXPECT_TRUE(read.wrapAround && read.entireWord && read.extendSelection);
    EXPECT_FALSE(read.selectionOnly || read.backwards || read.caseSensitive || read.startAtTop);

    SearchParameters kept = changed;
    // The second argument decides about options the record lacks: with false they keep their
    // values, with true they return to the defaults, so the same empty record first changes
    // nothing and then resets mode, wrapAround and selectionOnly.
    kept.ReadFromRecord(empty, false);
    EXPECT_TRUE(kept.wrapAround && kept.selectionOnly);
    kept.ReadFromRecord(empty, true);
    EXPECT_EQ(kept.mode, static_cast<OSType>(kSearchModeLiteral));
    EXPECT_FALSE(kept.wrapAround || kept.selectionOnly);
}

TEST(SearchParameters, LineBreaksBecomeLineFeeds) {
    // A carriage return, a CR LF pair, a line separator and a paragraph separator each become one
    // line feed; the pair must not become two.
    auto converted = Adopt(CopyStringWithInternalLineBreaks(CFSTR("a\rb\r\nc\u2028d\u2029e")));
    EXPECT_TRUE(CFEqual(converted, CFSTR("a\nb\nc\nd\ne")));
    // Null in gives null out, so a caller may pass on a missing string.
    EXPECT_EQ(CopyStringWithInternalLineBreaks(nullptr), nullptr);
}

}  // namespace
