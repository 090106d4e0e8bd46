#pragma once
// CWidget: one control of the widget toolkit, a retained-mode way of
// managing several controls inside one rectangle of a window (a
// CWidgetPane, CWidgetPane.h). A widget has a frame in the pane's
// coordinates (the window's content coordinates), visible, enabled and
// active flags, an optional command that a hit runs, and help strings
// ('STR#' ID and index pairs). The base draws nothing (Draw is pure); its
// state changes invalidate its frame through the pane's invalidator.
//
// Life: every constructor registers the widget with its pane (when given),
// which owns it from then on and deletes it with itself. A widget deleted
// by other code is first taken out with RemoveFromPane. The command and the
// dirt monitor belong to the embedding code. Main thread only.
//
// Failure: a missing 'RECT' resource or an unreadable view frame leaves the
// frame empty; unhandled commands answer eventNotHandledErr.

#include "AppKit/NSCursor.h"
#include "CoreServices/TextUtils.h"
#include "Graphics/CGContext.h"
#include "Graphics/HIShape.h"
#include "HIToolbox/CarbonEvents.h"
#include "HIToolbox/HIView.h"
#include "controls/FloatPoint.h"
#include "foundation/Rect.h"

class CWidgetPane;

// What the embedding code keeps behind SetDirtMonitor (not used here).
class CDirtMonitor;

// The command a hit runs; supplied by the embedding code.
class CWidgetCommand {
public:
    virtual ~CWidgetCommand() = default;
    virtual void Execute() = 0;
};

// Marks an area of the window for redrawing; supplied by the embedding code.
class CWidgetInvalidator {
public:
    virtual ~CWidgetInvalidator() = default;
    virtual void InvalidateRect(Rect rect) = 0;
};

class CSetDirty {
public:
    virtual ~CSetDirty() = default;
    // Stores the monitor (not owned).
    virtual void SetDirtMonitor(CDirtMonitor* monitor) { dirtMonitor = monitor; }
    CDirtMonitor* GetDirtMonitor() const { return dirtMonitor; }

protected:
    CDirtMonitor* dirtMonitor = nullptr;
};

class CWidget : public CSetDirty {
public:
    explicit CWidget(CWidgetPane* pane);
    CWidget(CWidgetPane* pane, const Rect& frame);
    // The frame from the 'RECT' resource of the ID (four SInt16, big-endian:
    // top, left, bottom, right); empty when there is none.
    CWidget(CWidgetPane* pane, SInt16 rectResourceID);
    // The view's frame offset by (dv, dh); empty when it cannot be read.
    CWidget(CWidgetPane* pane, HIViewRef view, float dv, float dh);
    ~CWidget() override = default;
    CWidget(const CWidget&) = delete;
    CWidget& operator=(const CWidget&) = delete;

    virtual Rect GetBounds() { return frame; }
    virtual bool IsClickable() { return true; }
    virtual void Show();
    virtual void Hide();
    virtual void TakeFocus() {}
    virtual void LoseFocus() {}
    virtual bool CanTakeFocus() { return false; }
    virtual void Enable();
    virtual void Disable();
    virtual void Activate();
    virtual void Deactivate();
    virtual void Draw(HIShapeRef update, CGContextRef context) = 0;
    // Moving keeps the size and sizing keeps the top left; a visible widget
    // is hidden and shown around the change, and both the area it leaves and
    // the one it takes are invalidated.
    // Nothing happens when nothing changes.
    virtual void MoveTo(float h, float v);
    virtual void SetSize(float width, float height);
    virtual void SetFrame(float top, float left, float bottom, float right);
    virtual OSStatus GetCommandStatus(const HICommandExtended* command, UInt32 modifiers);
    virtual bool ObeyCommand(UInt32 command, int* result);
    virtual void Click(const FloatPoint*, UInt32, double) {}
    virtual void KeyDown(UniChar, UInt32, UInt32, double) {}
    // A cursor for the point (+0, the caller retains to keep), or nil.
    virtual NSCursor* CopyCursorAt(FloatPoint, UInt32) { return nullptr; }
    // Runs the command, when there is one.
    virtual void Hit();
    // The help texts from the help strings, the area the frame; whether either is non-empty.
    virtual bool GetHelpTagStrings(FloatPoint point, Str255 help, Str255 extendedHelp, Rect* area, short* placement);
    // The same as new CFStrings (+1, the caller's) in the out-parameters
    // whose text is not empty (the others keep their value); whether either
    // out-parameter is set.
    virtual bool GetHelpTagContent(FloatPoint point, CFStringRef* help, CFStringRef* extendedHelp, Rect* area,
                                   short* placement);

    void SetEnabled(bool enabled);
    bool ContainsPoint(float v, float h) const;
    void RemoveFromPane();
    // Marks the frame for redrawing through the pane (when visible).
    void Invalidate();

    const Rect& GetFrameRect() const { return frame; }
    CWidgetPane* GetPane() const { return pane; }
    bool IsVisible() const { return visible; }
    bool IsEnabled() const { return enabled; }
    bool IsActive() const { return active; }
    void SetCommand(CWidgetCommand* widgetCommand) { command = widgetCommand; }
    // 'STR#' IDs and indexes of the help and the extended help texts.
    void SetHelpStrings(SInt16 helpID, SInt16 helpIndex, SInt16 extendedID, SInt16 extendedIndex);
    const ControlID& GetControlID() const { return controlID; }

protected:
    // Marks the rectangle through the pane's invalidator (nothing without a pane).
    void InvalidateThroughPane(const Rect& rect) const;
    // The two help texts at the given indexes of the help string lists;
    // whether either is non-empty.
    bool LookUpHelpStrings(SInt16 helpIndex, SInt16 extendedIndex, Str255 help, Str255 extendedHelp) const;

    Rect frame;
    CWidgetPane* pane = nullptr;
    CWidgetCommand* command = nullptr;
    bool visible = true;
    bool enabled = true;
    bool active = false;
    ControlID controlID = {0, 0};
    SInt16 helpStrings[4] = {0, 0, 0, 0};

private:
    void Register();
};

// MoveTo (left, top), then SetSize (width, height) of the rectangle.
void PlaceWidget(CWidget* widget, const Rect& rect);
