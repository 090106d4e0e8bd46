#pragma once
// Click tracking in panes: single, double and triple clicks (caret, word,
// line), extension from the anchor, dragging with auto-scroll, and
// rectangular (column) selection.
//
// The mouse is read through the tracker the window layer installs: after the
// press it answers true with the mouse's position while the button is down,
// and false with the release position. Without a tracker a click ends at its
// press (no drag).

#include "CoreServices/Events.h"
#include "textengine/PEViewGroup.h"

using PEMouseTracker = bool (*)(PEGraphicsDelegate* delegate, Point* where, void* context);
void PESetMouseTracker(PEMouseTracker tracker, void* context);

// Clicks closer in time than this (and within 4 points) count up to double
// and triple clicks.
void PESetDoubleClickInterval(double seconds);

void PETrackClick(PEGraphicsDelegate* delegate, Point point, bool extend, bool lineMargin, PERec* record);
void PETrackRectangularClick(PEGraphicsDelegate* delegate, Point point, bool extend, PERec* record);

// The word around offset ([start, end) of word characters; the one
// character at offset when it is not a word character).
void PEGetWordAt(PEView* pane, SInt32 offset, SInt32* start, SInt32* end);
