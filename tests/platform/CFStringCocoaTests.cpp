#include "Foundation/NSString.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string U8(const NSString* string) { return string ? CFStringGetUTF8(string) : "<nil>"; }

NSString* S(const char* utf8) { return NSString::stringWithUTF8String(utf8); }

TEST(NSStringPaths, ComponentsAndExtensions) {
    NSAutoreleasePool pool;
    struct Case {
        const char* path;
        const char* last;
        const char* extension;
        const char* withoutLast;
        const char* withoutExtension;
    };
    const Case cases[] = {
        {"/tmp/scratch.tiff", "scratch.tiff", "tiff", "/tmp", "/tmp/scratch"},
        {"/tmp/lock/", "lock", "", "/tmp", "/tmp/lock"},
        {"/tmp/", "tmp", "", "/", "/tmp"},
        {"/tmp", "tmp", "", "/", "/tmp"},
        {"/", "/", "", "/", "/"},
        {"scratch.tiff", "scratch.tiff", "tiff", "", "scratch"},
        {"archive.tar.gz", "archive.tar.gz", "gz", "", "archive.tar"},
        {"/home/.profile", ".profile", "", "/home", "/home/.profile"},
        {"name.", "name.", "", "", "name."},
        {"a//b///c.d", "c.d", "d", "a/b", "a/b/c"},
        {"/dir.ext/file", "file", "", "/dir.ext", "/dir.ext/file"},
        {"", "", "", "", ""},
    };
    for (const Case& c : cases) {
        NSString* path = S(c.path);
        EXPECT_EQ(U8(path->lastPathComponent()), c.last) << c.path;
        EXPECT_EQ(U8(path->pathExtension()), c.extension) << c.path;
        EXPECT_EQ(U8(path->stringByDeletingLastPathComponent()), c.withoutLast) << c.path;
        EXPECT_EQ(U8(path->stringByDeletingPathExtension()), c.withoutExtension) << c.path;
    }
}

TEST(NSStringPaths, AppendingAndStandardizing) {
    NSAutoreleasePool pool;
    EXPECT_EQ(U8(S("/tmp")->stringByAppendingPathComponent(S("scratch.tiff"))), "/tmp/scratch.tiff");
    EXPECT_EQ(U8(S("/tmp/")->stringByAppendingPathComponent(S("x"))), "/tmp/x");
    EXPECT_EQ(U8(S("/")->stringByAppendingPathComponent(S("x"))), "/x");
    EXPECT_EQ(U8(S("")->stringByAppendingPathComponent(S("x"))), "x");
    EXPECT_EQ(U8(S("a")->stringByAppendingPathComponent(S("/b/"))), "a/b");
    EXPECT_EQ(U8(S("/tmp/scratch.old")->stringByAppendingPathExtension(S("tiff"))), "/tmp/scratch.old.tiff");
    EXPECT_EQ(U8(S("/tmp/")->stringByAppendingPathExtension(S("tiff"))), "/tmp.tiff");
    EXPECT_EQ(S("/")->stringByAppendingPathExtension(S("tiff")), nullptr);
    EXPECT_EQ(S("x")->stringByAppendingPathExtension(S("a/b")), nullptr);

    EXPECT_EQ(U8(S("/a/./b//c/../d/")->stringByStandardizingPath()), "/a/b/d");
    EXPECT_EQ(U8(S("/../x")->stringByStandardizingPath()), "/x");
    EXPECT_EQ(U8(S("a/../b")->stringByStandardizingPath()), "a/../b");  // relative: kept
    std::string home = std::getenv("HOME");
    EXPECT_EQ(U8(S("~/notes.txt")->stringByStandardizingPath()), home + "/notes.txt");
    EXPECT_EQ(U8(S("~")->stringByExpandingTildeInPath()), home);
    EXPECT_EQ(U8(S("~nosuchuser12345/x")->stringByExpandingTildeInPath()), "~nosuchuser12345/x");
    EXPECT_EQ(U8(S("/etc")->stringByExpandingTildeInPath()), "/etc");
    NSString* inHome = NSString::stringWithUTF8String((home + "/Documents/a").c_str());
    EXPECT_EQ(U8(inHome->stringByAbbreviatingWithTildeInPath()), "~/Documents/a");
    EXPECT_EQ(U8(NSString::stringWithUTF8String(home.c_str())->stringByAbbreviatingWithTildeInPath()), "~");
    NSString* sibling = NSString::stringWithUTF8String((home + "x/a").c_str());
    EXPECT_EQ(U8(sibling->stringByAbbreviatingWithTildeInPath()), home + "x/a");
    EXPECT_TRUE(S("/x")->isAbsolutePath());
    EXPECT_TRUE(S("~/x")->isAbsolutePath());
    EXPECT_FALSE(S("x/y")->isAbsolutePath());
}

