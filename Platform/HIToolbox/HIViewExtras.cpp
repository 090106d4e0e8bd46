/*
 * Bridges Toolbox-style window and view calls to the Qt widget behind each window, and feeds
 * synthetic input to that widget. The delivery functions look up the widget, move the content
 * point into widget coordinates, translate Carbon kinds, keys and modifier bits into Qt ones, and
 * send the event synchronously, so its handlers have run by the time the call returns. The mouse
 * tracking works the other way, reading Carbon events off the main queue. The pixel functions
 * either paint a widget afresh or grab what the screen holds, and share one copying step. A window
 * without a widget gives paramErr wherever input or pixels are asked for.
 */
#include "HIToolbox/HIViewExtras.h"
#include "HIToolbox/MenusInternal.h"

#include "HIToolbox/CarbonEventQueue.h"
#include "HIToolbox/HIViewInternal.h"
#include "HIToolbox/MacWindowInternal.h"

#include "HIToolbox/KeyTranslation.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWindow>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QWheelEvent>
#include <QWidget>

OSStatus HIWindowFlush(WindowRef window) {
    MacWindow* w = MacWindowOf(window);
    if (!w)
        return paramErr;
    // What is marked as needing display is drawn and put on the screen now;
    // what is clean stays as it is.
    if (w->widget && w->widget->isVisible())
        QCoreApplication::sendPostedEvents(w->widget, QEvent::UpdateRequest);
    // A window with no widget or a hidden one has nothing to draw, which still counts as success.
    return noErr;
}

OSStatus HIViewSetActivated(HIViewRef view, Boolean active) {
    if (!view)
        return paramErr;
    return active ? ActivateControl(view) : DeactivateControl(view);
}

Boolean HIViewIsActive(HIViewRef view, Boolean* outIsLatentActive) {
    if (!view)
        return false;
    // The view's own flag goes out here, while the return value is the answer of IsControlActive.
    if (outIsLatentActive)
        *outIsLatentActive = view->active;
    return IsControlActive(view);
}

// The point passes through three coordinate systems: content view, then root to search the tree,
// then the found view's own to ask it for the part.
ControlPartCode FindControl(Point contentPoint, WindowRef window, ControlRef* outControl) {
    // Cleared before any test, so each early return leaves the caller with null rather than a
    // stale control.
    if (outControl)
        *outControl = nullptr;
    MacWindow* w = MacWindowOf(window);
    if (!w || !w->contentView)
        return kControlNoPart;
    // Point holds whole numbers as v and h, HIPoint holds x and y, so h becomes x.
    HIPoint rootPoint = {CGFloat(contentPoint.h), CGFloat(contentPoint.v)};
    HIViewConvertPoint(&rootPoint, w->contentView, nullptr);
    HIViewRef view = DeepestViewAt(w, rootPoint);
    // The root and the content view count as background: a hit on either reports no control.
    if (!view || view == w->root || view == w->contentView)
        return kControlNoPart;
    HIPoint local = rootPoint;
    HIViewConvertPoint(&local, nullptr, view);
    HIViewPartCode part = kControlNoPart;
    HIViewGetPartHit(view, &local, &part);
    // The view is handed out even when its part is kControlNoPart, so a caller can get a control
    // together with no part.
    if (outControl)
        *outControl = view;
    return part;
}

OSStatus HIThemeDrawFocusRect(const HIRect* rect, Boolean hasFocus, CGContextRef context, HIThemeOrientation) {
    if (!rect || !context)
        return paramErr;
    // Not being focused is a success that draws nothing.
    if (!hasFocus)
        return noErr;
    // The saved state keeps the ring's colour and line width from leaking into the caller's later
    // drawing.
    CGContextSaveGState(context);
    CGContextSetRGBStrokeColor(context, 0.23, 0.51, 0.86, 0.9);
    CGContextSetLineWidth(context, 3);
    // A stroke is centred on its path, so growing the rectangle by half the line width puts the
    // whole ring outside it. For a rectangle starting at x 10 the path runs at 8.5 and the ink
    // covers 7 to 10, leaving the content untouched.
    CGContextStrokeRect(context, CGRectInset(*rect, -1.5, -1.5));
    CGContextRestoreGState(context);
    return noErr;
}

