// The list engine's drawing: background, selection, rows through the owner's
// draw procedure, drop feedback, and the shape and picture of the selected
// rows for dragging them out.
//
// Only the rows on the page are walked, each clipped to its overlap with the
// update shape, so redrawing a few rows costs a few draw calls however long
// the list is.

#include "controls/BigListInternal.h"

#include "HIToolbox/HITheme.h"
#include "HIToolbox/HIViewExtras.h"
#include "foundation/DrawingUtilities.h"

#include <algorithm>
#include <cmath>

// Paints the list in layers, from background and grow corner through the rows to the drop
// highlight and insertion line, and builds the shape and picture of the selected rows. BigListDraw
// works out which rows the page holds and passes them to BigListDrawRows, which asks the owner's
// procedure to draw each one. The drag picture takes the same path, with the record's geometry
// changed for the moment and put back afterwards. Clip savers pair a saved graphics state with its
// restore, so a clip lasts exactly as long as its scope.
StCGClipSaver::StCGClipSaver(CGContextRef context, const Rect& clip) : fContext(context) {
    CGContextSaveGState(fContext);
    CGContextClipToRect(fContext, clip.ToCGRect());
}

// Shapes are clipped to their bounds: every shape the engine clips to is a
// rectangle or a column of row rectangles drawn row by row.
StCGClipSaver::StCGClipSaver(CGContextRef context, HIShapeRef shape) : fContext(context) {
    // Saved even when the shape is null, because the destructor restores without a test. A null
    // shape leaves the clip as it was.
    CGContextSaveGState(fContext);
    if (shape) {
        CGRect bounds;
        HIShapeGetBounds(shape, &bounds);
        CGContextClipToRect(fContext, bounds);
    }
}

// Brings back the whole graphics state, so fill colours set inside the scope are undone along with
// the clip.
StCGClipSaver::~StCGClipSaver() { CGContextRestoreGState(fContext); }

