// The standard controls: one class handler serves every built-in control
// class; its instance data is a StandardControl, which owns the widget that
// draws the control and keeps it in step with the view record.

#include "HIToolbox/StandardControls.h"
#include "HIToolbox/ClassicToolboxCalls.h"
#include "Graphics/CGContextQt.h"
#include "HIToolbox/CarbonEventTargets.h"

#include "CoreFoundation/CFString.h"
#include "HIToolbox/HIObjectInternal.h"
#include "HIToolbox/HIViewInternal.h"
#include "HIToolbox/KeyModifiers.h"
#include "HIToolbox/MacWindowInternal.h"
#include "HIToolbox/StandardControlsInternal.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace {

// The style the scroll bars draw with (made once, kept for the process).
QStyle* FlatScrollBarStyle() {
    // setStyle does not take ownership of a style, so one object can serve all the scroll bars.
    // create() answers null when the toolkit has no style of that name; MakeWidget then leaves the
    // bar its default style.
    static QStyle* style = QStyleFactory::create(QStringLiteral("Windows"));
    return style;
}

}  // namespace

namespace {

// Ties a control kind to the class ID it is registered under. The kind travels as the handler's
// user data at registration and reaches the StandardControl constructor from there.
struct ControlClass {
    OSType kind;
    const char* classID;
};

constexpr ControlClass kControlClasses[] = {
    {kControlKindPushButton, "com.apple.HIPushButton"},
    {kControlKindBevelButton, "com.apple.HIBevelButton"},
    {kControlKindCheckBox, "com.apple.HICheckBox"},
    {kControlKindRadioButton, "com.apple.HIRadioButton"},
    {kControlKindRadioGroup, "com.apple.HIRadioGroup"},
    {kControlKindStaticText, "com.apple.HIStaticTextView"},
    {kControlKindEditUnicodeText, "com.apple.HITextField"},
    {'pwet', "com.apple.HISecureTextField"},  // an edit text field whose text is hidden
    {kControlKindPopupButton, "com.apple.HIPopupButton"},
    {kControlKindProgressBar, "com.apple.HIProgressBar"},
    {kControlKindScrollBar, "com.apple.HIScrollBar"},
    {kControlKindGroupBox, "com.apple.HIGroupBox"},
    {kControlKindSeparator, "com.apple.HISeparator"},
};
// This kind tells the secure class apart in the table and at construction. The constructor turns
// it into the edit text kind with fPassword set, so GetControlKind reports a secure field as an
// edit text control.
constexpr OSType kPasswordClassKind = 'pwet';

// A null string gives an empty QString. The length counts UTF-16 units and is passed along, so no
// terminator is needed and embedded zeros survive.
QString QStringOf(CFStringRef string) {
    if (!string)
        return {};
    const CFIndex length = CFStringGetLength(string);
    std::u16string units(size_t(length), u'\0');
    CFStringGetCharacters(string, CFRangeMake(0, length), reinterpret_cast<UniChar*>(units.data()));
    return QString::fromUtf16(units.data(), qsizetype(units.size()));
}

// The caller owns the new string and releases it. A character outside the basic plane counts as
// two units here, as it does in CFString.
CFStringRef CreateCFString(const QString& text) {
    return CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(text.utf16()), text.size());
}

// A scroll bar or separator line turns with its view's longer side.
void OrientToHost(QWidget* control, QWidget* host) {
    // A square view counts as horizontal, by the same rule as StandardControl::Horizontal, so that
    // drawing and hit testing agree on the direction. The separator is matched by its exact class
    // because QLabel also derives from QFrame and would pass a qobject_cast.
    const Qt::Orientation orientation = host->width() >= host->height() ? Qt::Horizontal : Qt::Vertical;
    if (auto* bar = qobject_cast<QScrollBar*>(control))
        bar->setOrientation(orientation);
    else if (control->metaObject() == &QFrame::staticMetaObject)  // a separator line
        static_cast<QFrame*>(control)->setFrameShape(orientation == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
}

// The control's action procedure is kept as a control property under this creator and tag;
// SetControlAction writes it and GetControlAction reads it.
constexpr PropertyCreator kActionCreator = 'QAct';
constexpr PropertyTag kActionTag = 'proc';
// The first repeat of a held scroll arrow, and the ones after it.
constexpr int kFirstRepeatMilliseconds = 300;
// A held arrow acts at 0 ms, at about 300 ms and then about every 50 ms: MouseDown starts the
// timer with the first delay and RepeatAction shortens it.
constexpr int kRepeatMilliseconds = 50;

class StandardControl;
// Declared ahead because StandardControl looks up the controls of other views (its radio group,
// its radio buttons), and that lookup uses the handler function's address as its key.
StandardControl* StandardControlOf(ControlRef control);
OSStatus ControlClassHandler(EventHandlerCallRef callRef, EventRef event, void* userData);

// Sends key input that reaches a focused text field through the toolkit to
// the window instead, so that it takes the Carbon route like all input.
class KeyRerouter : public QObject {
public:
    // The line edit is the parent, so it deletes the filter together with itself. The view is not
    // retained.
    KeyRerouter(QLineEdit* edit, OpaqueControlRef* view) : QObject(edit), fView(view) { edit->installEventFilter(this); }
    // Set by TextInput while it hands its own key press to the field. The filter then lets the key
    // through instead of sending it back to the window.
    bool forwarding = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        const QEvent::Type type = event->type();
        // Answering false passes the event on to the line edit; other kinds of event, such as
        // painting and focus changes, take this way too.
        if (forwarding || (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride))
            return false;
        // A line edit accepts this event for its editing keys, which would stop a shortcut on the
        // same key; consuming it here prevents that.
        if (type == QEvent::ShortcutOverride)
            return true;  // the window's shortcuts stay the window's
        // The key is consumed even when the view has no window, so the field does not edit its
        // text behind the Carbon handlers' back.
        if (MacWindow* window = MacWindowOf(HIViewGetWindow(fView)))
            TranslateWindowInput(window, event);
        return true;
    }

private:
    OpaqueControlRef* fView;
};

// A scroll bar's draw handlers draw over what the toolkit drew: the widget
// paints itself first, then the view gets kEventControlDraw with a context
// on the widget (the view's own coordinates).
class DrawOverWidget : public QObject {
public:
    // The watched widget owns this filter through the parent link, which is why the creator does
    // not keep the pointer.
    DrawOverWidget(QWidget* widget, OpaqueControlRef* view) : QObject(widget), fView(view) {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        // A paint that reaches the filter while one is in progress, for instance because a draw
        // handler renders the widget, gets the toolkit's drawing alone and does not start the
        // handlers again.
        if (event->type() != QEvent::Paint || fPainting)
            return false;
        fPainting = true;
        // Calling event() directly goes past the event filters. The order matters: the widget's
        // own painter has finished before SendDraw opens one, and the handlers' drawing lands on
        // top. Answering true afterwards keeps the widget from painting again over it.
        object->event(event);  // the toolkit's drawing
        SendDraw(static_cast<QWidget*>(object));
        fPainting = false;
        return true;
    }

private:
    void SendDraw(QWidget* widget) {
        // A painter on a widget works only during its paint event, so this must be called from the
        // filter. The context draws through the painter and is released before the painter goes
        // out of scope.
        QPainter painter(widget);
        CGContextRef context = CGContextCreateWithQPainter(&painter);
        StEventRef draw(kEventClassControl, kEventControlDraw);
        HIViewRef view = fView;
        SetEventParameter(draw, kEventParamDirectObject, typeControlRef, sizeof view, &view);
        SetEventParameter(draw, kEventParamCGContextRef, typeCGContextRef, sizeof context, &context);
        SetEventParameterValue(draw, kEventParamControlPart, typeControlPartCode, ControlPartCode(kControlEntireControl));
        // The event stays with the view's own target: drawing over this bar is no business of the
        // views that contain it.
        SendEventToEventTargetWithOptions(draw, &fView->target, kEventTargetDontPropagate);
        CGContextRelease(context);
    }

    OpaqueControlRef* fView;
    bool fPainting = false;
};

class StandardControl {
public:
    // For the secure class the kind becomes edit text and fPassword is set, so the rest of the
    // class tests fKind for what both text fields share and fPassword for what differs. The widget
    // comes later, in Initialize.
    StandardControl(OpaqueControlRef* view, OSType classKind)
        : fView(view), fKind(classKind == kPasswordClassKind ? OSType(kControlKindEditUnicodeText) : classKind),
          fPassword(classKind == kPasswordClassKind) {}
    ~StandardControl() {
        if (fRepeat) {
            // It may be the timer whose action let the control go.
            fRepeat->stop();
            // Letting unique_ptr delete the timer at once would destroy the sender while its
            // timeout signal is still being delivered. Stopped and handed to the event loop, it
            // goes after the signal has returned.
            fRepeat.release()->deleteLater();
        }
        if (fMenu)
            ReleaseMenu(fMenu);
        if (fWidget) {
            // The pointer is null here when the host widget, the parent, already deleted it.
            // Otherwise deletion is put off as well, since the control can be let go from inside
            // an event the widget is handling.
            fWidget->hide();
            fWidget->setParent(nullptr);
            fWidget->deleteLater();
        }
    }
    // The view's event target holds a pointer to this one instance, and the destructor gives up
    // the menu and the widget, so a copy would release them twice.
    StandardControl(const StandardControl&) = delete;
    StandardControl& operator=(const StandardControl&) = delete;

    OSType Kind() const { return fKind; }
    QWidget* Widget() const { return fWidget.data(); }
    OpaqueControlRef* View() const { return fView; }
    // A scroll bar's track, where its indicator moves (view coordinates).
    HIRect TrackBounds() const {
        const QRect groove = ScrollBarRect(QStyle::SC_ScrollBarGroove);
        return CGRectMake(groove.x(), groove.y(), groove.width(), groove.height());
    }

