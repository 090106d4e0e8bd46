// The Python module's tokenizer, text utilities and token history, driven
// directly over gapped texts: each case lists the tokens a small text gives.

#include "Python/PythonTokenizer.h"
#include "SharedSources/History.h"
#include "SharedSources/XQLMTextUtils.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A parameter block over a text whose gap (of junk units) lies at gapAt.
struct GappedText {
    // Holds the text together with its gap. The block points into this string, so the object has
    // to outlive whatever reads the block, and a copy of it would still point at the units of the
    // first one.
    std::u16string units;
    XQLMParamBlock block{};
    XQLMCallbackBlock callbacks{};

    // The gap position may not lie beyond the end of the text, or substr throws. "ab" with a gap
    // of two at 1 is stored as a, two junk units, b.
    explicit GappedText(const std::u16string& text, size_t gapAt = 0, size_t gapLength = 0) {
        units = text.substr(0, gapAt) + std::u16string(gapLength, u'\uFFFF') + text.substr(gapAt);
        block.signature = kXQLMParamBlockSignature;
        block.version = kXQLMParamBlockVersion;
        block.length = kXQLMParamBlockLength;
        block.text = reinterpret_cast<const UniChar*>(units.data());
        // Counts the text without the gap, so offsets in the tests are positions in the text as
        // written and not in the stored units.
        block.textLength = UInt32(text.size());
        block.gapStart = UInt32(gapAt);
        block.gapLength = UInt32(gapLength);
        callbacks.signature = kXQLMCallbackBlockSignature;
        callbacks.version = kXQLMCallbackBlockVersion;
        callbacks.length = kXQLMCallbackBlockLength;
    }
};

// A type that is not listed is shown as "?" and its number, so an unexpected token can be read
// from the failure message.
std::string TypeName(PythonTokenType type) {
    switch (type) {
    case kPythonTokenEOF: return "EOF";
    case kPythonTokenBlankLines: return "BL";
    case kPythonTokenNewline: return "NL";
    case kPythonTokenIndent: return "IN";
    case kPythonTokenDedent: return "DE";
    case kPythonTokenIdentifier: return "id";
    case kPythonTokenOpenBracket: return "[";
    case kPythonTokenCloseBracket: return "]";
    case kPythonTokenOpenBrace: return "{";
    case kPythonTokenCloseBrace: return "}";
    case kPythonTokenOpenParen: return "(";
    case kPythonTokenCloseParen: return ")";
    case kPythonTokenPeriod: return ".";
    case kPythonTokenColon: return ":";
    case kPythonTokenSemicolon: return ";";
    case kPythonTokenDecorator: return "deco";
    case kPythonTokenDef: return "def";
    case kPythonTokenClass: return "class";
    case kPythonTokenString: return "str";
    case kPythonTokenTripleString: return "str3";
    case kPythonTokenNumber: return "num";
    case kPythonTokenBlockComment: return "bcom";
    case kPythonTokenLineComment: return "lcom";
    case kPythonTokenPragma: return "mark";
    default: return "?" + std::to_string(int(type));
    }
}

// "type@start+length" for each token, with "/lines" and "^extra" when set.
std::string Tokens(const GappedText& text, bool inGroup = false) {
    // The tokenizer gets the blocks of the caller's text, which therefore must live until the loop
    // is done.
    PythonTokenizer tokenizer(text.block, text.callbacks);
    tokenizer.setInGroup(inGroup);
    std::string out;
    // The limit ends a tokenizer that never reports the end of the text; the result then closes
    // with "(no end)" and matches no row.
    for (int guard = 0; guard < 200; ++guard) {
        const PythonToken token = tokenizer.nextToken();
        out += TypeName(token.type) + "@" + std::to_string(token.start) + "+" + std::to_string(token.length);
        if (token.lineCount)
            out += "/" + std::to_string(token.lineCount);
        if (token.extra)
            out += "^" + std::to_string(token.extra);
        if (token.type == kPythonTokenEOF)
            return out;
        out += " ";
    }
    return out + "(no end)";
}

struct TokenCase {
    const char16_t* text;
    const char* tokens;
};