namespace {

// Fills the point and modifiers from an event. The point is written only when the event carries a
// mouse location, so a caller's old value survives an event without one.
bool ReadTrackingEvent(EventRef event, Point* outPoint, UInt32* outModifiers) {
    HIPoint global;
    WindowRef window = nullptr;
    GetEventParameter(event, kEventParamWindowRef, typeWindowRef, nullptr, sizeof window, nullptr, &window);
    if (GetEventParameter(event, kEventParamMouseLocation, typeHIPoint, nullptr, sizeof global, nullptr, &global) ==
        noErr) {
        HIRect content = {};
        // Taking off the content origin turns the global location into a content one: global (310,
        // 250) with the content at (200, 150) gives h 110, v 100. Without a window or its bounds
        // the point stays global.
        if (window && HIWindowGetBounds(window, kWindowContentRgn, kHICoordSpace72DPIGlobal, &content) == noErr) {
            global.x -= content.origin.x;
            global.y -= content.origin.y;
        }
        // Point lists v before h, hence y first; the casts drop any fraction.
        if (outPoint)
            *outPoint = {SInt16(global.y), SInt16(global.x)};
    }
    // The current modifiers are the starting value for an event that carries no modifiers of its
    // own.
    UInt32 modifiers = GetCurrentEventKeyModifiers();
    GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers, nullptr, &modifiers);
    if (outModifiers)
        *outModifiers = modifiers;
    return true;
}

}  // namespace

// Looks at the next matching event without taking it, reads it, then decides whether it leaves the
// queue.
OSStatus TrackMouseLocationWithOptions(void*, OptionBits options, EventTimeout timeout, Point* outPoint,
                                       UInt32* outModifiers, MouseTrackingResult* outResult) {
    static const EventTypeSpec kTypes[] = {{kEventClassMouse, kEventMouseUp},
                                           {kEventClassMouse, kEventMouseMoved},
                                           {kEventClassMouse, kEventMouseDragged},
                                           {kEventClassKeyboard, kEventRawKeyModifiersChanged}};
    EventRef event = nullptr;
    // The 4 must match the number of entries in kTypes. The false leaves the event in the queue,
    // which is what lets a mouse-up stay there for others.
    const OSStatus status = ReceiveNextEvent(4, kTypes, timeout, false, &event);
    // A timeout is reported through outResult with noErr, not as an error, and outPoint is left
    // unwritten.
    if (status == eventLoopTimedOutErr) {
        if (outResult)
            *outResult = kMouseTrackingTimedOut;
        // There is no event to read from here, so the modifiers come from the present key state.
        if (outModifiers)
            *outModifiers = GetCurrentKeyModifiers();
        return noErr;
    }
    if (status != noErr)
        return status;
    // The event is read before the removal below, while the queue still holds it.
    ReadTrackingEvent(event, outPoint, outModifiers);
    // Moved is the result for what the branches below don't match, which with the four requested
    // types is kEventMouseMoved alone.
    MouseTrackingResult result = kMouseTrackingMouseMoved;
    bool take = true;
    if (GetEventClass(event) == kEventClassKeyboard) {
        result = kMouseTrackingKeyModifiersChanged;
    } else if (GetEventKind(event) == kEventMouseUp) {
        result = kMouseTrackingMouseUp;
        // With the option set the release stays queued, so a further call finds the same mouse-up
        // again.
        take = !(options & kTrackMouseLocationOptionDontConsumeMouseUp);
    } else if (GetEventKind(event) == kEventMouseDragged) {
        result = kMouseTrackingMouseDragged;
    }
    // Events that were only looked at have to be removed here, or the next call would return the
    // same one at once.
    if (take)
        RemoveEventFromQueue(GetMainEventQueue(), event);
    if (outResult)
        *outResult = result;
    return noErr;
}

// ---------------------------------------------------------------------------
// Delivered input