namespace {

// Components run from 0 to 1 and need not be equal; the active selection uses 0.62, 0.71, 0.81.
struct Gray {
    CGFloat r, g, b;
};

// The inactive look: selection and source-list colours use their inactive forms.
bool DrawsInactive(const BigListRec* record) {
    // When the list follows its window, the window's highlight alone decides. Otherwise the list
    // must be both active and focused to look active.
    if (record->followsWindowActivity)
        return !IsWindowHilited(record->window);
    return !(record->active && record->focused);
}

void FillWithBrush(CGContextRef context, ThemeBrush brush, const Rect& rect) {
    HIThemeSetFill(brush, nullptr, context, kHIThemeOrientationNormal);
    CGContextFillRect(context, rect.ToCGRect());
}

// A vertical gradient from `top` at extent.top to `bottom` at extent.bottom,
// in one-point bands.
void FillVerticalGradient(CGContextRef context, const Rect& extent, Gray top, Gray bottom) {
    const float height = extent.bottom - extent.top;
    // Also keeps the division below from meeting a zero height.
    if (height <= 0)
        return;
    // Each band takes the colour at its top edge. For an extent from 0 to 10, the band at 5 has t
    // = 0.5, so red from 0.62 to 0.45 gives 0.535. The last band is cut to what remains, 0.4
    // points for a height of 10.4.
    for (float y = extent.top; y < extent.bottom; y += 1) {
        const CGFloat t = CGFloat((y - extent.top) / height);
        CGContextSetRGBFillColor(context, top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t,
                                 top.b + (bottom.b - top.b) * t, 1);
        CGContextFillRect(context, CGRectMake(extent.left, y, extent.right - extent.left, std::min(1.0f, extent.bottom - y)));
    }
}

Rect Outward(const Rect& r) {
    return Rect(std::floor(r.top), std::floor(r.left), std::ceil(r.bottom), std::ceil(r.right));
}

Rect UnionRect(const Rect& a, const Rect& b) {
    // An empty rectangle adds nothing, so its coordinates cannot stretch the result.
    if (a.IsEmpty())
        return b;
    if (b.IsEmpty())
        return a;
    return Rect(std::min(a.top, b.top), std::min(a.left, b.left), std::max(a.bottom, b.bottom),
                std::max(a.right, b.right));
}

void DrawSourceListBackground(BigListRec* record, CGContextRef context) {
    // The gradient spans the first to the last row, not just the visible part, so its shades
    // belong to the list and move with scrolling. The max keeps the index at 0 for an empty list.
    Rect extent = UnionRect(BigListCalcRowFrame(record, 0), BigListCalcRowFrame(record, std::max(0, record->rowCount - 1)));
    extent = Outward(UnionRect(extent, record->contentRect));
    // The extent can be much taller than the view, so the clip confines the bands to the content
    // area.
    StCGClipSaver clip(context, Outward(record->contentRect));
    if (DrawsInactive(record))
        FillVerticalGradient(context, extent, {0.97, 0.97, 0.97}, {0.94, 0.94, 0.94});
    else
        FillVerticalGradient(context, extent, {0.93, 0.94, 0.95}, {0.86, 0.87, 0.90});
}

void DrawAlternatingBackground(BigListRec* record, CGContextRef context) {
    // Starting from the scroll bar's value makes the stripes move with the rows: at 3 the first
    // band takes the odd brush, at 4 the even one. The last band is trimmed to the content's
    // bottom.
    int n = record->delegate->GetControlValue(record->vScrollBar);
    for (float top = record->contentRect.top; top < record->contentRect.bottom; top += record->rowHeight, ++n) {
        const Rect band(top, record->contentRect.left, std::min(top + record->rowHeight, record->contentRect.bottom),
                        record->contentRect.right);
        FillWithBrush(context, ThemeBrush(kThemeBrushListViewEvenRowBackground + (n & 1)), band);
    }
}

void DrawBackground(BigListRec* record, CGContextRef context) {
    // Source-list style wins when both styles are set.
    if (record->sourceListStyle)
        DrawSourceListBackground(record, context);
    else if (record->alternatingRows)
        DrawAlternatingBackground(record, context);
    else
        FillWithBrush(context, kThemeBrushWhite, record->contentRect);
}

bool BarVisible(ControlRef bar) { return bar && HIViewIsVisible(bar); }

void DrawGrowBoxCorner(BigListRec* record, CGContextRef context) {
    // The corner is left over only where two bars meet, so one missing or hidden bar means there
    // is nothing to fill.
    if (!BarVisible(record->vScrollBar) || !BarVisible(record->hScrollBar))
        return;
    const Rect corner(record->bounds.bottom - record->growBoxSize, record->bounds.right - record->scrollBarWidth,
                      record->bounds.bottom, record->bounds.right);
    FillWithBrush(context, kThemeBrushWhite, corner.Intersection(record->bounds));
}

void DrawDropHighlight(BigListRec* record, CGContextRef context) {
    if (!record->dropHiliteShape)
        return;
    CGRect bounds;
    HIShapeGetBounds(record->dropHiliteShape, &bounds);
    CGContextSaveGState(context);
    HIThemeSetStroke(kThemeBrushDragHilite, nullptr, context, kHIThemeOrientationNormal);
    CGContextSetLineWidth(context, 3);
    // A 3-point stroke centred 2 points inside the edge covers 0.5 to 3.5 points inward, so it
    // stays within the shape that was invalidated.
    CGContextStrokeRect(context, CGRectInset(bounds, 2, 2));
    CGContextRestoreGState(context);
}

float InsertionLineY(const BigListRec* record, int row) {
    // Must match the position used by BigListDrawDropFeedback, or the line would fall outside the
    // strip invalidated there. A 2-point stroke centred here ends exactly on the upper edge of the
    // row.
    return record->bounds.top + record->rowHeight * float(row - record->firstRow) - 1;
}

void DrawInsertionLine(BigListRec* record, CGContextRef context) {
    // -1 means no line is showing.
    if (record->insertionRow == -1)
        return;
    const float y = InsertionLineY(record, record->insertionRow);
    const float right = record->vScrollNeeded ? record->bounds.right - 1 - record->scrollBarWidth
                                              : record->bounds.right - 1;
    CGContextSaveGState(context);
    CGContextSetLineWidth(context, 2);
    const CGPoint line[2] = {CGPointMake(record->bounds.left, y), CGPointMake(right, y)};
    CGContextStrokeLineSegments(context, line, 2);
    CGContextRestoreGState(context);
}

// The row's frame widened to the whole scrollable width.
Rect ExtendedRowFrame(const BigListRec* record, int row) {
    Rect frame = BigListCalcRowFrame(record, row);
    // The maximum of the horizontal bar is the distance the content can scroll. With 300 points of
    // content width and a maximum of 120, the row becomes 420 points wide.
    if (record->hScrollBar)
        frame.right = frame.left + (record->contentRect.right - record->contentRect.left) +
                      float(record->delegate->GetControlMaximum(record->hScrollBar));
    return frame;
}

bool Meets(HIShapeRef update, const Rect& rect) {
    // No update shape means that everything is to be drawn.
    if (!update)
        return true;
    const CGRect cg = rect.ToCGRect();
    return HIShapeIntersectsRect(update, &cg);
}

void DrawSelectionRuns(BigListRec* record, CGContextRef context) {
    const bool inactive = DrawsInactive(record);
    // Starts at row 0 rather than at the page, because a run that reaches the page may begin above
    // it and its gradient depends on where it starts.
    int row = 0;
    while (row < record->rowCount) {
        if (record->hidden[size_t(row)] || !record->selected[size_t(row)]) {
            ++row;
            continue;
        }
        const Rect firstFrame = BigListCalcRowFrame(record, row);
        // Frames run downwards, so later runs lie below the bounds too.
        if (firstFrame.top >= record->bounds.bottom)
            break;
        int last = row;
        // Selected neighbours share one gradient, and hidden rows do not split them: with 2, 3 and
        // 5 selected and 4 hidden, the run is 2 to 5. The search may pass the page's end, so the
        // shading fits the full run.
        for (int next = row + 1; next < record->rowCount; ++next) {
            if (record->hidden[size_t(next)])
                continue;
            if (!record->selected[size_t(next)])
                break;
            last = next;
        }
        const Rect lastFrame = BigListCalcRowFrame(record, last);
        const Rect run(firstFrame.top, record->contentRect.left, lastFrame.bottom, record->contentRect.right);
        if (run.bottom > record->bounds.top) {
            // Only the clip is cut to the content; the gradient still gets the whole run, so a
            // partly scrolled run keeps its shades.
            StCGClipSaver clip(context, run.Intersection(record->contentRect));
            if (inactive)
                FillVerticalGradient(context, run, {0.76, 0.76, 0.76}, {0.61, 0.61, 0.61});
            else
                FillVerticalGradient(context, run, {0.62, 0.71, 0.81}, {0.45, 0.53, 0.70});
        }
        row = last + 1;
    }
}

void DrawOneRow(BigListRec* record, int row, const Rect& frame, HIShapeRef update, CGContextRef context,
                bool forDragImage, int alternatingIndex) {
    void* item = BigListGetRowItem(record, row);
    // A copy, because the owner's procedure gets its address. Changes it makes carry over to the
    // later calls for this row, but not to the caller's frame.
    Rect rowFrame = frame;
    // No background part is requested here, since DrawSelectionRuns has already painted the
    // selection beneath the rows. Selected rows use the plain content part too.
    if (record->sourceListStyle && !forDragImage) {
        record->drawProc(record, row, &rowFrame, kBigListPartPrepare, update, context, item);
        rowFrame.left += 4;
        record->drawProc(record, row, &rowFrame, kBigListPartContent, update, context, item);
        return;
    }
    // Only sets the fill colour, so the owner's procedure starts with the row's stripe colour in
    // the context.
    if (record->alternatingRows && !forDragImage)
        HIThemeSetFill(ThemeBrush(kThemeBrushListViewEvenRowBackground + (alternatingIndex & 1)), nullptr, context,
                       kHIThemeOrientationNormal);
    record->drawProc(record, row, &rowFrame, kBigListPartPrepare, update, context, item);
    record->drawProc(record, row, &rowFrame, kBigListPartBackground, update, context, item);
    // The 4-point indent applies to the content alone; the background call above still has the
    // full width.
    rowFrame.left += 4;
    const short part = record->selected[size_t(row)] ? kBigListPartSelectedContent : kBigListPartContent;
    record->drawProc(record, row, &rowFrame, part, update, context, item);
}

}  // namespace

