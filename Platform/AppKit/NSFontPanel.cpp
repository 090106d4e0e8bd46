// The font panel over Qt widgets: a tool window with a font list, a size
// field and the tab-width accessory below them.

#include "AppKit/NSFontPanel.h"

#include <QFontComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>
#include <QDoubleSpinBox>
#include <QVBoxLayout>
#include <QWidget>

namespace {

NSFontPanel* gSharedPanel = nullptr;  // made once, kept for the process

// The created string carries one reference, which goes to the autorelease pool, so callers must
// not release the result. It is null when no string could be made from the bytes.
NSString* AutoreleasedString(const std::string& utf8) {
    CFStringRef string = CFStringCreateWithCString(nullptr, utf8.c_str(), kCFStringEncodingUTF8);
    return string ? static_cast<NSString*>(const_cast<NSObject*>(string->autorelease())) : nullptr;
}

}  // namespace

// Only the window is held by value. The other widgets are plain pointers because the layouts make
// them children of the window, and Qt deletes them with it; deleting one here would free it twice.
struct NSFontPanel::Widgets {
    QWidget window;
    QFontComboBox* family = nullptr;
    QDoubleSpinBox* size = nullptr;
    QWidget* accessory = nullptr;
    QSpinBox* tabWidth = nullptr;
    std::function<void(int)> tabWidthAction;
    bool showing = false;  // set while the panel shows a font: no action then
};

// --- NSFontManager ------------------------------------------------------------------

NSFontManager* NSFontManager::sharedFontManager() {
    static NSFontManager* shared = [] {
        auto* manager = new NSFontManager();
        manager->makeImmortal();
        return manager;
    }();
    return shared;
}

NSFontManager::~NSFontManager() {
    if (fSelected)
        fSelected->release();
}

// The panel starts with the font selected so far, because setSelectedFont passes a font on only to
// a panel that already exists.
NSFontPanel* NSFontManager::fontPanel(bool create) {
    if (!gSharedPanel && create) {
        gSharedPanel = new NSFontPanel();
        gSharedPanel->makeImmortal();
        if (fSelected)
            gSharedPanel->showFont(fSelected);
    }
    return gSharedPanel;
}

void NSFontManager::setSelectedFont(NSFont* font, bool) {
    // Retained before the old one is released: when the same font is set again, releasing first
    // could destroy it.
    if (font)
        font->retain();
    if (fSelected)
        fSelected->release();
    fSelected = font;
    // A null font clears the selection but leaves the panel showing its last font.
    if (gSharedPanel && font)
        gSharedPanel->showFont(font);
}

// Family and size both come from the panel; the argument is only the fallback when there is no
// panel or no such font can be made.
NSFont* NSFontManager::convertFont(NSFont* font) const {
    if (!gSharedPanel || !font)
        return font;
    NSFont* converted = NSFont::fontWithName(gSharedPanel->familyName(), gSharedPanel->pointSize());
    return converted ? converted : font;
}

// Runs from the panel's widget signals. The manager passes itself as the sender, so the action can
// call convertFont on it.
void NSFontManager::SendChangeFont() {
    if (fChangeFont)
        fChangeFont(this);
}

// --- NSFontPanel ----------------------------------------------------------------------

bool NSFontPanel::sharedFontPanelExists() { return gSharedPanel != nullptr; }

