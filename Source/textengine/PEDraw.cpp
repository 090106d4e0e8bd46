/*
 * Paints panes of laid-out text, works out where ranges lie in the window, and converts between
 * text offsets and points. PEDraw clips to the area being updated, fills the background, runs
 * DrawLine over the display lines that area meets and puts the carets on top. Within a line the
 * painting goes back to front: highlights, selection, text pieces, break mark, underlines. The
 * invalidating functions paint nothing themselves but hand an area to a pane's delegate. Range
 * shapes and range fills share RangeSpanOnLine, so both place text alike. X positions count from
 * the text origin until TextOriginX is added.
 */
#include "Graphics/NSColor.h"
#include "foundation/ObjectRef.h"
#include "textengine/PELineLayout.h"

#include <algorithm>
#include <cmath>

using namespace pe;

namespace {

// A null color gives the fallback, so callers can pass optional colors without testing them first.
TextLineColor ColorOf(const NSColor* color, TextLineColor fallback) {
    if (!color)
        return fallback;
    CGFloat r = 0, g = 0, b = 0, a = 1;
    color->getRed(&r, &g, &b, &a);
    return {r, g, b, a};
}

void SetFill(CGContextRef context, TextLineColor color) {
    CGContextSetRGBFillColor(context, color.red, color.green, color.blue, color.alpha);
}

void SetStroke(CGContextRef context, TextLineColor color) {
    CGContextSetRGBStrokeColor(context, color.red, color.green, color.blue, color.alpha);
}

constexpr TextLineColor kBlack{0, 0, 0, 1};
constexpr TextLineColor kWhite{1, 1, 1, 1};
constexpr TextLineColor kActiveSelection{0.70, 0.84, 1.0, 1};
constexpr TextLineColor kInactiveSelection{0.85, 0.85, 0.85, 1};
constexpr TextLineColor kInvisibles{0.6, 0.6, 0.6, 1};
constexpr TextLineColor kMisspelling{0.9, 0.1, 0.1, 1};
constexpr CGFloat kFarRight = 1.0e7;

// The display lines [first, last] the vertical span [top, bottom) meets.
bool VisibleLines(PEView* pane, CGFloat top, CGFloat bottom, SInt32* first, SInt32* last) {
    SInt16 height = pane->group->lineHeight;
    if (height <= 0 || bottom <= top)
        return false;
    SInt32 a = pane->topLine + static_cast<SInt32>(std::floor((top - pane->frame.top) / height));
    SInt32 b = pane->topLine + static_cast<SInt32>(std::ceil((bottom - pane->frame.top) / height)) - 1;
    // A span that begins above the frame gives a negative quotient, which must not reach lines
    // scrolled off the top.
    a = std::max<SInt32>(a, pane->topLine);
    // With no display lines this makes b -1, so the final test fails and callers skip their loop.
    b = std::min<SInt32>(b, pane->group->displayLineCount - 1);
    *first = a;
    *last = b;
    return a <= b;
}

// The horizontal extent (window coordinates) of [a, b) on a line; false
// when the range misses the line.
bool RangeSpanOnLine(PEView* pane, LineLayout* line, SInt32 a, SInt32 b, CGFloat* left, CGFloat* right) {
    // Both ends count as inside here, so that an empty range at line->start or line->end still
    // gets a position.
    if (b < line->start || a > line->end || (a == b && (a < line->start || a > line->end)))
        return false;
    // A range with content has to overlap the half-open [start, next); merely touching the line at
    // either side is not enough.
    if (a != b && (b <= line->start || a >= line->next))
        return false;
    // From line->end on there is only the break to show, so without a hard break nothing is left
    // of the range on this line.
    if (a != b && a >= line->end && !line->hardBreak)
        return false;
    // A range that takes in the hard break runs on to the right edge of the frame. For a line with
    // start 10, end 15 and next 16, [12, 16) reaches the frame edge while [12, 15) stops at the x
    // of 15. The max with *left keeps the width from going negative when the text has scrolled
    // past that edge.
    CGFloat origin = TextOriginX(pane);
    *left = origin + XOfOffset(pane, line, std::max(a, line->start));
    *right = (b > line->end && line->hardBreak) ? std::max<CGFloat>(pane->frame.right, *left)
                                                : origin + XOfOffset(pane, line, std::min(b, line->end));
    return true;
}

// The units of a line that can show between two x positions (from the text
// origin), with a few to spare on each side so that a range running past
// either edge is still drawn past it. The whole line unless the line is
// long: there, placing a range far outside the clip would lay the line out
// up to it, and a highlight list can hold ranges all along the line.
struct UnitWindow {
    SInt32 from = 0;
    SInt32 to = 0;