    void Initialize(QWidget* adopted) {
        // A radio group draws nothing and gets no widget: fWidget stays null for it, and the
        // methods that use the widget either check for null or belong to kinds that have one.
        if (fKind != kControlKindRadioGroup) {
            fWidget = adopted ? adopted : MakeWidget();
            fWidget->setParent(fView->widget);
            // Mouse and keyboard belong to the host. The widget lets clicks fall through and takes
            // no focus on its own, so input arrives as Carbon events and the widget shows the
            // outcome.
            fWidget->setAttribute(Qt::WA_TransparentForMouseEvents);
            fWidget->setFocusPolicy(Qt::NoFocus);
            fWidget->setGeometry(fView->widget->rect());
            KeepWidgetOverHost(fView->widget, fWidget, [control = fWidget](QWidget* host) { OrientToHost(control, host); });
            if (auto* edit = qobject_cast<QLineEdit*>(fWidget)) {
                if (fPassword)
                    edit->setEchoMode(QLineEdit::Password);
                // An adopted field may hide its text already, so the flag is read back from the
                // widget. A plain text field class that adopts a field with password echo is
                // treated as a password field from here on.
                fPassword = edit->echoMode() != QLineEdit::Normal;
                fRerouter = new KeyRerouter(edit, fView);
            }
            // With auto-exclusion the toolkit would itself uncheck sibling buttons and refuse to
            // uncheck the chosen one. Here the values of the views decide, and Push has to be able
            // to set either state.
            if (auto* radio = qobject_cast<QRadioButton*>(fWidget))
                radio->setAutoExclusive(false);
            if (fKind == kControlKindScrollBar)
                new DrawOverWidget(fWidget, fView);  // the widget owns it
            fWidget->show();
        }
        // The state must be taken before the first Push. The other way round, the blank view
        // record would overwrite the title, range and value that a loaded widget brought along.
        TakeStateFromWidget(adopted != nullptr);
        ApplyFeatures();
        Push();
    }

    // -- Events ---------------------------------------------------------------

    OSStatus HitTest(EventRef event) {
        HIPoint where;
        if (!GetEventParameterValue(event, kEventParamMouseLocation, typeHIPoint, &where))
            return eventNotHandledErr;
        // A point outside the frame is an answer too: the part stays kControlNoPart and the event
        // counts as handled.
        ControlPartCode part = kControlNoPart;
        if (CGRectContainsPoint(CGRectMake(0, 0, fView->frame.size.width, fView->frame.size.height), where))
            part = PartAt(where);
        SetEventParameterValue(event, kEventParamControlPart, typeControlPartCode, part);
        return noErr;
    }

    // A release in the pressed part: the control acts before it is hit.
    void MouseUp(EventRef event) {
        MacWindow* owner = static_cast<MacWindow*>(HIViewGetWindow(fView));
        // Dragging and repeating end with any release, before the tests below, so a button let go
        // elsewhere does not leave the timer running.
        fDraggingIndicator = false;
        StopRepeating();
        // The release counts only for the view that took the press and still tracks a part.
        if (!owner || owner->mouseView != fView || fView->trackedPart == kControlNoPart)
            return;
        HIPoint local;
        if (LocalMouse(event, &local) && PartAt(local) == fView->trackedPart)
            WillHit(fView->trackedPart);
    }

    void MouseDown(EventRef event) {
        HIPoint local;
        // Scroll bars are the one kind that acts on the press. For the other kinds a value change
        // waits for MouseUp, and a pop-up button's menu for Track.
        if (fKind != kControlKindScrollBar || !LocalMouse(event, &local) || !EffectivelyEnabled(fView))
            return;
        const ControlPartCode part = PartAt(local);
        if (part == kControlIndicatorPart) {
            const QRect slider = ScrollBarRect(QStyle::SC_ScrollBarSlider);
            fDraggingIndicator = true;
            // Remembers how far into the indicator the press fell, so it does not jump under the
            // mouse. With the slider starting at 40 and a press at 47 the grab is 7, which
            // MouseDragged subtracts again.
            fIndicatorGrab = Along(local) - (Horizontal() ? slider.left() : slider.top());
        } else if (part != kControlNoPart) {
            // The part is recorded before the action runs. The first action is immediate, and the
            // timer is made on the first press and used again for later ones.
            fRepeatedPart = part;
            CallAction(part);
            if (!fRepeat) {
                fRepeat = std::make_unique<QTimer>();
                QObject::connect(fRepeat.get(), &QTimer::timeout, [this] { RepeatAction(); });
            }
            fRepeat->start(kFirstRepeatMilliseconds);
        }
    }

    // While the press lasts the action runs again, as long as the mouse is
    // over the part it pressed (the part is hilited then).
    void RepeatAction() {
        // A tracked part that no longer matches means the press is over, so the timer stops. A
        // hilite that no longer matches only means the mouse slid off the part: the action is
        // skipped while the timer runs on, and coming back resumes it.
        if (fRepeatedPart == kControlNoPart || fView->trackedPart != fRepeatedPart) {
            StopRepeating();
            return;
        }
        fRepeat->setInterval(kRepeatMilliseconds);
        if (fView->hilite == fRepeatedPart)
            CallAction(fRepeatedPart);
    }
    void StopRepeating() {
        fRepeatedPart = kControlNoPart;
        if (fRepeat)
            fRepeat->stop();
    }
    // The procedure is looked up for each call, so one set or removed during a press takes effect
    // at the next repeat.
    void CallAction(ControlPartCode part) {
        if (ControlActionUPP action = GetControlAction(fView))
            action(fView, part);
    }

    void MouseDragged(EventRef event) {
        HIPoint local;
        if (!fDraggingIndicator || !LocalMouse(event, &local))
            return;
        // fDraggingIndicator is set for scroll bars alone, which makes the cast valid. For a
        // groove of 200 starting at 16 and a slider of 40, span is 160; a mouse at 103 with a grab
        // of 7 gives position 80, and a range of 0 to 100 yields the value 50.
        auto* bar = static_cast<QScrollBar*>(fWidget.data());
        const QRect groove = ScrollBarRect(QStyle::SC_ScrollBarGroove);
        const QRect slider = ScrollBarRect(QStyle::SC_ScrollBarSlider);
        const int span = Horizontal() ? groove.width() - slider.width() : groove.height() - slider.height();
        const int position = Along(local) - fIndicatorGrab - (Horizontal() ? groove.left() : groove.top());
        const SInt32 before = fView->value;
        // Positions before or past the groove are held at its ends. When the slider fills the
        // groove, span is 0: the position is clamped to 0, the span is passed as 1, and the result
        // is the minimum.
        SetControl32BitValue(fView, QStyle::sliderValueFromPosition(bar->minimum(), bar->maximum(),
                                                                    std::clamp(position, 0, std::max(span, 0)),
                                                                    std::max(span, 1)));
        // Compared with the value before the move, so mouse motion too small to change the value
        // does not call the action.
        if (fView->value != before)
            CallAction(kControlIndicatorPart);
    }

    // A pop-up button shows its menu; the chosen item becomes the value.
    OSStatus Track(EventRef event) {
        if (fKind != kControlKindPopupButton || !fMenu)
            return eventNotHandledErr;
        // Stays kControlNoPart when the view has no window or the menu is dismissed without a
        // choice. The event is handled all the same, and the part tells the sender whether
        // something was chosen.
        ControlPartCode part = kControlNoPart;
        MacWindow* window = static_cast<MacWindow*>(HIViewGetWindow(fView));
        if (window) {
            const HIPoint origin = fView->OriginInRoot();
            const QRect structure = window->Structure();
            // The menu opens at the view's lower left corner. Point holds the vertical coordinate
            // first: a window top of 100, an origin of 30 in the root and a height of 20 give 150.
            const Point global = {SInt16(structure.top() + origin.y + fView->frame.size.height),
                                  SInt16(structure.left() + origin.x)};
            UInt32 selectionType = 0;
            MenuID menuID = 0;
            MenuItemIndex item = 0;
            if (ContextualMenuSelect(fMenu, global, false, 0, nullptr, nullptr, &selectionType, &menuID, &item) ==
                    noErr &&
                item > 0) {
                // Menu items count from 1, as the control's value does, so the item number is
                // stored unchanged; Push subtracts 1 for the combo box.
                SetControl32BitValue(fView, item);
                part = kControlMenuPart;
            }
        }
        SetEventParameterValue(event, kEventParamControlPart, typeControlPartCode, part);
        return noErr;
    }

    // After the view's own handlers saw the hit: a radio button clicked in a
    // radio group sends the group's command.
    void Hit() {
        // A click made by HIViewSimulateClick sets fSimulating, and the group then sends no
        // command.
        if (fSimulating || fKind != kControlKindRadioButton)
            return;
        OpaqueControlRef* group = fView->superview;
        StandardControl* groupControl = group ? StandardControlOf(group) : nullptr;
        // The superview must be a standard radio group with a command ID. A radio button anywhere
        // else, or in a group whose ID is 0, ends here.
        if (!groupControl || groupControl->fKind != kControlKindRadioGroup || group->commandID == 0)
            return;
        HICommandExtended command;
        // The command names the group as its source, not the button, so a handler reads the choice
        // from the group's value, the position of the chosen button.
        command.attributes = kHICommandFromControl;
        command.commandID = group->commandID;
        command.source.control = group;
        StEventRef process(kEventClassCommand, kEventCommandProcess);
        SetEventParameter(process, kEventParamDirectObject, typeHICommand, sizeof command, &command);
        SendEventToEventTarget(process, &group->target);
    }

    void WillHit(ControlPartCode) {
        switch (fKind) {
        case kControlKindCheckBox:
            // Both the checked and the mixed state go to unchecked, and unchecked goes to checked;
            // a click does not produce the mixed state.
            SetControl32BitValue(fView, fView->value == kControlCheckBoxUncheckedValue ? kControlCheckBoxCheckedValue
                                                                                     : kControlCheckBoxUncheckedValue);
            break;
        case kControlKindRadioButton:
            SetControl32BitValue(fView, 1);
            // The group takes the button's position as its value: the second button makes it 2.
            // When that change comes back to the group's Push, ApplyGroupValue switches the other
            // buttons off.
            if (OpaqueControlRef* group = fView->superview) {
                StandardControl* groupControl = StandardControlOf(group);
                if (groupControl && groupControl->fKind == kControlKindRadioGroup)
                    SetControl32BitValue(group, groupControl->IndexOfRadio(fView));
            }
            break;
        default:
            break;
        }
    }

