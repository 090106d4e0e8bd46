#pragma once
// XQRadioGroupView: a view whose subviews, in order, are radio buttons that
// behave as one control: exactly the button at the selected index is on.
// Every button's action is takeSelectedIndexFrom:, with the group as target
// (ConnectButtons sets that up for the buttons added). Main thread only.

#include "AppKit/NSButton.h"

class XQRadioGroupView : public NSView {
public:
    explicit XQRadioGroupView(NSRect frame) : NSView(frame) {}  // initWithFrame: (+1)
    const char* className() const override { return "XQRadioGroupView"; }

    NSUInteger selectedIndex() const { return fSelectedIndex; }
    // Stores the index and turns on exactly the subview at it (none when it
    // is past the last).
    void setSelectedIndex(NSUInteger index);
    // The buttons' action: unless the group is setting its buttons itself,
    // selects the index of the sender among the subviews (nothing for a
    // sender that is not one of them).
    void takeSelectedIndexFrom(NSObject* sender);
    // Makes the group the target of every button among its subviews, with
    // takeSelectedIndexFrom: as the action.
    void ConnectButtons();

protected:
    ~XQRadioGroupView() override = default;

private:
    static void TakeSelectedIndexAction(NSObject* target, NSObject* sender);

    UInt32 fSelectedIndex = 0;
    bool fChangingSetting = false;
};
