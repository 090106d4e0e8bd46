#pragma once
// Inside the platform layer: the view record behind an HIViewRef.

#include "HIToolbox/HIObjectInternal.h"
#include "HIToolbox/HIView.h"
#include "HIToolbox/PropertyStore.h"

#include <functional>
#include <vector>

class QWidget;
struct MacWindow;

struct OpaqueControlRef : OpaqueHIObjectRef {
    QWidget* widget = nullptr;  // the root's is the window's own widget
    MacWindow* window = nullptr;
    OpaqueControlRef* superview = nullptr;
    std::vector<OpaqueControlRef*> subviews;  // front to back; owned
    HIRect frame = {{0, 0}, {0, 0}};
    bool visible = false;
    bool enabled = true;
    bool active = true;
    bool isRoot = false;
    ControlPartCode hilite = kControlNoPart;
    ControlPartCode focusPart = kControlFocusNoPart;
    ControlPartCode trackedPart = kControlNoPart;  // pressed, awaiting release
    HIViewFeatures features = 0;
    ControlID controlID = {0, 0};
    UInt32 commandID = 0;
    SInt32 value = 0;
    SInt32 minimum = 0;
    SInt32 maximum = 0;
    SInt32 viewSize = 0;
    CFStringRef title = nullptr;  // retained
    PropertyStore properties;

    OpaqueControlRef();
    const char* className() const override { return "HIView"; }

    // Origin of the view in its window's root coordinates.
    HIPoint OriginInRoot() const;
    // Applies frame and visibility to the widget.
    void UpdateWidget();

protected:
    void PrepareDestroy() override;
    void WillDestroy() override;
    OSStatus HandleStandardEvent(EventHandlerCallRef callRef, EventRef event) override;
};

// A new view of the built-in class (+1), for HIObjectCreate and the windows.
OpaqueControlRef* MakeBaseView();
// Builds the root and content views of a new window.
void MakeWindowViews(MacWindow* window);
// The window's size changed: the root and content views follow.
void WindowViewsFollowContent(MacWindow* window);
// Sends activate / deactivate to every view of the window.
void SendViewActivation(MacWindow* window, bool active);
// The deepest visible view under a point of root coordinates (the root when no other).
HIViewRef DeepestViewAt(MacWindow* window, HIPoint rootPoint);

bool EffectivelyVisible(const OpaqueControlRef* view);
bool EffectivelyEnabled(const OpaqueControlRef* view);
bool EffectivelyActive(const OpaqueControlRef* view);
// Sends a control event to the view alone; `fill` adds parameters and
// `answer` reads what the handlers left in it.
OSStatus SendControlEvent(OpaqueControlRef* view, UInt32 kind, const std::function<void(EventRef)>& fill = {},
                          const std::function<void(EventRef, OSStatus)>& answer = {});
// The standard mouse behaviour of the view the mouse went to (HIViewClicks.cpp).
OSStatus HandleViewMouse(OpaqueControlRef* view, MacWindow* owner, EventRef event);
// Hits the view in the part ('cntl' 1, propagating) and sends its command.
void SendViewHit(OpaqueControlRef* view, ControlPartCode part, UInt32 modifiers);

// Keeps the widget (a child of the view's widget, host) over the whole of
// its host as the host resizes, then calls fitted with the host when given.
// The keeper lives as long as the widget.
void KeepWidgetOverHost(QWidget* host, QWidget* widget, std::function<void(QWidget* host)> fitted = {});

// The view and everything under it, in tree order (subviews in the order
// they were added: back to front).
void Collect(OpaqueControlRef* view, std::vector<OpaqueControlRef*>& out);

// Changes a flag that the view's subtree inherits, then tells every view
// whose effective state changed.
template <class Flag, class Effective, class Tell>
void ChangeInherited(OpaqueControlRef* view, Flag flag, bool value, Effective effective, Tell tell) {
    std::vector<OpaqueControlRef*> views;
    Collect(view, views);
    std::vector<bool> before;
    for (OpaqueControlRef* v : views)
        before.push_back(effective(v));
    view->*flag = value;
    for (size_t i = 0; i < views.size(); ++i)
        if (effective(views[i]) != before[i])
            tell(views[i], effective(views[i]));
}
