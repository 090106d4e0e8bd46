/*
 * Checks how alerts and notices get their answer when no user is there to click. A
 * StModalResponder on the stack receives each question and returns the number of a button, counted
 * from 0, which the alert turns into its own return code. Without a responder the alert picks a
 * button itself, and a notice reports that it was not shown. Responders nest, and the end of a
 * scope brings back the one before.
 */
#include "AppKit/NSAlert.h"
#include "CoreFoundation/CFUserNotification.h"
#include "CoreFoundation/ModalAnswers.h"

#include <gtest/gtest.h>

namespace {

TEST(ModalAnswers, ResponderSeesTheQuestionAndChoosesTheAnswer) {
    ModalQuestion seen;
    StModalResponder responder([&](const ModalQuestion& q) {
        seen = q;
        // 1 is the second button: Quit, the alternate return, for the first alert and B for the
        // other.
        return 1;
    });
    NSAutoreleasePool pool;
    NSAlert* classic = NSAlert::alertWithMessageText(NSSTR("Uncaught Exception"), NSSTR("Continue"), NSSTR("Quit"),
                                                     nullptr, NSSTR("details"));
    EXPECT_EQ(classic->runModal(), NSAlertAlternateReturn);
    EXPECT_EQ(seen.title, "Uncaught Exception");
    EXPECT_EQ(seen.informativeText, "details");
    EXPECT_EQ(seen.buttons, (std::vector<std::string>{"Continue", "Quit"}));

    auto* modern = new NSAlert;
    modern->addButtonWithTitle(NSSTR("A"));
    modern->addButtonWithTitle(NSSTR("B"));
    EXPECT_EQ(modern->runModal(), NSAlertSecondButtonReturn);
    modern->release();
}

TEST(ModalAnswers, WithoutResponderTheOffscreenPlatformTakesTheDefault) {
    NSAutoreleasePool pool;
    NSAlert* alert = NSAlert::alertWithMessageText(NSSTR("Q"), NSSTR("Yes"), NSSTR("No"), nullptr, nullptr);
    EXPECT_EQ(alert->runModal(), NSAlertDefaultReturn);
    // Nobody could see the notice: it says so.
    EXPECT_FALSE(CanAnswerModalQuestions());
    EXPECT_EQ(CFUserNotificationDisplayNotice(0, kCFUserNotificationStopAlertLevel, nullptr, nullptr, nullptr,
                                              CFSTR("Heading"), CFSTR("Text"), nullptr),
              kCFUserNotificationNotShownErr);
    // Given to a responder, it was shown.
    StModalResponder responder([](const ModalQuestion&) { return 0; });
    EXPECT_TRUE(CanAnswerModalQuestions());
    EXPECT_EQ(CFUserNotificationDisplayNotice(0, kCFUserNotificationStopAlertLevel, nullptr, nullptr, nullptr,
                                              CFSTR("Heading"), CFSTR("Text"), nullptr),
              0);
}

TEST(ModalAnswers, WithoutADisplayTheAnswerThatChangesNothingIsTaken) {
    NSAutoreleasePool pool;
    auto* alert = new NSAlert;
    alert->addButtonWithTitle(NSSTR("Delete"));
    alert->addButtonWithTitle(NSSTR("Cancel"));
    // Delete was added first, yet Cancel is taken: the first button is not the answer when a
    // Cancel button is offered.
    EXPECT_EQ(alert->runModal(), NSAlertSecondButtonReturn);
    alert->release();
}

TEST(ModalAnswers, ResponderIsRestoredWhenTheScopeEnds) {
    int calls = 0;
    {
        // Counts its calls and answers with button 0.
        StModalResponder outer([&](const ModalQuestion&) { return ++calls, 0; });
        {
            StModalResponder inner([&](const ModalQuestion&) { return 0; });
            AskModalQuestion({});
        }
        AskModalQuestion({});
    }
    AskModalQuestion({});
    // The inner responder takes the first question, the outer one the second, and the third comes
    // after both are gone.
    EXPECT_EQ(calls, 1);
}

}  // namespace
