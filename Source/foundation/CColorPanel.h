#pragma once
// The shared colour panel for the library's objects. One CColorPanel per
// process (made by GetColorPanel, kept for the process) owns the Cocoa
// bridge that is the panel's target, and forwards every colour change to the
// CColorPanelTarget that currently owns the panel (a window or a view). A
// target that is destroyed detaches itself, so the panel never calls a dead
// target. Changes are ignored while a modal dialog or sheet runs (the
// application installs that test). Every call into the Cocoa panel catches
// Cocoa exceptions and hands them to HandleUncaughtException. Main thread only.

#include "AppKit/NSColorPanel.h"

class CColorPanel;
class ColorPanelBridge;

class CColorPanelTarget {
public:
    CColorPanelTarget() = default;
    CColorPanelTarget(const CColorPanelTarget&) = delete;
    CColorPanelTarget& operator=(const CColorPanelTarget&) = delete;
    // Detaches the target: the panel's target becomes null when it is this one.
    virtual ~CColorPanelTarget();
    // The panel's colour changed (default: nothing).
    virtual void ColorChanged(CColorPanel* panel);
    // The panel should stand at the modal-panel level (default false).
    virtual bool WantsFloatingPanel(CColorPanel* panel);
};

class CColorPanel {
public:
    static CColorPanel* GetColorPanel();

    // Orders the shared panel front, then makes the current target its own again.
    void Show();
    void Hide();
    bool IsVisible() const;
    // Stores the target; with a target and the shared panel there, the bridge
    // becomes the panel's target and the floating setting the target's wish.
    void SetTarget(CColorPanelTarget* target);
    CColorPanelTarget* GetTarget() const { return fTarget; }
    void ClearTargetIf(CColorPanelTarget* target);
    bool IsContinuous() const;
    void SetContinuous(bool continuous);
    bool ShowsAlpha() const;
    void SetShowsAlpha(bool shows);
    // Floating raises the panel to the modal-panel level, else the floating-window level.
    bool IsFloating() const { return fFloating; }
    void SetFloating(bool floating);
    // The shared panel's colour (autoreleased), nil without the panel.
    NSColor* GetColor() const;

    // Called by the bridge: forwards to the target unless a modal state runs.
    void PanelColorChanged();

    // The application's test for a running modal dialog or sheet.
    using ModalStateTest = bool (*)();
    static void SetModalStateTest(ModalStateTest test);

    virtual ~CColorPanel();

private:
    CColorPanel();

    ColorPanelBridge* fBridge;  // owned (retained)
    CColorPanelTarget* fTarget = nullptr;
    bool fFloating = false;
};

// The Cocoa object the shared panel sends colorChanged: to.
class ColorPanelBridge : public NSObject {
public:
    explicit ColorPanelBridge(CColorPanel* panel) : fPanel(panel) {}  // initWithColorPanel: (+1)
    const char* className() const override { return "ColorPanelBridge"; }
    void colorChanged(NSObject* sender);
    // The panel's action: colorChanged: of the target.
    static void colorChangedAction(NSObject* target, NSColorPanel* sender);

private:
    CColorPanel* fPanel;  // not retained
};
