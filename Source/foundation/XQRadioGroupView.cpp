/*
 * Keeps a row of buttons exclusive by setting the state of each one whenever the index changes. A
 * click arrives through the static action, is turned into the sender's position among the subviews
 * and ends in setSelectedIndex.
 */
#include "foundation/XQRadioGroupView.h"

void XQRadioGroupView::setSelectedIndex(NSUInteger index) {
    fSelectedIndex = UInt32(index);
    // The former value is put back at the end, so a nested call does not clear the flag early.
    const bool wasChanging = fChangingSetting;
    fChangingSetting = true;
    for (size_t i = 0; i < subviews().size(); ++i)
        if (auto* button = dynamic_cast<NSButton*>(subviews()[i]))
            button->setState(i == index ? NSControlStateValueOn : NSControlStateValueOff);
    fChangingSetting = wasChanging;
}

void XQRadioGroupView::takeSelectedIndexFrom(NSObject* sender) {
    if (fChangingSetting)
        return;
    const auto& views = subviews();
    // Positions count all subviews, not just buttons, matching the loop in setSelectedIndex.
    for (size_t i = 0; i < views.size(); ++i)
        if (views[i] == sender) {
            setSelectedIndex(i);
            return;
        }
}

void XQRadioGroupView::ConnectButtons() {
    for (NSView* view : subviews())
        if (auto* button = dynamic_cast<NSButton*>(view)) {
            button->setTarget(this);
            button->setAction(TakeSelectedIndexAction);
        }
}

void XQRadioGroupView::TakeSelectedIndexAction(NSObject* target, NSObject* sender) {
    if (auto* group = dynamic_cast<XQRadioGroupView*>(target))
        group->takeSelectedIndexFrom(sender);
}