    // An offset moved into the window.
    SInt32 Cut(SInt32 offset) const { return std::clamp(offset, from, to); }
};

// The window is widened by this much on both sides in VisibleUnits.
constexpr SInt32 kSpareUnitsBesideTheClip = 2;

// The two positions are measured from the text origin, so callers subtract TextOriginX from window
// coordinates first. On a long line from 1000 to 9000 whose edges fall on offsets 3000 and 3120,
// the window is 2998 to 3122, and a range [1500, 8000) is then placed as [2998, 3122).
UnitWindow VisibleUnits(PEView* pane, LineLayout* line, CGFloat left, CGFloat right) {
    if (!line->IsLong())
        return {line->start, line->next};
    bool leadingEdge = false, onFold = false;
    const SInt32 from = OffsetOfX(pane, line, left, &leadingEdge, &onFold);
    const SInt32 to = OffsetOfX(pane, line, right, &leadingEdge, &onFold);
    return {std::max(line->start, from - kSpareUnitsBesideTheClip), std::min(line->next, to + kSpareUnitsBesideTheClip)};
}

// Paints the parts of the ranges that fall on one line. The selection comes with a null custom and
// uses the plain color. For a highlight list, drawRangeRectBlock takes precedence over
// drawRectBlock, and both take precedence over colorForRangeBlock.
void FillRanges(PEView* pane, CGContextRef context, LineLayout* line, SInt32 lineIndex, const CRangeList& ranges,
                TextLineColor color, const CustomHiliteRange* custom, const UnitWindow& shown) {
    SInt32 index = 0, count = 0;
    // Asking for the window instead of the whole line keeps the loop short when a long line
    // carries many ranges.
    if (!ranges.FindRanges(shown.from, shown.to, &index, &count, false))
        return;
    CGFloat top = LineTop(pane, lineIndex);
    for (SInt32 i = index; i < index + count; ++i) {
        SInt32 a = 0, b = 0;
        ranges.GetRange(i, &a, &b);
        CGFloat left = 0, right = 0;
        // Empty ranges are passed on to this block alone, with a rectangle of zero width; the
        // other ways of drawing skip them.
        const bool drawsRanges = custom && custom->drawRangeRectBlock;
        // Cutting can collapse a range onto one edge of the window. RangeSpanOnLine then succeeds
        // with left equal to right, and since a and b themselves still differ, the last test drops
        // it.
        if ((a == b && !drawsRanges) || !RangeSpanOnLine(pane, line, shown.Cut(a), shown.Cut(b), &left, &right) ||
            (a != b && right <= left))
            continue;
        CGRect rect = CGRectMake(left, top, a == b ? 0 : right - left, pane->group->lineHeight);
        if (drawsRanges) {
            // The block receives the uncut a and b, while the rectangle covers just the part on
            // this line and inside the window.
            custom->drawRangeRectBlock(const_cast<CustomHiliteRange*>(custom), a, b, rect, context);
            continue;
        }
        if (custom && custom->drawRectBlock) {
            custom->drawRectBlock(const_cast<CustomHiliteRange*>(custom), rect, context);
            continue;
        }
        // A block that returns no color leaves the list's own color in place.
        TextLineColor fill = color;
        if (custom && custom->colorForRangeBlock)
            fill = ColorOf(custom->colorForRangeBlock(const_cast<CustomHiliteRange*>(custom), a, b), color);
        SetFill(context, fill);
        CGContextFillRect(context, rect);
    }
}

// Draws a bar 2 units high, starting 1 unit below the baseline, under the parts of the ranges on
// this line.
void UnderlineRanges(PEView* pane, CGContextRef context, LineLayout* line, SInt32 lineIndex,
                     const CustomHiliteRange& ranges, const UnitWindow& shown) {
    SInt32 index = 0, count = 0;
    if (!ranges.FindRanges(shown.from, shown.to, &index, &count, false))
        return;
    CGFloat baseline = LineTop(pane, lineIndex) + pane->group->ascent;
    // Set once ahead of the loop, since the whole list shares one color.
    SetFill(context, ColorOf(ranges.GetColor(), kMisspelling));
    for (SInt32 i = index; i < index + count; ++i) {
        SInt32 a = 0, b = 0;
        ranges.GetRange(i, &a, &b);
        CGFloat left = 0, right = 0;
        // The end is held to line->end because RangeSpanOnLine would stretch a range that includes
        // a hard break to the frame edge, and the underline should stop with the text.
        if (a < b && RangeSpanOnLine(pane, line, shown.Cut(a), shown.Cut(std::min(b, line->end)), &left, &right) &&
            right > left)
            CGContextFillRect(context, CGRectMake(left, baseline + 1, right - left, 2));
    }
}

// Builds a throwaway layout for one character in the group's line font; x is the left edge of the
// symbol.
void DrawSymbol(PEView* pane, CGContextRef context, UniChar symbol, CGFloat x, CGFloat baseline, TextLineColor color) {
    TextLineLayout layout(*pane->group->lineFont, &symbol, 1, pane->group->tabWidth);
    layout.Draw(context, x, baseline, color);
}

// The hook is given the first chance to draw the placeholder. If there is none, or it returns
// false, a box with a centered ellipsis is drawn instead.
void DrawFoldPlaceholder(PEView* pane, CGContextRef context, const Piece& piece, CGFloat top) {
    PEViewGroup* group = pane->group;
    CGFloat x = TextOriginX(pane) + piece.x;
    if (auto hook = group->record->views.hooks.measureFoldPlaceholder) {
        // A local copy, so a width the hook writes back has no effect on the piece while drawing.
        float width = static_cast<float>(piece.width);
        CGContextSaveGState(context);
        // The hook draws with the placeholder's top left corner at (0, 0). The saved state undoes
        // this shift before the fallback, which works in window coordinates.
        CGContextTranslateCTM(context, x, top);
        bool drawn = hook(pane, true, context, &width);
        CGContextRestoreGState(context);
        if (drawn)
            return;
    }
    TextLineColor frameColor = ColorOf(group->invisibleOthersColor, kInvisibles);
    CGRect box = CGRectMake(x + 1.5, top + 1.5, std::max<CGFloat>(piece.width - 3, 1), group->lineHeight - 3);
    SetStroke(context, frameColor);
    CGContextSetLineWidth(context, 1);
    CGContextStrokeRect(context, box);
    static const UniChar kEllipsis = 0x2026;
    CGFloat symbolWidth = group->lineFont->AdvanceOf(&kEllipsis, 1);
    DrawSymbol(pane, context, kEllipsis, x + (piece.width - symbolWidth) / 2, top + group->ascent,
               ColorOf(group->textColor, kBlack));
}

// The hook has to run before the layout is drawn, because it can recolor that layout through
// PEColorLayoutRange using the segment it is given.
void DrawTextPiece(PEView* pane, CGContextRef context, Piece& piece, CGFloat baseline) {
    PEViewGroup* group = pane->group;
    TextLineLayout* layout = PieceLayout(pane, piece);
    // Filled when the hook or the space marks need it, so plain drawing does not copy the text.
    std::u16string text;
    if (auto hook = group->record->views.hooks.drawTextSegment) {
        text = TextOf(group->record, piece.start, piece.end);
        PELineLayoutContext segment;
        segment.record = group->record;
        segment.pane = pane;
        segment.layout = layout;
        // PEColorLayoutRange subtracts this to turn text offsets into positions within the layout.
        segment.textOffset = piece.start;
        segment.length = piece.end - piece.start;
        segment.plainTextColor = group->textColor;
        // The selection is offered to the hook just when custom highlighting is on and the
        // selection is showing, so PEDrawRange, which hides it, also keeps it from the hook.
        if (group->record->views.customHighlight && !group->selectionHidden)
            segment.highlightRanges = &group->selection;
        segment.highlighted[0] = group->highlightedRanges[0];
        segment.highlighted[1] = group->highlightedRanges[1];
        hook(reinterpret_cast<const UniChar*>(text.data()), segment.length, pane, &segment);
    }
    CGFloat x = TextOriginX(pane) + piece.x;
    layout->Draw(context, x, baseline, ColorOf(group->textColor, kBlack));
    if (group->showSpaces) {
        if (text.empty())
            text = TextOf(group->record, piece.start, piece.end);
        TextLineColor color = ColorOf(group->invisibleSpacesColor, kInvisibles);
        for (size_t i = 0; i < text.size(); ++i)
            if (text[i] == u' ') {
                // Centers the dot in the space: with edges at 40 and 48 and a dot 2 wide, it
                // starts at (40 + 48 - 2) / 2 = 43.
                CGFloat left = layout->GetOffsetForIndex(static_cast<SInt32>(i));
                CGFloat right = layout->GetOffsetForIndex(static_cast<SInt32>(i) + 1);
                static const UniChar kDot = 0x00B7;
                CGFloat dot = group->lineFont->AdvanceOf(&kDot, 1);
                DrawSymbol(pane, context, kDot, x + (left + right - dot) / 2, baseline, color);
            }
    }
}

// The text being composed by an input method is underlined.
void DrawInlineInput(PEView* pane, CGContextRef context, LineLayout* line, SInt32 lineIndex) {
    const PEInlineInputState& input = pane->record->views.inlineInput;
    if (!input.inlineActive || input.inlineEnd <= input.inlineStart)
        return;
    CGFloat left = 0, right = 0;
    // Holding the end to line->end keeps the underline from running to the frame edge when the
    // composed text goes on past a hard break.
    if (!RangeSpanOnLine(pane, line, input.inlineStart, std::min(input.inlineEnd, line->end), &left, &right) ||
        right <= left)
        return;
    SetFill(context, ColorOf(pane->group->textColor, kBlack));
    CGContextFillRect(context, CGRectMake(left, LineTop(pane, lineIndex) + pane->group->ascent + 1, right - left, 1));
}

// Draws one display line between two window x positions. The steps are painted over each other, so
// moving the fills below the text pieces would cover the glyphs.
void DrawLine(PEView* pane, CGContextRef context, SInt32 lineIndex, CGFloat clipLeft, CGFloat clipRight) {
    PEViewGroup* group = pane->group;
    LineLayout* line = GetLine(pane, lineIndex);
    if (!line)
        return;
    CGFloat top = LineTop(pane, lineIndex);
    CGFloat baseline = top + group->ascent;
    CGFloat origin = TextOriginX(pane);
    PERecViewState& views = group->record->views;

    // Current line, highlight lists, selection.
    const UnitWindow shown = VisibleUnits(pane, line, clipLeft - origin, clipRight - origin);
    SInt32 selStart = 0, selEnd = 0;
    group->selection.GetBounds(&selStart, &selEnd);
    // The current line is marked for an empty selection in an active pane. Where no hard break
    // ends the line, a caret at line->end counts as well, since line->next may then be the same
    // offset and the first comparison would miss it.
    if (views.hooks.drawCurrentLineHighlight && selStart == selEnd && selStart >= line->start &&
        (selStart < line->next || (selStart == line->end && !line->hardBreak)) && pane->active) {
        CGRect rect = CGRectMake(pane->frame.left, top, pane->frame.right - pane->frame.left, group->lineHeight);
        views.hooks.drawCurrentLineHighlight(&rect, pane, context);
    }
    // The lists come before the selection so that the selection stays visible on top of them.
    // Misspellings are left out because they are underlined after the text.
    for (CustomHiliteRange* list : group->HighlightLists())
        if (list != &group->misspellings && list->GetCount() > 0)
            FillRanges(pane, context, line, lineIndex, *list, ColorOf(list->GetColor(), kActiveSelection), list, shown);
    if (!group->selectionHidden) {
        TextLineColor color = pane->active ? ColorOf(views.primaryHighlightColor, kActiveSelection)
                                           : ColorOf(views.secondaryHighlightColor, kInactiveSelection);
        FillRanges(pane, context, line, lineIndex, group->selection, color, nullptr, shown);
    }

    // Text, tabs and placeholders in the visible part (measured to its left
    // edge first, so that a long line's spans stop short of it).
    MeasureTo(pane, line, clipLeft - origin);
    MeasureTo(pane, line, clipRight - origin);
    // The measured pieces lie left to right: the visible ones are found by
    // halving, and a long line drops the shaped layouts of those it drew
    // last time and no longer shows.
    const auto first = line->pieces.begin(), last = first + static_cast<std::ptrdiff_t>(line->measured);
    // The comparison is strict, so a piece whose right edge just touches clipLeft still counts as
    // visible.
    size_t from = static_cast<size_t>(
        std::partition_point(first, last, [&](const Piece& p) { return origin + p.x + p.width < clipLeft; }) - first);
    size_t to = from;
    while (to < line->measured && origin + line->pieces[to].x <= clipRight)
        ++to;
    // Spans in view become the pieces they stand for, of which only those in view are drawn.
    const size_t expandedTo = ExpandSpans(pane, line, from, to);
    if (expandedTo != to) {
        // Taken afresh, because expanding spans changes the vector that first and last point into.
        // Pieces before from end left of the clip, so the second search can begin there.
        const auto start = line->pieces.begin();
        from = static_cast<size_t>(std::partition_point(start + static_cast<std::ptrdiff_t>(from),
                                                        start + static_cast<std::ptrdiff_t>(expandedTo),
                                                        [&](const Piece& p) { return origin + p.x + p.width < clipLeft; }) -
                                   start);
        to = from;
        while (to < expandedTo && origin + line->pieces[to].x <= clipRight)
            ++to;
    }
    // If pieces 40 to 59 were drawn last time and 50 to 69 are in view now, the layouts of 40 to
    // 49 are dropped. DrawTextPiece asks PieceLayout for a layout again when a piece comes back.
    // The min guards against a piece list that has become shorter since the last drawing.
    if (line->IsLong()) {
        for (size_t i = line->drawnFrom; i < std::min(line->drawnTo, line->pieces.size()); ++i)
            if (i < from || i >= to)
                line->pieces[i].layout.reset();
        line->drawnFrom = from;
        line->drawnTo = to;
    }
    for (size_t i = from; i < to; ++i) {
        Piece& piece = line->pieces[i];
        CGFloat left = origin + piece.x;
        switch (piece.kind) {
            case Piece::kText:
                DrawTextPiece(pane, context, piece, baseline);
                break;
            case Piece::kTab:
                if (group->showInvisibles)
                    DrawSymbol(pane, context, 0x25B8, left, baseline, ColorOf(group->invisibleOthersColor, kInvisibles));
                break;
            case Piece::kFold:
                DrawFoldPlaceholder(pane, context, piece, top);
                break;
            case Piece::kSpan:
                break;  // expanded above
        }
    }
    // MeasuredRight is the end of the line only once the line is completely measured; before that,
    // the mark would land in the middle of the text.
    if (group->showInvisibles && line->hardBreak && line->Complete()) {
        CGFloat x = origin + line->MeasuredRight();
        if (x >= clipLeft && x <= clipRight) {
            // A break made by 0x0C gets a mark of its own, different from that of other hard
            // breaks.
            UniChar mark = PEGetCharacter(group->record, line->end) == 0x0C ? 0x21A1 : 0x00AC;
            DrawSymbol(pane, context, mark, x, baseline, ColorOf(group->invisibleOthersColor, kInvisibles));
        }
    }
    if (group->misspellings.GetCount() > 0)
        UnderlineRanges(pane, context, line, lineIndex, group->misspellings, shown);
    DrawInlineInput(pane, context, line, lineIndex);
}

// The leadingEdge flag is passed to PEGetLineIndex to settle which display line an offset at a
// wrap belongs to.
void DrawCaretAt(PEView* pane, CGContextRef context, SInt32 offset, bool leadingEdge, CGFloat width) {
    SInt32 lineIndex = PEGetLineIndex(pane, offset, leadingEdge);
    LineLayout* line = GetLine(pane, lineIndex);
    if (!line)
        return;
    CGFloat x = TextOriginX(pane) + XOfOffset(pane, line, offset);
    SetFill(context, ColorOf(pane->group->textColor, kBlack));
    // Rounding x down starts the bar on a whole unit: an x of 41.7 with width 1 fills 41 to 42.
    CGContextFillRect(context, CGRectMake(std::floor(x), LineTop(pane, lineIndex), width, pane->group->lineHeight));
}

void DrawCarets(PEView* pane, CGContextRef context) {
    const CSelRanges& selection = pane->group->selection;
    // Any one of these hides the carets of the selection. The drop caret does not pass through
    // here, so it can show in an inactive pane.
    if (!pane->active || pane->caretHidden || !pane->caretVisible || pane->group->selectionHidden)
        return;
    for (SInt32 i = 0; i < selection.GetCount(); ++i) {
        SInt32 s = 0, e = 0;
        selection.GetRange(i, &s, &e);
        // Ranges with content are shown by their fill in DrawLine, so just the empty ones get a
        // caret.
        if (s == e)
            DrawCaretAt(pane, context, s, true, 1);
    }
}

}  // namespace

