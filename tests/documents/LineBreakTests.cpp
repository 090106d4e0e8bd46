/*
 * Checks line break conversion and backward search on short literal texts. Text goes from the
 * internal form, where each break is a single LF, to each numbered style and back, both as a new
 * data object and in place in a mutable string. Byte data in mixed styles is brought to one style,
 * and searches run from a given end towards the start. Bad arguments are expected to give
 * paramErr, or -1 from a search.
 */
#include "DocumentsTestSupport.h"
#include "documents/LineBreakUtilities.h"

#include <gtest/gtest.h>

namespace {

TEST(LineBreakUtilities, FromInternalFormInEveryStyle) {
    const std::u16string text = u"a\nb\n\nc";
    // Indexed by style number: 0 is CR, 1 is LF, 2 is CRLF and 3 is U+2028.
    const std::u16string expected[] = {u"a\rb\r\rc", u"a\nb\n\nc", u"a\r\nb\r\n\r\nc", u"a\u2028b\u2028\u2028c"};
    for (int style = 0; style <= 3; ++style) {
        UInt32 length = 0;
        OSStatus err = 1;
        CFDataRef data = ConvertLineBreaksToData(text.data(), static_cast<UInt32>(text.size()), style, &length, &err);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(err, noErr);
        // The length counts UTF-16 units, not bytes. In style 2 the 6 units of the sample become
        // 9, since each of its three breaks grows by one.
        EXPECT_EQ(std::u16string(reinterpret_cast<const UniChar*>(CFDataGetBytePtr(data)), length), expected[style]);
        CFRelease(data);

        CFMutableStringRef string = CFStringCreateMutable(nullptr, 0);
        CFStringAppendCharacters(string, text.data(), static_cast<CFIndex>(text.size()));
        EXPECT_EQ(CFStringConvertLineBreaksFromInternalForm(string, style), noErr);
        EXPECT_EQ(std::u16string(string->units(), string->length()), expected[style]);
        // And back.
        NSString* internal = NSStringLineBreaks::stringByConvertingLineBreaksToInternalForm(string);
        EXPECT_EQ(std::u16string(internal->units(), internal->length()), text);
        CFRelease(string);
    }
    OSStatus err = noErr;
    // Style 4 is the first one past the valid range.
    EXPECT_EQ(ConvertLineBreaksToData(text.data(), 3, 4, nullptr, &err), nullptr);
    EXPECT_EQ(err, paramErr);
    EXPECT_EQ(CFStringConvertLineBreaksFromInternalForm(nullptr, 0), paramErr);
}

TEST(LineBreakUtilities, DataInOneStyle) {
    struct Case {
        std::string in;
        int style;
        std::string out;
    } cases[] = {
        {"a\r\nb\nc\rd", 1, "a\nb\nc\nd"},
        {"a\nb\r\n", 2, "a\r\nb\r\n"},
        {"a\r\nb\r\n", 2, "a\r\nb\r\n"},  // already so: the same data
        {"none", 0, "none"},
    };
    for (const auto& c : cases) {
        CFDataRef in = CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(c.in.data()), c.in.size());
        OSErr err = 1;
        CFDataRef out = CreateDataWithLineBreakStyle(in, c.style, &err);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(err, noErr);
        // Compared by length as well as content, so a CRLF turned into two breaks or left half
        // converted is caught.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(out)), CFDataGetLength(out)), c.out);
        CFRelease(out);
        CFRelease(in);
    }
    OSErr err = noErr;
    EXPECT_EQ(CreateDataWithLineBreakStyle(nullptr, 1, &err), nullptr);
    EXPECT_EQ(err, paramErr);
}

// The end is exclusive, and a match must lie wholly before it. With end 8 the "abc" at 6 would
// need unit 8, so the one at 0 is found; with end 6 the "ABC" at 3 to 5 just fits when case is
// ignored. An empty pattern is never found.
TEST(LineBreakUtilities, BackwardSearch) {
    const std::u16string text = u"abcABCabc";
    struct Case {
        long end;
        const char16_t* pattern;
        bool caseSensitive;
        long found;
    } cases[] = {
        {9, u"abc", true, 6}, {8, u"abc", true, 0}, {9, u"ABC", true, 3}, {5, u"abc", false, 0},
        {6, u"abc", false, 3}, {2, u"abc", true, -1}, {9, u"", true, -1}, {9, u"xyz", false, -1},
    };
    for (const auto& c : cases) {
        std::u16string pattern(c.pattern);
        EXPECT_EQ(SearchTextBackwardForUniChars(text.data(), c.end, pattern.data(), static_cast<long>(pattern.size()),
                                                c.caseSensitive),
                  c.found)
            << c.end;
    }
    // Case is ignored, but the last "b", at 7, lies after the "B" at 4 and wins.
    EXPECT_EQ(SearchTextBackwardForCFString(text.data(), 9, CFSTR("b"), kCFCompareCaseInsensitive), 7);
    EXPECT_EQ(SearchTextBackwardForCFString(text.data(), 9, nullptr, 0), -1);
}

}  // namespace
