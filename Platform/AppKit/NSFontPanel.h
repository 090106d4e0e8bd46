#pragma once
// NSFontManager and NSFontPanel: the one font panel of the process, a
// non-modal window with a family list and a size field, and the font
// manager that carries the panel's choice to its target.
//
// The panel is made on the first fontPanel(true) and lives for the process.
// Choosing a family or a size sends the manager's changeFont action (the
// stand-in of the target's changeFont: message); convertFont then gives a
// font with the panel's family and size. The panel has one accessory place,
// which holds the tab-width field ("Tab width:" and a number) while it is
// installed; pressing Return in the field (or leaving it changed) sends the
// field's action with its value.
//
// chooseFamily, chooseSize and enterTabWidth set the panel's widgets as the
// user would, so the same signals run (for scripts and tests).
// Main thread only.

#include "Graphics/NSFont.h"
#include "CoreFoundation/CFString.h"

#include <functional>
#include <memory>

class NSFontPanel;

class NSFontManager : public NSObject {
public:
    static NSFontManager* sharedFontManager();

    // The target's changeFont: (null: none).
    using Action = std::function<void(NSFontManager* sender)>;
    void setChangeFontAction(Action action) { fChangeFont = std::move(action); }
    // The panel, made when asked and absent (else null when there is none).
    NSFontPanel* fontPanel(bool create);
    // The font the panel shows.
    void setSelectedFont(NSFont* font, bool isMultiple);
    NSFont* selectedFont() const { return fSelected; }
    // The font with the panel's family and size (the font itself without a panel).
    NSFont* convertFont(NSFont* font) const;

    void SendChangeFont();

protected:
    NSFontManager() = default;
    ~NSFontManager() override;

private:
    Action fChangeFont;
    NSFont* fSelected = nullptr;  // retained
};

class NSFontPanel : public NSObject {
public:
    static bool sharedFontPanelExists();

    bool isVisible() const;
    void makeKeyAndOrderFront();
    void orderOut();

    // The family and size the panel shows.
    NSString* familyName() const;  // autoreleased
    CGFloat pointSize() const;
    void showFont(NSFont* font);

    // The tab-width accessory.
    bool hasAccessoryView() const;
    void setTabWidthAccessoryInstalled(bool installed);
    int tabWidthValue() const;
    void setTabWidthValue(int value);
    void setTabWidthEnabled(bool enabled);
    bool isTabWidthEnabled() const;
    void setTabWidthAction(std::function<void(int value)> action);

    // As the user: a family picked in the list, a size typed, a tab width entered.
    void chooseFamily(NSString* family);
    void chooseSize(CGFloat size);
    void enterTabWidth(int value);

    struct Widgets;

protected:
    NSFontPanel();
    ~NSFontPanel() override;

private:
    friend class NSFontManager;
    std::unique_ptr<Widgets> fWidgets;
};
