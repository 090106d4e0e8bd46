#pragma once
// NSMenu and NSMenuItem: the items of a Cocoa menu (title, tag, represented
// object, target and action, enabled state, separators) as the code that
// builds pop-up and language menus fills them. The menu retains its items,
// an item its represented object; targets and delegates are not retained.
// Main thread only.

#include "AppKit/NSButton.h"
#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFString.h"

#include <memory>

// Holds one reference, released with the holder.
struct NSMenuRelease {
    template <class T> void operator()(T* object) const { CFRelease(object); }
};

class NSMenuItem : public NSObject {
public:
    // initWithTitle:action:keyEquivalent: without a key equivalent (+1).
    NSMenuItem(NSString* title, NSControlAction action);
    // A separator line (autoreleased).
    static NSMenuItem* separatorItem();
    const char* className() const override { return "NSMenuItem"; }

    NSString* title() const { return fTitle.get(); }
    void setTitle(NSString* title);
    NSInteger tag() const { return fTag; }
    void setTag(NSInteger tag) { fTag = tag; }
    NSObject* representedObject() const { return fRepresented.get(); }
    void setRepresentedObject(NSObject* object);
    NSObject* target() const { return fTarget; }
    void setTarget(NSObject* target) { fTarget = target; }
    NSControlAction action() const { return fAction; }
    void setAction(NSControlAction action) { fAction = action; }
    bool isEnabled() const { return fEnabled; }
    void setEnabled(bool enabled) { fEnabled = enabled; }
    bool isSeparatorItem() const { return fSeparator; }

protected:
    ~NSMenuItem() override = default;

private:
    std::unique_ptr<NSString, NSMenuRelease> fTitle;
    std::unique_ptr<NSObject, NSMenuRelease> fRepresented;
    NSInteger fTag = 0;
    NSObject* fTarget = nullptr;
    NSControlAction fAction = nullptr;
    bool fEnabled = true;
    bool fSeparator = false;
};

class NSMenu : public NSObject {
public:
    // initWithTitle: (+1).
    explicit NSMenu(NSString* title);
    const char* className() const override { return "NSMenu"; }

    NSInteger numberOfItems() const { return NSInteger(fItems->count()); }
    NSArray* itemArray() const { return fItems.get(); }
    // Null outside the menu.
    NSMenuItem* itemAtIndex(NSInteger index) const;
    void addItem(NSMenuItem* item);
    void removeAllItems() { fItems->removeAllObjects(); }
    NSObject* delegate() const { return fDelegate; }
    void setDelegate(NSObject* delegate) { fDelegate = delegate; }
    // As the user choosing the item: its action goes to its target with the
    // item as sender, when it has an action and is enabled.
    void performActionForItemAtIndex(NSInteger index);

protected:
    ~NSMenu() override = default;

private:
    std::unique_ptr<NSMutableArray, NSMenuRelease> fItems;
    NSObject* fDelegate = nullptr;
};
