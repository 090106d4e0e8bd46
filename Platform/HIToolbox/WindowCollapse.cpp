/*
 * Collapses windows by way of the toolkit's minimised state, which is also where the collapsed
 * state is read from, so no copy of it is kept here; it also makes shapes from window bounds.
 */
#include "HIToolbox/WindowCollapse.h"

#include "HIToolbox/MacWindowInternal.h"

#include <QWidget>

Boolean IsWindowCollapsable(WindowRef window) {
    MacWindow* w = MacWindowOf(window);
    return w && (w->attributes & kWindowCollapseBoxAttribute) != 0;
}

Boolean IsWindowCollapsed(WindowRef window) {
    MacWindow* w = MacWindowOf(window);
    return w && w->widget && (w->widget->windowState() & Qt::WindowMinimized) != 0;
}

OSStatus CollapseWindow(WindowRef window, Boolean collapse) {
    MacWindow* w = MacWindowOf(window);
    if (!w || !w->widget)
        return errInvalidWindowRef;
    if (!(w->attributes & kWindowCollapseBoxAttribute))
        return paramErr;
    Qt::WindowStates state = w->widget->windowState();
    // Only the minimised flag changes, so a maximised window keeps that state through collapsing
    // and expanding.
    w->widget->setWindowState(collapse ? (state | Qt::WindowMinimized) : (state & ~Qt::WindowMinimized));
    return noErr;
}

Boolean IsWindowLatentVisible(WindowRef window, WindowLatentVisibility* outFlags) {
    (void)window;
    if (outFlags)
        *outFlags = 0;
    return false;
}

OSStatus HIWindowCopyShape(WindowRef window, WindowRegionCode region, HICoordinateSpace space, HIShapeRef* outShape) {
    if (!outShape)
        return paramErr;
    *outShape = nullptr;
    // The output is already null here, so a caller never sees a stale shape when the bounds fail.
    HIRect bounds;
    if (OSStatus status = HIWindowGetBounds(window, region, space, &bounds); status != noErr)
        return status;
    *outShape = HIShapeCreateWithRect(&bounds);
    return *outShape ? noErr : memFullErr;
}
