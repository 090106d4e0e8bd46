#pragma once
// MAEWindowManager: the scriptable window manager, the one object windows tell
// about their lives. Windows call its hooks when they open, close, change and
// gain or lose key or main status; the base does nothing with them. There is
// one per process; its constructor publishes it.

#include "CoreFoundation/CFBase.h"

class CWindow;

class MAEWindowManager {
public:
    MAEWindowManager();
    virtual ~MAEWindowManager();
    MAEWindowManager(const MAEWindowManager&) = delete;
    MAEWindowManager& operator=(const MAEWindowManager&) = delete;
    // The process's manager, or null.
    static MAEWindowManager* Get();

    virtual bool Reserved1() { return false; }
    virtual bool Reserved2() { return false; }
    virtual void WindowAdded(CWindow*) {}
    virtual void WindowRemoved(CWindow*) {}
    virtual void WindowListChanged() {}
    virtual void WindowChanged(CWindow*) {}
    virtual void WindowChanged2(CWindow*) {}
    virtual void WindowActivated(CWindow*) {}
    virtual void WindowDeactivated(CWindow*) {}
    virtual void WindowActivatedByKey(CWindow*) {}
    virtual void WindowDeactivatedByKey(CWindow*) {}
    virtual void UpdateWindowMenu() {}
};