    // A text field has one part that can take the focus. Asked for the next or previous part while
    // it has the focus, it gives the focus up, which lets the window move on to another control;
    // asked without it, the field takes the focus. An event that carries no part is treated as a
    // request to give it up. The part taken is written back into the event.
    OSStatus SetFocusPart(EventRef event) {
        if (fKind != kControlKindEditUnicodeText)
            return eventNotHandledErr;
        ControlPartCode requested = kControlFocusNoPart;
        GetEventParameterValue(event, kEventParamControlPart, typeControlPartCode, &requested);
        ControlPartCode taken = kControlEditTextPart;
        if (requested == kControlFocusNoPart ||
            ((requested == kControlFocusNextPart || requested == kControlFocusPrevPart) &&
             fView->focusPart != kControlFocusNoPart))
            taken = kControlFocusNoPart;
        // setFocus works in spite of the NoFocus policy set in Initialize; the policy only keeps
        // the toolkit from giving the field the focus by click or Tab.
        if (fWidget) {
            if (taken == kControlFocusNoPart)
                fWidget->clearFocus();
            else
                fWidget->setFocus(Qt::OtherFocusReason);
        }
        SetEventParameterValue(event, kEventParamControlPart, typeControlPartCode, taken);
        return noErr;
    }

    // Text input while the field has the focus: the key filter decides, then
    // the key edits the text as the toolkit edits it.
    OSStatus TextInput(EventRef event) {
        auto* edit = qobject_cast<QLineEdit*>(fWidget.data());
        EventRef rawKey = nullptr;
        if (!edit || !GetEventParameterValue(event, kEventParamTextInputSendKeyboardEvent, typeEventRef, &rawKey) ||
            !rawKey)
            return eventNotHandledErr;
        UInt32 modifiers = 0;
        UInt32 keyCode = 0;
        GetEventParameterValue(rawKey, kEventParamKeyModifiers, typeUInt32, &modifiers);
        GetEventParameterValue(rawKey, kEventParamKeyCode, typeUInt32, &keyCode);
        ByteCount size = 0;
        // Room for 16 UTF-16 units, 32 bytes. The reported size is in bytes, hence the halving
        // below, and the cut to the buffer's length covers a size larger than what fits.
        std::u16string text(16, u'\0');
        if (GetEventParameter(rawKey, kEventParamKeyUnicodes, typeUnicodeText, nullptr, text.size() * 2, &size,
                              text.data()) != noErr)
            size = 0;
        text.resize(std::min<size_t>(size / 2, text.size()));
        // Command combinations are left to others as shortcuts, and a key that carries no
        // character has nothing to edit.
        if (text.empty() || (modifiers & cmdKey))
            return eventNotHandledErr;
        const int qtKey = QtKeyOfCharacter(text[0]);
        if (qtKey == Qt::Key_unknown)
            return eventNotHandledErr;  // Return, Enter, Tab, Escape: for the dialog
        // The filter sees the key before the field does. A blocked key answers noErr, so it counts
        // as handled and goes nowhere else.
        if (fKeyFilter) {
            SInt16 filteredKey = SInt16(keyCode);
            // The filter's character is a single code, so a character outside ASCII is shown to it
            // as a question mark; the field still receives the real one.
            SInt16 charCode = SInt16(text[0] < 0x80 ? text[0] : '?');
            EventModifiers filteredModifiers = EventModifiers(modifiers);
            if (fKeyFilter(fView, &filteredKey, &charCode, &filteredModifiers) == kControlKeyFilterBlockKey)
                return noErr;
        }
        const QString before = edit->text();
        Qt::KeyboardModifiers qtModifiers = modifiers & shiftKey ? Qt::ShiftModifier : Qt::NoModifier;
        if (qtKey != 0 && (modifiers & optionKey))
            qtModifiers |= Qt::ControlModifier;  // Option moves and deletes by word, as Ctrl does in the toolkit
        // A character goes in as text with an unknown key, an editing key as a key code without
        // text. Typing a gives Key_unknown with "a", and 0x08 gives Key_Backspace with an empty
        // string.
        const QString typed = qtKey == 0 ? QString::fromUtf16(text.data(), qsizetype(text.size())) : QString();
        QKeyEvent press(QEvent::KeyPress, qtKey == 0 ? int(Qt::Key_unknown) : qtKey, qtModifiers, typed);
        // Straight to the field: a key it ignores (Up, Down) must not go on
        // to the window, which would route it here again without end.
        fRerouter->forwarding = true;
        static_cast<QObject*>(edit)->event(&press);
        fRerouter->forwarding = false;
        // Arrow keys and a Backspace at the start leave the text as it was and report nothing.
        // TextChanged can let the control go, so no member may be used after it.
        if (edit->text() != before)
            TextChanged();
        return noErr;
    }

