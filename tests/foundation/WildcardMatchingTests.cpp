#include "foundation/WildcardMatching.h"

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

struct Case {
    std::u16string pattern;
    std::u16string text;
    bool caseSensitive;
    bool matches;
};

const Case kCases[] = {
    {u"*", u"", true, true},
    {u"?", u"", true, false},
    {u"?", u"x", true, true},
    {u"#", u"7", true, true},
    {u"#", u"x", true, false},
    {u"#", u"\uFF17", true, false},  // a full-width digit is not a digit here
    {u"a\\*", u"a*", true, true},
    {u"a\\*", u"ab", true, false},
    {u"a\\", u"a\\", true, true},
    {u"\\?\\#", u"?#", true, true},
    {u"*.TXT", u"read.me.txt", false, true},
    {u"*.TXT", u"read.me.txt", true, false},
    {u"*.c", u"x.c.c", true, true},
    {u"*.c", u"x.cc", true, false},
    {u"a*b*c", u"aXbYbZc", true, true},
    {u"a*b*c", u"aXbYbZ", true, false},
    {u"**a**", u"bab", true, true},
    {u"file##.*", u"file07.txt", true, true},
    {u"file##.*", u"file7.txt", true, false},
    {u"", u"", true, true},
    {u"", u"x", true, false},
    {u"abc", u"ab", true, false},
    {u"*?", u"", true, false},
};

TEST(WildcardMatching, MatchesTheTableInEveryForm) {
    NSAutoreleasePool pool;
    for (const Case& c : kCases) {
        const std::string label = std::string(c.pattern.begin(), c.pattern.end()) + " / " +
                                  std::string(c.text.begin(), c.text.end());
        EXPECT_EQ(MatchWildcardUniChars(c.pattern.c_str(), c.text.c_str(), c.caseSensitive), c.matches) << label;
        EXPECT_EQ(CFStringMatchesWildcard(NSStringWithU16(c.pattern), NSStringWithU16(c.text), c.caseSensitive),
                  c.matches)
            << label;
        EXPECT_EQ(NSStringTextUtils::matchesNamePattern(NSStringWithU16(c.text), NSStringWithU16(c.pattern),
                                                        c.caseSensitive),
                  c.matches)
            << label;
        HFSUniStr255 pattern = {}, text = {};
        pattern.length = static_cast<UInt16>(c.pattern.size());
        text.length = static_cast<UInt16>(c.text.size());
        std::copy(c.pattern.begin(), c.pattern.end(), pattern.unicode);
        std::copy(c.text.begin(), c.text.end(), text.unicode);
        EXPECT_EQ(PStringMatchesWildcard(&pattern, &text, c.caseSensitive), c.matches) << label;
        const bool ascii = std::all_of(c.pattern.begin(), c.pattern.end(), [](char16_t u) { return u < 128; }) &&
                           std::all_of(c.text.begin(), c.text.end(), [](char16_t u) { return u < 128; });
        if (ascii) {
            const std::string bytePattern(c.pattern.begin(), c.pattern.end()), byteText(c.text.begin(), c.text.end());
            EXPECT_EQ(CStringMatchesWildcard(bytePattern.c_str(), byteText.c_str(), c.caseSensitive), c.matches)
                << label;
        }
    }
    EXPECT_FALSE(CFStringMatchesWildcard(nullptr, NSSTR("x"), true));
    EXPECT_FALSE(CStringMatchesWildcard("*", nullptr, true));
    EXPECT_FALSE(MatchWildcardBytes("#", "\xB2", true));  // a byte above 127 is never a digit
}

TEST(WildcardMatching, NamesAreMatchedOnTheirFirst255Units) {
    NSAutoreleasePool pool;
    const std::u16string longName = std::u16string(255, u'a') + u"TAIL";
    EXPECT_TRUE(CFStringMatchesWildcard(NSSTR("*a"), NSStringWithU16(longName), true));
    EXPECT_FALSE(CFStringMatchesWildcard(NSSTR("*TAIL"), NSStringWithU16(longName), true));

    // A name filled to 255 units, and one whose length says more than it holds.
    HFSUniStr255 full, pattern = {};
    full.length = 255;
    std::fill(full.unicode, full.unicode + 255, u'b');
    pattern.length = 2;
    pattern.unicode[0] = '*';
    pattern.unicode[1] = 'b';
    EXPECT_TRUE(PStringMatchesWildcard(&pattern, &full, true));
    full.length = 900;
    EXPECT_TRUE(PStringMatchesWildcard(&pattern, &full, true));
}

TEST(WildcardMatching, ManyStarsOnALongNameAnswerQuickly) {
    // Backtracking over every split would take years here.
    const std::string name(250, 'a');
    const std::string pattern = "*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b";
    EXPECT_FALSE(CStringMatchesWildcard(pattern.c_str(), name.c_str(), true));
}

TEST(WildcardMatching, InterposesWildcardsInATypedName) {
    NSAutoreleasePool pool;
    const struct {
        std::u16string typed, pattern;
    } cases[] = {
        {u"foo.txt", u"*f*o*o*.t*x*t*"},
        {u"a.", u"*a*.*"},
        {u"  ab\n", u"*a*b*"},
        {u"", u"*"},
        {u" \t", u"*"},
        {std::u16string(u"x\0y", 3), u"*x*"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::u16string(NSStringTextUtils::stringWithInterposedWildcards(NSStringWithU16(c.typed))->view()),
                  c.pattern);
    EXPECT_TRUE(NSStringTextUtils::matchesNamePattern(
        NSSTR("Foo_Bar.txt"), NSStringTextUtils::stringWithInterposedWildcards(NSSTR("fb.t")), false));
}

std::u16string Sorted(NSArray* array) {
    std::u16string all;
    std::vector<std::u16string> items;
    for (NSString* item : NSArrayItems<NSString>(array))
        items.emplace_back(item->view());
    std::sort(items.begin(), items.end());
    for (auto& item : items)
        all += item + u",";
    return all;
}

TEST(WildcardMatching, MatchesWholeSets) {
    NSAutoreleasePool pool;
    NSSet* names = NSSet::setWithObjects(NSSTR("main.c"), NSSTR("main.h"), NSSTR("README"), NSNumber::numberWithInt(3));
    EXPECT_TRUE(ZendrelWildcardMatching::containsMatchForWildcardPattern(names, NSSTR("*.c"), true));
    EXPECT_FALSE(ZendrelWildcardMatching::containsMatchForWildcardPattern(names, NSSTR("*.m"), true));
    EXPECT_EQ(Sorted(ZendrelWildcardMatching::matchesForWildcardPattern(names, NSSTR("MAIN.?"), false)),
              u"main.c,main.h,");
    EXPECT_EQ(ZendrelWildcardMatching::matchesForWildcardPattern(names, NSSTR("*.m"), true)->count(), 0u);

    NSSet* patterns = NSSet::setWithObjects(NSSTR("*.c"), NSSTR("main.*"), NSSTR("*.h"));
    EXPECT_TRUE(ZendrelWildcardMatching::containsMatchForString(patterns, NSSTR("main.c"), true));
    EXPECT_FALSE(ZendrelWildcardMatching::containsMatchForString(patterns, NSSTR("x.m"), true));
    EXPECT_EQ(Sorted(ZendrelWildcardMatching::matchesForString(patterns, NSSTR("main.c"), true)), u"*.c,main.*,");
    EXPECT_FALSE(ZendrelWildcardMatching::containsMatchForString(nullptr, NSSTR("x"), true));
}

}  // namespace
