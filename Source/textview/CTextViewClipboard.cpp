// CTextView: the clipboard commands (cut, copy and paste with their forms,
// paste previous clipboard) and Select Line.

#include "textview/CTextView.h"

#include "foundation/AppIdentity.h"
#include "foundation/CPrefManager.h"
#include "textview/CClipboardManager.h"
#include "foundation/Exception.h"
#include "foundation/CRangeList.h"

#include <memory>

// Carries out the clipboard commands by handing the text work to CClipboardManager, while the view
// looks after undo around a cut. Cut handles a single range itself and sends several to
// CutSelectedRanges. PastePreviousClipboard asks SelectionIsLastPaste whether to undo the last
// paste first, so that repeated calls swap one clipboard's text for another's. Each command
// answers a missing manager with paramErr.
OSStatus CTextView::Cut(bool append, CClipboardManager* clipboards) {
    if (!clipboards)
        return paramErr;
    SInt32 start = 0, end = 0;
    GetSelection(&start, &end);
    if (start == end)
        return noErr;
    if (HasMultipleSelection()) {
        OSErr err = noErr;
        std::unique_ptr<CRangeList> ranges(CopySelectionRanges(&err));
        return ranges ? CutSelectedRanges(append, ranges.get(), clipboards) : OSStatus(err);
    }
    if (!PrepareUndoForSelection(CFSTR("Cut")))
        return userCanceledErr;
    if (const OSStatus err = clipboards->CutSelection(append, this); err != noErr) {
        // The undo step was prepared before the cut, so a failed cut has to take it away again.
        fTextStorage->DiscardLastUndo();
        return err;
    }
    ExtendUndoRangeToSelection();
    return noErr;
}

// Folded text in the ranges is opened before the cut. Failures in either step are raised and
// turned back into a status here, so no Exception leaves this method.
OSStatus CTextView::CutSelectedRanges(bool append, const CRangeList* ranges, CClipboardManager* clipboards) {
    if (!clipboards || !ranges)
        return paramErr;
    if (!PrepareUndoForInsert(CFSTR("Cut"), nullptr, 0, true))
        return userCanceledErr;
    try {
        if (OSErr err = UnfoldSelectedRanges())
            RaiseOSErr(CODE_LOCATION, err);
        if (OSStatus status = clipboards->CutRanges(append, ranges, this))
            RaiseOSErr(CODE_LOCATION, status);
        ExtendUndoRangeToSelection();
    } catch (const Exception& exception) {
        return exception.GetError();
    }
    return noErr;
}

OSStatus CTextView::Copy(bool append, CClipboardManager* clipboards) {
    if (!clipboards)
        return paramErr;
    return clipboards->CopySelection(append, this);
}

OSStatus CTextView::Paste(bool select, CClipboardManager* clipboards) {
    return clipboards ? clipboards->Paste(this, select) : OSStatus(paramErr);
}

OSStatus CTextView::PasteColumn(CClipboardManager* clipboards) {
    return clipboards ? clipboards->PasteColumn(this) : OSStatus(paramErr);
}

OSStatus CTextView::PasteWithMatchingIndentation(CClipboardManager* clipboards) {
    return clipboards ? clipboards->PasteReindented(this) : OSStatus(paramErr);
}

// True only while the paste is the newest step with nothing to redo, and the selection is the
// caret behind it or exactly the pasted range. With rangeStart 10 and pastedEnd 13, both 13 to 13
// and 10 to 13 pass, but 11 to 13 does not.
bool CTextView::SelectionIsLastPaste() {
    const TextUndoStep* step = fTextStorage->GetNewestUndoStep();
    if (!step || fTextStorage->GetNewestRedoStep() || !step->kind ||
        CFStringCompare(step->kind, CFSTR("Paste"), 0) != kCFCompareEqualTo)
        return false;
    SInt32 start = 0, end = 0;
    GetSelection(&start, &end);
    const SInt32 pastedEnd = step->GetInsertedEnd(TextLength());
    return end == pastedEnd && (start == end || start == step->rangeStart);
}

OSStatus CTextView::PastePreviousClipboard(CClipboardManager* clipboards) {
    if (!clipboards)
        return paramErr;
    const SInt16 current = clipboards->GetCurrentIndex();
    SInt16 found = -1;
    for (SInt16 step = 1; step < CClipboardManager::kClipboardCount && found < 0; ++step) {
        // Adding the count keeps the remainder from going negative: from index 0, step 1 gives
        // kClipboardCount - 1. The current clipboard itself is never reached.
        const SInt16 index = SInt16((current - step + CClipboardManager::kClipboardCount) %
                                    CClipboardManager::kClipboardCount);
        CFStringRef text = clipboards->GetText(index);
        if (text && CFStringGetLength(text) != 0)
            found = index;
    }
    if (found < 0) {
        PlayAlertSound();
        return noErr;
    }
    // Done only after another text was found, so a paste is not undone with nothing to replace it.
    if (SelectionIsLastPaste())
        if (const OSErr err = Undo(); err != noErr)
            return err;
    // The found clipboard becomes the current one, so the next call searches on from there.
    clipboards->SetCurrentIndex(UInt16(found));
    return clipboards->Paste(this, false);
}
