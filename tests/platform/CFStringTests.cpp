/*
 * Exercises the CFString calls that read, parse, edit, normalise, transform and split text, and
 * compares the outcome with literal values. Editing tests mostly build a mutable string through a
 * small owning type, change it in place through its raw reference and read it back as UTF-8. Tests
 * on immutable strings create and release their references by hand. Indexes and lengths count
 * UTF-16 units, not UTF-8 bytes, which matters wherever the text is not ASCII.
 */
#include "Foundation/NSString.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Owns one mutable string for the length of a scope, so it is released even when a failed ASSERT
// leaves the test early.
struct Owned {
    CFMutableStringRef string;
    explicit Owned(const char* utf8) {
        CFStringRef source = CFStringCreateWithUTF8(utf8);
        // A capacity of 0 sets no limit on growth. The copy has its own contents, so the source
        // can be released straight away.
        string = CFStringCreateMutableCopy(nullptr, 0, source);
        CFRelease(source);
    }
    ~Owned() { CFRelease(string); }
    // A copied owner would hold the same reference and release it a second time.
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    std::string utf8() const { return CFStringGetUTF8(string); }
};

TEST(CFStringInlineBuffer, ReadsAcrossWindowBoundariesInBothDirections) {
    std::u16string text;
    // All 300 units differ, so a read that is off by even one position gives a wrong value.
    for (int i = 0; i < 300; ++i)
        text.push_back(static_cast<UniChar>(0x4E00 + i));
    CFStringRef string = CFStringCreateWithCharacters(nullptr, text.data(), static_cast<CFIndex>(text.size()));
    // Indexes into the buffer are relative to the range: index 0 reads text[10] and index 249
    // reads text[259].
    CFRange range = CFRangeMake(10, 250);
    for (bool windowed : {false, true}) {
        CFStringInlineBuffer buffer;
        CFStringInitInlineBuffer(string, &buffer, range);
        if (windowed)
            buffer.directUniCharBuffer = nullptr;  // as for a string without contiguous units
        for (CFIndex i = 0; i < range.length; ++i)
            ASSERT_EQ(CFStringGetCharacterFromInlineBuffer(&buffer, i), text[static_cast<size_t>(10 + i)]) << i;
        // Reading backwards makes the buffer refill when an index falls before the current window,
        // not just after it.
        for (CFIndex i = range.length - 1; i >= 0; --i)
            ASSERT_EQ(CFStringGetCharacterFromInlineBuffer(&buffer, i), text[static_cast<size_t>(10 + i)]) << i;
        // Jumps over several windows and back.
        for (CFIndex i : {CFIndex{0}, CFIndex{249}, CFIndex{63}, CFIndex{64}, CFIndex{128}, CFIndex{3}})
            EXPECT_EQ(CFStringGetCharacterFromInlineBuffer(&buffer, i), text[static_cast<size_t>(10 + i)]);
        // Indexes -1 and 250 lie outside the range but inside the string, at text[9] and
        // text[260]. They must give 0, not those neighbours.
        EXPECT_EQ(CFStringGetCharacterFromInlineBuffer(&buffer, -1), 0);
        EXPECT_EQ(CFStringGetCharacterFromInlineBuffer(&buffer, range.length), 0);
    }
    CFRelease(string);
}

