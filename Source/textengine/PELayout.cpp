/*
 * Turns a record's text and its group's collapsed folds into display lines, and converts between
 * offsets, x positions and line numbers. Unwrapped groups derive line numbers from hard lines less
 * the hidden ones counted in hiddenBefore, while wrapped groups keep the lineStarts and
 * lineIndents tables. Relayout rebuilds this state and raises layoutGeneration, which makes cached
 * lines stale. GetLine hands out cached lines whose pieces are made and measured from the left
 * only as far as a caller needs. Changes to folds end in FoldsChanged; after a text edit,
 * RewrapAfterEdit or the salvage functions can keep part of the earlier work.
 */
#include "textengine/PELineLayout.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

using namespace pe;

// ---------------------------------------------------------------------------
// Cache

LineLayout* LineLayoutCache::Find(SInt32 start, UInt32 generation) {
    auto found = fIndex.find(start);
    if (found == fIndex.end())
        return nullptr;
    // A line from an earlier layout is dropped as soon as it is met, so a caller cannot get pieces
    // that describe old text.
    if ((*found->second)->generation != generation) {
        fLines.erase(found->second);
        fIndex.erase(found);
        return nullptr;
    }
    // The list runs from most to least recently used. Splicing moves the node without invalidating
    // its iterator, so the index entry stays right.
    fLines.splice(fLines.begin(), fLines, found->second);
    return fLines.front().get();
}

// The cache owns the line. The returned pointer holds only until the line is replaced, taken out,
// pushed out by newer lines or cleared.
LineLayout* LineLayoutCache::Insert(std::unique_ptr<LineLayout> line) {
    SInt32 start = line->start;
    if (auto found = fIndex.find(start); found != fIndex.end()) {
        fLines.erase(found->second);
        fIndex.erase(found);
    }
    fLines.push_front(std::move(line));
    fIndex[start] = fLines.begin();
    // The index entry goes first, because its key is read from the line that pop_back destroys.
    while (fLines.size() > fCapacity) {
        fIndex.erase(fLines.back()->start);
        fLines.pop_back();
    }
    return fLines.front().get();
}

// Hands ownership to the caller without looking at the generation, so callers have to compare it
// themselves.
std::unique_ptr<LineLayout> LineLayoutCache::Take(SInt32 start) {
    auto found = fIndex.find(start);
    if (found == fIndex.end())
        return nullptr;
    std::unique_ptr<LineLayout> line = std::move(*found->second);
    fLines.erase(found->second);
    fIndex.erase(found);
    return line;
}

void LineLayoutCache::Clear() {
    fLines.clear();
    fIndex.clear();
}

std::u16string pe::TextOf(const PERec* record, SInt32 start, SInt32 end) {
    std::u16string text;
    CopyTextOf(record, start, end, text);
    return text;
}

void pe::CopyTextOf(const PERec* record, SInt32 start, SInt32 end, std::u16string& text) {
    text.clear();
    if (!record || !record->text)
        return;
    // Out-of-range offsets are clamped and an empty or reversed range gives an empty string, so
    // callers need not check first.
    start = std::max<SInt32>(start, 0);
    end = std::min(end, record->textLength);
    if (end <= start)
        return;
    // Straight from the gap buffer: the part before the gap, then the part after it.
    const auto* units = reinterpret_cast<const char16_t*>(record->text);
    text.reserve(static_cast<size_t>(end - start));
    // With gapStart 5 and gapLength 10, the range 3 to 8 takes units 3 and 4 from before the gap,
    // then three units starting at index 15, which is offset 5 moved past the gap.
    if (start < record->gapStart)
        text.append(units + start, static_cast<size_t>(std::min(end, record->gapStart) - start));
    if (end > record->gapStart) {
        SInt32 from = std::max(start, record->gapStart);
        text.append(units + from + record->gapLength, static_cast<size_t>(end - from));
    }
}

// ---------------------------------------------------------------------------
// Folds of the group (top level only: it holds the outermost collapsed ranges)

