#pragma once
// CWidgetPane: a rectangle of a window holding widgets (CWidget.h). It owns
// them, draws them in registration order, hands a click to the widget on
// top under it, keys and commands to the widget with the keyboard focus,
// and answers cursor and help-tag queries for them. Its edit group is the
// focus chain, filled by the embedding code (the widgets in it are also the
// pane's): FocusFirst and FocusNext walk it (no wrap-around); Enter and
// Escape, and Return when the pane was made with returnEndsEditing, end
// editing (clear the focus). It installs no event handlers: whoever makes a
// pane calls its click, key, draw, cursor and help-tag operations. As a
// CDragManager it takes CWidgetDragger drop targets; it shows no drop
// highlight.
//
// Life: the pane owns its widgets and deletes them with itself, after
// detaching from its window. The window and the invalidator must outlive it.
// Main thread only.

#include "HIToolbox/HITheme.h"
#include "controls/CDragManager.h"
#include "windows/widgets/CWidget.h"
#include "windows/widgets/CWidgetGroup.h"

class CControlWidget;
class CWindow;

class CWidgetPane : public CDragManager {
public:
    // The frame from the QuickDraw rectangle; the window's WindowRef becomes
    // the drag manager's window.
    CWidgetPane(CWindow* window, const QDRect* frame, bool returnEndsEditing, CWidgetInvalidator* invalidator);
    ~CWidgetPane() override;

    void ShowDragHilite(HIShapeRef, bool) override {}
    // Whether the pane set up the theme background for its controls.
    virtual bool DrawBackground() { return false; }
    virtual bool FocusFirst();
    virtual bool FocusNext();
    virtual bool HasFocus() { return editGroup.GetFocus() != nullptr; }
    virtual void ClearFocus() { editGroup.ClearFocus(); }
    virtual void ReservedHook() {}
    virtual OSStatus GetCommandStatus(const HICommandExtended* command, UInt32 modifiers);
    virtual bool ObeyCommand(UInt32 command, int* result);
    // The widget on top under the point gets it; false when none.
    virtual bool Click(const FloatPoint* point, UInt32 modifiers, double time);
    virtual bool HandleKey(UniChar charCode, UInt32 keyCode, UInt32 modifiers, double time);
    virtual void Show();
    virtual void Hide();
    virtual void Activate();
    virtual void Deactivate();
    virtual void Invalidate() { InvalidateRect(frame); }
    // Every widget draws (hidden ones decide for themselves).
    virtual void Draw(HIShapeRef update, CGContextRef context);
    virtual std::pair<float, float> GetFirstFloatPair() { return {0, 0}; }
    virtual std::pair<float, float> GetSecondFloatPair() { return {0, 0}; }
    virtual SInt16 GetSecondPairFirstAsShort() { return SInt16(GetSecondFloatPair().first); }
    virtual SInt16 GetSecondPairSecondAsShort() { return SInt16(GetSecondFloatPair().second); }
    // A widget's cursor, else the arrow inside the frame, else nil.
    virtual NSCursor* CopyCursorAt(FloatPoint point, UInt32 modifiers);
    // The help of the widget under the point, disabled and non-clickable
    // ones included; false without one.
    virtual bool GetHelpTagContent(FloatPoint point, CFStringRef* help, CFStringRef* extendedHelp, Rect* area,
                                   short* placement);
    virtual bool AnswersFalse() { return false; }

    // Marks the rectangle through the invalidator.
    void InvalidateRect(const Rect& rect);
    // Installs the pane colour procedure on the widget's control, with the
    // text colour.
    void SetControlColors(CControlWidget* widget, ThemeTextColor color);

    const Rect& GetFrameRect() const { return frame; }
    CWindow* GetCWindow() const { return window; }
    CWidgetInvalidator* GetInvalidator() const { return invalidator; }
    bool IsActive() const { return active; }
    CWidgetPaneGroup& GetWidgets() { return widgets; }
    CEditGroup& GetEditGroup() { return editGroup; }

protected:
    // Makes the widget the focus; whether one has it now.
    bool MoveFocusTo(CWidget* widget);

    Rect frame;
    CWindow* window;
    bool active = false;
    CWidgetInvalidator* invalidator;
    CWidgetPaneGroup widgets;
    CEditGroup editGroup;
};

// A drop target bound to a widget: it takes drops at points on the visible
// widget; a subclass says what it accepts and performs the drop.
class CWidgetDragger : public CDragger {
public:
    CWidgetDragger(CDragManager* manager, CWidget* widget) : CDragger(manager), widget(widget) {}

    bool ContainsDropPoint(Point where) override;
    OSErr AddDragFlavors(DragRef) override { return noErr; }
    OSErr DeleteDragSource(DragRef) override { return noErr; }
    void DragEnter(DragRef) override {}
    void DragLeave(DragRef) override {}
    void DragWithin(DragRef) override {}

protected:
    CWidget* widget;
};

// The pane colour procedure: for kControlMsgApplyTextColor the colour kept
// in the control's '!Qlt'/'TClr' property (one more, the inactive colour,
// for an inactive control) as the theme text colour; for
// kControlMsgSetUpBackground the background of the pane kept in its
// '!Qlt'/'Pane' property. The status of reading the property;
// errMessageNotSupported for other messages.
OSStatus ControlPaneColorProc(ControlRef control, SInt16 message, SInt16 depth, Boolean isColorDevice);
// Installs the procedure and the two properties; the first error stops it.
OSStatus SetControlPaneColors(CWidgetPane* pane, ControlRef control, ThemeTextColor color);
