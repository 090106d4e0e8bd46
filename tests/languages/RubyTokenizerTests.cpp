// The Ruby module's text utilities and tokenizer, driven directly over
// gapped texts: number lexing, regular expressions and strings, and the
// tokens each small text gives (heredocs, %-literals, symbols, comments).

#include "Ruby/RubyTokenizer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A text laid out as the editor stores it, with an unused gap, and the two blocks that describe
// it. For "1_000 " with a gap of 3 at 1, units holds "1", three fillers and "_000 ", while
// textLength stays 6. The block points into units, so an object has to be used where it was built;
// a copy's block would still point at the original's units.
struct GappedText {
    std::u16string units;
    XQLMParamBlock block{};
    XQLMCallbackBlock callbacks{};

    explicit GappedText(const std::u16string& text, size_t gapAt = 0, size_t gapLength = 0) {
        // Clamped because substr throws for a position beyond the end.
        gapAt = std::min(gapAt, text.size());
        // The gap is filled with U+FFFF, which occurs in none of the test texts, so code that
        // reads into the gap gets a unit that fits no token.
        units = text.substr(0, gapAt) + std::u16string(gapLength, u'\uFFFF') + text.substr(gapAt);
        block.signature = kXQLMParamBlockSignature;
        block.version = kXQLMParamBlockVersion;
        block.length = kXQLMParamBlockLength;
        block.text = reinterpret_cast<const UniChar*>(units.data());
        block.textLength = UInt32(text.size());
        block.gapStart = UInt32(gapAt);
        block.gapLength = UInt32(gapLength);
        callbacks.signature = kXQLMCallbackBlockSignature;
        callbacks.version = kXQLMCallbackBlockVersion;
        callbacks.length = kXQLMCallbackBlockLength;
    }
};

// Widens each byte to one unit, which is right for ASCII only; it does not decode UTF-8.
std::u16string U(const std::string& s) { return std::u16string(s.begin(), s.end()); }

TEST(RubyTextUtilsTest, NumbersAreLexedWithSeparatorsAndCharacterLiterals) {
    // A result of 0 means that the text is not taken as a number and the iterator stays at the
    // start. "3abc" gives 0 for the letters that follow, while "0b102" stops after "0b10" and
    // gives 4. In "1.to_s" the point is not followed by a digit, so only the 1 is taken.
    const struct {
        const char* text;
        SInt32 consumed;
    } cases[] = {
        {"1_000 ", 5}, {"1_ ", 0},   {"0x_1", 0},  {"0xFF_FF", 7}, {"0b102", 4},  {"089", 3},
        {"0_7", 3},    {"1.to_s", 1}, {"3abc", 0}, {"3?", 0},      {"?a ", 2},    {"?ab", 0},
        {"?\\n", 3},   {"?\\C-a", 5}, {"?\\Ca", 0}, {"1.5e3 ", 5},  {"1e", 0},     {"12", 2},
    };
    for (const auto& row : cases) {
        // The gap sits behind the first unit, so any literal longer than one unit is read across
        // it.
        GappedText text(U(row.text), 1, 3);
        XQLMTextIterator iterator(text.block);
        RubyTextUtils utils(text.block, text.callbacks, iterator);
        utils.skipNumber();
        EXPECT_EQ(iterator.Offset(), row.consumed) << row.text;
    }
}

