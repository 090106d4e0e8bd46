// App-modal loops: nested loops that run while a window is modal.

#include "HIToolbox/MacWindows.h"

#include "HIToolbox/MacWindowInternal.h"
#include "CoreFoundation/ModalAnswers.h"

#include <QEventLoop>

#include <vector>

// ---------------------------------------------------------------------------
// Modal loops

namespace {
// Innermost last: each run pushes its window before its loop starts and takes it out once the loop
// returns.
std::vector<MacWindow*> gModalWindows;
}

MacWindow* CurrentModalWindow() { return gModalWindows.empty() ? nullptr : gModalWindows.back(); }

OSStatus RunAppModalLoopForWindow(WindowRef window) {
    MacWindow* w = MacWindowOf(window);
    if (!w)
        return errInvalidWindowRef;
    if (w->modalLoop)
        return paramErr;
    if (ModalQuestionsEnded())
        return userCanceledErr;
    QEventLoop loop;
    w->modalLoop = &loop;
    gModalWindows.push_back(w);
    // Held through the nested loop, so that a handler releasing the window there cannot free the
    // record that the lines after the loop still use.
    w->retain();
    {
        StQueueDispatchResumed dispatching;
        StModalSession session([&loop] { loop.exit(0); });
        loop.exec();
    }
    std::erase(gModalWindows, w);
    w->modalLoop = nullptr;
    w->release();
    return ModalQuestionsEnded() ? OSStatus(userCanceledErr) : OSStatus(noErr);
}

OSStatus QuitAppModalLoopForWindow(WindowRef window) {
    MacWindow* w = MacWindowOf(window);
    if (!w)
        return errInvalidWindowRef;
    if (!w->modalLoop)
        return paramErr;
    // Only marks the loop to end; RunAppModalLoopForWindow clears the window's modal state once
    // control is back in it, after any loop nested inside has returned.
    w->modalLoop->exit(0);
    return noErr;
}