    OSStatus GetData(EventRef event) {
        ResType tag = 0;
        SInt32 bufferSize = 0;
        void* buffer = nullptr;
        GetEventParameterValue(event, kEventParamControlDataTag, typeEnumeration, &tag);
        GetEventParameterValue(event, kEventParamControlDataBufferSize, typeSInt32, &bufferSize);
        GetEventParameterValue(event, kEventParamControlDataBuffer, typePtr, &buffer);
        // Shared by the tags below. The needed size is written into the event first, even when the
        // answer is a mismatch, so a caller with a buffer of the wrong size learns the right one.
        // A buffer must match exactly, not merely be large enough.
        auto answer = [&](const void* data, size_t size) -> OSStatus {
            SetEventParameterValue(event, kEventParamControlDataBufferSize, typeSInt32, SInt32(size));
            if (!buffer)
                return noErr;  // a question of size only
            if (size_t(bufferSize) != size)
                return errDataSizeMismatch;
            std::memcpy(buffer, data, size);
            return noErr;
        };
        switch (tag) {
        case kControlKindTag: {
            const ControlKind kind = {kControlKindSignatureApple, fKind};
            return answer(&kind, sizeof kind);
        }
        case kControlSizeTag:
            return answer(&fSize, sizeof fSize);
        case kControlEditTextCFStringTag:
        case kControlEditTextPasswordCFStringTag: {
            // The password tag works for password fields alone. The plain tag also accepts a
            // password field, but CopyText then answers bullets in place of the text.
            const bool takes = tag == kControlEditTextPasswordCFStringTag
                                   ? fPassword
                                   : fKind == kControlKindEditUnicodeText || fKind == kControlKindStaticText;
            if (!takes)
                return errDataNotSupported;
            // Both questions are settled before the copy is made. A string created first would
            // have no owner if answer() then stored nothing. On success the reference belongs to
            // the caller.
            if (!buffer)
                return answer(nullptr, sizeof(CFStringRef));
            if (size_t(bufferSize) != sizeof(CFStringRef))
                return errDataSizeMismatch;
            CFStringRef copy = CopyText(tag == kControlEditTextPasswordCFStringTag);
            return answer(&copy, sizeof copy);
        }
        case kControlEditTextSelectionTag: {
            auto* edit = qobject_cast<QLineEdit*>(fWidget.data());
            if (!edit)
                return errDataNotSupported;
            ControlEditTextSelectionRec selection;
            const bool has = edit->hasSelectedText();
            // Without a selection both ends are the insertion point: a cursor after the third
            // character answers 3 and 3.
            selection.selStart = SInt16(has ? edit->selectionStart() : edit->cursorPosition());
            selection.selEnd = SInt16(has ? edit->selectionEnd() : edit->cursorPosition());
            return answer(&selection, sizeof selection);
        }
        case kControlEditTextPlaceholderCFStringTag: {
            auto* edit = qobject_cast<QLineEdit*>(fWidget.data());
            if (!edit)
                return errDataNotSupported;
            // As for the text above, the string is created only once the buffer is known to take
            // it, and the caller releases it.
            if (!buffer)
                return answer(nullptr, sizeof(CFStringRef));
            if (size_t(bufferSize) != sizeof(CFStringRef))
                return errDataSizeMismatch;
            const QByteArray utf8 = edit->placeholderText().toUtf8();
            CFStringRef copy = CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(utf8.constData()),
                                                       utf8.size(), kCFStringEncodingUTF8, false);
            return answer(&copy, sizeof copy);
        }
        case kControlEditTextKeyFilterTag:
            return fKind == kControlKindEditUnicodeText ? answer(&fKeyFilter, sizeof fKeyFilter)
                                                        : OSStatus(errDataNotSupported);
        case kControlEditTextValidationProcTag:
            return fKind == kControlKindEditUnicodeText ? answer(&fValidation, sizeof fValidation)
                                                        : OSStatus(errDataNotSupported);
        case kControlPushButtonDefaultTag:
        case kControlPushButtonCancelTag: {
            if (fKind != kControlKindPushButton)
                return errDataNotSupported;
            const Boolean flag = tag == kControlPushButtonDefaultTag ? fDefault : fCancel;
            return answer(&flag, sizeof flag);
        }
        case kControlPopupButtonMenuRefTag:
            // The caller gets the reference the control holds, with no retain added for it.
            return fKind == kControlKindPopupButton ? answer(&fMenu, sizeof fMenu) : OSStatus(errDataNotSupported);
        case kControlProgressBarIndeterminateTag:
            return fKind == kControlKindProgressBar ? answer(&fIndeterminate, sizeof fIndeterminate)
                                                    : OSStatus(errDataNotSupported);
        default:
            return errDataNotSupported;
        }
    }

    OSStatus SetData(EventRef event) {
        ResType tag = 0;
        SInt32 size = 0;
        void* buffer = nullptr;
        GetEventParameterValue(event, kEventParamControlDataTag, typeEnumeration, &tag);
        GetEventParameterValue(event, kEventParamControlDataBufferSize, typeSInt32, &size);
        GetEventParameterValue(event, kEventParamControlDataBuffer, typePtr, &buffer);
        // Copies the argument when its size is exact and a buffer is given. On a mismatch the
        // destination keeps its old content, so passing a member directly does no harm.
        auto read = [&](void* out, size_t expected) -> OSStatus {
            if (size_t(size) != expected || !buffer)
                return errDataSizeMismatch;
            std::memcpy(out, buffer, expected);
            return noErr;
        };
        // A CFString argument: errDataSizeMismatch or paramErr when it is not one.
        auto readString = [&](CFStringRef* out) -> OSStatus {
            if (OSStatus s = read(out, sizeof *out))
                return s;
            return *out && CFGetTypeID(*out) == CFStringGetTypeID() ? OSStatus(noErr) : OSStatus(paramErr);
        };
        // Two kinds of tag follow. Those that change a member set status and go on to the Push at
        // the end; text, selection and placeholder are handed over directly and return from their
        // case.
        OSStatus status = errDataNotSupported;
        switch (tag) {
        case kControlSizeTag:
            status = read(&fSize, sizeof fSize);
            break;
        case kControlEditTextCFStringTag:
        case kControlEditTextPasswordCFStringTag: {
            // Stricter than GetData: a password field refuses the plain text tag here, so its text
            // can be set through the password tag alone.
            const bool takes = tag == kControlEditTextPasswordCFStringTag
                                   ? fPassword
                                   : (fKind == kControlKindEditUnicodeText && !fPassword) ||
                                         fKind == kControlKindStaticText;
            if (!takes)
                return errDataNotSupported;
            CFStringRef text = nullptr;
            if (OSStatus s = readString(&text))
                return s;
            SetText(text);
            return noErr;
        }
        case kControlEditTextSelectionTag: {
            auto* edit = qobject_cast<QLineEdit*>(fWidget.data());
            if (!edit)
                return errDataNotSupported;
            ControlEditTextSelectionRec selection;
            if (OSStatus s = read(&selection, sizeof selection))
                return s;
            const int length = int(edit->text().size());
            // Out-of-range ends are pulled in. With 5 characters, 2 to 32767 selects the 3
            // characters from 2 to 5, and 0 to 32767 selects the whole text. An end before the
            // start, such as 4 to 1, becomes an empty selection at 4.
            const int start = std::clamp(int(selection.selStart), 0, length);
            const int end = std::clamp(int(selection.selEnd), start, length);
            edit->setSelection(start, end - start);
            return noErr;
        }
        case kControlEditTextPlaceholderCFStringTag: {
            auto* edit = qobject_cast<QLineEdit*>(fWidget.data());
            if (!edit)
                return errDataNotSupported;
            CFStringRef text = nullptr;
            if (OSStatus s = readString(&text))
                return s;
            // The placeholder lives in the widget alone; GetData reads it back from there.
            edit->setPlaceholderText(QString::fromUtf8(CFStringGetUTF8(text)));
            return noErr;
        }
        case kControlEditTextKeyFilterTag:
            if (fKind == kControlKindEditUnicodeText)
                status = read(&fKeyFilter, sizeof fKeyFilter);
            break;
        case kControlEditTextValidationProcTag:
            if (fKind == kControlKindEditUnicodeText)
                status = read(&fValidation, sizeof fValidation);
            break;
        case kControlPushButtonDefaultTag:
        case kControlPushButtonCancelTag:
            if (fKind == kControlKindPushButton) {
                Boolean flag = false;
                status = read(&flag, sizeof flag);
                if (status == noErr)
                    (tag == kControlPushButtonDefaultTag ? fDefault : fCancel) = flag;
            }
            break;
        case kControlPopupButtonMenuRefTag:
            if (fKind == kControlKindPopupButton) {
                // Read into a local because SetMenu has to retain the new menu, release the old
                // one and refill the combo box, which copying straight into fMenu would skip.
                MenuRef menu = nullptr;
                status = read(&menu, sizeof menu);
                if (status == noErr)
                    SetMenu(menu);
            }
            break;
        case kControlProgressBarIndeterminateTag:
            if (fKind == kControlKindProgressBar)
                status = read(&fIndeterminate, sizeof fIndeterminate);
            break;
        default:
            break;
        }
        if (status == noErr)
            Push();
        return status;
    }

    OSStatus OptimalBounds(EventRef event) {
        if (!fWidget)
            return eventNotHandledErr;
        // The top left corner stays where the frame has it, and the widget's preferred size sets
        // the other two edges. For a frame at top 10 and a preferred height of 24 the bottom is
        // 34.
        const QSize best = fWidget->sizeHint();
        const QDRect frame = QDRectFromHIRect(fView->frame);
        const QDRect bounds = {frame.top, frame.left, SInt16(frame.top + best.height()),
                               SInt16(frame.left + best.width())};
        SetEventParameterValue(event, kEventParamControlOptimalBounds, typeQDRectangle, bounds);
        // The baseline is taken as the font's ascent, measured from the top.
        SetEventParameterValue(event, kEventParamControlOptimalBaselineOffset, typeSInt16,
                               SInt16(fWidget->fontMetrics().ascent()));
        return noErr;
    }

    // The view record changed: the widget follows.
    void Push() {
        // A group has no widget of its own, and its value is shown by its radio buttons.
        if (fKind == kControlKindRadioGroup) {
            ApplyGroupValue();
            return;
        }
        if (!fWidget)
            return;
        fWidget->setEnabled(EffectivelyEnabled(fView));
        const QString title = QStringOf(fView->title);
        // Any hilited part draws a button pressed, since the buttons here have one part.
        const bool pressed = fView->hilite != kControlNoPart;
        // The order of the casts matters: check boxes, radio buttons and push buttons are all
        // QAbstractButton, so the first two must be tried before the general branch, and push
        // buttons are picked out inside it.
        if (auto* check = qobject_cast<QCheckBox*>(fWidget.data())) {
            check->setTristate(fView->value == kControlCheckBoxMixedValue);
            check->setCheckState(fView->value == kControlCheckBoxCheckedValue ? Qt::Checked
                                 : fView->value == kControlCheckBoxMixedValue ? Qt::PartiallyChecked
                                                                              : Qt::Unchecked);
            check->setText(title);
            check->setDown(pressed);
        } else if (auto* radio = qobject_cast<QRadioButton*>(fWidget.data())) {
            radio->setChecked(fView->value != 0);
            radio->setText(title);
            radio->setDown(pressed);
        } else if (auto* button = qobject_cast<QAbstractButton*>(fWidget.data())) {
            button->setText(title);
            button->setDown(pressed);
            if (auto* push = qobject_cast<QPushButton*>(button))
                push->setDefault(fDefault);
        } else if (auto* label = qobject_cast<QLabel*>(fWidget.data())) {
            label->setText(title);
        } else if (auto* edit = qobject_cast<QLineEdit*>(fWidget.data())) {
            // setText moves the cursor to the end and drops the selection, so an unchanged text is
            // left alone; after typing, TextChanged has already made the title equal. A password
            // field is skipped because its title does not hold its text.
            if (!fPassword && edit->text() != title)
                edit->setText(title);
        } else if (auto* popup = qobject_cast<QComboBox*>(fWidget.data())) {
            // The value counts from 1 and the combo box from 0. A value of 0 gives -1, which shows
            // no choice.
            popup->setCurrentIndex(int(fView->value) - 1);
        } else if (auto* progress = qobject_cast<QProgressBar*>(fWidget.data())) {
            // A range from 0 to 0 is how the toolkit's progress bar shows a busy state.
            if (fIndeterminate)
                progress->setRange(0, 0);
            else {
                progress->setRange(int(fView->minimum), int(fView->maximum));
                progress->setValue(int(fView->value));
            }
        } else if (auto* bar = qobject_cast<QScrollBar*>(fWidget.data())) {
            // The range goes first because setValue clamps to it: a new value of 150 set under an
            // old maximum of 100 would end as 100. The page step is kept at 1 or more for a view
            // size that was not set.
            bar->setRange(int(fView->minimum), int(fView->maximum));
            bar->setPageStep(std::max(1, int(fView->viewSize)));
            bar->setValue(int(fView->value));
        } else if (auto* box = qobject_cast<QGroupBox*>(fWidget.data())) {
            box->setTitle(title);
        }
        // The colour procedure runs after the font style, so where both give a colour the
        // procedure's stays.
        ApplySize();
        ApplyColorProc();
        fWidget->update();
    }

    // The colours the colour procedure sets up, over the widget's palette.
    void ApplyColorProc() {
        if (!fColorProc || !fWidget)
            return;
        // Keeps the high byte of each 16-bit component: 65535 becomes 255 and 0x8000 becomes 128.
        auto colorOf = [](const RGBColor& c) { return QColor(c.red >> 8, c.green >> 8, c.blue >> 8); };
        QPalette palette = fWidget->palette();
        RGBColor color;
        // The procedure answers by setting the shared theme drawing state, which is read back
        // right after the call. It is normalized before each message and once at the end, so a
        // colour from one message is not taken for the answer to the next, nor left for other
        // drawing.
        NormalizeThemeDrawingState();
        fColorProc(fView, kControlMsgSetUpBackground, 32, true);
        const bool background = _ThemeDrawingBackground(&color);
        if (background)
            for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
                palette.setColor(role, colorOf(color));
        // The widget fills its background only when the procedure set one; otherwise what lies
        // behind it stays visible.
        fWidget->setAutoFillBackground(background);
        NormalizeThemeDrawingState();
        fColorProc(fView, kControlMsgApplyTextColor, 32, true);
        if (_ThemeDrawingTextColor(&color))
            for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
                palette.setColor(role, colorOf(color));
        NormalizeThemeDrawingState();
        fWidget->setPalette(palette);
    }

