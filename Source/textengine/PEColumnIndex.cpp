#include "textengine/PEColumnIndex.h"

#include "textengine/PERec.h"
#include "textengine/ParallelWork.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using pe::ColumnMeasure;
using pe::CountColumnsOfText;
using pe::NextTabStop;

// ---------------------------------------------------------------------------
// Counting columns

ColumnMeasure pe::ColumnMeasureFor(double advance, double tabWidth) {
    // Below a point a column would make tabs narrower than the tab rule allows.
    if (!(advance >= 1))
        return {};
    const double tab = std::max(tabWidth, 1.0);
    const double columns = std::round(tab / advance);
    if (columns < 1 || std::abs(columns * advance - tab) > 1e-4)
        return {};
    const auto tabColumns = static_cast<SInt64>(columns);
    return {advance, tabColumns, 1.0 / columns,
            std::has_single_bit(static_cast<UInt64>(tabColumns)) ? tabColumns - 1 : -1};
}

namespace {

#if defined(__SSE2__)
// Which of the eight units at p are printable ASCII (all ones in their lane):
// moved so that 0x20...0x7E are the lowest signed values, they are those
// below 0x5F of them.
[[gnu::always_inline]] inline __m128i PrintableLanes(const UniChar* p) {
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i moved = _mm_add_epi16(units, _mm_set1_epi16(static_cast<short>(0x8000 - 0x20)));
    return _mm_cmplt_epi16(moved, _mm_set1_epi16(static_cast<short>(-0x8000 + 0x5F)));
}

// Which of the 32 units at p are printable ASCII, a bit each.
[[gnu::always_inline]] inline unsigned PrintableUnits(const UniChar* p) {
    const __m128i a = PrintableLanes(p), b = PrintableLanes(p + 8), c = PrintableLanes(p + 16),
                  d = PrintableLanes(p + 24);
    const unsigned low = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(a, b)));
    const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(c, d)));
    return low | high << 16;
}
#endif

// Counts the columns of [p, end) onto *column, as far as the units are
// printable ASCII or tabs, a tab at column c going to tab(c); answers where
// it stopped.
template <typename Tab>
[[gnu::always_inline]] inline const UniChar* ScanColumns(const UniChar* p, const UniChar* end, SInt64* column,
                                                         Tab tab) {
    SInt64 col = *column;
#if defined(__SSE2__)
    // Blocks of 32 units: the tabs in a block are found by their bits.
    while (end - p >= 32) {
        unsigned others = ~PrintableUnits(p);
        int counted = 0;
        for (; others; others &= others - 1) {
            const int at = std::countr_zero(others);
            col += at - counted;
            if (p[at] != '\t') {
                *column = col;
                return p + at;
            }
            col = tab(col);
            counted = at + 1;
        }
        col += 32 - counted;
        p += 32;
    }
#endif
    for (; p < end; ++p) {
        const UniChar c = *p;
        if (c >= 0x20 && c < 0x7F)
            ++col;
        else if (c == '\t')
            col = tab(col);
        else
            break;
    }
    *column = col;
    return p;
}

const UniChar* CountColumns(const UniChar* p, const UniChar* end, const ColumnMeasure& measure, SInt64* column) {
    return ScanColumns(p, end, column, [&measure](SInt64 col) { return NextTabStop(col, measure); });
}

}  // namespace

SInt32 pe::CountColumnsOfText(const PERec* record, SInt32 start, SInt32 end, const ColumnMeasure& measure,
                              SInt64* column) {
    const UniChar* units = record->text;
    SInt32 at = start;
    if (at < record->gapStart) {
        const SInt32 to = std::min(end, record->gapStart);
        at = static_cast<SInt32>(CountColumns(units + at, units + to, measure, column) - units);
        if (at < to)
            return at;
    }
    if (at < end) {
        const UniChar* after = units + record->gapLength;
        at = static_cast<SInt32>(CountColumns(after + at, after + end, measure, column) - after);
    }
    return at;
}

// ---------------------------------------------------------------------------
// The index

namespace {

bool SameStops(const ColumnMeasure& a, const ColumnMeasure& b) { return a.tabColumns == b.tabColumns; }

// An edit touching more than this many units of segments drops them rather
// than counting them again at once (they are counted when asked for).
constexpr SInt32 kMostCountedAgain = 64 * PEColumnIndex::kSegmentLength;

// Segments measured in one piece of work when many are measured at once.
constexpr size_t kSegmentsPerBatch = 64;

}  // namespace

