// User input: the toolkit's mouse, wheel and key events on a window become
// Carbon events in the main queue; the event dispatcher's standard handler
// sends each to the view, window or focus it belongs to.

#include "HIToolbox/CarbonEventQueue.h"
#include "HIToolbox/HIViewInternal.h"
#include "HIToolbox/KeyTranslation.h"
#include "HIToolbox/MacWindowInternal.h"
#include "HIToolbox/TextServicesInternal.h"
#include "HIToolbox/WindowEvents.h"
#include "HIToolbox/WindowSheets.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QWheelEvent>

#include <cmath>
#include <string>

namespace {

// Counts the presses of a multiple click.
struct ClickCounter {
    // Global position of the latest press; the next press is compared with this one and not with
    // the first of the series, so a series may drift.
    QPointF where;
    // In seconds. The value before the first press does not matter: NoButton matches no real
    // button, so that press counts 1 anyway.
    EventTime when = -1;
    Qt::MouseButton button = Qt::NoButton;
    UInt32 count = 0;

    // Answers 1 for a fresh click and one more for each press that follows with the same button,
    // in time and within 4 units on both axes. With a 400 ms interval, presses at 10.0, 10.3 and
    // 10.6 s give 1, 2, 3; one at 11.1 s starts again at 1.
    UInt32 Press(QPointF at, Qt::MouseButton pressed) {
        const EventTime now = GetCurrentEventTime();
        // Event times are in seconds and the toolkit's interval is in milliseconds, hence the
        // division.
        const bool again = pressed == button && now - when <= QApplication::doubleClickInterval() / 1000.0 &&
                           std::abs(at.x() - where.x()) <= 4 && std::abs(at.y() - where.y()) <= 4;
        count = again ? count + 1 : 1;
        where = at;
        when = now;
        button = pressed;
        return count;
    }
};
// One counter serves all windows, which works because TranslateMouse hands it global positions.
ClickCounter gClicks;

// A bit mask of the held buttons, left 1, right 2, middle 4: left and middle together give 5.
// Other buttons add nothing.
UInt32 ButtonStateOf(Qt::MouseButtons buttons) {
    return (buttons & Qt::LeftButton ? 1u : 0u) | (buttons & Qt::RightButton ? 2u : 0u) |
           (buttons & Qt::MiddleButton ? 4u : 0u);
}

// The number of a single button, not a mask: the middle button is 3 here but bit value 4 in
// ButtonStateOf. IsShowContextualMenuEvent relies on right being 2. Any further button becomes 4.
UInt16 ButtonNumberOf(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton:
        return 1;
    case Qt::RightButton:
        return 2;
    case Qt::MiddleButton:
        return 3;
    default:
        return 4;
    }
}

// Builds the part that mouse, wheel and gesture events share and notes the input state on the way.
// The caller owns the event, adds what is special to its kind and then gives it to Post.
EventRef NewMouseEvent(MacWindow* window, UInt32 kind, QPointF local, Qt::KeyboardModifiers qtModifiers,
                       Qt::MouseButtons buttons,
                       EventClass eventClass = kEventClassMouse) {
    EventRef event = nullptr;
    CreateEvent(nullptr, eventClass, kind, 0, kEventAttributeUserEvent, &event);
    const HIPoint global = window->GlobalOfWidgetPoint(local);
    const QRect structure = window->Structure();
    // Measured from the corner of the window's structure, not of its content: with the structure
    // at (100, 50), a global point (130, 90) becomes (30, 40). RouteMouse finds views with this
    // point, and ClickActivation compares its y with StructureTop.
    const HIPoint inWindow = {global.x - structure.left(), global.y - structure.top()};
    const UInt32 modifiers = MacModifiersFromQt(int(qtModifiers));
    WindowRef ref = window;
    SetEventParameter(event, kEventParamWindowRef, typeWindowRef, sizeof ref, &ref);
    SetEventParameterValue(event, kEventParamMouseLocation, typeHIPoint, global);
    SetEventParameterValue(event, kEventParamWindowMouseLocation, typeHIPoint, inWindow);
    SetEventParameterValue(event, kEventParamKeyModifiers, typeUInt32, modifiers);
    SetEventParameterValue(event, kEventParamMouseChord, typeUInt32, ButtonStateOf(buttons));
    // The point is real here, so the flag is true; TranslateKey has no position and passes an
    // empty point with false.
    NoteInputState(modifiers, ButtonStateOf(buttons), global, true);
    return event;
}