TEST(PythonTokenizerTest, SmallTextsGiveTheirTokens) {
    // Some rows worth tracing: "-" gives no token, so in "-b" only the "b" at 3 is listed. A
    // comment indented by two between lines indented by four causes no dedent. Three comment lines
    // merge into 0+11 with two inner breaks, shown as "/2". The number after "^" is 2 for the
    // prefix "ur" and 6 for the offset of the name in "#mark Setup". A dedent has length 0 and
    // shares its offset with the next token.
    const TokenCase cases[] = {
        {u"def f():\n\tpass\n", "def@0+3 id@4+1 (@5+1 )@6+1 :@7+1 NL@8+0 IN@9+1 id@10+4 NL@14+0 EOF@15+0"},
        {u"if x:\n  \ty\n", "id@0+2 id@3+1 :@4+1 NL@5+0 IN@6+3 id@9+1 NL@10+0 EOF@11+0"},
        {u"a\n    b\n  # c\n    d\n", "id@0+1 NL@1+0 IN@2+4 id@6+1 NL@7+0 lcom@10+3 id@18+1 NL@19+0 EOF@20+0"},
        {u"a\n-b\n", "id@0+1 NL@1+0 id@3+1 NL@4+0 EOF@5+0"},
        {u"# a\n# b\n# c\n", "bcom@0+11/2 EOF@12+0"},
        {u"# a\n# b\n\n# c\n", "bcom@0+7/1 lcom@9+3 EOF@13+0"},
        {u"# a\n# b\n  \n# c\n", "bcom@0+7/1 BL@7+4/1 lcom@11+3 EOF@15+0"},
        {u"#mark Setup\n", "mark@0+11/1^6 EOF@12+0"},
        {u"#marker\n", "lcom@0+7 EOF@8+0"},
        {u"ur'x' url", "str@0+5^2 id@6+3 EOF@9+0"},
        {u"'abc\nx", "str@0+4 NL@4+0 id@5+1 EOF@6+0"},
        {u"\"\"\"a\nb\"\"\"", "str3@0+9/1 EOF@9+0"},
        {u"1st a.b", "id@0+3 id@4+1 .@5+1 id@6+1 EOF@7+0"},
        {u"@property\nx", "deco@0+9 NL@9+0 id@10+1 EOF@11+0"},
        {u"@ x", "id@2+1 EOF@3+0"},
        {u"0o17 0x1FL 3j 1.5J 12abc .5", "num@0+4 num@5+5 num@11+2 num@14+4 id@19+5 num@25+2 EOF@27+0"},
        {u"class A: pass", "class@0+5 id@6+1 :@7+1 id@9+4 EOF@13+0"},
        {u"classes defs", "id@0+7 id@8+4 EOF@12+0"},
        {u"a\n  b\nc\n", "id@0+1 NL@1+0 IN@2+2 id@4+1 NL@5+0 DE@6+0 id@6+1 NL@7+0 EOF@8+0"},
    };
    for (const TokenCase& row : cases) {
        const std::u16string text(row.text);
        EXPECT_EQ(Tokens(GappedText(text)), row.tokens) << std::string(text.begin(), text.end());
        // The same tokens wherever the storage's gap lies.
        EXPECT_EQ(Tokens(GappedText(text, text.size() / 2, 7)), row.tokens);
    }
}

TEST(PythonTokenizerTest, InsideBracketsLineBreaksStayButIndentationIsNotMeasured) {
    // The four blanks before "b" would give an indent token outside a group. Here the line break
    // is still reported, at 4, and "b" follows directly.
    EXPECT_EQ(Tokens(GappedText(u"f(a,\n    b)\n"), true), "id@0+1 (@1+1 id@2+1 NL@4+0 id@9+1 )@10+1 NL@11+0 EOF@12+0");
}

// The default of 0 makes a slot that was never written recognisable, since the pushed values start
// at 1.
struct Counted {
    int value = 0;
};

