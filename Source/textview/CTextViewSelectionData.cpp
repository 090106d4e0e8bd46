// CTextView: the selection of the active pane read and set from outside: its
// ranges, copies of its text, whole lines, hard lines and visual columns.

#include "textview/CTextView.h"

#include "documents/CAEText.h"
#include "foundation/CRangeList.h"
#include "foundation/Exception.h"
#include "foundation/StFlag.h"
#include "textengine/PEEditing.h"
#include "textview/CClipboardManager.h"

#include <cstdlib>
#include <cstring>
#include <memory>

// ---------------------------------------------------------------------------
// Ranges

int CTextView::CountSelectedRanges() {
    // A multiple selection is counted from the pane group's own list. Otherwise the answer is 1 or
    // 0, and a bare caret counts as 0.
    if (HasMultipleSelection())
        return int(ActivePane()->group->selection.GetCount());
    return HasNonEmptySelection() ? 1 : 0;
}

// The index starts at 0, and either out pointer may be null. Without a multiple selection only
// index 0 is accepted, and it succeeds even for a caret, for which CountSelectedRanges gives 0.
bool CTextView::GetSelectionRangeAt(int index, SInt32* start, SInt32* end) {
    SInt32 s = 0, e = 0;
    if (!HasMultipleSelection()) {
        // The outputs stay untouched on this failure, unlike the one below.
        if (index != 0)
            return false;
        GetSelection(&s, &e);
    } else if (!ActivePane()->group->selection.GetRange(index, &s, &e)) {
        // When the list refuses the index, the outputs still receive the range from GetSelection,
        // so the return value alone tells whether the index was good.
        GetSelection(&s, &e);
        if (start)
            *start = s;
        if (end)
            *end = e;
        return false;
    }
    if (start)
        *start = s;
    if (end)
        *end = e;
    return true;
}

// The caller owns the returned list; callers here hold it in a unique_ptr. Null means failure,
// with the reason in err if one was passed.
CRangeList* CTextView::CopySelectionRanges(OSErr* err) {
    CRangeList* ranges = nullptr;
    const OSErr status = PECopySelectionRanges(ActivePane(), &ranges);
    if (err)
        *err = status;
    return status == noErr ? ranges : nullptr;
}

// Folds are opened only once the ranges are in place, since PEExpandFoldsAtSelection works on the
// pane's current selection. A failed set leaves folds and drawing alone.
OSErr CTextView::SetSelectionRanges(const CRangeList* ranges) {
    const OSErr err = PESetSelectionRanges(ActivePane(), ranges);
    if (err == noErr && PEExpandFoldsAtSelection(ActivePane()))
        Invalidate();
    return err;
}

// Takes a length where SetSelection wants an end: start 10 and length 5 select 10 to 15. The
// StFlag must stay a named local so that it lives through the SetSelection call.
void CTextView::SelectRangeUntracked(SInt32 start, SInt32 length) {
    StFlag jumping(fJumping);
    SetSelection(start, start + length, -1, true, false);
}

// Start and end are outputs only: their incoming values are overwritten, first with the whole
// text, which stays the result when SelectionFitsLines refuses the flags. The range reported back
// is also the one selected.
void CTextView::SelectWholeLines(SInt32* start, SInt32* end, UInt32 flags, bool keepTrailingBreak) {
    if (!start || !end)
        return;
    *start = 0;
    *end = TextLength();
    if (SelectionFitsLines(flags)) {
        SInt32 selectionStart = 0, selectionEnd = 0;
        GetSelection(&selectionStart, &selectionEnd);
        *start = GetLineStart(selectionStart);
        // The selection's end is exclusive, so the line is looked up from the last selected
        // character. A selection of 10 to 20 asks about offset 19; if a new line starts at 20,
        // that line is not drawn in.
        const SInt32 lineEnd = GetLineEnd(selectionEnd - 1);
        *end = lineEnd + 1;
        // A last line without a break ends at the text's end, where the added 1 would point past
        // it.
        if (lineEnd >= TextLength())
            *end = TextLength();
        else if (!keepTrailingBreak && CharAt(*end) == '\n')
            *end = lineEnd;
    }
    SetSelection(*start, *end, -1, false, true);
}

