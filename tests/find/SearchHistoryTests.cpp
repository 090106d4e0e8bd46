// The search history through the real preferences (the tests' own HOME).
#include "find/SearchHistory.h"

#include "CoreFoundation/CFPreferences.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each test starts from no stored history.
struct NoStoredHistory {
    // Setting a null value removes the key from the application's preferences.
    NoStoredHistory() {
        CFPreferencesSetAppValue(CFSTR("FindDialog_SearchReplaceHistory"), nullptr, kCFPreferencesCurrentApplication);
    }
};

class SearchHistoryTest : public ::testing::Test {
protected:
    // Tells a missing text from an empty one: a null argument reaches the history as a null
    // pointer, while u"" reaches it as a pointer to an empty string. Options other than the texts
    // and the mode come from current, as it is at the time of the call.
    OSErr Add(const char16_t* search, const char16_t* replacement, OSType mode = kSearchModeLiteral) {
        std::u16string s = search ? search : u"", r = replacement ? replacement : u"";
        return history.Add(search ? &s : nullptr, replacement ? &r : nullptr, mode, current);
    }
    // Gives each entry as "search|replacement", newest first, with "-" where there is no
    // replacement, so that none and an empty one look different.
    std::vector<std::u16string> Searches() const {
        std::vector<std::u16string> out;
        for (const SearchHistoryEntry& entry : history.Entries())
            out.push_back(entry.search + u"|" + entry.replacement.value_or(u"-"));
        return out;
    }
    // Has to stay declared before history: members are constructed in order, and history reads the
    // stored entries in its constructor.
    NoStoredHistory cleared;
    SearchParameters current;
    SearchHistory history;
};

TEST_F(SearchHistoryTest, KeepsSixteenNewestFirst) {
    // Adds "a" to "q", seventeen searches, one more than are kept.
    for (int i = 0; i < 17; ++i)
        ASSERT_EQ(Add(std::u16string(1, char16_t(u'a' + i)).c_str(), nullptr), noErr);
    ASSERT_EQ(history.Entries().size(), 16u);
    EXPECT_EQ(history.Entries().front().search, u"q");
    EXPECT_EQ(history.Entries().back().search, u"b");  // "a", the oldest, went
}

TEST_F(SearchHistoryTest, AnExistingSearchMovesToTheFrontWithItsNewOptions) {
    Add(u"foo", nullptr);
    Add(u"bar", nullptr);
    // Changed between the two additions of "foo", so the entry that moves must also take over the
    // new option.
    current.caseSensitive = true;
    Add(u"foo", nullptr);
    EXPECT_EQ(Searches(), (std::vector<std::u16string>{u"foo|-", u"bar|-"}));
    EXPECT_TRUE(history.Entries().front().caseSensitive);
    Add(u"Foo", nullptr);
    EXPECT_EQ(history.Entries().size(), 3u);  // differing in case is another entry
}

TEST_F(SearchHistoryTest, AReplacementAloneGoesWithTheNewestSearch) {
    EXPECT_EQ(Add(nullptr, nullptr), paramErr);
    Add(u"foo", nullptr);
    // "foo" has no replacement yet, so "one" is filled into that entry. The second "one" changes
    // nothing. "two" differs, so it makes a new entry for "foo" at the front and leaves "foo|one"
    // behind it.
    Add(nullptr, u"one");
    Add(nullptr, u"one");
    Add(nullptr, u"two");
    EXPECT_EQ(Searches(), (std::vector<std::u16string>{u"foo|two", u"foo|one"}));
}

TEST_F(SearchHistoryTest, CurrentModeIsResolvedAndTheHistoryIsSaved) {
    current.mode = kSearchModeGrep;
    Add(u"a+", nullptr, kSearchHistoryCurrentMode);
    EXPECT_TRUE(history.Entries().front().grep);
    // Made while history is still alive, so the entry must have been stored by Add and not when
    // history is destroyed.
    SearchHistory reloaded;
    ASSERT_EQ(reloaded.Entries().size(), 1u);
    EXPECT_EQ(reloaded.Entries().front().search, u"a+");
    EXPECT_TRUE(reloaded.Entries().front().grep);
    EXPECT_FALSE(reloaded.Entries().front().replacement.has_value());
}

}  // namespace
