#pragma once
// PEView: one pane showing a text record: its frame, scroll position, top
// line, caret state, its group (the layout state it shares with the other
// panes of its text view) and the graphics delegate it draws through.

#include "CoreFoundation/CFBase.h"
#include "foundation/Rect.h"

class PESelection;
struct PERec;
struct PEViewGroup;
class PEGraphicsDelegate;

struct PEView {
    PERec* record = nullptr;  // the record shown

    // The top-line hint: the top display line, its start offset and its hard line.
    SInt32 topLine = 0;
    SInt32 topOffset = 0;
    SInt32 topHardLine = 0;

    // Geometry: the frame in window content coordinates; the horizontal
    // scroll offset (-5 when scrolled fully left, which leaves a 5-point
    // margin); the first visible offset and the number of lines that fit.
    Rect frame;
    float hScroll = -5;
    SInt32 firstVisibleOffset = 0;
    SInt32 visibleLineCount = 0;

    PEViewGroup* group = nullptr;
    void* refCon = nullptr;  // the text view that owns the pane
    PEGraphicsDelegate* delegate = nullptr;

    // Caret: shown in an active pane with an empty selection, blinking.
    bool active = false;
    bool caretVisible = false;  // drawn now
    bool caretHidden = false;   // hidden by request
    // Drop caret: the offset shown while a drag is over the pane (-1 none).
    SInt32 dropCaretOffset = -1;
    bool dropCaretLeadingEdge = true;
    bool dropCaretShown = false;

    // The pane's selection as the text storage uses it (set by the pane layer).
    PESelection* selection = nullptr;
};
