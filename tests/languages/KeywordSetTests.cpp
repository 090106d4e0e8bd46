// Keyword sets: membership by the set's case rule, and completion by prefix.

#include "CoreFoundation/CFNumber.h"
#include "languages/KeywordSet.h"

#include <gtest/gtest.h>

namespace {

NSString* S(const char* text) { return NSString::stringWithUTF8String(text); }

TEST(KeywordSetTest, MembershipFollowsTheCaseRule) {
    // The number among the words is no word: the row "3" expects false from both sets. The
    // accented word shows that ignoring case reaches beyond ASCII, since its lower-case spelling
    // is found by the insensitive set alone.
    NSArray* words = NSArray::arrayWithObjects(S("Begin"), NSNumber::numberWithInt(3), S("end"), S("\u00c9t\u00e9"));
    KeywordSet insensitive(words, false);
    KeywordSet sensitive(words, true);
    struct Row {
        const char* word;
        bool insensitive, sensitive;
    };
    const Row rows[] = {
        {"BEGIN", true, false}, {"begin", true, false}, {"Begin", true, true}, {"end", true, true},
        {"END", true, false},   {"", false, false},     {"\u00e9t\u00e9", true, false}, {"3", false, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(insensitive.ContainsWord(S(row.word)), row.insensitive) << row.word;
        EXPECT_EQ(sensitive.ContainsWord(S(row.word)), row.sensitive) << row.word;
    }
    // A null list empties the set: "Begin", which the sensitive set has just found in the rows
    // above, must be gone.
    sensitive.StoreSet(nullptr, true);
    EXPECT_FALSE(sensitive.ContainsWord(S("Begin")));
}

TEST(KeywordSetTest, CompletionsAreTheMembersWithThePrefix) {
    XQKeywordSet* set = XQKeywordSet::keywordSetWithArray(
        NSArray::arrayWithObjects(S("print"), S("printf"), S("private"), S("return")), true);
    set->addKeyword(S("print"));  // already present
    // Starting at -1 shows that the call itself writes the 0.
    long error = -1;
    // "print" and "printf" begin with "prin", while "private" parts from it at the fourth letter.
    // The second "print" adds nothing, so the count stays 2.
    NSArray* completions = set->completionsForWord(S("prin"), true, &error);
    EXPECT_EQ(error, 0);
    ASSERT_NE(completions, nullptr);
    EXPECT_EQ(completions->count(), 2u);
    EXPECT_FALSE(set->containsWord(S("")));
}

}  // namespace