// Colors part of a segment during the drawTextSegment hook. The start is an offset in the text,
// not in the segment.
void PEColorLayoutRange(PELineLayoutContext* layout, NSColor* color, SInt32 start, SInt32 length, bool force) {
    if (!layout || !layout->layout || !color || length <= 0)
        return;
    // Text in the plain color needs no attribute. A caller passes force to set the plain color
    // anyway, for instance over a color applied earlier.
    if (!force && layout->plainTextColor && layout->plainTextColor->isEqual(color))
        return;
    // Cuts the range to the segment, then shifts it. For a segment at 100 with length 20, a start
    // of 95 and length of 10 become [100, 105), and SetColor gets position 0 and length 5.
    SInt32 from = std::max(start, layout->textOffset);
    SInt32 to = std::min(start + length, layout->textOffset + layout->length);
    if (to <= from)
        return;
    layout->layout->SetColor(from - layout->textOffset, to - from, ColorOf(color, kBlack));
}

// ---------------------------------------------------------------------------
// Drawing

void PEDraw(PEView* pane, HIShapeRef updateShape, CGContextRef context) {
    if (!pane || !pane->group || !context || !pane->group->lineFont)
        return;
    PEViewGroup* group = pane->group;
    StGraphicsDelegateNesting nesting(pane->delegate);
    CGContextRef oldContext = nullptr;
    if (pane->delegate) {
        // The delegate points at this context while drawing and gets its former one back at the
        // end, which lets draws nest. A return added in between would leave the delegate holding a
        // context that may no longer be valid.
        oldContext = pane->delegate->context;
        pane->delegate->context = context;
        pane->delegate->PrepareContext(context);
    }
    CGRect frame = pane->frame.ToCGRect();
    CGRect area = frame;
    if (updateShape) {
        CGRect bounds;
        HIShapeGetBounds(updateShape, &bounds);
        // Only the bounding box of the update shape is used, so the space between separate parts
        // is repainted too. The background hook also receives the shape itself.
        area = CGRectIntersection(area, bounds);
    }
    // The intersection is the null rectangle when the update lies wholly outside the frame.
    if (!CGRectIsNull(area) && !CGRectIsEmpty(area)) {
        CGContextSaveGState(context);
        CGContextClipToRect(context, area);
        if (auto hook = group->record->views.hooks.drawBackground) {
            hook(&area, pane, updateShape, context);
        } else {
            SetFill(context, ColorOf(group->backgroundColor, kWhite));
            CGContextFillRect(context, area);
        }
        // Set inside the saved graphics state, so the caller's context does not keep it.
        CGContextSetShouldAntialias(context, group->lineFont->Antialias());
        SInt32 first = 0, last = 0;
        if (VisibleLines(pane, CGRectGetMinY(area), CGRectGetMaxY(area), &first, &last))
            for (SInt32 line = first; line <= last; ++line)
                DrawLine(pane, context, line, CGRectGetMinX(area), CGRectGetMaxX(area));
        // Carets come after the last line, since the fills of a line would otherwise paint over
        // them.
        DrawCarets(pane, context);
        if (pane->dropCaretShown && pane->dropCaretOffset >= 0)
            DrawCaretAt(pane, context, pane->dropCaretOffset, pane->dropCaretLeadingEdge, 2);
        CGContextRestoreGState(context);
    }
    if (pane->delegate)
        pane->delegate->context = oldContext;
}