// ---------------------------------------------------------------------------
// The selected text

CFStringRef CTextView::CopySelectedText(OSErr* err) {
    // Reads the one range that GetSelection reports; the separate ranges of a multiple selection
    // are handled by CopySelectedCharacters.
    SInt32 start = 0, end = 0;
    GetSelection(&start, &end);
    OSStatus status = noErr;
    CFStringRef text = fTextStorage->CopyTextRange(start, end - start, &status);
    if (err)
        *err = OSErr(status);
    return text;
}

CFStringRef CTextView::CopySelectionString() { return CopySelectedText(nullptr); }

// The caller must release the string, as ServiceCopy does by adopting it. Null means failure, and
// err may be null.
CFMutableStringRef CTextView::CopySelectedTextMutable(OSErr* err) {
    SInt32 start = 0, end = 0;
    GetSelection(&start, &end);
    OSStatus status = noErr;
    CFMutableStringRef text = fTextStorage->CopyTextRangeMutable(start, end - start, &status);
    if (err)
        *err = OSErr(status);
    return text;
}

// Returns a buffer to be released with std::free, with its length in UTF-16 units. Null means
// failure; an empty selection still gives a buffer, with length 0.
UniChar* CTextView::CopySelectedCharacters(bool evenWhenMultiple, SInt32* length, OSErr* err) {
    SInt32 ignoredLength = 0;
    OSErr ignoredErr = noErr;
    // Null out pointers are redirected to locals, so the code below can write through both without
    // testing them.
    length = length ? length : &ignoredLength;
    err = err ? err : &ignoredErr;
    if (!evenWhenMultiple && HasMultipleSelection()) {
        // A multiple selection the caller did not ask for yields an empty buffer, not null, so it
        // can be told from a failure.
        auto* empty = static_cast<UniChar*>(std::calloc(1, sizeof(UniChar)));
        *length = 0;
        *err = empty ? noErr : OSErr(memFullErr);
        return empty;
    }
    std::unique_ptr<CRangeList> ranges(CopySelectionRanges(err));
    // CopySelectionRanges has already stored the error in err.
    if (!ranges)
        return nullptr;
    if (ranges->GetCount() > 1)
        return fTextStorage->CopyCharsForRanges(ranges.get(), length, err);
    // A single range as it is, without the line feed the storage adds after each range.
    SInt32 start = 0, end = 0;
    GetSelection(&start, &end);
    // The extra unit keeps the request above zero bytes for a caret, where malloc might return
    // null and look like a failure. It is not a terminator: callers must go by the length.
    auto* characters = static_cast<UniChar*>(std::malloc(sizeof(UniChar) * size_t(end - start + 1)));
    if (!characters) {
        *err = memFullErr;
        return nullptr;
    }
    SInt32 copied = 0;
    *err = fTextStorage->GetChars(characters, end - start, start, end, &copied);
    if (*err != noErr) {
        std::free(characters);
        return nullptr;
    }
    *length = copied;
    return characters;
}

// The string takes its own copy of the characters, so the buffer is freed at once. When
// CopySelectedCharacters fails, its error is passed on in err.
CFStringRef CTextView::CopySelectedCharactersAsString(bool evenWhenMultiple, OSErr* err) {
    SInt32 length = 0;
    UniChar* characters = CopySelectedCharacters(evenWhenMultiple, &length, err);
    if (!characters)
        return nullptr;
    CFStringRef text = CFStringCreateWithCharacters(nullptr, characters, length);
    std::free(characters);
    if (!text && err)
        *err = memFullErr;
    return text;
}

