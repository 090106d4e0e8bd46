// Run arrays, old run-kind numbers and the run callbacks modules call.

#include "languages/RunArray.h"
#include "languages/RunKinds.h"
#include "languages/XQLMCallbacks.h"
#include "textengine/CFoldList.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace {

// Checks the run store, the tables between old run-kind numbers and kind strings, and the
// callbacks through which a module adds runs and folds. The array calls take the address of a
// RunArray pointer, so the tests hold that pointer in a small owner and pass its address. The
// callbacks take no array: they work on whatever a StCallbackScope has made current, and the tests
// look at them both inside and outside such a scope. The last test drives the store and a plain
// vector through the same random edits and compares them after every step.
NSString* S(const char* text) { return NSString::stringWithUTF8String(text); }

// Owns one array for the length of a scope. The destructor disposes of whatever the pointer holds
// by then, so a test may put another array in its place once it has disposed of the first.
struct OwnedRuns {
    RunArray* runs = nullptr;
    OwnedRuns() { RunArrayCreate(&runs); }
    ~OwnedRuns() { RunArrayDispose(&runs); }
    // The assertion returns from Add alone, so after a refused append the calling test goes on.
    // Each run is recorded under the language 'Test'.
    void Add(SInt32 start, SInt32 length, NSString* kind = NSSTR("com.orvane.xqlm.code")) {
        ASSERT_TRUE(RunArrayAppendRun(&runs, 'Test', kind, start, length));
    }
};

TEST(RunKindNumbersTest, NumbersConvertBothWaysByTheLanguagesTables) {
    struct Row {
        OSType language;
        SInt32 number;
        const char* kind;
    };
    // The rows probe the table edges. Common numbers end at 28, so 29 and -1 give the unmapped
    // kind. A language's own numbers can have holes: for PHP 258 is unmapped while 259 is a kind.
    const Row rows[] = {
        {'Ruby', 3, "com.orvane.xqlm.comment"},
        {'Ruby', 300, "com.orvane.xqlm.unmapped-run-kind"},
        {'PHP ', 258, "com.orvane.xqlm.unmapped-run-kind"},
        {'PHP ', 259, "com.orvane.xqlm.php.backtick-string"},
        {'HTML', 256, "com.orvane.xqlm.html.anchor"},
        {'PHTM', 278, "com.orvane.xqlm.html.image-end"},
        {'GrpR', 269, "com.orvane.xqlm.grep.repeat-end"},
        {'Shel', 257, "com.orvane.xqlm.shell.backstring"},
        {'C   ', -1, "com.orvane.xqlm.unmapped-run-kind"},
        {'C   ', 28, "com.orvane.xqlm.embedded-end"},
        {'C   ', 29, "com.orvane.xqlm.unmapped-run-kind"},
    };
    for (const Row& row : rows)
        EXPECT_TRUE(RunKindForLegacyIndex(row.language, row.number)->isEqualToString(S(row.kind)))
            << row.number << " " << row.kind;
    EXPECT_EQ(LegacyIndexForRunKind('Perl', S("com.orvane.xqlm.heredoc-string")), 9);  // common table first
    // 'PHTM' knows the kinds of both PHP and HTML, while 'HTML' alone has no number for a PHP
    // kind.
    EXPECT_EQ(LegacyIndexForRunKind('PHTM', S("com.orvane.xqlm.php.backtick-string")), 259);
    EXPECT_EQ(LegacyIndexForRunKind('HTML', S("com.orvane.xqlm.php.backtick-string")), kXQLMNoLegacyRunKindIndex);
    EXPECT_EQ(LegacyIndexForRunKind('PHTM', S("com.orvane.xqlm.html.style")), 263);
    // Perl's 259 does not come back as itself: its kind is also in the common table, which is
    // searched first and answers 9. The other numbers of this range survive the round trip.
    for (SInt32 number = 256; number <= 265; ++number)
        EXPECT_EQ(LegacyIndexForRunKind('Perl', RunKindForLegacyIndex('Perl', number)), number == 259 ? 9 : number);
}