size_t PEColumnIndex::SegmentCount() const {
    size_t count = 0;
    for (const Stretch& stretch : fStretches)
        count += stretch.starts.size();
    return count;
}

PEColumnIndex::Effect PEColumnIndex::EffectOf(const UniChar* p, const UniChar* end, const ColumnMeasure& measure) {
    // One pass: the columns up to the first tab, then those from its stop.
    Effect effect;
    effect.kind = Effect::kColumns;
    SInt64 col = 0;
    const UniChar* stopped = ScanColumns(p, end, &col, [&](SInt64 at) -> SInt64 {
        if (effect.kind == Effect::kThroughTab)
            return NextTabStop(at, measure);
        effect.kind = Effect::kThroughTab;
        effect.lead = static_cast<SInt32>(at);
        return 0;
    });
    if (stopped != end)
        return {};
    (effect.kind == Effect::kColumns ? effect.lead : effect.rest) = static_cast<SInt32>(col);
    return effect;
}

PEColumnIndex::Effect PEColumnIndex::Then(const Effect& first, const Effect& second, const ColumnMeasure& measure) {
    if (first.kind == Effect::kNone || second.kind == Effect::kNone)
        return {};
    if (second.kind == Effect::kColumns) {
        Effect both = first;
        (first.kind == Effect::kColumns ? both.lead : both.rest) += second.lead;
        return both;
    }
    if (first.kind == Effect::kColumns)
        return {Effect::kThroughTab, first.lead + second.lead, second.rest};
    // The second's first tab goes from a stop of the first's to the next.
    const SInt64 stop = NextTabStop(SInt64(first.rest) + second.lead, measure);
    return {Effect::kThroughTab, first.lead, static_cast<SInt32>(stop) + second.rest};
}

PEColumnIndex::Effect PEColumnIndex::EffectOf(const PERec* record, const ColumnMeasure& measure, SInt32 from,
                                              SInt32 to) {
    const UniChar* units = record->text;
    const UniChar* after = units + record->gapLength;
    if (to <= record->gapStart)
        return EffectOf(units + from, units + to, measure);
    if (from >= record->gapStart)
        return EffectOf(after + from, after + to, measure);
    return Then(EffectOf(units + from, units + record->gapStart, measure),
                EffectOf(after + record->gapStart, after + to, measure), measure);
}

size_t PEColumnIndex::Stretch::SegmentAt(SInt32 offset) const {
    return static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin()) - 1;
}

void PEColumnIndex::Stretch::Extend(const PERec* record, const ColumnMeasure& measure, SInt32 to,
                                    const PEColumnIndex* source) {
    to = std::min(to, record->textLength);
    if (to <= end)
        return;
    if (source)
        TakeFrom(record, measure, to, *source);
    if (to > end)
        Measure(record, measure, to);
}

void PEColumnIndex::Stretch::TakeFrom(const PERec* record, const ColumnMeasure& measure, SInt32 to,
                                      const PEColumnIndex& source) {
    const Stretch* counted = source.StretchHolding(end);
    if (!counted)
        return;
    size_t k = counted->SegmentAt(end);
    if (counted->starts[k] != end) {
        // The rest of the segment holding end, so that those after it are
        // the source's own.
        const SInt32 next = counted->SegmentEnd(k++);
        starts.push_back(end);
        effects.push_back(EffectOf(record, measure, end, next));
        end = next;
    }
    const size_t last = counted->SegmentAt(std::min(to, counted->end) - 1) + 1;
    if (k >= last)
        return;
    const auto from = static_cast<std::ptrdiff_t>(k), until = static_cast<std::ptrdiff_t>(last);
    starts.insert(starts.end(), counted->starts.begin() + from, counted->starts.begin() + until);
    effects.insert(effects.end(), counted->effects.begin() + from, counted->effects.begin() + until);
    end = counted->SegmentEnd(last - 1);
}