TEST(CFStringNumbers, IntegerAndDoubleValues) {
    struct Case {
        const char* text;
        SInt32 integer;
        double real;
    };
    // Leading whitespace is skipped, a sign must touch its digits, and parsing stops at the first
    // character that does not fit. So " .5e2" is 0 as an integer but 50 as a double, and "1e"
    // falls back to 1. Integers beyond 32 bits clamp to the nearest limit, while the double keeps
    // the full value.
    const Case cases[] = {
        {"42", 42, 42.0},
        {"  \t\n-17xyz", -17, -17.0},
        {"+8", 8, 8.0},
        {"abc", 0, 0.0},
        {"", 0, 0.0},
        {"3.75", 3, 3.75},
        {" .5e2", 0, 50.0},
        {"1e", 1, 1.0},
        {"99999999999", INT32_MAX, 99999999999.0},
        {"-99999999999", INT32_MIN, -99999999999.0},
        {"12abc", 12, 12.0},
        {"- 5", 0, 0.0},
    };
    for (const Case& c : cases) {
        CFStringRef string = CFStringCreateWithUTF8(c.text);
        EXPECT_EQ(CFStringGetIntValue(string), c.integer) << c.text;
        EXPECT_DOUBLE_EQ(CFStringGetDoubleValue(string), c.real) << c.text;
        CFRelease(string);
    }
    EXPECT_EQ(CFStringGetIntValue(nullptr), 0);
}

TEST(CFStringMutation, InsertDeleteReplaceAndAppend) {
    Owned s("hello");
    CFStringInsert(s.string, 0, CFSTR(">> "));
    CFStringAppend(s.string, CFSTR(" world"));
    EXPECT_EQ(s.utf8(), ">> hello world");
    // Removes the three units inserted at the front, so "hello" starts at 0 again for the next
    // replacement.
    CFStringDelete(s.string, CFRangeMake(0, 3));
    CFStringReplace(s.string, CFRangeMake(0, 5), CFSTR("goodbye"));
    EXPECT_EQ(s.utf8(), "goodbye world");
    // An empty range makes this an insertion at 0. The replacement is the string being changed, so
    // its old contents must be read before the storage is altered; 13 units become 26.
    CFStringReplace(s.string, CFRangeMake(0, 0), s.string);  // itself as replacement
    EXPECT_EQ(s.utf8(), "goodbye worldgoodbye world");
    CFStringReplaceAll(s.string, CFSTR("x"));
    // The two bytes form one UTF-8 character and must be decoded together.
    CFStringAppendCString(s.string, "\xc3\xa9", kCFStringEncodingUTF8);
    EXPECT_EQ(s.utf8(), "x\u00e9");
}

TEST(CFStringMutation, TrimAndPad) {
    // The line separator U+2028 counts as whitespace like the ASCII characters, and the space
    // between the letters stays.
    Owned spaced(" \t\n a b \r\n\u2028");
    CFStringTrimWhitespace(spaced.string);
    EXPECT_EQ(spaced.utf8(), "a b");
    Owned dashes("--x--y---");
    CFStringTrim(dashes.string, CFSTR("-"));
    EXPECT_EQ(dashes.utf8(), "x--y");
    // The trim string is removed as a whole, as often as it repeats: twice at the front and once
    // at the end.
    Owned pairs("ababXab");
    CFStringTrim(pairs.string, CFSTR("ab"));
    EXPECT_EQ(pairs.utf8(), "X");
    Owned padded("ab");
    // Five units are missing up to length 7. Filling starts at index 1 of "123" and wraps round,
    // which gives 2, 3, 1, 2, 3.
    CFStringPad(padded.string, CFSTR("123"), 7, 1);
    EXPECT_EQ(padded.utf8(), "ab23123");
    // A length below the current one cuts the string, so no pad string is needed.
    CFStringPad(padded.string, nullptr, 3, 0);
    EXPECT_EQ(padded.utf8(), "ab2");
}

TEST(CFStringMutation, CaseMappingWithoutLocale) {
    Owned s("Stra\u00dfe \u00c9t\u00c9 \u0130stanbul");
    CFStringUppercase(s.string, nullptr);
    EXPECT_EQ(s.utf8(), "STRASSE \u00c9T\u00c9 \u0130STANBUL");
    CFStringLowercase(s.string, nullptr);
    EXPECT_EQ(s.utf8(), "strasse \u00e9t\u00e9 i\u0307stanbul");
    // A space or a tab starts a new word, a hyphen does not. The remaining letters of a word are
    // lowered.
    Owned words("hello wORLD\tagain-and again");
    CFStringCapitalize(words.string, nullptr);
    EXPECT_EQ(words.utf8(), "Hello World\tAgain-and Again");
    Owned turkish("I");
    CFLocaleRef tr = CFLocaleCreate(nullptr, CFSTR("tr_TR"));
    CFStringLowercase(turkish.string, tr);
    EXPECT_EQ(turkish.utf8(), "\u0131");
    CFRelease(tr);
}