namespace {

// Follows Qt's macOS convention, in which Command is ControlModifier and the Control key is
// MetaModifier: cmdKey with shiftKey becomes ControlModifier | ShiftModifier. Other Carbon bits
// are dropped.
Qt::KeyboardModifiers QtModifiersOf(UInt32 modifiers) {
    Qt::KeyboardModifiers qt;
    if (modifiers & cmdKey)
        qt |= Qt::ControlModifier;
    if (modifiers & controlKey)
        qt |= Qt::MetaModifier;
    if (modifiers & optionKey)
        qt |= Qt::AltModifier;
    if (modifiers & shiftKey)
        qt |= Qt::ShiftModifier;
    return qt;
}

// Null covers both an unknown window and one without a widget; the callers turn it into paramErr.
QWidget* WidgetOf(WindowRef window) {
    MacWindow* w = MacWindowOf(window);
    return w ? w->widget : nullptr;
}

// A point of the window's content in its toolkit window (below any menu bar).
QPointF WidgetPointOf(WindowRef window, HIPoint contentPoint) {
    // The window is dereferenced unchecked, so call this only after WidgetOf has returned a widget
    // for it.
    return MacWindowOf(window)->WidgetPointOfContentPoint(contentPoint);
}

// Maps a typed character to a Qt key. The control characters are the Mac character codes for
// editing and navigation keys, so they are matched before the printable ranges.
int QtKeyOf(UniChar character, UInt32 modifiers) {
    switch (character) {
    case '\t':
        // Qt reports Shift-Tab as a key of its own, Key_Backtab.
        return (modifiers & shiftKey) ? Qt::Key_Backtab : Qt::Key_Tab;
    case '\r':
        return Qt::Key_Return;
    case 0x1B:
        return Qt::Key_Escape;
    case 0x08:
        return Qt::Key_Backspace;
    case 0x01:
        return Qt::Key_Home;
    case 0x04:
        return Qt::Key_End;
    case 0x0B:
        return Qt::Key_PageUp;
    case 0x0C:
        return Qt::Key_PageDown;
    case 0x1C:
        return Qt::Key_Left;
    case 0x1D:
        return Qt::Key_Right;
    case 0x1E:
        return Qt::Key_Up;
    case 0x1F:
        return Qt::Key_Down;
    default:
        break;
    }
    // Qt has one key per letter, whatever the case: both 'c' and 'C' give Key_A + 2, which is
    // Key_C. Case travels in the event's text instead.
    if (character >= 'a' && character <= 'z')
        return Qt::Key_A + (character - 'a');
    if (character >= 'A' && character <= 'Z')
        return Qt::Key_A + (character - 'A');
    // Qt's key values for printable ASCII equal the character codes, so '5' (0x35) is already
    // Key_5.
    if (character >= 0x20 && character < 0x7F)
        return int(character);
    return Qt::Key_unknown;
}

}  // namespace

OSStatus PlatformDeliverMouse(WindowRef window, UInt32 kind, HIPoint contentPoint, UInt16 button, UInt32 modifiers) {
    QWidget* widget = WidgetOf(window);
    if (!widget)
        return paramErr;
    // Any number other than 2 is treated as the primary button.
    const Qt::MouseButton qtButton = button == 2 ? Qt::RightButton : Qt::LeftButton;
    QEvent::Type type;
    // Qt wants two facts: the button that caused the event, and the buttons down after it. A press
    // has both, a release has the button but nothing held, a plain move has neither, and a drag
    // has only the held one.
    Qt::MouseButton changed = qtButton;
    Qt::MouseButtons held;
    switch (kind) {
    case kPlatformMousePress:
        type = QEvent::MouseButtonPress;
        held = qtButton;
        break;
    case kPlatformMouseRelease:
        type = QEvent::MouseButtonRelease;
        break;
    case kPlatformMouseMove:
        type = QEvent::MouseMove;
        changed = Qt::NoButton;
        break;
    case kPlatformMouseDrag:
        type = QEvent::MouseMove;
        changed = Qt::NoButton;
        held = qtButton;
        break;
    // An unknown kind fails before anything is sent.
    default:
        return paramErr;
    }
    const QPointF local = WidgetPointOf(window, contentPoint);
    QMouseEvent event(type, local, widget->mapToGlobal(local), changed, held, QtModifiersOf(modifiers));
    QApplication::sendEvent(widget, &event);
    return noErr;
}

OSStatus PlatformDeliverKey(WindowRef window, UniChar character, UInt32 modifiers, bool pressAndRelease) {
    QWidget* widget = WidgetOf(window);
    if (!widget)
        return paramErr;
    const int key = QtKeyOf(character, modifiers);
    // Only printable characters carry text. Return, Tab and the arrows (0x1C to 0x1F) go out with
    // a key but an empty string.
    const QString text = character >= 0x20 && character != 0x7F ? QString(QChar(character)) : QString();
    QKeyEvent press(QEvent::KeyPress, key, QtModifiersOf(modifiers), text);
    QApplication::sendEvent(widget, &press);
    if (pressAndRelease) {
        QKeyEvent release(QEvent::KeyRelease, key, QtModifiersOf(modifiers), text);
        QApplication::sendEvent(widget, &release);
    }
    return noErr;
}

