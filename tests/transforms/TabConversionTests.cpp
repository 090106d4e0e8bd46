// Entab, Detab and Normalize Line Endings: the cores over the edge cases and
// their events on strings and on a text.

#include "TextCommandTestSupport.h"
#include "transforms/TabConversion.h"

#include <gtest/gtest.h>

using transformtest::Document;
using transformtest::Units;
using transformtest::Utf8;

namespace {

struct Converted {
    std::string text;
    bool changed;
};

// Runs one of the two cores and adopts the string it creates. The cores take the pointer and the
// length in opposite order, and leadingOnly reaches only the detab one. A null result is turned
// into text with its error code, so a failing row can be compared like the others.
Converted Convert(const std::string& text, bool entab, long width, bool leadingOnly = false) {
    const std::u16string units = Units(text);
    const auto* chars = reinterpret_cast<const UniChar*>(units.data());
    bool changed = false;
    OSErr err = noErr;
    auto result = Adopt(entab ? CreateStringByEntabOrDetab(chars, long(units.size()), true, width, &changed, &err)
                              : CreateStringByDetabbing(long(units.size()), chars, width, leadingOnly, &changed, &err));
    return {result ? CFStringGetUTF8(result.Get()) : "(null " + std::to_string(err) + ")", changed};
}

TEST(TabConversion, BlanksBecomeTabsWhereStopsAllowAndTabsTheSpacesToTheNextStop) {
    struct Case {
        const char* text;
        bool entab;
        long width;
        bool leadingOnly;
        const char* result;
        bool changed;
    } cases[] = {
        {"a    b", true, 4, false, "a\t b", true},
        {"        x", true, 4, false, "\t\tx", true},
        {"ab\t  c", true, 4, false, "ab\t  c", true},
        {"one two", true, 4, false, "one two", true},  // a single space: changed, though the same
        {"plain", true, 4, false, "plain", false},
        {"a b ", true, 1, false, "a\tb ", true},  // one column is a tab at width 1, but not at the very end
        {"x   \n   y", true, 4, false, "x\t\n   y", true},
        {"\tx", false, 4, false, "    x", true},
        {"abc\tx", false, 4, false, "abc x", true},
        {"a\tb\n\tc", false, 4, false, "a   b\n    c", true},
        {"\t \tx", false, 4, true, "     \tx", true},  // the tab after a space stays
        {"none", false, 4, false, "none", false},
        {"\t", false, 0, false, "(null -50)", false},
    };
    // Stops are counted from the start of each line. In "a    b" at width 4 the spaces fill
    // columns 1 to 4: the first three reach the stop at 4 and become a tab, the last one stays. In
    // "x   \n   y" the spaces after x reach column 4, but those on the second line end at 3 and
    // stay. Detabbing "abc\tx" needs one space, from 3 to 4. A width of 0 gives a null result and
    // leaves changed false.
    for (const Case& c : cases) {
        const Converted got = Convert(c.text, c.entab, c.width, c.leadingOnly);
        EXPECT_EQ(got.text, c.result) << c.text;
        // For entabbing, changed doesn't mean that the text differs: the rows with spaces report
        // true even where the result equals the input, as with "ab\t  c".
        EXPECT_EQ(got.changed, c.changed) << c.text;
    }
}

// The column passes 32767, the largest signed 16-bit value. As 40000 is 5000 × 8, the tab already
// stands on a stop and must still advance by a full width of 8 spaces.
TEST(Detab, ALineLongerThanSixteenBitColumnsStillConvertsExactly) {
    const std::string line(40000, 'x');
    const Converted got = Convert(line + "\ty", false, 8);
    EXPECT_EQ(got.text, line + std::string(8, ' ') + "y");  // 40000 is a tab stop
}

// A pair counts as one line ending and is matched before a lone carriage return. "\r\n\r\r\n" is
// therefore a pair, a single return and another pair, which makes three line feeds.
TEST(NormalizeLineEndings, CarriageReturnsAloneOrBeforeALineFeedBecomeOne) {
    struct Case {
        std::u16string text;
        std::u16string result;
        bool changed;
    } cases[] = {
        {u"\r\n\r\r\n", u"\n\n\n", true},
        {u"end\r", u"end\n", true},
        {u"a\nb", u"a\nb", false},
        {u"", u"", false},
    };
    for (const Case& c : cases) {
        bool changed = false;
        OSErr err = noErr;
        auto result = Adopt(CreateStringByNormalizingLineEndings(reinterpret_cast<const UniChar*>(c.text.data()),
                                                                 long(c.text.size()), &changed, &err));
        // The empty row has to give a string as well: its pointer is valid and only its length is
        // 0.
        ASSERT_TRUE(result);
        EXPECT_EQ(CFStringGetU16(result.Get()), c.result);
        EXPECT_EQ(changed, c.changed);
    }
    bool changed = false;
    OSErr err = noErr;
    // A null pointer is an error even with a length of 0, unlike the empty text above.
    EXPECT_EQ(CreateStringByNormalizingLineEndings(nullptr, 0, &changed, &err), nullptr);
    EXPECT_EQ(err, paramErr);
}

// At width 2 a tab at column 0 is two spaces, and four spaces are two tabs. A width of 0 gives
// null here with no error code to ask for.
TEST(TabConversionCategory, StringsConvertAndAWidthBelowOneGivesNothing) {
    EXPECT_EQ(CFStringGetUTF8(NSStringTabConversion::stringByDetabbingWithTabWidth(NSSTR("\tz"), 2)), "  z");
    EXPECT_EQ(CFStringGetUTF8(NSStringTabConversion::stringByEntabbingWithTabWidth(NSSTR("    z"), 2)), "\t\tz");
    EXPECT_EQ(NSStringTabConversion::stringByEntabOrDetab(NSSTR("z"), true, 0), nullptr);
}

TEST(EntabDetabEvent, TheWidthComesFromTheEventOrTheTextAndAStringNeedsOne) {
    const auto width = [](SInt32 columns) {
        return [columns](CAERecord& event) { event.PutSInt32(keyTabWidth, columns, 0); };
    };
    EXPECT_EQ(transformtest::RunOnString(HandleEntabDetabEvent, kAEDetab, "\tx", width(2)).reply, "  x");
    // A plain string has no tab width of its own, so without the parameter there is nothing to
    // fall back on and the event fails.
    EXPECT_EQ(transformtest::RunOnString(HandleEntabDetabEvent, kAEDetab, "\tx").status, errAEEventFailed);
    // A width that is too small or too large is refused, not clamped, even though "x" has no
    // blanks to convert.
    EXPECT_EQ(transformtest::RunOnString(HandleEntabDetabEvent, kAEEntab, "x", width(0)).status, errAEEventFailed);
    EXPECT_EQ(transformtest::RunOnString(HandleEntabDetabEvent, kAEEntab, "x", width(70000)).status,
              errAEEventFailed);
    EXPECT_EQ(transformtest::RunOnString(HandleEntabDetabEvent, kAEChangeCase, "x", width(4)).status,
              errAEEventNotHandled);

    // Run without the width parameter, the event takes the width from the text object: one tab at
    // column 0 becomes four spaces.
    Document document("\tx");  // the text's own width: 4
    EXPECT_EQ(document.Run(HandleEntabDetabEvent, kAEDetab).reply, "    x");
    EXPECT_EQ(document.Text(), "    x");
    EXPECT_EQ(document.UndoName(), "Detab");
}

// The reply carries the text in both cases. Whether an undo step is made follows the core's
// changed flag, not a comparison of the texts: "one two" comes out the same at width 4, yet its
// space makes a step.
TEST(EntabDetabEvent, ATextWithoutBlanksIsLeftAloneAndOneSpaceMakesAnUndoStep) {
    Document plain("plain");
    EXPECT_EQ(plain.Run(HandleEntabDetabEvent, kAEEntab).reply, "plain");
    EXPECT_EQ(plain.Storage()->CountUndoSteps(), 0);
    Document spaced("one two");
    EXPECT_EQ(spaced.Run(HandleEntabDetabEvent, kAEEntab).reply, "one two");
    EXPECT_EQ(spaced.UndoName(), "Entab");
}

// A string can only be answered in the reply, while a text object is changed in place and gets a
// named undo step.
TEST(NormalizeLineEndingsEvent, ATextChangesUnderItsNameAndAStringComesBackWithLineFeeds) {
    EXPECT_EQ(transformtest::RunOnString(HandleNormalizeLineEndingsEvent, kAENormalizeLineEndings, "a\r\nb\rc").reply,
              "a\nb\nc");
    Document document("x\ry");
    EXPECT_EQ(document.Run(HandleNormalizeLineEndingsEvent, kAENormalizeLineEndings).status, noErr);
    EXPECT_EQ(document.Text(), "x\ny");
    EXPECT_EQ(document.UndoName(), "Normalize Line Endings");
}

}  // namespace