TEST(CFStringNormalization, TheFourForms) {
    struct Case {
        const char* text;
        CFStringNormalizationForm form;
        const char* expected;
    };
    // The fi ligature splits only under a compatibility form; form C leaves it alone. Decomposed
    // marks are also put in canonical order, so the dot below (U+0323) comes before the dot above
    // (U+0307) in the KD case.
    const Case cases[] = {
        {"e\u0301", kCFStringNormalizationFormC, "\u00e9"},
        {"\u00e9", kCFStringNormalizationFormD, "e\u0301"},
        {"\ufb01", kCFStringNormalizationFormC, "\ufb01"},
        {"\ufb01", kCFStringNormalizationFormKC, "fi"},
        {"\u1e9b\u0323", kCFStringNormalizationFormKD, "s\u0323\u0307"},
        {"\u1e9b\u0323", kCFStringNormalizationFormC, "\u1e9b\u0323"},
        {"\uac00", kCFStringNormalizationFormD, "\u1100\u1161"},
        {"plain", kCFStringNormalizationFormD, "plain"},
    };
    for (const Case& c : cases) {
        Owned s(c.text);
        CFStringNormalize(s.string, c.form);
        EXPECT_EQ(s.utf8(), c.expected) << c.text << " form " << c.form;
    }
}

TEST(CFStringFold, CaseDiacriticsAndWidth) {
    Owned s("\u00c9t\u00c9 \uff21");
    // The three options work together: case folds E to e, diacritics drop the accents, and width
    // turns the fullwidth A into an ordinary one.
    CFStringFold(s.string, kCFCompareCaseInsensitive | kCFCompareDiacriticInsensitive | kCFCompareWidthInsensitive,
                 nullptr);
    EXPECT_EQ(s.utf8(), "ete a");
}

TEST(CFStringTransform, StandardTransformsAndRanges) {
    Owned greek("\u03b1\u03b2\u03b3");
    EXPECT_TRUE(CFStringTransform(greek.string, nullptr, kCFStringTransformToLatin, false));
    EXPECT_EQ(greek.utf8(), "abg");
    Owned marks("cr\u00e8me br\u00fbl\u00e9e");
    EXPECT_TRUE(CFStringTransform(marks.string, nullptr, kCFStringTransformStripCombiningMarks, false));
    EXPECT_EQ(marks.utf8(), "creme brulee");
    Owned wide("\uff21\uff22");
    EXPECT_TRUE(CFStringTransform(wide.string, nullptr, kCFStringTransformFullwidthHalfwidth, false));
    EXPECT_EQ(wide.utf8(), "AB");
    // The last argument runs the transform in reverse, which restores the fullwidth letters.
    EXPECT_TRUE(CFStringTransform(wide.string, nullptr, kCFStringTransformFullwidthHalfwidth, true));
    EXPECT_EQ(wide.utf8(), "\uff21\uff22");
    Owned hex("<\u00e9>");
    // Only the middle character is transformed, so the angle brackets stay unescaped. The range is
    // updated to cover the result: one unit grows to the six of "&#xE9;".
    CFRange range = CFRangeMake(1, 1);
    EXPECT_TRUE(CFStringTransform(hex.string, &range, kCFStringTransformToXMLHex, false));
    EXPECT_EQ(hex.utf8(), "<&#xE9;>");
    EXPECT_EQ(range.length, 6);
    Owned name("\u00e9");
    EXPECT_TRUE(CFStringTransform(name.string, nullptr, kCFStringTransformToUnicodeName, false));
    EXPECT_EQ(name.utf8(), "\\N{LATIN SMALL LETTER E WITH ACUTE}");
    Owned unknown("x");
    EXPECT_FALSE(CFStringTransform(unknown.string, nullptr, CFSTR("No-Such-Transform"), false));
    EXPECT_EQ(unknown.utf8(), "x");
    // The range asks for five units of a one-unit string, and the call refuses it rather than
    // shortening it.
    CFRange outside = CFRangeMake(0, 5);
    EXPECT_FALSE(CFStringTransform(unknown.string, &outside, kCFStringTransformToLatin, false));
}

