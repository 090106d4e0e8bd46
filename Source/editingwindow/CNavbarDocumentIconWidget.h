#pragma once
// CNavbarDocumentIconWidget ('DSta'): the document image at the right end
// of the navigation bar, darkened while the current document has unsaved
// changes. Dragging it drags the document's URL (a failure other than a
// refused or cancelled drop is shown once the drag has ended); a click shows the file
// information, a Command-click reveals a local file (StatusItemActions.h); with
// no document the click plays the alert sound. Hidden while no document is
// current; follows the current document by the rule of
// NavigationBarTracking.h.
//
// Life: made by the window with its bar (which owns it). Main thread only.

#include "windows/CStatusBarItem.h"


class CTextView;

class CNavbarDocumentIconWidget : public CStatusBarItem {
public:
    CNavbarDocumentIconWidget(OSStatus* status, MStatusBarItemManager* bar);
    void ListenToMessage(CFStringRef message, TObject* object, void* param) override;
    void Draw(Rect rect, bool pressed, CGContextRef context) override;
    void Click(Rect rect, FloatPoint where, UInt32 modifiers) override;
    float GetContentWidth() override;
    OSStatus PerformAction() override;

    void SetTextView(CTextView* view);
    CTextView* GetTextView() const { return fView; }
    // Whether the modified (darkened) rendering is the one drawn now.
    bool ShowsModified() const;

private:
    CTextView* fView = nullptr;  // not owned
    UInt32 fClickModifiers = 0;
};
