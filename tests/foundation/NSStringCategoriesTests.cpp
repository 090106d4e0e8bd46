#include "foundation/NSString-XQExtensions.h"

#include "CoreFoundation/NSException.h"

#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

std::string U8(const NSString* string) { return string ? CFStringGetUTF8(string) : "<nil>"; }

NSString* S(const std::string& utf8) { return NSString::stringWithUTF8String(utf8.c_str()); }

class Categories : public ::testing::Test {
protected:
    NSAutoreleasePool fPool;
};

TEST_F(Categories, ConstructionAndAccess) {
    EXPECT_EQ(U8(XQExtensions::stringWithCharacter(0x2026)), "\u2026");
    EXPECT_EQ(U8(XQExtensions::stringFromStringListResource(205, 77)), "The operation could not be completed.");
    EXPECT_EQ(U8(XQExtensions::stringFromStringListResource(205, 9999)), "");
    EXPECT_EQ(U8(XQExtensions::stringByStrippingMenuSortingCharactersFromString(S("02)Close"), false)), "Close");
    EXPECT_EQ(XQExtensions::firstCharacter(S("abc")), 'a');
    EXPECT_EQ(XQExtensions::lastCharacter(S("abc")), 'c');
    EXPECT_EQ(XQExtensions::firstCharacter(S("")), 0);
    EXPECT_EQ(XQExtensions::lastCharacter(nullptr), 0);
    EXPECT_TRUE(XQExtensions::isEqualToCFString(S("x"), CFSTR("x")));
}

TEST_F(Categories, CaseInsensitiveComparisons) {
    EXPECT_TRUE(XQExtensions::isCaseInsensitiveEqualToString(S(""), S("")));
    EXPECT_TRUE(XQExtensions::isCaseInsensitiveEqualToString(S("MiXeD"), S("mixed")));
    EXPECT_FALSE(XQExtensions::isCaseInsensitiveEqualToString(S("ab"), S("abc")));
    EXPECT_FALSE(XQExtensions::isCaseInsensitiveEqualToString(S("\u00c4"), S("\u00e4")));  // byte-wise lower case only
    EXPECT_TRUE(XQExtensions::isEqualToString(S("A"), S("a"), false));
    EXPECT_FALSE(XQExtensions::isEqualToString(S("A"), S("a"), true));
    EXPECT_FALSE(XQExtensions::hasCaseInsensitivePrefix(S("abc"), S("")));
    EXPECT_TRUE(XQExtensions::hasCaseInsensitivePrefix(S("Makefile.am"), S("MAKE")));
    EXPECT_FALSE(XQExtensions::hasCaseInsensitivePrefix(S("a Makefile"), S("make")));
    EXPECT_TRUE(XQExtensions::hasCaseInsensitiveSuffix(S("README.TXT"), S(".txt")));
    EXPECT_FALSE(XQExtensions::hasCaseInsensitiveSuffix(S("README.TXT"), S("")));
    EXPECT_EQ(XQExtensions::localizedCaseInsensitiveNumericCompare(S("Chapter 9"), S("chapter 10")),
              NSOrderedAscending);
    EXPECT_TRUE(XQExtensions::hasPathExtension(S("notes.TXT"), S("txt")));
    EXPECT_FALSE(XQExtensions::hasPathExtension(S("notes"), S("")));
    EXPECT_FALSE(XQExtensions::hasPathExtension(S("notes.md"), S("txt")));
}

