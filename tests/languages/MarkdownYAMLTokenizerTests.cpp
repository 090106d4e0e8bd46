// The Markdown and YAML tokenizers and text utilities driven directly over
// small texts: the token sequences and skips their edge cases name.

#include "Markdown/MarkdownTokenizer.h"
#include "YAML/YAMLTokenizer.h"
#include "foundation/ObjectRef.h"
#include "languages/XQLMCallbacks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Text {
    explicit Text(const std::u16string& text) : units(text.begin(), text.end()) {
        block.signature = kXQLMParamBlockSignature;
        block.version = kXQLMParamBlockVersion;
        block.length = kXQLMParamBlockLength;
        block.text = units.data();
        block.textLength = UInt32(units.size());
    }
    std::vector<UniChar> units;
    XQLMParamBlock block{};
};

// "type@start+length" per token up to the end (line ends between tokens
// belong to no token), the owner's part (the depth
// levels of list and quote openings and closings) played as the scanner
// plays it.
std::string MarkdownTokens(const std::u16string& source, const XQLMTagSet* tags = nullptr) {
    Text text(source);
    MarkdownDepth depth;
    MarkdownTokenizer tokenizer(text.block, *XQLMHostCallbacks(), tags, depth);
    std::string out;
    bool blockStart = false;
    for (int guard = 0; guard < 200; ++guard) {
        const MarkdownToken token = tokenizer.nextToken(blockStart);
        blockStart = token.type == kMdQuoteOpen;
        out += std::to_string(token.type) + "@" + std::to_string(token.start) + "+" + std::to_string(token.length) + " ";
        if (token.type == kMdEOF)
            break;
        if (token.type == kMdListOpen)
            depth.push('L');
        else if (token.type == kMdQuoteOpen)
            depth.push('Q');
        else if (token.type == kMdListClose || token.type == kMdQuoteClose)
            depth.pop();
    }
    return out;
}

TEST(MarkdownTokenizerTest, BlockAndInlineTokensOfTheEdgeCases) {
    XQLMTagSet tags;
    tags.Add(reinterpret_cast<const UniChar*>(u"div"), 3);
    tags.Add(reinterpret_cast<const UniChar*>(u"p"), 1);
    const struct {
        std::u16string text;
        const char* tokens;
    } cases[] = {
        // A list opening, the item marker with its blank, content.
        {u"* a", "21@0+0 23@0+2 2@2+1 -1@3+0 "},
        {u"***\n* * *\n", "9@0+4 9@4+6 -1@10+0 "},
        {u"1) x\n", "2@0+4 -1@5+0 "},
        {u"```\nno end\n", "7@0+11 -1@11+0 "},
        // The run of two backticks is longer than the opening one.
        {u"`a`` b`", "5@0+7 -1@7+0 "},
        {u"*a *b*", "3@0+6 -1@6+0 "},
        {u"## Title ##\n", "10@0+12 -1@12+0 "},
        {u"<div>\n<p>x</p>\n</div>\n<span>s</span>\n", "4@0+21 4@22+6 2@28+1 4@29+7 -1@37+0 "},
        // After a blank line, a line without ">" closes the quote.
        {u"> a\n\nb\n", "25@0+0 2@2+1 26@5+0 2@5+1 -1@7+0 "},
    };
    for (const auto& row : cases)
        EXPECT_EQ(MarkdownTokens(row.text, &tags), row.tokens) << std::string(row.text.begin(), row.text.end());
}

TEST(MarkdownTokenizerTest, AHeaderTokenKnowsItsLevelAndWhereItsMarksEnd) {
    Text text(u"## Title ##\nSub\n---\n");
    MarkdownDepth depth;
    MarkdownTokenizer tokenizer(text.block, *XQLMHostCallbacks(), nullptr, depth);
    const MarkdownToken atx = tokenizer.nextToken(false);
    EXPECT_EQ(atx.type, kMdAtxHeader);
    EXPECT_EQ(atx.level, 2);
    EXPECT_EQ(atx.extra, 2);
    const MarkdownToken setext = tokenizer.nextToken(false);
    EXPECT_EQ(setext.type, kMdSetextHeader);
    EXPECT_EQ(setext.level, 2);
    EXPECT_EQ(setext.extra, 15);
    EXPECT_EQ(setext.lines, 2);
}