// Draws the lines of a range, clipped to the range's bounding box, without background, selection
// or carets.
void PEDrawRange(PEView* pane, SInt32 start, SInt32 end, CGContextRef context) {
    if (!pane || !pane->group || !context)
        return;
    auto shape = Adopt(PECopyRangeShape(pane, start, end, false));
    if (!shape)
        return;
    CGRect bounds;
    HIShapeGetBounds(shape, &bounds);
    CGContextSaveGState(context);
    CGContextClipToRect(context, bounds);
    PEViewGroup* group = pane->group;
    SInt32 first = 0, last = 0;
    // The flag belongs to the group, not to this pane, so the earlier value has to be put back
    // before returning.
    bool hidden = group->selectionHidden;
    group->selectionHidden = true;
    if (VisibleLines(pane, CGRectGetMinY(bounds), CGRectGetMaxY(bounds), &first, &last))
        for (SInt32 line = first; line <= last; ++line)
            DrawLine(pane, context, line, CGRectGetMinX(bounds), CGRectGetMaxX(bounds));
    group->selectionHidden = hidden;
    CGContextRestoreGState(context);
}

// Returns a new shape that the caller must release. It is empty, not null, when no part of the
// range is in view.
HIShapeRef PECopyRangeShape(PEView* pane, SInt32 start, SInt32 end, bool wholeLines) {
    if (!pane || !pane->group)
        return nullptr;
    if (start > end)
        std::swap(start, end);
    HIMutableShapeRef shape = HIShapeCreateMutable();
    SInt32 firstLine = PEGetLineIndex(pane, start, true);
    // For an empty range both lookups are the same call, so it covers a single line. A range with
    // content looks up its end without the leading edge.
    SInt32 lastLine = PEGetLineIndex(pane, end, start == end);
    firstLine = std::max(firstLine, pane->topLine);
    // This allows one line beyond visibleLineCount, which may be partly in view at the bottom;
    // whatever lies outside the frame is cut off below.
    lastLine = std::min(lastLine, pane->topLine + pane->visibleLineCount);
    for (SInt32 i = firstLine; i <= lastLine; ++i) {
        LineLayout* line = GetLine(pane, i);
        if (!line)
            break;
        CGFloat top = LineTop(pane, i);
        CGFloat left = 0, right = 0;
        CGRect rect;
        if (wholeLines) {
            rect = CGRectMake(pane->frame.left, top, pane->frame.right - pane->frame.left, pane->group->lineHeight);
        } else {
            const CGFloat origin = TextOriginX(pane);
            const UnitWindow shown = VisibleUnits(pane, line, pane->frame.left - origin, pane->frame.right - origin);
            // Cut would move a range that lies beside the window onto its edge, and the minimum
            // width below would then add a sliver where the range is not.
            if (end < shown.from || start > shown.to ||
                !RangeSpanOnLine(pane, line, shown.Cut(start), shown.Cut(end), &left, &right))
                continue;
            if (start == end)
                right = left + 1;
            // A caret gets a margin of 1 on both sides: with left at 50 the rectangle runs from 49
            // to 52. That covers the bars DrawCaretAt paints, both the normal one and the drop
            // caret of width 2.
            rect = CGRectMake(left - (start == end ? 1 : 0), top, std::max<CGFloat>(right - left, 1) + (start == end ? 2 : 0),
                              pane->group->lineHeight);
        }
        rect = CGRectIntersection(rect, pane->frame.ToCGRect());
        if (!CGRectIsNull(rect))
            HIShapeUnionWithRect(shape, &rect);
    }
    return shape;
}

