/*
 * Checks printf-style formatting: C conversions, objects, positional arguments, and the append and
 * Cocoa entry points. The tests mostly call a variadic helper that formats, copies the result to a
 * std::string and releases the formatted one, so expectations are plain text comparisons. Objects
 * written with %@ are asked for their description, which a small test class fixes to a known text.
 */
#include "Foundation/NSString.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// The text is copied out before the release, so nothing the caller gets refers to the released
// string.
std::string Format(CFStringRef format, ...) {
    va_list arguments;
    va_start(arguments, format);
    CFStringRef string = CFStringCreateWithFormatAndArguments(nullptr, nullptr, format, arguments);
    va_end(arguments);
    std::string text = CFStringGetUTF8(string);
    CFRelease(string);
    return text;
}

class Described : public NSObject {
public:
    CFStringRef copyDescription() const override { return CFStringCreateWithUTF8("<described>"); }
};

TEST(CFStringFormat, ConversionsAsTheCLibraryWritesThem) {
    struct Case {
        std::string got;
        std::string expected;
    };
    const UniChar text16[] = {'u', 0x00e9, 0};
    int* somewhere = reinterpret_cast<int*>(static_cast<uintptr_t>(0x1234abcd));
    // Short conversions keep the low bits: 70000 - 65536 is 4464, 300 - 256 is 44, and 0x1abcd
    // becomes ABCD. A precision cancels the zero flag, so %08.3x pads 0ab with spaces. A negative
    // width argument, as -3 here, means left-aligned. 2.25 is exact in binary and rounds to the
    // even digit, 2.2. An unknown conversion such as %k is copied as written.
    const Case cases[] = {
        {Format(CFSTR("%d|%5d|%-5d|%05d|%+d"), 42, 42, 42, 42, 42), "42|   42|42   |00042|+42"},
        {Format(CFSTR("%ld %lu"), -5L, 18446744073709551615UL), "-5 18446744073709551615"},
        {Format(CFSTR("%hd %hu"), 70000, 70000), "4464 4464"},
        {Format(CFSTR("%hhd %hhu"), 300, 300), "44 44"},
        {Format(CFSTR("%lld %qd %qu"), -9000000000LL, 9000000000LL, 1ULL), "-9000000000 9000000000 1"},
        {Format(CFSTR("%zu %zd"), size_t{7}, static_cast<ptrdiff_t>(-7)), "7 -7"},
        {Format(CFSTR("%x %X %#x %o %#o"), 255, 255, 255, 8, 8), "ff FF 0xff 10 010"},
        {Format(CFSTR("%08.3x|%.0d|"), 0xab, 0), "     0ab||"},
        {Format(CFSTR("%.*hX"), 4, 0x1abcd), "ABCD"},
        {Format(CFSTR("%*d|%-*d|%*d"), 4, 7, 3, 7, -3, 7), "   7|7  |7  "},
        {Format(CFSTR("%.2f %e %g %5.1f"), 3.14159, 1000.0, 0.0001, 2.25), "3.14 1.000000e+03 0.0001   2.2"},
        {Format(CFSTR("%Lf"), 1.5L), "1.500000"},
        {Format(CFSTR("%c%c"), 'o', 'k'), "ok"},
        {Format(CFSTR("%C"), 0x2026), "\u2026"},
        {Format(CFSTR("%S"), text16), "u\u00e9"},
        {Format(CFSTR("%s|%.3s|%5s"), "h\u00e9llo", "abcdef", "ab"), "h\u00e9llo|abc|   ab"},
        {Format(CFSTR("%s"), static_cast<const char*>(nullptr)), "(null)"},
        {Format(CFSTR("%p %p"), static_cast<void*>(somewhere), static_cast<void*>(nullptr)), "0x1234abcd 0x0"},
        {Format(CFSTR("100%% %%d")), "100% %d"},
        {Format(CFSTR("%D %U %O"), -1L, 2UL, 8UL), "-1 2 10"},
        {Format(CFSTR("trailing %")), "trailing %"},
        {Format(CFSTR("%k stays")), "%k stays"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected);
}

TEST(CFStringFormat, ObjectsAreWrittenByTheirDescription) {
    Described* object = new Described;
    EXPECT_EQ(Format(CFSTR("[%@]"), object), "[<described>]");
    EXPECT_EQ(Format(CFSTR("[%@]"), static_cast<NSObject*>(nullptr)), "[(null)]");
    EXPECT_EQ(Format(CFSTR("%@ and %@"), CFSTR("strings"), CFSTR("themselves")), "strings and themselves");
    // Width and precision count for objects as for C strings: right is padded to 8, cutoff is cut
    // to 3.
    EXPECT_EQ(Format(CFSTR("%8@|%-8@|%.3@"), CFSTR("right"), CFSTR("left"), CFSTR("cutoff")),
              "   right|left    |cut");
    object->release();
}

TEST(CFStringFormat, PositionalArguments) {
    EXPECT_EQ(Format(CFSTR("%2$@ %1$@"), CFSTR("world"), CFSTR("hello")), "hello world");
    EXPECT_EQ(Format(CFSTR("%2$d-%1$s-%2$d"), "x", 5), "5-x-5");
    // Argument 1 is the value and argument 2 the width, so 7 is padded to four columns.
    EXPECT_EQ(Format(CFSTR("%1$*2$d|"), 7, 4), "   7|");
}

TEST(CFStringFormat, AppendAndCocoaForms) {
    CFMutableStringRef string = CFStringCreateMutable(nullptr, 0);
    CFStringAppend(string, CFSTR("n="));
    CFStringAppendFormat(string, nullptr, CFSTR("%d, %@"), 3, CFSTR("s"));
    EXPECT_EQ(CFStringGetUTF8(string), "n=3, s");
    CFRelease(string);

    NSAutoreleasePool pool;
    EXPECT_EQ(CFStringGetUTF8(NSString::stringWithFormat(NSSTR("%@-%ld"), NSSTR("a"), 9L)), "a-9");
    // This string comes from new and an init method, so it is owned and released by hand, unlike
    // the autoreleased ones around it.
    NSString* made = (new NSString())->initWithFormat(NSSTR("%05.1f"), 2.5);
    EXPECT_EQ(CFStringGetUTF8(made), "002.5");
    made->release();
    NSMutableString* mutableString = NSMutableString::stringWithFormat(NSSTR("%C"), u'x');
    mutableString->appendFormat(NSSTR("%d"), 1);
    EXPECT_EQ(CFStringGetUTF8(mutableString), "x1");
    EXPECT_EQ(CFStringGetUTF8(NSSTR("a")->stringByAppendingFormat(NSSTR("%s"), "b")), "ab");
}

TEST(CFStringFormat, TheCountConversionWritesNothing) {
    int count = 12345;
    // The pointer is given, but %n stores nothing through it; C's printf would write 2, the
    // characters so far.
    EXPECT_EQ(Format(CFSTR("ab%nc"), &count), "abc");
    EXPECT_EQ(count, 12345);
}

}  // namespace
