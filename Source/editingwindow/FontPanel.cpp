// The font-panel bridge, the tab-width controller and the panel functions.

#include "editingwindow/FontPanel.h"

#include "AppKit/NSFontPanel.h"
#include "Dispatch/Dispatch.h"
#include "editingwindow/CFontPanelEventTarget.h"

namespace {

// Tests for the panel first and passes false, so a mere question does not create it.
NSFontPanel* ExistingPanel() {
    return NSFontPanel::sharedFontPanelExists() ? NSFontManager::sharedFontManager()->fontPanel(false) : nullptr;
}

// The bridge's changeFont: the target is looked up when the block runs.
void BridgeChangeFont(NSFontManager* sender) {
    // The font is converted inside the block too, so the target gets the selection as it stands
    // when the block runs.
    dispatch_async(dispatch_get_main_queue(), [sender] {
        CFontPanelEventTarget* target = GetFontPanelEventTarget();
        if (target)
            target->ChangeFont(sender->convertFont(sender->selectedFont()));
    });
}

}  // namespace

void InitFontPanelBridge() {
    // The initializer of a static local runs once, so repeated calls leave the installed action
    // alone.
    static const bool installed = [] {
        NSFontManager::sharedFontManager()->setChangeFontAction(&BridgeChangeFont);
        return true;
    }();
    (void)installed;
}

bool IsFontPanelVisible() {
    NSFontPanel* panel = ExistingPanel();
    return panel && panel->isVisible();
}

bool ShowFontPanel(bool show, bool withTabWidth) {
    // Showing comes before the accessory work because the controller acts only on an existing
    // panel, and fontPanel(true) is what creates it. A panel already in the wanted state is not
    // touched, so a visible one is not brought forward again.
    if (IsFontPanelVisible() != show) {
        if (show)
            NSFontManager::sharedFontManager()->fontPanel(true)->makeKeyAndOrderFront();
        else if (NSFontPanel* panel = ExistingPanel())
            panel->orderOut();
    }
    if (withTabWidth)
        FontPanelTabWidthViewController::sharedController()->installAccessoryView();
    else
        FontPanelTabWidthViewController::sharedController()->removeAccessoryView();
    return IsFontPanelVisible();
}

void ShowFontPanelTabWidthControls(bool show) {
    FontPanelTabWidthViewController* controller = FontPanelTabWidthViewController::sharedController();
    if (show) {
        controller->installAccessoryView();
        controller->setTabWidthControlsEnabled(true);
    } else {
        controller->removeAccessoryView();
    }
}

void SetFontPanelTabWidth(int width) { FontPanelTabWidthViewController::sharedController()->setTabWidthValue(width); }

// --- FontPanelTabWidthViewController ------------------------------------------------------

FontPanelTabWidthViewController* FontPanelTabWidthViewController::sharedController() {
    // Never deleted, because the panel's action captures this pointer. ConnectField runs on each
    // access since the panel may not have existed at the earlier ones.
    static FontPanelTabWidthViewController* shared = new FontPanelTabWidthViewController();
    shared->ConnectField();
    return shared;
}

void FontPanelTabWidthViewController::ConnectField() {
    NSFontPanel* panel = ExistingPanel();
    // fConnected stays false while there is no panel, so a later access tries again; once set, the
    // action is not installed twice.
    if (fConnected || !panel)
        return;
    panel->setTabWidthAction([this](int value) { tabWidthValueChanged(value); });
    fConnected = true;
}

bool FontPanelTabWidthViewController::hasAccessoryView() const {
    NSFontPanel* panel = ExistingPanel();
    return panel && panel->hasAccessoryView();
}

void FontPanelTabWidthViewController::installAccessoryView() {
    if (NSFontPanel* panel = ExistingPanel(); panel && !panel->hasAccessoryView())
        panel->setTabWidthAccessoryInstalled(true);
}

void FontPanelTabWidthViewController::removeAccessoryView() {
    if (NSFontPanel* panel = ExistingPanel(); panel && panel->hasAccessoryView())
        panel->setTabWidthAccessoryInstalled(false);
}

int FontPanelTabWidthViewController::tabWidthValue() const {
    NSFontPanel* panel = ExistingPanel();
    // 0 means that there is no panel, not a width of zero.
    return panel ? panel->tabWidthValue() : 0;
}

void FontPanelTabWidthViewController::setTabWidthValue(int value) {
    // A width set while the field is not installed is dropped, not remembered, so the field must
    // be installed first.
    if (NSFontPanel* panel = ExistingPanel(); panel && panel->hasAccessoryView())
        panel->setTabWidthValue(value);
}

void FontPanelTabWidthViewController::setTabWidthControlsEnabled(bool enabled) {
    if (NSFontPanel* panel = ExistingPanel())
        panel->setTabWidthEnabled(enabled);
}

void FontPanelTabWidthViewController::tabWidthValueChanged(int value) {
    // Unlike the font change, this reaches the target at once, within the panel's action.
    if (CFontPanelEventTarget* target = GetFontPanelEventTarget())
        target->ChangeTabWidth(value);
}
