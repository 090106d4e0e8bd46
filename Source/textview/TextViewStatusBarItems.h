#pragma once
// MTextViewStatusBarItems: the items of a window's text status bar as a text
// view sees them. The window layer that builds the status bar implements it
// and hands it to its text view (CTextView::SetStatusBarItems); the view lays
// the items out in its status strip, lets them draw after its panes, offers
// them the clicks no pane took and tells them its active state.
//
// Life: not owned by the view; the owner clears it from the view before it
// goes. Failure: the items report nothing; a click they do not want is false.

#include "foundation/Rect.h"
#include "Graphics/CGContext.h"

class MTextViewStatusBarItems {
public:
    virtual ~MTextViewStatusBarItems() = default;
    // The strip the items live in (the view's coordinates; empty hides them).
    virtual void LayoutItems(const Rect& strip, bool redraw) = 0;
    virtual void DrawItems(CGContextRef context) = 0;
    // True when an item took the click.
    virtual bool ClickItems(float v, float h, UInt32 modifiers) = 0;
    virtual void ActiveStateChanged(bool active) = 0;
};

// Whether any text status-bar item is switched on in the preferences (the
// view then keeps a full-width strip below its text for them).
bool TextStatusBarShown();