// Answers false straight away when the text can't be modified. The current clipboard is skipped,
// and an empty string on another one doesn't count.
bool CTextView::HasOtherClipboardText() {
    CClipboardManager* clipboards = CClipboardManager::Shared();
    if (!CanModifyText() || !clipboards)
        return false;
    const SInt16 skipped = clipboards->GetCurrentIndex();
    for (SInt16 index = 0; index < CClipboardManager::kClipboardCount; ++index) {
        if (index == skipped)
            continue;
        CFStringRef text = clipboards->GetText(index);
        if (text && CFStringGetLength(text) != 0)
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Hard lines and columns

SInt32 CTextView::GetHardLineIndex(SInt32 offset) { return PEGetHardLineIndex(ActivePane(), offset); }

// Breaks separate lines, so an empty text has 1 hard line and a text with 3 breaks has 4.
SInt32 CTextView::GetHardLineCount() { return fTextStorage->GetLineBreakCount() + 1; }

SInt32 CTextView::GetHardLineOffset(SInt32 hardLine) { return PEGetHardLineOffset(ActivePane(), hardLine); }

SInt32 CTextView::GetHardLineStart(SInt32 offset) { return PEFindLineStart(offset, fTextStorage->GetRecord()); }

// Columns count from 0, either from the hard line's start or from the start of the display line.
// With a tab width of 4, the text "ab", tab, "c" gives column 2 before the tab, 4 after it and 5
// after the "c".
SInt32 CTextView::GetColumn(SInt32 offset, bool fromHardLineStart) {
    // An offset beyond the text is measured as the text's end, which keeps CharAt within the text.
    offset = std::min(offset, TextLength());
    const SInt32 lineStart = fromHardLineStart ? GetHardLineStart(offset) : GetLineStart(offset);
    if (lineStart >= offset)
        return 0;
    const SInt32 tabWidth = GetTabWidth();
    SInt32 column = 0;
    // A tab moves on to the next multiple of the tab width, so its size depends on the column
    // reached. With a width of 0 or less it adds nothing, which also avoids a division by zero.
    for (SInt32 i = lineStart; i < offset; ++i) {
        if (CharAt(i) != '\t')
            ++column;
        else if (tabWidth > 0)
            column += tabWidth - column % tabWidth;
    }
    return column;
}

SInt32 CTextView::GetDisplayLineIndex(SInt32 offset, bool leadingEdge) {
    return PEGetLineIndex(ActivePane(), offset, leadingEdge);
}

// ---------------------------------------------------------------------------
// The selection as a scripting object

SmartPtr<AEValue> CTextView::CopySelectionObject() {
    // Several ranges become one object that covers them all. The error code is dropped here, so a
    // caller learns of a failure only from the null pointer.
    if (HasMultipleSelection()) {
        OSErr err = noErr;
        std::unique_ptr<CRangeList> ranges(CopySelectionRanges(&err));
        return ranges ? SmartPtr<AEValue>(CAEText::CreateWithRanges(fTextStorage.Get(), nullptr, *ranges).Get())
                      : SmartPtr<AEValue>();
    }
    SmartPtr<CAEText> text = CAEText::Create(fTextStorage.Get(), nullptr, kAETextClassText, 1);
    if (!text)
        return {};
    // A caret gives an object with an empty range at the caret, not a null pointer.
    SInt32 start = 0, end = 0;
    GetSelection(&start, &end);
    text->SetRange(start, end);
    return SmartPtr<AEValue>(text.Get());
}

// A caret stands for the whole text here, while CopySelectionObject would return an empty range
// for it.
SmartPtr<AEValue> CTextView::CopySelectionOrAllObject() {
    if (HasMultipleSelection() || HasNonEmptySelection())
        return CopySelectionObject();
    SmartPtr<CAEText> text = CAEText::Create(fTextStorage.Get(), nullptr, kAETextClassText, 1);
    if (text)
        text->SetRange(0, TextLength());
    return SmartPtr<AEValue>(text.Get());
}

// Failures leave as raised errors, so the return value is true whenever the method returns at all.
bool CTextView::SetSelectionData(const AEDesc& data) {
    if (!CanModifyText())
        RaiseOSErr(CODE_LOCATION, errAENotModifiable);
    SmartPtr<AEValue> selection = CopySelectionObject();
    if (!selection)
        RaiseOSErr(CODE_LOCATION, memFullErr);
    selection->SetData(data, 256);
    ScrollSelectionIntoView(false, false);
    return true;
}

// On success the caller takes over the list in out; ServicePaste moves it into a unique_ptr.
OSErr CTextView::MakeInsertionRanges(const UniChar* chars, SInt32 length, CRangeList** out, bool column) {
    return PEMakeInsertionRanges(chars, length, out, column, fTextStorage->GetRecord());
}