void BigListDraw(BigListRec* record, HIShapeRef update, CGContextRef context) {
    if (!record || !context || !record->shown)
        return;
    DrawBackground(record, context);
    DrawGrowBoxCorner(record, context);
    const int first = BigListRowAtV(record, record->bounds.top);
    // For an empty list this is at most -1, which BigListDrawRows turns away.
    const int last = std::min(record->rowCount - 1, BigListRowAtV(record, record->bounds.bottom));
    BigListDrawRows(record, first, last, update, context, false);
    // Drawn after the rows so that they cannot cover the drop feedback.
    DrawDropHighlight(record, context);
    DrawInsertionLine(record, context);
}

void BigListDrawRows(BigListRec* record, int first, int last, HIShapeRef update, CGContextRef context,
                     bool forDragImage) {
    if (!record || !context || first < 0 || last < 0 || !record->shown)
        return;
    // An empty shape means nothing to draw, unlike a null one, which means no limit.
    if (update && HIShapeIsEmpty(update))
        return;
    StCGClipSaver clipToUpdate(context, update);
    // All selection runs go down before the first row, so that no run paints over row content.
    if (record->sourceListStyle && !forDragImage)
        DrawSelectionRuns(record, context);
    int alternatingIndex = record->hiddenCount > 0 ? BigListVisibleRowsAbove(record, first) : 0;
    for (int row = first; row <= last && row < record->rowCount; ++row) {
        if (record->hidden[size_t(row)])
            continue;
        const Rect frame = ExtendedRowFrame(record, row);
        if (frame.top >= record->bounds.bottom)
            break;
        // Advances for each visible row, even one skipped below, so a row's stripe does not depend
        // on which rows need redrawing.
        const int index = alternatingIndex++;
        if (forDragImage && !record->selected[size_t(row)])
            continue;
        // The frame may be wider than the view, so only its part inside the content is tested and
        // used as the clip.
        const Rect clip = frame.Intersection(record->contentRect);
        if (clip.IsEmpty() || !Meets(update, clip))
            continue;
        StCGClipSaver clipToRow(context, clip);
        DrawOneRow(record, row, frame, update, context, forDragImage, index);
    }
}

