#pragma once
// CControlWidget: a widget wrapping one toolbox control, which draws
// itself. The widget owns the control (disposed with it), keeps the
// control's visibility, enabled and active state, bounds and keyboard focus
// in step with its own, embeds it in the pane's window's content view and
// turns the control's hits into CWidget::Hit. A command that raises while it
// runs from a control hit is shown to the user and the hit still counts as
// handled. CPopupMenuWidget wraps a pop-up button and its menu.
//
// Failure: without a CWindow for the pane's window the control stays
// unembedded and without its hit handler; menu calls do nothing without a
// control or a menu. Main thread only.

#include "HIToolbox/Menus.h"
#include "windows/widgets/CWidget.h"

class CControlWidget : public CWidget {
public:
    CControlWidget(CWidgetPane* pane, ControlRef control);
    ~CControlWidget() override;

    void Show() override;
    void Hide() override;
    void TakeFocus() override;
    void LoseFocus() override;
    bool CanTakeFocus() override { return canTakeFocus; }
    void Enable() override;
    void Disable() override;
    void Activate() override;
    void Deactivate() override;
    void Draw(HIShapeRef, CGContextRef) override {}
    void MoveTo(float h, float v) override;
    void SetSize(float width, float height) override;
    void Click(const FloatPoint* point, UInt32 modifiers, double time) override;
    void KeyDown(UniChar charCode, UInt32 keyCode, UInt32 modifiers, double time) override;
    // The help indexes (each when not 0) move with the control's state:
    // + 1 inactive, else + 2 for value 1 and + 3 for value 2 or more.
    bool GetHelpTagStrings(FloatPoint point, Str255 help, Str255 extendedHelp, Rect* area, short* placement) override;
    // 'cntl'/kEventControlHit: Hit (errors shown), noErr; others eventNotHandledErr.
    virtual OSStatus HandleControlEvent(EventHandlerCallRef callRef, EventRef event);

    ControlRef GetControl() const { return control; }
    // A clipped widget keeps its own visibility but its control is out of
    // sight (a pane list's row scrolled out of the list).
    void SetClipped(bool clipped);
    bool IsClipped() const { return clipped; }
    SInt16 GetValue() const;
    void SetCanTakeFocus(bool flag) { canTakeFocus = flag; }

protected:
    // Looks the help up at the indexes adjusted by the state.
    bool LookUpAdjustedHelp(bool useValue, Str255 help, Str255 extendedHelp, Rect* area);

private:
    void AttachControl(bool controlVisible);
    // The frame changes, with the old and new areas invalidated when visible
    // and the control's bounds following.
    void ChangeFrame(const Rect& newFrame);
    static OSStatus ControlEventHandler(EventHandlerCallRef callRef, EventRef event, void* widget);

    bool canTakeFocus = false;
    bool clipped = false;
    ControlRef control;
    SInt16 focusPart = kControlFocusNextPart;
    EventHandlerRef handler = nullptr;
};

class CPopupMenuWidget : public CControlWidget {
public:
    using CControlWidget::CControlWidget;

    // Only the + 1 for an inactive control (the value is not used).
    bool GetHelpTagStrings(FloatPoint point, Str255 help, Str255 extendedHelp, Rect* area, short* placement) override;

    MenuRef GetMenu() const;
    SInt16 CountItems() const;
    // The text of the item the value names; empty without one.
    void GetItemText(Str255 text) const;
    void InsertItem(const Str255 text, SInt16 afterItem);
    void DeleteItem(SInt16 item);
    // Nothing for a negative item, past the items or without a control.
    void SetValue(SInt16 item);
};
