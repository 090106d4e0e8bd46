// Run arrays, old run-kind numbers and the run callbacks modules call.

#include "languages/RunArray.h"
#include "languages/RunKinds.h"
#include "languages/XQLMCallbacks.h"
#include "textengine/CFoldList.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

NSString* S(const char* text) { return NSString::stringWithUTF8String(text); }

struct OwnedRuns {
    RunArray* runs = nullptr;
    OwnedRuns() { RunArrayCreate(&runs); }
    ~OwnedRuns() { RunArrayDispose(&runs); }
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
    EXPECT_EQ(LegacyIndexForRunKind('PHTM', S("com.orvane.xqlm.php.backtick-string")), 259);
    EXPECT_EQ(LegacyIndexForRunKind('HTML', S("com.orvane.xqlm.php.backtick-string")), kXQLMNoLegacyRunKindIndex);
    EXPECT_EQ(LegacyIndexForRunKind('PHTM', S("com.orvane.xqlm.html.style")), 263);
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
    EXPECT_EQ(RunKindForLegacyIndex('GrpR', 260), made);
}

TEST(RunArrayTest, FindingARunByOffsetSearchesStartsAndStepsOverEmbeddingMarkers) {
    OwnedRuns three;
    three.Add(0, 10);
    three.Add(10, 10);
    three.Add(20, 10);
    const std::pair<SInt32, SInt32> cases[] = {{15, 1}, {20, 2}, {-1, -1}, {0, 0}, {99, 2}, {10, 1}};
    for (auto [offset, index] : cases)
        EXPECT_EQ(RunArrayFindRunAtOffset(&three.runs, offset), index) << offset;
    OwnedRuns empty;
    EXPECT_EQ(RunArrayFindRunAtOffset(&empty.runs, 0), -1);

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
    RunArrayRemoveRuns(&runs.runs, 8, 10);
    EXPECT_EQ(runs.runs->count(), 8);
    RunArrayOffsetRuns(&runs.runs, 6, 100);
    EXPECT_EQ(runs.runs->items[5].start, 10);
    EXPECT_EQ(runs.runs->items[7].start, 114);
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
        ASSERT_EQ(current->count(), 3);
        EXPECT_EQ(current->items[2].start, 20);
    });
    withOld([&](RunArray* current) {
        EXPECT_TRUE(XQLMCallbackAddRun('Test', code, 10, 10, true));  // no resync: goes on
        EXPECT_TRUE(XQLMCallbackAddRun('Test', code, 20, 5, false));  // another length: replaces
        EXPECT_EQ(current->count(), 2);
    });
    const XQLMCallbackBlock* callbacks = XQLMHostCallbacks();
    EXPECT_EQ(XQLMCheckCallbackBlock(callbacks), noErr);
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

}  // namespace
