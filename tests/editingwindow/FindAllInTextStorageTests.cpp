// FindAllInTextStorage over real text storages: the table of matching cases,
// a literal match across the scan's slices, and cancelling before and during
// a search (from another thread).

#include "editingwindow/FindAllInTextStorage.h"

#include "QuickFindTestWindow.h"

#include "Foundation/NSOperation.h"
#include "find/GrepPattern.h"
#include "foundation/ObjectRef.h"
#include "scripting/CAERecord.h"
#include "textengine/CTextStorage.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using quickfindtest::Ranges;
using quickfindtest::RangesOf;

namespace {


// Passes the length explicitly, so a text may be empty or hold zero units. The cast only renames
// the type, as both are 16-bit units.
ObjectRef<CFStringRef> String(const std::u16string& text) {
    return Adopt(CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(text.data()),
                                              CFIndex(text.size())));
}

SmartPtr<CTextStorage> StorageWith(const std::u16string& text) {
    SmartPtr<CTextStorage> storage = CTextStorage::Create(nullptr);
    storage->SetText(String(text).Get());
    return storage;
}


// One row of the table. Ranges run from the first unit of a match to the one after its last, so
// {0, 2} covers units 0 and 1, and {1, 1} is an empty match.
struct Case {
    const char* name;
    std::u16string text;
    std::u16string pattern;
    OSType mode;
    bool caseSensitive;
    bool entireWord;
    OSErr status;
    Ranges ranges;
};

class FindAllCases : public ::testing::TestWithParam<Case> {};

TEST_P(FindAllCases, FindsEveryMatchUnmerged) {
    const Case& c = GetParam();
    SmartPtr<CTextStorage> storage = StorageWith(c.text);
    CAETempRecord options;
    // The three options travel under four-character keys, the way a script would hand them over,
    // so this also checks that the search reads them from the record.
    options.PutEnum('SMod', c.mode, 0);
    options.PutBoolean('Case', c.caseSensitive, 0);
    options.PutBoolean('Wrds', c.entireWord, 0);
    CRangeList results;
    const OSErr status = FindAllInTextStorage(storage.Get(), String(c.pattern).Get(), options.Ptr(), nullptr, &results);
    if (c.status == kGrepCompileErrBase)  // the compiler's own error number follows the base
        EXPECT_GT(status, kGrepCompileErrBase);
    else
        EXPECT_EQ(status, c.status);
    // The ranges are compared whatever the status was, which shows that a pattern that does not
    // compile leaves the list empty.
    EXPECT_EQ(RangesOf(results), c.ranges);
}

