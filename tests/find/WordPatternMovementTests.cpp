// Word movement in a text view whose language defines its own words: the
// module's pattern, searched by the grep engine, decides where Option-Left
// and Option-Right stop; without a pattern the built-in word rules apply.

#include "../textview/TextViewTestSupport.h"

#include "find/WordPatternSearch.h"
#include "LanguageModuleStub.h"

using namespace textviewtest;

namespace {

// A language whose words may hold hyphens.
class HyphenWordsModule final : public LanguageModuleStub {
public:
    HyphenWordsModule() : LanguageModuleStub('Hyph') {}
    // Message 10 gets the pattern that can match from the start of a word only: in "foo-bar" the
    // lookbehind refuses a match at "b", because a hyphen stands before it. Other messages get the
    // pattern that has to run up to the end of a word.
    NSString* CopyLinePattern(SInt32 message, OSType, bool) override {
        return const_cast<NSString*>(message == 10 ? NSSTR("(?<![\\w-])[\\w-]+") : NSSTR("[\\w-]+(?![\\w-])"));
    }
};

HyphenWordsModule gModule;

// Null for other codes means that no module defines the words, so the built-in rules stay in
// force.
CLanguageModule* Resolve(OSType code) { return code == 'Hyph' ? &gModule : nullptr; }

TEST(WordPatternMovement, ALanguagesWordPatternDecidesWhereWordMovementStops) {
    // Both hooks are global to the process, so they are cleared again at the end; otherwise later
    // tests would move by this module's words.
    SetLanguageModuleResolver(&Resolve);
    CTextView::SetWordPatternSearch(SearchWordPattern);
    struct Row {
        bool language;
        const char* before;
        const char* keys;
        const char* after;
    };
    // The bar marks the caret. With the language, one step crosses the whole of "foo-bar"; without
    // it the hyphen is a stop, so moving left from "baz" halts before "bar".
    const Row rows[] = {
        {true, "foo-bar |baz", "opt+LEFT", "|foo-bar baz"},
        {true, "|foo-bar baz", "opt+RIGHT", "foo-bar| baz"},
        {true, "foo-bar baz|", "opt+LEFT opt+LEFT", "|foo-bar baz"},
        {false, "foo-bar |baz", "opt+LEFT", "foo-|bar baz"},
        {false, "|foo-bar baz", "opt+RIGHT", "foo|-bar baz"},
    };
    for (const Row& row : rows) {
        TextViewWindow w(row.before);
        if (row.language)
            w.storage->SetLanguage('Hyph', true);
        w.Keys(row.keys);
        EXPECT_EQ(w.Marked(), row.after) << row.before << " " << row.keys << (row.language ? " in the language" : "");
    }
    CTextView::SetWordPatternSearch(nullptr);
    SetLanguageModuleResolver(nullptr);
}

TEST(WordPatternSearch, FirstAndLastMatchesOfAPattern) {
    const std::u16string text = u"ab cd ef";
    const auto* units = reinterpret_cast<const UniChar*>(text.data());
    SInt32 start = -1, end = -1;
    // The end is exclusive: "ab" covers units 0 and 1 and is reported as 0 to 2.
    ASSERT_TRUE(SearchWordPattern(CFSTR("[a-z]+"), units, SInt32(text.size()), false, &start, &end));
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 2);
    // True asks for the last match. Without the lookbehind, the "f" of "ef" would be a match of
    // its own at 7; with it the match has to begin at 6.
    ASSERT_TRUE(SearchWordPattern(CFSTR("(?<![a-z])[a-z]+"), units, SInt32(text.size()), true, &start, &end));
    EXPECT_EQ(start, 6);
    EXPECT_EQ(end, 8);
    EXPECT_FALSE(SearchWordPattern(CFSTR("[0-9]+"), units, SInt32(text.size()), false, &start, &end));
    // A pattern that does not compile is reported like one without a match, so callers have a
    // single failure to handle.
    EXPECT_FALSE(SearchWordPattern(CFSTR("(unclosed"), units, SInt32(text.size()), false, &start, &end));
}

}  // namespace
