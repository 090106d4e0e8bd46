/*
 * Keeps a document's text in a gap-buffered record and holds the data derived from it in step:
 * colour runs, fold points, markers and the function list. Edits go through Replace into the
 * record, whose text-changed hook leads back to TextChanged; that adjusts the data and then tells
 * the listeners. A new whole text goes through AdoptText to TextReplaced, which drops or rebuilds
 * the data instead. Readers have to deal with the gap: they read beside it, copy across it or move
 * it away, and a pointer into the buffer holds only until the next edit or gap move.
 */
#include "textengine/CTextStorage.h"

#include "Foundation/NSThread.h"
#include "Foundation/NSValue.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/ObjectRef.h"
#include "textengine/PEEditing.h"
#include "textengine/PESelection.h"
#include "textengine/PEView.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {


void SetStatus(OSStatus* err, OSStatus value) {
    if (err)
        *err = value;
}

}  // namespace

// ---------------------------------------------------------------------------
// Life cycle

namespace {
// Read once, when a storage is constructed; storages that exist already keep the hook they got.
std::atomic<CTextStorage::SegmentDrawingHook> gDefaultSegmentDrawingHook{nullptr};
}

void CTextStorage::SetDefaultSegmentDrawingHook(SegmentDrawingHook hook) { gDefaultSegmentDrawingHook = hook; }

// A constructor can't return an error, so a missing record is the sign that it failed, and the
// half-built storage is deleted here.
SmartPtr<CTextStorage> CTextStorage::Create(CTextDocument* document) {
    auto* storage = new (std::nothrow) CTextStorage(document);
    if (!storage || !storage->fRecord) {
        delete storage;
        return nullptr;
    }
    return SmartPtr<CTextStorage>(storage);
}

// Starting with the null module means fModule can be called without a test from the first edit on.
// Both hooks get this storage as their context, which is how the static functions find their way
// back to it.
CTextStorage::CTextStorage(CTextDocument* document)
    : fRecord(PENew(0, this)), fDocument(document), fModule(CNullLanguageModule::Get()) {
    if (fRecord) {
        fRecord->willReallocProc = &CTextStorage::WillReallocHook;
        fRecord->willReallocContext = this;
        fRecord->textChangedProc = &CTextStorage::TextChangedHook;
        fRecord->textChangedContext = this;
        fRecord->views.hooks.drawTextSegment = gDefaultSegmentDrawingHook.load();
    }
}

CTextStorage::~CTextStorage() {
    delete fUpdateTimer;
    delete fCtagsReloadTimer;
    if (fCtagsQueue)
        dispatch_release(fCtagsQueue);
    DisposeSteps(fUndoStack);
    DisposeSteps(fRedoStack);
    // The markers' names are references held by the storage, so each one is released before the
    // list goes.
    for (SInt32 i = 0; i < fMarkers.GetCount(); ++i)
        if (CFStringRef name = fMarkers.GetItemAt(i).name)
            CFRelease(name);
    XQLMTokenBufferDispose(&fTokens);
    // The runs are freed by the module that is current, as only it knows how they were made;
    // SetLanguage keeps to the same rule when it changes modules.
    if (fModule)
        fModule->DisposeRuns(&fRuns);
    if (fRecord) {
        // Nobody listens any more: the buffer goes without an announcement.
        fRecord->willReallocProc = nullptr;
        fRecord->textChangedProc = nullptr;
    }
    PEDispose(fRecord);
}

void CTextStorage::Finalize() {
    // Listeners hear of the buffer going while the storage is still whole.
    if (fRecord && fRecord->text)
        BroadcastMessageWithObject(kMsgTextStorageContentsWillRealloc, this);
    TObject::Finalize();
}

CFTypeRef CTextStorage::GetDescriptiveName() { return nullptr; }

// ---------------------------------------------------------------------------
// Hooks of the record

void CTextStorage::WillReallocHook(PERec*, void* context) {
    auto* storage = static_cast<CTextStorage*>(context);
    storage->BroadcastMessageWithObject(kMsgTextStorageContentsWillRealloc, storage);
}

void CTextStorage::TextChangedHook(PERec*, SInt32 start, SInt32 removed, SInt32 inserted, SInt32 lineDelta,
                                   void* context) {
    static_cast<CTextStorage*>(context)->TextChanged(start, removed, inserted, lineDelta);
}

