#include "AppKit/NSAlert.h"
#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFNull.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFPreferences.h"
#include "CoreFoundation/ModalAnswers.h"
#include "Runtime/PlatformRuntime.h"
#include "foundation/ErrorAlerts.h"
#include "foundation/Exception.h"
#include "foundation/PasteboardUtilities.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using testsupport::RunMainLoopUntil;

constexpr const char* kMessageText = "The operation could not be completed.";

// Records every question and answers it with `answer` (after `onAsk` had a look).
struct Recorder {
    std::vector<ModalQuestion> questions;
    std::vector<bool> onMainThread;
    int answer = 0;
    std::function<void(const ModalQuestion&)> onAsk;

    ModalResponder Responder() {
        return [this](const ModalQuestion& question) {
            questions.push_back(question);
            onMainThread.push_back(PlatformIsMainThread());
            if (onAsk)
                onAsk(question);
            return answer;
        };
    }
    bool WaitFor(size_t count) {
        return RunMainLoopUntil([&] { return questions.size() >= count; });
    }
};

std::string Text(CFStringRef string) { return string ? CFStringGetUTF8(string) : "<null>"; }

std::string TakeText(CFStringRef string) {
    std::string text = Text(string);
    if (string)
        CFRelease(string);
    return text;
}

std::string ClipboardText() {
    PasteboardRef clipboard = nullptr;
    EXPECT_EQ(PasteboardCreate(kPasteboardClipboard, &clipboard), noErr);
    OSStatus err = noErr;
    std::string text = TakeText(PasteboardCopyItemText(clipboard, reinterpret_cast<PasteboardItemID>(1), 0, &err));
    CFRelease(clipboard);
    return text;
}

// Services of a test: preferences from a map, messages from the real tables
// unless a table of its own is given; every lookup is counted.
struct TestServices {
    static inline std::map<std::string, bool> preferences;
    static inline std::map<std::string, std::string> messages;  // "table/key" -> text
    static inline bool useMessages = false;
    static inline std::vector<std::string> lookups;
    static inline int interactions = 0;
    static inline std::vector<std::string> copied;
    static inline bool acceptCopies = true;

    static bool GetBoolean(CFStringRef key) { return preferences[CFStringGetUTF8(key)]; }
    static void Interact() { ++interactions; }
    static bool Copy(CFStringRef text) {
        copied.push_back(Text(text));
        return acceptCopies;
    }
    static CFStringRef CopyString(CFStringRef key, CFStringRef table) {
        lookups.push_back(Text(table) + "/" + Text(key));
        if (!useMessages)
            return CFBundleCopyLocalizedString(CFBundleGetMainBundle(), key, key, table);
        auto found = messages.find(lookups.back());
        return found == messages.end() ? static_cast<CFStringRef>(CFRetain(key)) : CFStringCreateWithUTF8(found->second);
    }
};

class ErrorAlertsTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestServices::preferences.clear();
        TestServices::messages.clear();
        TestServices::useMessages = false;
        TestServices::lookups.clear();
        TestServices::interactions = 0;
        TestServices::copied.clear();
        TestServices::acceptCopies = true;
        fPrevious = SetErrorAlertServices(TestAlertServices());
        InitErrorMessageCache();
    }
    void TearDown() override {
        SetErrorAlertServices(fPrevious);
        InitErrorMessageCache();
    }
    static ErrorAlertServices TestAlertServices() {
        ErrorAlertServices services;
        services.getApplicationBoolean = &TestServices::GetBoolean;
        services.interactWithUser = &TestServices::Interact;
        services.copyLocalizedString = &TestServices::CopyString;
        return services;
    }

    ErrorAlertServices fPrevious;
};

TEST_F(ErrorAlertsTest, SilentCodesScheduleNothing) {
    Recorder recorder;
    StModalResponder responder(recorder.Responder());
    for (OSStatus code : {0, -128, -1711, -1857, -3180, -60006})
        ShowErrorAlert(code);
    ShowErrorAlertWithMessage(-128, NSSTR("cancelled"));
    // Reports are shown in order: once this one is asked, nothing came before it.
    ShowErrorAlert(-43);
    ASSERT_TRUE(recorder.WaitFor(1));
    ASSERT_EQ(recorder.questions.size(), 1u);
    EXPECT_EQ(recorder.questions[0].informativeText, "The file could not be found. (-43)");
    EXPECT_TRUE(IsSilentErrorCode(-60006));
    EXPECT_FALSE(IsSilentErrorCode(-43));
}

