/*
 * Checks the functions that escape and unescape text for grep, wildcards and the shell, largely
 * through tables of input and expected output. The Create functions return strings that the caller
 * must release, which Take does while it copies them to UTF-16. The NSStringTextUtils versions
 * return autoreleased strings, so the tests keep a pool open. The fixture sets up the shared
 * character sets before its first test, and the last test releases and remakes them.
 */
#include "foundation/StringEscaping.h"

#include "foundation/NSCharacterSetAdditions.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class StringEscaping : public ::testing::Test {
protected:
    // Runs once for the whole suite, so that sets such as WildcardCharacterSet exist when the
    // tests pass them on.
    static void SetUpTestSuite() { ASSERT_EQ(InitTextUtilCharacterSets(), noErr); }
};

// The result of a Create function as UTF-16, released.
std::u16string Take(CFStringRef string) {
    // Gives null a text of its own, so a missing result shows up as a failed comparison.
    if (!string)
        return u"<null>";
    // The view points into the string, so the units are copied before the release.
    std::u16string units(string->view());
    CFRelease(string);
    return units;
}

// Callers do not release the result, so they need a pool around it.
CFStringRef S(const std::u16string& units) { return NSStringWithU16(units); }

TEST_F(StringEscaping, UnescapesTheBackslashForms) {
    NSAutoreleasePool pool;
    // The plain hexadecimal form takes two digits and the one in braces takes one to four, in
    // either case. A form that does not fit, or an unknown letter such as q, stays as it was
    // written. An escaped carriage return comes out as a line feed, which is why the second row
    // yields two of them.
    const struct {
        std::u16string in;
        // When true, a doubled backslash stays doubled unless the text after it forms an escape;
        // when false, it shrinks to one.
        bool keepEscapedBackslash;
        std::u16string out;
    } cases[] = {
        {u"a\\tb\\fc", false, u"a\tb\fc"},
        {u"\\r\\n", false, u"\n\n"},
        {u"\\x41\\x{263A}\\q", false, u"A\u263A\\q"},
        {u"\\X4a\\x{7}\\x{00e9}", false, u"J\u0007\u00E9"},
        {u"\\x4", false, u"\\x4"},              // too few digits
        {u"\\x{12345}", false, u"\\x{12345}"},  // too many
        {u"\\x{}\\x{4", false, u"\\x{}\\x{4"},
        {u"\\X{41}", false, u"\\X{41}"},        // braces only after a lower-case x
        {u"end\\", false, u"end\\"},
        {u"a\\\\b", false, u"a\\b"},
        {u"a\\\\41", true, u"aA"},              // kept doubled backslash reads like \x
        {u"a\\\\b", true, u"a\\\\b"},
        {u"\\\\t", true, u"\\\t"},              // the second backslash starts its own escape
    };
    for (const auto& c : cases)
        EXPECT_EQ(Take(CFStringCreateByUnescaping(kCFAllocatorDefault, S(c.in), c.keepEscapedBackslash)), c.out)
            << std::string(c.in.begin(), c.in.end());
    EXPECT_EQ(CFStringCreateByUnescaping(kCFAllocatorDefault, nullptr, false), nullptr);
}

TEST_F(StringEscaping, EscapesInvisibleCharactersAndRoundTrips) {
    NSAutoreleasePool pool;
    // Hexadecimal escapes use capitals and at least two digits, so U+0001 becomes 01 in braces and
    // U+2028 keeps its four. Visible characters beyond ASCII stay, including one made of two
    // UTF-16 units, the last row's emoji.
    const struct {
        std::u16string in;
        bool keepBackslashes;
        std::u16string out;
    } cases[] = {
        {u"a\tb\nc\rd\fe", false, u"a\\tb\\nc\\rd\\fe"},
        {u"x\u0085y", false, u"x\\x{85}y"},
        {u"\u2028", false, u"\\x{2028}"},
        {u"\u0001\u0080\u00A0\u200B", false, u"\\x{01}\\x{80}\\x{A0}\\x{200B}"},
        {u"a b\\c", false, u"a b\\\\c"},
        {u"a b\\c", true, u"a b\\c"},
        {u"caf\u00E9 \U0001F600", false, u"caf\u00E9 \U0001F600"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Take(CFStringCreateByEscaping(kCFAllocatorDefault, S(c.in), c.keepBackslashes)), c.out);
        // Text with its backslashes kept cannot be turned back reliably: a backslash and a t from
        // the input would read as a tab.
        if (!c.keepBackslashes) {
            CFStringRef escaped = CFStringCreateByEscaping(kCFAllocatorDefault, S(c.in), false);
            std::u16string expected = c.in;
            // Unescaping turns an escaped carriage return into a line feed, so the round trip is
            // expected to end with the line feed.
            for (auto& unit : expected)
                unit = unit == u'\r' ? u'\n' : unit;
            EXPECT_EQ(Take(CFStringCreateByUnescaping(kCFAllocatorDefault, escaped, false)), expected);
            CFRelease(escaped);
        }
    }
}