TEST_F(Categories, WhiteSpaceAndCharacterSets) {
    NSCharacterSet* digits = NSCharacterSet::decimalDigitCharacterSet();
    EXPECT_TRUE(XQExtensions::isComposedEntirelyOfCharactersInSet(S(""), digits));
    EXPECT_TRUE(XQExtensions::isComposedEntirelyOfCharactersInSet(S("2024"), digits));
    EXPECT_FALSE(XQExtensions::isComposedEntirelyOfCharactersInSet(S("20x4"), digits));

    NSString* plain = S("nospace");
    EXPECT_EQ(XQExtensions::stringByCollapsingWhitespaceRuns(plain), plain);
    EXPECT_EQ(U8(XQExtensions::stringByCollapsingWhitespaceRunsWithOptions(S("  a \t\n b  "), 0)), " a b ");
    EXPECT_EQ(U8(XQExtensions::stringByCollapsingWhitespaceRunsWithOptions(S("  a \t\n b  "), 1)), "a b");
    EXPECT_EQ(U8(XQExtensions::stringByCollapsingWhitespaceRunsWithOptions(S("\n x \n"), 1)), "x");

    NSString* clean = S("abc");
    EXPECT_EQ(XQExtensions::stringByRemovingCharactersInSet(clean, digits), clean);
    EXPECT_EQ(U8(XQExtensions::stringByRemovingCharactersInSet(S("a1b22c"), digits)), "abc");
    EXPECT_EQ(U8(XQExtensions::stringByTrimmingLeadingWhitespace(S(" \t x y"))), "x y");
    EXPECT_EQ(U8(XQExtensions::stringByTrimmingLeadingWhitespace(S("\n x"))), "\n x");  // line breaks stay
    EXPECT_EQ(U8(XQExtensions::stringByTrimmingLeadingWhitespace(S("   "))), "");
    EXPECT_EQ(U8(XQExtensions::stringByRemovingPrefix(S("prefix-body"), S("prefix-"))), "body");
    EXPECT_EQ(U8(XQExtensions::stringByRemovingPrefix(S("prefix-body"), S("PREFIX-"))), "prefix-body");
    EXPECT_EQ(U8(XQExtensions::stringByRemovingSuffix(S("file.bak"), S(".bak"))), "file");
    NSString* same = S("file");
    EXPECT_EQ(XQExtensions::stringByRemovingSuffix(same, S("")), same);
}

TEST_F(Categories, SummaryTitles) {
    std::string thirty = "A first line of thirty chars.!";
    ASSERT_EQ(thirty.size(), 30u);
    EXPECT_EQ(U8(XQExtensions::titleSummaryString(S("\n  " + thirty + "\nsecond line\n"))), thirty);
    EXPECT_EQ(U8(XQExtensions::titleSummaryString(S("one\ntwo\nthree"))), "one two three");
    EXPECT_EQ(U8(XQExtensions::titleSummaryString(S("three short words\nsecond"))), "three short words");
    EXPECT_EQ(U8(XQExtensions::titleSummaryString(S("two words\n\n\nnext line"))), "two words next line");
    std::string words;
    while (words.size() < 140)
        words += "word ";
    std::string summary = U8(XQExtensions::titleSummaryString(S(words)));
    EXPECT_LE(summary.size(), 128u);
    EXPECT_EQ(summary.back(), 'd');  // cut at a space, which is dropped
    std::string unbroken(200, 'x');
    EXPECT_EQ(U8(XQExtensions::titleSummaryString(S(unbroken))), unbroken);  // nowhere to cut
    EXPECT_EQ(U8(XQExtensions::titleSummaryString(S(unbroken + " tail"))), unbroken);
    EXPECT_EQ(U8(XQExtensions::titleSummaryString(S(" \n "))), "");
}

TEST_F(Categories, EmailAddressesAndTransforms) {
    EXPECT_TRUE(XQExtensions::looksLikeEmailAddress(S("someone@example.com")));
    EXPECT_TRUE(XQExtensions::looksLikeEmailAddress(S("First.Last+tag@mail.example.org")));
    EXPECT_FALSE(XQExtensions::looksLikeEmailAddress(S("no at sign")));
    EXPECT_FALSE(XQExtensions::looksLikeEmailAddress(S("a@b.c")));
    EXPECT_FALSE(XQExtensions::looksLikeEmailAddress(S("mail me: a@b.com")));
    EXPECT_EQ(U8(XQExtensions::stringByApplyingCFStringTransform(S("\u03b1\u03b2"), NSSTR("Any-Latin"), false)),
              "ab");
    EXPECT_EQ(XQExtensions::stringByApplyingCFStringTransform(S("x"), NSSTR("Not-A-Transform"), false), nullptr);
    NSMutableString* text = NSMutableString::stringWithString(S("caf\u00e9 cr\u00e8me"));
    EXPECT_TRUE(XQExtensions::applyCFStringTransform(text, kCFStringTransformStripDiacritics, false,
                                                     NSMakeRange(0, 4)));
    EXPECT_EQ(U8(text), "cafe cr\u00e8me");
    EXPECT_TRUE(XQExtensions::applyCFStringTransform(text, kCFStringTransformStripDiacritics, false));
    EXPECT_EQ(U8(text), "cafe creme");
    EXPECT_THROW(XQExtensions::applyCFStringTransform(text, kCFStringTransformToLatin, false,
                                                      NSMakeRange(NSNotFound, 0)),
                 NSException*);
}