// Uses up the caller's reference: set every parameter before this call and do not touch the event
// after it.
void Post(EventRef event) {
    PostInputEvent(event);
    ReleaseEvent(event);
}

bool TranslateMouse(MacWindow* window, QMouseEvent* mouse) {
    const QPointF local = mouse->position();
    UInt32 kind;
    switch (mouse->type()) {
    case QEvent::MouseButtonPress:
    // Qt sends a double-click event in place of the second press. It must count as a press too, or
    // that click would have a release without a press; the click count comes from gClicks.
    case QEvent::MouseButtonDblClick:
        kind = kEventMouseDown;
        break;
    case QEvent::MouseButtonRelease:
        kind = kEventMouseUp;
        break;
    default:
        // Qt uses one event type for both moves; a held button makes it a drag.
        kind = mouse->buttons() != Qt::NoButton ? kEventMouseDragged : kEventMouseMoved;
        break;
    }
    EventRef event = NewMouseEvent(window, kind, local, mouse->modifiers(), mouse->buttons());
    if (kind == kEventMouseDown || kind == kEventMouseUp) {
        // Needed beside the chord: on a release, Qt's buttons no longer include the button that
        // went up. Drags and moves carry neither button number nor click count.
        SetEventParameterValue(event, kEventParamMouseButton, typeMouseButton, ButtonNumberOf(mouse->button()));
        // Only a press advances the counter. The release repeats the count of the latest press, so
        // both halves of a double click say 2; a release before any counted press says 1.
        const UInt32 clicks = kind == kEventMouseDown ? gClicks.Press(mouse->globalPosition(), mouse->button())
                                                      : std::max<UInt32>(gClicks.count, 1);
        SetEventParameterValue(event, kEventParamClickCount, typeUInt32, clicks);
    }
    Post(event);
    return true;
}

// One event for each axis that moved; deltas in lines (at least one).
bool TranslateWheel(MacWindow* window, QWheelEvent* wheel) {
    const QPoint angle = wheel->angleDelta();
    const int deltas[2] = {angle.x(), angle.y()};
    // The index is also the axis value sent, 0 for x and 1 for y. A diagonal turn posts two
    // events, x first.
    for (UInt16 axis = 0; axis < 2; ++axis) {
        if (deltas[axis] == 0)
            continue;
        // Qt gives 120 for one notch. 240 becomes 2 lines and 300 also 2, the rest being dropped;
        // 30 would become 0 and is raised to 1, and -30 to -1, so that small steps still scroll.
        SInt32 lines = deltas[axis] / 120;
        if (lines == 0)
            lines = deltas[axis] > 0 ? 1 : -1;
        EventRef event = NewMouseEvent(window, kEventMouseWheelMoved, wheel->position(), wheel->modifiers(),
                                       wheel->buttons());
        SetEventParameterValue(event, kEventParamMouseWheelAxis, typeMouseWheelAxis, axis);
        SetEventParameterValue(event, kEventParamMouseWheelDelta, typeSInt32, lines);
        Post(event);
    }
    return true;
}

// A trackpad gesture: 'gest' at the mouse, with its amount.
bool TranslateGesture(MacWindow* window, QNativeGestureEvent* gesture) {
    UInt32 kind;
    switch (gesture->gestureType()) {
    case Qt::BeginNativeGesture:
        kind = kEventGestureStarted;
        break;
    case Qt::EndNativeGesture:
        kind = kEventGestureEnded;
        break;
    case Qt::ZoomNativeGesture:
        kind = kEventGestureMagnify;
        break;
    case Qt::SwipeNativeGesture:
        kind = kEventGestureSwipe;
        break;
    case Qt::RotateNativeGesture:
        kind = kEventGestureRotate;
        break;
    default:
        // Leaves before an event is created, so there is nothing to release.
        return false;
    }
    EventRef event =
        NewMouseEvent(window, kind, gesture->position(), gesture->modifiers(), Qt::NoButton, kEventClassGesture);
    // The amount is passed on as Qt gives it for zoom and rotation; start and end events carry
    // none.
    const CGFloat value = CGFloat(gesture->value());
    if (kind == kEventGestureMagnify)
        SetEventParameterValue(event, kEventParamMagnificationAmount, typeCGFloat, value);
    else if (kind == kEventGestureRotate)
        SetEventParameterValue(event, kEventParamRotationAmount, typeCGFloat, value);
    else if (kind == kEventGestureSwipe) {
        // Qt gives the swipe's angle: 0 to the right, 90 up.
        const double radians = value * M_PI / 180;
        // Rounding turns the angle into steps of -1, 0 or 1, and the sine is negated, so up is
        // negative y: 0 gives (1, 0), 90 gives (0, -1), 180 gives (-1, 0).
        const HIPoint direction = {CGFloat(std::lround(std::cos(radians))), CGFloat(-std::lround(std::sin(radians)))};
        SetEventParameterValue(event, kEventParamSwipeDirection, typeHIPoint, direction);
    }
    Post(event);
    return true;
}

