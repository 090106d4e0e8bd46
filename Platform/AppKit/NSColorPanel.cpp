/*
 * Wraps one QColorDialog as the shared colour panel: the dialog holds the colour and the
 * visibility, the panel holds the target, action and level. A change in the dialog comes in
 * through the currentColorChanged connection and goes on to the action, unless fSettingColor marks
 * it as caused by setColor.
 */
#include "AppKit/NSColorPanel.h"

#include <QColorDialog>

#include <algorithm>

namespace {
NSColorPanel* gShared = nullptr;
}

NSColorPanel* NSColorPanel::sharedColorPanel() {
    if (!gShared) {
        gShared = new NSColorPanel;
        gShared->makeImmortal();
    }
    return gShared;
}

bool NSColorPanel::sharedColorPanelExists() { return gShared != nullptr; }

NSColorPanel::NSColorPanel() : fDialog(new QColorDialog(Qt::white)) {
    fDialog->setOptions(QColorDialog::NoButtons | QColorDialog::DontUseNativeDialog);
    fDialog->setModal(false);
    fDialog->setWindowTitle(QStringLiteral("Colors"));
    setLevel(fLevel);
    QObject::connect(fDialog, &QColorDialog::currentColorChanged, [this](const QColor&) { ColorChangedByUser(); });
}

NSColorPanel::~NSColorPanel() { delete fDialog; }

// Needs both a target and an action; the flag drops the signal the dialog emits while setColor is
// running.
void NSColorPanel::ColorChangedByUser() {
    if (!fSettingColor && fTarget && fAction)
        fAction(fTarget, this);
}

bool NSColorPanel::showsAlpha() const { return fDialog->testOption(QColorDialog::ShowAlphaChannel); }

void NSColorPanel::setShowsAlpha(bool shows) { fDialog->setOption(QColorDialog::ShowAlphaChannel, shows); }

NSColor* NSColorPanel::color() const {
    const QColor c = fDialog->currentColor();
    return NSColor::colorWithCalibratedRed(CGFloat(c.redF()), CGFloat(c.greenF()), CGFloat(c.blueF()),
                                           CGFloat(c.alphaF()));
}

void NSColorPanel::setColor(const NSColor* color) {
    if (!color)
        return;
    CGFloat r, g, b, a;
    color->getRed(&r, &g, &b, &a);
    fSettingColor = true;
    // Out-of-range components are clamped, so 1.2 becomes 1 and -0.1 becomes 0.
    const auto unit = [](CGFloat c) { return float(std::clamp<CGFloat>(c, 0, 1)); };
    fDialog->setCurrentColor(QColor::fromRgbF(unit(r), unit(g), unit(b), unit(a)));
    fSettingColor = false;
}

// setColor silences the dialog's own signal, so this explicit call sends the action once, even
// when the colour equals the current one.
void NSColorPanel::chooseColor(const NSColor* color) {
    setColor(color);
    ColorChangedByUser();
}

void NSColorPanel::setLevel(NSWindowLevel level) {
    fLevel = level;
    // Read before the flag changes; afterwards it would be false and the panel would stay hidden.
    const bool visible = fDialog->isVisible();
    fDialog->setWindowFlag(Qt::WindowStaysOnTopHint, level > NSNormalWindowLevel);
    if (visible)
        fDialog->show();  // changing the flags hides a shown window
}

bool NSColorPanel::isVisible() const { return fDialog->isVisible(); }

void NSColorPanel::orderFront(NSObject*) {
    fDialog->show();
    fDialog->raise();
}

void NSColorPanel::orderOut(NSObject*) { fDialog->hide(); }
