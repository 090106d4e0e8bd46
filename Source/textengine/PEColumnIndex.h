#pragma once
// Columns of printable ASCII and tabs, as a fixed-pitch font lays them out in
// a long unwrapped line, and PEColumnIndex, which keeps what stretches of a
// text do to the column between layouts.
//
// The index covers stretches of the text (one for each long line laid out
// lately), each cut into segments of about kSegmentLength units. What a
// segment does to a column does not depend on where it stands beyond the tab
// arithmetic: a segment without tabs adds its length; one with tabs adds the
// columns before its first tab, goes to the next tab stop, then adds what
// follows that tab measured from a stop. A segment holding any other unit (a line break, a
// control, anything outside ASCII) has no effect to keep and is counted unit
// by unit. So counting the columns of a long stretch costs a step per
// segment, plus the units of the segments it only partly covers.
//
// An index of laid-out lines belongs to a pane group and is filled in as
// spans ask for it. An index of long lines belongs to a text record: the
// text storage counts the segments of the record's very long lines ahead
// (when it looks for the longest line, before a pane draws them), so that
// a pane group's index takes their effects from it instead of reading the
// line on its first visit. An edit counts again only the segments it
// touches and moves those after it (AdjustForEdit); in an index of laid-out
// lines, an edit touching many segments or reaching outside a stretch drops
// its segments from there on; a change of the tab stops empties the index.
// Nothing here fails: memory aside, every call answers.

#include "CoreFoundation/CFBase.h"

#include <vector>

struct PERec;

namespace pe {

// How runs of printable ASCII and tabs are measured by columns: the advance
// of a column and the columns from one tab stop to the next; no advance when
// the font or the tab width does not allow it (the runs are then shaped).
struct ColumnMeasure {
    double advance = 0;
    SInt64 tabColumns = 0;
    double perTab = 0;      // 1 / tabColumns
    SInt64 powerMask = -1;  // tabColumns - 1 when it is a power of two
};

// The measure of a column `advance` wide, with tab stops every `tabWidth`
// points; no advance when the stops are not a whole number of columns.
ColumnMeasure ColumnMeasureFor(double advance, double tabWidth);
// The column after a tab at `column`.
inline SInt64 NextTabStop(SInt64 column, const ColumnMeasure& measure) {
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
// Counts the columns of the text [start, end) (straight from the gap buffer)
// onto *column, as far as the units are printable ASCII or tabs; answers
// where it stopped.
SInt32 CountColumnsOfText(const PERec* record, SInt32 start, SInt32 end, const ColumnMeasure& measure,
                          SInt64* column);

}  // namespace pe

class PEColumnIndex {
    using ColumnMeasure = pe::ColumnMeasure;

public:
    enum Kind : UInt8 {
        kLaidOutLines,  // a pane group's: the stretches spans asked for lately
        kLongLines,     // a record's: the long lines counted ahead, all kept
    };

    static constexpr SInt32 kSegmentLength = 1024;
    // Stretches kept at most in an index of laid-out lines (the least
    // recently used goes first).
    static constexpr size_t kMostStretches = 16;
    // Lines at least this long are counted ahead into their record's index
    // of long lines: a shorter one is read on its first visit in well under
    // a millisecond.
    static constexpr SInt32 kLongLineLength = SInt32(1) << 20;

    explicit PEColumnIndex(Kind kind = kLaidOutLines) : fKind(kind) {}

    // Counts the segments of [start, end) (a stretch holding start, or
    // ending just before it, is extended to end; or one starts at start).
    // For an index of long lines; a change of the tab stops empties it first.
    void Prepare(const PERec* record, const ColumnMeasure& measure, SInt32 start, SInt32 end);