// The key's position when the toolkit tells it (X11 and Wayland give the XKB
// key code), else the key as a US keyboard labels it.
UInt16 KeyCodeOf(QKeyEvent* key) {
    // Failure is told by kVK_None and not by zero, because 0 is a real Mac key code, that of the A
    // key.
    const UInt16 positioned = MacKeyCodeFromXkbKeycode(key->nativeScanCode());
    // The keypad flag tells a keypad digit from the same digit in the main row, which has the same
    // Qt key.
    return positioned != kVK_None ? positioned : MacKeyCodeFromQtKey(key->key(), key->modifiers() & Qt::KeypadModifier);
}

// The characters of a key as the Mac gives them: Command (Ctrl) leaves the
// character alone, Control (Meta) makes a control character of a letter.
std::u16string CharactersOf(QKeyEvent* key, UInt16 keyCode, UInt32 modifiers) {
    // A key with a character code of its own gets that code, whatever text Qt supplies.
    if (UInt8 code = MacCharCodeOfKey(keyCode))
        return std::u16string(1, char16_t(code));
    const QString text = key->text();
    const int qtKey = key->key();
    // Reached with a printable key whose text is missing or a control character, as with Ctrl+C:
    // Qt's text is 0x03, but the Mac expects "c" with Command, so the character is made from the
    // key.
    if (qtKey >= 0x20 && qtKey <= 0x7E && (text.isEmpty() || text.at(0).unicode() < 0x20)) {
        char16_t c = char16_t(qtKey);
        // Qt names letter keys by their capitals, so a letter is recognised before the case is
        // changed; without Shift it is then lowered.
        const bool letter = c >= u'A' && c <= u'Z';
        if (letter && !(modifiers & shiftKey))
            c = char16_t(c - u'A' + u'a');
        if (letter && (modifiers & controlKey))
            c = char16_t(c & 0x1F);
        return std::u16string(1, c);
    }
    // May be empty for a key that types nothing; TranslateKey allows for that.
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
}

// A modifier key becomes a modifiers-changed event and returns early; other keys become down,
// repeat or up events with code, modifiers and characters. False means the key could not be
// expressed and nothing was posted.
bool TranslateKey(QKeyEvent* key) {
    const bool press = key->type() == QEvent::KeyPress;
    UInt32 modifiers = MacModifiersFromQt(int(key->modifiers()));
    if (const UInt32 modifierBit = MacModifierOfQtKey(key->key())) {
        // Sets the key's own bit on the press and clears it on the release, so the event tells the
        // state after the change whether or not Qt's modifiers already include it.
        modifiers = press ? modifiers | modifierBit : modifiers & ~modifierBit;
        NoteInputState(modifiers, GetCurrentEventButtonState(), {}, false);
        EventRef event = nullptr;
        CreateEvent(nullptr, kEventClassKeyboard, kEventRawKeyModifiersChanged, 0, kEventAttributeUserEvent, &event);
        SetEventParameterValue(event, kEventParamKeyModifiers, typeUInt32, modifiers);
        Post(event);
        return true;
    }
    if (!press && key->isAutoRepeat())
        return true;  // a repeat is one event, not a release and a press
    UInt16 keyCode = KeyCodeOf(key);
    if (PCKeyboardMeaningsOn()) {
        // Must come before CharactersOf and NoteInputState, so that the characters, the noted
        // state and the event all follow the stroke that was meant.
        const KeyStroke meant = MacStrokeOfPCStroke({keyCode, modifiers});
        keyCode = meant.keyCode;
        modifiers = meant.modifiers;
    }
    const std::u16string characters = CharactersOf(key, keyCode, modifiers);
    if (keyCode == kVK_None && characters.empty())
        return false;
    NoteInputState(modifiers, GetCurrentEventButtonState(), {}, false);
    const UInt32 kind = !press ? kEventRawKeyUp : key->isAutoRepeat() ? kEventRawKeyRepeat : kEventRawKeyDown;
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassKeyboard, kind, 0, kEventAttributeUserEvent, &event);
    // With no known position the code is sent as 0, and the characters, which cannot be empty
    // here, identify the key.
    SetEventParameterValue(event, kEventParamKeyCode, typeUInt32, UInt32(keyCode == kVK_None ? 0 : keyCode));
    SetEventParameterValue(event, kEventParamKeyModifiers, typeUInt32, modifiers);
    // One byte holds ASCII only: "é" is sent as "?" here and in full in the Unicode parameter.
    // With no characters the size is 0 and the byte is not part of the value.
    const char macChar = !characters.empty() && characters[0] < 0x80 ? char(characters[0]) : '?';
    SetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, characters.empty() ? 0 : 1, &macChar);
    SetEventParameter(event, kEventParamKeyUnicodes, typeUnicodeText, characters.size() * sizeof(char16_t),
                      characters.data());
    Post(event);
    return true;
}

