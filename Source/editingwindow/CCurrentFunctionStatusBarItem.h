#pragma once
// CCurrentFunctionStatusBarItem ('FcnP'): the name of the function holding
// the selection start (whitespace compressed, tabs as no-break spaces), or
// "NO_FUNCTION_SELECTED" / "NO_FUNCTIONS_IN_FILE", and the menu of the
// text's functions with the current one under the mouse. Shown only when
// the view's language module lists functions. The label follows selection
// and function-list changes after 0.15 s of idle time (a drag redraws it
// at once, without laying the bar out again).

#include "editingwindow/CNavbarPopupItem.h"
#include "foundation/CTimer.h"
#include "foundation/ObjectRef.h"

class CCurrentFunctionStatusBarItem : public CNavbarPopupItem, public CTimerTarget {
public:
    CCurrentFunctionStatusBarItem(OSStatus* status, MStatusBarItemManager* bar, CTextView* view);
    ~CCurrentFunctionStatusBarItem() override;

    void ListenToMessage(CFStringRef message, TObject* object, void* param) override;
    void SetTextView(CTextView* view) override;
    float GetWidth() override { return kNarrowest; }
    float GetContentWidth() override;
    float GetTitleWidth() override;
    void DrawTitle(Rect rect, float left, float right, bool pressed, CGContextRef context) override;
    void IdleTimerFired(CTimer* timer, EventLoopIdleTimerMessage state, UInt32 message, void* data) override;

    // The label now (+1), null without a view.
    CFStringRef CopyLabel();
    bool IsRefreshPending() const { return fRefreshTimer != nullptr; }

protected:
    bool IsShownFor(CTextView* view) override;
    bool TakesViewFromWindow() const override { return true; }

private:
    static constexpr float kNarrowest = 52;
    static OSStatus PopulateMenu(CStatusBarPopupItem* item, MenuRef menu, SInt16* popupItem, void* refcon);
    void StartRefreshTimer(double delay);
    void StopRefreshTimer();

    CTimer* fRefreshTimer = nullptr;  // owned
};

// A function name as the label shows it (+1): whitespace runs, CR and LF
// become one space, the ends are trimmed, tabs left become U+00A0.
CFStringRef CopyFunctionLabel(CFStringRef name);
