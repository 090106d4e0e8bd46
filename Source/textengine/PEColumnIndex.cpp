#include "textengine/PEColumnIndex.h"

#include <algorithm>
#include <bit>
#include <cmath>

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

SInt64 pe::NextTabStop(SInt64 column, const ColumnMeasure& measure) {
    if (measure.powerMask >= 0)
        return (column | measure.powerMask) + 1;
    SInt64 stops = static_cast<SInt64>(static_cast<double>(column) * measure.perTab);
    // The quotient by multiplication can be one off either way.
    if (stops * measure.tabColumns > column)
        --stops;
    else if ((stops + 1) * measure.tabColumns <= column)
        ++stops;
    return (stops + 1) * measure.tabColumns;
}

namespace {

#if defined(__SSE2__)
// Which of the eight units at p are printable ASCII (all ones in their lane):
// moved so that 0x20...0x7E are the lowest signed values, they are those
// below 0x5F of them.
__m128i PrintableLanes(const UniChar* p) {
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i moved = _mm_add_epi16(units, _mm_set1_epi16(static_cast<short>(0x8000 - 0x20)));
    return _mm_cmplt_epi16(moved, _mm_set1_epi16(static_cast<short>(-0x8000 + 0x5F)));
}

// Which of the 32 units at p are printable ASCII, a bit each.
unsigned PrintableUnits(const UniChar* p) {
    const __m128i a = PrintableLanes(p), b = PrintableLanes(p + 8), c = PrintableLanes(p + 16),
                  d = PrintableLanes(p + 24);
    const unsigned low = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(a, b)));
    const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(c, d)));
    return low | high << 16;
}
#endif

// Counts the columns of [p, end) onto *column, as far as the units are
// printable ASCII or tabs; answers where it stopped.
const UniChar* CountColumns(const UniChar* p, const UniChar* end, const ColumnMeasure& measure, SInt64* column) {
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
            col = NextTabStop(col, measure);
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
            col = NextTabStop(col, measure);
        else
            break;
    }
    *column = col;
    return p;
}

// The first tab of the text [start, end), or end.
SInt32 FirstTabOfText(const PERec* record, SInt32 start, SInt32 end) {
    const UniChar* units = record->text;
    if (start < record->gapStart) {
        const SInt32 to = std::min(end, record->gapStart);
        const UniChar* found = std::find(units + start, units + to, UniChar('\t'));
        if (found != units + to)
            return static_cast<SInt32>(found - units);
        start = to;
    }
    const UniChar* after = units + record->gapLength;
    return static_cast<SInt32>(std::find(after + start, after + std::max(start, end), UniChar('\t')) - after);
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

}  // namespace

void PEColumnIndex::Clear() {
    fStarts.clear();
    fEffects.clear();
    fEnd = 0;
}

PEColumnIndex::Effect PEColumnIndex::EffectOf(const PERec* record, SInt32 from, SInt32 to) const {
    Effect effect;
    const SInt32 tab = FirstTabOfText(record, from, to);
    SInt64 lead = 0;
    if (CountColumnsOfText(record, from, tab, fMeasure, &lead) != tab)
        return effect;
    effect.lead = static_cast<SInt32>(lead);
    if (tab == to) {
        effect.kind = Effect::kColumns;
        return effect;
    }
    SInt64 rest = 0;  // from the tab's stop, which is a multiple of the stops
    if (CountColumnsOfText(record, tab + 1, to, fMeasure, &rest) != to)
        return effect;
    effect.kind = Effect::kThroughTab;
    effect.rest = static_cast<SInt32>(rest);
    return effect;
}

void PEColumnIndex::Summarize(const PERec* record, SInt32 from, SInt32 to, std::vector<SInt32>& starts,
                              std::vector<Effect>& effects) const {
    // Segments of kSegmentLength, the last one up to twice that.
    for (SInt32 at = from; at < to;) {
        const SInt32 next = to - at < 2 * kSegmentLength ? to : at + kSegmentLength;
        starts.push_back(at);
        effects.push_back(EffectOf(record, at, next));
        at = next;
    }
}