void PEColumnIndex::Stretch::Measure(const PERec* record, const ColumnMeasure& measure, SInt32 to) {
    // Whole segments, as far as the text goes.
    const SInt32 wanted = (to - end + kSegmentLength - 1) / kSegmentLength * kSegmentLength;
    const SInt32 last = static_cast<SInt32>(std::min<SInt64>(record->textLength, SInt64(end) + wanted));
    const size_t first = starts.size();
    const size_t added = static_cast<size_t>((last - end + kSegmentLength - 1) / kSegmentLength);
    starts.resize(first + added);
    effects.resize(first + added);
    const SInt32 from = end;
    auto measureSegments = [&](size_t begin, size_t stop) {
        for (size_t i = begin; i < stop; ++i) {
            const SInt32 start = from + static_cast<SInt32>(i) * kSegmentLength;
            starts[first + i] = start;
            effects[first + i] = EffectOf(record, measure, start, std::min(last, start + kSegmentLength));
        }
    };
    // A far jump into a long line measures megabytes of it: the segments
    // are independent, so they are measured on every processor while this
    // thread waits (nothing changes the text meanwhile).
    ForEachPartInParallel((added + kSegmentsPerBatch - 1) / kSegmentsPerBatch, [&](size_t batch) {
        measureSegments(batch * kSegmentsPerBatch, std::min(added, (batch + 1) * kSegmentsPerBatch));
    });
    end = last;
}

void PEColumnIndex::Stretch::TruncateAt(size_t index) {
    if (index >= starts.size())
        return;
    end = starts[index];
    starts.resize(index);
    effects.resize(index);
}

PEColumnIndex::Stretch& PEColumnIndex::StretchFor(const PERec* record, const ColumnMeasure& measure, SInt32 start,
                                                  SInt32 end) {
    if (!SameStops(measure, fMeasure))
        Clear();
    fMeasure = measure;
    auto found = std::find_if(fStretches.begin(), fStretches.end(), [start](const Stretch& each) {
        return each.Start() <= start && start <= each.end + kSegmentLength;
    });
    if (found == fStretches.end()) {
        if (fKind == kLaidOutLines && fStretches.size() >= kMostStretches)
            fStretches.erase(std::min_element(fStretches.begin(), fStretches.end(),
                                              [](const Stretch& a, const Stretch& b) { return a.lastUse < b.lastUse; }));
        fStretches.emplace_back();
        fStretches.back().end = start;
        found = fStretches.end() - 1;
    }
    found->lastUse = ++fUses;
    found->Extend(record, measure, ReadAheadEnd(record, *found, end), SourceFor(record, measure));
    return *found;
}

const PEColumnIndex::Stretch* PEColumnIndex::StretchHolding(SInt32 offset) const {
    for (const Stretch& each : fStretches)
        if (each.Start() <= offset && offset < each.end)
            return &each;
    return nullptr;
}

const PEColumnIndex* PEColumnIndex::SourceFor(const PERec* record, const ColumnMeasure& measure) const {
    const PEColumnIndex& longLines = record->longLineColumns;
    if (&longLines == this || longLines.fStretches.empty() || !SameStops(longLines.fMeasure, measure))
        return nullptr;
    return &longLines;
}

void PEColumnIndex::Prepare(const PERec* record, const ColumnMeasure& measure, SInt32 start, SInt32 end) {
    StretchFor(record, measure, start, end);
}

SInt32 PEColumnIndex::ReadAheadEnd(const PERec* record, const Stretch& stretch, SInt32 end) {
    if (end <= stretch.end)
        return end;
    // A line laid out onwards asks for one span after another: the stretch
    // grows by as much as it has (within bounds and its line) so that most
    // asks find it measured, by batches measured in parallel.
    const SInt32 ahead = std::min(stretch.end - stretch.Start(), kMostReadAhead);
    const SInt32 lineEnd = PEFindLineEnd(end, record);
    return std::max(end, static_cast<SInt32>(std::min<SInt64>(lineEnd, SInt64(stretch.end) + ahead)));
}