// Runs after the record has changed, so start and inserted describe the new text and removed the
// old. Folds, markers and runs are moved first and the broadcast comes last, because listeners may
// read any of them. The function list is only marked stale here and not scanned again for each
// edit.
void CTextStorage::TextChanged(SInt32 start, SInt32 removed, SInt32 inserted, SInt32 lineDelta) {
    fFoldPoints.AdjustForEdit(start, start + removed, inserted);
    AdjustMarkersForEdit(start, start + removed, inserted);
    // Starts at the end of the inserted text, which stands if the module leaves it alone. Only a
    // bound further on is passed to the views, since then text behind the edit has changed colour
    // too.
    SInt32 redrawEnd = start + inserted;
    fModule->RecalculateRuns(removed, inserted, start, this, &fRuns, &redrawEnd);
    if (redrawEnd > start + inserted)
        fRecord->views.recolouredEnd = redrawEnd;
    fFunctionsStale = true;
    FollowLongestLine(start, removed, inserted);
    // One counter for all storages, so that two changes never carry the same stamp, whichever
    // storage they come from.
    static std::atomic<UInt64> lastStamp{0};
    TextStorageChange change{start, lineDelta, lineDelta, inserted, removed, fEditKind, nullptr, ++lastStamp};
    BroadcastMessageWithTransientData(kMsgTextStorageContentsChanged, this, &change);
}

// With the whole text exchanged there is no edit to shift by. Fold points are dropped, runs are
// calculated afresh, and markers are kept but cut to the new length: with 100 units, a marker from
// 80 to 120 becomes 80 to 100.
void CTextStorage::TextReplaced() {
    fFoldPoints.RemoveAll();
    for (SInt32 i = 0; i < fMarkers.GetCount(); ++i) {
        XQMarkerRec marker = fMarkers.GetItemAt(i);
        marker.start = std::min(marker.start, fRecord->textLength);
        marker.end = std::min(marker.end, fRecord->textLength);
        fMarkers.SetItemAt(i, marker);
    }
    fModule->CalculateAllRuns(this, &fRuns);
    fFunctionsStale = true;
    fLongestStale = true;  // measured when next asked
    BroadcastMessageWithObject(kMsgTextStorageContentsReplaced, this);
}

// ---------------------------------------------------------------------------
// Whole text

OSErr CTextStorage::SetText(CFStringRef text) {
    if (!text)
        return paramErr;
    const CFIndex length = CFStringGetLength(text);
    // CFIndex is wider than the record's 32-bit lengths; the limit keeps the cast below exact,
    // with 1024 units to spare.
    if (length > INT32_MAX - 1024)
        return memFullErr;
    // At least one unit, since malloc may return null for zero bytes and an empty text would then
    // look like a lack of memory.
    auto* buffer = static_cast<UniChar*>(std::malloc(static_cast<size_t>(std::max<CFIndex>(length, 1)) * sizeof(UniChar)));
    if (!buffer)
        return memFullErr;
    CFStringGetCharacters(text, CFRangeMake(0, length), buffer);
    return AdoptText(buffer, static_cast<SInt32>(length));
}

OSErr CTextStorage::AdoptText(UniChar* buffer, SInt32 length, SInt32 capacity) {
    // A null buffer gets through only with length and capacity both 0.
    if (length < 0 || capacity < length || (!buffer && capacity > 0))
        return paramErr;
    // The derived data is touched only once the record has taken the text, so after an error it
    // still fits the old one.
    if (OSErr err = PEAdoptText(buffer, length, capacity, fRecord); err != noErr)
        return err;
    TextReplaced();
    return noErr;
}

CFStringRef CTextStorage::CopyText(OSStatus* err) { return CopyTextRange(0, fRecord->textLength, err); }