TEST_F(Categories, AppendCharactersAssertsItsPointer) {
    NSMutableString* text = NSMutableString::string();
    const unichar units[] = {'o', 'k'};
    XQExtensions::appendCharacters(text, units, 2);
    EXPECT_EQ(U8(text), "ok");
    try {
        XQExtensions::appendCharacters(text, nullptr, 1);
        FAIL() << "no exception";
    } catch (NSException* e) {
        EXPECT_EQ(U8(e->name()), "NSInternalInconsistencyException");
        EXPECT_EQ(U8(e->reason()), "Invalid parameter not satisfying: NULL != characters");
    }
    NSMutableString* title = NSMutableString::stringWithString(S("07)Find"));
    XQExtensions::stripMenuSortingCharacters(title, false);
    EXPECT_EQ(U8(title), "Find");
}

TEST_F(Categories, MenuLengthTruncation) {
    NSString* sixtyFour = S(std::string(64, 'a'));
    EXPECT_EQ(XQExtensions::stringByTruncatingLengthForMenu(sixtyFour), sixtyFour);
    NSString* sixtyFive = S(std::string(32, 'a') + "M" + std::string(32, 'z'));
    NSString* cut = XQExtensions::stringByTruncatingLengthForMenu(sixtyFive);
    ASSERT_EQ(cut->length(), 65);
    EXPECT_EQ(cut->characterAtIndex(32), 0x2026);
    EXPECT_EQ(U8(cut), std::string(32, 'a') + "\u2026" + std::string(32, 'z'));
    NSString* noSlash = S(std::string(70, 'n'));
    EXPECT_EQ(XQExtensions::stringByTruncatingPathForMenu(noSlash)->length(), 65);
}

TEST_F(Categories, PathTruncationShortensLongSegmentsFirst) {
    NSString* path = S("/Applications/Xcode.app/Contents/Developer/Platforms/MacOSX.platform/Developer/SDKs/"
                       "MacOSX.sdk/usr/include/stdio.h");
    std::vector<std::string> tried;
    NSString* result = XQExtensions::stringByTruncatingPathToWidthTest(path, [&](NSString* candidate) {
        tried.push_back(U8(candidate));
        return candidate->length() <= 64;
    });
    ASSERT_GE(tried.size(), 2u);
    EXPECT_EQ(tried[1], "/Applications/Xcode.app/\u2026/MacOSX.sdk/usr/include/stdio.h");
    EXPECT_EQ(U8(result), tried[1]);
    NSString* fits = S("/short/path");
    EXPECT_EQ(XQExtensions::stringByTruncatingPathToCharacterWidth(fits, 0), fits);
}

TEST_F(Categories, PathTruncationShortensFolderNamesFromTheInsideOut) {
    std::vector<std::string> tried;
    NSString* result = XQExtensions::stringByTruncatingPathToWidthTest(S("/aaaa/bbbbb/cccc/dddd/file"),
                                                                       [&](NSString* candidate) {
                                                                           tried.push_back(U8(candidate));
                                                                           return false;
                                                                       });
    const std::vector<std::string> expected = {
        "/aaaa/bbbbb/cccc/dddd/file",       "/aaaa/bbbbb/cc\u2026/dddd/file",  "/aaaa/bbbbb/c\u2026/dddd/file",
        "/aaaa/bbb\u2026/\u2026/dddd/file", "/aaaa/bb\u2026/\u2026/dddd/file", "/aaaa/b\u2026/\u2026/dddd/file",
    };
    EXPECT_EQ(tried, expected);
    EXPECT_EQ(U8(result), "/aaaa/\u2026/\u2026/dddd/file");
    // The first component, the parent folder and the name are never shortened.
    NSString* shallow = S("/first/parent/name");
    EXPECT_EQ(U8(XQExtensions::stringByTruncatingPathToCharacterWidth(shallow, 5)), "/first/parent/name");
    std::string menu = U8(XQExtensions::stringByTruncatingPathForMenu(S("/Users/someone/Projects/app/main.c")));
    EXPECT_EQ(menu, "main.c \u2014 /Users/someone/Projects/app");
}

