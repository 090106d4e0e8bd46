#pragma once
// CTextStatusItemBar: the status bar of one text view: the strip at the
// foot of the view in which the items of the bar (cursor position, shell
// worksheet, language, encoding, line breaks, lock, date, statistics,
// magnification) are laid out, drawn and clicked. The view hands it its
// strip, its drawing, the clicks no pane took and its active state
// (MTextViewStatusBarItems); the bar answers each item's visibility from the
// view's per-language preference for the item's code, and hands the
// entries chosen from the items' pop-ups to the view, which applies them.
//
// Life: made by the window for a view it shows, after the view's panes
// exist; it installs itself in the view and takes itself out again in its
// destructor. The bar owns its items. When the view goes first
// ("TextViewGoingAway") the bar forgets it and then only draws nothing.
//
// Failure: AddStatusBarItems raises the status of an item that could not
// be made (the items made before stay in the bar). Main thread only.

#include "foundation/CListener.h"
#include "textview/TextViewStatusBarItems.h"
#include "windows/MStatusBarItemManager.h"

class CTextView;

class CTextStatusItemBar : public MStatusBarItemManager, public MTextViewStatusBarItems, public CListener {
public:
    explicit CTextStatusItemBar(CTextView* view);
    ~CTextStatusItemBar() override;

    // Makes the bar's items in their order (all of them left-aligned).
    void AddStatusBarItems();
    CTextView* GetTextView() const { return fView; }

    // MStatusBarItemManager
    bool GetItemVisibility(OSType code) override;
    Rect GetStatusBarRect() override { return fStrip; }
    using MStatusBarItemManager::LayoutItems;

    // MTextViewStatusBarItems
    void LayoutItems(const Rect& strip, bool redraw) override;
    void DrawItems(CGContextRef context) override;
    bool ClickItems(float v, float h, UInt32 modifiers) override;
    void ActiveStateChanged(bool active) override;

    // The view going away, and the entries chosen from the items' pop-ups
    // (passed on to the view).
    void ListenToMessage(CFStringRef message, TObject* object, void* param) override;

private:
    CTextView* fView;  // not owned; null once it went
    Rect fStrip;
};

// For the items, which keep their view as long as it lives: true, with the
// view forgotten, when the message says the view goes away.
bool ForgetViewGoingAway(CFStringRef message, void* param, CTextView*& view);

// The document kind of shell worksheets: only their bars show the shell item.
constexpr OSType kShellWorksheetDocumentKind = 'ShlD';