CFStringRef CTextStorage::CopyTextRange(SInt32 start, SInt32 length, OSStatus* err) {
    SetStatus(err, noErr);
    if (start < 0 || length < 0) {
        SetStatus(err, paramErr);
        return nullptr;
    }
    // The start is cut first, so that the length left can't be negative. In a text of 100 units, a
    // request for 20 from 90 yields 10, and one from 150 yields an empty string.
    start = std::min(start, fRecord->textLength);
    length = std::min(length, fRecord->textLength - start);
    // The units in front of the gap are read in place when the range lies there.
    if (start + length <= fRecord->gapStart || start >= fRecord->gapStart) {
        // Offsets at or behind the gap lie gapLength further on in memory: with the gap at 10 and
        // 5 units long, offset 12 is read at index 17.
        const UniChar* units = fRecord->text + start + (start >= fRecord->gapStart ? fRecord->gapLength : 0);
        CFStringRef string = CFStringCreateWithCharacters(nullptr, length > 0 ? units : nullptr, length);
        if (!string)
            SetStatus(err, memFullErr);
        return string;
    }
    // Reached only when the range has units on both sides of the gap. PEGetText joins them in a
    // temporary block, which can go once the string has its own copy.
    auto* copy = static_cast<UniChar*>(std::malloc(static_cast<size_t>(length) * sizeof(UniChar)));
    if (!copy) {
        SetStatus(err, memFullErr);
        return nullptr;
    }
    PEGetText(fRecord, start, length, copy, length, nullptr);
    CFStringRef string = CFStringCreateWithCharacters(nullptr, copy, length);
    std::free(copy);
    if (!string)
        SetStatus(err, memFullErr);
    return string;
}

CFMutableStringRef CTextStorage::CopyTextRangeMutable(SInt32 start, SInt32 length, OSStatus* err) {
    auto text = Adopt(CopyTextRange(start, length, err));
    if (!text)
        return nullptr;
    // A maximum length of 0 means the string may grow without limit.
    CFMutableStringRef mutableText = CFStringCreateMutableCopy(nullptr, 0, text);
    if (!mutableText)
        SetStatus(err, coreFoundationUnknownErr);
    return mutableText;
}

NSString* CTextStorage::GetTextRangeAutoreleased(SInt32 start, SInt32 length, OSStatus* err) {
    CFStringRef text = CopyTextRange(start, length, err);
    return text ? static_cast<NSString*>(text->autorelease()) : nullptr;
}

CFStringRef CTextStorage::CreateTextStringNoCopy(OSStatus* err) {
    SetStatus(err, noErr);
    // Closes up the text, so that one pointer and a length describe all of it.
    PEMoveGapToEnd(fRecord);
    static const UniChar kEmpty = 0;
    const UniChar* units = fRecord->text ? fRecord->text : &kEmpty;
    // The string borrows the record's buffer, and kCFAllocatorNull keeps CoreFoundation from
    // freeing it. It must therefore be given up before the text is edited, the gap moved or the
    // storage destroyed.
    CFStringRef string = CFStringCreateWithCharactersNoCopy(nullptr, units, fRecord->textLength, kCFAllocatorNull);
    if (!string)
        SetStatus(err, coreFoundationUnknownErr);
    return string;
}

OSErr CTextStorage::GetChars(UniChar* dst, SInt32 dstLength, SInt32 start, SInt32 end, SInt32* copied) {
    if (copied)
        *copied = 0;
    if (!dst || start < 0 || end < start)
        return paramErr;
    return PEGetText(fRecord, start, end - start, dst, dstLength, copied);
}

// Joins the ranges in list order with a line feed behind each, the last one included. The first
// pass checks and adds up, the second copies, so nothing is allocated for a bad list. The block
// comes from malloc and passes to the caller; an empty list yields a block with *length 0.
UniChar* CTextStorage::CopyCharsForRanges(const CRangeList* ranges, SInt32* length, OSErr* err) {
    auto fail = [&](OSErr status) -> UniChar* {
        if (err)
            *err = status;
        if (length)
            *length = 0;
        return nullptr;
    };
    if (!ranges)
        return fail(paramErr);
    SInt64 total = 0;
    for (SInt32 i = 0; i < ranges->GetCount(); ++i) {
        SInt32 start, end;
        ranges->GetRange(i, &start, &end);
        // Unlike CopyTextRange, a range beyond the text is an error here and isn't cut.
        if (start < 0 || end < start || end > fRecord->textLength)
            return fail(paramErr);
        // The extra unit is for the line feed: ranges 0 to 3 and 5 to 7 need 4 + 3 = 7 units. The
        // sum is 64 bits wide because ranges may overlap and add up to more than the text.
        total += end - start + 1;
    }
    if (total > INT32_MAX)
        return fail(memFullErr);
    auto* units = static_cast<UniChar*>(std::malloc(static_cast<size_t>(std::max<SInt64>(total, 1)) * sizeof(UniChar)));
    if (!units)
        return fail(memFullErr);
    SInt32 at = 0;
    for (SInt32 i = 0; i < ranges->GetCount(); ++i) {
        SInt32 start, end;
        ranges->GetRange(i, &start, &end);
        PEGetText(fRecord, start, end - start, units + at, end - start, nullptr);
        at += end - start;
        units[at++] = 0x0A;
    }
    if (err)
        *err = noErr;
    if (length)
        *length = at;
    return units;
}