OSStatus PlatformDeliverInputMethod(WindowRef window, const std::u16string& preedit, const std::u16string& commit,
                                    int replacementStart, int replacementLength) {
    QWidget* widget = WidgetOf(window);
    if (!widget)
        return paramErr;
    const QString composed = QString::fromUtf16(preedit.data(), qsizetype(preedit.size()));
    QList<QInputMethodEvent::Attribute> attributes;
    // Puts a visible caret (length 1) at the end of the composition: with three units of preedit
    // it stands at position 3.
    attributes.append({QInputMethodEvent::Cursor, int(composed.size()), 1, QVariant()});
    QInputMethodEvent event(composed, attributes);
    // Qt applies the commit and its replacement before showing the new preedit, so one event can
    // confirm old text and go on composing.
    event.setCommitString(QString::fromUtf16(commit.data(), qsizetype(commit.size())), replacementStart,
                          replacementLength);
    QApplication::sendEvent(widget, &event);
    return noErr;
}

OSStatus PlatformQueryInputMethod(WindowRef window, PlatformInputMethodAnswers* answers) {
    QWidget* widget = WidgetOf(window);
    if (!widget || !answers)
        return paramErr;
    // One query event carries all the questions; the widget's handlers fill in the answers, which
    // are read back after the send.
    QInputMethodQueryEvent query(Qt::ImEnabled | Qt::ImSurroundingText | Qt::ImCursorPosition |
                                 Qt::ImAnchorPosition | Qt::ImCursorRectangle);
    QApplication::sendEvent(widget, &query);
    answers->enabled = query.value(Qt::ImEnabled).toBool();
    const QString text = query.value(Qt::ImSurroundingText).toString();
    // QString holds UTF-16, so the units are copied as they are and size() counts units, not
    // characters.
    answers->surroundingText.assign(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
    // An unanswered query has an invalid value that toInt would turn into 0, a real position; -1
    // keeps the two apart.
    answers->cursorPosition = query.value(Qt::ImCursorPosition).isValid() ? query.value(Qt::ImCursorPosition).toInt()
                                                                          : -1;
    answers->anchorPosition = query.value(Qt::ImAnchorPosition).isValid() ? query.value(Qt::ImAnchorPosition).toInt()
                                                                          : -1;
    const QRect rect = query.value(Qt::ImCursorRectangle).toRect();
    answers->cursorRectangle = CGRectMake(rect.x(), rect.y(), rect.width(), rect.height());
    return noErr;
}

// Finds the Qt key by running the forward translation over candidates until one yields the wanted
// code. The first match wins, so the order of the passes decides between keys that share a code.
OSStatus PlatformDeliverKeyCode(WindowRef window, UInt16 macKeyCode, UniChar text, UInt32 modifiers) {
    QWidget* widget = WidgetOf(window);
    if (!widget)
        return paramErr;
    // The toolkit keys that carry Mac key codes lie in two ranges: printable
    // keys and the function-key block.
    int qtKey = Qt::Key_unknown;
    for (int candidate = Qt::Key_Escape; candidate <= Qt::Key_F35 && qtKey == Qt::Key_unknown; ++candidate)
        if (MacKeyCodeFromQtKey(candidate, false) == macKeyCode)
            qtKey = candidate;
    for (int candidate = 0x20; candidate < 0x7F && qtKey == Qt::Key_unknown; ++candidate)
        if (MacKeyCodeFromQtKey(candidate, false) == macKeyCode)
            qtKey = candidate;
    // The numeric keypad's keys come with the keypad modifier.
    Qt::KeyboardModifiers keypad = Qt::NoModifier;
    // Runs only when neither pass above matched, so a code that a main key also produces never
    // gets the keypad modifier.
    for (int candidate = 0x20; candidate < 0x7F && qtKey == Qt::Key_unknown; ++candidate)
        if (MacKeyCodeFromQtKey(candidate, true) == macKeyCode) {
            qtKey = candidate;
            keypad = Qt::KeypadModifier;
        }
    // Key_Clear lies outside the printable range tried with the keypad flag, so it needs its own
    // test.
    if (qtKey == Qt::Key_unknown && MacKeyCodeFromQtKey(Qt::Key_Clear, true) == macKeyCode) {
        qtKey = Qt::Key_Clear;
        keypad = Qt::KeypadModifier;
    }
    // A code that no candidate produces is refused without sending anything.
    if (qtKey == Qt::Key_unknown)
        return paramErr;
    // Any nonzero character is passed on as text here, control characters included, unlike in
    // PlatformDeliverKey.
    const QString typed = text ? QString(QChar(text)) : QString();
    QKeyEvent press(QEvent::KeyPress, qtKey, QtModifiersOf(modifiers) | keypad, typed);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, qtKey, QtModifiersOf(modifiers) | keypad, typed);
    QApplication::sendEvent(widget, &release);
    return noErr;
}

