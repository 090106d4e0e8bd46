#pragma once
// NSColorPanel: the one shared colour panel, a non-modal colour dialog of the
// toolkit without buttons. Its colour goes to the target through the action
// whenever the user changes it (continuous or not: the toolkit's dialog tells
// every change as it happens). The panel is made by the first
// sharedColorPanel() and lives for the process; it is never modal. Main
// thread only.

#include "Graphics/NSColor.h"

class NSColorPanel;
class QColorDialog;

// The action: called with the target and the panel.
using NSColorPanelAction = void (*)(NSObject* target, NSColorPanel* sender);

// Window levels the panel can stand at.
using NSWindowLevel = NSInteger;
enum : NSWindowLevel {
    NSNormalWindowLevel = 0,
    NSFloatingWindowLevel = 3,
    NSModalPanelWindowLevel = 8,
};

class NSColorPanel : public NSObject {
public:
    // The shared panel, made on first use (hidden, continuous, without alpha, white).
    static NSColorPanel* sharedColorPanel();
    static bool sharedColorPanelExists();

    const char* className() const override { return "NSColorPanel"; }

    // The target is not retained; nil stops the action.
    void setTarget(NSObject* target) { fTarget = target; }
    NSObject* target() const { return fTarget; }
    void setAction(NSColorPanelAction action) { fAction = action; }
    NSColorPanelAction action() const { return fAction; }

    bool isContinuous() const { return fContinuous; }
    void setContinuous(bool continuous) { fContinuous = continuous; }
    bool showsAlpha() const;
    void setShowsAlpha(bool shows);
    // The colour (autoreleased); setting it does not send the action.
    NSColor* color() const;
    void setColor(const NSColor* color);
    // As the user: the colour picked in the dialog, which sends the action.
    void chooseColor(const NSColor* color);

    // Levels above the normal one keep the panel above the documents.
    NSWindowLevel level() const { return fLevel; }
    void setLevel(NSWindowLevel level);

    bool isVisible() const;
    void orderFront(NSObject* sender);
    void orderOut(NSObject* sender);

    // The toolkit's dialog (inside the platform layer and its tests).
    QColorDialog* dialog() const { return fDialog; }

private:
    NSColorPanel();
    ~NSColorPanel() override;
    void ColorChangedByUser();

    QColorDialog* fDialog;  // owned
    NSObject* fTarget = nullptr;
    NSColorPanelAction fAction = nullptr;
    bool fContinuous = true;
    bool fSettingColor = false;
    NSWindowLevel fLevel = NSFloatingWindowLevel;
};
