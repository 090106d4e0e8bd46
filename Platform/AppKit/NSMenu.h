#pragma once
// NSMenu and NSMenuItem: menus as the Cocoa side builds them. A menu keeps
// its items (retained) in order; an item keeps its title, an optional font
// for its attributed title, key equivalent, tag, enabled flag and its
// target (not retained) and action.
//
// An action is a selector name, which the item's target performs when it is
// an NSActionTarget, or a function called with the target and the item. A menu that enables its items automatically asks each
// target that is an NSMenuItemValidation (an item without one is enabled
// when it has an action); otherwise the item's own flag holds.
//
// Popping up shows the menu through the toolbox's contextual menus
// (ContextualMenuSelect, so its chooser picks in tests) and performs the
// chosen item's action. Main thread only.

#include "Graphics/NSFont.h"
#include "AppKit/NSGeometry.h"

#include <vector>

class NSEvent;
class NSMenu;
class NSView;

// A selector, named as the target understands it.
using SEL = const char*;
// An action as a function: called with the target and the sender.
using NSControlAction = void (*)(NSObject* target, NSObject* sender);

class NSActionTarget {
public:
    // Performs the action (a selector of the target's) for the sender.
    virtual void performAction(SEL action, NSObject* sender) = 0;

protected:
    ~NSActionTarget() = default;
};

class NSMenuItem;

class NSMenuItemValidation {
public:
    virtual bool validateMenuItem(NSMenuItem* item) = 0;

protected:
    ~NSMenuItemValidation() = default;
};

class NSMenuItem : public NSObject {
public:
    // initWithTitle:action:keyEquivalent: (+1).
    NSMenuItem(NSString* title, SEL action, NSString* keyEquivalent);
    // With a function for the action and no key equivalent (+1).
    NSMenuItem(NSString* title, NSControlAction action);
    // separatorItem (autoreleased).
    static NSMenuItem* separatorItem();

    const char* className() const override { return "NSMenuItem"; }
    // A new item (+1) with the same settings, its submenu copied too.
    NSObject* copy() const override;

    NSString* title() const { return fTitle; }
    void setTitle(NSString* title);
    // The font of the attributed title; nil for the menu's own font.
    NSFont* attributedTitleFont() const { return fFont; }
    void setAttributedTitle(NSString* title, NSFont* font);
    NSString* keyEquivalent() const { return fKeyEquivalent; }
    SEL action() const { return fAction; }
    void setAction(SEL action) { fAction = action; }
    NSControlAction controlAction() const { return fControlAction; }
    void setAction(NSControlAction action) { fControlAction = action; }
    // Retained.
    NSObject* representedObject() const { return fRepresented; }
    void setRepresentedObject(NSObject* object);
    id target() const { return fTarget; }
    void setTarget(id target) { fTarget = target; }
    bool isEnabled() const { return fEnabled; }
    void setEnabled(bool enabled) { fEnabled = enabled; }
    NSInteger tag() const { return fTag; }
    void setTag(NSInteger tag) { fTag = tag; }
    bool isSeparatorItem() const { return fSeparator; }
    NSMenu* submenu() const { return fSubmenu; }
    void setSubmenu(NSMenu* menu);
    NSMenu* menu() const { return fMenu; }

protected:
    ~NSMenuItem() override;

private:
    friend class NSMenu;
    NSString* fTitle = nullptr;
    NSFont* fFont = nullptr;
    NSString* fKeyEquivalent = nullptr;
    SEL fAction = nullptr;
    NSControlAction fControlAction = nullptr;
    NSObject* fRepresented = nullptr;
    id fTarget = nullptr;
    bool fEnabled = true;
    bool fSeparator = false;
    NSInteger fTag = 0;
    NSMenu* fSubmenu = nullptr;
    NSMenu* fMenu = nullptr;  // the menu holding the item, not retained
};

class NSMenu : public NSObject {
public:
    // initWithTitle: (+1).
    explicit NSMenu(NSString* title);

    const char* className() const override { return "NSMenu"; }
    // A new menu (+1) with copies of the items.
    NSObject* copy() const override;

    NSString* title() const { return fTitle; }
    bool autoenablesItems() const { return fAutoenables; }
    void setAutoenablesItems(bool flag) { fAutoenables = flag; }
    NSFont* font() const { return fFont; }
    void setFont(NSFont* font);

    NSInteger numberOfItems() const { return NSInteger(fItems.size()); }
    NSMenuItem* itemAtIndex(NSInteger index) const;
    const std::vector<NSMenuItem*>& itemArray() const { return fItems; }
    void addItem(NSMenuItem* item);
    // Inserts at the index (clamped to the item count).
    void insertItemAtIndex(NSMenuItem* item, NSInteger index);
    // addItemWithTitle:action:keyEquivalent: (the item is the menu's).
    NSMenuItem* addItemWithTitle(NSString* title, SEL action, NSString* keyEquivalent);
    void removeAllItems();

    // Whether the item can be chosen now (see the header's rule).
    bool isItemEnabled(NSMenuItem* item) const;
    // Performs the item's action with its target.
    static void performActionForItem(NSMenuItem* item);
    // As the user choosing the item: its action, when it has one and is enabled.
    void performActionForItemAtIndex(NSInteger index);
    // Not retained.
    NSObject* delegate() const { return fDelegate; }
    void setDelegate(NSObject* delegate) { fDelegate = delegate; }

    // Shows the menu with its top-left corner at the point of the view and
    // performs the chosen item; answers whether one was chosen. The item to
    // position is not used here.
    bool popUpMenuPositioningItem(NSMenuItem* item, NSPoint location, NSView* view);
    // Shows the menu at the event's location in the view.
    static bool popUpContextMenu(NSMenu* menu, NSEvent* event, NSView* view);

protected:
    ~NSMenu() override;

private:
    NSString* fTitle = nullptr;
    NSFont* fFont = nullptr;
    bool fAutoenables = true;
    NSObject* fDelegate = nullptr;
    std::vector<NSMenuItem*> fItems;
};