// ---------------------------------------------------------------------------
// Routing

OSStatus SendTo(HIViewRef view, EventRef event) {
    // A handler may dispose of the view. The target is a member of the view, so the reference must
    // last until the send returns.
    view->retain();
    const OSStatus status = SendEventToEventTarget(event, &view->target);
    view->release();
    return status;
}

// The fallback doubles as the output buffer, so it is the answer when the lookup writes nothing.
template <class T> T Parameter(EventRef event, EventParamName name, EventParamType type, T fallback) {
    GetEventParameterValue(event, name, type, &fallback);
    return fallback;
}

// A press into a window that is not active asks the window what to do.
ClickActivationResult ClickActivation(MacWindow* window, EventRef press, HIViewRef view) {
    StEventRef ask(kEventClassWindow, kEventWindowGetClickActivation);
    WindowRef ref = window;
    SetEventParameter(ask, kEventParamDirectObject, typeWindowRef, sizeof ref, &ref);
    SetEventParameter(ask, kEventParamControlRef, typeControlRef, sizeof view, &view);
    SetEventParameter(ask, kEventParamEventRef, typeEventRef, sizeof press, &press);
    for (EventParamName name : {kEventParamMouseLocation, kEventParamKeyModifiers})
        if (auto found = press->parameters.find(name); found != press->parameters.end())
            ask.event->parameters[name] = found->second;
    HIPoint where;
    GetEventParameterValue(press, kEventParamWindowMouseLocation, typeHIPoint, &where);
    // The point counts from the structure's top, so StructureTop acts as the height above the
    // content: if it is 22, y = 10 gives inDrag and y = 22 gives inContent.
    const WindowPartCode part = where.y >= window->StructureTop() ? inContent : inDrag;
    SetEventParameterValue(ask, kEventParamWindowPartCode, typeWindowPartCode, part);
    SetEventParameterValue(ask, kEventParamWindowDefPart, typeWindowDefPartCode, part);
    // Stored in the event before it is sent, so a handler that answers noErr without choosing
    // leaves this default in force.
    ClickActivationResult result = kActivateAndIgnoreClick;
    SetEventParameterValue(ask, kEventParamClickActivation, typeClickActivationResult, result);
    if (SendEventToEventTarget(ask, &window->target) == noErr) {
        GetEventParameterValue(ask, kEventParamClickActivation, typeClickActivationResult, &result);
        return result;
    }
    // Unanswered, the view under the click decides.
    if (view && !view->isRoot)
        SendControlEvent(
            view, kEventControlGetClickActivation,
            [&](EventRef e) {
                SetEventParameterValue(e, kEventParamMouseLocation, typeHIPoint,
                                       Parameter(press, kEventParamMouseLocation, typeHIPoint, HIPoint{}));
                SetEventParameterValue(e, kEventParamKeyModifiers, typeUInt32,
                                       Parameter(press, kEventParamKeyModifiers, typeUInt32, UInt32(0)));
                SetEventParameter(e, kEventParamEventRef, typeEventRef, sizeof press, &press);
                SetEventParameterValue(e, kEventParamClickActivation, typeClickActivationResult, result);
            },
            [&](EventRef e, OSStatus status) {
                // An unhandled status keeps the default chosen above.
                if (status == noErr)
                    GetEventParameterValue(e, kEventParamClickActivation, typeClickActivationResult, &result);
            });
    return result;
}

