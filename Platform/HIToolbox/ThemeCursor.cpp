/*
 * Maps a theme cursor to a toolkit shape and shows it as the application's override cursor,
 * remembering the last accepted value in gCurrent; a cursor without a shape changes nothing.
 */
#include "HIToolbox/ThemeCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace {

ThemeCursor gCurrent = kThemeArrowCursor;

bool ShapeOf(ThemeCursor cursor, Qt::CursorShape* shape) {
    switch (cursor) {
    case kThemeArrowCursor:
        *shape = Qt::ArrowCursor;
        return true;
    case kThemeCopyArrowCursor:
        *shape = Qt::DragCopyCursor;
        return true;
    case kThemeIBeamCursor:
        *shape = Qt::IBeamCursor;
        return true;
    case kThemeResizeLeftRightCursor:
        *shape = Qt::SizeHorCursor;
        return true;
    case kThemeResizeUpDownCursor:
        *shape = Qt::SizeVerCursor;
        return true;
    default:
        return false;
    }
}

}  // namespace

OSStatus SetThemeCursor(ThemeCursor cursor) {
    Qt::CursorShape shape;
    if (!ShapeOf(cursor, &shape))
        return themeBadCursorIndexErr;
    gCurrent = cursor;
    // Without a GUI application the cursor is only recorded, and GetCurrentThemeCursor still
    // reports it.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return noErr;
    // Override cursors form a stack, so an existing one is replaced rather than covered by another
    // entry on every call.
    if (QGuiApplication::overrideCursor())
        QGuiApplication::changeOverrideCursor(QCursor(shape));
    else
        QGuiApplication::setOverrideCursor(QCursor(shape));
    return noErr;
}

ThemeCursor GetCurrentThemeCursor() { return gCurrent; }