SInt32 PEColumnIndex::CountColumns(const PERec* record, const ColumnMeasure& measure, SInt32 start, SInt32 end,
                                   SInt64* column) {
    const Stretch& stretch = StretchFor(record, measure, start, end);
    SInt32 at = start;
    if (at >= end || at < stretch.Start() || at >= stretch.end)
        return CountColumnsOfText(record, at, end, measure, column);
    size_t k = stretch.SegmentAt(at);
    if (at != stretch.starts[k]) {
        // The part of a segment: unit by unit.
        const SInt32 to = std::min(end, stretch.SegmentEnd(k));
        at = CountColumnsOfText(record, at, to, measure, column);
        if (at < to || at == end)
            return at;
        ++k;
    }
    for (; k < stretch.starts.size() && stretch.SegmentEnd(k) <= end; ++k) {
        const Effect& effect = stretch.effects[k];
        if (effect.kind == Effect::kNone)
            break;
        *column += effect.lead;
        if (effect.kind == Effect::kThroughTab)
            *column = NextTabStop(*column, measure) + effect.rest;
        at = stretch.SegmentEnd(k);
    }
    return at < end ? CountColumnsOfText(record, at, end, measure, column) : at;
}

SInt32 PEColumnIndex::AlignedEnd(const PERec* record, const ColumnMeasure& measure, SInt32 start, SInt32 end,
                                 SInt32 minimum) {
    const Stretch& stretch = StretchFor(record, measure, start, end);
    if (end <= stretch.Start() || end >= stretch.end)
        return end;
    const SInt32 boundary = stretch.starts[stretch.SegmentAt(end)];
    return boundary >= start + minimum ? boundary : end;
}

void PEColumnIndex::AdjustForEdit(const PERec* record, SInt32 start, SInt32 oldEnd, SInt32 newLength) {
    // The long lines are counted ahead so that no pane reads them: what an
    // edit touches is counted again however much it is (as much as the
    // edit itself copies).
    const SInt64 mostCountedAgain = fKind == kLongLines ? std::numeric_limits<SInt64>::max() : kMostCountedAgain;
    for (Stretch& stretch : fStretches)
        stretch.AdjustForEdit(record, fMeasure, start, oldEnd, newLength, mostCountedAgain);
    std::erase_if(fStretches, [](const Stretch& each) { return each.starts.empty(); });
}

void PEColumnIndex::Stretch::AdjustForEdit(const PERec* record, const ColumnMeasure& measure, SInt32 start,
                                           SInt32 oldEnd, SInt32 newLength, SInt64 mostCountedAgain) {
    if (starts.empty() || start >= end)
        return;
    const SInt32 delta = newLength - (oldEnd - start);
    if (oldEnd <= Start()) {
        // Wholly before the stretch (an insertion at its start included).
        for (SInt32& each : starts)
            each += delta;
        end += delta;
        return;
    }
    if (start < Start()) {
        TruncateAt(0);
        return;
    }
    const size_t first = SegmentAt(start);
    if (oldEnd > end) {
        TruncateAt(first);
        return;
    }
    const size_t last = SegmentAt(std::max(start, oldEnd - 1));
    const SInt32 from = starts[first], to = SegmentEnd(last) + delta;
    if (to - from > mostCountedAgain) {
        TruncateAt(first);
        return;
    }
    // The touched segments are counted again, the last of them up to twice
    // the usual length.
    std::vector<SInt32> newStarts;
    std::vector<Effect> newEffects;
    for (SInt32 at = from; at < to;) {
        const SInt32 next = to - at < 2 * kSegmentLength ? to : at + kSegmentLength;
        newStarts.push_back(at);
        newEffects.push_back(EffectOf(record, measure, at, next));
        at = next;
    }
    const auto firstAt = static_cast<std::ptrdiff_t>(first), lastAt = static_cast<std::ptrdiff_t>(last) + 1;
    if (newStarts.size() == last + 1 - first) {
        // A key typed keeps the number of segments: they are replaced in
        // place, not moved along with all those after them.
        std::copy(newStarts.begin(), newStarts.end(), starts.begin() + firstAt);
        std::copy(newEffects.begin(), newEffects.end(), effects.begin() + firstAt);
    } else {
        starts.erase(starts.begin() + firstAt, starts.begin() + lastAt);
        effects.erase(effects.begin() + firstAt, effects.begin() + lastAt);
        starts.insert(starts.begin() + firstAt, newStarts.begin(), newStarts.end());
        effects.insert(effects.begin() + firstAt, newEffects.begin(), newEffects.end());
    }
    for (size_t i = first + newStarts.size(); i < starts.size(); ++i)
        starts[i] += delta;
    end += delta;
}