TEST(MarkdownTextUtilsTest, BreakTablesCommentsBracketsAndNames) {
    Text text(u"<!-- a > b --> [x\n\n] \t \n");
    XQLMTextIterator iterator(text.block);
    MarkdownTextUtils utils(text.block, iterator);
    EXPECT_TRUE(utils.isMainBreak('>'));
    EXPECT_FALSE(utils.isMainBreak(UniChar('>' + 256)));
    EXPECT_TRUE(utils.isContentBreak('\\'));
    iterator.SetOffset(1);  // after "<"
    SInt32 length = 0;
    utils.skipHTMLTag(length);
    EXPECT_EQ(iterator.Offset(), 14);  // past the comment, not at the first ">"
    iterator.SetOffset(15);
    SInt32 index = 0;
    EXPECT_FALSE(utils.findMatchingCloseBracketSameParagraphByIndex(']', index));  // a blank line comes first
    SInt32 start = 21, end = 23;
    EXPECT_EQ(utils.createCFStringFromOffsets(start, end, 255), nullptr);
    start = 15;
    end = 16;
    auto name = Adopt(utils.createCFStringFromOffsets(start, end, 255));
    ASSERT_NE(name.Get(), nullptr);
    EXPECT_EQ(CFStringGetLength(name.Get()), 2);
}

std::string YAMLTokens(const std::u16string& source, bool flow = false) {
    Text text(source);
    YAMLTokenizer tokenizer(text.block, *XQLMHostCallbacks(), 0, SInt32(source.size()));
    std::string out;
    for (int guard = 0; guard < 200; ++guard) {
        const YAMLToken token = tokenizer.nextToken(flow);
        if (token.type == kYamlEOF)
            break;
        out += std::to_string(token.type) + "@" + std::to_string(token.start) + "+" + std::to_string(token.length) + " ";
    }
    return out;
}

TEST(YAMLTokenizerTest, TokensOfTheEdgeCases) {
    const struct {
        std::u16string text;
        bool flow;
        const char* tokens;
    } cases[] = {
        {u"a:\n  b: 1\nc: 2\n", false, "6@0+1 9@1+1 3@2+1 4@3+2 6@5+1 9@6+1 6@8+1 3@9+1 5@10+0 6@10+1 9@11+1 6@13+1 3@14+1 "},
        // Two levels end at once: two dedents.
        {u"a:\n  b:\n    c: 1\nd: 2\n", false,
         "6@0+1 9@1+1 3@2+1 4@3+2 6@5+1 9@6+1 3@7+1 4@8+4 6@12+1 9@13+1 6@15+1 3@16+1 5@17+0 5@17+0 6@17+1 9@18+1 "
         "6@20+1 3@21+1 "},
        // A comment indented otherwise changes no indentation.
        {u"a: 1\n   # c\nb: 2\n", false, "6@0+1 9@1+1 6@3+1 3@4+1 26@8+4 6@12+1 9@13+1 6@15+1 3@16+1 "},
        {u"k: a:b\n", false, "6@0+1 9@1+1 6@3+3 3@6+1 "},
        {u"- item\n-1\n---\n", false, "14@0+1 6@2+4 3@6+1 6@7+2 3@9+1 23@10+3 3@13+1 "},
        {u"[a, b]", true, "10@0+1 6@1+1 15@2+1 6@4+1 11@5+1 "},
        // A literal block whose first line is no deeper than its key's block.
        {u"a:\n  k: |\n  x\n", false, "6@0+1 9@1+1 3@2+1 4@3+2 6@5+1 9@6+1 18@8+2 6@12+1 3@13+1 "},
    };
    for (const auto& row : cases)
        EXPECT_EQ(YAMLTokens(row.text, row.flow), row.tokens) << std::string(row.text.begin(), row.text.end());
}

TEST(YAMLTextUtilsTest, CollapsedNamesTrimsBlockScalarsAndQuotes) {
    Text text(u"  one\t  two  \nv  \n\n'it''s' x\nk: |\n    a\n    b\nz\n");
    XQLMTextIterator iterator(text.block);
    YAMLTextUtils utils(text.block, *XQLMHostCallbacks(), iterator);
    UniChar buffer[32];
    SInt32 start = 0, end = 12;
    EXPECT_EQ(utils.copyCollapsedRangeToBuffer(start, end, buffer, 32), 7);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(buffer), 7), u"one two");
    EXPECT_EQ(start, 2);
    EXPECT_EQ(end, 10);
    EXPECT_EQ(utils.rightTrimByIndex(14, 19), 16);  // "v", two spaces, a line break, an empty line: the second space
    iterator.SetOffset(19);
    utils.skipSingleQuotedString(0);
    EXPECT_EQ(iterator.Offset(), 26);  // the doubled quote does not end it
    iterator.SetOffset(32);            // the "|"
    SInt32 lines = 0;
    utils.skipBlockLiteralOrFolded(0, lines);
    EXPECT_EQ(lines, 3);
    EXPECT_EQ(iterator.Offset(), 46);  // the "z" line back at column 0
}

}  // namespace
