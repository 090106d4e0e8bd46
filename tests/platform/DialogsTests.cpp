/*
 * Runs standard alerts from default parameters through creation to the answered item, then checks
 * the tagged properties of a window. A StModalResponder in scope stands in for the user:
 * RunStandardAlert hands it a ModalQuestion, and the button index it returns comes back as a
 * dialog item. The question's key filter is tried from inside the responder, while the alert is
 * running.
 */
#include "HIToolbox/Dialogs.h"
#include "CoreFoundation/ModalAnswers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Starts from the default parameters so that just the three button fields are set here. The checks
// are EXPECT because ASSERT cannot be used in a function that returns a value.
DialogRef MakeAlert(CFStringRef cancel, CFStringRef other, SInt16 cancelButton = 0) {
    AlertStdCFStringAlertParamRec params;
    EXPECT_EQ(GetStandardAlertDefaultParams(&params, kStdCFStringAlertVersionOne), noErr);
    params.cancelText = cancel;
    params.otherText = other;
    params.cancelButton = cancelButton;
    DialogRef alert = nullptr;
    EXPECT_EQ(CreateStandardAlert(kAlertNoteAlert, CFSTR("Message"), CFSTR("Explanation"), &params, &alert), noErr);
    return alert;
}

TEST(StandardAlerts, ButtonsAreOfferedInItemOrderAndAnswerTheirItems) {
    struct Case {
        int answer;
        DialogItemIndex item;
    };
    // Answers are button indexes counted from 0 in the order offered. The answer -1 names no
    // button and ends as the Cancel item, the same as index 1.
    const Case cases[] = {{0, kAlertStdAlertOKButton}, {1, kAlertStdAlertCancelButton},
                          {2, kAlertStdAlertOtherButton}, {-1, kAlertStdAlertCancelButton}};
    for (const Case& c : cases) {
        ModalQuestion asked;
        StModalResponder responder([&](const ModalQuestion& q) {
            asked = q;
            return c.answer;
        });
        DialogRef alert = MakeAlert(reinterpret_cast<CFStringRef>(kAlertDefaultCancelText), CFSTR("More"));
        DialogItemIndex item = 0;
        ASSERT_EQ(RunStandardAlert(alert, nullptr, &item), noErr);
        EXPECT_EQ(item, c.item) << c.answer;
        EXPECT_EQ(asked.title, "Message");
        EXPECT_EQ(asked.informativeText, "Explanation");
        // kAlertDefaultCancelText is a marker cast to a string reference; it comes out as the
        // title Cancel.
        EXPECT_EQ(asked.buttons, (std::vector<std::string>{"OK", "Cancel", "More"}));
        EXPECT_EQ(asked.defaultButton, 0);
        EXPECT_FALSE(asked.caution);
    }
}

TEST(StandardAlerts, EscapeGoesToTheFilterThenToTheCancelButton) {
    // A filter that takes Return-like 'r' as the other button.
    ModalFilterUPP filter = [](DialogRef, EventRecord* event, DialogItemIndex* item) -> Boolean {
        if (event->what == keyDown && (event->message & charCodeMask) == 'r') {
            *item = kAlertStdAlertOtherButton;
            return true;
        }
        return false;
    };
    std::vector<int> pressed;
    StModalResponder responder([&](const ModalQuestion& q) {
        // Each call answers the index of the button that the key presses, or -1 for none. The
        // filter claims just 'r', giving index 2; Escape and Command-period fall through to Cancel
        // at index 1.
        pressed = {q.keyFilter(0x1B, 0), q.keyFilter(u'.', cmdKey), q.keyFilter(u'r', 0), q.keyFilter(u'x', 0)};
        return 0;
    });
    DialogRef alert = MakeAlert(reinterpret_cast<CFStringRef>(kAlertDefaultCancelText), CFSTR("Other"));
    DialogItemIndex item = 0;
    ASSERT_EQ(RunStandardAlert(alert, filter, &item), noErr);
    EXPECT_EQ(pressed, (std::vector<int>{1, 1, 2, -1}));

    // Without a cancel button, Escape is left to the dialog.
    DialogRef plain = MakeAlert(nullptr, nullptr);
    // The responder is still installed and overwrites pressed during this second run. With no
    // filter, 'r' presses nothing either.
    ASSERT_EQ(RunStandardAlert(plain, nullptr, &item), noErr);
    EXPECT_EQ(pressed, (std::vector<int>{-1, -1, -1, -1}));
    EXPECT_EQ(item, kAlertStdAlertOKButton);
}

TEST(StandardAlerts, ArgumentsAndDefaults) {
    AlertStdCFStringAlertParamRec params;
    EXPECT_EQ(GetStandardAlertDefaultParams(&params, 2), paramErr);
    EXPECT_EQ(GetStandardAlertDefaultParams(nullptr, kStdCFStringAlertVersionOne), paramErr);
    DialogRef alert = nullptr;
    EXPECT_EQ(CreateStandardAlert(kAlertCautionAlert, nullptr, nullptr, nullptr, &alert), paramErr);
    EXPECT_EQ(CreateStandardAlert(kAlertCautionAlert, CFSTR("m"), nullptr, nullptr, nullptr), paramErr);
    EXPECT_EQ(RunStandardAlert(nullptr, nullptr, nullptr), paramErr);
    // Display-less and without a responder, the default button is taken.
    ASSERT_EQ(CreateStandardAlert(kAlertCautionAlert, CFSTR("m"), nullptr, nullptr, &alert), noErr);
    DialogItemIndex item = 0;
    ASSERT_EQ(RunStandardAlert(alert, nullptr, &item), noErr);
    EXPECT_EQ(item, kAlertStdAlertOKButton);
}

TEST(WindowProperties, SetGetRemove) {
    OpaqueWindowPtr window;
    const UInt32 value = 0x01020304;
    EXPECT_EQ(SetWindowProperty(&window, '!Qlt', 'abcd', sizeof value, &value), noErr);
    UInt32 read = 0;
    ByteCount size = 0;
    EXPECT_EQ(GetWindowProperty(&window, '!Qlt', 'abcd', sizeof read, &size, &read), noErr);
    EXPECT_EQ(read, value);
    EXPECT_EQ(size, sizeof value);
    UInt8 small = 0;
    // A one-byte buffer still gets noErr, and size reports the 4 bytes stored, not the amount that
    // fits.
    EXPECT_EQ(GetWindowProperty(&window, '!Qlt', 'abcd', 1, &size, &small), noErr);
    EXPECT_EQ(size, sizeof value);
    // Creator and tag together form the key, so changing either one misses the stored value.
    EXPECT_EQ(GetWindowProperty(&window, '!Qlt', 'zzzz', sizeof read, nullptr, &read), errWindowPropertyNotFound);
    EXPECT_EQ(GetWindowProperty(&window, 'othr', 'abcd', sizeof read, nullptr, &read), errWindowPropertyNotFound);
    EXPECT_EQ(RemoveWindowProperty(&window, '!Qlt', 'abcd'), noErr);
    EXPECT_EQ(RemoveWindowProperty(&window, '!Qlt', 'abcd'), errWindowPropertyNotFound);
    EXPECT_EQ(GetWindowPropertySize(nullptr, '!Qlt', 'abcd', &size), errInvalidWindowRef);
    EXPECT_EQ(SetWindowProperty(&window, '!Qlt', 'abcd', 4, nullptr), paramErr);
}

}  // namespace
