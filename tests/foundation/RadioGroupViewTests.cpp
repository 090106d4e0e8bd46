// A group of radio buttons that behaves as one control.

#include "foundation/XQRadioGroupView.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<NSControlStateValue> States(const XQRadioGroupView* group) {
    std::vector<NSControlStateValue> states;
    for (NSView* view : group->subviews())
        states.push_back(static_cast<NSButton*>(view)->state());
    return states;
}

}  // namespace

TEST(RadioGroupViewTest, ExactlyTheSelectedButtonIsOnWhetherSetOrClicked) {
    auto* group = new XQRadioGroupView(NSMakeRect(0, 0, 100, 60));
    std::vector<NSButton*> buttons;
    for (int i = 0; i < 3; ++i) {
        auto* button = new NSButton(NSMakeRect(0, CGFloat(i) * 20, 100, 20));
        button->setButtonType(NSButtonTypeRadio);
        group->addSubview(button);
        buttons.push_back(button);
        button->release();
    }
    group->ConnectButtons();

    group->setSelectedIndex(1);
    EXPECT_EQ(group->selectedIndex(), 1u);
    EXPECT_EQ(States(group), (std::vector<NSControlStateValue>{0, 1, 0}));

    buttons[2]->performClick(nullptr);
    EXPECT_EQ(group->selectedIndex(), 2u);
    EXPECT_EQ(States(group), (std::vector<NSControlStateValue>{0, 0, 1}));

    group->takeSelectedIndexFrom(group);  // not one of its buttons
    EXPECT_EQ(group->selectedIndex(), 2u);
    group->setSelectedIndex(7);
    EXPECT_EQ(States(group), (std::vector<NSControlStateValue>{0, 0, 0}));
    group->release();
}
