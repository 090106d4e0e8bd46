#include "CoreFoundation/CFUserNotification.h"

#include "CoreFoundation/ModalAnswers.h"

SInt32 CFUserNotificationDisplayNotice(CFTimeInterval, CFOptionFlags flags, CFURLRef, CFURLRef, CFURLRef,
                                       CFStringRef alertHeader, CFStringRef alertMessage,
                                       CFStringRef defaultButtonTitle) {
    // The time-out, icon and sound are not shown by the dialog stand-in.
    ModalQuestion question;
    question.kind = ModalQuestion::Kind::notice;
    question.title = CFStringGetUTF8(alertHeader);
    question.informativeText = CFStringGetUTF8(alertMessage);
    question.buttons.push_back(defaultButtonTitle ? CFStringGetUTF8(defaultButtonTitle) : "OK");
    question.caution = (flags & 3) != kCFUserNotificationPlainAlertLevel;
    const bool shown = CanAnswerModalQuestions();
    AskModalQuestion(question);  // logs the notice when nobody sees it
    return shown ? 0 : kCFUserNotificationNotShownErr;
}
