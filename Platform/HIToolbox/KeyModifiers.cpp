/*
 * Asks the toolkit which modifier keys are held at the moment of the call and answers 0 while
 * there is no application object.
 */
#include "HIToolbox/KeyModifiers.h"

#include "HIToolbox/Events.h"

#include <QGuiApplication>

UInt32 GetCurrentEventKeyModifiers() {
    if (!qGuiApp)
        return 0;
    const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
    UInt32 bits = 0;
    if (held & Qt::ControlModifier)
        bits |= cmdKey;
    if (held & Qt::ShiftModifier)
        bits |= shiftKey;
    if (held & Qt::AltModifier)
        bits |= optionKey;
    if (held & Qt::MetaModifier)
        bits |= controlKey;
    return bits;
}