namespace {

// The answer depends on hasCollapsedFolds, which the layout sets, and not on the list alone. A
// first fold added to the list stays unseen here until Relayout has run.
SInt32 FoldCount(const PEViewGroup* group) { return group->hasCollapsedFolds ? group->collapsedFolds.Count() : 0; }

Range FoldAt(const PEViewGroup* group, SInt32 index) {
    Range r{0, 0};
    group->collapsedFolds.GetRange(index, &r.start, &r.end);
    return r;
}

// The first fold whose end is after offset.
SInt32 FirstFoldEndingAfter(const PEViewGroup* group, SInt32 offset) {
    // The binary search relies on folds lying in order without overlap. With folds 5 to 10 and 20
    // to 30, offset 9 gives 0, offset 10 gives 1, and offset 30 gives 2, the count, meaning none.
    SInt32 low = 0, high = FoldCount(group);
    while (low < high) {
        SInt32 mid = (low + high) / 2;
        if (FoldAt(group, mid).end <= offset)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

// Hidden hard-line starts of a fold: those in (start, end].
SInt32 HiddenLinesOf(const PERec* record, Range fold) {
    return PEGetHardLineOfOffset(record, fold.end) - PEGetHardLineOfOffset(record, fold.start);
}

SInt32 TextLength(const PEViewGroup* group) { return PEGetTextLength(group->record); }

// The end of the logical line starting at the visible line start s: the
// break that no collapsed fold covers, or the text end.
SInt32 LogicalLineEnd(const PEViewGroup* group, SInt32 s) {
    SInt32 end = PEFindLineEnd(s, group->record);
    // A fold over the break joins the following line to this one. With breaks at 5 and 12 and a
    // fold from 3 to 8, the end moves from 5 to 12; a fold lying wholly before the break changes
    // nothing.
    for (SInt32 k = FirstFoldEndingAfter(group, s); k < FoldCount(group); ++k) {
        Range fold = FoldAt(group, k);
        if (fold.start > end)
            break;
        if (fold.end > end)
            end = PEFindLineEnd(fold.end, group->record);
    }
    return end;
}

// The start of the visible line holding pos.
SInt32 VisibleLineStartOf(const PEViewGroup* group, SInt32 pos) {
    // An offset hidden in a fold is drawn at the fold's start, so the search begins there.
    SInt32 k = FoldHolding(group, pos);
    if (k >= 0)
        pos = FoldAt(group, k).start;
    // A line start may itself be hidden by a fold beginning on an earlier line, which sends the
    // search back to that fold's start. With a break at 5 and a fold from 3 to 6, offset 8 first
    // finds 6, then goes to 3 and ends at 0. The guard bounds the passes by the number of folds.
    for (int guard = 0; guard <= FoldCount(group) + 1; ++guard) {
        SInt32 s = PEFindLineStart(pos, group->record);
        SInt32 f = FirstFoldEndingAfter(group, s - 1);  // first fold with end >= s
        if (f < FoldCount(group)) {
            Range fold = FoldAt(group, f);
            if (fold.start < s && fold.end >= s) {
                pos = fold.start;
                continue;
            }
        }
        return s;
    }
    return PEFindLineStart(pos, group->record);
}

bool IsBreakUnit(const PEViewGroup* group, UniChar c) { return PEIsLineBreak(c, group->record->formFeedBreaks); }

}  // namespace

SInt32 pe::FoldHolding(const PEViewGroup* group, SInt32 offset) {
    // Both edges count as outside, so a caret can stand there: for a fold from 5 to 10, offsets 6
    // to 9 are held, while 5 and 10 give -1.
    SInt32 k = FirstFoldEndingAfter(group, offset);
    if (k < FoldCount(group)) {
        Range fold = FoldAt(group, k);
        if (fold.start < offset && offset < fold.end)
            return k;
    }
    return -1;
}

// ---------------------------------------------------------------------------
// Display-line table

namespace {

SInt32 HardLineCount(const PEViewGroup* group) { return PECountHardLines(group->record); }

// Mode 3: display line -> hard line.
SInt32 HardLineOfDisplayLine(const PEViewGroup* group, SInt32 line) {
    // hiddenBefore has one entry more than there are folds, and entry k is the number of lines
    // hidden by the first k folds. The search finds how many folds lie before the display line and
    // adds their hidden lines back.
    const auto& hidden = group->hiddenBefore;
    SInt32 folds = static_cast<SInt32>(hidden.size()) - 1;
    // D(k): the display line of the first hard line after fold k - 1.
    auto D = [&](SInt32 k) {
        if (k == 0)
            return SInt32(0);
        Range fold = FoldAt(group, k - 1);
        return PEGetHardLineOfOffset(group->record, fold.end) + 1 - hidden[static_cast<size_t>(k)];
    };
    SInt32 low = 0, high = folds;
    while (low < high) {
        // Rounding up is needed because low is set to mid; rounding down would repeat forever once
        // high is low + 1.
        SInt32 mid = (low + high + 1) / 2;
        if (D(mid) <= line)
            low = mid;
        else
            high = mid - 1;
    }
    return line + hidden[static_cast<size_t>(low)];
}

SInt32 DisplayLineOfVisibleStart(const PEViewGroup* group, SInt32 start) {
    SInt32 hard = PEGetHardLineOfOffset(group->record, start);
    if (group->hiddenBefore.empty())
        return hard;
    SInt32 k = FirstFoldEndingAfter(group, start - 1);  // folds with end < start come before
    return hard - group->hiddenBefore[static_cast<size_t>(k)];
}

// Continuation indentation of a logical line starting at s.
CGFloat ContinuationIndent(PEViewGroup* group, SInt32 s, SInt32 end, CGFloat limit) {
    CGFloat indent = 0;
    if (group->indentLikeFirstLine) {
        // Leading white space is counted in columns, and a tab fills up to the next stop: with
        // tabChars 4, a space and a tab make 1 + 3 = 4 columns.
        SInt32 columns = 0;
        for (SInt32 i = s; i < end; ++i) {
            UniChar c = PEGetCharacter(group->record, i);
            if (c == ' ')
                ++columns;
            else if (c == '\t')
                columns += group->tabChars - columns % std::max<SInt16>(group->tabChars, 1);
            else
                break;
        }
        indent = columns * group->spaceWidth;
    }
    indent += group->wrapExtraChars * group->spaceWidth;
    // An indent over half the limit is dropped, so that continuation lines of deeply indented text
    // keep room for their words.
    if (indent > limit / 2)
        indent = 0;
    // The bound keeps the value within the SInt16 entries of lineIndents.
    return std::min<CGFloat>(indent, 32000);
}

CGFloat WrapLimit(PEViewGroup* group) {
    if (group->wrapMode == kPEWrapToCharacters)
        return std::max<CGFloat>(group->wrapChars, 1) * std::max<CGFloat>(group->spaceWidth, 1);
    // The group has a single table of wrapped lines, so one pane decides the width for all: the
    // active one, or else the first.
    PEView* pane = group->activePane ? group->activePane : (group->panes.empty() ? nullptr : group->panes[0]);
    CGFloat width = pane ? pane->frame.right - pane->frame.left - 2 * kLeftMargin : 0;
    // However narrow the pane, room for four spaces is kept; with a space width of 7 the limit is
    // at least 28.
    return std::max<CGFloat>(width, std::max<CGFloat>(group->spaceWidth, 1) * 4);
}

// 0x3000 is the ideographic space, which makes it a place to break as well.
bool IsSpace(UniChar c) { return c == ' ' || c == '\t' || c == 0x3000; }

bool Unwrapped(const PEViewGroup* group) { return group->wrapMode == kPEWrapNone || group->wrapMode == kPEWrapFolded; }

ColumnMeasure ColumnMeasureOf(const PEViewGroup* group) {
    // Counting columns needs a uniform advance and a line that is not wrapped. Otherwise the empty
    // measure makes AppendSpan refuse.
    if (!group->fixedPitch || !group->lineFont || !Unwrapped(group))
        return {};
    return ColumnMeasureFor(group->lineFont->UniformASCIIAdvance(), group->tabWidth);
}

}  // namespace

// The pieces of a display line [start, end) (no breaks inside), from the left.
static void ResetPieces(PEViewGroup* group, LineLayout* line) {
    line->pieces.clear();
    // measured counts the pieces at the front that have an x and a width, builtTo is where the
    // next piece begins, and foldCursor is the first fold that can still matter from there on. The
    // three have to be reset together.
    line->measured = 0;
    line->builtTo = line->start;
    line->foldCursor = FirstFoldEndingAfter(group, line->start);
}

namespace {

// How far from a whole column a span may start, in columns.
constexpr double kWholeColumnTolerance = 1e-3;

// How far span pieces may reach: a span ends by offset `end` and left of x
// `right`, so that what a caller measures to is made of real pieces.
struct SpanLimit {
    SInt32 end = 0;
    CGFloat right = 0;
};

}  // namespace

// A span piece from pos (where the measured pieces end) up to stop, when
// the units there are printable ASCII and tabs for long enough to be worth
// one and it ends within the limit.
static bool AppendSpan(PEViewGroup* group, LineLayout* line, SInt32 pos, SInt32 stop, const SpanLimit& limit) {
    stop = std::min(stop, limit.end);
    // The span takes its x from the right edge of the measured pieces, so no unmeasured piece may
    // stand before it. A short stretch is left to ordinary pieces.
    if (!line->IsLong() || line->measured != line->pieces.size() || stop - pos < 2 * kPieceLength)
        return false;
    const ColumnMeasure measure = ColumnMeasureOf(group);
    if (measure.advance <= 0)
        return false;
    // The span starts on a whole column (nothing before it was wider). The
    // sums of advances are far more exact than a thousandth of a column even
    // millions of columns in; a tolerance growing with the column would let a
    // span start beside a wide character's edge and shift what follows.
    const CGFloat x = line->MeasuredRight();
    // With an advance of 7.2, a distance of 720.001 is 100.0001 columns and passes as column 100;
    // 723.6 is column 100.5 and is refused.
    const double columns = (x - line->indent) / measure.advance;
    SInt64 column = std::llround(columns);
    if (std::abs(columns - static_cast<double>(column)) > kWholeColumnTolerance)
        return false;
    const SInt64 first = column;
    // Ending on a boundary of the column index lets the next span start on
    // one, so that both are counted by whole segments.
    PEColumnIndex& index = group->columnIndex;
    const SInt32 to = index.AlignedEnd(group->record, measure, pos, std::min(stop, pos + kSpanLength), kPieceLength);
    // Counting can stop before `to`, so the length is checked again below against what was really
    // covered. column goes in as the starting column, which tab stops depend on, and comes out as
    // the final one.
    const SInt32 end = index.CountColumns(group->record, measure, pos, to, &column);
    const CGFloat width = static_cast<double>(column - first) * measure.advance;
    // Refusing a span that would pass the right limit makes the caller fall back to real pieces,
    // in which a position can be looked up.
    if (end - pos < kPieceLength || x + width > limit.right)
        return false;
    Piece piece;
    piece.kind = Piece::kSpan;
    piece.start = pos;
    piece.end = end;
    piece.x = x;
    piece.width = width;
    line->pieces.push_back(std::move(piece));
    line->builtTo = end;
    return true;
}

// Makes the next piece of line, ending by `limitEnd`; spans only within
// `spans` (none when null).
static bool AppendPieceBefore(PEViewGroup* group, LineLayout* line, SInt32 limitEnd, const SpanLimit* spans) {
    SInt32 pos = line->builtTo;
    if (pos >= limitEnd)
        return false;
    // The cursor is held by reference and moves on as folds are used up, so building a line from
    // left to right needs no new search for each piece.
    SInt32& k = line->foldCursor;
    Piece piece;
    if (k < FoldCount(group)) {
        Range fold = FoldAt(group, k);
        // A fold becomes one piece with its full extent, even where it reaches past limitEnd,
        // because it is drawn as one placeholder.
        if (fold.start <= pos && fold.end > pos) {
            piece.kind = Piece::kFold;
            piece.start = fold.start;
            piece.end = fold.end;
            line->pieces.push_back(std::move(piece));
            line->builtTo = fold.end;
            ++k;
            return true;
        }
    }
    // Text and spans stop where the next fold starts, so a piece does not mix shown and hidden
    // units.
    SInt32 stop = limitEnd;
    if (k < FoldCount(group))
        stop = std::min(stop, std::max(pos, FoldAt(group, k).start));
    if (spans && AppendSpan(group, line, pos, stop, *spans))
        return true;
    if (PEGetCharacter(group->record, pos) == '\t') {
        piece.kind = Piece::kTab;
        piece.start = pos;
        piece.end = pos + 1;
        line->pieces.push_back(std::move(piece));
        line->builtTo = pos + 1;
        return true;
    }
    // The run up to the next tab, fold or line end, at most a piece's length.
    const SInt32 longest = line->IsLong() && group->fixedPitch ? kLongLinePieceLength : kPieceLength;
    SInt32 limit = std::min(stop, pos + longest);
    std::u16string& text = line->lastText;
    CopyTextOf(group->record, pos, limit, text);  // into the string's own storage, kept from piece to piece
    // The unit at pos is not a tab, that case having returned above, so the run has at least one
    // unit.
    size_t tab = text.find(u'\t');
    SInt32 runEnd = tab == std::u16string::npos ? limit : pos + static_cast<SInt32>(tab);
    if (runEnd == limit && limit < stop) {
        // A long run: cut after a space when one is near, never inside a surrogate pair.
        SInt32 cut = runEnd;
        // Only the last 64 units are searched. For a run of 200 units with a space at index 190
        // the cut is 191, which keeps the space with the text before it.
        for (SInt32 i = runEnd; i > runEnd - 64 && i > pos + 1; --i)
            if (IsSpace(text[static_cast<size_t>(i - 1 - pos)])) {
                cut = i;
                break;
            }
        UniChar before = text[static_cast<size_t>(cut - 1 - pos)];
        // A cut right after a high surrogate moves back by one, so both halves go to the next
        // piece; the first condition keeps this piece from becoming empty.
        if (cut - 1 > pos && before >= 0xD800 && before <= 0xDBFF)
            --cut;
        runEnd = cut;
    }
    // Trimmed to exactly the piece, lastText can be reused by MeasurePiece, which recognises it by
    // its length.
    text.resize(static_cast<size_t>(runEnd - pos));
    piece.kind = Piece::kText;
    piece.start = pos;
    piece.end = runEnd;
    line->pieces.push_back(std::move(piece));
    line->builtTo = runEnd;
    return true;
}

// Makes ordinary pieces only, no spans, and leaves them unmeasured. False means the line is
// complete.
bool pe::AppendPiece(PEViewGroup* group, LineLayout* line) { return AppendPieceBefore(group, line, line->end, nullptr); }

TextLineLayout* pe::PieceLayout(PEView* pane, Piece& piece) {
    if (piece.kind != Piece::kText)
        return nullptr;
    // The typeset text is made on first use and then belongs to the piece, so the returned pointer
    // ends when the piece is moved out, reset or erased with its line.
    if (!piece.layout) {
        PEViewGroup* group = pane->group;
        std::u16string text = TextOf(group->record, piece.start, piece.end);
        piece.layout = std::make_unique<TextLineLayout>(*group->lineFont, reinterpret_cast<const UniChar*>(text.data()),
                                                        static_cast<SInt32>(text.size()), group->tabWidth);
    }
    return piece.layout.get();
}

CGFloat pe::FoldPlaceholderWidth(PEView* pane) {
    PEViewGroup* group = pane->group;
    static const UniChar kEllipsis = 0x2026;
    CGFloat base = group->lineFont ? group->lineFont->AdvanceOf(&kEllipsis, 1) : 0;
    // The default is an ellipsis plus one and a half line heights: an advance of 10 and a height
    // of 16 give 34. A hook's width is used only if the hook returns true with a positive value.
    float width = static_cast<float>(base + 1.5 * group->lineHeight);
    if (auto hook = group->record->views.hooks.measureFoldPlaceholder) {
        float hooked = width;
        if (hook(pane, false, nullptr, &hooked) && hooked > 0)
            width = hooked;
    }
    return width;
}

static void MeasurePiece(PEView* pane, LineLayout* line, size_t index) {
    Piece& piece = line->pieces[index];
    // Pieces must be measured in order, since each takes its x from the right edge of the one
    // before. The first starts at the line's indent.
    piece.x = index == 0 ? line->indent : line->pieces[index - 1].x + line->pieces[index - 1].width;
    PEViewGroup* group = pane->group;
    switch (piece.kind) {
        case Piece::kText: {
            if (line->IsLong() && !piece.layout && group->fixedPitch) {
                // Pieces of a long line are placed by their plain advances.
                bool fresh = index + 1 == line->pieces.size() &&
                             static_cast<SInt32>(line->lastText.size()) == piece.end - piece.start;
                // lastText belongs to the piece made last. An older piece, such as one whose line
                // has grown since, has its units read from the record again.
                std::u16string copy = fresh ? std::u16string() : TextOf(group->record, piece.start, piece.end);
                const std::u16string& text = fresh ? line->lastText : copy;
                CGFloat width = group->lineFont->PlainAdvanceOf(reinterpret_cast<const UniChar*>(text.data()),
                                                                static_cast<SInt32>(text.size()));
                // A negative width means that the plain advances do not apply to this text, and
                // the full layout below measures it instead.
                if (width >= 0) {
                    piece.width = width;
                    break;
                }
            }
            // A layout that existed before measuring is kept even in a long line, since only one
            // made here for its width is thrown away.
            bool keep = piece.layout != nullptr;
            piece.width = PieceLayout(pane, piece)->GetWidth();
            if (!keep && line->IsLong())
                piece.layout.reset();  // long lines keep only what is drawn
            break;
        }
        case Piece::kTab: {
            CGFloat tab = std::max<CGFloat>(group->tabWidth, 1);
            // Tab stops count from the indent. With a tab width of 28, a tab at 30 runs to 56 and
            // is 26 wide; one at 27.5 would be only 0.5 wide, so it goes on to 56 as well, 28.5
            // wide.
            CGFloat rel = piece.x - line->indent;
            // The small addition keeps a position that rounding left just short of a stop from
            // being taken as before it.
            CGFloat next = (std::floor(rel / tab + 1e-6) + 1) * tab;
            if (next - rel < 1)
                next += tab;  // a tab is never narrower than a point
            piece.width = next - rel;
            break;
        }
        case Piece::kFold:
            piece.width = FoldPlaceholderWidth(pane);
            break;
        case Piece::kSpan:
            break;  // measured when it was made
    }
    line->measured = index + 1;
}

// Replaces one measured span by the ordinary pieces it stands for and returns their number. Later
// pieces move up by that number less one, and references or iterators into pieces no longer hold.
size_t pe::ExpandSpan(PEView* pane, LineLayout* line, size_t index) {
    PEViewGroup* group = pane->group;
    const SInt32 spanStart = line->pieces[index].start, spanEnd = line->pieces[index].end;
    // The pieces after the span wait aside while its own are made.
    std::vector<Piece> after(std::make_move_iterator(line->pieces.begin() + static_cast<std::ptrdiff_t>(index) + 1),
                             std::make_move_iterator(line->pieces.end()));
    // The subtraction is unsigned, so the span itself has to be among the measured pieces.
    const size_t measuredAfter = line->measured - index - 1;
    const SInt32 builtTo = line->builtTo, foldCursor = line->foldCursor;
    line->pieces.resize(index);
    line->measured = index;
    line->builtTo = spanStart;
    // The building state is moved back to the span's start, and put back below once the new pieces
    // are in place.
    line->foldCursor = FirstFoldEndingAfter(group, spanStart);
    // The null limit forbids spans, so the loop cannot make the same span again. Pieces after the
    // span are not measured anew but keep their x.
    while (AppendPieceBefore(group, line, spanEnd, nullptr))
        MeasurePiece(pane, line, line->measured);
    const size_t count = line->pieces.size() - index;
    line->pieces.insert(line->pieces.end(), std::make_move_iterator(after.begin()), std::make_move_iterator(after.end()));
    line->measured += measuredAfter;
    line->builtTo = builtTo;
    // With the span at index 2 replaced by five pieces, a drawnFrom of 4 becomes 8, while indexes
    // up to 2 stay as they are.
    line->foldCursor = foldCursor;
    // The pieces drawn last moved along with the rest.
    if (line->drawnFrom > index)
        line->drawnFrom += count - 1;
    if (line->drawnTo > index)
        line->drawnTo += count - 1;
    return count;
}

size_t pe::ExpandSpans(PEView* pane, LineLayout* line, size_t from, size_t to) {
    // Going backwards keeps the indexes still to be visited valid, since an expansion moves only
    // what follows it. The grown end is returned for the caller's next loop.
    for (size_t i = to; i-- > from;)
        if (line->pieces[i].kind == Piece::kSpan)
            to += ExpandSpan(pane, line, i) - 1;
    return to;
}

// Measures the next piece (making it first, a span only within `spans`);
// false at the line's end.
static bool MeasureNext(PEView* pane, LineLayout* line, const SpanLimit* spans = nullptr) {
    if (line->measured == line->pieces.size() && !AppendPieceBefore(pane->group, line, line->end, spans))
        return false;
    // A piece already made by AppendPiece but not yet measured is taken first, before new ones are
    // built.
    MeasurePiece(pane, line, line->measured);
    return true;
}

void pe::MeasureTo(PEView* pane, LineLayout* line, CGFloat x) {
    // Spans have to end at or left of x, so the piece that x falls into is normally a real one.
    // Measuring goes on until the right edge lies beyond x or the line ends.
    const SpanLimit spans{line->end, x};
    while ((line->measured == 0 || line->MeasuredRight() <= x) && MeasureNext(pane, line, &spans)) {
    }
}

void pe::MeasureToOffset(PEView* pane, LineLayout* line, SInt32 offset) {
    // A span may end at offset but not beyond it, and the width is unlimited. The loop wants a
    // piece ending after offset, because an offset on a boundary belongs to the piece on its
    // right.
    const SpanLimit spans{offset, std::numeric_limits<CGFloat>::infinity()};
    while ((line->measured == 0 || line->pieces[line->measured - 1].end <= offset) && MeasureNext(pane, line, &spans)) {
    }
}

CGFloat pe::XOfOffset(PEView* pane, LineLayout* line, SInt32 offset) {
    if (offset <= line->start || line->end <= line->start)
        return line->indent;
    MeasureToOffset(pane, line, offset);
    // The first measured piece ending after offset; at the end of a complete
    // line, the last piece.
    size_t i = MeasuredPiecesBefore(*line, offset + 1);
    if (i == line->measured) {
        // No piece ends after offset. At the end of a complete line the last piece answers,
        // through its own layout if it is text; in other cases the measured right edge is used.
        if (i == 0 || !line->Complete() || offset != line->pieces[i - 1].end)
            return line->MeasuredRight();
        --i;
    }
    if (const Piece& span = line->pieces[i]; span.kind == Piece::kSpan && offset > span.start && offset < span.end) {
        // A span made by an earlier call for a point further right may cover this offset, and it
        // has no positions inside it.
        ExpandSpan(pane, line, i);  // offset is inside one of the pieces it stood for
        i = MeasuredPiecesBefore(*line, offset + 1);
    }
    Piece& piece = line->pieces[i];
    if (offset <= piece.start)
        return piece.x;
    if (piece.kind == Piece::kText)
        return piece.x + PieceLayout(pane, piece)->GetOffsetForIndex(offset - piece.start);
    // An offset hidden inside a fold gives the placeholder's left edge, and one at its end gives
    // the right edge.
    return offset >= piece.end ? piece.x + piece.width : piece.x;
}

size_t pe::MeasuredPiecesBefore(const LineLayout& line, SInt32 offset) {
    // Pieces lie in text order, so their ends ascend and the boundary can be found by halving; a
    // long line may have a great many pieces.
    const auto first = line.pieces.begin();
    const auto last = first + static_cast<std::ptrdiff_t>(line.measured);
    return static_cast<size_t>(
        std::partition_point(first, last, [offset](const Piece& piece) { return piece.end < offset; }) - first);
}

// The first measured piece reaching past x (pieces lie left to right), or
// the end of the measured pieces.
static std::vector<Piece>::iterator PieceHoldingX(LineLayout& line, CGFloat x) {
    const auto first = line.pieces.begin(), last = first + static_cast<std::ptrdiff_t>(line.measured);
    // The right edge is not part of a piece, so an x exactly between two pieces belongs to the one
    // on the right.
    return std::partition_point(first, last, [x](const Piece& p) { return x >= p.x + p.width; });
}

SInt32 pe::OffsetOfX(PEView* pane, LineLayout* line, CGFloat x, bool* leadingEdge, bool* onFold) {
    // Both outputs get their defaults first, because the early returns below leave them as they
    // are.
    if (onFold)
        *onFold = false;
    if (leadingEdge)
        *leadingEdge = true;
    if (line->end <= line->start || x <= line->indent)
        return line->start;
    MeasureTo(pane, line, x);
    auto holding = PieceHoldingX(*line, x);
    // Spans left by measuring further right can hold x. Expanding one invalidates the iterator, so
    // the piece is looked up again.
    if (holding != line->pieces.begin() + static_cast<std::ptrdiff_t>(line->measured) && holding->kind == Piece::kSpan) {
        ExpandSpan(pane, line, static_cast<size_t>(holding - line->pieces.begin()));
        holding = PieceHoldingX(*line, x);
    }
    if (holding != line->pieces.begin() + static_cast<std::ptrdiff_t>(line->measured)) {
        Piece& piece = *holding;
        switch (piece.kind) {
            case Piece::kText: {
                SInt32 index = PieceLayout(pane, piece)->GetIndexForPosition(x - piece.x, leadingEdge);
                return piece.start + index;
            }
            case Piece::kTab:
                // A tab is split in the middle: at x 100 with a width of 28, a point at 113 gives
                // its start, and one at 114 gives its end with the trailing edge.
                if (x >= piece.x + piece.width / 2) {
                    if (leadingEdge)
                        *leadingEdge = false;
                    return piece.end;
                }
                return piece.start;
            case Piece::kFold:
                if (onFold)
                    *onFold = true;
                // The placeholder is split in the same way and gives one of the fold's edges, not
                // an offset inside it.
                return x >= piece.x + piece.width / 2 ? piece.end : piece.start;
            case Piece::kSpan:
                break;  // expanded above
        }
    }
    // Nothing reaches x, so the point is right of the text and belongs to the trailing edge of the
    // line's end.
    if (leadingEdge)
        *leadingEdge = false;
    return line->end;
}

// Where a display line starting at pos (with indent) must end to fit limit:
// the start of the next display line, or end when the rest fits.
static SInt32 FindWrapPoint(PEView* pane, SInt32 pos, SInt32 end, CGFloat indent, CGFloat limit) {
    PEViewGroup* group = pane->group;
    // The candidate line is local and does not go into the cache, since its real end is what is
    // being looked for. No spans are asked for, so each piece can be examined where the limit
    // falls.
    LineLayout line;
    line.start = pos;
    line.end = end;
    line.indent = indent;
    ResetPieces(group, &line);
    for (size_t i = 0; MeasureNext(pane, &line); ++i) {
        Piece& piece = line.pieces[i];
        if (piece.x + piece.width <= limit)
            continue;
        SInt32 over;  // the first unit that does not fit
        if (piece.kind == Piece::kText) {
            SInt32 index = PieceLayout(pane, piece)->GetIndexForPosition(limit - piece.x, nullptr);
            // The index found for a position can be one whose left edge is already past the limit,
            // so it moves back until the text before it fits.
            while (index > 0 && PieceLayout(pane, piece)->GetOffsetForIndex(index) > limit - piece.x)
                --index;
            over = piece.start + index;
        } else {
            over = piece.start;
        }
        // Spaces may hang past the edge.
        while (over < end && PEGetCharacter(group->record, over) == ' ' && FoldHolding(group, over) < 0)
            ++over;
        // When just spaces were left over, the line takes them and no further display line is
        // needed.
        if (over >= end)
            return end;
        // Back to just after the last space of this display line.
        for (SInt32 k = over; k > pos; --k) {
            // For "hello world" overflowing at index 8, k goes back to 6, just after the space, so
            // "world" starts the next line. Spaces hidden in a fold do not count as breaks.
            if (IsSpace(PEGetCharacter(group->record, k - 1)) && FoldHolding(group, k - 1) < 0)
                return k;
        }
        // A fold that does not fit goes to the next display line, unless it is the first thing on
        // this one; then it stays and the line ends after it.
        if (piece.kind == Piece::kFold)
            return over > pos ? over : piece.end;
        // Without a space the text is cut where it overflows, but at least one unit is taken, so
        // wrapping moves on even if a single character is wider than the limit.
        SInt32 cut = std::max(over, pos + 1);
        UniChar low = PEGetCharacter(group->record, cut);
        // A cut in front of a low surrogate would part a pair, so that unit stays on this line.
        if (cut < end && low >= 0xDC00 && low <= 0xDFFF && cut + 1 <= end)
            ++cut;
        if (SInt32 k = FoldHolding(group, cut); k >= 0)
            cut = FoldAt(group, k).end;
        return cut;
    }
    return end;
}

static void WrapFrom(PEViewGroup* group, PEView* pane, SInt32 s, CGFloat limit,
                     const std::function<bool(SInt32 start)>& meets);

void pe::Relayout(PEViewGroup* group) {
    // The generation goes up and the cache is emptied even while layout is deferred, so no line
    // made before the change is used as current.
    ++group->layoutGeneration;
    if (group->layoutCache)
        group->layoutCache->Clear();
    // The tables keep their old contents until the last deferral ends and lays out again through
    // FoldsChanged.
    if (group->layoutDeferralCount > 0) {
        group->layoutPending = true;
        return;
    }
    group->layoutPending = false;
    group->lineStarts.clear();
    group->lineIndents.clear();
    group->hiddenBefore.clear();
    if (!group->record)
        return;
    // This must be set before FoldCount is used below, which answers 0 while the flag is off. The
    // two unwrapped modes then follow from whether there are folds.
    group->hasCollapsedFolds = group->collapsedFolds.Count() > 0;
    if (group->hasCollapsedFolds && group->wrapMode == kPEWrapNone)
        group->wrapMode = kPEWrapFolded;
    else if (!group->hasCollapsedFolds && group->wrapMode == kPEWrapFolded)
        group->wrapMode = kPEWrapNone;

    if (group->hasCollapsedFolds) {
        group->hiddenBefore.reserve(static_cast<size_t>(FoldCount(group)) + 1);
        SInt32 total = 0;
        // Running totals: folds hiding 2 and 3 lines give 0, 2, 5. The leading 0 stands for the
        // lines before the first fold.
        group->hiddenBefore.push_back(0);
        for (SInt32 k = 0; k < FoldCount(group); ++k) {
            total += HiddenLinesOf(group->record, FoldAt(group, k));
            group->hiddenBefore.push_back(total);
        }
    }

    if (group->wrapMode == kPEWrapNone || group->wrapMode == kPEWrapFolded) {
        SInt32 hidden = group->hiddenBefore.empty() ? 0 : group->hiddenBefore.back();
        // Unwrapped lines need no table, since their starts are computed from the record on
        // request. There is at least one line, even for an empty text.
        group->displayLineCount = std::max<SInt32>(HardLineCount(group) - hidden, 1);
        return;
    }

    PEView* pane = group->activePane ? group->activePane : group->panes.empty() ? nullptr : group->panes[0];
    // Without a pane or a font no width can be measured. The tables stay empty, and
    // PEGetLineOffset and PEGetLineIndex then answer 0.
    if (!pane || !group->lineFont) {
        group->displayLineCount = HardLineCount(group);
        return;
    }
    CGFloat limit = WrapLimit(group);
    // The limit is kept so that RewrapAfterEdit wraps new lines to the same width as those it
    // leaves in place.
    group->wrapWidth = static_cast<float>(limit);
    WrapFrom(group, pane, 0, limit, nullptr);
    group->displayLineCount = static_cast<SInt32>(group->lineStarts.size());
}

// Wraps the logical lines from the visible line start s to the table's end,
// or, with meets, until the start of a logical line for which meets answers
// true (that start is not added).
static void WrapFrom(PEViewGroup* group, PEView* pane, SInt32 s, CGFloat limit,
                     const std::function<bool(SInt32 start)>& meets) {
    SInt32 length = TextLength(group);
    while (true) {
        // The test runs before a logical line is added, so the caller can append its own entries
        // from that start without a duplicate.
        if (meets && meets(s))
            return;
        SInt32 end = LogicalLineEnd(group, s);
        // -1 means not yet computed: the indent is worked out once per logical line, and only if
        // that line needs a second display line.
        CGFloat continuation = -1;
        SInt32 pos = s;
        CGFloat indent = 0;
        while (true) {
            group->lineStarts.push_back(pos);
            group->lineIndents.push_back(static_cast<SInt16>(indent));
            SInt32 next = FindWrapPoint(pane, pos, end, indent, limit);
            if (next >= end || next <= pos)
                break;
            pos = next;
            if (continuation < 0)
                continuation = ContinuationIndent(group, s, end, limit);
            indent = continuation;
        }
        // The break at end is skipped. A text of 6 units with a break at 5 still gets a last,
        // empty line starting at 6.
        if (end >= length)
            return;
        s = end + 1;
    }
}

// Updates the wrapped table after the record has changed: start and oldEnd bound the replaced
// range in the old text, and newLength is what took its place. False means that nothing was
// updated and a full Relayout is needed.
bool pe::RewrapAfterEdit(PEViewGroup* group, SInt32 start, SInt32 oldEnd, SInt32 newLength) {
    bool wrapped = group->wrapMode == kPEWrapToWindow || group->wrapMode == kPEWrapToCharacters;
    PEView* pane = group->activePane ? group->activePane : group->panes.empty() ? nullptr : group->panes[0];
    if (!wrapped || group->layoutDeferralCount > 0 || !pane || !group->lineFont || group->lineStarts.empty() ||
        (group->collapsedFolds.Count() > 0) != group->hasCollapsedFolds)
        return false;
    ++group->layoutGeneration;
    group->layoutCache->Clear();
    group->hasCollapsedFolds = group->collapsedFolds.Count() > 0;
    if (group->hasCollapsedFolds) {
        group->hiddenBefore.assign(1, 0);
        SInt32 total = 0;
        for (SInt32 k = 0; k < FoldCount(group); ++k) {
            total += HiddenLinesOf(group->record, FoldAt(group, k));
            group->hiddenBefore.push_back(total);
        }
    }
    // Replacing units 10 to 13 by five units gives 5 - 3 = 2, the distance that everything after
    // the edit has moved.
    const SInt32 delta = newLength - (oldEnd - start);
    std::vector<SInt32> oldStarts;
    std::vector<SInt16> oldIndents;
    oldStarts.swap(group->lineStarts);
    oldIndents.swap(group->lineIndents);
    // Lines before the logical line of the edit stay.
    SInt32 from = VisibleLineStartOf(group, std::min(start, TextLength(group)));
    // Entries before the edited logical line keep their offsets and are copied as they are.
    size_t keep = static_cast<size_t>(std::lower_bound(oldStarts.begin(), oldStarts.end(), from) - oldStarts.begin());
    group->lineStarts.assign(oldStarts.begin(), oldStarts.begin() + static_cast<std::ptrdiff_t>(keep));
    group->lineIndents.assign(oldIndents.begin(), oldIndents.begin() + static_cast<std::ptrdiff_t>(keep));
    // Then new lines until a logical line starts where an old one after the edit did.
    size_t resume = oldStarts.size();
    SInt32 editEnd = start + newLength;
    WrapFrom(group, pane, from, group->wrapWidth, [&](SInt32 s) {
        // A start within the edit could match an old entry by chance, so only starts beyond it on
        // both sides are compared. With delta 2, a new start at 22 is looked up as 20 among the
        // old ones.
        if (s <= editEnd || s - delta <= oldEnd)
            return false;
        auto found = std::lower_bound(oldStarts.begin(), oldStarts.end(), s - delta);
        if (found == oldStarts.end() || *found != s - delta)
            return false;
        resume = static_cast<size_t>(found - oldStarts.begin());
        return true;
    });
    // The remaining lines only move by delta. If no start matched, resume is still the old count
    // and nothing is added, the wrapping having run to the text's end.
    for (size_t i = resume; i < oldStarts.size(); ++i) {
        group->lineStarts.push_back(oldStarts[i] + delta);
        group->lineIndents.push_back(oldIndents[i]);
    }
    group->displayLineCount = static_cast<SInt32>(group->lineStarts.size());
    return true;
}

// To be called before the edit: taking the line out of the cache saves it from the Clear in
// Relayout. The caller owns it and gives it to RestoreSalvagedLine once the new layout is done.
std::unique_ptr<LineLayout> pe::SalvageLineBeforeEdit(PEViewGroup* group, SInt32 editStart) {
    if (!Unwrapped(group) || !group->layoutCache || group->layoutDeferralCount > 0)
        return nullptr;
    SInt32 start = VisibleLineStartOf(group, std::min(editStart, TextLength(group)));
    std::unique_ptr<LineLayout> line = group->layoutCache->Take(start);
    // Only a long, current line is worth keeping. Others are already out of the cache and are
    // released here.
    if (!line || line->generation != group->layoutGeneration || !line->IsLong() || line->start != start)
        return nullptr;
    return line;
}

void pe::RestoreSalvagedLine(PEViewGroup* group, std::unique_ptr<LineLayout> line, SInt32 editStart) {
    if (!line || !Unwrapped(group) || group->layoutDeferralCount > 0)
        return;
    // A piece ending exactly at the edit is given up too, since the new text may belong to the
    // same run. With pieces ending at 100, 200 and 300 and an edit at 200, only the first stays.
    const size_t keep = MeasuredPiecesBefore(*line, editStart);
    if (keep == 0)
        return;
    line->pieces.resize(keep);
    line->measured = keep;
    // Building resumes where the kept pieces end. The line's end, its break and the fold cursor
    // are found afresh, as the edit may have moved them.
    line->builtTo = line->pieces.back().end;
    line->foldCursor = FirstFoldEndingAfter(group, line->builtTo);
    line->end = LogicalLineEnd(group, line->start);
    line->hardBreak = line->end < TextLength(group);
    line->next = line->hardBreak ? line->end + 1 : line->end;
    line->generation = group->layoutGeneration;
    group->layoutCache->Insert(std::move(line));
}

// ---------------------------------------------------------------------------
// Display-line queries

static bool UsesTable(const PEViewGroup* group) {
    return group->wrapMode == kPEWrapToWindow || group->wrapMode == kPEWrapToCharacters;
}

SInt32 PEGetLineCount(PEView* pane) { return pane && pane->group ? pane->group->displayLineCount : 0; }

SInt32 PEGetLineOffset(PEView* pane, SInt32 line) {
    if (!pane || !pane->group)
        return 0;
    PEViewGroup* group = pane->group;
    // A line out of range gives the nearest existing one instead of an error.
    line = std::clamp<SInt32>(line, 0, std::max<SInt32>(group->displayLineCount - 1, 0));
    if (UsesTable(group))
        return group->lineStarts.empty() ? 0 : group->lineStarts[static_cast<size_t>(line)];
    if (!group->hiddenBefore.empty())
        return PEGetOffsetOfHardLine(group->record, HardLineOfDisplayLine(group, line));
    return PEGetOffsetOfHardLine(group->record, line);
}

SInt32 PEGetLineIndex(PEView* pane, SInt32 offset, bool leadingEdge) {
    if (!pane || !pane->group)
        return 0;
    PEViewGroup* group = pane->group;
    offset = std::clamp<SInt32>(offset, 0, TextLength(group));
    if (UsesTable(group)) {
        const auto& starts = group->lineStarts;
        if (starts.empty())
            return 0;
        SInt32 pos = offset;
        // An offset inside a fold is shown at the fold's start, so it has the line of that start.
        if (SInt32 k = FoldHolding(group, pos); k >= 0)
            pos = FoldAt(group, k).start;
        auto it = std::upper_bound(starts.begin(), starts.end(), pos);
        SInt32 line = static_cast<SInt32>(it - starts.begin()) - 1;
        line = std::max<SInt32>(line, 0);
        if (!leadingEdge && line > 0 && starts[static_cast<size_t>(line)] == pos &&
            !IsBreakUnit(group, PEGetCharacter(group->record, pos - 1)))
            --line;
        return line;
    }
    if (!group->hiddenBefore.empty())
        return DisplayLineOfVisibleStart(group, VisibleLineStartOf(group, offset));
    return PEGetHardLineOfOffset(group->record, offset);
}

static SInt32 DisplayLineEnd(PEViewGroup* group, SInt32 line, SInt32 start, bool* hard) {
    *hard = false;
    SInt32 length = TextLength(group);
    if (UsesTable(group)) {
        SInt32 next = line + 1 < group->displayLineCount ? group->lineStarts[static_cast<size_t>(line) + 1] : length;
        // The break is left out of the line: if the next line starts at 41 and unit 40 is a
        // visible break, the end is 40 and hard is set. A wrapped line simply ends where the next
        // begins.
        if (next > start && next <= length && IsBreakUnit(group, PEGetCharacter(group->record, next - 1)) &&
            FoldHolding(group, next - 1) < 0) {
            *hard = true;
            return next - 1;
        }
        return next;
    }
    SInt32 end = LogicalLineEnd(group, start);
    *hard = end < length;
    return end;
}

SInt32 PEGetLineStart(PEView* pane, SInt32 offset) {
    return PEGetLineOffset(pane, PEGetLineIndex(pane, offset, true));
}

SInt32 PEGetLineEnd(PEView* pane, SInt32 offset) {
    if (!pane || !pane->group)
        return 0;
    SInt32 line = PEGetLineIndex(pane, offset, true);
    bool hard = false;
    return DisplayLineEnd(pane->group, line, PEGetLineOffset(pane, line), &hard);
}

// Returns the line from the cache, which keeps ownership, so the pointer should not be held across
// calls that lay out or fetch other lines. A new line has its bounds but no pieces yet; these come
// with measuring.
LineLayout* pe::GetLine(PEView* pane, SInt32 lineIndex) {
    PEViewGroup* group = pane->group;
    if (!group || lineIndex < 0 || lineIndex >= group->displayLineCount || !group->lineFont)
        return nullptr;
    SInt32 start = PEGetLineOffset(pane, lineIndex);
    // Take is used instead of Find because Find would destroy an outdated line, whose piece
    // storage is wanted below.
    std::unique_ptr<LineLayout> earlier = group->layoutCache->Take(start);
    if (earlier && earlier->generation == group->layoutGeneration)
        return group->layoutCache->Insert(std::move(earlier));
    auto line = std::make_unique<LineLayout>();
    if (earlier) {
        // The line of an earlier layout lends its storage for the pieces (a
        // long line has many).
        line->pieces.swap(earlier->pieces);
        // Clearing removes the old pieces but leaves the vector's capacity, which is the point of
        // the swap.
        line->pieces.clear();
    }
    line->start = start;
    line->generation = group->layoutGeneration;
    line->end = DisplayLineEnd(group, lineIndex, start, &line->hardBreak);
    // A hard break lies between this line and the next, so next skips it; after a soft wrap the
    // next line starts right at the end.
    line->next = line->hardBreak ? line->end + 1 : line->end;
    if (UsesTable(group))
        line->indent = group->lineIndents[static_cast<size_t>(lineIndex)];
    ResetPieces(group, line.get());
    return group->layoutCache->Insert(std::move(line));
}

Rect PEGetLineRect(PEView* pane, SInt32 line) {
    if (!pane || !pane->group || line < 0 || line >= pane->group->displayLineCount)
        return Rect();
    float top = static_cast<float>(LineTop(pane, line));
    // The rectangle spans the whole width of the frame, whatever the length of the line's text.
    return Rect(top, pane->frame.left, top + pane->group->lineHeight, pane->frame.right);
}

float PEGetLineIndent(PEView* pane, SInt32 line) {
    if (!pane || !pane->group || !UsesTable(pane->group) || line < 0 || line >= pane->group->displayLineCount)
        return 0;
    return pane->group->lineIndents[static_cast<size_t>(line)];
}

PELineInfoRec* PECopyWrappedLineTable(PEView* pane) {
    if (!pane || !pane->group || !UsesTable(pane->group))
        return nullptr;
    PEViewGroup* group = pane->group;
    size_t count = group->lineStarts.size();
    // The array passes to the caller and was made with new[], so it has to be released with
    // delete[].
    auto* table = new (std::nothrow) PELineInfoRec[count];
    if (!table)
        return nullptr;
    SInt32 length = TextLength(group);
    for (size_t i = 0; i < count; ++i) {
        SInt32 next = i + 1 < count ? group->lineStarts[i + 1] : length;
        // The lengths include the line breaks and add up to the text's length: starts 0 and 6 in a
        // text of 10 units give 6 and 4.
        table[i].length = next - group->lineStarts[i];
        table[i].indent = group->lineIndents[i];
        table[i].reserved = 0;
    }
    return table;
}

void PESetTopLineHint(PEView* pane, SInt32 line, bool keep) {
    if (!pane || !pane->group)
        return;
    line = std::clamp<SInt32>(line, 0, std::max<SInt32>(pane->group->displayLineCount - 1, 0));
    // With keep, a pane already at this line is left alone. Without it the offsets are computed
    // again even for the same line number, which matters after a layout has given that line
    // another start.
    if (keep && pane->topLine == line)
        return;
    pane->topLine = line;
    pane->topOffset = PEGetLineOffset(pane, line);
    pane->topHardLine = PEGetHardLineOfOffset(pane->record, pane->topOffset);
    pane->firstVisibleOffset = pane->topOffset;
}

SInt32 PEGetColumnOfOffset(PEView* pane, SInt32 offset) {
    if (!pane || !pane->record)
        return 0;
    PERec* record = pane->record;
    offset = std::clamp<SInt32>(offset, 0, PEGetTextLength(record));
    SInt16 tab = std::max<SInt16>(pane->group ? pane->group->tabChars : 4, 1);
    SInt32 column = 0;
    // Columns count from the hard line's start, without regard to wrapping or folds. With tabs of
    // 4, "a", a tab and "b" move the column to 1, 4 and 5.
    for (SInt32 i = PEFindLineStart(offset, record); i < offset; ++i)
        column = PEGetCharacter(record, i) == '\t' ? (column / tab + 1) * tab : column + 1;
    return column;
}

SInt32 PEGetOffsetOfColumn(PEView* pane, SInt32 hardLine, SInt32 column) {
    if (!pane || !pane->record)
        return 0;
    PERec* record = pane->record;
    SInt16 tab = std::max<SInt16>(pane->group ? pane->group->tabChars : 4, 1);
    SInt32 i = PEGetOffsetOfHardLine(record, hardLine);
    SInt32 end = PEFindLineEnd(i, record);
    SInt32 at = 0;
    for (; i < end && at < column; ++i) {
        SInt32 next = PEGetCharacter(record, i) == '\t' ? (at / tab + 1) * tab : at + 1;
        // A column in the middle of a tab gives the offset before the tab: after one letter,
        // column 2 with tabs of 4 gives offset 1 of the line. A column past the text gives the
        // line's end.
        if (next > column)
            break;
        at = next;
    }
    return i;
}

// ---------------------------------------------------------------------------
// Folds

static void FoldsChanged(PEView* pane) {
    PEViewGroup* group = pane->group;
    // Relayout has to come first, since the top lines are then clamped to the new line count.
    // While updates are deferred it only marks the layout as pending, and the clamp uses the old
    // count.
    pe::Relayout(group);
    for (PEView* each : group->panes) {
        PESetTopLineHint(each, std::min(each->topLine, group->displayLineCount - 1), false);
        PEInvalidateAll(each);
    }
}

OSErr PEFoldRanges(PEView* pane, const CRangeList* ranges) {
    if (!pane || !pane->group || !ranges)
        return paramErr;
    OSErr status = noErr;
    // The first failure stops the loop, but folds already added stay, so the layout is refreshed
    // in either case.
    for (SInt32 i = 0; i < ranges->GetCount() && status == noErr; ++i) {
        SInt32 start = 0, end = 0;
        ranges->GetRange(i, &start, &end);
        status = pane->group->collapsedFolds.AddFold(start, end, 0);
    }
    FoldsChanged(pane);
    return status;
}

static OSErr RemoveOverlapping(CFoldList* level, SInt32 start, SInt32 end) {
    // The walk goes backwards because removing an entry moves those after it. Nested folds are
    // handled before the one that holds them.
    for (SInt32 i = level->Count() - 1; i >= 0; --i) {
        SInt32 s = 0, e = 0;
        level->GetRange(i, &s, &e);
        if (CFoldList* children = level->GetChildren(i))
            if (OSErr err = RemoveOverlapping(children, start, end))
                return err;
        // An empty range removes folds strictly around it, so for a fold from 5 to 10, offset 7
        // opens it and offset 5 does not. Otherwise the ranges must share a unit: 10 to 12 leaves
        // that fold alone.
        bool overlaps = start == end ? (s < start && start < e) : (s < end && start < e);
        if (overlaps)
            if (OSErr err = level->RemoveFolds(i, 1))
                return err;
    }
    return noErr;
}

OSErr PEUnfoldRanges(PEView* pane, const CRangeList* ranges) {
    if (!pane || !pane->group || !ranges)
        return paramErr;
    OSErr status = noErr;
    for (SInt32 i = 0; i < ranges->GetCount() && status == noErr; ++i) {
        SInt32 start = 0, end = 0;
        ranges->GetRange(i, &start, &end);
        status = RemoveOverlapping(&pane->group->collapsedFolds, start, end);
    }
    FoldsChanged(pane);
    return status;
}

OSErr PEUnfold(PEView* pane, SInt32 start, SInt32 end) {
    if (!pane || !pane->group)
        return paramErr;
    SInt32 index = -1;
    // Exactly one fold is removed here, at whatever depth it is found, whereas PEUnfoldRanges
    // removes those that overlap.
    CFoldList* level = pane->group->collapsedFolds.FindLevelOf(start, end, &index);
    if (!level)
        return paramErr;
    OSErr status = level->RemoveFolds(index, 1);
    FoldsChanged(pane);
    return status;
}

OSErr PEUnfoldAll(PEView* pane) {
    if (!pane || !pane->group)
        return paramErr;
    OSErr status = pane->group->collapsedFolds.RemoveAll();
    FoldsChanged(pane);
    return status;
}

OSErr PESetCollapsedFolds(PEView* pane, const CFoldList* folds) {
    if (!pane || !pane->group)
        return paramErr;
    // A null list means no folds, so it expands everything.
    OSErr status = folds ? pane->group->collapsedFolds.Assign(*folds) : pane->group->collapsedFolds.RemoveAll();
    FoldsChanged(pane);
    return status;
}

// Collapses every fold point nested in level's fold at index, deepest first, then that fold.
static OSErr CollapseNested(CFoldList* collapsed, const CFoldList* level, SInt32 index) {
    SInt32 start = 0, end = 0;
    UInt32 kind = 0;
    level->GetFold(index, &start, &end, &kind);
    if (const CFoldList* children = level->GetChildren(index))
        for (SInt32 i = 0; i < children->Count(); ++i)
            if (OSErr err = CollapseNested(collapsed, children, i))
                return err;
    // Nested folds are added before the enclosing one. If adding one fails, those added earlier
    // remain.
    return collapsed->AddFold(start, end, kind);
}

OSErr PECollapseFoldPoint(PEView* pane, CFoldList* level, SInt32 start, SInt32 end) {
    if (!pane || !pane->group || !level)
        return paramErr;
    SInt32 index = -1;
    CFoldList* holder = level->FindLevelOf(start, end, &index);
    if (!holder || index < 0)
        return paramErr;
    OSErr status = CollapseNested(&pane->group->collapsedFolds, holder, index);
    FoldsChanged(pane);
    return status;
}

bool PEExpandFoldsAtSelection(PEView* pane) {
    if (!pane || !pane->group || pane->group->collapsedFolds.Count() == 0)
        return false;
    CRangeList offsets;
    // Merging is off so that each end of the selection stays an entry of its own to be tested.
    offsets.SetMerge(false);
    const CSelRanges& selection = pane->group->selection;
    for (SInt32 i = 0; i < selection.GetCount(); ++i) {
        SInt32 s = 0, e = 0;
        selection.GetRange(i, &s, &e);
        offsets.AddRange(s, s);
        offsets.AddRange(e, e);
    }
    SInt32 before = pane->group->collapsedFolds.CountAll();
    for (SInt32 i = 0; i < offsets.GetCount(); ++i) {
        SInt32 at = 0;
        offsets.GetRange(i, &at, nullptr);
        // The empty range limits this to folds with the offset strictly inside, so a caret at a
        // fold's edge leaves it collapsed.
        RemoveOverlapping(&pane->group->collapsedFolds, at, at);
    }
    // The count over all levels also notices a nested fold being removed. If it is unchanged, the
    // layout and the redraw are spared.
    if (pane->group->collapsedFolds.CountAll() == before)
        return false;
    FoldsChanged(pane);
    return true;
}

bool PEGetCollapsedFoldAt(PEView* pane, SInt32 offset, SInt32* start, SInt32* end) {
    if (!pane || !pane->group)
        return false;
    PEViewGroup* group = pane->group;
    SInt32 k = FirstFoldEndingAfter(group, offset);
    if (k < FoldCount(group)) {
        Range fold = FoldAt(group, k);
        // Only the fold's own start offset matches; an offset further inside it gives false and
        // leaves the outputs untouched.
        if (fold.start == offset) {
            if (start)
                *start = fold.start;
            if (end)
                *end = fold.end;
            return true;
        }
    }
    return false;
}

void PEBeginDeferredUpdate(PEView* pane) {
    // Calls nest, and each one has to be matched by PEEndDeferredUpdate.
    if (pane && pane->group)
        ++pane->group->layoutDeferralCount;
}

void PEEndDeferredUpdate(PEView* pane) {
    if (!pane || !pane->group || pane->group->layoutDeferralCount == 0)
        return;
    // The last end lays out and redraws without looking at whether anything was asked for in
    // between.
    if (--pane->group->layoutDeferralCount == 0)
        FoldsChanged(pane);
}

void PEExtendRangeOverFolds(PEView* pane, SInt32* start, SInt32* end) {
    if (!pane || !pane->group)
        return;
    // Each end moves outward only if it is strictly inside a fold: with a fold from 5 to 10, the
    // range 7 to 20 becomes 5 to 20. Either pointer may be null.
    if (start)
        if (SInt32 k = FoldHolding(pane->group, *start); k >= 0)
            *start = FoldAt(pane->group, k).start;
    if (end)
        if (SInt32 k = FoldHolding(pane->group, *end); k >= 0)
            *end = FoldAt(pane->group, k).end;
}

UniChar PEGetCharAt(PEView* pane, SInt32 offset) {
    if (!pane || !pane->record || offset < 0 || offset >= PEGetTextLength(pane->record))
        return 0;
    if (pane->group) {
        SInt32 k = FirstFoldEndingAfter(pane->group, offset);
        // Each offset from the fold's start up to, but not including, its end answers with the
        // ellipsis character, so callers see the placeholder instead of hidden text.
        if (k < FoldCount(pane->group) && FoldAt(pane->group, k).start <= offset)
            return 0x2026;
    }
    return PEGetCharacter(pane->record, offset);
}
