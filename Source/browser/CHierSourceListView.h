#pragma once
// CHierSourceListView: the view that shows the search-source list of the
// multi-file find window: an outline with check boxes (a CHierListView).
// Its view owner decides where it goes: when the parent view is a
// SourceListFrameOwner with a frame that is not empty, every layout takes
// that frame and sizes the list to it.
//
// Life: as CBigListView (owns its list; the view manager owns the view).
// Main thread.

#include "windows/CBigListView.h"

class SourceListFrameOwner {
public:
    virtual ~SourceListFrameOwner() = default;
    // The frame of the source list in the parent's coordinates; empty while
    // the owner cannot place it yet.
    virtual Rect GetSourceListFrame() = 0;
};

class CHierSourceListView : public CHierListView {
public:
    explicit CHierSourceListView(CWindow* window) : CHierListView(window, kThemeFrameWithFocus) {}

    void Layout() override;
};
