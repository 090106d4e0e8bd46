/*
 * Draws the starts of a list's ranges as thin horizontal lines in a scroll bar's track. The
 * installed reader gives the line counts and an offset-to-line function; the loop turns a start
 * into a line, the line into a height, and strokes it unless it crowds the tick before. The reader
 * is shared by all calls and has to be set first.
 */
#include "foundation/ScrollerTickMarks.h"

#include "foundation/CGContextUtilities.h"
#include "foundation/NSColor-XQColorUtilities.h"
#include "foundation/StCGContextGStateSaver.h"

#include <algorithm>

namespace {

ScrollerTickPaneReader gReader = nullptr;

void StrokeTick(CGContextRef context, const NSColor* color, CGFloat left, CGFloat right, CGFloat y) {
    CGContextSetStrokeColorWithNSColor(context, color);
    const CGPoint segment[2] = {{left, y}, {right, y}};
    CGContextStrokeLineSegments(context, segment, 2);
}

}  // namespace

void SetScrollerTickPaneReader(ScrollerTickPaneReader reader) { gReader = reader; }

void DrawScrollerTickMarks(const CRangeList* list, CGRect track, float inset, const NSColor* color,
                           CGContextRef context) {
    if (!list || list->GetCount() == 0 || !context || !gReader)
        return;
    ScrollerTickPane pane;
    if (!gReader(*list, &pane) || !pane.lineOfOffset)
        return;
    if (!color)
        color = pane.color;
    const SInt32 scale = std::max(pane.visibleLineCount, pane.totalLineCount);
    if (!color || scale <= 0)
        return;
    // A null contrast doubles as the loop's sign that the colour is dark enough to stand alone.
    const bool light = NSColorXQColorUtilities::relativeLuminance(color) >= 0.65f;
    const NSColor* contrast = light ? NSColorXQColorUtilities::colorByTransformingForControlTick(color) : nullptr;
    const CGFloat left = CGRectGetMinX(track) + 1;
    const CGFloat right = CGRectGetMinX(track) + CGRectGetWidth(track) - 1;
    const CGFloat bottom = CGRectGetMaxY(track);

    StCGContextGStateSaver saver(context);
    CGContextSetLineWidth(context, 0.5);
    CGContextSetShouldAntialias(context, false);
    SInt32 hintLine = 0;
    SInt32 hintOffset = 0;
    CGFloat previous = 0;
    for (SInt32 i = 0; i < list->GetCount(); ++i) {
        SInt32 start = 0, end = 0;
        list->GetRange(i, &start, &end);
        const SInt32 line = pane.lineOfOffset(start, hintLine, hintOffset);
        // The hint moves on even when the tick is skipped below, so counting resumes from the
        // nearest earlier range.
        hintLine = line;
        hintOffset = start;
        const CGFloat y =
            CGRectGetMinY(track) + (CGRectGetHeight(track) - inset / 2) * CGFloat(line) / CGFloat(scale);
        if (y - previous < 1)
            continue;
        previous = y;
        StrokeTick(context, color, left, right, y);
        if (contrast) {
            if (y >= 1)
                StrokeTick(context, contrast, left, right, y - 0.5);
            if (y <= bottom - 1)
                StrokeTick(context, contrast, left, right, y + 0.5);
        }
    }
}