// A run array keeps the kind pointer it is given, so a kind made from an old
// number must outlive the autorelease pool of the pass that made it.
TEST(RunArrayTest, KindsOfOldNumbersOutliveTheirPool) {
    NSString* made = nullptr;
    {
        NSAutoreleasePool pool;
        made = RunKindForLegacyIndex('GrpS', 260);
    }
    EXPECT_TRUE(made->isEqualToString(S("com.orvane.xqlm.grep.charclass")));
    // This compares pointers, not text: the same number asked for again, even for the other grep
    // language, must give the very same string object.
    EXPECT_EQ(RunKindForLegacyIndex('GrpR', 260), made);
}

TEST(RunArrayTest, FindingARunByOffsetSearchesStartsAndStepsOverEmbeddingMarkers) {
    OwnedRuns three;
    three.Add(0, 10);
    three.Add(10, 10);
    three.Add(20, 10);
    // An offset equal to a start belongs to the run that begins there, so 20 gives run 2 and not
    // the run ending at 20. Offsets behind the last run still give the last run (99 gives 2);
    // those before the first give -1.
    const std::pair<SInt32, SInt32> cases[] = {{15, 1}, {20, 2}, {-1, -1}, {0, 0}, {99, 2}, {10, 1}};
    for (auto [offset, index] : cases)
        EXPECT_EQ(RunArrayFindRunAtOffset(&three.runs, offset), index) << offset;
    OwnedRuns empty;
    EXPECT_EQ(RunArrayFindRunAtOffset(&empty.runs, 0), -1);

    // The marker at index 1 and the run at index 2 both start at 5. The marker has no length and
    // covers no text, so the look-up must answer 2.
    OwnedRuns embedded;
    embedded.Add(0, 5);
    embedded.Add(5, 0, kXQLMEmbeddedStartRunKind);
    embedded.Add(5, 3);
    embedded.Add(8, 3);
    EXPECT_EQ(RunArrayFindRunAtOffset(&embedded.runs, 5), 2);
}

TEST(RunArrayTest, RemovingIsCutToTheRunsThatExistAndALockedArrayRefusesAppends) {
    OwnedRuns runs;
    for (SInt32 i = 0; i < 12; ++i)
        runs.Add(i * 2, 2);
    // The twelve runs start at 0, 2, up to 22. Only four exist from index 8 on, so asking for ten
    // removes four and leaves eight.
    RunArrayRemoveRuns(&runs.runs, 8, 10);
    EXPECT_EQ(runs.runs->count(), 8);
    // Shifting starts at index 6: run 5 keeps its start of 10, while run 7 goes from 14 to 114.
    RunArrayOffsetRuns(&runs.runs, 6, 100);
    EXPECT_EQ(runs.runs->at(5).start, 10);
    EXPECT_EQ(runs.runs->at(7).start, 114);
    // The lock stops the append and leaves the count alone, but the array can still be copied.
    runs.runs->locked = 1;
    EXPECT_FALSE(RunArrayAppendRun(&runs.runs, 'Test', nullptr, 200, 1));
    EXPECT_EQ(runs.runs->count(), 8);
    RunArray* copy = nullptr;
    ASSERT_TRUE(RunArrayCopy(&runs.runs, &copy));
    EXPECT_EQ(copy->count(), 8);
    RunArrayDispose(&copy);
    EXPECT_EQ(copy, nullptr);
}

