// Undo and redo of a text storage.
//
// A step saves the text of the range it will replace, [rangeStart, savedEnd)
// of a text of textLengthBefore units. The text that replaced it ends at
// insertedEnd once the step was extended, else at savedEnd plus the change of
// the text length since. Undoing a step puts the saved text back over the
// replacing text and pushes the opposite step on the other stack.

#include "textengine/CTextStorage.h"

#include "CoreFoundation/CFBundle.h"
#include "foundation/BroadcastMessages.h"
#include "textengine/PESelection.h"
#include "textengine/PEView.h"
#include "textengine/TextStorageDocumentLink.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace {

// The kinds a following change of the same kind may extend.
const CFStringRef kExtendableKinds[] = {CFSTR("Typing"), CFSTR("Cut"), CFSTR("Paste"),
                                        CFSTR("Shift"), CFSTR("Change Quote Level"), CFSTR("Insert Clipping")};

// Two null kinds count as the same and a null never equals a string. Otherwise the contents are
// compared, so callers need not pass the same constant.
bool SameKind(CFStringRef a, CFStringRef b) {
    return a == b || (a && b && CFStringCompare(a, b, 0) == kCFCompareEqualTo);
}

bool IsExtendableKind(CFStringRef kind) {
    return std::any_of(std::begin(kExtendableKinds), std::end(kExtendableKinds),
                       [&](CFStringRef extendable) { return SameKind(kind, extendable); });
}

// Makes room for extra more units but leaves savedLength alone; the caller raises it once the
// units are in place. The sum is taken in 64 bits so that it cannot wrap before the check against
// INT32_MAX.
OSErr GrowSavedText(TextUndoStep* step, SInt32 extra) {
    const SInt64 total = static_cast<SInt64>(step->savedLength) + extra;
    if (total > INT32_MAX)
        return memFullErr;
    // At least one unit is asked for, since a realloc to zero bytes may free the block and return
    // null. When realloc fails the old block is still valid and still belongs to the step.
    auto* grown = static_cast<UniChar*>(
        std::realloc(step->savedText, static_cast<size_t>(std::max<SInt64>(total, 1)) * sizeof(UniChar)));
    if (!grown)
        return memFullErr;
    step->savedText = grown;
    return noErr;
}

}  // namespace

// ---------------------------------------------------------------------------
// TextUndoStep

TextUndoStep::~TextUndoStep() {
    // The step owns what it points to. The saved text comes from malloc and realloc, so it goes
    // back through free; the range lists come from new; the object is a counted reference.
    std::free(savedText);
    delete selection;
    delete oldRanges;
    delete newRanges;
    delete columnRanges;
    TObjectRelease(object);
}

// Example: a step that saved [10, 14) of a 100 unit text finds 102 units now, so the replacing
// text ends at 14 + 2 = 16. That holds only while the length has changed nowhere but inside the
// step's range; an extended step has its end recorded instead.
SInt32 TextUndoStep::GetInsertedEnd(SInt32 textLength) const {
    return extended ? insertedEnd : savedEnd + (textLength - textLengthBefore);
}

// Takes in units that stood directly before the range, so rangeStart moves back by their number: 3
// units put before a range at 10 make it start at 7. More units than rangeStart would give a
// negative start and are refused.
OSErr TextUndoStep::PrependSavedText(const UniChar* chars, SInt32 length) {
    if (length < 0 || (!chars && length > 0) || length > rangeStart)
        return paramErr;
    if (OSErr err = GrowSavedText(this, length); err != noErr)
        return err;
    // The old and new places overlap, hence memmove; it has to run before the new units are
    // written over the front.
    std::memmove(savedText + length, savedText, static_cast<size_t>(savedLength) * sizeof(UniChar));
    if (length > 0)
        std::memcpy(savedText, chars, static_cast<size_t>(length) * sizeof(UniChar));
    savedLength += length;
    rangeStart -= length;
    return noErr;
}

// Takes in units that followed the saved ones. rangeStart and savedEnd stay as they are; only the
// saved text gets longer.
OSErr TextUndoStep::AppendSavedText(const UniChar* chars, SInt32 length) {
    if (length < 0 || (!chars && length > 0))
        return paramErr;
    if (OSErr err = GrowSavedText(this, length); err != noErr)
        return err;
    if (length > 0)
        std::memcpy(savedText + savedLength, chars, static_cast<size_t>(length) * sizeof(UniChar));
    savedLength += length;
    return noErr;
}

// ---------------------------------------------------------------------------
// Preparing steps

