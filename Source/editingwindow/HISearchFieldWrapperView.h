#pragma once
// HISearchFieldWrapperView: a search field control placed in the program's
// own view tree. It takes part in the window's keyboard-focus chain, follows
// its owner view's frame (at most 280 points wide, never left of the owner's
// left + 242, leaving 65 points at the right), filters the field's keys
// (Return, Enter, Escape, Tab, Command-Delete, Control-K) and tells its
// delegate what happens in the field.
//
// Life: made by its owner (the quick-find bar), which adds it to the
// window's view manager; the view manager deletes it with the window. The
// control lives in the window's content view and goes with the wrapper.
// Without a control (it could not be made) the wrapper exists alone: the
// text accessors answer 0, null or errMessageNotSupported.
// Main thread only.

#include "HIToolbox/CarbonEvents.h"
#include "HIToolbox/StandardControls.h"
#include "foundation/CBroadcaster.h"
#include "foundation/CTimer.h"
#include "windows/CView.h"

class HISearchFieldWrapperView;

// What the field reports; each call names the wrapper that reports it.
class HISearchFieldDelegate {
public:
    virtual ~HISearchFieldDelegate() = default;
    virtual void CancelClicked(HISearchFieldWrapperView* field) = 0;
    virtual void SearchClicked(HISearchFieldWrapperView* field) = 0;
    virtual void ReturnPressed(HISearchFieldWrapperView* field) = 0;
    virtual void EscapePressed(HISearchFieldWrapperView* field) = 0;
    // Not while inline input is unconfirmed.
    virtual void TextChanged(HISearchFieldWrapperView* field) = 0;
    virtual void FocusGained(HISearchFieldWrapperView*) {}
    virtual void FocusLost(HISearchFieldWrapperView* field) = 0;
};

class HISearchFieldWrapperView : public CView, public CBroadcaster, public CTimerTarget {
public:
    HISearchFieldWrapperView(CView* owner, HISearchFieldDelegate* delegate);
    ~HISearchFieldWrapperView() override;

    // --- CView.
    bool FilterKey(UniChar charCode, UInt32 modifiers, bool* outMovesFocus) override;
    void LoseFocus() override;
    void TakeFocus() override;
    void Draw(CGContextRef) override {}
    void Layout() override;
    void ActiveStateChanged(bool active) override;
    bool DrawsOwnBackground() override { return true; }
    SmartPtr<AEValue> CopySelectionObject() override { return {}; }
    bool SetSelectionData(const AEDesc&) override { return false; }
    void VisibilityChanged() override;
    void AncestorVisibilityChanged() override;
    bool CanTakeFocus() override { return fSearchFieldView && CView::CanTakeFocus(); }

    // --- Own operations.
    void TimerFired(CTimer* timer, UInt32 message, void* data) override;
    virtual void HandleReturnKey();
    virtual ControlKeyFilterResult FilterTextKey(SInt16 keyCode, SInt16 charCode, EventModifiers modifiers);
    virtual OSStatus HandleCommand(const HICommand&) { return eventNotHandledErr; }
    virtual OSStatus HandleEvent(EventHandlerCallRef call, EventRef event);

    // --- The field's text and selection (through 'cfst' and 'sele').
    SInt32 GetTextLength();
    CFStringRef CopyText(OSStatus* err);  // +1, or null with *err
    OSStatus SetText(CFStringRef text);
    void GetSelection(int* start, int* end);
    OSStatus SetSelection(int start, int end);
    // Shows the cancel button (or not).
    void SetCancelButtonVisible(bool visible);

    void SetLayoutEnabled(bool enabled) { fLayoutEnabled = enabled; }
    HIViewRef GetSearchFieldView() const { return fSearchFieldView; }
    SInt16 GetLastKeyChar() const { return fLastKeyChar; }

private:
    static ControlKeyFilterResult SearchFieldKeyFilter(ControlRef control, SInt16* keyCode, SInt16* charCode,
                                                       EventModifiers* modifiers);
    static OSStatus SearchFieldEventHandler(EventHandlerCallRef call, EventRef event, void* wrapper);
    OSStatus HandleSetFocusPart(EventHandlerCallRef call, EventRef event);
    OSStatus HandleRawKey(EventHandlerCallRef call, EventRef event);
    bool DeleteToStart();
    void FollowFocus(bool focused);
    void FollowVisibility();

    bool fLayoutEnabled = true;
    CView* fOwnerView;
    HISearchFieldDelegate* fDelegate;
    SInt16 fLastKeyChar = 0;
    HIViewRef fSearchFieldView = nullptr;  // retained
    EventHandlerRef fEventHandler = nullptr;
    CTimer* fActivationTimer = nullptr;
    bool fTakingFocus = false;
};
