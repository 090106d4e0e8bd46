#pragma once
// Tick marks in a scroll bar's track, one for each line of a text that holds
// a range of a list (found text, markers, differences). What the list's
// pane knows (its colour, line counts, and which line an offset is on) comes
// from the text engine through a reader the application installs; without
// one nothing is drawn. Main thread only.

#include "Graphics/NSColor.h"
#include "Graphics/CGContext.h"
#include "foundation/CRangeList.h"

#include <functional>

// What the text engine tells of a list's pane.
struct ScrollerTickPane {
    const NSColor* color = nullptr;  // the list's colour (not retained)
    SInt32 visibleLineCount = 0;     // the pane's height / line height, rounded down
    SInt32 totalLineCount = 0;
    // The 0-based line of an offset: the display line when the pane wraps
    // softly, else the hard line counted from the hint (the line and offset
    // of the previous range).
    std::function<SInt32(SInt32 offset, SInt32 hintLine, SInt32 hintOffset)> lineOfOffset;
};

// Fills in the pane of the list; false when the list belongs to no pane.
using ScrollerTickPaneReader = bool (*)(const CRangeList& list, ScrollerTickPane* pane);
void SetScrollerTickPaneReader(ScrollerTickPaneReader reader);

// Draws the ticks of the list's ranges into the track (nothing for a null or
// empty list): y = track top + (track height - inset / 2) x line / scale,
// scale being the larger of the visible and total line counts; a tick less
// than 1 point below the previous one drawn is skipped (the first must lie at
// 1 or below). Each tick runs from 1 point inside the track's left to 1 point
// inside its right, 0.5 points wide, without antialiasing, in the colour (the
// list's when nil); a light colour (relative luminance 0.65 or more) gets
// its tick contrast colour 0.5 above and below.
void DrawScrollerTickMarks(const CRangeList* list, CGRect track, float inset, const NSColor* color,
                           CGContextRef context);
