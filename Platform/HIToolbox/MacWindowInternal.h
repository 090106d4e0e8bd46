#pragma once
// Inside the platform layer: the window record behind a WindowRef.

#include "HIToolbox/CarbonEventTargets.h"
#include "HIToolbox/MacWindows.h"

#include <QRect>

#include <vector>

class QEvent;
class QEventLoop;
class QWidget;

struct MacWindow : OpaqueWindowPtr {
    WindowClass windowClass = kDocumentWindowClass;
    WindowAttributes attributes = 0;
    OpaqueEventTargetRef target;
    QWidget* widget = nullptr;  // the top-level toolkit window
    QRect content;              // global content bounds, the stand-in's own record
    bool visible = false;
    bool hilited = false;
    bool modified = false;
    QString title;  // as the program set it; the widget's carries the changed mark's placeholder
    // The content's resize limits (WindowZoom.h); kNoSizeLimit: none.
    static constexpr int kNoSizeLimit = 32767;
    QSize minLimits{0, 0};
    QSize maxLimits{kNoSizeLimit, kNoSizeLimit};
    bool hasStandardState = false;
    QDRect standardState;
    QDRect userState;
    HIViewRef root = nullptr;
    HIViewRef contentView = nullptr;
    HIViewRef focusView = nullptr;  // not retained: the tree owns it
    // The view a button was pressed in, until its release (retained).
    HIViewRef mouseView = nullptr;
    bool ignoringClick = false;  // a press that only activated the window
    QEventLoop* modalLoop = nullptr;
    // The toolkit menu bar across the widget's top, above the content (a
    // child of the widget; null without one) and its height.
    QWidget* menuBar = nullptr;
    int menuBarHeight = 0;

    bool destroying = false;

    MacWindow();
    ~MacWindow() override;
    const char* className() const override { return "WindowRef"; }

    // The title bar and the menu bar above the content.
    SInt16 StructureTop() const;
    QRect Structure() const;
    // The toolkit window's global geometry: the content and the menu bar above it.
    QRect WidgetGeometry() const { return content.adjusted(0, -menuBarHeight, 0, 0); }
    // A point of the toolkit window in global coordinates, and a point of
    // the content in the toolkit window's.
    HIPoint GlobalOfWidgetPoint(QPointF local) const {
        return {content.left() + local.x(), content.top() + local.y() - menuBarHeight};
    }
    QPointF WidgetPointOfContentPoint(HIPoint point) const { return {point.x, point.y + menuBarHeight}; }
    bool IsFloating() const;

protected:
    void dealloc() const override;
};

// The window record of a reference, or null when it is not a live window.
MacWindow* MacWindowOf(WindowRef window);
// Applies a new content rect, telling the window's views and handlers.
void ApplyWindowContent(MacWindow* window, const QRect& content, UInt32 attributes);
// A content size the window system proposes, within the window's resize
// limits: those its handlers answer when asked for its minimum and maximum
// sizes ('wind' 81 and 82), else those set with SetWindowResizeLimits.
QSize SizeWithinResizeLimits(MacWindow* window, QSize size);
// The window system asks to maximize the window: its zoom request
// (WindowZoom.h).
void WindowSystemAskedToZoom(MacWindow* window);
// Turns toolkit input on a window into Carbon events (CarbonInput.cpp);
// true when the event was taken.
bool TranslateWindowInput(MacWindow* window, QEvent* event);
// The active window changed: tells views and handlers.
void WindowActivationChanged(MacWindow* window, bool active);
// The focus of the window's views goes (the view is leaving the tree).
void ForgetViewInWindow(MacWindow* window, HIViewRef view);
// The window of the innermost modal loop, or null.
MacWindow* CurrentModalWindow();
// Conversions between the toolkit's rectangles and QuickDraw ones.
QRect ContentRect(const QDRect& r);
QDRect QDRectOf(const QRect& r);
// The main screen's area for windows.
QRect AvailableScreenArea();
// Every live window, front to back.
const std::vector<MacWindow*>& WindowOrder();