TEST(TokenHistoryTest, TheNewestIsOneAndTheRingDropsTheOldest) {
    History<Counted> history(32);
    for (int i = 1; i <= 3; ++i)
        history.Push({i});
    EXPECT_EQ(history[1].value, 3);
    EXPECT_EQ(history[3].value, 1);
    EXPECT_EQ(history[4].value, 0);
    // Index 0 is the slot the next push will write, so it is empty until the ring has gone round
    // once.
    EXPECT_EQ(history[0].value, 0);
    // With 32 slots the highest valid index is 31.
    EXPECT_THROW(history[32], std::out_of_range);
    // Brings the pushes to 33 in 32 slots, so the value 1 is overwritten. Index k now holds 34 -
    // k: 33 at 1 and 3 at 31, while index 0 shows 2, the oldest one left and the next to go.
    for (int i = 4; i <= 33; ++i)
        history.Push({i});
    EXPECT_EQ(history[1].value, 33);
    EXPECT_EQ(history[31].value, 3);
    EXPECT_EQ(history[0].value, 2);
    History<Counted> exact(4);
    for (int i = 0; i < 4; ++i)
        exact.Push({i});
    // Four pushes into four slots bring the write position back to the start.
    EXPECT_EQ(exact.NextSlot(), 0u);
    try {
        (void)history[40];
        // Reached only if the access above did not throw.
        FAIL();
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "history is not that long");
    }
}

// Text utilities over one text: numbers, line searches, shebang lines.
class TextUtilsTest : public ::testing::Test {
protected:
    // How far the lexer moved the iterator, and the type it reported.
    struct Lexed {
        SInt32 consumed;
        XQLMTUNumberType type;
    };
    static Lexed Number(const std::u16string& text, bool asFloat = false) {
        GappedText gapped(text);
        XQLMTextIterator iterator(gapped.block);
        PythonTextUtils utils(gapped.block, gapped.callbacks, iterator);
        // Starts as "not a number", so any other type must have been set by the lexer. The integer
        // lexer is called with its base class name, which picks the general version even if the
        // Python class has one of its own.
        XQLMTUNumberType type = kNotANumber;
        if (asFloat)
            utils.skipFloat(type);
        else
            utils.XQLMTextUtils::skipNumber(type);
        return {iterator.Offset(), type};
    }
};

TEST_F(TextUtilsTest, NumberLexersConsumeWhatTheNumberHolds) {
    // "0x;" still reports a hexadecimal type but consumes nothing, so a caller must look at the
    // offset to see that it failed. In "1e+x" no digit follows the exponent sign, so the lexer
    // goes back to the 1. "09" counts as decimal because 9 is no octal digit.
    const struct {
        const char16_t* text;
        bool asFloat;
        SInt32 consumed;
        XQLMTUNumberType type;
    } cases[] = {
        {u"0x1F;", false, 4, kHexNumber},    {u"0x;", false, 0, kHexNumber},
        {u"017 ", false, 3, kOctalNumber},   {u"0", false, 1, kDecimalNumber},
        {u"09", false, 2, kDecimalNumber},   {u"0.5", false, 3, kFloatNumber},
        {u"1e+x", true, 1, kDecimalNumber},  {u"2.5E-3,", true, 6, kExponentNumber},
        {u"3. ", true, 2, kFloatNumber},     {u"0b101", false, 5, kBinaryNumber},
    };
    for (const auto& row : cases) {
        const Lexed lexed = Number(row.text, row.asFloat);
        EXPECT_EQ(lexed.consumed, row.consumed) << std::u16string(row.text).size();
        EXPECT_EQ(lexed.type, row.type) << lexed.consumed;
    }
}

TEST_F(TextUtilsTest, LineSearchesAndTrims) {
    // The gap at 3 lies between "\r" and "\n", so the pair has to be recognised across it.
    GappedText gapped(u"ab\r\ncd  \n\n", 3, 5);
    XQLMTextIterator iterator(gapped.block);
    PythonTextUtils utils(gapped.block, gapped.callbacks, iterator);
    // There is no line break before 1, which is answered with -1.
    EXPECT_EQ(utils.findLineEndBeforeIndex(1), -1);
    EXPECT_EQ(utils.findLineEndBeforeIndex(5), 3);
    EXPECT_EQ(utils.findLineEndAfterIndex(4), 8);
    EXPECT_EQ(utils.countLinesInRange(0, 6, 100), 2);
    // The range holds three line breaks, and the count stops at the limit given as the last
    // argument.
    EXPECT_EQ(utils.countLinesInRange(0, 10, 2), 2);
    EXPECT_EQ(utils.rightTrimByIndex(4, 9), 7);  // "cd  " keeps its spaces
    SInt32 index = 0;
    XQLMTextIterator quoted(gapped.block);
    EXPECT_TRUE(utils.skipLineByIndex(quoted, index));
    // Index 3 is the "\n" of the pair, not its "\r" at 2.
    EXPECT_EQ(index, 3);
}