    // Counts as CountColumnsOfText does, stepping over the whole segments of
    // [start, end) by what they do; the stretch holding start (or ending
    // just before it) is extended to end first, or one is started at start.
    SInt32 CountColumns(const PERec* record, const ColumnMeasure& measure, SInt32 start, SInt32 end,
                        SInt64* column);
    // The last segment boundary in [start + minimum, end] (the stretch
    // extended to end first), or end when there is none: a count that ends
    // there lets the next one start on a boundary.
    SInt32 AlignedEnd(const PERec* record, const ColumnMeasure& measure, SInt32 start, SInt32 end, SInt32 minimum);
    // The text [start, oldEnd) was replaced by newLength units (record holds
    // the new text).
    void AdjustForEdit(const PERec* record, SInt32 start, SInt32 oldEnd, SInt32 newLength);
    void Clear() { fStretches.clear(); }

    size_t StretchCount() const { return fStretches.size(); }
    size_t SegmentCount() const;

private:
    // What a segment does to a column.
    struct Effect {
        enum Kind : UInt8 { kColumns, kThroughTab, kNone };
        Kind kind = kNone;
        SInt32 lead = 0;  // columns before the first tab (all of them for kColumns)
        SInt32 rest = 0;  // columns after the first tab, from its stop
    };

    // The segments of one stretch [Start(), end) of the text.
    struct Stretch {
        std::vector<SInt32> starts;  // the segments' first offsets, ascending
        std::vector<Effect> effects;
        SInt32 end = 0;
        UInt64 lastUse = 0;

        SInt32 Start() const { return starts.empty() ? end : starts.front(); }
        // The segment holding offset (Start() <= offset < end).
        size_t SegmentAt(SInt32 offset) const;
        SInt32 SegmentEnd(size_t index) const { return index + 1 < starts.size() ? starts[index + 1] : end; }
        // Adds whole segments up to `to`, as far as the text goes, taking
        // those the source counted (when given) as they are.
        void Extend(const PERec* record, const ColumnMeasure& measure, SInt32 to, const PEColumnIndex* source);
        // Adds the segments of source's stretch from end on, as far as to
        // (the first of them cut to start at end).
        void TakeFrom(const PERec* record, const ColumnMeasure& measure, SInt32 to, const PEColumnIndex& source);
        // Adds segments measured afresh up to `to`.
        void Measure(const PERec* record, const ColumnMeasure& measure, SInt32 to);
        // Drops the segments from index on.
        void TruncateAt(size_t index);
        // Counts again at most mostCountedAgain units of touched segments
        // (dropping them from there on otherwise).
        void AdjustForEdit(const PERec* record, const ColumnMeasure& measure, SInt32 start, SInt32 oldEnd,
                           SInt32 newLength, SInt64 mostCountedAgain);
    };

    static Effect EffectOf(const PERec* record, const ColumnMeasure& measure, SInt32 from, SInt32 to);
    static Effect EffectOf(const UniChar* p, const UniChar* end, const ColumnMeasure& measure);
    // What first and then second do.
    static Effect Then(const Effect& first, const Effect& second, const ColumnMeasure& measure);
    // The stretch for a count from start to end, extended to end (or further
    // along its line, see ReadAheadEnd).
    Stretch& StretchFor(const PERec* record, const ColumnMeasure& measure, SInt32 start, SInt32 end);
    // Where a stretch asked to reach end is extended to.
    static SInt32 ReadAheadEnd(const PERec* record, const Stretch& stretch, SInt32 end);
    // The stretch holding offset (Start() <= offset < end), or null.
    const Stretch* StretchHolding(SInt32 offset) const;
    // The record's index of long lines when it counted with these tab stops
    // (and is not this one), or null.
    const PEColumnIndex* SourceFor(const PERec* record, const ColumnMeasure& measure) const;
    // A stretch reads ahead at most this many units at a time.
    static constexpr SInt32 kMostReadAhead = SInt32(8) << 20;

    Kind fKind;
    ColumnMeasure fMeasure;
    std::vector<Stretch> fStretches;
    UInt64 fUses = 0;
};