bool CTextStorage::AllowsChanges() {
    // The document is asked through the link, if there is one to ask. A permitted change also ends
    // the grouping break, so CanExtendUndo has to be asked before this, or it no longer sees the
    // break.
    const TextStorageDocumentLink& link = GetTextStorageDocumentLink();
    if (fDocument && link.RefusesChanges && link.RefusesChanges(fDocument))
        return false;
    fGroupingBreak = false;
    return true;
}

// Must run before the text is changed, with 0 <= start <= end <= textLength, which the callers
// ensure by clamping or checking. An empty range still allocates one unit, because malloc(0) may
// return null and would pass for a lack of memory. insertedEnd has no meaning until the step is
// extended.
OSErr CTextStorage::SaveRange(TextUndoStep* step, SInt32 start, SInt32 end) {
    const SInt32 length = end - start;
    step->savedText = static_cast<UniChar*>(std::malloc(static_cast<size_t>(std::max(length, 1)) * sizeof(UniChar)));
    if (!step->savedText)
        return memFullErr;
    PEGetText(fRecord, start, length, step->savedText, length, nullptr);
    step->savedLength = length;
    step->rangeStart = start;
    step->savedEnd = end;
    step->insertedEnd = start;
    step->textLengthBefore = fRecord->textLength;
    return noErr;
}

// Takes over the step in either case: it is on the stack on true and deleted on false. The redo
// steps go only after the push has succeeded, since their offsets belong to a text that the new
// change is about to alter.
bool CTextStorage::PushStep(TextUndoStep* step, bool clearRedo) {
    try {
        fUndoStack.push_back(step);
    } catch (const std::bad_alloc&) {
        delete step;
        return false;
    }
    if (clearRedo)
        DisposeSteps(fRedoStack);
    return true;
}

// Call before changing the text. The range is clamped, with end never below start: in a text of 50
// units, 40 to 90 saves [40, 50) and 20 to 5 saves the empty [20, 20). The selection is stored as
// given. On false no step was added.
bool CTextStorage::PrepareUndo(CFStringRef kind, SInt32 start, SInt32 end, SInt32 selStart, SInt32 selEnd) {
    if (!AllowsChanges())
        return false;
    const SInt32 length = fRecord->textLength;
    start = std::clamp(start, 0, length);
    end = std::clamp(end, start, length);
    auto* step = new (std::nothrow) TextUndoStep;
    if (!step)
        return false;
    if (SaveRange(step, start, end) != noErr) {
        delete step;
        return false;
    }
    step->kind = kind;
    step->selStart = selStart;
    step->selEnd = selEnd;
    return PushStep(step, true);
}

// Owns the list from the start, so it is freed on each path that does not hand it to the step.
// After a successful PrepareUndo the step just made is at the back of the undo stack.
bool CTextStorage::PrepareUndoWithRanges(CFStringRef kind, SInt32 start, SInt32 end, CRangeList* selection) {
    std::unique_ptr<CRangeList> owned(selection);
    SInt32 first = 0, last = 0;
    const bool hasBounds = selection && selection->GetBounds(&first, &last);
    if (!PrepareUndo(kind, start, end, first, last))
        return false;
    if (hasBounds)
        fUndoStack.back()->selection = owned.release();
    return true;
}

bool CTextStorage::PrepareUndoForSelection(CFStringRef kind, PEView* view) {
    if (!view || !view->selection)
        return false;
    SInt32 start = 0, end = 0;
    view->selection->GetSelection(&start, &end);
    return PrepareUndo(kind, start, end, start, end);
}

// A plain insert over a single range needs just the saved text and takes the short way. Several
// ranges or a column need the ranges before and after, so that undo and redo can each restore
// their own selection; the new ones are worked out here, while the text is still unchanged.
bool CTextStorage::PrepareUndoForInsert(CFStringRef kind, const UniChar* chars, SInt32 length, bool column,
                                        PEView* view) {
    if (!view || !view->selection)
        return false;
    PESelection* selection = view->selection;
    if (!column && selection->CountRanges() <= 1)
        return PrepareUndoForSelection(kind, view);
    if (!AllowsChanges())
        return false;
    OSErr err = noErr;
    std::unique_ptr<CRangeList> oldRanges(selection->CopyRanges(&err));
    if (!oldRanges)
        return false;
    CRangeList* insertion = nullptr;
    if (selection->MakeInsertionRanges(chars, length, column, &insertion) != noErr)
        return false;
    std::unique_ptr<CRangeList> newRanges(insertion);
    return PrepareUndoForRanges(kind, oldRanges.release(), nullptr, newRanges.release());
}