private:
    // The type of the text: a font style set on the control, else the
    // control size (small and mini controls use smaller type).
    void ApplySize() {
        // A font set in pixels reports -1 here. There is no point size to scale then, and the
        // widget's font and palette stay as they are.
        const qreal points = QApplication::font().pointSizeF();
        if (points <= 0)
            return;
        // The control size picks a theme font, and a font in the style record replaces that
        // choice.
        SInt16 fontID = fSize == kControlSizeSmall  ? SInt16(kControlFontSmallSystemFont)
                        : fSize == kControlSizeMini ? SInt16(kControlFontMiniSystemFont)
                                                    : SInt16(kControlFontBigSystemFont);
        if (fFontStyle.flags & kControlUseFontMask)
            fontID = fFontStyle.font;
        // The application font stands for the size of 13 that the other sizes are measured
        // against. At 13 points small type comes out at 11, mini at 9 and view type at 12; at 26
        // points they double.
        qreal wanted = fontID == kControlFontSmallSystemFont || fontID == kControlFontSmallBoldSystemFont
                           ? points * 11 / 13
                       : fontID == kControlFontMiniSystemFont ? points * 9 / 13
                       : fontID == kControlFontViewSystemFont ? points * 12 / 13
                                                              : points;
        // An explicit size wins over the scaled one; 0 or less is ignored.
        if ((fFontStyle.flags & kControlUseSizeMask) && fFontStyle.size > 0)
            wanted = fFontStyle.size;
        QFont font = fWidget->font();
        font.setPointSizeF(wanted);
        // Bit 1 of the style is bold and bit 2 italic, so 3 gives both. The small bold theme font
        // is bold without a face in the record.
        font.setBold(fontID == kControlFontSmallBoldSystemFont ||
                     ((fFontStyle.flags & kControlUseFaceMask) && (fFontStyle.style & 1)));
        font.setItalic((fFontStyle.flags & kControlUseFaceMask) && (fFontStyle.style & 2));
        // Setting a font makes the widget lay itself out again, and this runs on each Push, so an
        // equal font is not set.
        if (font != fWidget->font())
            fWidget->setFont(font);
        QPalette palette = fWidget->palette();
        auto colorOf = [](const RGBColor& c) { return QColor(c.red >> 8, c.green >> 8, c.blue >> 8); };
        if (fFontStyle.flags & kControlUseForeColorMask)
            for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
                palette.setColor(role, colorOf(fFontStyle.foreColor));
        if (fFontStyle.flags & kControlUseBackColorMask)
            for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
                palette.setColor(role, colorOf(fFontStyle.backColor));
        // Without a colour in the style the palette is not touched here, which keeps the one the
        // widget already has.
        if (fFontStyle.flags & (kControlUseForeColorMask | kControlUseBackColorMask))
            fWidget->setPalette(palette);
    }

public:
    void SetFontStyle(const ControlFontStyleRec& style) {
        fFontStyle = style;
        if (fWidget) {
            // ApplySize adds colours but takes none away, so the palette starts afresh here;
            // otherwise a colour from the previous style would outlast it. A control without a
            // widget just keeps the record.
            fWidget->setPalette(QPalette());
            ApplySize();
            fWidget->update();
        }
    }

private:
    QWidget* MakeWidget() const {
        switch (fKind) {
        case kControlKindPushButton:
            return new QPushButton;
        case kControlKindBevelButton:
            return new QToolButton;
        case kControlKindCheckBox:
            return new QCheckBox;
        case kControlKindRadioButton:
            return new QRadioButton;
        case kControlKindStaticText:
            return new QLabel;
        case kControlKindEditUnicodeText:
            return new QLineEdit;
        case kControlKindPopupButton:
            return new QComboBox;
        case kControlKindProgressBar:
            return new QProgressBar;
        case kControlKindScrollBar: {
            // Flat drawing: the default style renders its gradients into
            // pixmaps again whenever the thumb's length changes, which a
            // text view's horizontal bar does on every key typed into its
            // longest line (1.5 ms a key against 0.1 ms flat).
            auto* bar = new QScrollBar(Qt::Horizontal);
            if (QStyle* flat = FlatScrollBarStyle())
                bar->setStyle(flat);
            return bar;
        }
        case kControlKindGroupBox:
            return new QGroupBox;
        default: {
            // The separator ends up here. It is a plain QFrame on purpose: OrientToHost recognizes
            // the line by that exact class.
            auto* line = new QFrame;
            line->setFrameShape(QFrame::HLine);
            line->setFrameShadow(QFrame::Sunken);
            return line;
        }
        }
    }

    // The view record starts from what a loaded widget holds.
    void TakeStateFromWidget(bool loaded) {
        // The casts below are static because the class was chosen to fit the widget, either by
        // MakeWidget or, for a widget to adopt, by the matching that
        // StandardControlClassIDForWidget does. An adopted widget of another class would break
        // them.
        SInt32 value = 0, minimum = 0, maximum = 0;
        QString title;
        switch (fKind) {
        case kControlKindCheckBox:
        case kControlKindRadioButton: {
            auto* button = static_cast<QAbstractButton*>(fWidget.data());
            // The maximum leaves room for the mixed state, which the clamping at the end would
            // otherwise turn into plain checked.
            maximum = fKind == kControlKindCheckBox ? kControlCheckBoxMixedValue : 1;
            auto* check = qobject_cast<QCheckBox*>(button);
            value = check && check->checkState() == Qt::PartiallyChecked ? kControlCheckBoxMixedValue
                                                                          : button->isChecked() ? 1 : 0;
            title = button->text();
            break;
        }
        case kControlKindPushButton:
        case kControlKindBevelButton:
            title = static_cast<QAbstractButton*>(fWidget.data())->text();
            if (auto* push = qobject_cast<QPushButton*>(fWidget.data()))
                fDefault = push->isDefault();
            break;
        case kControlKindStaticText:
            title = static_cast<QLabel*>(fWidget.data())->text();
            break;
        case kControlKindEditUnicodeText:
            // The hidden text is kept out of the title, where other code could read it.
            if (!fPassword)
                title = static_cast<QLineEdit*>(fWidget.data())->text();
            break;
        case kControlKindPopupButton: {
            auto* popup = static_cast<QComboBox*>(fWidget.data());
            // An empty combo box has index -1, so minimum, maximum and value all become 0. With
            // three items and the first one chosen they are 1, 3 and 1.
            minimum = popup->count() > 0 ? 1 : 0;
            maximum = SInt32(popup->count());
            value = SInt32(popup->currentIndex() + 1);
            BuildMenuFromItems(popup);
            break;
        }
        case kControlKindProgressBar: {
            auto* progress = static_cast<QProgressBar*>(fWidget.data());
            // The busy state has no range to take over, so 100 serves as the maximum once the bar
            // is made determinate. A bar that has no value yet reports -1, and the clamping below
            // turns that into the minimum.
            fIndeterminate = progress->minimum() == 0 && progress->maximum() == 0;
            minimum = progress->minimum();
            maximum = fIndeterminate ? 100 : progress->maximum();
            value = progress->value();
            break;
        }
        case kControlKindScrollBar: {
            auto* bar = static_cast<QScrollBar*>(fWidget.data());
            minimum = bar->minimum();
            maximum = bar->maximum();
            value = bar->value();
            fView->viewSize = bar->pageStep();
            break;
        }
        case kControlKindGroupBox:
            title = static_cast<QGroupBox*>(fWidget.data())->title();
            break;
        case kControlKindRadioGroup:
            // The number of buttons is not known yet, so the range is left wide. The value starts
            // at 0, no button chosen, and TakeValueFromRadios can set it later.
            maximum = 0x7FFF;
            break;
        default:
            break;
        }
        fView->minimum = minimum;
        // The maximum is raised to the minimum if need be, because std::clamp requires its bounds
        // in order.
        fView->maximum = std::max(minimum, maximum);
        fView->value = std::clamp(value, fView->minimum, fView->maximum);
        // A widget just made has an empty title, and the view then keeps the one it has. A loaded
        // widget's title counts even when it is empty.
        if (loaded || !title.isEmpty()) {
            if (fView->title)
                CFRelease(fView->title);
            fView->title = CreateCFString(title);
        }
    }

    void ApplyFeatures() {
        // Kinds that merely show something ignore clicks, and the two containers may hold other
        // controls. A group box is in both lists: clicks pass it by, but its content can be
        // embedded.
        HIViewFeatures features = kControlSupportsDataAccess;
        if (fKind == kControlKindEditUnicodeText)
            features |= kControlSupportsFocus | kControlGetsFocusOnClick;
        if (fKind == kControlKindGroupBox || fKind == kControlKindRadioGroup)
            features |= kControlSupportsEmbedding;
        if (fKind == kControlKindStaticText || fKind == kControlKindSeparator || fKind == kControlKindProgressBar ||
            fKind == kControlKindGroupBox)
            features |= kHIViewFeatureIgnoresClicks;
        HIViewChangeFeatures(fView, features, 0);
    }

    ControlPartCode PartAt(HIPoint where) const {
        // Apart from scroll bars, a control is a single part whatever the point, and callers test
        // the bounds themselves where they matter. Text labels, separators, progress bars and
        // groups have no part.
        switch (fKind) {
        case kControlKindPushButton:
        case kControlKindBevelButton:
            return kControlButtonPart;
        case kControlKindCheckBox:
            return kControlCheckBoxPart;
        case kControlKindRadioButton:
            return kControlRadioButtonPart;
        case kControlKindEditUnicodeText:
            return kControlEditTextPart;
        case kControlKindPopupButton:
            return kControlMenuPart;
        case kControlKindScrollBar:
            return ScrollBarPartAt(where);
        default:
            return kControlNoPart;
        }
    }

    QStyleOptionSlider ScrollBarOption() const {
        // Rebuilds the description of the bar that the style draws from, so that the rectangles
        // and hits computed from it match what is on screen. The size and direction come from the
        // view's frame. It may be called for scroll bars with a widget only.
        auto* bar = static_cast<QScrollBar*>(fWidget.data());
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.rect = QRect(0, 0, int(fView->frame.size.width), int(fView->frame.size.height));
        option.orientation = Horizontal() ? Qt::Horizontal : Qt::Vertical;
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->value();
        option.sliderValue = bar->value();
        option.singleStep = bar->singleStep();
        option.pageStep = bar->pageStep();
        option.subControls = QStyle::SC_All;
        return option;
    }

    QRect ScrollBarRect(QStyle::SubControl part) const {
        const QStyleOptionSlider option = ScrollBarOption();
        // The widget's own style is asked, not the application's, since MakeWidget may have given
        // the bar the flat one, whose arrows and slider can have other sizes.
        return fWidget->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, fWidget);
    }

    ControlPartCode ScrollBarPartAt(HIPoint where) const {
        if (!fWidget)
            return kControlNoPart;
        const QStyleOptionSlider option = ScrollBarOption();
        // Line and page parts translate by direction of travel: what lowers the value is up, what
        // raises it is down, for horizontal bars as well.
        switch (fWidget->style()->hitTestComplexControl(QStyle::CC_ScrollBar, &option,
                                                        QPoint(int(where.x), int(where.y)), fWidget)) {
        case QStyle::SC_ScrollBarSubLine:
            return kControlUpButtonPart;
        case QStyle::SC_ScrollBarAddLine:
            return kControlDownButtonPart;
        case QStyle::SC_ScrollBarSubPage:
            return kControlPageUpPart;
        case QStyle::SC_ScrollBarAddPage:
            return kControlPageDownPart;
        case QStyle::SC_ScrollBarSlider:
            return kControlIndicatorPart;
        default:
            return kControlNoPart;
        }
    }

    bool Horizontal() const { return fView->frame.size.width >= fView->frame.size.height; }
    // The coordinate along the bar, cut to whole pixels, so that the drag arithmetic is written
    // once for both directions.
    int Along(HIPoint p) const { return int(Horizontal() ? p.x : p.y); }

    bool LocalMouse(EventRef event, HIPoint* outLocal) const {
        HIPoint where;
        if (!GetEventParameterValue(event, kEventParamWindowMouseLocation, typeHIPoint, &where))
            return false;
        // The event gives the mouse in the window, so the view's origin is taken off: a mouse at
        // (120, 80) over a view at (100, 50) is (20, 30) locally. An event without a location
        // answers false and leaves the output alone.
        const HIPoint origin = fView->OriginInRoot();
        *outLocal = {where.x - origin.x, where.y - origin.y};
        return true;
    }

    // The radio buttons of a group in the order they were embedded.
    std::vector<OpaqueControlRef*> Radios() const {
        // The list of subviews is walked from its end because it runs against the order of
        // embedding. Direct children count, and those that are not standard radio buttons are
        // passed over, so a label between two buttons does not shift the numbers.
        std::vector<OpaqueControlRef*> radios;
        for (auto it = fView->subviews.rbegin(); it != fView->subviews.rend(); ++it)
            if (StandardControl* control = StandardControlOf(*it); control && control->fKind == kControlKindRadioButton)
                radios.push_back(*it);
        return radios;
    }
    SInt32 IndexOfRadio(OpaqueControlRef* radio) const {
        const std::vector<OpaqueControlRef*> radios = Radios();
        auto found = std::find(radios.begin(), radios.end(), radio);
        // Positions count from 1, and 0 stands for a view that is not a radio button of this
        // group.
        return found == radios.end() ? 0 : SInt32(found - radios.begin() + 1);
    }
