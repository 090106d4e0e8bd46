#pragma once
// The place an open request asks to show in the text it opens, from the
// parameters of 'aevt'/'odoc' (all optional, all counted from 1):
//   'DLln' the insertion point at the start of that display line;
//   else 'SLln' that hard line selected with its line break, or, with
//   'SLco' c, the insertion point at column c of it, at most the line's end;
//   else 'SLst' text: its first occurrence in the text selected (nothing
//   selected when it does not occur).
// A line past the end means the last line. The place is scrolled into view.
// Main thread; read from the event, applied to the window's focus view.

#include "AppleEvents/AEDataModel.h"
#include "foundation/ObjectRef.h"

class CTextView;
class CWindow;

struct RequestedPlace {
    SInt32 displayLine = 0;
    SInt32 line = 0;
    SInt32 column = 0;
    ObjectRef<CFStringRef> searchText;

    static RequestedPlace FromEvent(const AppleEvent& event);
    bool IsSet() const { return displayLine > 0 || line > 0 || searchText; }
    // Nothing without a place or without a text view in the window.
    void ShowIn(CWindow* window) const;
    void ShowIn(CTextView* view) const;

private:
    bool FindSearchText(CTextView* view, SInt32* start, SInt32* end) const;
};