bool CTextStorage::PrepareUndoForText(CFStringRef kind, NSString* text, bool column, PEView* view) {
    if (!view || !view->selection)
        return false;
    // Tested before the characters are copied, because the step for a single range does not use
    // them.
    if (!column && view->selection->CountRanges() <= 1)
        return PrepareUndoForSelection(kind, view);
    const CFIndex length = text ? CFStringGetLength(text) : 0;
    std::unique_ptr<UniChar[]> units(new (std::nothrow) UniChar[static_cast<size_t>(std::max<CFIndex>(length, 1))]);
    if (!units)
        return false;
    if (length > 0)
        CFStringGetCharacters(text, CFRangeMake(0, length), units.get());
    return PrepareUndoForInsert(kind, units.get(), static_cast<SInt32>(length), column, view);
}

// Takes over both lists and the caller's reference to the object, whatever the outcome. The old
// ranges must have bounds, as they give the range to save.
bool CTextStorage::PrepareUndoForRanges(CFStringRef kind, CRangeList* oldRanges, TObject* object,
                                        CRangeList* newRanges) {
    std::unique_ptr<CRangeList> oldOwned(oldRanges), newOwned(newRanges);
    auto releaseObject = [&] { TObjectRelease(object); };
    SInt32 first = 0, last = 0;
    if (!oldRanges || !oldRanges->GetBounds(&first, &last) || !AllowsChanges()) {
        releaseObject();
        return false;
    }
    SInt32 newFirst = first, newLast = last;
    if (newRanges)
        newRanges->GetBounds(&newFirst, &newLast);
    const SInt32 length = fRecord->textLength;
    // The saved range starts at the earlier of the old and new ranges and runs to the end of the
    // old ones: old ranges spanning 30 to 40 and new ones starting at 12 save [12, 40).
    const SInt32 start = std::clamp(std::min(first, newFirst), 0, length);
    const SInt32 end = std::clamp(last, start, length);
    auto* step = new (std::nothrow) TextUndoStep;
    // The step does not hold the object yet, so deleting it would not release the reference; that
    // is done by hand. Once the object is stored, the step's destructor sees to it, also when
    // PushStep fails.
    if (!step || SaveRange(step, start, end) != noErr) {
        delete step;
        releaseObject();
        return false;
    }
    step->kind = kind;
    step->selStart = first;
    step->selEnd = last;
    step->oldRanges = oldOwned.release();
    step->newRanges = newOwned.release();
    step->object = object;  // the reference passed in
    return PushStep(step, true);
}

// Call after the change, with the offset in the present text where the replacing text ends. From
// then on GetInsertedEnd answers this offset and no longer derives it from the text length. The
// change count is read before the document is marked dirty.
void CTextStorage::ExtendUndoRange(SInt32 offset) {
    TextUndoStep* step = GetNewestUndoStep();
    if (!step || offset < 0 || offset > fRecord->textLength || offset < step->rangeStart)
        return;
    step->insertedEnd = offset;
    step->extended = true;
    const TextStorageDocumentLink& link = GetTextStorageDocumentLink();
    if (fDocument && link.GetChangeCount)
        step->hasChangeCount = link.GetChangeCount(fDocument, &step->changeCount);
    if (fDocument && link.SetDirty)
        link.SetDirty(fDocument, true);
}

void CTextStorage::ExtendUndoRangeToSelectionEnd(PEView* view) {
    if (!view || !view->selection)
        return;
    SInt32 start = 0, end = 0;
    view->selection->GetSelection(&start, &end);
    ExtendUndoRange(end);
}

// Lets a run of typing share one step: the kind must match, nothing may be selected, and the
// insertion point must stand where the last insertion ended. After two units typed at 10, a third
// at 12 joins the step, while one at 5 needs its own.
bool CTextStorage::CanExtendUndo(CFStringRef kind, SInt32 selStart, SInt32 selEnd) const {
    const TextUndoStep* step = GetNewestUndoStep();
    if (!step || fGroupingBreak || !IsExtendableKind(kind) || !SameKind(step->kind, kind))
        return false;
    return selStart == selEnd && step->GetInsertedEnd(fRecord->textLength) == selStart;
}

// Takes over the list: it replaces the one the newest step had, or is deleted if that step is not
// a column drag.
void CTextStorage::SetColumnRangesForUndo(CRangeList* ranges) {
    TextUndoStep* step = GetNewestUndoStep();
    if (!step || !SameKind(step->kind, CFSTR("Drag Column"))) {
        delete ranges;
        return;
    }
    delete step->columnRanges;
    step->columnRanges = ranges;
}

// ---------------------------------------------------------------------------
// Undoing

OSErr CTextStorage::Undo(PEView* view) {
    return PerformUndoStep(fUndoStack, fRedoStack, view, kMsgTextStorageDidUndo);
}