public:
    void TakeValueFromRadios() {
        // The first button that is on decides. When none is on, the group's value is left as it
        // was.
        const std::vector<OpaqueControlRef*> radios = Radios();
        for (size_t i = 0; i < radios.size(); ++i)
            if (radios[i]->value != 0) {
                SetControl32BitValue(fView, SInt32(i + 1));
                return;
            }
    }
private:
    void ApplyGroupValue() {
        // With three buttons and a value of 2 they get 0, 1 and 0; a value of 0, or one past the
        // last button, switches them all off. A button's own Push does not write to the group, so
        // this does not come round in a circle.
        const std::vector<OpaqueControlRef*> radios = Radios();
        for (size_t i = 0; i < radios.size(); ++i)
            SetControl32BitValue(radios[i], SInt32(i + 1) == fView->value ? 1 : 0);
    }

    static int QtKeyOfCharacter(char16_t c) {
        // Three kinds of answer: a toolkit key for the toolbox's editing and cursor codes, 0 for a
        // character to insert, and Key_unknown for other control codes. 0x7F needs its own case
        // because it would pass the test for printable characters.
        switch (c) {
        case 0x08:
            return Qt::Key_Backspace;
        case 0x7F:
            return Qt::Key_Delete;
        case 0x1C:
            return Qt::Key_Left;
        case 0x1D:
            return Qt::Key_Right;
        case 0x1E:
            return Qt::Key_Up;
        case 0x1F:
            return Qt::Key_Down;
        case 0x01:
            return Qt::Key_Home;
        case 0x04:
            return Qt::Key_End;
        default:
            return c >= 0x20 ? 0 : int(Qt::Key_unknown);  // 0: a character to insert
        }
    }

    CFStringRef CopyText(bool clear) const {
        // The widget's text is read rather than the title, as a password field does not put its
        // text there. A hidden text of abc comes back as three bullets, so its length still shows.
        if (auto* edit = qobject_cast<QLineEdit*>(fWidget.data())) {
            const QString text = edit->text();
            // The hidden text is given out only through the password tag.
            return CreateCFString(fPassword && !clear ? QString(text.size(), QChar(0x2022)) : text);
        }
        // Retained, so that the caller owns one reference on this path as on the one above. A
        // missing title gives an empty string, not null.
        return static_cast<CFStringRef>(CFRetain(fView->title ? fView->title : CFSTR("")));
    }

    // For other kinds the title is the text, and the title change leads back to Push, which
    // updates the widget. A password goes straight into the field and leaves the title alone.
    void SetText(CFStringRef text) {
        if (auto* edit = qobject_cast<QLineEdit*>(fWidget.data()); edit && fPassword) {
            edit->setText(QStringOf(text));
            return;
        }
        SetControlTitleWithCFString(fView, text);
    }

    // Typing changed the text: the title follows, the field tells its handlers.
    void TextChanged() {
        auto* edit = static_cast<QLineEdit*>(fWidget.data());
        // The title is replaced directly rather than through SetControlTitleWithCFString, because
        // the widget already shows this text. A password stays out of it.
        if (!fPassword) {
            if (fView->title)
                CFRelease(fView->title);
            fView->title = CreateCFString(edit->text());
        }
        // A handler may dispose of the control while it hears about the change. The reference
        // keeps the view record readable until the end, where the release may be the last one and
        // take this object along.
        fView->retain();
        StEventRef changed(kEventClassTextField, kEventTextDidChange);
        HIViewRef ref = fView;
        SetEventParameter(changed, kEventParamDirectObject, typeControlRef, sizeof ref, &ref);
        SendEventToEventTarget(changed, &fView->target);
        // Validation comes after the event handlers, which may have begun to destroy the view; the
        // procedure is not called for it then.
        if (fValidation && !fView->destroying)
            fValidation(fView);
        fView->release();
    }

    void BuildMenuFromItems(QComboBox* popup) {
        MenuRef menu = nullptr;
        // When no menu can be made the old one stays in place. A new one replaces it only after
        // its items are in, and the reference from its creation becomes the control's.
        if (CreateNewMenu(0, 0, &menu) != noErr)
            return;
        for (int i = 0; i < popup->count(); ++i) {
            CFStringRef text = CreateCFString(popup->itemText(i));
            AppendMenuItemTextWithCFString(menu, text, 0, 0, nullptr);
            CFRelease(text);
        }
        if (fMenu)
            ReleaseMenu(fMenu);
        fMenu = menu;
    }

    void SetMenu(MenuRef menu) {
        // Retain before release: the caller may set the same menu again, and releasing first could
        // free it when the control holds the last reference.
        if (menu)
            RetainMenu(menu);
        if (fMenu)
            ReleaseMenu(fMenu);
        fMenu = menu;
        auto* popup = qobject_cast<QComboBox*>(fWidget.data());
        if (!popup)
            return;
        // Clearing and refilling moves the combo box's own index. The Push at the end of SetData
        // puts the index back in line with the value.
        popup->clear();
        const UInt16 count = menu ? CountMenuItems(menu) : 0;
        for (MenuItemIndex item = 1; item <= count; ++item) {
            CFStringRef text = nullptr;
            CopyMenuItemTextAsCFString(menu, item, &text);
            popup->addItem(QStringOf(text));
            if (text)
                CFRelease(text);
        }
        // The value is held within the new items: a value of 5 with a menu of 3 becomes 3. A null
        // or empty menu makes the range and the value 0.
        fView->minimum = count > 0 ? 1 : 0;
        fView->maximum = count;
        fView->value = std::clamp(fView->value, fView->minimum, fView->maximum);
    }

    // Not retained. The instance is created and deleted by the view's own construct and destruct
    // events.
    OpaqueControlRef* fView;
    OSType fKind;
    bool fPassword;
    // A guarded pointer, because the widget is a child of the host widget and turns null here if
    // the host deletes it first.
    QPointer<QWidget> fWidget;
    KeyRerouter* fRerouter = nullptr;  // owned by the line edit
    MenuRef fMenu = nullptr;           // retained
    ControlSize fSize = kControlSizeNormal;
    ControlFontStyleRec fFontStyle;
    Boolean fDefault = false;
    Boolean fCancel = false;
    Boolean fIndeterminate = false;
    // Both procedures are set and read through control data. The filter runs before a key reaches
    // the field, the validation after the text has changed.
    ControlKeyFilterUPP fKeyFilter = nullptr;
    ControlEditTextValidationUPP fValidation = nullptr;
    bool fDraggingIndicator = false;
    // Distance from the indicator's leading edge to the press, valid while fDraggingIndicator is
    // set.
    int fIndicatorGrab = 0;
    // The scroll bar part whose action repeats, or kControlNoPart when no press is being repeated.
    ControlPartCode fRepeatedPart = kControlNoPart;
    std::unique_ptr<QTimer> fRepeat;

