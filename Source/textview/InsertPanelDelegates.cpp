/*
 * Builds the option controls shown in two open panels and keeps each chosen value in a property. A
 * constructor stores the given values, makes a view with one button per row and keeps it; a click
 * calls the button's action, which casts the target back to the delegate and replaces the
 * property. The delegate is the target of its own buttons, so it must live as long as its view can
 * be clicked.
 */
#include "textview/InsertPanelDelegates.h"

#include "AppKit/NSButton.h"
#include "CoreFoundation/NSRetainedSlot.h"

namespace {

constexpr CGFloat kRowHeight = 22;
constexpr CGFloat kWidth = 320;

// A check box or radio button in the view's next row; the view owns it.
NSButton* AddButton(NSView* view, NSString* title, NSButtonType type, bool on, NSObject* target,
                    NSControlAction action, int row) {
    // Row 2 starts at y = 8 + 2 * 22 = 52; the width less 24 leaves 12 points on either side.
    auto* button = new NSButton(NSMakeRect(12, 8 + row * kRowHeight, kWidth - 24, kRowHeight));
    button->setButtonType(type);
    button->setTitle(title);
    button->setState(on ? NSControlStateValueOn : NSControlStateValueOff);
    button->setTarget(target);
    button->setAction(action);
    view->addSubview(button);
    // The superview retains the button, so the reference from new is given up and the returned
    // pointer is borrowed: it lasts only as long as the view holds the button.
    button->release();
    return button;
}

// The caller gets the reference from new and must release it. Three rows give a height of 16 + 3 *
// 22 = 82.
NSView* MakeAccessoryView(int rows) { return new NSView(NSMakeRect(0, 0, kWidth, 16 + rows * kRowHeight)); }

bool IsOn(NSObject* sender) {
    // A null sender or one that is not a button reads as off.
    auto* button = dynamic_cast<NSButton*>(sender);
    return button && button->state() == NSControlStateValueOn;
}

}  // namespace

// --- Insert File Contents --------------------------------------------------------------------

InsertFilesPanelDelegate::InsertFilesPanelDelegate(bool includeSeparators) {
    setIncludeSeparators(NSNumber::numberWithBool(includeSeparators));
    NSView* view = MakeAccessoryView(1);
    AddButton(view, NSSTR("Include separators"), NSButtonTypeSwitch, includeSeparators, this,
              [](NSObject* target, NSObject* sender) {
                  static_cast<InsertFilesPanelDelegate*>(target)->setIncludeSeparators(
                      NSNumber::numberWithBool(IsOn(sender)));
              },
              0);
    setAccessoryView(view);
    // The setter retained the view; dropping the reference from new leaves the delegate's as the
    // one that keeps it.
    view->release();
}

InsertFilesPanelDelegate::~InsertFilesPanelDelegate() {
    setAccessoryView(nullptr);
    setIncludeSeparators(nullptr);
}

void InsertFilesPanelDelegate::setAccessoryView(NSView* view) { NSReplaceRetained(fAccessoryView, view); }
void InsertFilesPanelDelegate::setIncludeSeparators(NSNumber* value) { NSReplaceRetained(fIncludeSeparators, value); }

// --- Insert Folder Listing -------------------------------------------------------------------

InsertListingPanelDelegate::InsertListingPanelDelegate(bool showInvisibles, NSInteger listingStyle) {
    setShowInvisibles(NSNumber::numberWithBool(showInvisibles));
    setListingStyle(NSNumber::numberWithInteger(listingStyle));
    NSView* view = MakeAccessoryView(3);
    AddButton(view, NSSTR("Show invisible items"), NSButtonTypeSwitch, showInvisibles, this,
              [](NSObject* target, NSObject* sender) {
                  static_cast<InsertListingPanelDelegate*>(target)->setShowInvisibles(
                      NSNumber::numberWithBool(IsOn(sender)));
              },
              0);
    // Any style but flat turns this button on, so exactly one radio button starts on. Both
    // pointers are kept without a retain, for ChooseStyle to use while the view lives.
    fIndentedButton = AddButton(view, NSSTR("Indented list"), NSButtonTypeRadio, listingStyle != kListingStyleFlat,
                                this,
                                [](NSObject* target, NSObject*) {
                                    static_cast<InsertListingPanelDelegate*>(target)->ChooseStyle(kListingStyleIndented);
                                },
                                1);
    fFlatButton = AddButton(view, NSSTR("Flat list of full paths"), NSButtonTypeRadio,
                            listingStyle == kListingStyleFlat, this,
                            [](NSObject* target, NSObject*) {
                                static_cast<InsertListingPanelDelegate*>(target)->ChooseStyle(kListingStyleFlat);
                            },
                            2);
    setAccessoryView(view);
    view->release();
}

InsertListingPanelDelegate::~InsertListingPanelDelegate() {
    setAccessoryView(nullptr);
    setShowInvisibles(nullptr);
    setListingStyle(nullptr);
}

void InsertListingPanelDelegate::setAccessoryView(NSView* view) { NSReplaceRetained(fAccessoryView, view); }
void InsertListingPanelDelegate::setShowInvisibles(NSNumber* value) { NSReplaceRetained(fShowInvisibles, value); }
void InsertListingPanelDelegate::setListingStyle(NSNumber* value) { NSReplaceRetained(fListingStyle, value); }

// The radio buttons are one group: choosing one turns the other off.
void InsertListingPanelDelegate::ChooseStyle(NSInteger style) {
    setListingStyle(NSNumber::numberWithInteger(style));
    // Both states are set from style, the clicked button's included, so the pair cannot drift from
    // the property.
    fIndentedButton->setState(style == kListingStyleIndented ? NSControlStateValueOn : NSControlStateValueOff);
    fFlatButton->setState(style == kListingStyleFlat ? NSControlStateValueOn : NSControlStateValueOff);
}
