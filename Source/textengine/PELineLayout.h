#pragma once
// The layout of display lines inside the engine. A display line is cut into
// pieces: runs of text (at most kPieceLength units, kLongLinePieceLength in a
// long line in a fixed-pitch font; cut at tabs and folds),
// tabs and the placeholders of collapsed folds. In a long unwrapped line in
// a fixed-pitch font, a span piece stands for up to kSpanLength units of
// printable ASCII and tabs, measured by counting columns; it is expanded into
// the pieces it stands for only where it is drawn or hit. Pieces are measured from the
// left as far as a caller needs, so a long line costs only what is shown of
// it; the shaped layouts of text pieces are kept only for the pieces last
// drawn or hit. Lines are cached by their start, for one layout generation,
// and the least recently used are dropped.

#include "Graphics/TextLineLayout.h"
#include "textengine/PEViewGroup.h"

#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

namespace pe {

constexpr SInt32 kPieceLength = 2048;
constexpr SInt32 kSpanLength = 4 * kPieceLength;
// Text pieces of a long line in a fixed-pitch font are shorter: they are
// placed by their plain advances, so a piece is shaped only where it is
// drawn or hit, and a key shapes again only the few units of its own piece.
constexpr SInt32 kLongLinePieceLength = 256;
constexpr float kLeftMargin = 5;

struct Piece {
    enum Kind : UInt8 { kText, kTab, kFold, kSpan };
    Kind kind = kText;
    SInt32 start = 0;
    SInt32 end = 0;
    CGFloat x = 0;      // valid for the measured pieces
    CGFloat width = 0;  // valid for the measured pieces
    std::unique_ptr<TextLineLayout> layout;
};

struct LineLayout {
    SInt32 start = 0;     // first unit shown
    SInt32 end = 0;       // end of the visible text (the break, or the soft-wrap point)
    SInt32 next = 0;      // start of the next display line
    CGFloat indent = 0;   // wrap indentation
    bool hardBreak = false;  // ends with a line break
    std::vector<Piece> pieces;  // made from the left as far as needed
    SInt32 builtTo = 0;         // pieces cover [start, builtTo)
    SInt32 foldCursor = 0;      // the first fold not yet passed by the pieces
    size_t measured = 0;        // pieces [0, measured) have their x and width
    std::u16string lastText;    // the text of the piece made last (a text piece)
    size_t drawnFrom = 0;       // the pieces [drawnFrom, drawnTo) were drawn last
    size_t drawnTo = 0;
    UInt32 generation = 0;

    bool IsLong() const { return end - start > kPieceLength; }
    bool Complete() const { return builtTo >= end && measured == pieces.size(); }

    CGFloat MeasuredRight() const { return measured ? pieces[measured - 1].x + pieces[measured - 1].width : indent; }
};

class LineLayoutCache {
public:
    explicit LineLayoutCache(size_t capacity = 512) : fCapacity(capacity) {}
    LineLayout* Find(SInt32 start, UInt32 generation);
    LineLayout* Insert(std::unique_ptr<LineLayout> line);
    // Takes the line starting at start out of the cache (any generation).
    std::unique_ptr<LineLayout> Take(SInt32 start);
    void Clear();

private:
    size_t fCapacity;
    std::list<std::unique_ptr<LineLayout>> fLines;  // most recent first
    std::unordered_map<SInt32, std::list<std::unique_ptr<LineLayout>>::iterator> fIndex;
};

// Text of [start, end) copied out of the gap buffer.
std::u16string TextOf(const PERec* record, SInt32 start, SInt32 end);
// The same into text (its storage reused).
void CopyTextOf(const PERec* record, SInt32 start, SInt32 end, std::u16string& text);
// How many of the measured pieces of line end before offset (pieces lie in
// order, so they are found by halving).
size_t MeasuredPiecesBefore(const LineLayout& line, SInt32 offset);

// The layout of display line `line` of the pane's group (measured up to
// nothing yet); null when the line does not exist.
LineLayout* GetLine(PEView* pane, SInt32 line);
// Makes the next piece of line; false when the pieces reach its end.
bool AppendPiece(PEViewGroup* group, LineLayout* line);
// Measures the pieces of line up to the one holding x (all with x < 0 -> none, huge x -> all).
void MeasureTo(PEView* pane, LineLayout* line, CGFloat x);
// Measures the pieces of line up to the one holding offset.
void MeasureToOffset(PEView* pane, LineLayout* line, SInt32 offset);
// Replaces the (measured) span piece at index by the pieces it stands for,
// measured; answers how many there are.
size_t ExpandSpan(PEView* pane, LineLayout* line, size_t index);
// Expands the span pieces among the measured pieces [from, to); answers the
// new end of the range.
size_t ExpandSpans(PEView* pane, LineLayout* line, size_t from, size_t to);
// The shaped layout of a text piece (made when needed).
TextLineLayout* PieceLayout(PEView* pane, Piece& piece);
// x of offset in line (from the text origin, indentation included).
CGFloat XOfOffset(PEView* pane, LineLayout* line, SInt32 offset);
// The offset nearest x in line; *onFold set when x is on a fold placeholder.
SInt32 OffsetOfX(PEView* pane, LineLayout* line, CGFloat x, bool* leadingEdge, bool* onFold);
CGFloat FoldPlaceholderWidth(PEView* pane);

// Display-line table upkeep.
void Relayout(PEViewGroup* group);
// After [start, oldEnd) became newLength units: re-wraps from the logical line
// of the edit until old and new line starts meet again; false (nothing done)
// when the table must be made afresh.
bool RewrapAfterEdit(PEViewGroup* group, SInt32 start, SInt32 oldEnd, SInt32 newLength);
// An edit at editStart inside a long unwrapped line leaves the pieces before
// it as they were: Salvage takes that line out of the cache (null when there
// is nothing worth keeping) and Restore puts its left part back once the
// table is made again.
std::unique_ptr<LineLayout> SalvageLineBeforeEdit(PEViewGroup* group, SInt32 editStart);
void RestoreSalvagedLine(PEViewGroup* group, std::unique_ptr<LineLayout> line, SInt32 editStart);
// The fold of the group's top level holding offset strictly inside (fs < offset < fe), or -1.
SInt32 FoldHolding(const PEViewGroup* group, SInt32 offset);

// The text origin of the pane in window content coordinates (x of text x 0).
inline CGFloat TextOriginX(const PEView* pane) { return pane->frame.left - pane->hScroll; }
inline CGFloat LineTop(const PEView* pane, SInt32 line) {
    return pane->frame.top + static_cast<CGFloat>(line - pane->topLine) * pane->group->lineHeight;
}

}  // namespace pe

class PELineLayoutCache : public pe::LineLayoutCache {};
