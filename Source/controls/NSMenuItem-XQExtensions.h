#pragma once
// The category XQExtensions on NSMenuItem: items made in one call, and
// disabled section headers, whose shared target keeps them disabled even in
// menus that enable their items themselves (and beeps should one be chosen).

#include "AppKit/NSMenu.h"

namespace NSMenuItemXQExtensions {

// Autoreleased. No action, an empty key equivalent.
NSMenuItem* menuItemWithTitle(NSString* title);
// With a font, the attributed title is the title in that font.
NSMenuItem* menuItemWithTitle(NSString* title, NSFont* font);
// Disabled, action "sectionHeaderItemSelection:", target the shared header delegate.
NSMenuItem* sectionHeaderItemWithTitle(NSString* title);

}  // namespace NSMenuItemXQExtensions

class XQMenuHeaderItemDelegate : public NSObject, public NSMenuItemValidation, public NSActionTarget {
public:
    static XQMenuHeaderItemDelegate* sharedDelegate();
    const char* className() const override { return "XQMenuHeaderItemDelegate"; }
    bool validateMenuItem(NSMenuItem*) override { return false; }
    // "sectionHeaderItemSelection:" plays the alert sound.
    void performAction(SEL action, NSObject* sender) override;
};