TEST_F(Categories, ConcurrentLineEnumerationSeesEveryLine) {
    std::string text;
    for (int i = 0; i < 500; ++i)
        text += "line " + std::to_string(i) + (i % 2 ? "\n" : "\r");
    std::mutex m;
    std::multiset<std::string> seen;
    XQExtensions::enumerateLinesWithOptions(S(text), XQExtensions::kEnumerateConcurrently,
                                            [&](NSString* line, bool*) {
                                                std::lock_guard lock(m);
                                                seen.insert(U8(line));
                                            });
    EXPECT_EQ(seen.size(), 501u);  // the empty text after the last terminator is a line too
    EXPECT_EQ(seen.count("line 0"), 1u);
    EXPECT_EQ(seen.count("line 499"), 1u);
    EXPECT_EQ(seen.count(""), 1u);

    std::atomic<int> calls{0};
    XQExtensions::enumerateLinesWithOptions(S(text), XQExtensions::kEnumerateConcurrently,
                                            [&](NSString*, bool* stop) {
                                                ++calls;
                                                *stop = true;
                                            });
    EXPECT_GE(calls.load(), 1);
    EXPECT_LT(calls.load(), 501);

    std::vector<std::string> serial;
    XQExtensions::enumerateLinesWithOptions(S("a\r\nb\n"), 0,
                                            [&](NSString* line, bool*) { serial.push_back(U8(line)); });
    EXPECT_EQ(serial, (std::vector<std::string>{"a", "b"}));  // the platform's own enumeration
}

TEST_F(Categories, LineBuffersInOrderOnTheCallingThread) {
    std::vector<std::u16string> lines;
    XQExtensions::enumerateLineBuffersWithOptions(S("a\r\nbc\rd"), 0,
                                                  [&](const unichar* units, NSUInteger length, bool*) {
                                                      lines.emplace_back(units, length);
                                                  });
    EXPECT_EQ(lines, (std::vector<std::u16string>{u"a", u"", u"bc", u"d"}));
    lines.clear();
    XQExtensions::enumerateLineBuffersWithOptions(S("x\ny\nz"), 0, [&](const unichar* units, NSUInteger length,
                                                                        bool* stop) {
        lines.emplace_back(units, length);
        *stop = lines.size() == 2;
    });
    EXPECT_EQ(lines.size(), 2u);
}

TEST_F(Categories, Placeholders) {
    EXPECT_TRUE(Placeholders::looksLikePlaceholderText(S("<#name#>")));
    EXPECT_FALSE(Placeholders::looksLikePlaceholderText(S("<#name")));
    EXPECT_FALSE(Placeholders::looksLikePlaceholderText(S("name#>")));

    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char year[8];
    std::strftime(year, sizeof year, "%Y", &utc);

    std::u16string token = u"[date yyyy ]";
    NSString* expanded = Placeholders::stringByExpandingDateTimeToken(
        reinterpret_cast<const unichar*>(token.data()), token.size(), true);
    EXPECT_EQ(U8(expanded), year);
    std::u16string noSpace = u"[date]";
    EXPECT_EQ(Placeholders::stringByExpandingDateTimeToken(reinterpret_cast<const unichar*>(noSpace.data()),
                                                           noSpace.size(), true),
              nullptr);
    EXPECT_EQ(Placeholders::stringByExpandingDateTimeToken(nullptr, 0, true), nullptr);

    std::u16string strftimeToken = u"[time   %Y]";
    EXPECT_EQ(U8(Placeholders::stringByExpandingStrftimeToken(reinterpret_cast<const unichar*>(strftimeToken.data()),
                                                              strftimeToken.size(), true)),
              year);
    EXPECT_EQ(U8(Placeholders::stringByExpandingStrftimeToken(reinterpret_cast<const unichar*>(noSpace.data()),
                                                              noSpace.size(), true)),
              "[date]");
    std::u16string nothingLeft = u"[time ]";
    EXPECT_EQ(U8(Placeholders::stringByExpandingStrftimeToken(reinterpret_cast<const unichar*>(nothingLeft.data()),
                                                              nothingLeft.size(), false)),
              "[time ]");
    EXPECT_EQ(Placeholders::stringByExpandingStrftimeToken(nullptr, 0, false), nullptr);
}

}  // namespace

