/*
 * Checks the text helpers for documents: composing accents, turning foreign line breaks into a
 * plain LF, and searching in UTF-16 units or in Mac OS Roman bytes. There are two line break
 * converters with different rules: the one for arrays converts all kinds in a single pass, the one
 * for strings converts only the kind it meets first. Both report the style they found as a number,
 * which the tables show to be 0 for CR, 1 for LF, 2 for CRLF and 3 for the Unicode separators. The
 * searches answer an offset from the start of the text, or -1.
 */
#include "foundation/DocumentTextServices.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(DocumentTextServices, PrecomposesNames) {
    NSAutoreleasePool pool;
    // Each e is followed by a combining acute accent, so 8 units become 6.
    const std::u16string decomposed = u"Re\u0301sume\u0301";
    NSString* name = NSStringDocumentAdditions::stringByPrecomposingUnicodeCharacters(
        decomposed.data(), static_cast<unsigned>(decomposed.size()));
    ASSERT_TRUE(name);
    EXPECT_EQ(std::u16string(name->view()), u"R\u00E9sum\u00E9");
    // The name must hold characters of its own, as the caller's array may go away before it does.
    EXPECT_FALSE(name->isNoCopy());
}

// The conversion works in place and returns the new length, which shrinks when a CRLF becomes one
// LF: the first row goes from 8 units to 7. With paragraphs kept, U+2029 stays and does not count
// as a converted break.
TEST(DocumentTextServices, ConvertsEveryLineBreakInAnArray) {
    const struct {
        std::u16string in;
        bool keepParagraphs;
        std::u16string out;
        int style;
        bool had;
    } cases[] = {
        {u"a\r\nb\rc\nd", false, u"a\nb\nc\nd", 2, true},
        {u"a\rb", false, u"a\nb", 0, true},
        {u"a\u2028b\u2029c", false, u"a\nb\nc", 3, true},
        {u"a\u2029b", true, u"a\u2029b", 1, false},
        {u"plain", false, u"plain", 1, false},
    };
    for (const auto& c : cases) {
        std::u16string text = c.in;
        int style = 1;
        // Starts as the opposite of the expected answer, so the test fails if the function does
        // not set it.
        bool had = !c.had;
        UInt32 count = ConvertLineBreaksToInternalForm(text.data(), static_cast<UInt32>(text.size()), c.keepParagraphs,
                                                       &style, &had);
        // Only the units up to the returned count are meaningful; what lies behind them in the
        // array is left over.
        EXPECT_EQ(text.substr(0, count), c.out);
        EXPECT_EQ(style, c.style);
        EXPECT_EQ(had, c.had);
    }
}

// The first break decides which kind is converted. In the second row that is a CRLF, so the later
// CRLF becomes LF too while the lone CR between them stays.
TEST(DocumentTextServices, ConvertsTheFirstKindOfLineBreakInAString) {
    const struct {
        std::u16string in;
        bool paragraphs;
        std::u16string out;
        int style;
    } cases[] = {
        {u"a\rb\r\nc\r", false, u"a\nb\r\nc\n", 0},   // lone CRs only
        {u"a\r\nb\rc\r\n", false, u"a\nb\rc\n", 2},  // CRLFs only
        {u"a\nb\rc", false, u"a\nb\rc", 1},          // LF first: nothing changes
        {u"a\u2028b\u2029c", true, u"a\nb\nc", 3},
        {u"a\u2028b\u2029c", false, u"a\nb\u2029c", 3},
        {u"none", false, u"none", -1},
    };
    for (const auto& c : cases) {
        CFMutableStringRef text = new NSMutableString(c.in);
        // No style has the number -1, so a string without line breaks shows that the value was
        // left as it was.
        int style = -1;
        bool had = false;
        EXPECT_EQ(CFStringConvertLineBreaksToInternalForm(text, c.paragraphs, &style, &had), noErr);
        EXPECT_EQ(std::u16string(text->view()), c.out);
        EXPECT_EQ(style, c.style);
        EXPECT_EQ(had, c.style >= 0);
        // The string was made with new, so this test owns it and releases it.
        CFRelease(text);
    }
    EXPECT_EQ(CFStringConvertLineBreaksToInternalForm(nullptr, false, nullptr, nullptr), paramErr);
}

TEST(DocumentTextServices, SearchesUnitsAndBytes) {
    const std::u16string text = u"Hello World, hello";
    auto find = [&](const std::u16string& pattern, long start, bool caseSensitive) {
        return SearchTextForUniChars(text.data(), static_cast<long>(text.size()), start, pattern.data(),
                                     static_cast<long>(pattern.size()), caseSensitive);
    };
    // The match at 0 differs in its capital H, so the exact search goes on to 13.
    EXPECT_EQ(find(u"hello", 0, true), 13);
    EXPECT_EQ(find(u"hello", 0, false), 0);
    EXPECT_EQ(find(u"hello", 1, false), 13);
    // An empty pattern counts as not found, not as a match at the start.
    EXPECT_EQ(find(u"", 0, false), -1);
    // The text has 18 units, so 4 remain from 14 on, fewer than the 5 of the pattern.
    EXPECT_EQ(find(u"hello", 14, false), -1);  // longer than what remains
    EXPECT_EQ(SearchTextForCFString(text.data(), static_cast<SInt32>(text.size()), 0, CFSTR("WORLD"), false), 6);
    EXPECT_EQ(SearchTextForCFString(text.data(), static_cast<SInt32>(text.size()), 0, nullptr, false), -1);

    const unsigned char bytes[] = "Caf\x8E CAF\x83";  // Mac OS Roman: é is 0x8E, É is 0x83
    const unsigned char pattern[] = "caf\x8E";
    // The lengths 9 and 4 leave out the closing zero of the literals. Without regard to case, the
    // search folds accented letters as well, which is what finds the second word at 5.
    EXPECT_EQ(SearchTextForBytes(bytes, 9, 0, pattern, 4, false), 0);
    EXPECT_EQ(SearchTextForBytes(bytes, 9, 1, pattern, 4, false), 5);
    // The exact search fails on the first letter of both words, which is a capital in the text.
    EXPECT_EQ(SearchTextForBytes(bytes, 9, 0, pattern, 4, true), -1);
    EXPECT_EQ(MacRomanCaseFoldingTable()[0x83], 0x8E);  // É -> é
    EXPECT_EQ(MacRomanCaseFoldingTable()['Q'], 'q');
}

}  // namespace