// Joins the shapes of all selection ranges into one that the caller must release. The err pointer
// is optional.
HIShapeRef PECopySelectionShape(PEView* pane, OSErr* err) {
    if (err)
        *err = noErr;
    if (!pane || !pane->group) {
        if (err)
            *err = paramErr;
        return nullptr;
    }
    HIMutableShapeRef shape = HIShapeCreateMutable();
    const CSelRanges& selection = pane->group->selection;
    for (SInt32 i = 0; i < selection.GetCount(); ++i) {
        SInt32 s = 0, e = 0;
        selection.GetRange(i, &s, &e);
        // Adopt holds each partial shape for one pass of the loop, so the references do not pile
        // up.
        if (auto part = Adopt(PECopyRangeShape(pane, s, e, false)))
            HIShapeUnion(shape, part, shape);
    }
    return shape;
}

void PEInvalidateRange(PEView* pane, SInt32 start, SInt32 end) {
    if (!pane || !pane->group || pane->group->suppressRedraw)
        return;
    // Panes of a group show the same range at different places, so a shape is worked out for each
    // pane that has a delegate.
    for (PEView* each : pane->group->panes) {
        if (!each->delegate)
            continue;
        auto shape = Adopt(PECopyRangeShape(each, start, end, false));
        if (shape && !HIShapeIsEmpty(shape))
            each->delegate->InvalidateShape(shape, false);
    }
}