void CTextStorage::MoveGapTo(SInt32 offset) { PEMoveGapTo(fRecord, offset); }

bool CTextStorage::MoveGapToEnd() {
    PEMoveGapToEnd(fRecord);
    return fRecord->gapStart == fRecord->textLength;
}

void CTextStorage::RemoveGap() { PERemoveGap(fRecord); }

SInt32 CTextStorage::SkipLineFeedAt(SInt32 offset) const {
    return PEGetCharacter(fRecord, offset) == 0x0A && offset >= 0 && offset < fRecord->textLength ? offset + 1 : offset;
}

// ---------------------------------------------------------------------------
// Editing

OSErr CTextStorage::ConfirmInlineInput() {
    // Without a hook there is nothing to confirm, which counts as success.
    return fRecord->fixInlineInputProc ? fRecord->fixInlineInputProc(fRecord) : noErr;
}

OSErr CTextStorage::ReplaceRange(SInt32 start, SInt32 end, const UniChar* chars, SInt32 length) {
    return PEReplaceRange(fRecord, start, end, chars, length);
}

// PEInsert is given no range and works on the view's selection, so the caller must have selected
// start to end beforehand, as Replace does. The other path uses the range directly.
OSErr CTextStorage::InsertAtSelection(const UniChar* chars, SInt32 length, SInt32 start, SInt32 end, PEView* view) {
    // A pane with a layout inserts through the engine; a pane that only
    // carries a selection has the selected range replaced in the record.
    if (view->group)
        return PEInsert(chars, length, false, false, view);
    return ReplaceRange(start, end, chars, length);
}

// Does one edit with the selection hidden: saves the selection, prepares the undo step while the
// old text is still there, selects the range, inserts, and puts the selection back. A null
// undoKind records no step; ReplaceChars relies on that when it has already widened an existing
// one.
OSErr CTextStorage::Replace(const UniChar* chars, SInt32 length, SInt32 start, SInt32 end, CFStringRef undoKind,
                            PEView* view) {
    if (!view || !view->selection)
        return paramErr;
    if (start < 0 || end < start || end > fRecord->textLength || length < 0 || (!chars && length > 0))
        return paramErr;
    PESelection* selection = view->selection;
    OSErr result = noErr;
    selection->PerformWithSelectionHidden([&] {
        SInt32 selStart = 0, selEnd = 0;
        selection->GetSelection(&selStart, &selEnd);
        std::unique_ptr<CRangeList> ranges;
        if (selection->CountRanges() > 1) {
            ranges.reset(selection->CopyRanges(&result));
            if (!ranges)
                return;
        }
        if (undoKind) {
            // The undo step gets a copy of the ranges, because the list itself is needed after the
            // edit to restore the selection.
            const bool prepared = ranges ? PrepareUndoWithRanges(undoKind, start, end, new (std::nothrow) CRangeList(*ranges))
                                         : PrepareUndo(undoKind, start, end, selStart, selEnd);
            // A refused step stops the edit before the selection or the text has been touched.
            if (!prepared) {
                result = userCanceledErr;
                return;
            }
        }
        selection->SetSelection(start, end);
        CFStringRef previousKind = fEditKind;
        // TextChanged runs inside the insertion and puts this kind into its message, so it must be
        // set before and restored after.
        if (undoKind)
            fEditKind = undoKind;
        result = InsertAtSelection(chars, length, start, end, view);
        fEditKind = previousKind;
        if (undoKind) {
            // A step for an edit that did not happen would undo nothing sensible.
            if (result == noErr)
                ExtendUndoRange(start + length);
            else
                DiscardLastUndo();
        }
        // The old selection comes back, shifted when it was not before the edit.
        const SInt32 delta = result == noErr ? length - (end - start) : 0;
        if (ranges) {
            CRangeList shifted;
            for (SInt32 i = 0; i < ranges->GetCount(); ++i) {
                SInt32 a, b;
                ranges->GetRange(i, &a, &b);
                shifted.AddRange(a >= start ? a + delta : a, b >= start ? b + delta : b);
            }
            selection->SetRanges(shifted);
        } else {
            // Replacing 10 to 14 with 6 units gives a delta of 2: a selection at 20 comes back at
            // 22, one at 5 stays. After a failed edit the delta is 0.
            selection->SetSelection(selStart >= start ? selStart + delta : selStart,
                                    selEnd >= start ? selEnd + delta : selEnd);
        }
    });
    return result;
}

