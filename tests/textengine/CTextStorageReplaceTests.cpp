/*
 * Checks replacing text in a storage that is shown in a pane: the new text, where the selection
 * goes, what is announced and what undo brings back. StoragePane ties a storage, a delegate and a
 * pane together and passes the pane to each replacement, so that the selection can be kept and
 * restored. Replace is tested for single edits with a step of their own, ReplaceChars for runs of
 * edits that share one step. A null undo kind makes the edit without any step.
 */
#include "PaneTestSupport.h"
#include "TextStorageTestSupport.h"

#include <gtest/gtest.h>

using namespace panetest;

namespace {

// A storage shown in one laid-out pane.
struct StoragePane {
    // The text is set before the pane is made, so the pane opens on the finished text and the
    // storage starts with no undo steps.
    explicit StoragePane(const std::u16string& text) : delegate(Rect(0, 0, 400, 600)) {
        storage = CTextStorage::Create(nullptr);
        CFStringRef string = MakeString(text);
        EXPECT_EQ(storage->SetText(string), noErr);
        CFRelease(string);
        pane = PENewView(&delegate, nullptr, storage->GetRecord(), nullptr);
    }
    // Runs before the members are destroyed, so the storage and the delegate still exist while the
    // pane is disposed of.
    ~StoragePane() { PEDisposeView(pane, storage->GetRecord()); }
    // A copy would dispose of the same pane a second time.
    StoragePane(const StoragePane&) = delete;
    StoragePane& operator=(const StoragePane&) = delete;

    std::pair<SInt32, SInt32> Selection() {
        SInt32 start = -1, end = -1;
        PEGetSelection(pane, &start, &end, nullptr);
        return {start, end};
    }
    // The list is handed over to the caller, hence the delete. A null list gives an empty vector.
    std::vector<std::pair<SInt32, SInt32>> Ranges() {
        CRangeList* list = nullptr;
        EXPECT_EQ(PECopySelectionRanges(pane, &list), noErr);
        std::vector<std::pair<SInt32, SInt32>> ranges;
        for (SInt32 i = 0; list && i < list->GetCount(); ++i) {
            SInt32 a, b;
            list->GetRange(i, &a, &b);
            ranges.emplace_back(a, b);
        }
        delete list;
        return ranges;
    }
    OSErr Replace(const std::u16string& text, SInt32 start, SInt32 end, CFStringRef kind) {
        return storage->Replace(reinterpret_cast<const UniChar*>(text.data()), static_cast<SInt32>(text.size()), start,
                                end, kind, pane);
    }
    OSErr ReplaceChars(const std::u16string& text, SInt32 start, SInt32 end, CFStringRef kind) {
        CFStringRef string = MakeString(text);
        OSErr err = storage->ReplaceChars(string, start, end, kind, pane);
        CFRelease(string);
        return err;
    }