TEST_F(StringEscaping, ProtectsGrepCharacters) {
    NSAutoreleasePool pool;
    const struct {
        std::u16string in;
        // Chooses between the characters special in a search pattern and those special in a
        // replacement: the dot is escaped only for the former, the ampersand only for the latter.
        // Tabs, control characters and backslashes are escaped either way.
        bool search;
        std::u16string out;
    } cases[] = {
        {u"a.b", true, u"a\\.b"},
        {u"a&b", false, u"a\\&b"},
        {u"a&b", true, u"a&b"},
        {u"(x|y)*$", true, u"\\(x\\|y\\)\\*\\$"},
        {u"a\tb", true, u"a\\tb"},
        {u"a\tb", false, u"a\\tb"},
        {u"a\\b", true, u"a\\\\b"},
        {u"a\u0001b", false, u"a\\x{01}b"},
    };
    for (const auto& c : cases) {
        OSStatus err = 1;
        EXPECT_EQ(Take(CFStringCreateByEscapingGrepCharacters(S(c.in), c.search, &err)), c.out);
        EXPECT_EQ(err, noErr);
    }
    // Starts as noErr, so paramErr must have been written by the call.
    OSStatus err = 0;
    EXPECT_EQ(CFStringCreateByEscapingGrepCharacters(nullptr, true, &err), nullptr);
    EXPECT_EQ(err, paramErr);

    // The simpler escaper leaves invisible characters alone.
    EXPECT_EQ(Take(CFStringCreateStringByEscapingSpecialGrepChars(kCFAllocatorDefault, S(u"a.b\t^"), true)),
              u"a\\.b\t\\^");
    // As a replacement, the backslash is doubled and the ampersand gets its own, while the dot
    // stays bare.
    EXPECT_EQ(Take(CFStringCreateStringByEscapingSpecialGrepChars(kCFAllocatorDefault, S(u"\\&."), false)),
              u"\\\\\\&.");
    EXPECT_EQ(CFStringCreateStringByEscapingSpecialGrepChars(kCFAllocatorDefault, nullptr, true), nullptr);
}