TEST(CFStringLines, LineBoundsOverAllTerminators) {
    CFStringRef text = CFStringCreateWithUTF8("one\r\ntwo\nthree\rfour\u2028five");
    struct Case {
        CFIndex at;
        CFIndex start, end, contentsEnd;
    };
    // CR LF is a single terminator: positions 3 and 4 sit on it and still belong to the line from
    // 0 to 5, whose text ends at 3. The last line has no terminator, so its end and contents end
    // are both 24.
    const Case cases[] = {
        {0, 0, 5, 3}, {3, 0, 5, 3}, {4, 0, 5, 3}, {5, 5, 9, 8}, {9, 9, 15, 14}, {16, 15, 20, 19}, {22, 20, 24, 24},
    };
    for (const Case& c : cases) {
        // Starting from -1 shows that the call wrote all three outputs.
        CFIndex start = -1, end = -1, contentsEnd = -1;
        CFStringGetLineBounds(text, CFRangeMake(c.at, 0), &start, &end, &contentsEnd);
        EXPECT_EQ(start, c.start) << c.at;
        EXPECT_EQ(end, c.end) << c.at;
        EXPECT_EQ(contentsEnd, c.contentsEnd) << c.at;
    }
    CFIndex start, end, contentsEnd;
    // Units 1 to 6 reach from the first line into the second, so the bounds widen to whole lines,
    // 0 to 9.
    CFStringGetLineBounds(text, CFRangeMake(1, 6), &start, &end, &contentsEnd);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 9);
    CFRelease(text);
}

TEST(CFStringCreation, SubstringsCopiesAndNoCopyStrings) {
    CFStringRef source = CFStringCreateWithUTF8("0123456789");
    CFStringRef middle = CFStringCreateWithSubstring(nullptr, source, CFRangeMake(2, 3));
    EXPECT_EQ(CFStringGetUTF8(middle), "234");
    // The shared result still counts as a reference of its own and is released separately from the
    // source.
    CFStringRef whole = CFStringCreateWithSubstring(nullptr, source, CFRangeMake(0, 10));
    EXPECT_EQ(whole, source);  // an immutable whole is shared
    CFRelease(whole);
    CFRelease(middle);
    UniChar units[] = {'n', 'o'};
    // The null deallocator keeps the string from freeing this stack array, which must outlive the
    // string.
    CFStringRef borrowed = CFStringCreateWithCharactersNoCopy(nullptr, units, 2, kCFAllocatorNull);
    EXPECT_EQ(CFStringGetCharactersPtr(borrowed), units);
    CFStringRef copy = CFStringCreateCopy(nullptr, borrowed);
    units[0] = 'x';
    EXPECT_EQ(CFStringGetUTF8(copy), "no");  // the copy does not share the caller's buffer
    EXPECT_EQ(CFStringGetUTF8(borrowed), "xo");
    CFRelease(copy);
    CFRelease(borrowed);
    CFRelease(source);
    // Index 5 is past the end of a two-unit string and reads as 0.
    EXPECT_EQ(CFStringGetCharacterAtIndex(CFSTR("ab"), 5), 0);
}

}  // namespace