// Covers the frame of this one pane, and works for a pane that has no group yet.
void PEInvalidateAll(PEView* pane) {
    if (!pane || !pane->delegate || (pane->group && pane->group->suppressRedraw))
        return;
    pane->delegate->InvalidateRect(pane->frame.ToCGRect(), false);
}

void PEDrawDropCaret(PEView* pane, SInt32 offset, bool leadingEdge, bool show) {
    if (!pane || !pane->group)
        return;
    // The old position is invalidated before the fields change, since afterwards nothing remembers
    // where the caret was painted. A negative offset then removes the caret, and any other offset
    // invalidates the new position too.
    if (pane->dropCaretShown && pane->dropCaretOffset >= 0)
        PEInvalidateRange(pane, pane->dropCaretOffset, pane->dropCaretOffset);
    if (offset < 0) {
        pane->dropCaretOffset = -1;
        pane->dropCaretShown = false;
        return;
    }
    pane->dropCaretOffset = std::min(offset, PEGetTextLength(pane->record));
    pane->dropCaretLeadingEdge = leadingEdge;
    pane->dropCaretShown = show;
    PEInvalidateRange(pane, pane->dropCaretOffset, pane->dropCaretOffset);
}

// Resets the drop caret without asking for a redraw, unlike PEDrawDropCaret with a negative
// offset.
void PEPrepareDropCaret(PEView* pane) {
    if (!pane)
        return;
    pane->dropCaretOffset = -1;
    pane->dropCaretShown = false;
}