    // Comes before the pane because the pane is created with its address.
    RecordingDelegate delegate;
    SmartPtr<CTextStorage> storage;
    PEView* pane = nullptr;
};

using Range = std::pair<SInt32, SInt32>;

TEST(CTextStorageReplace, ThroughALaidOutPaneTheSelectionComesBackShifted) {
    // An end of the selection at or behind the start of the edit moves by the new length less the
    // old. In the first row that is 1 - 3, so 8 to 13 becomes 6 to 11; in the third it is 4 - 3,
    // and just the end moves, from 13 to 14. In the last row 4 - 4 gives 0.
    struct Row {
        SInt32 selStart, selEnd;
        const char16_t* text;
        SInt32 start, end;
        Range expected;
    } rows[] = {
        {8, 13, u"2", 4, 7, {6, 11}},       // behind the edit: shifted
        {0, 3, u"2", 4, 7, {0, 3}},         // before it: kept
        {2, 13, u"TWO!", 4, 7, {2, 14}},    // around it: the end moves
        {4, 4, u"", 4, 8, {0, 0}},          // at its start: moved by the change, as every end not before it
    };
    for (const Row& row : rows) {
        // A new pane for each row, so that exactly one undo step can be expected every time.
        StoragePane f(u"one two three");
        PESetSelection(f.pane, row.selStart, row.selEnd, false, false);
        MessageRecorder recorder(f.storage.Get());
        ASSERT_EQ(f.Replace(row.text, row.start, row.end, CFSTR("Replace")), noErr);
        std::u16string expectedText = u"one two three";
        // Worked out with the standard string, so the storage is compared with an independent
        // result.
        expectedText.replace(static_cast<size_t>(row.start), static_cast<size_t>(row.end - row.start), row.text);
        EXPECT_EQ(TextOf(f.storage.Get()), expectedText);
        EXPECT_EQ(f.Selection(), row.expected) << row.selStart;
        // The change is announced with its undo kind, and one step covers it.
        ASSERT_EQ(recorder.Count(u"TextStorageContentsChanged"), 1);
        for (const auto& heard : recorder.heard) {
            if (heard.message == u"TextStorageContentsChanged") {
                EXPECT_EQ(ToU16(heard.change.undoKind), u"Replace");
            }
        }
        ASSERT_EQ(f.storage->CountUndoSteps(), 1);
        // The step records where the inserted text ends: 4 + 1 = 5 for the first row, and 4 itself
        // for the last, which inserts nothing.
        EXPECT_EQ(f.storage->GetNewestUndoStep()->insertedEnd,
                  row.start + static_cast<SInt32>(std::char_traits<char16_t>::length(row.text)));

        ASSERT_EQ(f.storage->Undo(f.pane), noErr);
        EXPECT_EQ(TextOf(f.storage.Get()), u"one two three");
        // The old selection has to come from the step. In the last row it is 0 to 0 after the
        // edit, which lies before the change, so shifting alone could not bring back 4 to 4.
        EXPECT_EQ(f.Selection(), Range(row.selStart, row.selEnd));
    }
}

TEST(CTextStorageReplace, WithoutAnUndoKindNoStepIsMade) {
    StoragePane f(u"alpha beta");
    PESetSelection(f.pane, 6, 10, false, false);
    ASSERT_EQ(f.Replace(u"A", 0, 5, nullptr), noErr);
    EXPECT_EQ(TextOf(f.storage.Get()), u"A beta");
    // The selection follows the edit even when no step is made: five units become one, so both
    // ends move back by four.
    EXPECT_EQ(f.Selection(), Range(2, 6));
    EXPECT_EQ(f.storage->CountUndoSteps(), 0);

    // Bad arguments change nothing.
    EXPECT_EQ(f.storage->Replace(nullptr, 0, 0, 1, CFSTR("Replace"), nullptr), paramErr);
    // 99 is past the end of the six-unit text, and in the next call the start lies behind the end.
    // Both are refused before anything changes.
    EXPECT_EQ(f.Replace(u"x", 3, 99, CFSTR("Replace")), paramErr);
    EXPECT_EQ(f.Replace(u"x", 4, 2, CFSTR("Replace")), paramErr);
    EXPECT_EQ(TextOf(f.storage.Get()), u"A beta");
    EXPECT_EQ(f.storage->CountUndoSteps(), 0);
}

TEST(CTextStorageReplace, AMultipleSelectionIsRestoredRangeByRange) {
    StoragePane f(u"aa bb cc dd");
    CRangeList ranges;
    ranges.SetMerge(false);
    ranges.AddRange(0, 2);
    ranges.AddRange(6, 8);
    ranges.AddRange(9, 11);
    ASSERT_EQ(PESetSelectionRanges(f.pane, &ranges), noErr);
    ASSERT_EQ(f.Replace(u"BBBB", 3, 5, CFSTR("Replace")), noErr);
    EXPECT_EQ(TextOf(f.storage.Get()), u"aa BBBB cc dd");
    // The edit puts four units in place of two, so the ranges behind it move by two, and the one
    // before it stays.
    EXPECT_EQ(f.Ranges(), (std::vector<Range>{{0, 2}, {8, 10}, {11, 13}}));
    // The step holds its own list of the three ranges, from which undo restores them. It is an
    // ASSERT because the next check goes through the pointer.
    ASSERT_NE(f.storage->GetNewestUndoStep()->selection, nullptr);
    EXPECT_EQ(f.storage->GetNewestUndoStep()->selection->GetCount(), 3);

    ASSERT_EQ(f.storage->Undo(f.pane), noErr);
    EXPECT_EQ(TextOf(f.storage.Get()), u"aa bb cc dd");
    EXPECT_EQ(f.Ranges(), (std::vector<Range>{{0, 2}, {6, 8}, {9, 11}}));
}

TEST(CTextStorageReplace, ReplaceCharsJoinsTheCurrentUndoGroup) {
    StoragePane f(u"one two three four");
    // The first replacement opens the group; later ones of its kind join it,
    // before, inside and after its range.
    ASSERT_EQ(f.ReplaceChars(u"2", 4, 7, CFSTR("Replace All")), noErr);
    // Offsets refer to the text as it is now: "four" stood at 14 to 18 and moved to 12 to 16 when
    // "two" became "2".
    ASSERT_EQ(f.ReplaceChars(u"FOUR", 12, 16, CFSTR("Replace All")), noErr);
    ASSERT_EQ(f.ReplaceChars(u"1", 0, 3, CFSTR("Replace All")), noErr);
    // Replaces the blank between "1" and "2", inside the stretch already changed by the group.
    ASSERT_EQ(f.ReplaceChars(u"-", 1, 2, CFSTR("Replace All")), noErr);
    EXPECT_EQ(TextOf(f.storage.Get()), u"1-2 three FOUR");
    // Four replacements share one step, so a single undo takes back the lot and a single redo
    // repeats it.
    EXPECT_EQ(f.storage->CountUndoSteps(), 1);
    ASSERT_EQ(f.storage->Undo(f.pane), noErr);
    EXPECT_EQ(TextOf(f.storage.Get()), u"one two three four");
    ASSERT_EQ(f.storage->Redo(f.pane), noErr);
    EXPECT_EQ(TextOf(f.storage.Get()), u"1-2 three FOUR");

    // Another kind, or a break in the grouping, starts a new group.
    ASSERT_EQ(f.ReplaceChars(u"3", 4, 9, CFSTR("Text Factory")), noErr);
    EXPECT_EQ(f.storage->CountUndoSteps(), 2);
    // The next call has the same kind as the last one and would join its group without this.
    f.storage->BreakUndoGrouping();
    ASSERT_EQ(f.ReplaceChars(u"4", 6, 10, CFSTR("Text Factory")), noErr);
    EXPECT_EQ(f.storage->CountUndoSteps(), 3);
    EXPECT_EQ(TextOf(f.storage.Get()), u"1-2 3 4");
    // Takes back the newest group alone: "4" turns into "FOUR" again and "3" stays.
    ASSERT_EQ(f.storage->Undo(f.pane), noErr);
    EXPECT_EQ(TextOf(f.storage.Get()), u"1-2 3 FOUR");

    // Without a kind: no undo at all.
    ASSERT_EQ(f.ReplaceChars(u"x", 0, 1, nullptr), noErr);
    // Three steps less the undone one leave two, and the edit without a kind adds none.
    EXPECT_EQ(f.storage->CountUndoSteps(), 2);
    EXPECT_EQ(f.storage->ReplaceChars(nullptr, 0, 1, CFSTR("Replace All"), f.pane), paramErr);
}

}  // namespace
