/*
 * Follows undo steps through their life: a step is prepared before an edit, while the old text is
 * still there, then the text is replaced, and then the step's range is extended over what was
 * inserted. Undo and Redo move steps between two stacks and restore text and selection. Further
 * tests cover grouped typing, titles, delete keys, several ranges in one step, and documents that
 * refuse changes through the document link.
 */
#include "TextStorageTestSupport.h"

#include "textengine/TextStorageDocumentLink.h"

#include <gtest/gtest.h>

namespace {

SmartPtr<CTextStorage> MakeStorage(const std::u16string& text) {
    SmartPtr<CTextStorage> storage = CTextStorage::Create(nullptr);
    CFStringRef string = MakeString(text);
    EXPECT_EQ(storage->SetText(string), noErr);
    CFRelease(string);
    return storage;
}

// Types one character the way the editing keys do: extend the typing step
// when it may be extended, else prepare a new one.
void TypeCharacter(CTextStorage* storage, TestPane& pane, char16_t unit) {
    SInt32 start, end;
    pane.selection.GetSelection(&start, &end);
    // Asked before the edit, with the caret where the last character left it. Only a new step
    // needs preparing; an existing one just grows.
    if (!storage->CanExtendUndo(CFSTR("Typing"), start, end)) {
        ASSERT_TRUE(storage->PrepareUndoForInsert(CFSTR("Typing"), reinterpret_cast<const UniChar*>(&unit), 1, false,
                                                  &pane.view));
    }
    ASSERT_EQ(storage->ReplaceRange(start, end, reinterpret_cast<const UniChar*>(&unit), 1), noErr);
    // The caret has to move first, because the next call reads the step's new end from the
    // selection.
    pane.selection.SetSelection(start + 1, start + 1);
    storage->ExtendUndoRangeToSelectionEnd(&pane.view);
}

TEST(CTextStorageUndo, TypingGroupsUntilTheCaretMovesOrUndoBreaksTheGroup) {
    SmartPtr<CTextStorage> storage = MakeStorage(u"start ");
    TestPane pane(storage.Get());
    pane.selection.SetSelection(6, 6);
    for (char16_t unit : std::u16string(u"abc"))
        TypeCharacter(storage.Get(), pane, unit);
    EXPECT_EQ(TextOf(storage.Get()), u"start abc");
    // Three characters, one step: only the first one prepared it.
    EXPECT_EQ(storage->CountUndoSteps(), 1);

    struct Case {
        const char* what;
        CFStringRef kind;
        SInt32 selStart, selEnd;
        bool extends;
    };
    // The step covers 6 to 9, so just a caret at 9 with the kind "Typing" may extend it. Even
    // selecting exactly the typed text, 6 to 9, ends the group.
    const Case cases[] = {
        {"caret after the typing", CFSTR("Typing"), 9, 9, true},
        {"caret moved", CFSTR("Typing"), 8, 8, false},
        {"a range selected", CFSTR("Typing"), 6, 9, false},
        {"another kind", CFSTR("Paste"), 9, 9, false},
        {"a kind that never groups", CFSTR("Replace"), 9, 9, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(storage->CanExtendUndo(c.kind, c.selStart, c.selEnd), c.extends) << c.what;
    // The kind is compared by its characters, not by the constant's address.
    CFStringRef typing = MakeString(u"Typing");
    EXPECT_TRUE(storage->CanExtendUndo(typing, 9, 9));
    CFRelease(typing);

    ASSERT_EQ(storage->Undo(&pane.view), noErr);
    EXPECT_EQ(TextOf(storage.Get()), u"start ");
    SInt32 start, end;
    pane.selection.GetSelection(&start, &end);
    EXPECT_EQ(start, 6);
    EXPECT_EQ(end, 6);
    EXPECT_EQ(storage->CountRedoSteps(), 1);

    ASSERT_EQ(storage->Redo(&pane.view), noErr);
    EXPECT_EQ(TextOf(storage.Get()), u"start abc");
    pane.selection.GetSelection(&start, &end);
    EXPECT_EQ(start, 9);
    // After a redo the next typing starts a new step even at the same caret.
    EXPECT_FALSE(storage->CanExtendUndo(CFSTR("Typing"), 9, 9));
    TypeCharacter(storage.Get(), pane, u'd');
    TypeCharacter(storage.Get(), pane, u'e');
    // The redone step for "abc" and a new one that holds both "d" and "e".
    EXPECT_EQ(storage->CountUndoSteps(), 2);
    EXPECT_EQ(storage->CountRedoSteps(), 0);  // a new step empties the redo stack

    ASSERT_EQ(storage->Undo(&pane.view), noErr);
    EXPECT_EQ(TextOf(storage.Get()), u"start abc");
    ASSERT_EQ(storage->Undo(&pane.view), noErr);
    EXPECT_EQ(TextOf(storage.Get()), u"start ");
    EXPECT_EQ(storage->Undo(&pane.view), noErr);  // nothing left: nothing happens
    EXPECT_EQ(TextOf(storage.Get()), u"start ");
}

TEST(CTextStorageUndo, ReplacementsDeletionsAndTitles) {
    SmartPtr<CTextStorage> storage = MakeStorage(u"hello world");
    TestPane pane(storage.Get());
    MessageRecorder recorder(storage.Get());

    // Cut "hello " then paste "bye ".
    pane.selection.SetSelection(0, 6);
    // Called while "hello " is still in the text, so that the step can save it.
    ASSERT_TRUE(storage->PrepareUndoForSelection(CFSTR("Cut"), &pane.view));
    ASSERT_EQ(storage->ReplaceRange(0, 6, nullptr, 0), noErr);
    pane.selection.SetSelection(0, 0);
    storage->ExtendUndoRangeToSelectionEnd(&pane.view);
    const std::u16string bye = u"bye ";
    // The paste goes in at an empty range, so there is no old text to save.
    ASSERT_TRUE(storage->PrepareUndo(CFSTR("Paste"), 0, 0, 0, 0));
    ASSERT_EQ(storage->ReplaceRange(0, 0, reinterpret_cast<const UniChar*>(bye.data()), 4), noErr);
    // The step now ends at 4, behind the four pasted units; undo removes what lies in that range.
    storage->ExtendUndoRange(4);
    EXPECT_EQ(TextOf(storage.Get()), u"bye world");

    CFStringRef title = storage->CopyUndoTitle(storage->GetNewestUndoStep(), false);
    EXPECT_EQ(ToU16(title), u"Undo Paste");
    CFRelease(title);
    // A null step stands for an empty stack and gives the title of a disabled menu item.
    title = storage->CopyUndoTitle(nullptr, true);
    EXPECT_EQ(ToU16(title), u"Can\u2019t Redo");
    CFRelease(title);

    ASSERT_EQ(storage->Undo(&pane.view), noErr);
    EXPECT_EQ(TextOf(storage.Get()), u"world");
    ASSERT_EQ(storage->Undo(&pane.view), noErr);
    EXPECT_EQ(TextOf(storage.Get()), u"hello world");
    SInt32 start, end;
    pane.selection.GetSelection(&start, &end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 6);  // the selection of the cut
    EXPECT_EQ(recorder.Count(u"TextStorageDidUndo"), 2);
    // The cut was undone last, so it is on top of the redo stack.
    title = storage->CopyUndoTitle(storage->GetNewestRedoStep(), true);
    EXPECT_EQ(ToU16(title), u"Redo Cut");
    CFRelease(title);

    storage->ClearUndo();
    EXPECT_EQ(storage->CountUndoSteps() + storage->CountRedoSteps(), 0);
    // One message, although both stacks were emptied.
    EXPECT_EQ(recorder.Count(u"TextStorageDidKillUndo"), 1);
    storage->DiscardLastUndo();  // nothing to discard
}

TEST(CTextStorageUndo, DeleteKeysGrowTheSavedText) {
    SmartPtr<CTextStorage> storage = MakeStorage(u"abcdef");
    ASSERT_TRUE(storage->PrepareUndo(CFSTR("Typing"), 3, 3, 3, 3));
    // Backspace twice: "c" then "b" are prepended, the range start moves back.
    for (SInt32 at : {2, 1}) {
        // Read before the deletion, since afterwards this offset holds the next character.
        const UniChar unit = storage->GetCharacter(at);
        ASSERT_EQ(storage->ReplaceRange(at, at + 1, nullptr, 0), noErr);
        // Backspace goes from right to left: "c" is saved first, then "b" goes in front of it,
        // which gives "bc".
        ASSERT_EQ(storage->GetNewestUndoStep()->PrependSavedText(&unit, 1), noErr);
        storage->ExtendUndoRange(at);
    }
    // Forward delete of "d" is appended.
    const UniChar d = storage->GetCharacter(1);
    ASSERT_EQ(storage->ReplaceRange(1, 2, nullptr, 0), noErr);
    ASSERT_EQ(storage->GetNewestUndoStep()->AppendSavedText(&d, 1), noErr);
    EXPECT_EQ(TextOf(storage.Get()), u"aef");
    // The saved text is "bcd" and the step's range is empty at 1, so undo puts the three units
    // back there. It works without a pane.
    ASSERT_EQ(storage->Undo(nullptr), noErr);
    EXPECT_EQ(TextOf(storage.Get()), u"abcdef");
}

TEST(CTextStorageUndo, MultiRangeStepsRestoreEveryRange) {
    SmartPtr<CTextStorage> storage = MakeStorage(u"a1 b2 c3");
    TestPane pane(storage.Get());
    pane.selection.ranges.Clear();
    // The ranges cover the three digits; one step has to remember all of them.
    pane.selection.ranges.AddRange(1, 2);
    pane.selection.ranges.AddRange(4, 5);
    pane.selection.ranges.AddRange(7, 8);
    const std::u16string text = u"XY";
    ASSERT_TRUE(storage->PrepareUndoForInsert(CFSTR("Paste"), reinterpret_cast<const UniChar*>(text.data()), 2, false,
                                              &pane.view));
    // The insertion the pane layer does: every range replaced, last first.
    for (SInt32 start : {7, 4, 1})
        ASSERT_EQ(storage->ReplaceRange(start, start + 1, reinterpret_cast<const UniChar*>(text.data()), 2), noErr);
    EXPECT_EQ(TextOf(storage.Get()), u"aXY bXY cXY");
    ASSERT_EQ(storage->Undo(&pane.view), noErr);
    EXPECT_EQ(TextOf(storage.Get()), u"a1 b2 c3");
    // Undo brings back all three selected ranges, not only the text.
    ASSERT_EQ(pane.selection.ranges.GetCount(), 3);
    SInt32 start, end;
    pane.selection.ranges.GetRange(2, &start, &end);
    EXPECT_EQ(start, 7);
    EXPECT_EQ(end, 8);
    ASSERT_EQ(storage->Redo(&pane.view), noErr);
    EXPECT_EQ(TextOf(storage.Get()), u"aXY bXY cXY");
    pane.selection.ranges.GetRange(2, &start, &end);
    // The third range moves from 7 to 9, as the two before it have each grown by one unit, and is
    // now two units long.
    EXPECT_EQ(start, 9);
    EXPECT_EQ(end, 11);

    // Without old ranges nothing is prepared; the lists and object are taken either way.
    EXPECT_FALSE(storage->PrepareUndoForRanges(CFSTR("Paste"), new CRangeList, nullptr, new CRangeList));
}

// Only an address to compare with; the test does not read through it.
CTextDocument* const kLockedDocument = reinterpret_cast<CTextDocument*>(0x1000);
int gDirtyMarks = 0;

TEST(CTextStorageUndo, LockedDocumentsRefuseStepsAndExtensionMarksThemChanged) {
    TextStorageDocumentLink link;
    link.RefusesChanges = [](CTextDocument* document) { return document == kLockedDocument; };
    // Counts only calls that mark the document changed, not those that clear the mark.
    link.SetDirty = [](CTextDocument*, bool dirty) { gDirtyMarks += dirty ? 1 : 0; };
    link.GetChangeCount = [](CTextDocument*, SInt32* value) {
        *value = 42;
        return true;
    };
    // The link is one setting for all storages, so the test puts an empty one back at its end.
    SetTextStorageDocumentLink(link);

    SmartPtr<CTextStorage> locked = CTextStorage::Create(kLockedDocument);
    EXPECT_FALSE(locked->AllowsChanges());
    EXPECT_FALSE(locked->PrepareUndo(CFSTR("Typing"), 0, 0, 0, 0));
    TestPane pane(locked.Get());
    // Replace reports the refusal as a cancelled action, even for an empty replacement.
    EXPECT_EQ(locked->Replace(nullptr, 0, 0, 0, CFSTR("Typing"), &pane.view), userCanceledErr);

    CTextDocument* const open = reinterpret_cast<CTextDocument*>(0x2000);
    SmartPtr<CTextStorage> storage = CTextStorage::Create(open);
    ASSERT_TRUE(storage->PrepareUndo(CFSTR("Typing"), 0, 0, 0, 0));
    const UniChar x = 'x';
    ASSERT_EQ(storage->ReplaceRange(0, 0, &x, 1), noErr);
    storage->ExtendUndoRange(1);
    // The whole sequence of prepare, replace and extend marks the document changed once.
    EXPECT_EQ(gDirtyMarks, 1);
    EXPECT_TRUE(storage->GetNewestUndoStep()->hasChangeCount);
    // The step has kept the count that the link's GetChangeCount reported.
    EXPECT_EQ(storage->GetNewestUndoStep()->changeCount, 42);
    // Ignored: past the text, negative, before the step's start.
    for (SInt32 offset : {5, -1})
        storage->ExtendUndoRange(offset);
    EXPECT_EQ(storage->GetNewestUndoStep()->insertedEnd, 1);
    SetTextStorageDocumentLink(TextStorageDocumentLink{});
}

}  // namespace
