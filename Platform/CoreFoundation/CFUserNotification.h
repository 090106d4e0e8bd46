#pragma once
// CFUserNotificationDisplayNotice: a one-button notice, asked through the
// modal-answers service. It answers 0 once the notice was shown (or given to
// the installed responder), kCFUserNotificationNotShownErr when nothing could
// show it (no responder on a display-less platform: the notice then only goes
// to the log).

#include "CoreFoundation/CFString.h"

class NSURL;
using CFURLRef = const NSURL*;

enum : CFOptionFlags {
    kCFUserNotificationStopAlertLevel = 0,
    kCFUserNotificationNoteAlertLevel = 1,
    kCFUserNotificationCautionAlertLevel = 2,
    kCFUserNotificationPlainAlertLevel = 3,
};

// The notice reached nobody.
constexpr SInt32 kCFUserNotificationNotShownErr = -1;

SInt32 CFUserNotificationDisplayNotice(CFTimeInterval timeout, CFOptionFlags flags, CFURLRef iconURL,
                                       CFURLRef soundURL, CFURLRef localizationURL, CFStringRef alertHeader,
                                       CFStringRef alertMessage, CFStringRef defaultButtonTitle);