void PEColumnIndex::Cover(const PERec* record, const ColumnMeasure& measure, SInt32 start, SInt32 end) {
    if (!SameStops(measure, fMeasure))
        Clear();
    fMeasure = measure;
    if (fStarts.empty() || start < Start() || start > fEnd + kSegmentLength) {
        Clear();
        fEnd = start;
    }
    end = std::min(end, record->textLength);
    if (end <= fEnd)
        return;
    // Whole segments, as far as the text goes.
    const SInt32 wanted = (end - fEnd + kSegmentLength - 1) / kSegmentLength * kSegmentLength;
    const SInt32 to = static_cast<SInt32>(std::min<SInt64>(record->textLength, SInt64(fEnd) + wanted));
    SInt32 at = fEnd;
    for (; to - at >= kSegmentLength; at += kSegmentLength) {
        fStarts.push_back(at);
        fEffects.push_back(EffectOf(record, at, at + kSegmentLength));
    }
    if (at < end) {
        fStarts.push_back(at);
        fEffects.push_back(EffectOf(record, at, to));
        at = to;
    }
    fEnd = at;
}

size_t PEColumnIndex::SegmentAt(SInt32 offset) const {
    return static_cast<size_t>(std::upper_bound(fStarts.begin(), fStarts.end(), offset) - fStarts.begin()) - 1;
}

SInt32 PEColumnIndex::CountColumns(const PERec* record, const ColumnMeasure& measure, SInt32 start, SInt32 end,
                                   SInt64* column) {
    Cover(record, measure, start, end);
    SInt32 at = start;
    if (at >= end || fStarts.empty() || at < Start() || at >= fEnd)
        return CountColumnsOfText(record, at, end, measure, column);
    size_t k = SegmentAt(at);
    if (at != fStarts[k]) {
        // The part of a segment: unit by unit.
        const SInt32 to = std::min(end, SegmentEnd(k));
        at = CountColumnsOfText(record, at, to, measure, column);
        if (at < to || at == end)
            return at;
        ++k;
    }
    for (; k < fStarts.size() && SegmentEnd(k) <= end; ++k) {
        const Effect& effect = fEffects[k];
        if (effect.kind == Effect::kNone)
            break;
        *column += effect.lead;
        if (effect.kind == Effect::kThroughTab)
            *column = NextTabStop(*column, measure) + effect.rest;
        at = SegmentEnd(k);
    }
    return at < end ? CountColumnsOfText(record, at, end, measure, column) : at;
}

SInt32 PEColumnIndex::AlignedEnd(const PERec* record, const ColumnMeasure& measure, SInt32 start, SInt32 end,
                                 SInt32 minimum) {
    Cover(record, measure, start, end);
    if (fStarts.empty() || end <= Start() || end > fEnd)
        return end;
    if (end == fEnd)
        return end;
    const SInt32 boundary = fStarts[SegmentAt(end)];
    return boundary >= start + minimum ? boundary : end;
}

void PEColumnIndex::TruncateAt(size_t index) {
    if (index >= fStarts.size())
        return;
    fEnd = fStarts[index];
    fStarts.resize(index);
    fEffects.resize(index);
}

void PEColumnIndex::AdjustForEdit(const PERec* record, SInt32 start, SInt32 oldEnd, SInt32 newLength) {
    if (fStarts.empty() || start >= fEnd)
        return;
    const SInt32 delta = newLength - (oldEnd - start);
    if (oldEnd <= Start()) {
        // Wholly before the stretch (an insertion at its start included).
        for (SInt32& each : fStarts)
            each += delta;
        fEnd += delta;
        return;
    }
    if (start < Start()) {
        Clear();
        return;
    }
    const size_t first = SegmentAt(start);
    if (oldEnd > fEnd) {
        TruncateAt(first);
        return;
    }
    const size_t last = SegmentAt(std::max(start, oldEnd - 1));
    const SInt32 from = fStarts[first], to = SegmentEnd(last) + delta;
    if (to - from > kMostCountedAgain) {
        TruncateAt(first);
        return;
    }
    std::vector<SInt32> starts;
    std::vector<Effect> effects;
    Summarize(record, from, to, starts, effects);
    const auto firstAt = static_cast<std::ptrdiff_t>(first), lastAt = static_cast<std::ptrdiff_t>(last) + 1;
    fStarts.erase(fStarts.begin() + firstAt, fStarts.begin() + lastAt);
    fEffects.erase(fEffects.begin() + firstAt, fEffects.begin() + lastAt);
    fStarts.insert(fStarts.begin() + firstAt, starts.begin(), starts.end());
    fEffects.insert(fEffects.begin() + firstAt, effects.begin(), effects.end());
    for (size_t i = first + starts.size(); i < fStarts.size(); ++i)
        fStarts[i] += delta;
    fEnd += delta;
}