namespace {

// The string's characters; false without memory.
bool CopyUnits(CFStringRef text, std::vector<UniChar>* units) {
    const CFIndex length = CFStringGetLength(text);
    try {
        // The allocation failure is caught here, so that callers can return a status and no
        // exception passes through them.
        units->resize(static_cast<size_t>(length));
    } catch (const std::bad_alloc&) {
        return false;
    }
    CFStringGetCharacters(text, CFRangeMake(0, length), units->data());
    return true;
}

}  // namespace

OSErr CTextStorage::ReplaceText(CFStringRef text, SInt32 start, SInt32 end, CFStringRef undoKind, PEView* view) {
    if (!text)
        return paramErr;
    std::vector<UniChar> units;
    if (!CopyUnits(text, &units))
        return memFullErr;
    return Replace(units.data(), static_cast<SInt32>(units.size()), start, end, undoKind, view);
}

// Lets a series of edits of the same kind share one undo step. When the newest step can't be
// joined it does a plain ReplaceText, which starts a new one; otherwise it widens the step and
// edits without preparing another.
OSErr CTextStorage::ReplaceChars(CFStringRef text, SInt32 start, SInt32 end, CFStringRef undoKind, PEView* view) {
    if (!text || !view || !view->selection)
        return paramErr;
    if (start < 0 || end < start || end > fRecord->textLength)
        return paramErr;
    TextUndoStep* step = GetNewestUndoStep();
    // Joining takes an undo kind equal to that of the newest step and no grouping break since.
    const bool joins = undoKind && step && !fGroupingBreak && step->kind &&
                       CFStringCompare(step->kind, undoKind, 0) == kCFCompareEqualTo;
    if (!joins)
        return ReplaceText(text, start, end, undoKind, view);
    // The joined edit calls Replace without an undo kind and so prepares no step; permission to
    // change the text is asked here instead.
    if (!AllowsChanges())
        return userCanceledErr;
    std::vector<UniChar> units;
    // Copied before the step is widened, so that running out of memory here leaves the step
    // untouched.
    if (!CopyUnits(text, &units))
        return memFullErr;
    // The step grows to cover the range: the text outside its inserted range
    // is still the text before the group, so it joins the saved text.
    const SInt32 insertedEnd = step->GetInsertedEnd(fRecord->textLength);
    // If the step's inserted text runs from 10 to 15 and 8 to 17 is replaced, units 8 to 10 join
    // the front of the saved text and 15 to 17 its end. Both are read before the edit overwrites
    // them.
    if (start < step->rangeStart) {
        std::vector<UniChar> front(static_cast<size_t>(step->rangeStart - start));
        PEGetText(fRecord, start, static_cast<SInt32>(front.size()), front.data(), static_cast<SInt32>(front.size()),
                  nullptr);
        if (OSErr err = step->PrependSavedText(front.data(), static_cast<SInt32>(front.size())); err != noErr)
            return err;
    }
    if (end > insertedEnd) {
        std::vector<UniChar> back(static_cast<size_t>(end - insertedEnd));
        PEGetText(fRecord, insertedEnd, static_cast<SInt32>(back.size()), back.data(), static_cast<SInt32>(back.size()),
                  nullptr);
        if (OSErr err = step->AppendSavedText(back.data(), static_cast<SInt32>(back.size())); err != noErr)
            return err;
    }
    const SInt32 coveredEnd = std::max(end, insertedEnd);
    step->insertedEnd = coveredEnd;
    step->extended = true;
    const SInt32 length = static_cast<SInt32>(units.size());
    CFStringRef previousKind = fEditKind;
    // Replace leaves fEditKind alone when it gets no undo kind, so it is set here for the change
    // message.
    fEditKind = undoKind;
    const OSErr result = Replace(units.data(), length, start, end, nullptr, view);
    fEditKind = previousKind;
    // In the example above 4 new units give 17 + (4 - 9) = 12, the end of the new text. A failed
    // edit changes no length, so the end stays at coveredEnd.
    ExtendUndoRange(coveredEnd + (result == noErr ? length - (end - start) : 0));
    return result;
}

// ---------------------------------------------------------------------------
// Language