// A mouse moved over an active window asks the window to set the cursor
// for what lies under it, as the window server does.
void SendCursorChange(MacWindow* window, EventRef moved) {
    if (!window->hilited)
        return;
    HIPoint global = {0, 0};
    UInt32 modifiers = 0;
    GetEventParameterValue(moved, kEventParamMouseLocation, typeHIPoint, &global);
    GetEventParameterValue(moved, kEventParamKeyModifiers, typeUInt32, &modifiers);
    StEventRef change(kEventClassWindow, kEventWindowCursorChange);
    WindowRef ref = window;
    SetEventParameter(change, kEventParamDirectObject, typeWindowRef, sizeof ref, &ref);
    SetEventParameterValue(change, kEventParamMouseLocation, typeHIPoint, global);
    SetEventParameterValue(change, kEventParamKeyModifiers, typeUInt32, modifiers);
    // The status is not looked at: RouteMouse sends the move on to the view in either case.
    SendEventToEventTarget(change, GetWindowEventTarget(ref));
}

// The sheet is selected last so that it ends up in front of its window. A floating window is not
// selected itself, but its sheet still is.
void BringSheetForward(MacWindow* window) {
    WindowRef sheet = GetWindowSheet(window);
    if (!window->IsFloating())
        SelectWindow(window);
    if (sheet)
        SelectWindow(sheet);
}

// Modal windows and sheets get their say first. A press then picks the view that receives the
// drags and the release, wherever the mouse goes; other kinds go to the view under the mouse. A
// noErr without a send means the event was swallowed.
OSStatus RouteMouse(MacWindow* window, EventRef event) {
    const UInt32 kind = GetEventKind(event);
    MacWindow* modal = CurrentModalWindow();
    const bool button = kind == kEventMouseDown || kind == kEventMouseUp || kind == kEventMouseDragged;
    if (modal && modal != window && button)
        return noErr;  // a modal window takes the clicks
    // With a mouseView set, a press is already under way; its drags and release must still arrive
    // even if a sheet has opened meanwhile.
    if (button && !window->mouseView && HIWindowIsDocumentModalTarget(window, nullptr)) {
        // A window with a sheet up takes no clicks; a press brings it and its sheet forward.
        if (kind == kEventMouseDown)
            BringSheetForward(window);
        return noErr;
    }
    HIPoint where = {0, 0};
    GetEventParameterValue(event, kEventParamWindowMouseLocation, typeHIPoint, &where);
    if (kind == kEventMouseDown) {
        HIViewRef view = DeepestViewAt(window, where);
        if (!window->IsFloating() && !window->hilited) {
            // The answer is read as bits: one activates the window, the other lets the press
            // through, and an answer with both does both.
            const ClickActivationResult result = ClickActivation(window, event, view);
            if (result & kActivateAndIgnoreClick)
                SelectWindow(window);
            if (!(result & kDoNotActivateAndHandleClick)) {
                // Swallows the drags and the release that belong to this press; the release clears
                // it.
                window->ignoringClick = true;
                return noErr;
            }
        }
        // Activation runs handlers that may have closed the window. The caller's reference keeps
        // the memory, but the window may no longer be a valid one.
        if (!MacWindowOf(window))
            return noErr;
        // Looked up again, as those handlers may also have changed the views.
        view = DeepestViewAt(window, where);
        // A view can be left from an earlier press, for instance when a second button goes down
        // while the first is held; its reference is given back before the field is replaced.
        if (window->mouseView)
            window->mouseView->release();
        window->mouseView = view;
        view->retain();
        return SendTo(view, event);
    }
    if (kind == kEventMouseDragged || kind == kEventMouseUp) {
        if (window->ignoringClick) {
            if (kind == kEventMouseUp)
                window->ignoringClick = false;
            return noErr;
        }
        HIViewRef view = window->mouseView ? window->mouseView : DeepestViewAt(window, where);
        // A reference of this call's own, beside the one mouseView holds, because the handler may
        // cause that one to be released.
        view->retain();
        const OSStatus status = SendTo(view, event);
        // Checked after the send: the handler may have closed the window or started another press.
        // Only if this view is still the tracked one is the field's reference dropped; the release
        // below drops the local one.
        if (kind == kEventMouseUp && MacWindowOf(window) && window->mouseView == view) {
            window->mouseView = nullptr;
            view->release();
        }
        view->release();
        return status;
    }
    if (kind == kEventMouseMoved)
        SendCursorChange(window, event);
    return SendTo(DeepestViewAt(window, where), event);
}