TEST(RubyTextUtilsTest, RegularExpressionsStringsAndWords) {
    {
        GappedText text(U("x / 2 /"));
        XQLMTextIterator iterator(text.block);
        RubyTextUtils utils(text.block, text.callbacks, iterator);
        SInt32 length = 0;
        EXPECT_FALSE(utils.isRegularExpressionByIndex(2, length));  // after x: a division
    }
    {
        GappedText text(U("x =/a b/ "));
        XQLMTextIterator iterator(text.block);
        RubyTextUtils utils(text.block, text.callbacks, iterator);
        SInt32 length = 0;
        EXPECT_TRUE(utils.isRegularExpressionByIndex(3, length));
        // The length counts both slashes: "/a b/" from 3 up to 8.
        EXPECT_EQ(length, 5);
    }
    {
        GappedText text(U("\"a#{ \"}\" }b\" tail"), 4, 2);
        XQLMTextIterator iterator(text.block);
        RubyTextUtils utils(text.block, text.callbacks, iterator);
        SInt32 lines = 0, index = 0;
        EXPECT_TRUE(utils.skipStringCountingLinesByIndex(iterator, lines, index));
        // The closing quote is at 11, so the index ends just behind it. The brace at 6 is inside
        // the nested string and must not end the interpolation; the one at 9 does. The gap at 4
        // lies within the interpolation.
        EXPECT_EQ(index, 12);
    }
    {
        GappedText text(U("End9 Ended"));
        XQLMTextIterator iterator(text.block);
        RubyTextUtils utils(text.block, text.callbacks, iterator);
        // Case is ignored, and the digit after "End" does not prevent the match. The letter that
        // follows in "Ended" does.
        EXPECT_TRUE(utils.imatchWord("END"));
        iterator.SetOffset(5);
        EXPECT_FALSE(utils.imatchWord("END"));
    }
}

// Writes each token as type, optional /extra and L line count, then @start+length. The gap of 5
// units lies in the middle of the text, yet the expected positions count text units only, so a
// position that included the gap would show.
std::string TokensOf(const std::string& source) {
    GappedText text(U(source), source.size() / 2, 5);
    RubyTokenizer tokenizer(text.block, text.callbacks);
    std::string out;
    // The bound ends the loop if the tokenizer never reaches the end of the text; the overlong
    // output then fails the comparison.
    for (int guard = 0; guard < 1000; ++guard) {
        const RubyToken& t = tokenizer.nextToken();
        if (t.type == kRubyTokEOF)
            break;
        out += std::to_string(t.type);
        if (t.type == kRubyTokGenDelim || t.type == kRubyTokCommentBlock || t.type == kRubyTokPragma ||
            t.type == kRubyTokHereDocGroup)
            out += "/" + std::to_string(t.extra);
        if (t.type == kRubyTokCommentBlock || t.type == kRubyTokHereDoc)
            out += "L" + std::to_string(t.lineCount);
        out += "@" + std::to_string(t.start) + "+" + std::to_string(t.length) + " ";
    }
    return out;
}