TEST(NSStringAccess, SubstringsAndCStrings) {
    NSAutoreleasePool pool;
    NSString* text = S("h\u00e9llo world");
    EXPECT_EQ(U8(text->substringToIndex(5)), "h\u00e9llo");
    EXPECT_EQ(U8(text->substringFromIndex(6)), "world");
    EXPECT_EQ(U8(text->substringWithRange(NSMakeRange(1, 4))), "\u00e9llo");
    EXPECT_EQ(U8(text->substringFromIndex(99)), "");
    EXPECT_STREQ(text->UTF8String(), "h\xc3\xa9llo world");
    EXPECT_STREQ(text->cStringUsingEncoding(NSMacOSRomanStringEncoding), "h\x8ello world");
    EXPECT_EQ(S("\u4e2d")->cStringUsingEncoding(NSMacOSRomanStringEncoding), nullptr);
    EXPECT_EQ(text->lengthOfBytesUsingEncoding(NSUTF8StringEncoding), 12u);
    EXPECT_EQ(S("\u4e2d")->lengthOfBytesUsingEncoding(NSASCIIStringEncoding), 0u);
    EXPECT_TRUE(text->canBeConvertedToEncoding(NSISOLatin1StringEncoding));
    EXPECT_FALSE(S("\u20ac")->canBeConvertedToEncoding(NSISOLatin1StringEncoding));
    EXPECT_EQ(NSString::stringWithUTF8String("\xff"), nullptr);
    EXPECT_EQ(U8(NSString::stringWithCString("caf\x8e", NSMacOSRomanStringEncoding)), "caf\u00e9");
    const UniChar units[] = {'o', 'k'};
    EXPECT_EQ(U8(NSString::stringWithCharacters(units, 2)), "ok");
}

TEST(NSStringAccess, AutoreleasedBuffersLiveUntilTheirPoolDrains) {
    const char* bytes = nullptr;
    {
        NSAutoreleasePool pool;
        size_t before = NSAutoreleasePool::pendingCountOnThisThread();
        bytes = NSSTR("kept alive")->UTF8String();
        EXPECT_EQ(NSAutoreleasePool::pendingCountOnThisThread(), before + 1);
        EXPECT_STREQ(bytes, "kept alive");
    }
}

TEST(NSStringInit, InitialisersAnswerTheReceiverOrNil) {
    NSString* a = (new NSString())->initWithUTF8String("\u00e9t\u00e9");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->length(), 3);
    a->release();
    EXPECT_EQ((new NSString())->initWithUTF8String("\xc3"), nullptr);  // released inside
    const char latin[] = {'\xe9', 't', '\xe9'};
    NSString* b = (new NSString())->initWithBytes(latin, 3, NSISOLatin1StringEncoding);
    EXPECT_EQ(CFStringGetUTF8(b), "\u00e9t\u00e9");
    b->release();
    UniChar* owned = static_cast<UniChar*>(std::malloc(2 * sizeof(UniChar)));
    owned[0] = 'h';
    owned[1] = 'i';
    NSString* c = (new NSString())->initWithCharactersNoCopy(owned, 2, true);
    EXPECT_EQ(CFStringGetUTF8(c), "hi");
    c->release();
}

TEST(NSStringValues, NumbersAndBooleans) {
    NSAutoreleasePool pool;
    EXPECT_EQ(S(" 42abc")->intValue(), 42);
    EXPECT_EQ(S("-9223372036854775808")->integerValue(), LONG_MIN);
    EXPECT_EQ(S("99999999999999999999")->longLongValue(), LLONG_MAX);
    EXPECT_EQ(S("5000000000")->integerValue(), 5000000000L);
    EXPECT_DOUBLE_EQ(S("2.5e1")->doubleValue(), 25.0);
    EXPECT_FLOAT_EQ(S("0.25")->floatValue(), 0.25f);
    struct Case {
        const char* text;
        bool value;
    };
    const Case cases[] = {{"YES", true}, {"yes", true}, {"true", true}, {"T", true}, {"1", true},
                          {" 007", true}, {"-5", true}, {"NO", false}, {"0", false}, {"", false},
                          {"false", false}, {"000", false}, {"x", false}};
    for (const Case& c : cases)
        EXPECT_EQ(S(c.text)->boolValue(), c.value) << c.text;
}