// ---------------------------------------------------------------------------
// Measuring and hit testing

SInt32 PEOffsetToPixel(PEView* pane, SInt32 offset, bool caretFlag) {
    if (!pane || !pane->group)
        return 0;
    offset = std::clamp<SInt32>(offset, 0, PEGetTextLength(pane->record));
    // The caretFlag is the opposite of the leading edge, just as PEPointToOffset reports it.
    LineLayout* line = GetLine(pane, PEGetLineIndex(pane, offset, !caretFlag));
    // The result counts from the text origin, not from the window edge, and can go straight into
    // PEPixelToOffset as x.
    return line ? static_cast<SInt32>(std::lround(XOfOffset(pane, line, offset))) : 0;
}

void PEPixelToOffset(PEView* pane, SInt32 lineIndex, SInt32 x, SInt32* offset, bool* atLineStart) {
    SInt32 result = 0;
    bool atStart = false;
    if (pane && pane->group) {
        // The inner max keeps the upper bound at 0 or more when there are no display lines,
        // because std::clamp requires its bounds in order.
        lineIndex = std::clamp<SInt32>(lineIndex, 0, std::max<SInt32>(pane->group->displayLineCount - 1, 0));
        if (LineLayout* line = GetLine(pane, lineIndex)) {
            result = OffsetOfX(pane, line, x, nullptr, nullptr);
            atStart = result == line->start;
        }
    }
    if (offset)
        *offset = result;
    if (atLineStart)
        *atLineStart = atStart;
}

