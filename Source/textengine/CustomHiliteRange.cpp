/*
 * Keeps a pane's drawing in step with changes to a list of highlighted ranges. The mutators wrap
 * those of CRangeList: they invalidate the affected text through Redraw, then call changedBlock,
 * which SetRanges, SetSingleRange, AddRange and Clear do even when the list reports an error.
 * Without a pane, or while redrawing is suppressed, invalidation is skipped but the block still
 * runs.
 */
#include "textengine/CustomHiliteRange.h"

#include "Graphics/NSColor.h"
#include "textengine/PEViewGroup.h"

CustomHiliteRange::CustomHiliteRange(PEView* pane, NSColor* color) : fPane(pane), fColor(color) {}

CustomHiliteRange::~CustomHiliteRange() = default;

void CustomHiliteRange::Redraw(SInt32 start, SInt32 end) const {
    if (fPane && fSuppressRedraw == 0)
        PEInvalidateRange(fPane, start, end);
}

// Invalidates one span from the first range to the last, including the text between them.
void CustomHiliteRange::RedrawAll() const {
    SInt32 first = 0, last = 0;
    if (GetCount() > 0 && GetBounds(&first, &last))
        Redraw(first, last);
}

void CustomHiliteRange::Changed() {
    if (changedBlock)
        changedBlock(this);
}

OSErr CustomHiliteRange::SetRanges(const CRangeList& ranges) {
    // The old ranges must be invalidated while the list still holds them; afterwards their places
    // are unknown.
    RedrawAll();
    OSErr err = Assign(ranges);
    RedrawAll();
    Changed();
    return err;
}

OSErr CustomHiliteRange::SetSingleRange(SInt32 start, SInt32 end) {
    RedrawAll();
    OSErr err = SetRange(start, end);
    Redraw(std::min(start, end), std::max(start, end));
    Changed();
    return err;
}

OSErr CustomHiliteRange::AddRange(SInt32 start, SInt32 end) {
    OSErr err = CRangeList::AddRange(start, end);
    if (err == noErr)
        Redraw(std::min(start, end), std::max(start, end));
    Changed();
    return err;
}

OSErr CustomHiliteRange::CopyFrom(const CustomHiliteRange& other) {
    SetColor(other.fColor);
    return SetRanges(other);
}

OSErr CustomHiliteRange::Clear() {
    RedrawAll();
    OSErr err = CRangeList::Clear();
    Changed();
    return err;
}

void CustomHiliteRange::SetColor(NSColor* color) {
    if (!color || (fColor && fColor->isEqual(color)))
        return;
    fColor = color;
    RedrawAll();
    Changed();
}

OSErr CustomHiliteRange::AddMisspellingRange(SInt32 start, SInt32 end) { return AddRange(start, end); }

OSErr CustomHiliteRange::RemoveMisspellingRangesIn(SInt32 start, SInt32 end) {
    if (start < 0 || end < 0)
        return paramErr;
    if (start > end)
        std::swap(start, end);
    bool changed = false;
    // Runs backwards so that removing a range does not shift the ones still to be visited.
    for (SInt32 i = GetCount() - 1; i >= 0; --i) {
        SInt32 s = 0, e = 0;
        GetRange(i, &s, &e);
        // Only ranges lying wholly inside go: for [10, 20), [12, 15) is removed and [18, 25)
        // stays.
        if (s >= start && e <= end) {
            if (OSErr err = RemoveRangesAt(i, 1))
                return err;
            Redraw(s, e);
            changed = true;
        }
    }
    if (changed)
        Changed();
    return noErr;
}