TEST_F(ErrorAlertsTest, AlertIsACautionWithACopyButtonOnTheMainThread) {
    Recorder recorder;
    StModalResponder responder(recorder.Responder());
    std::thread([] { ShowErrorAlert(13601); }).join();
    ASSERT_TRUE(recorder.WaitFor(1));
    const ModalQuestion& question = recorder.questions[0];
    EXPECT_TRUE(recorder.onMainThread[0]);
    EXPECT_EQ(question.title, kMessageText);
    EXPECT_EQ(question.informativeText, "A preference is missing or of the wrong kind. (application error 13601)");
    EXPECT_EQ(question.buttons, (std::vector<std::string>{"OK", "Copy Explanation"}));
    EXPECT_EQ(question.defaultButton, 0);
    EXPECT_TRUE(question.caution);
    EXPECT_EQ(TestServices::interactions, 1);
}

TEST_F(ErrorAlertsTest, ReportsQueueUpInOrder) {
    Recorder recorder;
    StModalResponder responder(recorder.Responder());
    ShowErrorAlertWithMessage(-50, NSSTR("first"));
    ShowErrorAlertWithMessage(-50, NSSTR("second"));
    ShowErrorAlertWithMessage(-50, NSSTR("third"));
    ASSERT_TRUE(recorder.WaitFor(3));
    EXPECT_EQ(recorder.questions[0].informativeText, "first");
    EXPECT_EQ(recorder.questions[1].informativeText, "second");
    EXPECT_EQ(recorder.questions[2].informativeText, "third");
}

TEST_F(ErrorAlertsTest, CoalescedAlertsShowOneAtATimeAndCountTheOthers) {
    Recorder recorder;
    // While the first alert is up, four more failures come (one of them silent).
    recorder.onAsk = [&](const ModalQuestion&) {
        if (recorder.questions.size() != 1)
            return;
        ShowCoalescedErrorAlert(-43);
        ShowCoalescedErrorAlert(-128);
        ShowCoalescedErrorAlert(-50);
        ShowCoalescedErrorAlert(-50);
    };
    StModalResponder responder(recorder.Responder());
    ShowCoalescedErrorAlert(-50);
    ASSERT_TRUE(recorder.WaitFor(2));
    testsupport::RunMainLoopFor(std::chrono::milliseconds(50));
    ASSERT_EQ(recorder.questions.size(), 2u);
    EXPECT_EQ(recorder.questions[1].informativeText, "The file could not be found. (-43) (and 2 more)");

    // Once both are closed, the next failure has an alert of its own.
    ShowCoalescedErrorAlert(-43);
    ASSERT_TRUE(recorder.WaitFor(3));
    EXPECT_EQ(recorder.questions[2].informativeText, "The file could not be found. (-43)");
}

TEST_F(ErrorAlertsTest, CopyButtonPutsTheExplanationOnTheClipboard) {
    Recorder recorder;
    recorder.answer = 1;  // "Copy Explanation"
    StModalResponder responder(recorder.Responder());

    // Without the application's clipboard the text goes to the system clipboard.
    ShowErrorAlertWithMessage(-36, NSSTR("The disk went away."));
    ASSERT_TRUE(recorder.WaitFor(1));
    EXPECT_EQ(ClipboardText(), "The disk went away.");

    // With it, the application's clipboard takes the text; one that declines
    // leaves it to the system clipboard.
    ErrorAlertServices services = TestAlertServices();
    services.copyToClipboard = &TestServices::Copy;
    SetErrorAlertServices(services);
    ShowErrorAlert(-43);
    ASSERT_TRUE(recorder.WaitFor(2));
    EXPECT_EQ(TestServices::copied, (std::vector<std::string>{"The file could not be found. (-43)"}));
    EXPECT_EQ(ClipboardText(), "The disk went away.");
    TestServices::acceptCopies = false;
    ShowErrorAlert(-43);
    ASSERT_TRUE(recorder.WaitFor(3));
    EXPECT_EQ(TestServices::copied.size(), 2u);
    EXPECT_EQ(ClipboardText(), "The file could not be found. (-43)");

    // The default button copies nothing.
    recorder.answer = 0;
    ShowErrorAlertWithMessage(-36, NSSTR("not copied"));
    ASSERT_TRUE(recorder.WaitFor(4));
    EXPECT_EQ(TestServices::copied.size(), 2u);
    EXPECT_EQ(ClipboardText(), "The file could not be found. (-43)");
}