void CTextStorage::SetLanguage(OSType code, bool explicitFlag, UInt8 value1, UInt8 value2, UInt8 value3) {
    fLanguageExplicit = explicitFlag;
    CLanguageModule* module = FindLanguageModule(code);
    // Modules are compared, not codes: two codes that both lead to the null module count as no
    // change. The explicit flag is updated even then, but nothing is rescanned or announced.
    if (module == fModule)
        return;
    // The old module must free its runs before the pointer changes, since the new one can't be
    // expected to know their layout.
    fModule->DisposeRuns(&fRuns);
    fModule = module;
    // The lists become stale; a module that scans folds with its functions rescans at once.
    ClearFunctionLists();
    fFunctionsStale = true;
    RebuildFoldsForLanguage();
    fModule->CalculateAllRuns(this, &fRuns);
    TextStorageLanguageChange change{0, static_cast<UInt8>(explicitFlag ? 1 : 0), value1, value2, value3};
    BroadcastMessageWithTransientData(kMsgTextStorageLanguageChanged, this, &change);
}

void CTextStorage::RebuildFoldsForLanguage() {
    const UInt32 features = fModule->GetFeatures();
    // Drops a scan still waiting from before; a new one is scheduled below if it is needed.
    fFunctionScanTimer.reset();
    if ((features & kXQLMScansFunctions) && (features & kXQLMFunctionScannerDoesFoldsToo)) {
        fFunctionsStale = true;
        // A short text is scanned at once. From the threshold on the scan is put off, unless it
        // can't be scheduled, in which case it runs here after all.
        if (GetTextLength() < DeferredFunctionScanFrom() || !ScheduleFunctionScan())
            RescanIfNeeded();
        return;
    }
    if (features & kXQLMScansForFoldRanges)
        fModule->ScanFoldRanges(this, &fFoldPoints);
    else
        fFoldPoints.RemoveAll();
    BroadcastMessageWithObject(kMsgTextStorageFoldsReset, this);
}

// A run may be in another language than the document, so its own code comes first. No run, or a
// run with code 0, falls back to the storage's language.
OSType CTextStorage::GetLanguageCodeAtOffset(SInt32 offset) const {
    OSType language = 0;
    if (GetRunAtOffset(offset, &language, nullptr, nullptr, nullptr) && language != 0)
        return language;
    return GetLanguageCode();
}

bool CTextStorage::GetRunAtOffset(SInt32 offset, OSType* language, CFStringRef* kind, SInt32* start,
                                  SInt32* length) const {
    return fModule->GetRunAtOffset(fRuns, offset, language, kind, start, length);
}

bool CTextStorage::MatchesPreferenceKey(CFStringRef changedKey, CFStringRef key) const {
    return fModule->IsLanguageSpecificPreferenceKey(changedKey, key);
}

// ---------------------------------------------------------------------------
// Preview

CFDataRef CTextStorage::CopyPreviewData(CTextStorage*, OSErr* err) {
    if (err)
        *err = noErr;
    return nullptr;
}

// ---------------------------------------------------------------------------
// StTextCharacters

StTextCharacters::StTextCharacters(CTextStorage* storage) : fStorage(storage) {
    // The length is taken once, so the text must keep its length for as long as this object is in
    // use.
    if (storage)
        fLength = storage->GetTextLength();
}

StTextCharacters::~StTextCharacters() { std::free(fCopy); }

// Gives the text as one unbroken array, in place where it can and as a copy otherwise. A pointer
// into the record lasts only until the text or the gap changes; a copy is kept, returned again by
// later calls and freed by the destructor. Without a storage the result is null although the
// status is noErr.
const UniChar* StTextCharacters::GetCharacters(OSErr* err) {
    if (err)
        *err = noErr;
    if (!fStorage)
        return nullptr;
    if (fCopy)
        return fCopy;
    PERec* record = fStorage->GetRecord();
    // The main thread may move the gap; elsewhere the text is copied.
    if (record->gapStart != record->textLength && NSThread::isMainThread())
        fStorage->MoveGapToEnd();
    static const UniChar kEmpty = 0;
    // Also holds on other threads when the gap is at the end already, so that they copy only if
    // they must.
    if (record->gapStart == record->textLength)
        return record->text ? record->text : &kEmpty;
    fCopy = static_cast<UniChar*>(std::malloc(static_cast<size_t>(std::max(fLength, 1)) * sizeof(UniChar)));
    if (!fCopy) {
        if (err)
            *err = memFullErr;
        return nullptr;
    }
    PEGetText(record, 0, fLength, fCopy, fLength, nullptr);
    return fCopy;
}

const CFStringRef kMarkerListChangedNotification = CFSTR("MarkerListChanged");