// Empty matches are the least obvious rows. In "ab", x* matches nothing at 0, 1 and at the end, 2.
// In "aab", a* takes 0 to 2; the empty match at 2 touches that one and is dropped, and the one at
// 3 stays. An empty text gives no match at all, even for x*.
INSTANTIATE_TEST_SUITE_P(
    Table, FindAllCases,
    ::testing::Values(
        Case{"AdjoiningMatchesStayApart", u"abab", u"ab", 'Ltrl', false, false, noErr, {{0, 2}, {2, 4}}},
        Case{"CaseIgnoredFindsEveryCase", u"Foo foo FOO fOo", u"FOO", 'Ltrl', false, false, noErr,
             {{0, 3}, {4, 7}, {8, 11}, {12, 15}}},
        Case{"CaseSensitiveFindsOnlyItsOwn", u"Foo foo FOO fOo", u"FOO", 'Ltrl', true, false, noErr, {{8, 11}}},
        Case{"EntireWordSkipsLongerWords", u"in inside", u"in", 'Ltrl', false, true, noErr, {{0, 2}}},
        Case{"GrepEmptyMatchesOncePerPlace", u"ab", u"x*", 'Grep', false, false, noErr, {{0, 0}, {1, 1}, {2, 2}}},
        Case{"GrepEmptyMatchBehindAMatchIsSkipped", u"aab", u"a*", 'Grep', false, false, noErr,
             {{0, 2}, {3, 3}}},
        Case{"GrepCaseFollowsTheOption", u"Cat cat", u"c.t", 'Grep', true, false, noErr, {{4, 7}}},
        Case{"LiteralFoldsNonASCIILetters", u"\u03a9 \u03c9 CAF\u00e9", u"caf\u00c9", 'Ltrl', false, false, noErr,
             {{4, 8}}},
        Case{"GrepFoldsLikeTheLiteralFind", u"\u03a9 \u03c9 CAF\u00e9", u"\u03c9|caf\u00c9", 'Grep', false, false,
             noErr, {{0, 1}, {2, 3}, {4, 8}}},
        Case{"InvalidGrepAddsNothing", u"abc", u"(", 'Grep', false, false, kGrepCompileErrBase, {}},
        Case{"EmptyTextFindsNothing", u"", u"x*", 'Grep', false, false, noErr, {}},
        Case{"EmptyPatternFindsNothing", u"abc", u"", 'Ltrl', false, false, noErr, {}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A null pattern is an error, whereas the empty pattern in the table above succeeds and finds
// nothing. The options are null as well, which the search accepts on its own in the cancel test
// below.
TEST(FindAllInTextStorage, NullPatternIsAParameterError) {
    SmartPtr<CTextStorage> storage = StorageWith(u"abc");
    CRangeList results;
    EXPECT_EQ(FindAllInTextStorage(storage.Get(), nullptr, nullptr, nullptr, &results), paramErr);
}

TEST(FindAllInTextStorage, ALiteralMatchAcrossAScanSliceIsFound) {
    // The literal scan looks at the cancel flag every 2^20 units; a match
    // that straddles such a boundary, and an entire word ending at one,
    // must come out as over the whole text.
    std::u16string text(size_t(1 << 20) - 2, u'.');
    // The match starts two units before the boundary and ends two units after it. "wordy" begins
    // with the same four letters, so it must be turned down by the entire-word option.
    text += u"word wordy";
    SmartPtr<CTextStorage> storage = StorageWith(text);
    CAETempRecord options;
    // Only this key is put in; the mode and the case option are left to what the search assumes
    // when they are missing.
    options.PutBoolean('Wrds', true, 0);
    CRangeList results;
    EXPECT_EQ(FindAllInTextStorage(storage.Get(), CFSTR("word"), options.Ptr(), nullptr, &results), noErr);
    const SInt32 at = (1 << 20) - 2;
    EXPECT_EQ(RangesOf(results), (Ranges{{at, at + 4}}));
}

TEST(FindAllInTextStorage, CancelledBeforeTheCallAddsNothing) {
    SmartPtr<CTextStorage> storage = StorageWith(u"a a a");
    // The operation is never started. It has an empty block because the search only needs an
    // object that can be asked whether it was cancelled.
    ObjectRef<NSBlockOperation*> operation = Adopt(NSBlockOperation::blockOperationWithBlock({}));
    operation->cancel();
    CRangeList results;
    // The text holds three matches, so the empty list shows that the flag is looked at before the
    // first one is added.
    EXPECT_EQ(FindAllInTextStorage(storage.Get(), CFSTR("a"), nullptr, operation.Get(), &results), userCanceledErr);
    EXPECT_EQ(results.GetCount(), 0);
}

TEST(FindAllInTextStorage, CancelledDuringTheSearchKeepsWhatItFound) {
    ObjectRef<NSBlockOperation*> operation = Adopt(NSBlockOperation::blockOperationWithBlock({}));
    CRangeList results;
    // Cancelled from another thread while a grep over a long text runs.
    std::u16string text;
    // Gives 400,000 units with a match at every even offset, long enough for the search to be
    // still at work when the cancel arrives.
    for (int i = 0; i < 200000; ++i)
        text += u"a ";
    SmartPtr<CTextStorage> storage = StorageWith(text);
    // Holds the other thread back until the search is about to start, so the time needed to create
    // the thread does not matter. Should the cancel still win, the list is empty and the checks
    // below hold as well.
    std::atomic<bool> started{false};
    std::thread canceller([&] {
        while (!started.load())
            std::this_thread::yield();
        operation->cancel();
    });
    CAETempRecord options;
    options.PutEnum('SMod', 'Grep', 0);
    started = true;
    // The lookahead asks for a space after the letter but leaves it out of the match, so each
    // range is one unit long.
    const OSErr status =
        FindAllInTextStorage(storage.Get(), CFSTR("a(?=\\s)"), options.Ptr(), operation.Get(), &results);
    // The join comes before the ASSERT lines, which may leave the function early: destroying a
    // thread that was not joined ends the program.
    canceller.join();
    EXPECT_EQ(status, userCanceledErr);
    EXPECT_LT(results.GetCount(), 200000);
    // What was found must be an unbroken run from the start of the text: match i covers 2i to 2i +
    // 1, for example 6 to 7 for the fourth. ASSERT stops at the first wrong range, so one gap does
    // not report thousands of failures.
    for (SInt32 i = 0; i < results.GetCount(); ++i) {
        SInt32 start = 0, end = 0;
        results.GetRange(i, &start, &end);
        ASSERT_EQ(start, 2 * i);
        ASSERT_EQ(end, 2 * i + 1);
    }
}

}  // namespace
