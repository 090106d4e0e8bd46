#pragma once
// TextOptionsNavBarItem ('TxOp'): the gear at the left of the navigation
// bar that opens the text options popover for the current view. Until the
// popover exists the click asks the presenter installed with
// SetTextOptionsPresenter (nothing without one); without a view it plays
// the alert sound. Follows the current document like the bar's pop-ups.

#include "windows/CStatusBarItem.h"

#include <functional>

class CTextView;

class TextOptionsNavBarItem : public CStatusBarItem {
public:
    TextOptionsNavBarItem(OSStatus* status, MStatusBarItemManager* bar, CTextView* view);
    void ListenToMessage(CFStringRef message, TObject* object, void* param) override;
    void Draw(Rect rect, bool pressed, CGContextRef context) override;
    float GetContentWidth() override { return 26; }
    OSStatus PerformAction() override;
    void SetTextView(CTextView* view);
    CTextView* GetTextView() const { return fView; }

private:
    CTextView* fView = nullptr;  // not owned
};

// Shows the text options for the view, pointing at a point of the window's
// content (the middle of the button's bottom edge).
using TextOptionsPresenter = std::function<void(CTextView* view, HIPoint where)>;
void SetTextOptionsPresenter(TextOptionsPresenter presenter);
