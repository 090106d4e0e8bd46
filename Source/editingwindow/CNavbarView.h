#pragma once
// CNavbarView: the navigation bar of a window, a strip 16 points high at
// the top of its text area that is also the bar of its items
// (MStatusBarItemManager): the documents pop-up, the function, marker,
// counterpart and include pop-ups, the text options button and the
// document icon. It answers an item's visibility from the per-language
// switch of the window's current text view (false without one).
//
// Life: made by the window and added to its view tree, which owns it; it
// owns its items. Its frame is set by the window. Main thread only.

#include "editingwindow/NavigationBarItems.h"
#include "windows/CView.h"
#include "windows/MStatusBarItemManager.h"

class CTextView;
class CWindow;

constexpr UInt16 kNavigationBarHeight = 16;

class CNavbarView : public CView, public MStatusBarItemManager {
public:
    explicit CNavbarView(CWindow* window);
    ~CNavbarView() override;

    void Draw(CGContextRef context) override;
    void Layout() override;
    bool MouseDown(const FloatPoint* where, UInt32 modifiers, double when) override;
    void ActiveStateChanged(bool active) override;

    Rect GetStatusBarRect() override { return GetFrame(); }
    bool GetItemVisibility(OSType code) override;
    UInt32 GetBarBorderSides() override;

    // The text view of the window's current document, or null.
    CTextView* GetCurrentTextView();
    // Hears the entries chosen from the bar's pop-ups.
    NavigationBarChoices* GetChoiceHandler() { return &fChoices; }

private:
    NavigationBarChoices fChoices;
};