TEST_F(ErrorAlertsTest, EscapeAndCommandPeriodPressTheDefaultButton) {
    struct Key {
        char16_t character;
        uint32_t modifiers;
        int expected;
    };
    const Key keys[] = {
        {0x1B, 0, 0},
        {0x1B, shiftKey, -1},
        {0x1B, cmdKey, -1},
        {u'.', cmdKey, 0},
        {u'.', cmdKey | shiftKey, -1},
        {u'.', 0, -1},
        {u'a', 0, -1},
    };
    std::vector<int> results;
    Recorder recorder;
    recorder.onAsk = [&](const ModalQuestion& question) {
        ASSERT_TRUE(question.keyFilter);
        for (const Key& key : keys)
            results.push_back(question.keyFilter(key.character, key.modifiers));
    };
    StModalResponder responder(recorder.Responder());
    ShowErrorAlert(-50);
    ASSERT_TRUE(recorder.WaitFor(1));
    ASSERT_EQ(results.size(), std::size(keys));
    for (size_t i = 0; i < std::size(keys); ++i)
        EXPECT_EQ(results[i], keys[i].expected) << "key " << int(keys[i].character) << " modifiers " << keys[i].modifiers;
}

TEST_F(ErrorAlertsTest, EscapeFilterNeedsTheDialogProperty) {
    DialogRef alert = nullptr;
    ASSERT_EQ(CreateStandardAlert(kAlertCautionAlert, CFSTR("m"), nullptr, nullptr, &alert), noErr);
    EventRecord escape;
    escape.what = keyDown;
    escape.message = 0x1B;
    DialogItemIndex item = 0;
    ModalFilterUPP filter = GetEscapeKeyAlertFilter();
    EXPECT_FALSE(IsDialogEscapeKeyEnabled(alert));
    EXPECT_FALSE(filter(alert, &escape, &item));
    SetDialogEscapeKeyEnabled(alert, true);
    EXPECT_TRUE(IsDialogEscapeKeyEnabled(alert));
    EXPECT_TRUE(filter(alert, &escape, &item));
    EXPECT_EQ(item, 1);
    EventRecord keyUpEvent = escape;
    keyUpEvent.what = keyUp;
    EXPECT_FALSE(filter(alert, &keyUpEvent, &item));
    SetDialogEscapeKeyEnabled(alert, false);
    EXPECT_FALSE(filter(alert, &escape, &item));
    DisposeDialog(alert);
}

TEST_F(ErrorAlertsTest, MessagesAndDescriptions) {
    struct Case {
        OSStatus code;
        std::string message;
        std::string description;
    };
    const Case cases[] = {
        {-43, "The file could not be found.", "The file could not be found. (-43)"},
        {-31999, "<null>", "An error occurred (-31999)."},
        {13601, "A preference is missing or of the wrong kind.",
         "A preference is missing or of the wrong kind. (application error 13601)"},
        {100002, "No such file or directory.", "No such file or directory. (application error 100002)"},
        {424242, "<null>", "An application error occurred (424242)."},
        {0, "The operation completed.", "The operation completed. (0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(Text(GetErrorMessageForCode(c.code)), c.message);
        EXPECT_EQ(TakeText(CreateErrorDescriptionString(c.code)), c.description);
    }
    // Negative codes are looked up in "OSErrors", zero and positive ones in "AppErrors".
    EXPECT_EQ(TestServices::lookups, (std::vector<std::string>{"OSErrors/-43", "OSErrors/-31999", "AppErrors/13601",
                                                                "AppErrors/100002", "AppErrors/424242",
                                                                "AppErrors/0"}));
}

TEST_F(ErrorAlertsTest, MessageCacheAndTextsEqualToTheirKeys) {
    TestServices::useMessages = true;
    TestServices::messages["OSErrors/-7001"] = "-7001";  // the key itself: missing
    TestServices::messages["AppErrors/7002"] = "Seven thousand and two";
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(GetErrorMessageForCode(-7001), nullptr);
        EXPECT_EQ(Text(GetErrorMessageForCode(7002)), "Seven thousand and two");
        EXPECT_EQ(GetErrorMessageForCode(-7003), nullptr);
    }
    // Every code was asked of the tables once; later answers came from the cache.
    EXPECT_EQ(TestServices::lookups, (std::vector<std::string>{"OSErrors/-7001", "AppErrors/7002", "OSErrors/-7003"}));
}

