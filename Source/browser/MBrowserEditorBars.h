#pragma once
// MBrowserEditorBars: the bars over a browser window's embedded editor (the
// quick-find bar at the top, the navigation bar below it) and the status
// items in the editor's own status strip. Their classes live in the editing
// window's layer, above this one; that layer installs the maker at launch
// (SetBrowserEditorBarsMaker). Without a maker a browser window has no bars
// and its editor fills the editor side.
//
// Life: the window makes its bars once in FinishCreate (the bars add their
// views to the window's view tree, inside the editor container, which owns
// them) and drops the object in Finalize, before its views go. Main thread.

#include "CoreFoundation/CFBase.h"
#include "foundation/Rect.h"

#include <memory>

class CBrowserWindow;
class CTextView;
class CView;

class MBrowserEditorBars {
public:
    virtual ~MBrowserEditorBars() = default;

    virtual bool IsNavigationBarVisible() = 0;
    virtual void SetNavigationBarVisible(bool visible) = 0;
    // 16 while the navigation bar shows, else 0.
    virtual float GetNavigationBarHeight() = 0;
    virtual bool IsQuickFindVisible() = 0;
    // Shows or hides the quick-find bar (the window is laid out again).
    virtual void ShowQuickFind(bool show) = 0;
    // 30 while the quick-find bar shows, else 0.
    virtual float GetQuickFindHeight() = 0;
    // Places the bars at the top of the editor side's area.
    virtual void PlaceBars(const Rect& area) = 0;
    // The room at the navigation bar's left end.
    virtual void SetNavigationBarInset(UInt16 width) = 0;
    // The status items of the editor: made for a new editor, dropped before it goes.
    virtual void AddStatusBarItems(CTextView* editor) = 0;
    virtual void RemoveStatusBarItems() = 0;
};

using BrowserEditorBarsMaker = std::unique_ptr<MBrowserEditorBars> (*)(CBrowserWindow* window, CView* container);
void SetBrowserEditorBarsMaker(BrowserEditorBarsMaker maker);
BrowserEditorBarsMaker GetBrowserEditorBarsMaker();
