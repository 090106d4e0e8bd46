/*
 * Changes and reports the selection that the panes of a group share, and moves caret, activation
 * and focus between panes. Setters first end a running composition, then invalidate the ranges
 * both before and after the change, so that old and new areas are redrawn in every pane of the
 * group, and call the change hooks last. Hiding is a single flag on the group, so nested users
 * remember its earlier state and show the selection again only if they hid it. PaneSelection at
 * the end offers the same functions to the text storage for one fixed pane.
 */
#include "textengine/PESelection.h"

#include "textengine/PEInlineInput.h"
#include "textengine/PELineLayout.h"

#include <algorithm>

using namespace pe;

namespace {

SInt32 ClampOffset(PEView* pane, SInt32 offset) {
    return std::clamp<SInt32>(offset, 0, PEGetTextLength(pane->record));
}

// Works on the outer bounds of the selection, so with several ranges the gaps between them are
// invalidated too.
void InvalidateSelection(PEView* pane) {
    SInt32 first = 0, last = 0;
    if (pane->group->selection.GetBounds(&first, &last) || first == last)
        PEInvalidateRange(pane, first, last);
}

void InvalidateGroupSelection(PEViewGroup* group) {
    for (PEView* pane : group->panes)
        InvalidateSelection(pane);
}

void DidChange(PEView* pane) {
    PERecViewState& views = pane->record->views;
    if (views.hooks.selectionDidChange)
        views.hooks.selectionDidChange(pane);
    // An inline update holds back only this hook; selectionDidChange above still runs.
    if (views.selectionChangedHook && !views.inlineInput.fixingInline)
        views.selectionChangedHook(pane);
}

}  // namespace

void PEGetSelection(PEView* pane, SInt32* start, SInt32* end, bool* caretFlag) {
    SInt32 first = 0, last = 0;
    if (pane && pane->group)
        pane->group->selection.GetBounds(&first, &last);
    if (start)
        *start = first;
    if (end)
        *end = last;
    if (caretFlag)
        *caretFlag = pane && pane->group && pane->group->selection.caretFlag;
}

// The caller owns the copy and deletes it. The output is written only on success.
OSErr PECopySelectionRanges(PEView* pane, CRangeList** ranges) {
    if (!pane || !pane->group || !ranges)
        return paramErr;
    OSErr err = noErr;
    // The constructor reports a failed copy through err, so a non-null object may still be
    // incomplete and is deleted below.
    auto* copy = new (std::nothrow) CRangeList(pane->group->selection, &err);
    if (!copy)
        return memFullErr;
    if (err != noErr) {
        delete copy;
        return err;
    }
    *ranges = copy;
    return noErr;
}

bool PEGetSelectionRangeAt(PEView* pane, SInt32 index, SInt32* start, SInt32* end) {
    if (!pane || !pane->group)
        return false;
    if (pane->group->selection.GetRange(index, start, end))
        return true;
    // When GetRange refuses the index, the outputs receive the bounds of the whole selection, and
    // false tells the caller that they are not a single range.
    PEGetSelection(pane, start, end, nullptr);
    return false;
}

// A selection made while text is being composed confirms the composition first.
static void EndComposition(PERec* record) {
    if (record && record->views.inlineInput.inlineActive && record->fixInlineInputProc)
        record->fixInlineInputProc(record);
}