TEST(RubyTokenizerTest, SmallTextsGiveTheirTokens) {
    const struct {
        const char* text;
        const char* tokens;
    } cases[] = {
        // Division after a number or identifier, a regular expression after "(".
        {"x = 10 / 2 / 3", "7@0+1 9@2+1 7@4+2 8@7+1 7@9+1 8@11+1 7@13+1 "},
        {"x = a(/b/)", "7@0+1 9@2+1 7@4+1 14@5+1 56@6+3 15@9+1 "},
        // A heredoc after "=", a shift after an identifier, none before ")".
        {"x = <<EOS\nbody\nEOS\ny", "7@0+1 9@2+1 53L3@4+15 7@19+1 "},
        {"puts <<EOS\nEOS\n", "7@0+4 8@5+2 7@7+3 3@10+1 7@11+3 3@14+1 "},
        {"foo(<<EOS)\nEOS\n", "7@0+3 14@3+1 8@4+2 7@6+3 15@9+1 3@10+1 7@11+3 3@14+1 "},
        {"a = <<-A, <<B\n  A\nB\n", "7@0+1 9@2+1 54/12@4+16 "},
        {"class << self\n", "29@0+5 31@6+2 7@9+4 3@13+1 "},
        {"puts <<~EOS\n  a\n  EOS\n", "7@0+4 53L3@5+17 "},
        {"%w(a b) %(x) %Q{a{b}c}", "55/2@0+7 55/1@8+4 55/2@13+9 "},
        {"x % 3", "7@0+1 8@2+1 7@4+1 "},
        {"a %b", "7@0+1 8@2+1 7@3+1 "},
        {":name :\"quoted name\" :+ a ? b : c A::B",
         "50@0+5 50@6+14 50@21+2 7@24+1 7@28+1 23@30+1 7@32+1 7@34+1 24@35+2 7@37+1 "},
        {"# a\n# b\n# c\nx", "58/3L3@0+11 7@12+1 "},
        {"# a\n# b\n# c\n# #mark Section\n", "58/3L4@0+11 59/8@12+15 "},
        {"# TODO: fix\n#fixme\n# Fix Me later\n# todo: x\n", "60@0+11 3@11+1 60@12+6 3@18+1 60@19+14 3@33+1 57@34+9 "},
        {"=begin\nx\n=end\ny", "58/6L2@0+13 7@14+1 "},
        {"x =begin", "7@0+1 8@8+0 "},
        {"a\n\nb", "7@0+1 3@1+1 7@3+1 "},
        {"def %(x)", "33@0+3 8@4+1 14@5+1 7@6+1 15@7+1 "},
        {"obj.end x.class", "7@0+3 21@3+1 39@4+3 7@8+1 21@9+1 29@10+5 "},
    };
    // Several cases come in pairs where only the context differs. "<<EOS" after "=" is a heredoc
    // token of 15 units, from 4 through the terminator's line break up to 19, but after "puts" it
    // is a shift operator and a name. "<<~EOS" is a heredoc even there. In "a\n\nb" the two line
    // breaks give a single token of length 1.
    for (const auto& row : cases)
        EXPECT_EQ(TokensOf(row.text), row.tokens) << row.text;
}

// Hostile texts end, read nothing past the text and keep the ring's size.
TEST(RubyTokenizerTest, HostileTextsAreOneBoundedPass) {
    std::string nested;
    for (int i = 0; i < 100000; ++i)
        nested += "a do\n";
    // A %-literal whose bracket is opened again 100000 times and never closed.
    std::string brackets = "%(" + std::string(100000, '(');
    std::string interpolations;
    // Each pair opens a string and an interpolation inside the one before, 20000 levels deep,
    // which would be hard on a scanner that recurses.
    for (int i = 0; i < 20000; ++i)
        interpolations += "\"#{";
    std::string heredocs;
    for (int i = 0; i < 2000; ++i)
        heredocs += "x = <<EOS" + std::to_string(i) + "\nbody\n";
    const std::string longLine(10 * 1024 * 1024, 'x');
    std::u16string oddUnits = u"x = \"\0\xD800\xDC00 %\xD800 <<\xDFFF\n/\0/";
    for (const std::u16string& text : {U(nested), U(brackets), U(interpolations), U(heredocs), U(longLine + "/" + longLine.substr(0, 10)), oddUnits}) {
        GappedText gapped(text, text.size() / 3, 7);
        RubyTokenizer tokenizer(gapped.block, gapped.callbacks);
        SInt32 last = -1;
        size_t count = 0;
        for (;; ++count) {
            const RubyToken& t = tokenizer.nextToken();
            // The end is measured in text units without the gap, so a token that counted the gap's
            // 7 units would exceed the limit near the end of the text.
            ASSERT_LE(t.end(), SInt32(text.size()));
            // A start of -1 is tolerated until a token that starts after 0 has been seen; from
            // then on a negative start fails.
            ASSERT_GE(t.start, last > 0 ? 0 : -1);
            if (t.type == kRubyTokEOF)
                break;
            // Allows roughly one token for each unit of the text, so a tokenizer that stops
            // advancing fails here instead of looping forever.
            ASSERT_LT(count, text.size() + 2);
            last = t.start;
        }
    }
}

}  // namespace
