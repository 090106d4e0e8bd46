#include "foundation/CColorPanel.h"

#include "CoreFoundation/NSException.h"
#include "foundation/UncaughtException.h"

namespace {

CColorPanel* gColorPanel = nullptr;
CColorPanel::ModalStateTest gModalStateTest = nullptr;

// Runs a call into the Cocoa panel; a Cocoa exception goes to the uncaught-exception handler.
template <class Call> void CallingPanel(Call&& call) {
    try {
        call();
    } catch (NSException* exception) {
        HandleUncaughtException(exception);
    }
}

NSColorPanel* ExistingPanel() {
    return NSColorPanel::sharedColorPanelExists() ? NSColorPanel::sharedColorPanel() : nullptr;
}

}  // namespace

CColorPanelTarget::~CColorPanelTarget() {
    if (gColorPanel)
        gColorPanel->ClearTargetIf(this);
}

void CColorPanelTarget::ColorChanged(CColorPanel*) {}

bool CColorPanelTarget::WantsFloatingPanel(CColorPanel*) { return false; }

CColorPanel* CColorPanel::GetColorPanel() {
    if (!gColorPanel)
        gColorPanel = new CColorPanel;
    return gColorPanel;
}

void CColorPanel::SetModalStateTest(ModalStateTest test) { gModalStateTest = test; }

CColorPanel::CColorPanel() : fBridge(new ColorPanelBridge(this)) {}

CColorPanel::~CColorPanel() {
    fBridge->release();
    if (gColorPanel == this)
        gColorPanel = nullptr;
}

void CColorPanel::Show() {
    CallingPanel([] { NSColorPanel::sharedColorPanel()->orderFront(nullptr); });
    SetTarget(fTarget);
}

void CColorPanel::Hide() {
    CallingPanel([] {
        if (NSColorPanel* panel = ExistingPanel())
            panel->orderOut(nullptr);
    });
}

bool CColorPanel::IsVisible() const {
    bool visible = false;
    CallingPanel([&] {
        NSColorPanel* panel = ExistingPanel();
        visible = panel && panel->isVisible();
    });
    return visible;
}

void CColorPanel::SetTarget(CColorPanelTarget* target) {
    fTarget = target;
    NSColorPanel* panel = ExistingPanel();
    if (!target || !panel)
        return;
    CallingPanel([&] {
        panel->setTarget(fBridge);
        panel->setAction(ColorPanelBridge::colorChangedAction);
    });
    SetFloating(target->WantsFloatingPanel(this));
}

void CColorPanel::ClearTargetIf(CColorPanelTarget* target) {
    if (fTarget == target)
        fTarget = nullptr;
}

bool CColorPanel::IsContinuous() const {
    bool continuous = false;
    CallingPanel([&] { continuous = NSColorPanel::sharedColorPanel()->isContinuous(); });
    return continuous;
}

void CColorPanel::SetContinuous(bool continuous) {
    CallingPanel([&] { NSColorPanel::sharedColorPanel()->setContinuous(continuous); });
}

bool CColorPanel::ShowsAlpha() const {
    bool shows = false;
    CallingPanel([&] { shows = NSColorPanel::sharedColorPanel()->showsAlpha(); });
    return shows;
}

void CColorPanel::SetShowsAlpha(bool shows) {
    CallingPanel([&] { NSColorPanel::sharedColorPanel()->setShowsAlpha(shows); });
}

void CColorPanel::SetFloating(bool floating) {
    if (floating == fFloating)
        return;
    fFloating = floating;
    CallingPanel([&] {
        NSColorPanel::sharedColorPanel()->setLevel(floating ? NSModalPanelWindowLevel : NSFloatingWindowLevel);
    });
}

NSColor* CColorPanel::GetColor() const {
    NSColor* color = nullptr;
    CallingPanel([&] { color = NSColorPanel::sharedColorPanel()->color(); });
    return color;
}

void CColorPanel::PanelColorChanged() {
    if (gModalStateTest && gModalStateTest())
        return;
    if (fTarget)
        fTarget->ColorChanged(this);
}

void ColorPanelBridge::colorChanged(NSObject*) {
    if (fPanel)
        fPanel->PanelColorChanged();
}

void ColorPanelBridge::colorChangedAction(NSObject* target, NSColorPanel* sender) {
    if (auto* bridge = dynamic_cast<ColorPanelBridge*>(target))
        bridge->colorChanged(sender);
}