TEST_F(TextUtilsTest, CollapsedNamesAndTheClassPrefix) {
    GappedText gapped(u"  foo  \t bar \n");
    XQLMTextIterator iterator(gapped.block);
    PythonTextUtils utils(gapped.block, gapped.callbacks, iterator);
    SInt32 start = 0, end = 13;
    auto name = Adopt(utils.createCFStringFromOffsets(start, end, 255));
    // Blanks at both ends are dropped, and the blanks and tab in the middle shrink to one space.
    EXPECT_TRUE(name->isEqualToString(NSSTR("foo bar")));
    std::u16string longName(300, u'n');
    GappedText named(longName);
    XQLMTextIterator at(named.block);
    PythonTextUtils longUtils(named.block, named.callbacks, at);
    start = 0;
    end = 299;
    auto prefixed = Adopt(longUtils.createCFStringFromOffsetsWithPrefix(start, end, 255, "class "));
    // The prefix counts towards the limit: with its six characters and 300 letters the name is
    // still cut to 255.
    EXPECT_EQ(CFStringGetLength(prefixed.Get()), 255);
}

TEST(ShebangTest, TheInterpreterMustStandAsAWordOnTheFirstLine) {
    // The name has to follow a slash and end at a blank or at the end of the line: "ruby1.9" is
    // not "ruby" and "python3" is not "python". "#!ruby" has no slash, a blank after "#!" is
    // refused too, and a null name is answered with false.
    const struct {
        const char16_t* text;
        const char* name;
        bool found;
    } cases[] = {
        {u"#!/usr/bin/env ruby\n", "ruby", true},   {u"#!/usr/local/bin/ruby -w\n", "ruby", true},
        {u"#!/usr/bin/ruby1.9\n", "ruby", false},   {u"#!/usr/bin/python3\n", "python", false},
        {u"#!/usr/bin/python3\n", "python3", true}, {u"#! /usr/bin/ruby\n", "ruby", false},
        {u"#!/usr/bin/ruby", "ruby", true},         {u"#!ruby", "ruby", false},
        {u"#!/bin/sh\nruby\n", "ruby", false},      {u"#!/usr/bin/ruby", nullptr, false},
    };
    for (const auto& row : cases) {
        // The gap at 4 falls into the first line of each text, so the match has to read across it.
        GappedText text(row.text, 4, 3);
        EXPECT_EQ(TextHasShebangForInterpreter(text.block, row.name), row.found)
            << std::u16string(row.text).size() << " " << (row.name ? row.name : "null");
    }
}

}  // namespace

#include "SharedSources/XQLMEntryFrame.h"

namespace {

// Nothing a scanner throws leaves an entry function: the host gets -50.
TEST(EntryFrameTest, AThrowInsideTheWorkAnswersMinusFiftyAndABlockOfAnotherLayoutIsNotWorkedOn) {
    GappedText text(u"x");
    // Tells the two ways to paramErr apart: refused before the work began, or thrown out of it.
    bool worked = false;
    EXPECT_EQ(XQLMRunEntry(&text.block, &text.callbacks,
                           [&](XQLMParamBlock&, const XQLMCallbackBlock&) -> OSErr {
                               worked = true;
                               // Index 9 is beyond the four slots, so the access throws inside the
                               // callback.
                               History<PythonToken> history(4);
                               return history[9].length;  // throws "history is not that long"
                           }),
              paramErr);
    EXPECT_TRUE(worked);
    worked = false;
    // Only the version changes, and the callback below would return noErr, so the error can come
    // only from the check made before the work.
    text.block.version = 8;
    EXPECT_EQ(XQLMRunEntry(&text.block, &text.callbacks, [&](XQLMParamBlock&, const XQLMCallbackBlock&) -> OSErr {
                  worked = true;
                  return noErr;
              }),
              paramErr);
    EXPECT_FALSE(worked);
}

}  // namespace