// Callback 9 against old runs 0/10/20 (the tail behind an edit).
TEST(RunCallbackTest, AnExactOldRunEndsTheCalculationUnlessResyncIsRefused) {
    NSString* code = NSSTR("com.orvane.xqlm.code");
    // Gives each body an empty current array and three old runs. The scope is declared after the
    // arrays, so it ends before they are disposed of and the callbacks are never left pointing at
    // freed runs.
    auto withOld = [&](auto body) {
        OwnedRuns current, old;
        old.Add(0, 10);
        old.Add(10, 10);
        old.Add(20, 10);
        StCallbackScope scope(&current.runs, old.runs, nullptr, 0);
        body(current.runs);
    };
    withOld([&](RunArray* current) {
        EXPECT_TRUE(XQLMCallbackAddRun('Test', code, 0, 4, false));   // replaces the old run at 0
        EXPECT_FALSE(XQLMCallbackAddRun('Test', code, 10, 10, false));  // meets the old run at 10
        EXPECT_FALSE(XQLMCurrentCallbackState().keepGoing);
        // The three runs are the new 0/4, the matching 10/10 and the old 20/10, which was taken
        // over from the tail instead of being calculated again.
        ASSERT_EQ(current->count(), 3);
        EXPECT_EQ(current->at(2).start, 20);
    });
    withOld([&](RunArray* current) {
        // With the last argument true even an exact match does not end the calculation. The run at
        // 20 then differs in length (5 against 10), so nothing is taken from the old runs and the
        // count stays 2.
        EXPECT_TRUE(XQLMCallbackAddRun('Test', code, 10, 10, true));  // no resync: goes on
        EXPECT_TRUE(XQLMCallbackAddRun('Test', code, 20, 5, false));  // another length: replaces
        EXPECT_EQ(current->count(), 2);
    });
    const XQLMCallbackBlock* callbacks = XQLMHostCallbacks();
    EXPECT_EQ(XQLMCheckCallbackBlock(callbacks), noErr);
    // No scope is open here, so there is no current array. The outputs start with other values to
    // show that a failed getRun overwrites them with -1 and null.
    OSType language = 1;
    NSString* kind = code;
    SInt32 start = 0, length = 9;
    EXPECT_FALSE(callbacks->getRun(-1, &language, &kind, &start, &length));
    EXPECT_EQ(start, -1);
    EXPECT_EQ(kind, nullptr);
    EXPECT_EQ(callbacks->countRuns(), -1);
    EXPECT_EQ(callbacks->addFoldRange(0, 5, 0), noErr);  // no fold list current: ignored
}

TEST(RunCallbackTest, FoldsAreBoundByTheTextAndKindZeroIsStoredAsOne) {
    CFoldList folds;
    // The 20 is the text length that folds are held to: 10 + 10 just fits, 10 + 11 does not. Folds
    // go in as start and length but are read back as start and end.
    StCallbackScope scope(nullptr, nullptr, &folds, 20);
    const XQLMCallbackBlock* callbacks = XQLMHostCallbacks();
    EXPECT_EQ(callbacks->addFoldRange(10, 10, 0), noErr);
    EXPECT_EQ(callbacks->addFoldRange(10, 11, 0), paramErr);
    EXPECT_EQ(callbacks->addFoldRange(-1, 2, 0), paramErr);
    SInt32 start = 0, end = 0;
    UInt32 kind = 0;
    ASSERT_TRUE(folds.GetFold(0, &start, &end, &kind));
    EXPECT_EQ(start, 10);
    EXPECT_EQ(end, 20);
    EXPECT_EQ(kind, 1u);
}

// The run store against a plain vector: runs appended, removed, spliced,
// shifted by text edits and copied at random over many blocks; after every
// step each run and each look-up by offset agree with the vector's.
namespace reference {

// Both conditions count: an empty run of another kind is no marker, nor is an embedding kind with
// a length. The null test must come before the kind is compared.
bool IsMarker(const XQLMRunRec& run) {
    return run.length == 0 && run.kind &&
           (run.kind->isEqualToString(kXQLMEmbeddedStartRunKind) || run.kind->isEqualToString(kXQLMEmbeddedEndRunKind));
}

// A binary search over the starts that ends on the last run starting before the offset. With
// starts 0, 10, 20 and offset 15, middle 1 is too low and middle 2 too high, so high falls to 1.
// Random edits can leave starts repeated or out of order, and the expected index then depends on
// this probe order, so changing it changes the answers.
SInt32 FindRunAtOffset(const std::vector<XQLMRunRec>& runs, SInt32 offset) {
    if (offset < 0 || runs.empty() || offset < runs[0].start)
        return -1;
    // A hit on run 0 returns before the search, so a marker in first place is not stepped over as
    // later ones are.
    if (runs[0].start == offset || runs.size() == 1)
        return 0;
    SInt32 low = 1, high = SInt32(runs.size()) - 1;
    while (low <= high) {
        const SInt32 middle = (low + high) / 2;
        if (runs[size_t(middle)].start == offset)
            return IsMarker(runs[size_t(middle)]) ? middle + 1 : middle;
        if (runs[size_t(middle)].start > offset)
            high = middle - 1;
        else
            low = middle + 1;
    }
    return high;
}

}  // namespace reference

