#pragma once
// XQActionButton: the gear button that pops up a menu of actions (recent
// items, saved patterns, bookmarks) on the press. Its delegate may fill or
// replace the menu just before it shows; without a menu the button shows one
// disabled "No Actions Available" item. A copy of the menu pops up, so the
// button's own menu is never changed. XQActionButtonCell draws the pressed
// look as the darkened icon alone.
//
// The shared image "Action" and the empty menu are made once and kept for
// the process. Main thread only.

#include "AppKit/NSButton.h"

class XQActionButton;

// The delegate's optional method: the menu to show (nil: nothing to show).
class XQActionButtonDelegate {
public:
    virtual NSMenu* actionButtonWillPopUpMenu(XQActionButton* button, NSMenu* menu) = 0;

protected:
    ~XQActionButtonDelegate() = default;
};

class XQActionButtonCell : public NSButtonCell {
public:
    static const NSCellClass* Class();
    const NSCellClass* cellClass() const override { return Class(); }
    // Highlighted and borderless: the image's darker variant, no highlight.
    void drawWithFrame(NSRect frame, NSView* controlView) override;
};

class XQActionButton : public NSButton {
public:
    // initWithFrame: (+1): an action cell showing the "Action" image.
    explicit XQActionButton(NSRect frame);
    const char* className() const override { return "XQActionButton"; }
    const NSCellClass* controlCellClass() const override { return XQActionButtonCell::Class(); }

    // The image when the nib gave none.
    void awakeFromNib();

    static NSImage* actionImage();
    static NSMenu* noActionsMenu();

    // Not retained.
    NSObject* delegate() const { return _delegate; }
    void setDelegate(NSObject* delegate) { _delegate = delegate; }

    // The button's menu, or what the delegate makes of it.
    NSMenu* actionMenu();
    bool validate() { return actionMenu() != nullptr; }
    // The pull-down cell that shows the menu (+1): titled "<TITLE>", its
    // menu a copy with that title item first, the system font (small in a
    // utility window).
    NSPopUpButtonCell* makePullDownCell();

    void performClick(NSObject* sender) override;
    void mouseDown(NSEvent* event) override;
    void mouseUp(NSEvent*) override {}
    NSMenu* menuForEvent(NSEvent*) override { return nullptr; }

protected:
    ~XQActionButton() override = default;

private:
    NSObject* _delegate = nullptr;
};