TEST_F(StringEscaping, FindsOnlyUnescapedSpecialCharacters) {
    NSAutoreleasePool pool;
    // A backslash in front of the member hides it from the search.
    EXPECT_FALSE(CFStringContainsUnescapedMember(S(u"a\\*b"), WildcardCharacterSet));
    EXPECT_TRUE(CFStringContainsUnescapedMember(S(u"a*b"), WildcardCharacterSet));
    EXPECT_FALSE(CFStringContainsUnescapedMember(nullptr, WildcardCharacterSet));
    EXPECT_FALSE(CFStringContainsUnescapedMember(S(u"*"), nullptr));

    // In the row with two backslashes and a dot, the first backslash escapes the second, so the
    // dot counts as unescaped. A lone backslash at the end does not count as special.
    const struct {
        std::u16string text;
        bool search, special;
    } cases[] = {
        {u"a\\.b", true, false}, {u"a.b", true, true},  {u"abc\\", true, false}, {u"a\\\\.", true, true},
        {u"a\tb", true, true},   {u"a.b", false, false}, {u"a&b", false, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NSStringTextUtils::containsSpecialGrepCharacters(NSStringWithU16(c.text), c.search), c.special)
            << std::string(c.text.begin(), c.text.end());
    EXPECT_TRUE(NSStringTextUtils::containsWildcardCharacters(NSSTR("file#")));
    EXPECT_FALSE(NSStringTextUtils::containsWildcardCharacters(NSSTR("file\\#")));
}

TEST_F(StringEscaping, CocoaWrappersAnswerAutoreleasedResults) {
    NSAutoreleasePool pool;
    // The wrapper's result is read but not released; the pool takes care of it.
    EXPECT_EQ(std::u16string(NSStringTextUtils::stringByReplacingBackslashEscapes(NSSTR("a\\tb"), false)->view()),
              u"a\tb");
    EXPECT_EQ(std::u16string(NSStringTextUtils::stringByAddingBackslashEscapes(NSSTR("a\tb\\"), false)->view()),
              u"a\\tb\\\\");
    EXPECT_EQ(std::u16string(NSStringTextUtils::stringByEscapingSpecialGrepCharacters(NSSTR("1+1"), true)->view()),
              u"1\\+1");
    EXPECT_EQ(NSStringTextUtils::stringByEscapingSpecialGrepCharacters(nullptr, true), nullptr);
}

TEST_F(StringEscaping, EscapesShellWords) {
    NSAutoreleasePool pool;
    // The line feed is quoted and not given a backslash, because a shell removes a backslash
    // together with the line feed after it. Before a tab the backslash works.
    const struct {
        std::u16string in;
        std::u16string out;
    } cases[] = {
        {u"plain-name.txt", u"plain-name.txt"},
        {u"Bob's file", u"Bob\\'s\\ file"},
        {u"a;rm -rf $HOME", u"a\\;rm\\ -rf\\ \\$HOME"},
        {u"`x`|&<>()[]{}*?!\"\\", u"\\`x\\`\\|\\&\\<\\>\\(\\)\\[\\]\\{\\}\\*\\?\\!\\\"\\\\"},
        // What a shell also splits or expands: tab, line feed, #, ~, %, =.
        {u"a\tb", u"a\\\tb"},
        {u"a\nb", u"a'\n'b"},
        {u"#x ~y %z =w", u"\\#x\\ \\~y\\ \\%z\\ \\=w"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Take(CFStringCreateStringByEscapingSpecialShellChars(kCFAllocatorDefault, S(c.in))), c.out);
        // The wrapper must give the same text as the Create function above.
        EXPECT_EQ(std::u16string(NSStringTextUtils::stringByEscapingShellSpecialCharacters(NSStringWithU16(c.in))
                                     ->view()),
                  c.out);
        // The test for special characters must say yes exactly when escaping would change the
        // word.
        EXPECT_EQ(CFStringContainsShellSpecialChars(S(c.in)), c.in != c.out);
    }
    EXPECT_EQ(CFStringCreateStringByEscapingSpecialShellChars(kCFAllocatorDefault, nullptr), nullptr);
    // Nothing is special between single quotes except the quote itself. So the word is closed, an
    // escaped quote added and the word opened again, while the dollar sign and the line feed stay
    // as they are.
    EXPECT_EQ(Take(CFStringCreateShellQuotedWord(kCFAllocatorDefault, S(u"it's $x\n"))), u"'it'\\''s $x\n'");
}

TEST_F(StringEscaping, ShellWordsSurviveARealShell) {
    NSAutoreleasePool pool;
    // Mixes quotes, command substitution, a comment sign, a tab and a line feed, each of which
    // would alter the output if it reached the shell unescaped.
    const std::u16string name = u"Bob's \"file\" $(x) `y` #1 ~z\tand\nmore;!*?";
    for (CFStringRef escaped : {CFStringCreateStringByEscapingSpecialShellChars(kCFAllocatorDefault, S(name)),
                                CFStringCreateShellQuotedWord(kCFAllocatorDefault, S(name))}) {
        // The word goes to the shell as its script (an argument, not spliced
        // into anything else); printf writes it back.
        const std::string script = "printf %s " + CFStringGetUTF8(escaped);
        CFRelease(escaped);
        // popen starts a shell of its own. It expands the variable inside double quotes and passes
        // the text on unchanged, so only the inner shell parses the escaped word, and just once.
        std::string command = "sh -c \"$QL_SCRIPT\"";
        // The 1 allows overwriting, which the second round needs to replace the first round's
        // script.
        setenv("QL_SCRIPT", script.c_str(), 1);
        FILE* shell = popen(command.c_str(), "r");
        ASSERT_TRUE(shell);
        std::string output;
        char buffer[256];
        while (size_t got = fread(buffer, 1, sizeof buffer, shell))
            output.append(buffer, got);
        // A script that the shell cannot parse ends with a status other than 0 and fails here.
        EXPECT_EQ(pclose(shell), 0);
        // printf with %s adds no line feed, so the output can be compared byte for byte.
        EXPECT_EQ(output, CFStringGetUTF8(S(name)));
    }
    unsetenv("QL_SCRIPT");
}

TEST_F(StringEscaping, EscapesLikeWildcardsAndReplacesCharactersFromASet) {
    NSAutoreleasePool pool;
    NSString* plain = NSSTR("abc");
    // Compares pointers: text with nothing to escape comes back as the same object.
    EXPECT_EQ(NSStringTextUtils::stringByEscapingLikeWildcardCharacters(plain), plain);
    EXPECT_EQ(std::u16string(NSStringTextUtils::stringByEscapingLikeWildcardCharacters(NSSTR("a*b?c"))->view()),
              u"a\\*b\\?c");
    EXPECT_EQ(std::u16string(NSStringTextUtils::stringByEscapingLikeWildcardCharacters(NSSTR("a\\*"))->view()),
              u"a\\\\*");

    NSCharacterSet* breaks = NSCharacterSet::newlineCharacterSet();
    NSString* oneLine = NSSTR("one line");
    EXPECT_EQ(NSStringTextUtils::stringByReplacingCharactersFromSet(oneLine, breaks, NSSTR(" ")), oneLine);
    // Each member is replaced by itself, so the carriage return and line feed after b become two
    // spaces.
    EXPECT_EQ(std::u16string(NSStringTextUtils::stringByReplacingCharactersFromSet(NSStringWithU16(u"a\nb\r\nc\u2028"),
                                                                                   breaks, NSSTR(" "))
                                 ->view()),
              u"a b  c ");
    // A replacement that holds a member still ends (each member is replaced once).
    EXPECT_EQ(std::u16string(
                  NSStringTextUtils::stringByReplacingCharactersFromSet(NSSTR("a.b"), NSCharacterSet::punctuationCharacterSet(),
                                                                        NSSTR("..."))
                      ->view()),
              u"a...b");
}

TEST(TextUtilCharacterSets, HaveTheirMembersAndCanBeRemadeAfterRelease) {
    // Must also succeed when the fixture's tests have already set up the sets in the same run.
    ASSERT_EQ(InitTextUtilCharacterSets(), noErr);
    // Control characters such as 0x85 and 0x8F belong to the set and so does the invisible U+FEFF,
    // while the letter at 0xE9 and the plain space do not.
    EXPECT_TRUE(HexEscapeCharacterSet->characterIsMember(0x85));
    EXPECT_TRUE(HexEscapeCharacterSet->characterIsMember(0x8F));
    EXPECT_FALSE(HexEscapeCharacterSet->characterIsMember(0xE9));
    EXPECT_TRUE(HexEscapeCharacterSet->characterIsMember(0xFEFF));
    EXPECT_FALSE(HexEscapeCharacterSet->characterIsMember(' '));
    EXPECT_FALSE(HexEscapeCharacterSet->characterIsMember('a'));
    for (UniChar c : std::u16string_view(u"\r\n\t\f\\[].?*+^${}()|"))
        EXPECT_TRUE(GrepSearchCharacterSet->characterIsMember(c));
    EXPECT_FALSE(GrepSearchCharacterSet->characterIsMember('&'));
    EXPECT_TRUE(GrepReplaceCharacterSet->characterIsMember('&'));
    EXPECT_FALSE(GrepReplaceCharacterSet->characterIsMember('.'));

    ReleaseTextUtilCharacterSets();
    // The release also clears the global pointers, so none is left pointing to a freed set.
    EXPECT_EQ(WildcardCharacterSet, nullptr);
    EXPECT_EQ(HexEscapeCharacterSet, nullptr);
    // Making the sets again leaves them in place for whatever test runs next.
    ASSERT_EQ(InitTextUtilCharacterSets(), noErr);
    EXPECT_TRUE(WildcardCharacterSet->characterIsMember('#'));
}

}  // namespace