void PESetSelection(PEView* pane, SInt32 start, SInt32 end, bool caretFlag, bool scroll) {
    if (!pane || !pane->group)
        return;
    // Comes before the clamping, so that the offsets are checked against the text length as the
    // composition's end leaves it.
    EndComposition(pane->record);
    PEViewGroup* group = pane->group;
    start = ClampOffset(pane, start);
    end = ClampOffset(pane, end);
    if (start > end)
        std::swap(start, end);
    SInt32 s = 0, e = 0;
    // Setting the same single range with the same caret flag again does nothing: no hooks, no
    // redraw and no scrolling, even if scroll is true.
    if (group->selection.GetCount() == 1 && group->selection.GetRange(0, &s, &e) && s == start && e == end &&
        group->selection.caretFlag == caretFlag)
        return;
    Range wanted{start, end};
    // The hook must run before the range list is changed, since it receives the list itself as the
    // old ranges; the new range is already clamped and ordered.
    if (auto hook = pane->record->views.hooks.selectionWillChange)
        hook(pane, &group->selection, &wanted);
    // Invalidates the old place; the second call below, after the change, covers the new one.
    InvalidateGroupSelection(group);
    group->selection.SetMerge(true);
    group->selection.SetRange(start, end);
    group->selection.caretFlag = caretFlag;
    InvalidateGroupSelection(group);
    // Restarts the blink with the caret showing in active panes and off in the others.
    for (PEView* each : group->panes)
        each->caretVisible = each->active;
    if (scroll) {
        SInt32 line = PEGetLineIndex(pane, end, true);
        if (line < pane->topLine)
            PEScrollToLine(pane, line);
        else if (pane->visibleLineCount > 0 && line >= pane->topLine + pane->visibleLineCount - 1)
            PEScrollToLine(pane, line - std::max<SInt32>(pane->visibleLineCount - 2, 0));
    }
    DidChange(pane);
}

OSErr PESetSelectionRanges(PEView* pane, const CRangeList* ranges) {
    if (!pane || !pane->group || !ranges)
        return paramErr;
    EndComposition(pane->record);
    PEViewGroup* group = pane->group;
    bool wasHidden = group->selectionHidden;
    // Hiding invalidates the old ranges and showing invalidates the new ones, so no other redraw
    // is needed here. If the selection was hidden already, it stays hidden and nothing is
    // invalidated.
    PEHideSelection(pane, true);
    SInt32 length = PEGetTextLength(pane->record);
    group->selection.SetMerge(ranges->GetMerge());
    OSErr err = group->selection.Assign(*ranges);
    // Ranges past the text end are cut to it.
    for (SInt32 i = group->selection.GetCount() - 1; err == noErr && i >= 0; --i) {
        SInt32 s = 0, e = 0;
        group->selection.GetRange(i, &s, &e);
        if (e > length) {
            group->selection.RemoveRange(length, e);
        }
    }
    // The selection must not stay without a range, so it falls back to a caret at the text end.
    if (group->selection.GetCount() == 0)
        group->selection.SetRange(length, length);
    if (!wasHidden)
        PEShowSelection(pane, true);
    DidChange(pane);
    return err;
}

void PEHideSelection(PEView* pane, bool redraw) {
    if (!pane || !pane->group || pane->group->selectionHidden)
        return;
    pane->group->selectionHidden = true;
    if (redraw)
        InvalidateGroupSelection(pane->group);
}

void PEShowSelection(PEView* pane, bool redraw) {
    if (!pane || !pane->group || !pane->group->selectionHidden)
        return;
    pane->group->selectionHidden = false;
    if (redraw)
        InvalidateGroupSelection(pane->group);
}

// Returns what block returns, or null without running it when the pane, its group or the block is
// missing. Calls can be nested: an inner call leaves the selection hidden for the outer one.
void* PEPerformWithSelectionHidden(PEView* pane, bool invalidate, const std::function<void*()>& block) {
    if (!pane || !pane->group || !block)
        return nullptr;
    bool wasHidden = pane->group->selectionHidden;
    PEHideSelection(pane, invalidate);
    void* result = nullptr;
    try {
        // An exception ends here and gives a null result, so the selection is shown again on that
        // path too.
        result = block();
    } catch (...) {
        result = nullptr;
    }
    if (!wasHidden)
        PEShowSelection(pane, invalidate);
    return result;
}

// Only empty ranges have a caret, so the others are skipped.
static void InvalidateCarets(PEView* pane) {
    const CSelRanges& selection = pane->group->selection;
    for (SInt32 i = 0; i < selection.GetCount(); ++i) {
        SInt32 s = 0, e = 0;
        selection.GetRange(i, &s, &e);
        if (s == e)
            PEInvalidateRange(pane, s, e);
    }
}

