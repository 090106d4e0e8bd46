// The JavaScript module's tokenizers driven directly over gapped texts: each
// case lists the tokens a small text gives, and the history walks back.

#include "JavaScript/JSONTokenizer.h"
#include "JavaScript/JSTokenizer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct GappedText {
    std::u16string units;
    XQLMParamBlock block{};
    XQLMCallbackBlock callbacks{};

    GappedText(const std::string& utf8, OSType language, size_t gapAt = 0, size_t gapLength = 3) {
        const std::u16string text(utf8.begin(), utf8.end());
        gapAt = gapAt > text.size() ? text.size() : gapAt;
        units = text.substr(0, gapAt) + std::u16string(gapLength, u'/') + text.substr(gapAt);
        block.signature = kXQLMParamBlockSignature;
        block.version = kXQLMParamBlockVersion;
        block.length = kXQLMParamBlockLength;
        block.language = language;
        block.text = reinterpret_cast<const UniChar*>(units.data());
        block.textLength = UInt32(text.size());
        block.gapStart = UInt32(gapAt);
        block.gapLength = UInt32(gapLength);
    }
};

// "type@start+length" for each token up to the end of the text.
template <typename Tokenizer>
std::string Tokens(Tokenizer& tokenizer) {
    std::string out;
    for (int guard = 0; guard < 100; ++guard) {
        const JSToken token = tokenizer.nextToken();
        if (token.type == kJSTokenEOF)
            return out + "EOF";
        out += std::to_string(int(token.type)) + "@" + std::to_string(token.start) + "+" +
               std::to_string(token.length) + " ";
    }
    return out + "...";
}

std::string JSTokens(const std::string& text, OSType language = 'JScr', size_t gapAt = 2) {
    GappedText gapped(text, language, gapAt);
    JSTokenizer tokenizer(gapped.block, gapped.callbacks, 0, SInt32(gapped.block.textLength));
    return Tokens(tokenizer);
}

TEST(JavaScriptTokenizer, TokensOfSmallTexts) {
    const struct {
        const char* text;
        OSType language;
        const char* tokens;
    } cases[] = {
        // Division after a value, a literal (dropped) after "=" or "(" or at the start.
        {"a / b / c", 'JScr', "2@0+1 3@2+1 2@4+1 3@6+1 2@8+1 EOF"},
        {"x = /a\\/b/gi;", 'JScr', "2@0+1 4@2+1 3@12+1 EOF"},
        {"/re/.test(s)", 'JScr', "6@4+1 2@5+4 12@9+1 2@10+1 13@11+1 EOF"},
        {"f(/x/, 1)", 'JScr', "2@0+1 12@1+1 3@5+1 2@7+1 13@8+1 EOF"},
        {"x = /open\ny", 'JScr', "2@0+1 4@2+1 3@4+1 2@5+4 2@10+1 EOF"},
        // A line break does not make a value an operator: "b" then "/" stays division.
        {"a = b\n/c/g", 'JScr', "2@0+1 4@2+1 2@4+1 3@6+1 2@7+1 3@8+1 2@9+1 EOF"},
        // Pragma marks, in capitals too; "#markx" is an ordinary comment.
        {"// #MARK Top\nx", 'JScr', "30@0+13 2@13+1 EOF"},
        {"// #markx no\nx", 'JScr', "2@13+1 EOF"},
        // Word boundaries: "functional", "$function"; "function" and "Function".
        {"functional $function function Function", 'JScr', "2@0+10 2@11+9 20@21+8 21@30+8 EOF"},
        // "class" and "get" are words in JavaScript, keywords in ActionScript.
        {"class get public static", 'JScr', "2@0+5 2@6+3 2@10+6 2@17+6 EOF"},
        {"class get public static", 'AScr', "18@0+5 22@6+3 19@10+6 2@17+6 EOF"},
        {"Class.create Object.extend new typeof", 'JScr', "26@0+12 24@13+13 3@27+3 3@31+6 EOF"},
        // Strings: escapes, an unclosed one ends at its line break (included).
        {"'a\\'b' \"open\nx", 'JScr', "27@0+6 27@7+6 2@13+1 EOF"},
        {"/* c */ === !== >>>= <<= && |= %", 'JScr', "29@0+7 3@8+3 3@12+3 3@16+4 3@21+3 3@25+2 3@28+2 3@31+1 EOF"},
        // Template strings: backquotes are skipped, ${ } are brackets.
        {"`a ${b}`", 'JScr', "2@1+1 2@3+1 10@4+1 2@5+1 11@6+1 EOF"},
        {"a\u0001b", 'JScr', "2@0+1 2@2+1 EOF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JSTokens(c.text, c.language), c.tokens) << c.text;
}

TEST(JavaScriptTokenizer, TheHistoryWalksBackToNamesAndRefusesToRewindPastTheStart) {
    GappedText gapped("a.b[0].c = x", 'JScr', 5);
    JSTokenizer tokenizer(gapped.block, gapped.callbacks, 0, SInt32(gapped.block.textLength));
    for (int i = 0; i < 9; ++i)
        tokenizer.nextToken();
    ASSERT_EQ(tokenizer.prevToken(1).type, kJSTokenAssign);
    SInt32 index = 0;
    const JSToken name = tokenizer.prevLHSAssignmentToken(index);
    EXPECT_EQ(name.type, kJSTokenName);
    EXPECT_EQ(name.start, 3);  // from the index on: the name before it is not part of it
    EXPECT_EQ(name.length, 5);

    GappedText call("f(1).g = x", 'JScr', 1);
    JSTokenizer calls(call.block, call.callbacks, 0, SInt32(call.block.textLength));
    for (int i = 0; i < 7; ++i)
        calls.nextToken();
    index = 0;
    const JSToken member = calls.prevLHSAssignmentToken(index);
    EXPECT_EQ(member.start, 0);
    EXPECT_EQ(member.length, 6);

    GappedText empty("a", 'JScr');
    JSTokenizer start(empty.block, empty.callbacks, 0, 1);
    start.nextToken();
    start.rewind(1);
    try {
        start.rewind(1);
        ADD_FAILURE() << "rewound past the start";
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "Ran out of tokens. Can't rewind past beginning of file.");
    }
    // After a rewind, advance puts the token back and it is read once more.
    start.advance(1);
    EXPECT_EQ(start.prevToken(1).type, kJSTokenIdentifier);
    EXPECT_EQ(start.nextToken().start, 0);
}

TEST(JSONTokenizer, KeysNumbersAndLiterals) {
    const struct {
        const char* text;
        const char* tokens;
    } cases[] = {
        {"{\"k\" : \"v\", \"w\"}", "10@0+1 14@1+3 5@5+1 27@7+3 7@10+1 27@12+3 11@15+1 EOF"},
        {"-1.5e+3 1. 2e -x 0", "31@0+7 2@8+2 2@11+2 2@14+2 31@17+1 EOF"},
        {"true false null truex nul", "32@0+4 32@5+5 33@11+4 2@16+5 2@22+3 EOF"},
        {"\"a\\\"\nb\" x", "27@0+7 2@8+1 EOF"},
        {"\"open", "27@0+5 EOF"},
        {"[1\u0002]", "8@0+1 2@1+1 9@3+1 EOF"},  // a control character may not follow a number,
    };
    for (const auto& c : cases) {
        GappedText gapped(c.text, 'JSON', 3);
        JSONTokenizer tokenizer(gapped.block, gapped.callbacks);
        EXPECT_EQ(Tokens(tokenizer), c.tokens) << c.text;
    }
}

}  // namespace