namespace {

// An ARGB32 image's pixels, row by row from the top.
void CopyImagePixels(const QImage& image, std::vector<UInt32>* pixels, int* width, int* height) {
    *width = image.width();
    *height = image.height();
    // Sized to exactly width times height, so the result has no gaps between rows: in an image 10
    // wide, pixel (3, 2) lands at index 23.
    pixels->resize(size_t(image.width()) * size_t(image.height()));
    for (int y = 0; y < image.height(); ++y) {
        // Each row is fetched by its own scan line, so the copy doesn't depend on how the image
        // spaces its rows. The cast needs four bytes a pixel, which is why callers convert to
        // ARGB32 first.
        const auto* row = reinterpret_cast<const UInt32*>(image.constScanLine(y));
        std::copy(row, row + image.width(), pixels->begin() + ptrdiff_t(y) * image.width());
    }
}

}  // namespace

OSStatus PlatformCopyWindowPixels(WindowRef window, std::vector<UInt32>* pixels, int* width, int* height) {
    QWidget* widget = WidgetOf(window);
    if (!widget || !pixels || !width || !height)
        return paramErr;
    // The window's content lies below its menu bar.
    const int menuBarHeight = MacWindowOf(window)->menuBarHeight;
    // With a widget 300 high and a menu bar of 22, the area starts at 22 and is 278 high.
    const QRect content(0, menuBarHeight, widget->width(), widget->height() - menuBarHeight);
    // grab paints the widget anew into a pixmap. On a screen with a device pixel ratio of 2 the
    // image is twice as wide and high as the content, and the returned width and height are the
    // image's.
    const QImage image = widget->grab(content).toImage().convertToFormat(QImage::Format_ARGB32);
    CopyImagePixels(image, pixels, width, height);
    return noErr;
}

OSStatus PlatformCopyMenuPixels(MenuRef menu, std::vector<UInt32>* pixels, int* width, int* height) {
    if (!menu || !pixels || !width || !height)
        return paramErr;
    QMenu* shown = menu->menu.get();
    // A menu that was never shown may not be styled or sized yet; both must happen before the
    // grab, in this order, as the style affects the size.
    shown->ensurePolished();
    shown->adjustSize();
    CopyImagePixels(shown->grab().toImage().convertToFormat(QImage::Format_ARGB32), pixels, width, height);
    return noErr;
}

OSStatus PlatformCopyWindowImage(WindowRef window, CGRect contentRect, std::vector<UInt32>* pixels, int* width,
                                 int* height) {
    QWidget* widget = WidgetOf(window);
    // The screen is reached through the native window handle, so a widget whose top-level window
    // has none yet is refused.
    if (!widget || !pixels || !width || !height || !widget->window()->windowHandle())
        return paramErr;
    // Content coordinates start below the window's menu bar.
    const int menuBarHeight = MacWindowOf(window)->menuBarHeight;
    const QRect content(0, menuBarHeight, widget->width(), widget->height() - menuBarHeight);
    // toAlignedRect rounds outwards so that partly covered pixels are included: x 10.5 with width
    // 20 becomes 10 to 31, 21 wide. The intersection then clips it to the content.
    const QRect wanted = QRectF(contentRect.origin.x, contentRect.origin.y + menuBarHeight, contentRect.size.width,
                                contentRect.size.height).toAlignedRect() & content;
    // Also catches a rectangle that lies wholly outside the content.
    if (wanted.isEmpty())
        return paramErr;
    QWidget* top = widget->window();
    // grabWindow measures from the top-level window, while the rectangle is in the widget's
    // coordinates.
    const QPoint origin = widget->mapTo(top, wanted.topLeft());
    QScreen* screen = top->windowHandle()->screen();
    if (!screen)
        return paramErr;
    const QImage image = screen->grabWindow(top->winId(), origin.x(), origin.y(), wanted.width(), wanted.height())
                             .toImage()
                             .convertToFormat(QImage::Format_ARGB32);
    // A platform that can't supply the screen's image gives a null one; the outputs are then left
    // as they were.
    if (image.isNull())
        return paramErr;
    CopyImagePixels(image, pixels, width, height);
    return noErr;
}