public:
    // Set by HIViewSimulateClick around the hit it sends; Hit() then leaves out the group's
    // command.
    bool fSimulating = false;
    ControlColorUPP fColorProc = nullptr;
    std::unique_ptr<QObject> fColorProcPainter;  // asks the procedure before each paint
};

// Asks a control's colour procedure before its widget paints, so colours
// that depend on the moment (a selected row behind it) are current.
class ColorProcPainter : public QObject {
public:
    // Owned by the control it points to, so that pointer stays good as long as the filter exists.
    explicit ColorProcPainter(StandardControl* control) : fControl(control) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            fControl->ApplyColorProc();
        // The paint goes on to the widget, which draws with the palette just set.
        return false;
    }

private:
    StandardControl* fControl;
};

// The instance is found by the handler function on the view's target. Views of other classes and
// null give null, and callers use that as the test for a standard control.
StandardControl* StandardControlOf(ControlRef control) {
    return control ? static_cast<StandardControl*>(ClassHandlerData(control->target, ControlClassHandler)) : nullptr;
}

OSStatus HandleHIObjectEvent(EventHandlerCallRef callRef, EventRef event, void* userData) {
    switch (GetEventKind(event)) {
    case kEventHIObjectConstruct: {
        HIObjectRef object = nullptr;
        if (!GetEventParameterValue(event, kEventParamHIObjectInstance, typeHIObjectRef, &object) || !object)
            return paramErr;
        // For this event userData is the control kind given at registration, not an instance. The
        // new instance goes back in the same event parameter that brought the object, and later
        // events carry it as userData.
        const auto classKind = OSType(reinterpret_cast<uintptr_t>(userData));
        void* instance = new StandardControl(static_cast<OpaqueControlRef*>(object), classKind);
        SetEventParameter(event, kEventParamHIObjectInstance, typeVoidPtr, sizeof instance, &instance);
        return noErr;
    }
    case kEventHIObjectInitialize: {
        // The base view class initializes first, because Initialize needs the host widget. A base
        // class that does not handle the event is no failure.
        const OSStatus status = CallNextEventHandler(callRef, event);
        if (status != noErr && status != eventNotHandledErr)
            return status;
        void* adopted = nullptr;
        // Stays null when the creator passed no widget, and Initialize then makes one.
        GetEventParameterValue(event, kEventParamStandardControlWidget, typeVoidPtr, &adopted);
        static_cast<StandardControl*>(userData)->Initialize(static_cast<QWidget*>(adopted));
        return noErr;
    }
    case kEventHIObjectDestruct:
        delete static_cast<StandardControl*>(userData);
        return noErr;
    default:
        return eventNotHandledErr;
    }
}

OSStatus HandleControlEvent(EventHandlerCallRef, EventRef event, StandardControl* control) {
    switch (GetEventKind(event)) {
    case kEventControlHitTest:
        return control->HitTest(event);
    case kEventControlHit:
        // Answered as not handled, so the hit goes on to whoever else listens for it.
        control->Hit();
        return eventNotHandledErr;
    case kEventControlTrack:
        return control->Track(event);
    case kEventControlSetFocusPart:
        return control->SetFocusPart(event);
    case kEventControlGetData:
        return control->GetData(event);
    case kEventControlSetData:
        return control->SetData(event);
    case kEventControlGetOptimalBounds:
        return control->OptimalBounds(event);
    case kEventControlValueFieldChanged:
    case kEventControlTitleChanged:
    case kEventControlHiliteChanged:
    case kEventControlEnabledStateChanged:
        // The four notifications all end in a full Push, which reads the whole view record, so it
        // does not matter which one came or in what order.
        control->Push();
        return eventNotHandledErr;
    default:
        return eventNotHandledErr;
    }
}

// Tab and Shift-Tab typed into a control of a dialog move the keyboard focus
// to the next (previous) control that takes it, as the window's standard
// handling does; true when the key did.
bool AdvancedFocusOnTab(OpaqueControlRef* view, EventRef event) {
    EventRef rawKey = nullptr;
    UniChar character = 0;
    if (GetEventParameter(event, kEventParamTextInputSendText, typeUnicodeText, nullptr, sizeof character, nullptr,
                          &character) != noErr ||
        character != '\t' ||
        !GetEventParameterValue(event, kEventParamTextInputSendKeyboardEvent, typeEventRef, &rawKey) || !rawKey)
        return false;
    UInt32 modifiers = 0;
    GetEventParameterValue(rawKey, kEventParamKeyModifiers, typeUInt32, &modifiers);
    // Shift alone may accompany Tab. With Command, Option or Control the key is left for other
    // uses.
    if (modifiers & (cmdKey | optionKey | controlKey))
        return false;
    WindowRef window = HIViewGetWindow(view);
    // Shift is passed on because it reverses the direction. When the focus cannot move the answer
    // is false, and TextInput then leaves the Tab unhandled, as it maps to no key.
    return window && HIViewAdvanceFocus(HIViewGetRoot(window), EventModifiers(modifiers & shiftKey)) == noErr;
}

OSStatus ControlClassHandler(EventHandlerCallRef callRef, EventRef event, void* userData) {
    // Not a StandardControl during construction, when userData holds the class kind. The branch
    // for object events therefore passes on userData itself and does not use this pointer.
    auto* control = static_cast<StandardControl*>(userData);
    switch (GetEventClass(event)) {
    case kEventClassHIObject:
        return HandleHIObjectEvent(callRef, event, userData);
    case kEventClassControl:
        return HandleControlEvent(callRef, event, control);
    case kEventClassMouse:
        if (GetEventKind(event) == kEventMouseDown)
            control->MouseDown(event);
        else if (GetEventKind(event) == kEventMouseUp)
            control->MouseUp(event);
        else if (GetEventKind(event) == kEventMouseDragged)
            control->MouseDragged(event);
        // Mouse events are only observed here. Left unhandled, they go on to the tracking that
        // sets the tracked part and the hilite which RepeatAction and MouseUp rely on.
        return eventNotHandledErr;
    case kEventClassTextInput:
        // Tab is tried before the text input, so it moves the focus instead of reaching a key
        // filter.
        if (AdvancedFocusOnTab(control->View(), event))
            return noErr;
        return control->TextInput(event);
    default:
        return eventNotHandledErr;
    }
}

// The handler is registered for exactly these events. A new case in the functions above needs its
// entry here too, or it is not called.
const EventTypeSpec kControlEvents[] = {
    {kEventClassHIObject, kEventHIObjectConstruct},
    {kEventClassHIObject, kEventHIObjectInitialize},
    {kEventClassHIObject, kEventHIObjectDestruct},
    {kEventClassControl, kEventControlHitTest},
    {kEventClassControl, kEventControlHit},
    {kEventClassControl, kEventControlTrack},
    {kEventClassControl, kEventControlSetFocusPart},
    {kEventClassControl, kEventControlGetData},
    {kEventClassControl, kEventControlSetData},
    {kEventClassControl, kEventControlGetOptimalBounds},
    {kEventClassControl, kEventControlValueFieldChanged},
    {kEventClassControl, kEventControlTitleChanged},
    {kEventClassControl, kEventControlHiliteChanged},
    {kEventClassControl, kEventControlEnabledStateChanged},
    {kEventClassMouse, kEventMouseDown},
    {kEventClassMouse, kEventMouseUp},
    {kEventClassMouse, kEventMouseDragged},
    {kEventClassTextInput, kEventTextInputUnicodeForKeyEvent},
};

bool RegisterStandardControlClasses() {
    // The thirteen classes share one handler and differ in the kind passed as user data, an
    // integer carried in a pointer and turned back at construction.
    for (const ControlClass& c : kControlClasses)
        HIObjectRegisterSubclass(__CFStringMakeConstantString(c.classID), kHIViewClassID, 0, ControlClassHandler,
                                 std::size(kControlEvents), kControlEvents,
                                 reinterpret_cast<void*>(uintptr_t(c.kind)), nullptr);
    return true;
}

// Initializing this constant registers the classes while the program loads, so no set-up call is
// needed before a control is created.
const bool gStandardControlClassesRegistered = RegisterStandardControlClasses();

}  // namespace

CFStringRef StandardControlClassIDOfKind(OSType kind) {
    // The secure class is found by its own kind, not by edit text, whose entry names the plain
    // field. An unknown kind gives null.
    for (const ControlClass& c : kControlClasses)
        if (c.kind == kind)
            return __CFStringMakeConstantString(c.classID);
    return nullptr;
}

CFStringRef StandardControlClassIDForWidget(const QWidget* widget) {
    if (!widget)
        return nullptr;
    // The property is looked at first, because the container of a radio group may be of a class
    // that one of the tests below would claim.
    if (widget->property("radioGroup").toBool())
        return StandardControlClassIDOfKind(kControlKindRadioGroup);
    if (qobject_cast<const QRadioButton*>(widget))
        return StandardControlClassIDOfKind(kControlKindRadioButton);
    if (qobject_cast<const QCheckBox*>(widget))
        return StandardControlClassIDOfKind(kControlKindCheckBox);
    if (qobject_cast<const QPushButton*>(widget))
        return StandardControlClassIDOfKind(kControlKindPushButton);
    if (qobject_cast<const QToolButton*>(widget))
        return StandardControlClassIDOfKind(kControlKindBevelButton);
    if (qobject_cast<const QLabel*>(widget))
        return StandardControlClassIDOfKind(kControlKindStaticText);
    // A field with any echo mode but the normal one becomes a secure field.
    if (auto* edit = qobject_cast<const QLineEdit*>(widget))
        return StandardControlClassIDOfKind(edit->echoMode() == QLineEdit::Normal ? OSType(kControlKindEditUnicodeText)
                                                                                  : kPasswordClassKind);
    if (qobject_cast<const QComboBox*>(widget))
        return StandardControlClassIDOfKind(kControlKindPopupButton);
    if (qobject_cast<const QProgressBar*>(widget))
        return StandardControlClassIDOfKind(kControlKindProgressBar);
    if (qobject_cast<const QScrollBar*>(widget))
        return StandardControlClassIDOfKind(kControlKindScrollBar);
    if (qobject_cast<const QGroupBox*>(widget))
        return StandardControlClassIDOfKind(kControlKindGroupBox);
    // QLabel also derives from QFrame and has been dealt with above. Frames of other shapes are no
    // separators and fall through to null.
    if (auto* frame = qobject_cast<const QFrame*>(widget);
        frame && (frame->frameShape() == QFrame::HLine || frame->frameShape() == QFrame::VLine))
        return StandardControlClassIDOfKind(kControlKindSeparator);
    return nullptr;
}