void PEShowCaret(PEView* pane) {
    if (!pane || !pane->group)
        return;
    pane->caretHidden = false;
    InvalidateCarets(pane);
}

void PEHideCaret(PEView* pane) {
    if (!pane || !pane->group)
        return;
    pane->caretHidden = true;
    InvalidateCarets(pane);
}

void PEBlinkCaret(PEView* pane) {
    if (!pane || !pane->group || !pane->active)
        return;
    pane->caretVisible = !pane->caretVisible;
    InvalidateCarets(pane);
}

void PEActivate(PEView* pane) {
    if (!pane || !pane->group || pane->active)
        return;
    pane->active = true;
    pane->caretVisible = true;
    InvalidateSelection(pane);
    if (pane->record && pane->record->views.inlineInput.tsmDocument)
        PEActivateTSMDocument(pane->record);
}

void PEDeactivate(PEView* pane) {
    if (!pane || !pane->group || !pane->active)
        return;
    pane->active = false;
    pane->caretVisible = false;
    InvalidateSelection(pane);
    PERec* record = pane->record;
    if (record && record->views.inlineInput.tsmDocument &&
        record->views.inlineInput.tsmDocument == TSMGetActiveDocument()) {
        // The composition is fixed while its document is still the active one; only then is the
        // document deactivated.
        PEFixInlineInput(record);
        PEDeactivateTSMDocument(record);
    }
}

// A null pane takes the focus away and deactivates the old pane.
void PESetFocusPane(PEView* pane, PERec* record) {
    if (!record)
        return;
    PEView* old = record->views.focusPane;
    if (old == pane)
        return;
    // Between panes of one group only the active and caret flags move, so a composition goes on
    // undisturbed. A change of group, or from or to no pane, goes through the full PEDeactivate
    // and PEActivate.
    bool otherGroup = !old || !pane || old->group != pane->group;
    if (old && otherGroup)
        PEDeactivate(old);
    record->views.focusPane = pane;
    if (pane && otherGroup)
        PEActivate(pane);
    else if (pane) {
        pane->active = true;
        pane->caretVisible = true;
        if (old) {
            old->active = false;
            old->caretVisible = false;
        }
    }
}

void PESetActivePane(PEView* pane, PERec* record) {
    if (!pane || !pane->group || (record && pane->record != record))
        return;
    pane->group->activePane = pane;
}

