// Bad and large input for the wrap, quote and shift commands: a million
// lines, a line of ten million characters, NUL and unpaired surrogates, and
// a Rewrap cancelled on its progress sheet, which leaves the text exactly as
// it was.

#include "TextCommandTestSupport.h"

#include "foundation/StProgressController.h"
#include "transforms/EditingCores.h"
#include "transforms/HardWrap.h"
#include "transforms/HexDump.h"
#include "transforms/QuoteLevels.h"
#include "transforms/TextViewCommandEvents.h"
#include "transforms/ZapGremlins.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A sheet whose user stops the work at its stopAt-th look (0: never).
class StoppingDisplay : public ProgressDisplay {
public:
    // Both counters are static because Make builds a new sheet for each operation and the tests
    // have no pointer to it. A test must set looks back to 0 before it starts.
    static inline int looks = 0;
    // The first cancel test relies on this value of 1 without setting it, so a test that changes
    // it has to put it back.
    static inline int stopAt = 1;
    void setProgressTitle(NSString*) override {}
    void setProgressSubtitle(NSString*) override {}
    bool doProgress(long) override {
        ++looks;
        // Once the stopping look is reached, later looks answer true as well. With stopAt at 0 the
        // looks are only counted.
        return stopAt > 0 && looks >= stopAt;
    }
    void allowCancellation(bool) override {}
    void setCancelButtonToStopString() override {}
    void resetProgress(long, long) override {}
    void endProgress() override {}
    static ProgressDisplay* Make(NSString*, long) { return new StoppingDisplay; }
};

std::string ManyLines(size_t count) {
    std::string text;
    text.reserve(count * 12);
    for (size_t i = 0; i < count; ++i)
        text += "> line " + std::to_string(i % 1000) + "\n";
    return text;
}

size_t Count(const std::u16string& text, char16_t c) { return size_t(std::count(text.begin(), text.end(), c)); }

TEST(WrapRobustness, CancellingARewrapLeavesTheTextExactlyAsItWas) {
    // The maker is shared by the whole process. The checks that follow are EXPECTs, which carry on
    // after a failure, so the line that restores it is still reached.
    const ProgressDisplayMaker previous = SetProgressDisplayMaker(&StoppingDisplay::Make);
    StoppingDisplay::looks = 0;
    const std::string text = ManyLines(200000);
    transformtest::Document document(text);
    RewrapOptions options;
    options.width = 20;
    options.paragraphFill = true;
    EXPECT_EQ(RewrapText(document.WholeText(), 0, 0, options), userCanceledErr);
    SetProgressDisplayMaker(previous);
    // At least one look shows that the sheet was really asked, so the cancel came from there.
    EXPECT_GE(StoppingDisplay::looks, 1);
    EXPECT_EQ(document.Text(), text);
    EXPECT_EQ(document.UndoName(), "");
}

// Cancel at any moment of a long Zap Gremlins or Rewrap: the text exactly as
// it was and no undo step; left to finish, one undo step under its name.
TEST(WrapRobustness, CancelAtAnyMomentLeavesTheTextAndFinishingMakesOneUndoStep) {
    const ProgressDisplayMaker previous = SetProgressDisplayMaker(&StoppingDisplay::Make);
    std::string text;
    // Each line holds one non-ASCII character, so Zap Gremlins has work along the whole text,
    // while the short quoted lines give Rewrap paragraphs to fill.
    for (int i = 0; i < 400000; ++i)
        text += "> caf\xC3\xA9 line " + std::to_string(i % 1000) + "\n";
    const auto nonASCII = [](CAERecord& event) { event.PutBoolean(keyZapNonASCII, true, 0); };
    // Stops at the first, second and third look, then lets the work finish (0), for each of the
    // two commands.
    for (const bool zap : {true, false})
        for (const int stopAt : {1, 2, 3, 0}) {
            SCOPED_TRACE(std::string(zap ? "zap" : "rewrap") + " stopped at look " + std::to_string(stopAt));
            StoppingDisplay::looks = 0;
            StoppingDisplay::stopAt = stopAt;
            transformtest::Document document(text);
            OSErr status = noErr;
            if (zap) {
                status = document.Run(HandleZapGremlinsEvent, kAEZapGremlins, nonASCII).status;
            } else {
                RewrapOptions options;
                options.width = 20;
                options.paragraphFill = true;
                status = RewrapText(document.WholeText(), 0, 0, options);
            }
            // A run may finish before it has looked stopAt times. It then counts as completed, and
            // must have changed the text and left its undo step.
            if (stopAt > 0 && StoppingDisplay::looks >= stopAt) {
                EXPECT_EQ(status, userCanceledErr);
                // Compares inside EXPECT_TRUE so that a failure prints a short message and not two
                // texts of several megabytes.
                EXPECT_TRUE(document.Text() == text) << "the text changed";
                EXPECT_EQ(document.Storage()->CountUndoSteps(), 0);
            } else {
                EXPECT_EQ(status, noErr);
                EXPECT_TRUE(document.Text() != text) << "the text did not change";
                EXPECT_EQ(document.Storage()->CountUndoSteps(), 1);
                EXPECT_EQ(document.UndoName(), zap ? "Zap" : "Rewrap");
            }
        }
    StoppingDisplay::stopAt = 1;
    SetProgressDisplayMaker(previous);
}