TEST(NSStringDerived, ReplacingTrimmingPaddingAndCase) {
    NSAutoreleasePool pool;
    EXPECT_EQ(U8(S("a.b.c")->stringByReplacingOccurrencesOfString(S("."), S("::"))), "a::b::c");
    EXPECT_EQ(U8(S("Aa")->stringByReplacingOccurrencesOfString(S("a"), S("x"), NSCaseInsensitiveSearch,
                                                                NSMakeRange(0, 2))),
              "xx");
    EXPECT_EQ(U8(S("a1b22c")->stringByReplacingOccurrencesOfString(S("([0-9]+)"), S("<$1>"),
                                                                    NSRegularExpressionSearch, NSMakeRange(0, 6))),
              "a<1>b<22>c");
    EXPECT_EQ(U8(S("abc")->stringByReplacingCharactersInRange(NSMakeRange(1, 1), S("XYZ"))), "aXYZc");
    EXPECT_EQ(U8(S("  \tpad\n ")->stringByTrimmingCharactersInSet(NSCharacterSet::whitespaceAndNewlineCharacterSet())),
              "pad");
    EXPECT_EQ(U8(S("ab")->stringByPaddingToLength(5, S("."), 0)), "ab...");
    EXPECT_EQ(U8(S("abcdef")->stringByPaddingToLength(3, S("."), 0)), "abc");
    EXPECT_EQ(U8(S("Stra\u00dfe")->uppercaseString()), "STRASSE");
    EXPECT_EQ(U8(S("MiXeD")->lowercaseString()), "mixed");
    EXPECT_EQ(U8(S("hello world")->capitalizedString()), "Hello World");
    EXPECT_EQ(U8(S("e\u0301")->precomposedStringWithCanonicalMapping()), "\u00e9");
    EXPECT_EQ(U8(S("\u00e9")->decomposedStringWithCanonicalMapping()), "e\u0301");
    EXPECT_EQ(U8(S("\u00c9A")->stringByFoldingWithOptions(NSCaseInsensitiveSearch | NSDiacriticInsensitiveSearch,
                                                           nullptr)),
              "ea");
    EXPECT_TRUE(S("prefix")->hasPrefix(S("pre")));
    EXPECT_TRUE(S("suffix")->hasSuffix(S("fix")));
    EXPECT_TRUE(S("same")->isEqualToString(S("same")));
    EXPECT_FALSE(S("same")->isEqualToString(nullptr));
}

TEST(NSStringLines, EnumeratesEveryLineWithoutTerminatorsAndStops) {
    NSAutoreleasePool pool;
    std::vector<std::string> lines;
    S("one\r\ntwo\n\nthree\rfour\u2029five\n")->enumerateLinesUsingBlock([&](NSString* line, bool*) {
        lines.push_back(U8(line));
    });
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "", "three", "four", "five"}));
    lines.clear();
    S("a\nb\nc")->enumerateLinesUsingBlock([&](NSString* line, bool* stop) {
        lines.push_back(U8(line));
        *stop = lines.size() == 2;
    });
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b"}));
    NSRange line = S("ab\ncd\nef")->lineRangeForRange(NSMakeRange(4, 0));
    EXPECT_EQ(line.location, 3u);
    EXPECT_EQ(line.length, 3u);
}

TEST(NSMutableString, EditingInPlace) {
    NSAutoreleasePool pool;
    NSMutableString* text = NSMutableString::stringWithString(S("world"));
    text->insertString(S("hello "), 0);
    text->appendString(S("!"));
    EXPECT_EQ(U8(text), "hello world!");
    text->deleteCharactersInRange(NSMakeRange(5, 6));
    EXPECT_EQ(U8(text), "hello!");
    text->replaceCharactersInRange(NSMakeRange(0, 1), S("J"));
    text->appendString(text);
    EXPECT_EQ(U8(text), "Jello!Jello!");
    EXPECT_EQ(text->replaceOccurrencesOfString(S("l"), S("L"), 0, NSMakeRange(0, text->length())), 4u);
    EXPECT_EQ(U8(text), "JeLLo!JeLLo!");
    text->setString(S("reset"));
    EXPECT_EQ(U8(text), "reset");
    EXPECT_TRUE(text->isMutable());
    auto* frozen = static_cast<NSString*>(text->copy());
    text->appendString(S("+"));
    EXPECT_EQ(U8(frozen), "reset");
    frozen->release();
}

}  // namespace

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFData.h"