OSStatus PlatformDeliverGesture(WindowRef window, UInt32 kind, HIPoint contentPoint, double value) {
    QWidget* widget = WidgetOf(window);
    if (!widget)
        return paramErr;
    Qt::NativeGestureType type;
    switch (kind) {
    case kEventGestureStarted:
        type = Qt::BeginNativeGesture;
        break;
    case kEventGestureEnded:
        type = Qt::EndNativeGesture;
        break;
    case kEventGestureMagnify:
        type = Qt::ZoomNativeGesture;
        break;
    case kEventGestureSwipe:
        type = Qt::SwipeNativeGesture;
        break;
    case kEventGestureRotate:
        type = Qt::RotateNativeGesture;
        break;
    default:
        return paramErr;
    }
    const QPointF local = WidgetPointOf(window, contentPoint);
    // The gesture is given as two-fingered, with the local point serving as the scene position
    // too. The value passes through unscaled.
    QNativeGestureEvent gesture(type, QPointingDevice::primaryPointingDevice(), 2, local, local,
                                widget->mapToGlobal(local), value, QPointF());
    QApplication::sendEvent(widget, &gesture);
    return noErr;
}

namespace {

// Enter, move and drop of the data at the point, as the toolkit sends them.
OSStatus DeliverMimeDrop(WindowRef window, HIPoint contentPoint, const QMimeData& mime, UInt32 modifiers,
                         bool* accepted) {
    QWidget* widget = WidgetOf(window);
    if (!widget)
        return paramErr;
    const QPointF local = WidgetPointOf(window, contentPoint);
    const Qt::KeyboardModifiers held = QtModifiersOf(modifiers);
    // The events only borrow the data. That holds because each send finishes before the caller's
    // QMimeData goes out of scope.
    QDragEnterEvent enter(local.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, held);
    QApplication::sendEvent(widget, &enter);
    QDragMoveEvent move(local.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, held);
    QApplication::sendEvent(widget, &move);
    QDropEvent drop(local, Qt::CopyAction, &mime, Qt::LeftButton, held);
    QApplication::sendEvent(widget, &drop);
    // The answer comes from the drop event alone; what the enter and move handlers accepted isn't
    // reported.
    if (accepted)
        *accepted = drop.isAccepted();
    return noErr;
}

}  // namespace

OSStatus PlatformDeliverDrop(WindowRef window, HIPoint contentPoint, const std::vector<std::string>& filePaths,
                             const std::string& text, UInt32 modifiers, bool* accepted) {
    QMimeData mime;
    QList<QUrl> urls;
    for (const std::string& path : filePaths)
        urls << QUrl::fromLocalFile(QString::fromStdString(path));
    // Formats are set only when there is something in them, so handlers that test for urls or text
    // don't find empty ones. Files and text may travel in the same drop.
    if (!urls.isEmpty())
        mime.setUrls(urls);
    if (!text.empty())
        mime.setText(QString::fromStdString(text));
    return DeliverMimeDrop(window, contentPoint, mime, modifiers, accepted);
}

OSStatus PlatformDeliverColorDrop(WindowRef window, HIPoint contentPoint, CGFloat red, CGFloat green, CGFloat blue,
                                  CGFloat alpha, bool* accepted) {
    QMimeData mime;
    mime.setColorData(QColor::fromRgbF(float(red), float(green), float(blue), float(alpha)));
    // A colour drop is delivered with no modifiers held.
    return DeliverMimeDrop(window, contentPoint, mime, 0, accepted);
}

OSStatus PlatformDeliverWheel(WindowRef window, HIPoint contentPoint, SInt32 lines, UInt32 modifiers) {
    QWidget* widget = WidgetOf(window);
    if (!widget)
        return paramErr;
    const QPointF local = WidgetPointOf(window, contentPoint);
    // Qt counts wheel angles in eighths of a degree, 120 to a usual notch, and each line is sent
    // as one notch: 3 lines give 360, -2 give -240. The pixel delta is left empty, so handlers
    // have to work from the angle.
    QWheelEvent wheel(local, widget->mapToGlobal(local), QPoint(), QPoint(0, lines * 120), Qt::NoButton,
                      QtModifiersOf(modifiers), Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
    return noErr;
}
