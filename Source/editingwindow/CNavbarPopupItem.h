#pragma once
// CNavbarPopupItem: a pop-up item of the navigation bar that acts on the
// window's current text view: it follows the current document by the rule
// of NavigationBarTracking.h, is hidden while detached, and lets the
// attached view hear the entries chosen from its menu (the view listens to
// the item's broadcaster while attached).
//
// Life: made by the window with its bar (which owns it), registered with
// the window's broadcaster by the window. Main thread only.

#include "windows/CStatusBarItem.h"

class CTextView;

class CNavbarPopupItem : public CStatusBarPopupItem {
public:
    CNavbarPopupItem(OSStatus* status, MStatusBarItemManager* bar, OSType code, CFStringRef prefKey,
                     SInt32 arrowFlags, StatusBarPopulateMenu populate, CFStringRef choiceMessage, UInt32 command);
    ~CNavbarPopupItem() override;

    // Follows the current document; other messages go to the base.
    void ListenToMessage(CFStringRef message, TObject* object, void* param) override;
    // Attaches the view (null detaches) and recomputes the visibility.
    virtual void SetTextView(CTextView* view);
    CTextView* GetTextView() const { return fView; }

protected:
    // Whether the item shows for the attached view (a view is attached).
    virtual bool IsShownFor(CTextView* view);
    // The attached view's selection start (0 without a view).
    SInt32 SelectionStart() const;
    // Whether a selected document's view is the window's view for it.
    virtual bool TakesViewFromWindow() const { return false; }
    void UpdateVisibility();

private:
    CTextView* fView = nullptr;  // not owned
};

// Whether the view's language module lists functions.
bool ViewScansFunctions(CTextView* view);
