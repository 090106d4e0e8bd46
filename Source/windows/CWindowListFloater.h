#pragma once
// CWindowListFloater: the scriptable window of the windows palette, the
// library side of XQWindowListPanelController. Its class is 'FWin', its
// saved position is kept under 'Wlst', and showing it shows the panel.
//
// One floater exists at a time: a process-wide pointer names it from its
// creation (by the 'Wlst' factory) until it is destroyed. The floater holds
// its controller; closing the panel closes the floater. Main thread only.

#include "windows/CWindow.h"

class XQWindowListPanelController;

class CWindowListFloater : public CWindow {
public:
    explicit CWindowListFloater(NSObject* controller);
    ~CWindowListFloater() override;

    // The floater that exists now (not retained), or null.
    static CWindowListFloater* Current();

    // The palette's controller (held by the floater).
    XQWindowListPanelController* controller() const;

    OSType GetClass() const override { return 'FWin'; }
    OSType GetPositionKey() override { return 'Wlst'; }
    void Show() override;
    // The panel's maximum size while zooming to the maximum, else its minimum.
    SInt16 GetZoomedWidth() const override;
    using CWindow::GetZoomedHeight;
    short GetZoomedHeight() override;
};

// The existing floater, else a new palette's (its window loaded); retained
// (+1), null when no palette could be made. The application answers it for
// its property 'Wlst'.
CWindowListFloater* GetWindowListFloater();

// The factory of the window kind 'Wlst': a new floater for the controller
// (registered at start-up with MAEWindowManager::RegisterWindowClass).
SmartPtr<CWindow> CreateWindowListFloater(NSObject* controller);