TEST(RunArrayTest, RandomEditsKeepTheRunsAndLookUpsOfAPlainVector) {
    // The fixed seed repeats the same edits on every run, so a step number in a failure message
    // can be reproduced.
    std::mt19937 random(20261229);
    // Gives 0 to bound - 1, and 0 for an empty range, which avoids a division by zero when no runs
    // are left.
    auto below = [&random](SInt32 bound) { return bound <= 0 ? 0 : SInt32(random() % UInt32(bound)); };
    NSString* kinds[] = {NSSTR("com.orvane.xqlm.code"), NSSTR("com.orvane.xqlm.string"), kXQLMEmbeddedStartRunKind};
    // About one run in ten is a marker of length 0, so the next run shares its start. The others
    // are 1 to 6 long.
    auto makeRun = [&](SInt32 start) {
        const SInt32 kind = below(10) == 0 ? 2 : below(2);
        return XQLMRunRec{OSType('Tst0' + below(2)), kinds[kind], start, kind == 2 ? 0 : 1 + below(6)};
    };
    OwnedRuns store;
    std::vector<XQLMRunRec> plain;
    SInt32 end = 0;
    for (SInt32 i = 0; i < 20000; ++i) {
        const XQLMRunRec run = makeRun(end);
        end += run.length;
        plain.push_back(run);
        ASSERT_TRUE(RunArrayAppendRun(&store.runs, run.language, run.kind, run.start, run.length));
    }
    auto expectSame = [&](int step) {
        ASSERT_EQ(store.runs->count(), SInt32(plain.size())) << step;
        // Kinds are compared as pointers, since the array must hand back the pointer it was given.
        auto same = [](const XQLMRunRec& a, const XQLMRunRec& b) {
            return a.start == b.start && a.length == b.length && a.kind == b.kind && a.language == b.language;
        };
        const std::vector<XQLMRunRec> records = store.runs->Records();
        for (size_t i = 0; i < plain.size(); ++i)
            ASSERT_TRUE(same(records[i], plain[i])) << "step " << step << " run " << i;
        // Runs by index: every one now and then, else a sample.
        const bool every = step % 50 == 0;
        for (SInt32 n = 0; n < (every ? SInt32(plain.size()) : 200) && !plain.empty(); ++n) {
            const SInt32 i = every ? n : below(SInt32(plain.size()));
            ASSERT_TRUE(same(store.runs->at(i), plain[size_t(i)])) << "step " << step << " run " << i;
        }
        for (int probe = 0; probe < 50; ++probe) {
            // Reaches from 10 before the text to 9 past its end, so misses on both sides are
            // probed too.
            const SInt32 offset = below(end + 20) - 10;
            ASSERT_EQ(RunArrayFindRunAtOffset(&store.runs, offset), reference::FindRunAtOffset(plain, offset))
                << "step " << step << " offset " << offset;
        }
    };
    for (int step = 0; step < 400; ++step) {
        const SInt32 count = SInt32(plain.size());
        // Edits cluster (typing in one place) with jumps now and then.
        const SInt32 at = step % 7 == 0 ? below(count + 1) : std::min(count, count / 2 + below(40));
        switch (below(6)) {
        case 0: {  // a text edit: the runs behind it move
            const SInt32 delta = below(2001) - 1000;
            RunArrayOffsetRuns(&store.runs, at, delta);
            for (size_t i = size_t(at); i < plain.size(); ++i)
                plain[i].start += delta;
            break;
        }
        case 1: {  // runs removed, sometimes thousands
            // The count may run past the last run. The store has to cut it by itself, while the
            // vector needs the explicit minimum below.
            const SInt32 removed = below(3) == 0 ? below(9000) : below(30);
            RunArrayRemoveRuns(&store.runs, at, removed);
            if (at < count)
                plain.erase(plain.begin() + at, plain.begin() + at + std::min(removed, count - at));
            break;
        }
        case 2:
        case 3: {  // a splice: recoloured runs replace old ones
            const SInt32 removed = std::min(below(20), count - at);
            // A quarter of the splices put in as many runs as they take out; the others add up to
            // 24, or now and then up to 11999.
            const SInt32 added = below(4) == 0 ? removed : below(below(5) == 0 ? 12000 : 25);
            OwnedRuns with;
            std::vector<XQLMRunRec> fresh;
            SInt32 start = at < count ? plain[size_t(at)].start : end;
            for (SInt32 i = 0; i < added; ++i) {
                fresh.push_back(makeRun(start));
                start += fresh.back().length;
                with.Add(fresh.back().start, fresh.back().length, fresh.back().kind);
                // Add stores the language 'Test', so the record is read back and written again
                // with the random language.
                XQLMRunRec last = with.runs->back();
                last.language = fresh.back().language;
                with.runs->Set(with.runs->count() - 1, last);
            }
            // A splice does not move the runs behind it, so their starts may now overlap the new
            // ones or leave a gap; the vector is treated alike.
            ASSERT_TRUE(RunArraySplice(&store.runs, at, removed, with.runs));
            plain.erase(plain.begin() + at, plain.begin() + at + removed);
            plain.insert(plain.begin() + at, fresh.begin(), fresh.end());
            break;
        }
        case 4: {  // a copy, edited apart from the original
            RunArray* copy = nullptr;
            ASSERT_TRUE(RunArrayCopy(&store.runs, &copy));
            RunArrayOffsetRuns(&copy, 0, 5);
            RunArrayRemoveRuns(&copy, 0, 3);
            // The original goes only after the copy was edited. If the two still shared storage,
            // the comparison after this step would be reading released runs.
            RunArrayDispose(&store.runs);
            store.runs = copy;
            for (XQLMRunRec& run : plain)
                run.start += 5;
            plain.erase(plain.begin(), plain.begin() + std::min<size_t>(3, plain.size()));
            break;
        }
        default: {  // appended from another array
            OwnedRuns source;
            for (SInt32 i = 0; i < 50; ++i)
                source.Add(end + i, 1);
            // first is at most 49 and taken at most 50 - first, so the range stays inside the
            // source; taken may be 0.
            const SInt32 first = below(50), taken = below(50 - first + 1);
            ASSERT_TRUE(RunArrayAppendRunsFrom(&store.runs, &source.runs, first, taken));
            const std::vector<XQLMRunRec> added = source.runs->Records();
            plain.insert(plain.end(), added.begin() + first, added.begin() + first + taken);
            break;
        }
        }
        end = plain.empty() ? 0 : plain.back().start + plain.back().length;
        // Large removals would soon leave a store too small to be a test, so it is refilled to
        // many runs before the comparison.
        if (plain.size() < 2000)
            for (SInt32 i = 0; i < 15000; ++i) {
                const XQLMRunRec run = makeRun(end);
                end += run.length;
                plain.push_back(run);
                ASSERT_TRUE(RunArrayAppendRun(&store.runs, run.language, run.kind, run.start, run.length));
            }
        expectSame(step);
        // A fatal assertion inside expectSame leaves only the lambda, so the loop has to stop
        // itself here.
        if (HasFatalFailure())
            return;
    }
}

}  // namespace