TEST(WrapRobustness, AMillionLinesShiftQuoteAndRewrap) {
    const std::u16string lines = transformtest::Units(ManyLines(1000000));
    ShiftSettings right;
    right.right = true;
    const std::u16string shifted = CreateShiftedLines(lines, right);
    // The source has no tabs, so a million tabs means one added for each line.
    EXPECT_EQ(Count(shifted, u'\t'), 1000000u);
    // Stripping removes every level, so adding one level first must make no difference to the
    // length of the stripped text.
    EXPECT_EQ(CreateTextWithQuotesStripped(CreateTextWithQuoteLevelIncreased(lines, u"> ")).size(),
              CreateTextWithQuotesStripped(lines).size());
    std::u16string rewrapped;
    RewrapOptions options;
    options.width = 40;
    options.paragraphFill = true;
    ASSERT_EQ(CreateRewrappedText(lines, options, nullptr, &rewrapped), noErr);
    EXPECT_EQ(rewrapped.substr(0, 8), u"> line 0");
}

TEST(WrapRobustness, ALineOfTenMillionCharacters) {
    std::u16string text(10'000'000, u'x');
    WrapRange range{0, long(text.size()), 0, 0};
    ASSERT_EQ(HardWrapBuffer(&range, {kWrapLimitCharacters, kWrapIndentNone, false, 72, false}, WrapMetrics{}, u"",
                             &text),
              noErr);
    // 10,000,000 / 72 gives 138,888 full lines with 64 characters left over, and that last short
    // line needs no break after it. The line has no spaces, so the wrap has to cut inside a word.
    EXPECT_EQ(Count(text, u'\n'), 10'000'000u / 72);
    // The text grows by exactly the number of breaks, so no character was lost or added at a cut.
    EXPECT_EQ(text.size(), 10'000'000u + 10'000'000u / 72);
    // The text is longer now, so the range is built again from its new size to cover the breaks
    // too.
    WrapRange all{0, long(text.size()), 0, 0};
    UnwrapParagraphs(&all, &text);
    EXPECT_EQ(Count(text, u'\n'), 0u);
    std::u16string dump;
    const std::string bytes(1'000'000, '\0');
    HexDumpOptions rows;
    ASSERT_EQ(FormatHexDumpCore(bytes, rows, nullptr, nullptr, &dump), noErr);
    // 1,000,000 bytes make exactly 62,500 rows of 16, and the count expects a break after the last
    // row too.
    EXPECT_EQ(Count(dump, u'\n'), 1'000'000u / 16);
}

TEST(WrapRobustness, NulAndUnpairedSurrogatesPassThroughUnchanged) {
    const char16_t raw[] = u"a\u0000b \xD800 c\xDC00 d \u0000\u0000 e f g h";
    // The length comes from the array, less its terminator, because building the string from the
    // pointer alone would stop at the first NUL.
    std::u16string text(raw, sizeof raw / sizeof raw[0] - 1);
    WrapRange range{0, long(text.size()), 0, 0};
    ASSERT_EQ(HardWrapBuffer(&range, {kWrapLimitCharacters, kWrapIndentNone, false, 4, false}, WrapMetrics{}, u"",
                             &text),
              noErr);
    // Shows that the narrow width of 4 did cause wrapping; without that the counts below would
    // prove little.
    EXPECT_GT(Count(text, u'\n'), 0u);
    EXPECT_EQ(Count(text, u'\0'), 3u);
    EXPECT_EQ(Count(text, u'\xD800'), 1u);
    EXPECT_EQ(Count(text, u'\xDC00'), 1u);
    // Puts the unpaired surrogate and the NUL directly after the quote prefix, where the prefix is
    // told apart from the text.
    const char16_t quoted[] = u"> \xD800\u0000 x\n";
    const std::u16string line(quoted, sizeof quoted / sizeof quoted[0] - 1);
    std::u16string rewrapped;
    ASSERT_EQ(CreateRewrappedText(line, RewrapOptions{}, nullptr, &rewrapped), noErr);
    EXPECT_EQ(rewrapped, line);
}

}  // namespace