// --- Shape and picture of the selected rows ----------------------------------------

HIShapeRef BigListCopySelectedRowsShape(BigListRec* record, bool screenCoordinates, OSStatus* err) {
    // The caller owns the returned shape. With no selected row on the page it is empty and err is
    // noErr; null comes back only on failure.
    if (err)
        *err = noErr;
    HIMutableShapeRef shape = HIShapeCreateMutable();
    if (!shape) {
        if (err)
            *err = memFullErr;
        return nullptr;
    }
    // The scroll bar's width is left out whether or not a bar is showing.
    CGRect rowRect = CGRectMake(record->bounds.left, record->bounds.top,
                                record->bounds.right - record->bounds.left - record->scrollBarWidth, record->rowHeight);
    HIPoint offset = CGPointZero;
    if (screenCoordinates) {
        HIViewRef content = nullptr;
        if (HIViewFindByID(HIViewGetRoot(record->window), kHIViewWindowContentID, &content) != noErr || !content)
            return shape;
        offset = ConvertContentPointToScreen(record->window, CGPointZero);
    }
    for (int row = record->firstRow; row < record->rowCount && rowRect.origin.y < record->bounds.bottom; ++row) {
        // Hidden rows are passed without moving rowRect down. With firstRow 5, row 6 hidden and a
        // height of 20, row 5 sits at 0 and row 7 at 20 from the top.
        if (record->hidden[size_t(row)])
            continue;
        if (record->selected[size_t(row)]) {
            CGRect placed = CGRectOffset(rowRect, offset.x, offset.y);
            const OSStatus status = HIShapeUnionWithRect(shape, &placed);
            if (status != noErr) {
                if (err)
                    *err = status;
                // A half-built shape is released, so the caller never gets a partial selection.
                CFRelease(shape);
                return nullptr;
            }
        }
        rowRect.origin.y += record->rowHeight;
    }
    return shape;
}

