#pragma once
// NSButton: a view with a state (off or on) that sends its action to its
// target when clicked. A radio button's click turns it on; other buttons
// toggle. Setting the state sends nothing. Main thread only.

#include "AppKit/NSView.h"

using NSControlStateValue = NSInteger;
enum : NSControlStateValue {
    NSControlStateValueOff = 0,
    NSControlStateValueOn = 1,
};

using NSButtonType = NSUInteger;
enum : NSButtonType {
    NSButtonTypeMomentaryLight = 0,
    NSButtonTypeSwitch = 3,
    NSButtonTypeRadio = 4,
};

// The action: called with the target and the button.
using NSControlAction = void (*)(NSObject* target, NSObject* sender);

class NSButton : public NSView {
public:
    // initWithFrame: (+1).
    explicit NSButton(NSRect frame) : NSView(frame) {}
    const char* className() const override { return "NSButton"; }

    void setButtonType(NSButtonType type) { fType = type; }
    NSButtonType buttonType() const { return fType; }
    NSControlStateValue state() const { return fState; }
    void setState(NSControlStateValue state) { fState = state; }
    // The target is not retained.
    void setTarget(NSObject* target) { fTarget = target; }
    NSObject* target() const { return fTarget; }
    void setAction(NSControlAction action) { fAction = action; }

    // As a click of the user: the new state, then the action.
    void performClick(NSObject* sender);

protected:
    ~NSButton() override = default;

private:
    NSButtonType fType = NSButtonTypeMomentaryLight;
    NSControlStateValue fState = NSControlStateValueOff;
    NSObject* fTarget = nullptr;
    NSControlAction fAction = nullptr;
};