namespace {

std::vector<std::string> Strings(const NSArray* array) {
    std::vector<std::string> out;
    for (NSUInteger k = 0; k < array->count(); ++k)
        out.push_back(CFStringGetUTF8(NSDynamicCast<NSString>(array->objectAtIndex(k))));
    return out;
}

using List = std::vector<std::string>;

TEST(NSStringComponents, SeparatedByStringsAndSets) {
    NSAutoreleasePool pool;
    EXPECT_EQ(Strings(S("a,,b,")->componentsSeparatedByString(S(","))), (List{"a", "", "b", ""}));
    EXPECT_EQ(Strings(S("abc")->componentsSeparatedByString(S("::"))), (List{"abc"}));
    EXPECT_EQ(Strings(S("")->componentsSeparatedByString(S(","))), (List{""}));
    EXPECT_EQ(Strings(S("a::b")->componentsSeparatedByString(S("::"))), (List{"a", "b"}));
    EXPECT_EQ(Strings(S("a b\tc")->componentsSeparatedByCharactersInSet(NSCharacterSet::whitespaceCharacterSet())),
              (List{"a", "b", "c"}));
    CFArrayRef pieces = CFStringCreateArrayBySeparatingStrings(nullptr, CFSTR("x/y/z"), CFSTR("/"));
    EXPECT_EQ(CFArrayGetCount(pieces), 3);
    CFStringRef joined = CFStringCreateByCombiningStrings(nullptr, pieces, CFSTR(" - "));
    EXPECT_EQ(CFStringGetUTF8(joined), "x - y - z");
    CFRelease(joined);
    CFRelease(pieces);
}

TEST(NSStringComponents, PathComponentsAndBack) {
    NSAutoreleasePool pool;
    EXPECT_EQ(Strings(S("/tmp/scratch.tiff")->pathComponents()), (List{"/", "tmp", "scratch.tiff"}));
    EXPECT_EQ(Strings(S("tmp//scratch/")->pathComponents()), (List{"tmp", "scratch", "/"}));
    EXPECT_EQ(Strings(S("/")->pathComponents()), (List{"/"}));
    EXPECT_EQ(Strings(S("")->pathComponents()), (List{}));
    NSArray* parts = S("/usr/local/bin")->pathComponents();
    EXPECT_EQ(U8(NSString::pathWithComponents(parts)), "/usr/local/bin");
    EXPECT_EQ(U8(NSString::pathWithComponents(S("a/b")->pathComponents())), "a/b");
}

TEST(NSStringData, ExternalRepresentationsAndData) {
    NSAutoreleasePool pool;
    CFDataRef utf16 = CFStringCreateExternalRepresentation(nullptr, CFSTR("A"), kCFStringEncodingUTF16, 0);
    ASSERT_NE(utf16, nullptr);
    EXPECT_EQ(CFDataGetLength(utf16), 4);
    EXPECT_EQ(CFDataGetBytePtr(utf16)[0], 0xFF);  // the mark, in the host's order
    CFStringRef back = CFStringCreateFromExternalRepresentation(nullptr, utf16, kCFStringEncodingUTF16);
    EXPECT_EQ(CFStringGetUTF8(back), "A");
    CFRelease(back);
    CFRelease(utf16);
    EXPECT_EQ(CFStringCreateExternalRepresentation(nullptr, CFSTR("\u4e2d"), kCFStringEncodingMacRoman, 0), nullptr);
    CFDataRef lossy = CFStringCreateExternalRepresentation(nullptr, CFSTR("a\u4e2d"), kCFStringEncodingMacRoman, '?');
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(lossy)), 2), "a?");
    CFRelease(lossy);

    NSData* data = S("caf\u00e9")->dataUsingEncoding(NSUTF8StringEncoding);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->length(), 5u);
    EXPECT_EQ(S("\u20ac")->dataUsingEncoding(NSISOLatin1StringEncoding), nullptr);
    NSData* replaced = S("\u20ac")->dataUsingEncoding(NSISOLatin1StringEncoding, true);
    EXPECT_EQ(std::string(static_cast<const char*>(replaced->bytes()), replaced->length()), "?");
    NSString* decoded = (new NSString())->initWithData(data, NSUTF8StringEncoding);
    EXPECT_EQ(U8(decoded), "caf\u00e9");
    decoded->release();
}

}  // namespace
