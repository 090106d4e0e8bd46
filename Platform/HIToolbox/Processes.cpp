/*
 * Brings this process forward by raising its toolkit widgets. The calls that take a serial number
 * accept just the fixed one that GetCurrentProcess hands out, then pass to one helper that walks
 * the window order. Activation goes to the first shown window that does not float.
 */
#include "HIToolbox/Processes.h"

#include "HIToolbox/MacWindowInternal.h"

#include <QGuiApplication>
#include <QWidget>

namespace {
bool IsCurrentProcess(const ProcessSerialNumber& psn) {
    return psn.highLongOfPSN == 0 && psn.lowLongOfPSN == kCurrentProcess;
}

bool DisplayOrdersWindows() { return QGuiApplication::platformName() != QLatin1String("offscreen"); }

bool IsShown(const MacWindow* window) { return window->visible && window->widget; }

void RaiseWindows(bool frontWindowOnly) {
    const std::vector<MacWindow*>& order = WindowOrder();
    MacWindow* front = nullptr;
    for (MacWindow* window : order) {
        if (IsShown(window) && !window->IsFloating()) {
            front = window;
            break;
        }
    }
    if (!DisplayOrdersWindows())
        return;
    if (!frontWindowOnly) {
        // raise() puts a widget on top, so walking from the back of the order keeps the stacking:
        // for A, B, C the calls are C, B, A.
        for (auto each = order.rbegin(); each != order.rend(); ++each) {
            if (IsShown(*each))
                (*each)->widget->raise();
        }
    }
    if (front) {
        front->widget->raise();
        front->widget->activateWindow();
    }
}
}  // namespace

OSErr GetCurrentProcess(ProcessSerialNumber* outPSN) {
    if (!outPSN)
        return paramErr;
    *outPSN = {0, kCurrentProcess};
    return noErr;
}

OSErr SetFrontProcess(const ProcessSerialNumber* psn) { return SetFrontProcessWithOptions(psn, 0); }

OSErr SetFrontProcessWithOptions(const ProcessSerialNumber* psn, OptionBits options) {
    if (!psn)
        return paramErr;
    if (!IsCurrentProcess(*psn))
        return procNotFound;
    RaiseWindows((options & kSetFrontProcessFrontWindowOnly) != 0);
    return noErr;
}