NSFontPanel::NSFontPanel() : fWidgets(std::make_unique<Widgets>()) {
    Widgets& w = *fWidgets;
    w.window.setWindowFlags(Qt::Tool);
    w.window.setWindowTitle(QStringLiteral("Fonts"));
    auto* layout = new QVBoxLayout(&w.window);
    auto* form = new QFormLayout();
    w.family = new QFontComboBox();
    w.size = new QDoubleSpinBox();
    // The field clamps and rounds what it is given, so pointSize stays within 1 to 288 with one
    // decimal: 500 becomes 288.
    w.size->setRange(1, 288);
    w.size->setDecimals(1);
    form->addRow(QStringLiteral("Family:"), w.family);
    form->addRow(QStringLiteral("Size:"), w.size);
    layout->addLayout(form);
    w.accessory = new QWidget();
    auto* accessoryForm = new QFormLayout(w.accessory);
    accessoryForm->setContentsMargins(0, 0, 0, 0);
    w.tabWidth = new QSpinBox();
    w.tabWidth->setRange(-99, 999);
    accessoryForm->addRow(QStringLiteral("Tab width:"), w.tabWidth);
    layout->addWidget(w.accessory);
    // Hidden explicitly, since isVisibleTo counts a child as visible until it is hidden, even
    // before its window is shown. hasAccessoryView relies on this.
    w.accessory->hide();
    const auto changed = [this] {
        // showFont changes the family through the same combo box, whose signal also fires for
        // changes made in code; without this test, showing a font would send the action back to
        // the target.
        if (!fWidgets->showing)
            NSFontManager::sharedFontManager()->SendChangeFont();
    };
    QObject::connect(w.family, &QFontComboBox::currentFontChanged, changed);
    QObject::connect(w.size, &QDoubleSpinBox::editingFinished, changed);
    // The action runs only while the accessory is installed; being relative to the window, the
    // test does not depend on the window itself being on screen.
    QObject::connect(w.tabWidth, &QSpinBox::editingFinished, [this] {
        if (fWidgets->tabWidthAction && fWidgets->accessory->isVisibleTo(&fWidgets->window))
            fWidgets->tabWidthAction(fWidgets->tabWidth->value());
    });
}

NSFontPanel::~NSFontPanel() = default;

bool NSFontPanel::isVisible() const { return fWidgets->window.isVisible(); }
void NSFontPanel::makeKeyAndOrderFront() {
    fWidgets->window.show();
    fWidgets->window.raise();
}
void NSFontPanel::orderOut() { fWidgets->window.hide(); }

NSString* NSFontPanel::familyName() const { return AutoreleasedString(fWidgets->family->currentFont().family().toStdString()); }
CGFloat NSFontPanel::pointSize() const { return fWidgets->size->value(); }

// The signals run inside these setters, so the flag must be up before the first and down after the
// last.
void NSFontPanel::showFont(NSFont* font) {
    fWidgets->showing = true;
    fWidgets->family->setCurrentFont(QFont(QString::fromStdString(CFStringGetUTF8(font->familyName()))));
    fWidgets->size->setValue(font->pointSize());
    fWidgets->showing = false;
}

bool NSFontPanel::hasAccessoryView() const { return fWidgets->accessory->isVisibleTo(&fWidgets->window); }
void NSFontPanel::setTabWidthAccessoryInstalled(bool installed) { fWidgets->accessory->setVisible(installed); }
int NSFontPanel::tabWidthValue() const { return fWidgets->tabWidth->value(); }
void NSFontPanel::setTabWidthValue(int value) { fWidgets->tabWidth->setValue(value); }
void NSFontPanel::setTabWidthEnabled(bool enabled) { fWidgets->tabWidth->setEnabled(enabled); }
bool NSFontPanel::isTabWidthEnabled() const { return fWidgets->tabWidth->isEnabled(); }
void NSFontPanel::setTabWidthAction(std::function<void(int)> action) { fWidgets->tabWidthAction = std::move(action); }

// No signal is emitted by hand here: the combo box reports the change itself.
void NSFontPanel::chooseFamily(NSString* family) {
    fWidgets->family->setCurrentFont(QFont(QString::fromStdString(CFStringGetUTF8(family))));
}

// setValue does not emit editingFinished, so it is emitted here, after the value is in place for
// the handler to read.
void NSFontPanel::chooseSize(CGFloat size) {
    fWidgets->size->setValue(size);
    emit fWidgets->size->editingFinished();
}

// The value is clamped to the field's range before the action sees it: 1000 arrives as 999.
void NSFontPanel::enterTabWidth(int value) {
    fWidgets->tabWidth->setValue(value);
    emit fWidgets->tabWidth->editingFinished();
}
