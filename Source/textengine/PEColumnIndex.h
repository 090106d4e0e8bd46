#pragma once
// Columns of printable ASCII and tabs, as a fixed-pitch font lays them out in
// a long unwrapped line, and PEColumnIndex, which keeps what stretches of a
// text do to the column between layouts.
//
// The index covers one stretch [Start(), End()) of the text, cut into
// segments of about kSegmentLength units. What a segment does to a column
// does not depend on where it stands beyond the tab arithmetic: a segment
// without tabs adds its length; one with tabs adds the columns before its
// first tab, goes to the next tab stop, then adds what follows that tab
// measured from a stop. A segment holding any other unit (a line break, a
// control, anything outside ASCII) has no effect to keep and is counted unit
// by unit. So counting the columns of a long stretch costs a step per
// segment, plus the units of the segments it only partly covers.
//
// The index belongs to a pane group and is filled in as spans ask for it.
// An edit counts again only the segments it touches and moves those after
// it (AdjustForEdit); an edit reaching outside the stretch drops the
// segments from there on; a change of the tab stops empties the index.
// Nothing here fails: memory aside, every call answers.

#include "textengine/PERec.h"

#include <vector>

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
SInt64 NextTabStop(SInt64 column, const ColumnMeasure& measure);
// Counts the columns of the text [start, end) (straight from the gap buffer)
// onto *column, as far as the units are printable ASCII or tabs; answers
// where it stopped.
SInt32 CountColumnsOfText(const PERec* record, SInt32 start, SInt32 end, const ColumnMeasure& measure,
                          SInt64* column);

}  // namespace pe

class PEColumnIndex {
    using ColumnMeasure = pe::ColumnMeasure;


public:
    static constexpr SInt32 kSegmentLength = 1024;

    // Counts as CountColumnsOfText does, stepping over the whole segments of
    // [start, end) by what they do; the index is extended to end first, or
    // started afresh at start when start is outside it.
    SInt32 CountColumns(const PERec* record, const ColumnMeasure& measure, SInt32 start, SInt32 end,
                        SInt64* column);
    // The last segment boundary in [start + minimum, end] (the index
    // extended to end first), or end when there is none: a stretch that ends
    // there lets the next one start on a boundary.
    SInt32 AlignedEnd(const PERec* record, const ColumnMeasure& measure, SInt32 start, SInt32 end, SInt32 minimum);
    // The text [start, oldEnd) was replaced by newLength units (record holds
    // the new text).
    void AdjustForEdit(const PERec* record, SInt32 start, SInt32 oldEnd, SInt32 newLength);
    void Clear();

    SInt32 Start() const { return fStarts.empty() ? fEnd : fStarts.front(); }
    SInt32 End() const { return fEnd; }
    size_t SegmentCount() const { return fStarts.size(); }

private:
    // What a segment does to a column.
    struct Effect {
        enum Kind : UInt8 { kColumns, kThroughTab, kNone };
        Kind kind = kNone;
        SInt32 lead = 0;  // columns before the first tab (all of them for kColumns)
        SInt32 rest = 0;  // columns after the first tab, from its stop
    };

    // Makes the index cover [start, end) of the text, as far as the text goes.
    void Cover(const PERec* record, const ColumnMeasure& measure, SInt32 start, SInt32 end);
    // Appends the segments of [from, to) to starts and effects.
    void Summarize(const PERec* record, SInt32 from, SInt32 to, std::vector<SInt32>& starts,
                   std::vector<Effect>& effects) const;
    Effect EffectOf(const PERec* record, SInt32 from, SInt32 to) const;
    // The segment holding offset (Start() <= offset < End()).
    size_t SegmentAt(SInt32 offset) const;
    SInt32 SegmentEnd(size_t index) const { return index + 1 < fStarts.size() ? fStarts[index + 1] : fEnd; }
    // Drops the segments from index on.
    void TruncateAt(size_t index);

    ColumnMeasure fMeasure;
    std::vector<SInt32> fStarts;  // the segments' first offsets, ascending
    std::vector<Effect> fEffects;
    SInt32 fEnd = 0;
};