TEST_F(ErrorAlertsTest, ExceptionLocationOnlyWhenAskedForAndWithoutMessage) {
    const Exception exception(LocationInCode{123, "/src/foundation/Widget.cpp"}, -43);
    struct Case {
        bool showExceptionInfo;
        NSString* message;
        std::string explanation;
    };
    const Case cases[] = {
        {false, nullptr, "The file could not be found. (-43)"},
        {true, nullptr, "The file could not be found. (-43)\r\r[Widget.cpp:123]\r"},
        {true, NSSTR("Saving failed."), "Saving failed."},
        {false, NSSTR("Saving failed."), "Saving failed."},
    };
    Recorder recorder;
    StModalResponder responder(recorder.Responder());
    size_t asked = 0;
    for (const Case& c : cases) {
        TestServices::preferences["ShowExceptionInfo"] = c.showExceptionInfo;
        ShowErrorAlertWithException(c.message, -43, &exception);
        ASSERT_TRUE(recorder.WaitFor(++asked));
        EXPECT_EQ(recorder.questions.back().informativeText, c.explanation);
    }
}

TEST_F(ErrorAlertsTest, PreferencesComeFromTheApplicationsDomainWithoutAService) {
    ErrorAlertServices services;
    services.copyLocalizedString = &TestServices::CopyString;
    SetErrorAlertServices(services);
    CFPreferencesSetAppValue(CFSTR("ShowExceptionInfo"), kCFBooleanTrue, kCFPreferencesCurrentApplication);
    const Exception exception(LocationInCode{7, "/src/Thing.cpp"}, -43);
    Recorder recorder;
    StModalResponder responder(recorder.Responder());
    ShowErrorAlertWithException(nullptr, -43, &exception);
    ASSERT_TRUE(recorder.WaitFor(1));
    EXPECT_EQ(recorder.questions[0].informativeText, "The file could not be found. (-43)\r\r[Thing.cpp:7]\r");
    CFPreferencesSetAppValue(CFSTR("ShowExceptionInfo"), nullptr, kCFPreferencesCurrentApplication);
}

TEST_F(ErrorAlertsTest, NSErrorStatuses) {
    struct Case {
        NSString* domain;
        NSInteger code;
        OSStatus status;
    };
    const Case cases[] = {
        {NSOSStatusErrorDomain, -43, -43},
        {NSPOSIXErrorDomain, 2, 100002},
        {NSCocoaErrorDomain, 4, -4960},
    };
    for (const Case& c : cases) {
        NSError* error = NSError::errorWithDomain(c.domain, c.code, nullptr);
        EXPECT_EQ(NSErrorOSStatus::asOSStatus(error), c.status) << CFStringGetUTF8(c.domain);
    }
}

TEST_F(ErrorAlertsTest, NSErrorAlerts) {
    Recorder recorder;
    StModalResponder responder(recorder.Responder());
    ShowNSErrorAlert(nullptr);
    NSError* withData = NSError::errorWithDomain(
        NSCocoaErrorDomain, 1,
        NSDictionary::dictionaryWithObjectsAndKeys(NSSTR("Could not open."), NSLocalizedDescriptionKey,
                                                   NSSTR("The server said no."), kAdditionalErrorDataKey));
    ShowNSErrorAlert(withData);
    NSError* plain = NSError::errorWithDomain(
        NSCocoaErrorDomain, 2,
        NSDictionary::dictionaryWithObjectsAndKeys(NSSTR("Could not save."), NSLocalizedDescriptionKey,
                                                   NSSTR("Try another folder."), NSLocalizedRecoverySuggestionErrorKey,
                                                   kCFNull, kAdditionalErrorDataKey));
    ShowNSErrorAlert(plain);
    ASSERT_TRUE(recorder.WaitFor(2));
    EXPECT_EQ(recorder.questions[0].title, "Could not open.");
    EXPECT_EQ(recorder.questions[0].informativeText, "The server said no.");
    EXPECT_EQ(recorder.questions[1].title, "Could not save.");
    EXPECT_EQ(recorder.questions[1].informativeText, "Try another folder.");
    EXPECT_EQ(recorder.questions[1].buttons, std::vector<std::string>{"OK"});
}

TEST_F(ErrorAlertsTest, StringListAndSimpleAlerts) {
    Recorder recorder;
    StModalResponder responder(recorder.Responder());
    EXPECT_EQ(RunStringListAlert(205, 77), NSAlertDefaultReturn);
    EXPECT_EQ(recorder.questions.back().title, kMessageText);
    EXPECT_EQ(recorder.questions.back().informativeText, "");
    EXPECT_EQ(RunStringListAlertWithInfo(205, 77, 205, 78), NSAlertDefaultReturn);
    EXPECT_EQ(recorder.questions.back().informativeText, "Copy Explanation");
    recorder.answer = -1;
    EXPECT_EQ(RunSimpleAlert(CFSTR("Message"), CFSTR("100% sure")), NSAlertDefaultReturn);
    EXPECT_EQ(recorder.questions.back().title, "Message");
    EXPECT_EQ(recorder.questions.back().informativeText, "100% sure");
}

}  // namespace