// Ranges are in offsets of the text after the insertion. A null output with noErr means that a
// single selection without column needs no list; otherwise the caller owns the list.
OSErr PEMakeInsertionRanges(const UniChar* chars, SInt32 length, CRangeList** out, bool column, PERec* record) {
    if (!out || !record || (!chars && length > 0) || length < 0)
        return paramErr;
    *out = nullptr;
    PEView* pane = record->views.focusPane ? record->views.focusPane : record->views.mainView;
    if (!pane || !pane->group)
        return paramErr;
    const CSelRanges& selection = pane->group->selection;
    if (selection.GetCount() <= 1 && !column)
        return noErr;
    // The text's lines (for a column insertion).
    std::vector<std::pair<SInt32, SInt32>> lines;
    SInt32 begin = 0;
    // The step to i == length closes the last line, so there is at least one line even for empty
    // text. CR LF counts as one break: "a\r\nbc" gives [0, 1) and [3, 5).
    for (SInt32 i = 0; i <= length; ++i)
        if (i == length || chars[i] == '\n' || chars[i] == '\r') {
            lines.emplace_back(begin, i);
            if (i < length && chars[i] == '\r' && i + 1 < length && chars[i + 1] == '\n')
                ++i;
            begin = i + 1;
        }
    auto* ranges = new (std::nothrow) CRangeList;
    if (!ranges)
        return memFullErr;
    // Keeps one range for each insertion, even where neighbours touch.
    ranges->SetMerge(false);
    SInt32 shift = 0;
    OSErr err = noErr;
    // Must be called in ascending order, as shift sums up the growth so far. Inserting 3 units
    // over [2, 4) and at 10 gives [2, 5), then shift 1 and [11, 14).
    auto add = [&](SInt32 start, SInt32 end, SInt32 inserted) {
        SInt32 at = start + shift;
        if (err == noErr)
            err = ranges->AddRange(at, at + inserted);
        shift += inserted - (end - start);
    };
    if (column && selection.GetCount() <= 1) {
        SInt32 s = 0, e = 0;
        selection.GetRange(0, &s, &e);
        SInt32 firstLine = PEGetHardLineOfOffset(record, s);
        SInt32 col = s - PEFindLineStart(s, record);
        for (size_t k = 0; k < lines.size(); ++k) {
            SInt32 lineStart = PEGetOffsetOfHardLine(record, firstLine + static_cast<SInt32>(k));
            // Lines of the inserted text beyond the record's last hard line get no range.
            if (k > 0 && firstLine + static_cast<SInt32>(k) >= PECountHardLines(record))
                break;
            // A line too short for the column takes its text at its end. Only the first line
            // replaces the selected text; the others are pure insertions.
            SInt32 at = std::min(lineStart + col, PEFindLineEnd(lineStart, record));
            SInt32 end = k == 0 ? e : at;
            add(at, end, lines[k].second - lines[k].first);
        }
    } else {
        for (SInt32 i = 0; i < selection.GetCount(); ++i) {
            SInt32 s = 0, e = 0;
            selection.GetRange(i, &s, &e);
            // Lines are dealt out in turn and start again when they run out: two lines over three
            // ranges go first, second, first.
            SInt32 inserted = column ? lines[static_cast<size_t>(i) % lines.size()].second -
                                           lines[static_cast<size_t>(i) % lines.size()].first
                                     : length;
            add(s, e, inserted);
        }
    }
    if (err != noErr) {
        delete ranges;
        return err;
    }
    *out = ranges;
    return noErr;
}

// ---------------------------------------------------------------------------
// The selection as the text storage reads and sets it

namespace {

// Borrows the pane, which must be non-null, have a group and outlive this object.
class PaneSelection : public PESelection {
public:
    explicit PaneSelection(PEView* pane) : fPane(pane) {}

    void GetSelection(SInt32* start, SInt32* end) const override { PEGetSelection(fPane, start, end, nullptr); }
    SInt32 CountRanges() const override { return std::max<SInt32>(fPane->group->selection.GetCount(), 1); }
    CRangeList* CopyRanges(OSErr* err) const override {
        CRangeList* ranges = nullptr;
        OSErr status = PECopySelectionRanges(fPane, &ranges);
        if (err)
            *err = status;
        return ranges;
    }
    void SetSelection(SInt32 start, SInt32 end) override { PESetSelection(fPane, start, end, false, false); }
    OSErr SetRanges(const CRangeList& ranges) override { return PESetSelectionRanges(fPane, &ranges); }
    OSErr MakeInsertionRanges(const UniChar* chars, SInt32 length, bool column, CRangeList** out) const override {
        PERec* record = fPane->record;
        PEView* focus = record->views.focusPane;
        // PEMakeInsertionRanges picks its pane from the record's focus, so this pane is put there
        // for the call only. Writing the field directly avoids the activation that PESetFocusPane
        // brings.
        record->views.focusPane = fPane;
        OSErr err = PEMakeInsertionRanges(chars, length, out, column, record);
        record->views.focusPane = focus;
        return err;
    }
    void PerformWithSelectionHidden(const std::function<void()>& work) override {
        PEPerformWithSelectionHidden(fPane, true, [&]() -> void* {
            work();
            return nullptr;
        });
    }

private:
    PEView* fPane;
};

}  // namespace

// The caller owns the new object.
PESelection* PENewPaneSelection(PEView* pane) { return pane ? new PaneSelection(pane) : nullptr; }
