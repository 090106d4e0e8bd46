// Add/Remove Line Numbers: widths, signs, increments, the removal patterns,
// and the two events.

#include "TextCommandTestSupport.h"
#include "transforms/LineNumbers.h"

#include <gtest/gtest.h>

using transformtest::Document;
using transformtest::Units;

namespace {

// Gives "(nil)" when no string comes back, so a cancelled run differs from an empty result. The
// error is passed on only if the caller asks for it.
std::string Numbered(const std::string& text, const LineNumberOptions& options, OSErr* status = nullptr) {
    const std::u16string units = Units(text);
    OSErr err = noErr;
    NSString* result =
        AddOrRemoveLineNumbers(reinterpret_cast<const UniChar*>(units.data()), UInt32(units.size()), options, &err);
    if (status)
        *status = err;
    return result ? CFStringGetUTF8(result) : "(nil)";
}

std::string LinesOf(int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "x\n";
    return text;
}

// Leaves the adding flag at its default, which numbers lines. The increment is signed, so numbers
// can fall below zero even though the start is unsigned.
LineNumberOptions Adding(UInt32 start, SInt32 increment, bool space, bool justified) {
    LineNumberOptions options;
    options.startingLineNumber = start;
    options.lineNumberIncrement = increment;
    options.spaceAfterNumber = space;
    options.keepJustified = justified;
    return options;
}

// The start and increment of 1 are only fillers, as removal goes by the digits it finds and the
// two space flags.
LineNumberOptions Removing(bool space, bool justified) {
    LineNumberOptions options = Adding(1, 1, space, justified);
    options.adding = false;
    return options;
}

TEST(LineNumbers, AddingOverTheEdgeCases) {
    // Justified numbers are padded to the widest one, counting one step beyond the last line. From
    // 10 by -5 the lines get 10, 5, 0 and -5, the step beyond is -10, and so the column is three
    // wide and 10 becomes " 10".
    struct Case {
        const char* name;
        std::string text;
        LineNumberOptions options;
        std::string result;
    } cases[] = {
        {"with the space", "first\nsecond", Adding(1, 1, true, false), "1 first\n2 second"},
        {"without it", "first\n", Adding(1, 1, false, false), "1first\n"},
        {"increment 0", "a\nb\nc", Adding(7, 0, false, false), "7a\n7b\n7c"},
        {"going negative, justified", "a\nb\nc\nd", Adding(10, -5, true, true), " 10 a\n  5 b\n  0 c\n -5 d"},
        {"an empty line is a line", "a\n\nb\n", Adding(1, 1, false, false), "1a\n2\n3b\n"},
        {"an empty text", "", Adding(1, 1, true, true), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Numbered(c.text, c.options), c.result) << c.name;
    // Nine lines take two columns, ninety-nine three: one step past the last number.
    const std::string nine = Numbered(LinesOf(9), Adding(1, 1, true, true));
    EXPECT_EQ(nine.substr(0, 5), " 1 x\n");
    const std::string ninetyNine = Numbered(LinesOf(99), Adding(1, 1, true, true));
    EXPECT_EQ(ninetyNine.substr(0, 6), "  1 x\n");
    // The last number still has a leading space, because the column was sized for 100.
    EXPECT_EQ(ninetyNine.substr(ninetyNine.size() - 6), " 99 x\n");
}

TEST(LineNumbers, RemovingTakesTheSpacesTheFlagsName) {
    // The justified flag covers spaces before the digits, the space flag those after them, however
    // many there are. Only digits at the start of a line count: "-3" and "word 1" stay whole, and
    // "12abc 34" loses just the 12. A line that held nothing but a number becomes empty and keeps
    // its line break.
    struct Case {
        const char* text;
        bool space;
        bool justified;
        const char* result;
    } cases[] = {
        {"  12  abc", true, true, "abc"},
        {"  12  abc", false, true, "  abc"},
        {"12  abc", true, false, "abc"},
        {"  12 abc", true, false, "  12 abc"},  // spaces before the digits need the justified flag
        {"12abc 34", false, false, "abc 34"},
        {"-3 minus\nword 1\n", true, true, "-3 minus\nword 1\n"},
        {"1\n22\n\n333 x", true, false, "\n\n\nx"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Numbered(c.text, Removing(c.space, c.justified)), c.result) << c.text;
}

TEST(LineNumbers, ACancelledRunGivesNothing) {
    // Set before the run starts, so no partly numbered text may come back, only the error.
    std::atomic<bool> cancel{true};
    LineNumberOptions options;
    options.cancelFlag = &cancel;
    OSErr status = noErr;
    EXPECT_EQ(Numbered("a\nb\n", options, &status), "(nil)");
    EXPECT_EQ(status, userCanceledErr);
}

TEST(LineNumbersEvent, DefaultsNumberFromOneAndAStringKeepsItsLineBreaks) {
    EXPECT_EQ(transformtest::RunOnString(HandleLineNumbersEvent, kAEAddLineNumbers, "a\r\nb\r\n").reply,
              "1a\r\n2b\r\n");
    // Shared by both events below. Adding gives 8 and 10, with 12 as the step beyond, so the
    // column is two wide and the 8 gets one space.
    const auto options = [](CAERecord& event) {
        event.PutSInt32(keyStartingNumber, 8, 0);
        event.PutSInt32(keyNumberIncrement, 2, 0);
        event.PutBoolean(keySpaceAfterNumber, true, 0);
        event.PutBoolean(keyJustifyNumbers, true, 0);
    };
    EXPECT_EQ(transformtest::RunOnString(HandleLineNumbersEvent, kAEAddLineNumbers, "a\nb", options).reply,
              " 8 a\n10 b");
    // Removing ignores the numbers but takes the spaces the flags name.
    EXPECT_EQ(transformtest::RunOnString(HandleLineNumbersEvent, kAERemoveLineNumbers, " 8 a\r10 b", options).reply,
              "a\rb");
}

TEST(LineNumbersEvent, ATextChangesUnderItsUndoName) {
    Document document("a\nb\n");
    EXPECT_EQ(document.Run(HandleLineNumbersEvent, kAEAddLineNumbers).status, noErr);
    EXPECT_EQ(document.Text(), "1a\n2b\n");
    EXPECT_EQ(document.UndoName(), "Number Lines");
}

}  // namespace
