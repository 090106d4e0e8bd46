#include "HIToolbox/KeyPressSimulation.h"

#include "HIToolbox/Events.h"
#include "HIToolbox/MacWindowInternal.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

OSStatus HIWindowSimulateKeyPress(WindowRef window, char16_t character, UInt32 modifiers) {
    MacWindow* w = MacWindowOf(window);
    if (!w || !w->widget)
        return errInvalidWindowRef;
    int key = 0;
    if (character >= u'a' && character <= u'z')
        key = Qt::Key_A + (character - u'a');
    else if (character >= u'A' && character <= u'Z') {
        key = Qt::Key_A + (character - u'A');
        modifiers |= shiftKey;
    } else if (character >= u'0' && character <= u'9')
        key = Qt::Key_0 + (character - u'0');
    else
        return paramErr;
    Qt::KeyboardModifiers flags;
    if (modifiers & cmdKey)
        flags |= Qt::ControlModifier;
    if (modifiers & shiftKey)
        flags |= Qt::ShiftModifier;
    if (modifiers & optionKey)
        flags |= Qt::AltModifier;
    if (modifiers & controlKey)
        flags |= Qt::MetaModifier;
    const QString text = QString(QChar(character));
    QKeyEvent press(QEvent::KeyPress, key, flags, text);
    QKeyEvent release(QEvent::KeyRelease, key, flags, text);
    QCoreApplication::sendEvent(w->widget, &press);
    QCoreApplication::sendEvent(w->widget, &release);
    return noErr;
}
