#pragma once
// The font panel as the application uses it: the bridge that hands the
// panel's font choice to the current target (CFontPanelEventTarget.h), the
// tab-width accessory's controller, and the functions that show, hide and
// ask the panel.
//
// The bridge defers: the panel's change-font action only queues a block on
// the main queue, which looks the current target up when it runs, so the
// target applies the font after the panel's action has returned (and a
// target gone meanwhile gets nothing).
//
// Life: the bridge is installed once per process (InitFontPanelBridge, at
// start-up); the controller is made once on first use. Main thread only.

// Once per process: the font manager's change-font action goes to the bridge.
void InitFontPanelBridge();
// Whether the panel exists and is visible (asking does not make it).
bool IsFontPanelVisible();
// Shows or hides the panel, then installs or removes the tab-width field;
// whether the panel is visible now.
bool ShowFontPanel(bool show, bool withTabWidth);
// true: the field is installed and enabled; false: it is removed.
void ShowFontPanelTabWidthControls(bool show);
void SetFontPanelTabWidth(int width);

// The tab-width accessory of the panel.
class FontPanelTabWidthViewController {
public:
    static FontPanelTabWidthViewController* sharedController();

    // Each answers false or does nothing while no panel exists.
    bool hasAccessoryView() const;
    void installAccessoryView();
    void removeAccessoryView();
    int tabWidthValue() const;
    // Only while the field is installed.
    void setTabWidthValue(int value);
    void setTabWidthControlsEnabled(bool enabled);
    // The field's action: the current target's ChangeTabWidth (nothing without one).
    void tabWidthValueChanged(int value);

private:
    FontPanelTabWidthViewController() = default;
    void ConnectField();
    bool fConnected = false;
};