OSErr CTextStorage::Redo(PEView* view) {
    return PerformUndoStep(fRedoStack, fUndoStack, view, kMsgTextStorageDidRedo);
}

// Serves both directions, with the stacks swapped. Example: "abc" typed over "xy" at 10 left a
// step with "xy" and inserted end 13. Undoing saves [10, 13), "abc", in the opposite step, puts
// "xy" back and sets the opposite's end to 10 + 2 = 12, so redo replaces [10, 12) with "abc".
OSErr CTextStorage::PerformUndoStep(std::vector<TextUndoStep*>& from, std::vector<TextUndoStep*>& to, PEView* view,
                                    CFStringRef message) {
    if (from.empty())
        return noErr;
    std::unique_ptr<TextUndoStep> step(from.back());
    from.pop_back();
    const SInt32 start = step->rangeStart;
    const SInt32 end = step->GetInsertedEnd(fRecord->textLength);
    if (start < 0 || end < start || end > fRecord->textLength)
        return paramErr;  // the text changed under the step: it is dropped

    // The opposite step saves what is there now.
    auto* opposite = new (std::nothrow) TextUndoStep;
    // The present text has to be saved before ReplaceRange overwrites it. On failure the step
    // returns to its stack; the push needs no allocation, since pop_back keeps the capacity.
    if (!opposite || SaveRange(opposite, start, end) != noErr) {
        delete opposite;
        from.push_back(step.release());
        return memFullErr;
    }
    opposite->kind = step->kind;
    opposite->insertedEnd = start + step->savedLength;
    opposite->extended = true;
    if (view && view->selection) {
        view->selection->GetSelection(&opposite->selStart, &opposite->selEnd);
        OSErr ignored = noErr;
        if (view->selection->CountRanges() > 1)
            opposite->selection = view->selection->CopyRanges(&ignored);
    }
    // The roles swap: what the step restores as old ranges is what the opposite must treat as the
    // new ones.
    if (step->oldRanges) {
        opposite->oldRanges = step->newRanges ? new (std::nothrow) CRangeList(*step->newRanges) : nullptr;
        opposite->newRanges = new (std::nothrow) CRangeList(*step->oldRanges);
    }

    // fEditKind carries the step's kind just while ReplaceRange runs, and gets its former value
    // back before the error is looked at.
    CFStringRef previousKind = fEditKind;
    fEditKind = step->kind;
    const OSErr err = ReplaceRange(start, end, step->savedText, step->savedLength);
    fEditKind = previousKind;
    if (err != noErr) {
        delete opposite;
        from.push_back(step.release());
        return err;
    }
    // The text has already been replaced, so a lack of memory here does not fail the call; just
    // the way back is lost.
    try {
        to.push_back(opposite);
    } catch (const std::bad_alloc&) {
        delete opposite;
    }

    // Comes after the replacement because the stored offsets refer to the restored text. Range
    // lists go first, the plain start and end serve when there is none.
    if (view && view->selection) {
        if (step->oldRanges)
            view->selection->SetRanges(*step->oldRanges);
        else if (step->selection)
            view->selection->SetRanges(*step->selection);
        else
            view->selection->SetSelection(step->selStart, step->selEnd);
    }
    // Keeps the next typing from being added to whatever step is now the newest, even if the
    // insertion point happens to fit.
    fGroupingBreak = true;
    BroadcastMessageWithObject(message, this);
    return noErr;
}

// The redo steps that were disposed of when this step was prepared do not come back.
void CTextStorage::DiscardLastUndo() {
    if (fUndoStack.empty())
        return;
    delete fUndoStack.back();
    fUndoStack.pop_back();
}

void CTextStorage::DisposeSteps(std::vector<TextUndoStep*>& steps) {
    for (TextUndoStep* step : steps)
        delete step;
    steps.clear();
}

void CTextStorage::ClearUndo() {
    DisposeSteps(fUndoStack);
    DisposeSteps(fRedoStack);
    fGroupingBreak = true;
    BroadcastMessageWithObject(kMsgTextStorageDidKillUndo, this);
}

CFStringRef CTextStorage::CopyUndoTitle(const TextUndoStep* step, bool redo) const {
    if (!step || !step->kind)
        return CFCopyLocalizedString(redo ? CFSTR("CANT_REDO") : CFSTR("CANT_UNDO"), nullptr);
    // Get() passes the bare string reference, as a variadic call needs for %@.
    return CFStringCreateWithFormat(nullptr, nullptr, redo ? CFSTR("Redo %@") : CFSTR("Undo %@"), step->kind.Get());
}