// The caller owns the image. Null means there was nothing to picture or that a copy, the bitmap or
// the image could not be made.
CGImageRef BigListCreateDragImage(BigListRec* record, HIShapeRef selectedRowsShape) {
    if (!record || !selectedRowsShape || HIShapeIsEmpty(selectedRowsShape))
        return nullptr;
    CGRect shapeBounds;
    HIShapeGetBounds(selectedRowsShape, &shapeBounds);
    const size_t width = size_t(std::ceil(record->bounds.right - record->bounds.left));
    const size_t height = size_t(std::ceil(shapeBounds.size.height));
    if (width == 0 || height == 0)
        return nullptr;
    // Offsetting changes a shape in place, so the caller's shape is copied first.
    HIMutableShapeRef moved = HIShapeCreateMutableCopy(selectedRowsShape);
    if (!moved)
        return nullptr;
    // Moves the shape to the origin, matching the bounds set below, since it becomes the clip for
    // the bitmap.
    HIShapeOffset(moved, -shapeBounds.origin.x, -shapeBounds.origin.y);

    const Rect savedBounds = record->bounds;
    const Rect savedContent = record->contentRect;
    const bool savedStyle = record->sourceListStyle;
    const int savedFirst = record->firstRow;
    // With an anchor row, the range is that row alone; otherwise it runs from the first to the
    // last selected row. Unselected rows in between are skipped by BigListDrawRows.
    const int from = record->anchorRow >= 0 ? record->anchorRow : BigListNextSelectedRow(record, 0);
    const int to = record->anchorRow >= 0 ? record->anchorRow : BigListPrevSelectedRow(record, record->rowCount - 1);
    record->bounds = record->contentRect =
        Rect(0, 0, savedBounds.bottom - savedBounds.top, savedBounds.right - savedBounds.left);
    record->sourceListStyle = false;
    // Both this and the upper limit below are kept from going negative, because BigListDrawRows
    // refuses negative rows.
    record->firstRow = std::max(from, 0);

    CGImageRef image = nullptr;
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    // A null buffer and 0 bytes per row leave both the memory and the row size to Core Graphics.
    CGContextRef context = CGBitmapContextCreate(nullptr, width, height, 8, 0, space,
                                                 kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
    CGColorSpaceRelease(space);
    if (context) {
        const bool wasShown = record->shown;
        // BigListDrawRows does nothing for a list that is not shown, so the flag is raised for the
        // one call.
        record->shown = true;
        BigListDrawRows(record, record->firstRow, std::max(to, record->firstRow), moved, context, true);
        record->shown = wasShown;
        image = CGBitmapContextCreateImage(context);
        CGContextRelease(context);
    }
    // Reached even when no bitmap could be made, so the record always gets its real geometry back.
    record->bounds = savedBounds;
    record->contentRect = savedContent;
    record->sourceListStyle = savedStyle;
    record->firstRow = savedFirst;
    CFRelease(moved);
    return image;
}