// Gives the point on the baseline in window coordinates. An offset outside the text is refused,
// not clamped, and *out stays untouched on failure.
bool PEOffsetToCGPoint(PEView* pane, SInt32 offset, CGPoint* out) {
    if (!pane || !pane->group || !out || offset < 0 || offset > PEGetTextLength(pane->record))
        return false;
    SInt32 lineIndex = PEGetLineIndex(pane, offset, true);
    LineLayout* line = GetLine(pane, lineIndex);
    if (!line)
        return false;
    out->x = TextOriginX(pane) + XOfOffset(pane, line, offset);
    out->y = LineTop(pane, lineIndex) + pane->group->ascent;
    return true;
}

bool PEOffsetToPoint(PEView* pane, SInt32 offset, bool, Point* out) {
    CGPoint point;
    if (!out || !PEOffsetToCGPoint(pane, offset, &point))
        return false;
    // Limits the value before narrowing to 16 bits, so an x of 40000 becomes 32767 and does not
    // wrap to a negative position.
    auto clamp16 = [](CGFloat value) {
        return static_cast<SInt16>(std::clamp<CGFloat>(std::lround(value), -32768, 32767));
    };
    out->h = clamp16(point.x);
    out->v = clamp16(point.y);
    return true;
}

// Reports -1 with the leading edge set for a point outside the frame; the right and bottom edges
// count as outside. A point below the last line but inside the frame uses the last line.
void PEOffsetFromPoint(PEView* pane, float v, float h, SInt32* offset, bool* leadingEdge) {
    SInt32 result = -1;
    bool leading = true;
    if (pane && pane->group && pane->group->lineHeight > 0 && v >= pane->frame.top && v < pane->frame.bottom &&
        h >= pane->frame.left && h < pane->frame.right) {
        SInt32 lineIndex = pane->topLine + static_cast<SInt32>(std::floor((v - pane->frame.top) / pane->group->lineHeight));
        lineIndex = std::min(lineIndex, pane->group->displayLineCount - 1);
        if (LineLayout* line = GetLine(pane, lineIndex))
            result = OffsetOfX(pane, line, h - TextOriginX(pane), &leading, nullptr);
    }
    if (offset)
        *offset = result;
    if (leadingEdge)
        *leadingEdge = leading;
}

// Returns true only when the point is on a fold, and then gives the bounds of the fold. False is
// also the result of an ordinary hit, whose offset is still written. Points outside the frame are
// accepted.
bool PEPointToOffset(PEView* pane, Point point, SInt32* offset, bool* caretFlag, SInt32* end) {
    if (!pane || !pane->group || pane->group->lineHeight <= 0)
        return false;
    // Points above the frame reach lines scrolled off the top: 20 units above with a line height
    // of 16 gives floor(-1.25) = -2, two lines before topLine.
    SInt32 lineIndex = pane->topLine + static_cast<SInt32>(std::floor((point.v - pane->frame.top) / pane->group->lineHeight));
    lineIndex = std::clamp<SInt32>(lineIndex, 0, std::max<SInt32>(pane->group->displayLineCount - 1, 0));
    LineLayout* line = GetLine(pane, lineIndex);
    if (!line)
        return false;
    bool leading = true, onFold = false;
    SInt32 result = OffsetOfX(pane, line, point.h - TextOriginX(pane), &leading, &onFold);
    // Above the frame the horizontal position no longer matters, and the start of the line is
    // taken.
    if (point.v < pane->frame.top)
        result = line->start;
    if (onFold) {
        // The hit offset may lie inside the fold or at one of its edges. FoldHolding settles the
        // first case; a negative answer leads to the search through the pieces.
        SInt32 k = FoldHolding(pane->group, result);
        SInt32 fs = result, fe = result;
        if (k < 0) {
            // At an edge of the placeholder: the fold starting or ending there.
            for (Piece& piece : line->pieces)
                if (piece.kind == Piece::kFold && (piece.start == result || piece.end == result)) {
                    fs = piece.start;
                    fe = piece.end;
                    break;
                }
        } else {
            pane->group->collapsedFolds.GetRange(k, &fs, &fe);
        }
        if (offset)
            *offset = fs;
        if (end)
            *end = fe;
        if (caretFlag)
            *caretFlag = false;
        return true;
    }
    if (offset)
        *offset = result;
    if (end)
        *end = result;
    if (caretFlag)
        *caretFlag = !leading;
    return false;
}
