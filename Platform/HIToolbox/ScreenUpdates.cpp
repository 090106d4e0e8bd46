/*
 * Counts nested disable calls and switches the top-level widgets' updates off at the first and on
 * again at the last; the list of widgets lives between those two.
 */
#include "HIToolbox/ScreenUpdates.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace {

int gDepth = 0;
// The windows whose updates were switched off, to switch them on again.
std::vector<QPointer<QWidget>> gFrozen;

}  // namespace

OSStatus DisableScreenUpdates() {
    if (gDepth++ == 0 && QApplication::instance()) {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            // A window whose updates are off already stays out of the list, so the last enable
            // leaves it off.
            if (window->updatesEnabled()) {
                window->setUpdatesEnabled(false);
                gFrozen.emplace_back(window);
            }
        }
    }
    return noErr;
}

OSStatus EnableScreenUpdates() {
    if (gDepth == 0)
        return paramErr;
    if (--gDepth == 0) {
        for (const QPointer<QWidget>& window : gFrozen)
            if (window)
                window->setUpdatesEnabled(true);
        gFrozen.clear();
    }
    return noErr;
}

int _ScreenUpdatesDisabledDepth() { return gDepth; }