// Text input for a key press that no handler took.
OSStatus SendTextInput(EventRef rawKey) {
    StEventRef text(kEventClassTextInput, kEventTextInputUnicodeForKeyEvent);
    if (auto found = rawKey->parameters.find(kEventParamKeyUnicodes); found != rawKey->parameters.end())
        text.event->parameters[kEventParamTextInputSendText] = found->second;
    // The raw key goes along so that a text handler can still read the key code and modifiers.
    SetEventParameter(text, kEventParamTextInputSendKeyboardEvent, typeEventRef, sizeof rawKey, &rawKey);
    return SendEventToEventTarget(text, UserFocusEventTarget());
}

}  // namespace

UInt32 HeldKeyModifiers() {
    // Asks for the keys held now, which may differ from the modifiers stored in a queued event.
    // Without an application object the answer is 0.
    return qGuiApp ? MacModifiersFromQt(int(QGuiApplication::queryKeyboardModifiers())) : 0;
}

Boolean IsShowContextualMenuEvent(EventRef event) {
    if (GetEventClass(event) != kEventClassMouse || GetEventKind(event) != kEventMouseDown)
        return false;
    UInt16 button = 0;
    UInt32 modifiers = 0;
    GetEventParameterValue(event, kEventParamMouseButton, typeMouseButton, &button);
    GetEventParameterValue(event, kEventParamKeyModifiers, typeUInt32, &modifiers);
    // Right button, or Control with the left. A missing button parameter leaves 0, which matches
    // neither.
    return button == 2 || (button == 1 && (modifiers & controlKey));
}

bool TranslateWindowInput(MacWindow* window, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        return TranslateMouse(window, static_cast<QMouseEvent*>(event));
    case QEvent::Wheel:
        return TranslateWheel(window, static_cast<QWheelEvent*>(event));
    case QEvent::NativeGesture:
        return TranslateGesture(window, static_cast<QNativeGestureEvent*>(event));
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // No window is passed: the focus at dispatch time, not the window that got the key,
        // decides where it goes.
        return TranslateKey(static_cast<QKeyEvent*>(event));
    case QEvent::InputMethod:
    case QEvent::InputMethodQuery:
        return TranslateInputMethod(window, event);
    default:
        return false;
    }
}

// Mouse events are routed by their window, keys and text by the user focus, and the rest goes to
// the application.
OSStatus DispatchToOwningTarget(EventHandlerCallRef, EventRef event) {
    switch (GetEventClass(event)) {
    case kEventClassMouse: {
        WindowRef ref = nullptr;
        GetEventParameterValue(event, kEventParamWindowRef, typeWindowRef, &ref);
        // The event has waited in the queue, so its window may be gone; it then falls through to
        // the application target.
        if (MacWindow* window = MacWindowOf(ref)) {
            // Keeps the window alive while RouteMouse runs handlers that may close it, since it
            // reads the window again afterwards.
            window->retain();
            const OSStatus status = RouteMouse(window, event);
            window->release();
            return status;
        }
        return SendEventToEventTarget(event, GetApplicationEventTarget());
    }
    case kEventClassKeyboard:
    case kEventClassTextInput: {
        const OSStatus status = SendEventToEventTarget(event, UserFocusEventTarget());
        const UInt32 kind = GetEventKind(event);
        // Only presses and repeats type text, so a key up stays unhandled. The class test keeps an
        // unhandled text event from being turned into another one.
        if (status == eventNotHandledErr && GetEventClass(event) == kEventClassKeyboard &&
            (kind == kEventRawKeyDown || kind == kEventRawKeyRepeat))
            return SendTextInput(event);
        return status;
    }
    default:
        return SendEventToEventTarget(event, GetApplicationEventTarget());
    }
}