#include "CoreFoundation/CFArray.h"
#include "Foundation/NSError.h"

namespace {

using List = std::vector<std::string>;

List Strings(const NSArray* array) {
    List out;
    for (NSUInteger k = 0; array && k < array->count(); ++k)
        out.push_back(U8(NSDynamicCast<NSString>(array->objectAtIndex(k))));
    return out;
}

TEST_F(Categories, ComponentsAndUniqueComponents) {
    EXPECT_EQ(Strings(XQExtensions::componentsSeparatedByWhitespace(S("a b\n\tc"))), (List{"a", "b", "", "c"}));
    EXPECT_EQ(Strings(XQExtensions::uniqueComponentsSeparatedByWhitespace(S("b a b A a"))), (List{"b", "a", "A"}));
    EXPECT_EQ(Strings(XQExtensions::uniqueComponentsSeparatedByWhitespaceIgnoringCase(S("Make make MAKE test"))),
              (List{"Make", "test"}));
    NSCharacterSet* commas = NSCharacterSet::characterSetWithCharactersInString(NSSTR(","));
    EXPECT_EQ(Strings(XQExtensions::uniqueComponentsSeparatedByCharactersInSet(S("x,,y,x,"), commas, true)),
              (List{"x", "", "y"}));
}

TEST_F(Categories, LongestCommonFilePath) {
    auto common = [](List paths) {
        NSMutableArray* array = NSMutableArray::array();
        for (const auto& path : paths)
            array->addObject(S(path));
        return U8(ZendrelCommonPathUtils::longestCommonFilePath(array));
    };
    EXPECT_EQ(common({"/a/b/c.txt"}), "/a/b");
    EXPECT_EQ(common({"/a/b/x", "/a/b/y"}), "/a/b");
    EXPECT_EQ(common({"/a", "/b"}), "");
    EXPECT_EQ(common({"x/a", "x/ab"}), "x");
    EXPECT_EQ(common({"/same/path", "/same/path"}), "/same");
    EXPECT_EQ(common({"/a/b/c", "/a/b/c/d", "/a/b/cd"}), "/a/b");
    EXPECT_EQ(common({"abc", "abd"}), "");
    EXPECT_EQ(common({}), "");
}

TEST_F(Categories, RegularExpressionShortcuts) {
    NSRegularExpression* expression = ZendrelExtensions::regularExpressionWithPattern(NSSTR("^todo:"), false, nullptr);
    ASSERT_NE(expression, nullptr);
    NSString* text = S("first\nTODO: one\ntodo: two\nnot todo: three");
    EXPECT_EQ(ZendrelExtensions::numberOfMatchesInString(expression, text), 2u);  // "^" at every line start
    EXPECT_EQ(ZendrelExtensions::rangeOfFirstMatchInString(expression, text).location, 6u);
    EXPECT_EQ(ZendrelExtensions::matchesInString(expression, text)->count(), 2u);
    ASSERT_NE(ZendrelExtensions::firstMatchInString(expression, text), nullptr);
    NSRegularExpression* exact = ZendrelExtensions::regularExpressionWithPattern(NSSTR("^todo:"), true, nullptr);
    EXPECT_EQ(ZendrelExtensions::numberOfMatchesInString(exact, text), 1u);
    NSError* error = nullptr;
    EXPECT_EQ(ZendrelExtensions::regularExpressionWithPattern(NSSTR("[unclosed"), true, &error), nullptr);
    EXPECT_NE(error, nullptr);
}

}  // namespace