OSStatus SetControlFontStyle(ControlRef control, const ControlFontStyleRec* style) {
    if (!control || !style)
        return paramErr;
    // The lookup serves as the type check: a view of some other class gets errMessageNotSupported
    // instead of a style it cannot use.
    StandardControl* standard = StandardControlOf(control);
    if (!standard)
        return errMessageNotSupported;
    standard->SetFontStyle(*style);
    return noErr;
}

OSStatus HIViewSetEnabled(HIViewRef view, Boolean enabled) {
    return enabled ? EnableControl(view) : DisableControl(view);
}

void SizeControl(ControlRef control, SInt16 width, SInt16 height) {
    if (!control)
        return;
    // The origin stays, and the change goes through HIViewSetFrame like any other change of the
    // frame.
    const HIRect frame = CGRectMake(control->frame.origin.x, control->frame.origin.y, width, height);
    HIViewSetFrame(control, &frame);
}

OSStatus HIViewSetFocus(HIViewRef view, HIViewPartCode part, OptionBits) {
    if (!view)
        return paramErr;
    WindowRef window = HIViewGetWindow(view);
    if (!window)
        return errInvalidWindowRef;
    return SetKeyboardFocus(window, view, part);
}

OSStatus SetControlAction(ControlRef control, ControlActionUPP action) {
    if (!control)
        return paramErr;
    if (!action) {
        // Setting null means removing the property, so GetControlAction finds none and answers
        // null.
        RemoveControlProperty(control, kActionCreator, kActionTag);  // none is fine
        return noErr;
    }
    // The property holds the bytes of the pointer itself; GetControlAction copies them back into a
    // pointer of the same size.
    return SetControlProperty(control, kActionCreator, kActionTag, sizeof action, &action);
}

ControlActionUPP GetControlAction(ControlRef control) {
    ControlActionUPP action = nullptr;
    if (!control || GetControlProperty(control, kActionCreator, kActionTag, sizeof action, nullptr, &action) != noErr)
        return nullptr;
    return action;
}

void RadioGroupTakeValueFromRadios(HIViewRef group) {
    if (StandardControl* control = StandardControlOf(group); control && control->Kind() == kControlKindRadioGroup)
        control->TakeValueFromRadios();
}

OSStatus GetControlKind(ControlRef control, ControlKind* outKind) {
    if (!control || !outKind)
        return paramErr;
    // Asked through the control data event, so a class with its own handler can name its own kind.
    // Only a view made directly from the base class gets the plain view kind when the tag is not
    // supported; other failures are passed on.
    const OSStatus status = GetControlData(control, kControlEntireControl, kControlKindTag, sizeof *outKind, outKind,
                                           nullptr);
    if (status == errDataNotSupported && control->objectClass == HIViewBaseClass()) {
        *outKind = {kControlKindSignatureApple, kControlKindHIView};
        return noErr;
    }
    return status;
}

OSStatus HIViewSimulateClick(HIViewRef view, HIViewPartCode partToClick, UInt32 modifiers,
                             ControlPartCode* outPartClicked) {
    if (!view)
        return paramErr;
    if (partToClick == kControlNoPart)
        return errInvalidPartCode;
    // Handlers may dispose of the view on the way, so it is held until the end. It is rendered
    // while hilited to make the press visible before the hilite goes.
    view->retain();
    HiliteControl(view, partToClick);
    HIViewRender(view);
    HiliteControl(view, kControlNoPart);
    StandardControl* control = StandardControlOf(view);
    if (control) {
        // Set before the hit is sent so that Hit() finds it. The control acts first, as after a
        // real click, and handlers of the hit already see the new value.
        control->fSimulating = true;
        control->WillHit(partToClick);
    }
    if (!view->destroying)
        SendViewHit(view, partToClick, modifiers);
    // The instance goes away with its view, so the flag is cleared only when the view has not
    // begun to be destroyed.
    if (control && !view->destroying)
        control->fSimulating = false;
    view->release();
    if (outPartClicked)
        *outPartClicked = partToClick;
    return noErr;
}

// ---------------------------------------------------------------------------
// The classic click and key calls, and colour procedures

ControlPartCode HandleControlClick(ControlRef control, Point where, EventModifiers modifiers,
                                   ControlActionUPP action) {
    if (!control || !EffectivelyEnabled(control))
        return kControlNoPart;
    // The point is given in the window's content, vertical coordinate first, and becomes local
    // below. Without a window or a content view it is taken as local already.
    HIPoint local = {CGFloat(where.h), CGFloat(where.v)};
    if (WindowRef window = HIViewGetWindow(control)) {
        HIViewRef content = nullptr;
        if (HIViewFindByID(HIViewGetRoot(window), kHIViewWindowContentID, &content) == noErr && content)
            HIViewConvertPoint(&local, content, control);
    }
    HIViewPartCode part = kControlNoPart;
    HIViewGetPartHit(control, &local, &part);
    if (part == kControlNoPart)
        return part;
    control->retain();
    StandardControl* standard = StandardControlOf(control);
    // A pop-up button runs its menu through the same Track as an event would, with an event made
    // for the purpose to carry the part back. A menu dismissed without a choice leaves no part, so
    // the action is not called.
    if (standard && standard->Kind() == kControlKindPopupButton) {
        StEventRef track(kEventClassControl, kEventControlTrack);
        standard->Track(track);
        part = kControlNoPart;
        GetEventParameterValue(track, kEventParamControlPart, typeControlPartCode, &part);
    } else {
        // Hilited and released at once: this call does not follow the mouse, and the click counts
        // as completed in the part it hit.
        HiliteControl(control, part);
        HiliteControl(control, kControlNoPart);
        if (standard)
            standard->WillHit(part);
    }
    (void)modifiers;
    // The procedure passed in is called, not the one stored with SetControlAction, and not when an
    // earlier step began to destroy the control.
    if (action && part != kControlNoPart && !control->destroying)
        action(control, part);
    control->release();
    return part;
}

ControlPartCode HandleControlKey(ControlRef control, SInt16 keyCode, SInt16 charCode, EventModifiers modifiers) {
    StandardControl* standard = StandardControlOf(control);
    if (!standard || !EffectivelyEnabled(control))
        return kControlNoPart;
    switch (standard->Kind()) {
    case kControlKindEditUnicodeText: {
        // Going through UInt8 keeps a negative code from being sign-extended: -23 becomes 0x00E9,
        // not 0xFFE9.
        const UniChar character = UniChar(UInt8(charCode));
        StEventRef raw(kEventClassKeyboard, kEventRawKeyDown);
        SetEventParameterValue(raw, kEventParamKeyCode, typeUInt32, UInt32(UInt16(keyCode)));
        SetEventParameterValue(raw, kEventParamKeyModifiers, typeUInt32, UInt32(modifiers));
        SetEventParameter(raw, kEventParamKeyUnicodes, typeUnicodeText, sizeof character, &character);
        // The raw key is wrapped as the text input event a typed key arrives in, so the key
        // filter, the editing and the change notification work as for real typing. A key the
        // filter blocks counts as taken too.
        StEventRef input(kEventClassTextInput, kEventTextInputUnicodeForKeyEvent);
        EventRef rawRef = raw;
        SetEventParameter(input, kEventParamTextInputSendKeyboardEvent, typeEventRef, sizeof rawRef, &rawRef);
        return standard->TextInput(input) == noErr ? ControlPartCode(kControlEditTextPart)
                                                    : ControlPartCode(kControlNoPart);
    }
    case kControlKindPushButton:
    case kControlKindCheckBox:
    case kControlKindRadioButton: {
        // The space bar presses a button; other keys are reported as not taken.
        if (charCode != ' ')
            return kControlNoPart;
        const ControlPartCode part =
            standard->Kind() == kControlKindPushButton ? ControlPartCode(kControlButtonPart) : ControlPartCode(kControlCheckBoxPart);
        standard->WillHit(part);
        return part;
    }
    default:
        return kControlNoPart;
    }
}

OSStatus SetControlColorProc(ControlRef control, ControlColorUPP proc) {
    StandardControl* standard = StandardControlOf(control);
    if (!standard)
        return errMessageNotSupported;
    standard->fColorProc = proc;
    QWidget* widget = standard->Widget();
    // The filter is installed once and kept. Replacing the procedure needs no second one, and with
    // a null procedure ApplyColorProc returns at once.
    if (proc && widget && !standard->fColorProcPainter) {
        standard->fColorProcPainter = std::make_unique<ColorProcPainter>(standard);
        widget->installEventFilter(standard->fColorProcPainter.get());
    }
    standard->Push();
    return noErr;
}

OSStatus GetScrollBarTrackBounds(ControlRef bar, HIRect* outTrack) {
    StandardControl* standard = StandardControlOf(bar);
    // A widget is required because the track is computed from its style and range. A null control
    // fails the first test.
    if (!standard || standard->Kind() != kControlKindScrollBar || !standard->Widget() || !outTrack)
        return paramErr;
    *outTrack = standard->TrackBounds();
    return noErr;
}

// update() asks for a repaint on a later turn of the event loop and does not draw at once. Radio
// groups, which have no widget, and views that are not standard controls are passed over.
void StandardControlWidgetNeedsDisplay(HIViewRef view) {
    if (StandardControl* standard = StandardControlOf(view))
        if (QWidget* widget = standard->Widget())
            widget->update();
}
