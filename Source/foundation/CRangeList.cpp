/*
 * Keeps text ranges as start and end offsets and edits them in place. Adding and removing ask
 * FindRanges for the run of entries that meet a span, then pass that run to MergeInto, CutSpan or
 * RemoveEmptyRanges, which rewrite just those entries. The halving searches and the walk along a
 * run depend on the sorted, disjoint order of a merging list. Changes to the entries are followed
 * by a refresh of the cached bounds, which GetBounds falls back on when the list is empty.
 * AdjustForEdit first adds or removes the edited span and then shifts what lies behind it.
 */
#include "foundation/CRangeList.h"

#include "foundation/DebugLog.h"

#include <algorithm>

namespace {

struct Span {
    SInt32 min;
    SInt32 max;
};

Span Normalised(SInt32 a, SInt32 b) { return a <= b ? Span{a, b} : Span{b, a}; }

// An empty range such as {5, 5} is a valid entry; finding and removing treat it apart from ranges
// that have a length.
bool IsEmpty(const Range& r) { return r.start == r.end; }

void Report(OSErr* err, OSErr status) {
    if (err)
        *err = status;
}

// Applies `apply(start, end, &status)` to every range, also after one that
// changes nothing, so that no range is lost; answers whether any changed the
// list, and reports the first error.
template <class Apply> bool ApplyToEach(const VArray<Range>& ranges, OSErr* err, Apply apply) {
    bool changed = false;
    OSErr firstError = noErr;
    for (SInt32 i = 0, count = ranges.GetCount(); i < count; ++i) {
        Range r = ranges.GetItemAt(i);
        OSErr status = noErr;
        // The right side of |= runs on each pass, where a short-circuiting || would skip the
        // ranges after the first change.
        changed |= apply(r.start, r.end, &status);
        if (status && !firstError)
            firstError = status;
    }
    Report(err, firstError);
    return changed;
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction

CRangeList::CRangeList(OSErr* err) { Report(err, noErr); }

// The merge flag and the cached bounds come along too. Assign, in contrast, leaves the flag as it
// is and works out the bounds afresh.
CRangeList::CRangeList(const CRangeList& other, OSErr* err)
    : fFirstStart(other.fFirstStart), fLastEnd(other.fLastEnd), fMerge(other.fMerge) {
    Report(err, fRanges.Assign(other.fRanges));
}

CRangeList::CRangeList(const CRangeList& other) : CRangeList(other, nullptr) {}

CRangeList::~CRangeList() = default;

OSErr CRangeList::Clear() {
    fFirstStart = fLastEnd = 0;
    return fRanges.RemoveAllItems();
}

bool CRangeList::HasCustomDrawing() const { return false; }

void CRangeList::Draw(SInt32, const CGRect*, CGContextRef) { SystemLog("CRangeList::Draw?!?"); }

OSErr CRangeList::Assign(const CRangeList& other) {
    OSErr err = fRanges.Assign(other.fRanges);
    // Done even after a failed copy, so that the cached bounds match whatever the list holds now.
    RefreshBounds();
    return err;
}

// ---------------------------------------------------------------------------
// Reading

void CRangeList::RefreshBounds() {
    SInt32 count = fRanges.GetCount();
    if (count == 0) {
        fFirstStart = fLastEnd = 0;
        return;
    }
    fFirstStart = RangeAt(0).start;
    fLastEnd = RangeAt(count - 1).end;
}

bool CRangeList::GetRange(SInt32 index, SInt32* start, SInt32* end) const {
    Range r{0, 0};
    bool inside = fRanges.FetchItemAt(index, &r) == noErr;
    if (!inside)
        r = {0, 0};
    if (start)
        *start = r.start;
    if (end)
        *end = r.end;
    return inside;
}

// The cached bounds show only while the list is empty. Once it has entries the values are read
// from them, and the next RefreshBounds overwrites what SetCachedBounds stored.
bool CRangeList::GetBounds(SInt32* first, SInt32* last) const {
    SInt32 count = fRanges.GetCount();
    bool any = count > 0;
    if (first)
        *first = any ? RangeAt(0).start : fFirstStart;
    if (last)
        *last = any ? RangeAt(count - 1).end : fLastEnd;
    return any;
}

void CRangeList::SetCachedBounds(SInt32 first, SInt32 last) {
    fFirstStart = first;
    fLastEnd = last;
}

SInt32 CRangeList::GetTotalLength() const {
    // Summed in 64 bits and clamped at the end, so that many long ranges cannot wrap the answer.
    // {2, 5} and {8, 10} give 3 + 2 = 5; with merging off, overlapping entries count their shared
    // part more than once.
    SInt64 total = 0;
    for (SInt32 i = 0, count = fRanges.GetCount(); i < count; ++i) {
        Range r = RangeAt(i);
        total += SInt64(r.end) - r.start;
    }
    return SInt32(std::clamp<SInt64>(total, INT32_MIN, INT32_MAX));
}

bool CRangeList::IsEqual(const CRangeList& other) const {
    SInt32 count = fRanges.GetCount();
    if (count != other.fRanges.GetCount())
        return false;
    for (SInt32 i = 0; i < count; ++i)
        if (!(RangeAt(i) == other.RangeAt(i)))
            return false;
    return true;
}

// ---------------------------------------------------------------------------
// Finding

bool CRangeList::FindFirstMeeting(SInt32 min, SInt32 max, bool strict, SInt32* index, bool* found) const {
    // Answers true when the walk reached a decision: *found tells whether a
    // run starts at *index. False when every range was skipped.
    SInt32 count = fRanges.GetCount();
    SInt32 i = 0;
    if (fMerge) {
        // A merging list is sorted and disjoint, so the ends rise too: skip
        // the ranges that end before the span by halving.
        SInt32 low = 0, high = count;
        while (low < high) {
            SInt32 mid = low + (high - low) / 2;
            if (RangeAt(mid).end < min)
                low = mid + 1;
            else
                high = mid;
        }
        // low is now the first range whose end is at least min, or count if there is none. Without
        // merging i stays 0 and the walk below skips such ranges one by one.
        i = low;
    }
    for (; i < count; ++i) {
        Range r = RangeAt(i);
        if (r.end < min)
            continue;
        *index = i;
        // The first range beyond the span also marks where a new one belongs: with {2, 5}, {8, 10}
        // and the span 6 to 7, the index is 1.
        if (r.start > max) {
            *found = false;
            return true;
        }
        // In a strict search a shared endpoint is not enough. With {2, 5}, {8, 10} and the span 5
        // to 8, the first range is passed over and the second ends the search at index 1, not
        // found; without strict both ranges form the run.
        if (strict) {
            // An empty range has no inside that could overlap, so it counts as met when its
            // position lies in the span, edges included.
            if (IsEmpty(r)) {
                *found = true;
                return true;
            }
            if (r.end == min)
                continue;
            if (r.start == max) {
                *found = false;
                return true;
            }
        }
        *found = true;
        return true;
    }
    return false;
}

bool CRangeList::FindRanges(SInt32 a, SInt32 b, SInt32* index, SInt32* count, bool strict) const {
    Span span = Normalised(a, b);
    SInt32 total = fRanges.GetCount();
    SInt32 at = 0, runLength = 0;
    bool found = false;
    // A span that ends before the first range leaves the index at 0, the place in front; one that
    // begins after the last range gets the count, the place for appending. Both shortcuts need
    // sorted entries.
    if (total > 0 && span.max >= RangeAt(0).start) {
        if (RangeAt(total - 1).end < span.min) {
            at = total;
        } else if (!FindFirstMeeting(span.min, span.max, strict, &at, &found)) {
            at = total;
        } else if (found) {
            runLength = 1;
            Range first = RangeAt(at);
            // A strict search that lands on an empty range reports that single entry, even if
            // later ranges meet the span as well.
            if (!(strict && IsEmpty(first))) {
                for (SInt32 j = at + 1; j < total; ++j) {
                    SInt32 start = RangeAt(j).start;
                    // Starts rise in a sorted list, so the first one beyond the span ends the run.
                    if (!(start < span.max || (!strict && start == span.max)))
                        break;
                    ++runLength;
                }
            }
        }
    }
    if (index)
        *index = at;
    if (count)
        *count = runLength;
    return found;
}

// ---------------------------------------------------------------------------
// Changing

OSErr CRangeList::SetRange(SInt32 a, SInt32 b) {
    // May stay unset here, because each path of the three-argument form writes it through Report.
    // A new early return there must do the same; the other short forms rely on this too.
    OSErr err;
    SetRange(a, b, &err);
    return err;
}

bool CRangeList::SetRange(SInt32 a, SInt32 b, OSErr* err) {
    if (a < 0 || b < 0) {
        Report(err, paramErr);
        return true;
    }
    Span span = Normalised(a, b);
    Range wanted{span.min, span.max};
    if (fRanges.GetCount() == 1 && RangeAt(0) == wanted) {
        Report(err, noErr);
        return false;
    }
    // If the append fails after this, the list stays empty and the bounds are refreshed to 0.
    OSErr status = fRanges.RemoveAllItems();
    if (status == noErr)
        status = fRanges.AppendItem(wanted);
    RefreshBounds();
    Report(err, status);
    return true;
}

OSErr CRangeList::AddRange(SInt32 a, SInt32 b) {
    OSErr err;
    AddRange(a, b, &err);
    return err;
}

OSErr CRangeList::MergeInto(SInt32 index, SInt32 count, SInt32 min, SInt32 max, bool* changed) {
    // Folds the run into its first entry: the lower start, and the larger of max and the last
    // entry's end. Adding 4 to 9 to {2, 5}, {8, 10} finds a run of 2, widens entry 0 to {2, 10}
    // and removes entry 1. The caller must pass a run of at least one entry.
    Range merged = RangeAt(index);
    if (min < merged.start)
        merged.start = min;
    if (count >= 2)
        merged.end = RangeAt(index + count - 1).end;
    if (max > merged.end)
        merged.end = max;
    // Widening comes before the removal, so the list never covers less than it did. A span already
    // inside the range fails this test and leaves *changed alone.
    if (!(merged == RangeAt(index))) {
        if (OSErr err = fRanges.SetItemAt(index, merged))
            return err;
        *changed = true;
    }
    if (count >= 2) {
        if (OSErr err = fRanges.RemoveItemsAt(index + 1, count - 1))
            return err;
        *changed = true;
    }
    return noErr;
}

bool CRangeList::AddRange(SInt32 a, SInt32 b, OSErr* err) {
    if (a < 0 || b < 0) {
        Report(err, paramErr);
        return true;
    }
    Span span = Normalised(a, b);
    bool changed = false;
    OSErr status = noErr;
    if (!fMerge) {
        status = fRanges.AppendItem({span.min, span.max});
        changed = status == noErr;
    } else {
        SInt32 index, count;
        // Not strict, so a range that merely touches is joined: adding 5 to 7 to {2, 5} gives {2,
        // 7}. When nothing meets the span, index is the place that keeps the list sorted.
        if (FindRanges(span.min, span.max, &index, &count, false)) {
            status = MergeInto(index, count, span.min, span.max, &changed);
        } else {
            status = fRanges.InsertItemAt(index, {span.min, span.max});
            changed = status == noErr;
        }
    }
    RefreshBounds();
    Report(err, status);
    return changed;
}

OSErr CRangeList::RemoveRange(SInt32 a, SInt32 b) {
    OSErr err;
    RemoveRange(a, b, &err);
    return err;
}

OSErr CRangeList::RemoveEmptyRanges(SInt32 index, SInt32 count, bool* changed) {
    // Goes backwards, so that removing an entry does not move those still to be looked at.
    for (SInt32 k = index + count - 1; k >= index; --k) {
        if (!IsEmpty(RangeAt(k)))
            continue;
        if (OSErr err = fRanges.RemoveItemAt(k))
            return err;
        *changed = true;
    }
    return noErr;
}

OSErr CRangeList::CutSpan(SInt32 first, SInt32 last, SInt32 min, SInt32 max, bool* changed) {
    Range firstRange = RangeAt(first);
    Range lastRange = RangeAt(last);
    // The span is clipped to the outer edges of the run, so no remainder is kept on a side where
    // it reaches past them.
    SInt32 spanStart = std::max(min, firstRange.start);
    SInt32 spanEnd = std::min(max, lastRange.end);
    SInt32 removeFrom = first, removeTo = last;
    // Partly covered ranges at the ends are trimmed and the ones between are removed whole.
    // Cutting 2 to 9 from {0, 4}, {5, 7}, {8, 12} sets entry 0 to {0, 2} and entry 2 to {9, 12},
    // then removes entry 1.
    if (firstRange.start < spanStart) {
        if (first == last && firstRange.end > spanEnd) {
            // The span lies inside one range: split it, right part first so
            // that a refused insertion changes nothing.
            if (OSErr err = fRanges.InsertItemAt(first + 1, {spanEnd, firstRange.end}))
                return err;
            *changed = true;
            return fRanges.SetItemAt(first, {firstRange.start, spanStart});
        }
        if (OSErr err = fRanges.SetItemAt(first, {firstRange.start, spanStart}))
            return err;
        *changed = true;
        removeFrom = first + 1;
    }
    if (last >= removeFrom && lastRange.end > spanEnd) {
        if (OSErr err = fRanges.SetItemAt(last, {spanEnd, lastRange.end}))
            return err;
        *changed = true;
        removeTo = last - 1;
    }
    if (removeTo >= removeFrom) {
        if (OSErr err = fRanges.RemoveItemsAt(removeFrom, removeTo - removeFrom + 1))
            return err;
        *changed = true;
    }
    return noErr;
}

bool CRangeList::RemoveRange(SInt32 a, SInt32 b, OSErr* err) {
    if (a < 0 || b < 0) {
        Report(err, paramErr);
        return true;
    }
    Span span = Normalised(a, b);
    bool changed = false;
    OSErr status = noErr;
    SInt32 index, count;
    if (FindRanges(span.min, span.max, &index, &count, false)) {
        // A span without length takes out just the empty ranges there: removing 5 to 5 deletes {5,
        // 5} but leaves {2, 8} whole.
        if (span.min == span.max) {
            status = RemoveEmptyRanges(index, count, &changed);
        } else {
            // The search also reports ranges that only touch the span. They lose nothing and are
            // dropped from the run, unless they are empty: removing 3 to 6 leaves {1, 3} alone but
            // takes out {3, 3}.
            SInt32 first = index, last = index + count - 1;
            Range r = RangeAt(first);
            if (r.end == span.min && !IsEmpty(r))
                ++first;
            if (first <= last) {
                r = RangeAt(last);
                if (r.start == span.max && !IsEmpty(r))
                    --last;
            }
            if (first <= last)
                status = CutSpan(first, last, span.min, span.max, &changed);
        }
    }
    RefreshBounds();
    Report(err, status);
    return changed;
}

bool CRangeList::AddRanges(const VArray<Range>& ranges, OSErr* err) {
    return ApplyToEach(ranges, err, [this](SInt32 a, SInt32 b, OSErr* status) { return AddRange(a, b, status); });
}

bool CRangeList::RemoveRanges(const VArray<Range>& ranges, OSErr* err) {
    return ApplyToEach(ranges, err, [this](SInt32 a, SInt32 b, OSErr* status) { return RemoveRange(a, b, status); });
}

OSErr CRangeList::RemoveRangesAt(SInt32 index, SInt32 n) {
    OSErr err;
    RemoveRangesAt(index, n, &err);
    return err;
}

bool CRangeList::RemoveRangesAt(SInt32 index, SInt32 n, OSErr* err) {
    if (index < 0 || n < 0) {
        Report(err, paramErr);
        return true;
    }
    // Added in 64 bits, so that a large index plus n cannot wrap and pass the test. A run reaching
    // past the end is refused whole, not shortened.
    if (SInt64(index) + n > fRanges.GetCount()) {
        Report(err, paramErr);
        return false;
    }
    if (n == 0) {
        Report(err, noErr);
        return false;
    }
    OSErr status = fRanges.RemoveItemsAt(index, n);
    RefreshBounds();
    Report(err, status);
    return status == noErr;
}

// ---------------------------------------------------------------------------
// Following edits

SInt32 CRangeList::FirstEndingAfter(SInt32 position) const {
    SInt32 count = fRanges.GetCount();
    if (fMerge) {
        SInt32 low = 0, high = count;
        while (low < high) {
            SInt32 mid = low + (high - low) / 2;
            // With <=, a range that ends exactly at position counts as lying before it, so text
            // inserted at its end does not lengthen it.
            if (RangeAt(mid).end <= position)
                low = mid + 1;
            else
                high = mid;
        }
        return low;
    }
    for (SInt32 i = 0; i < count; ++i)
        if (RangeAt(i).end > position)
            return i;
    return count;
}

void CRangeList::ShiftAfterEdit(SInt32 editStart, SInt32 delta) {
    SInt32 firstIndex = FirstEndingAfter(editStart);
    if (firstIndex >= fRanges.GetCount())
        return;
    // The ranges are changed in place through a pointer cursor: no lock or
    // copy per range, which matters for long lists of highlights.
    VArrayIterator<Range> it(fRanges, false, firstIndex - 1);
    Range* r;
    if (!it.NextPtr(&r))
        return;
    // Only this first range can begin before the edit; it then keeps its start and just grows or
    // shrinks. In a sorted, disjoint list the later ones start behind its end, so they move as a
    // whole.
    r->end += delta;
    if (r->start >= editStart)
        r->start += delta;
    while (it.NextPtr(&r)) {
        r->start += delta;
        r->end += delta;
    }
}

OSErr CRangeList::AdjustForEdit(SInt32 start, SInt32 end, SInt32 newLength) {
    if (start < 0 || end < 0 || newLength < 0)
        return paramErr;
    if (fRanges.GetCount() == 0)
        return noErr;
    Span edit = Normalised(start, end);
    bool rangeSpansEdit = false;
    if (edit.min != edit.max) {
        SInt32 index, count;
        if (FindRanges(edit.min, edit.max, &index, &count, false))
            rangeSpansEdit = RangeAt(index).start < edit.min && RangeAt(index + count - 1).end > edit.max;
    }
    // Text replaced inside covered text stays covered, so the span is added; removing it would
    // split the range. Otherwise the replaced part leaves the list.
    OSErr err = rangeSpansEdit ? AddRange(edit.min, edit.max) : RemoveRange(edit.min, edit.max);
    // The shift must follow the step above, which works in offsets from before the edit. Replacing
    // 2 to 6 by 1 unit with {4, 10} in the list first leaves {6, 10}, then delta 1 - 4 = -3 gives
    // {3, 7}.
    SInt32 delta = newLength - (edit.max - edit.min);
    if (err == noErr && delta != 0)
        ShiftAfterEdit(edit.min, delta);
    RefreshBounds();
    return err;
}
