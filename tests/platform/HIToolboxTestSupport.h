/*
 * Lets tests drive real windows without a user and watch the events that result. The input
 * functions build Qt events and deliver them straight to the window's widget; the toolbox turns
 * them into Carbon events, which reach the lambdas held by StHandler, where Parameter reads their
 * contents. Windows and handlers are bound to their scope. Locals go in reverse order, so a
 * handler declared after its window and after the variables it captures is removed while those
 * still exist.
 */
#pragma once
// Helpers of the window, view and event tests: handlers from lambdas,
// windows that go at the end of a test, and toolkit input sent to a window.

#include "HIToolbox/CarbonEventQueue.h"
#include "HIToolbox/CarbonEventTargets.h"
#include "HIToolbox/HIView.h"
#include "HIToolbox/HIViewInternal.h"
#include "HIToolbox/MacWindowInternal.h"
#include "HIToolbox/MacWindows.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace hitest {

using HandlerFunction = std::function<OSStatus(EventHandlerCallRef, EventRef)>;

// An installed handler running a function; removed when it goes.
class StHandler {
public:
    // The function is kept on the heap because its address is handed over as the handler's user
    // data and has to stay fixed.
    StHandler(EventTargetRef target, std::vector<EventTypeSpec> types, HandlerFunction function)
        : fFunction(std::make_unique<HandlerFunction>(std::move(function))) {
        fStatus = InstallEventHandler(target, &Call, types.size(), types.data(), fFunction.get(), &fRef);
    }
    // Runs before the members are destroyed, so the function is still there until the handler is
    // off.
    ~StHandler() { RemoveEventHandler(fRef); }
    StHandler(const StHandler&) = delete;
    StHandler& operator=(const StHandler&) = delete;
    EventHandlerRef ref() const { return fRef; }
    OSStatus status() const { return fStatus; }

private:
    // Installing takes a plain function pointer, which can't carry captures; the lambda travels in
    // the user data and is recovered here.
    static OSStatus Call(EventHandlerCallRef call, EventRef event, void* data) {
        return (*static_cast<HandlerFunction*>(data))(call, event);
    }
    std::unique_ptr<HandlerFunction> fFunction;
    EventHandlerRef fRef = nullptr;
    OSStatus fStatus = noErr;
};

// A window released at the end of the scope (unless something released it before).
class StWindow {
public:
    explicit StWindow(QDRect content, WindowClass windowClass = kDocumentWindowClass,
                      WindowAttributes attributes = kWindowStandardDocumentAttributes) {
        CreateNewWindow(windowClass, attributes, &content, &fWindow);
    }
    ~StWindow() {
        // Some windows are released by the test itself, and a second release must not follow.
        if (IsValidWindowPtr(fWindow))
            ReleaseWindow(fWindow);
    }
    StWindow(const StWindow&) = delete;
    StWindow& operator=(const StWindow&) = delete;
    operator WindowRef() const { return fWindow; }
    WindowRef get() const { return fWindow; }
    QWidget* widget() const { return MacWindowOf(fWindow)->widget; }
    HIViewRef content() const {
        HIViewRef view = nullptr;
        HIViewFindByID(HIViewGetRoot(fWindow), kHIViewWindowContentID, &view);
        return view;
    }

private:
    WindowRef fWindow = nullptr;
};

// Vertical comes first: Bounds(100, 100, 300, 500) is 400 wide and 200 high.
inline QDRect Bounds(SInt16 top, SInt16 left, SInt16 bottom, SInt16 right) { return {top, left, bottom, right}; }

inline std::string CodeText(UInt32 code) {
    std::string text;
    // Starts at the highest byte, so 0x54657374 gives "Test".
    for (int shift = 24; shift >= 0; shift -= 8)
        text += char((code >> shift) & 0xFF);
    return text;
}

inline std::string EventName(EventRef event) {
    return CodeText(GetEventClass(event)) + "/" + std::to_string(GetEventKind(event));
}

// Toolkit input at a point of the window's content.
inline void SendMouse(WindowRef window, QEvent::Type type, QPointF local, Qt::MouseButton button,
                      Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* widget = MacWindowOf(window)->widget;
    QMouseEvent event(type, local, widget->mapToGlobal(local), button, buttons, modifiers);
    // Delivered directly, not queued: the handlers have run when this returns.
    QApplication::sendEvent(widget, &event);
}

inline void Click(WindowRef window, QPointF local, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    SendMouse(window, QEvent::MouseButtonPress, local, Qt::LeftButton, Qt::LeftButton, modifiers);
    // Qt gives the buttons still held after the event, hence none on release.
    SendMouse(window, QEvent::MouseButtonRelease, local, Qt::LeftButton, Qt::NoButton, modifiers);
}

inline void SendKey(WindowRef window, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
                    const QString& text = {}, bool autoRepeat = false) {
    QKeyEvent event(type, key, modifiers, text, autoRepeat);
    QApplication::sendEvent(MacWindowOf(window)->widget, &event);
}

template <class T> T Parameter(EventRef event, EventParamName name, EventParamType type, T fallback = T{}) {
    // Starts as the fallback, which remains if the event has nothing to write.
    T value = fallback;
    GetEventParameterValue(event, name, type, &value);
    return value;
}

}  // namespace hitest
