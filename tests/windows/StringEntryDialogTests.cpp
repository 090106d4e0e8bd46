// The string-entry and password dialogs: typed text comes back on OK, never
// on Cancel; the default text and placeholder fill the field; a password is
// never in a title, a question or the log.
#include "../platform/HIToolboxTestSupport.h"

#include "HIToolbox/NibFiles.h"
#include "CoreFoundation/ModalAnswers.h"
#include "windows/CWindow.h"
#include "windows/XQStringEntryDialogController.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

using testsupport::RunMainLoopFor;
using testsupport::RunMainLoopUntil;

namespace {

using Controller = XQStringEntryDialogController;

// Answers modal dialogs from inside a callback and checks what comes out of them. While a
// StModalResponder lives, its callback receives the question, reads the open dialog with Look,
// types into it with Type and returns the number of a button. The text then arrives in the
// completion given to runModal or runModalForCWindow, where it is stored as a std::string. A null
// CFStringRef is stored as "<null>", so a cancelled dialog can be told from an empty text. Look
// and Type both need the dialog to have the user focus, so they are called while the question is
// open.
std::string Text(CFStringRef s) { return s ? CFStringGetUTF8(s) : std::string("<null>"); }

// Types the text into the focused window as a user would, one key at a time.
void Type(WindowRef window, const std::string& text) {
    for (char c : text) {
        const QString key(QChar::fromLatin1(c));
        // The key code is the upper-case character while the text keeps its case: 'a' goes out as
        // code 0x41, which is Qt::Key_A, with the text "a". Each char becomes one Latin-1
        // character, so a multi-byte UTF-8 character would be typed as several.
        hitest::SendKey(window, QEvent::KeyPress, key.toUpper().at(0).unicode(), Qt::NoModifier, key);
        hitest::SendKey(window, QEvent::KeyRelease, key.toUpper().at(0).unicode(), Qt::NoModifier, key);
    }
    RunMainLoopFor(std::chrono::milliseconds(20));
}

// What the field shows and holds, read while the dialog is up.
struct Seen {
    std::string title;
    std::string prompt;
    std::string okTitle;
    std::string placeholder;
    std::string field;
    ModalQuestion question;
};

// Must run inside the responder's callback, because it takes the window with the user focus to be
// the dialog. Everything is copied into Seen, so a test can still check it after the dialog has
// closed.
Seen Look(const ModalQuestion& question) {
    Seen seen;
    seen.question = question;
    WindowRef window = GetUserFocusWindow();
    CFStringRef title = nullptr;
    CopyWindowTitleAsCFString(window, &title);
    seen.title = Text(title);
    // CFRelease must not be given null, and title stays null if the window hands back no string.
    if (title)
        CFRelease(title);
    // Looks a control up by the dialog's signature and a number. The result stays null if the
    // lookup finds nothing.
    auto control = [&](SInt32 id) {
        const ControlID controlID = {Controller::kSignature, id};
        ControlRef found = nullptr;
        GetControlByID(window, &controlID, &found);
        return found;
    };
    CFStringRef text = nullptr;
    CopyControlTitleAsCFString(control(Controller::kPromptID), &text);
    seen.prompt = Text(text);
    CFRelease(text);
    CopyControlTitleAsCFString(control(Controller::kOKButtonID), &text);
    seen.okTitle = Text(text);
    CFRelease(text);
    CFStringRef placeholder = nullptr;
    if (GetControlData(control(Controller::kFieldID), 0, kControlEditTextPlaceholderCFStringTag, sizeof placeholder,
                       &placeholder, nullptr) == noErr) {
        seen.placeholder = Text(placeholder);
        CFRelease(placeholder);
    }
    CFStringRef field = nullptr;
    // The password tag is asked first and the plain text tag only if that fails, so one function
    // reads the field of both kinds of dialog. One successful call ends the condition, which
    // leaves one string to release.
    if (GetControlData(control(Controller::kFieldID), 0, kControlEditTextPasswordCFStringTag, sizeof field, &field,
                       nullptr) == noErr ||
        GetControlData(control(Controller::kFieldID), 0, kControlEditTextCFStringTag, sizeof field, &field,
                       nullptr) == noErr) {
        seen.field = Text(field);
        CFRelease(field);
    }
    return seen;
}

}  // namespace

// The default text "my " stays in front of what is typed, so "abc" gives "my abc" and typing
// nothing gives "my ". The arguments are, in order, the prompt, the title of the OK button, the
// default text and the placeholder.
TEST(StringEntryDialog, TypedTextComesBackOnOKAndCancelAlwaysGivesNull) {
    struct Case {
        const char* typed;
        int answer;  // 0 OK, 1 Cancel, -1 Return key
        const char* result;
    } cases[] = {
        {"abc", 0, "my abc"},
        {"abc", 1, "<null>"},
        {"", -1, "my "},
    };
    for (const Case& c : cases) {
        Seen seen;
        // Empty until the completion runs. This tells a completion that was not called from one
        // called with null, which stores "<null>".
        std::optional<std::string> result;
        StModalResponder responder([&](const ModalQuestion& question) {
            seen = Look(question);
            Type(GetUserFocusWindow(), c.typed);
            // For -1 the Return key is sent through the window while the dialog is still up, and
            // the loop runs briefly so that the key can take effect before the callback returns.
            if (c.answer < 0) {
                hitest::SendKey(GetUserFocusWindow(), QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
                RunMainLoopFor(std::chrono::milliseconds(20));
            }
            return c.answer;
        });
        Controller* controller =
            Controller::stringEntryDialogController(CFSTR("Name of the file:"), CFSTR("Rename"), CFSTR("my "),
                                                    CFSTR("name"));
        // Cancel is not an error: runModal gives noErr for it too, and the null string alone marks
        // the cancelled case.
        EXPECT_EQ(controller->runModal([&](CFStringRef entered) { result = Text(entered); }), noErr);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result, c.result);
        EXPECT_EQ(seen.prompt, "Name of the file:");
        EXPECT_EQ(seen.okTitle, "Rename");
        EXPECT_EQ(seen.placeholder, "name");
        EXPECT_EQ(seen.field, "my ");  // the default text before anything was typed
        // The order matters to the responder: answer 0 is the first button, "Rename", and answer 1
        // the second, "Cancel".
        EXPECT_EQ(seen.question.buttons, (std::vector<std::string>{"Rename", "Cancel"}));
        RunMainLoopFor(std::chrono::milliseconds(10));  // the controller goes
    }
}

TEST(StringEntryDialog, AnEmptyDefaultAndPlaceholderLeaveTheNibsValues) {
    Seen seen;
    StModalResponder responder([&](const ModalQuestion& question) {
        seen = Look(question);
        return 0;
    });
    std::string result;
    // An empty prompt, no title for the OK button, an empty default text and no placeholder: the
    // button then keeps the title "OK".
    Controller::stringEntryDialogController(CFSTR(""), nullptr, CFSTR(""), nullptr)->runModal([&](CFStringRef s) {
        result = Text(s);
    });
    EXPECT_EQ(result, "");
    EXPECT_EQ(seen.okTitle, "OK");
    EXPECT_EQ(seen.placeholder, "");
    EXPECT_EQ(seen.title, "Enter Text");
}

TEST(StringEntryDialog, ASheetOnACarbonWindowAnswersItsCompletion) {
    CWindow parent;
    ASSERT_EQ(parent.Create(kDocumentWindowClass, kWindowStandardDocumentAttributes, {100, 100, 500, 700}), noErr);
    parent.Show();
    StModalResponder responder([&](const ModalQuestion&) {
        Type(GetUserFocusWindow(), "sheet");
        return 0;
    });
    std::optional<std::string> result;
    Controller* controller = Controller::stringEntryDialogController(CFSTR("Label:"), nullptr, nullptr, nullptr);
    // Unlike runModal, this returns before there is an answer. The responder, the parent window
    // and result must therefore outlive the wait below, in which the main loop brings the
    // completion.
    EXPECT_EQ(controller->runModalForCWindow(&parent, [&](CFStringRef s) { result = Text(s); }), noErr);
    EXPECT_FALSE(result.has_value());  // the sheet is up
    ASSERT_TRUE(RunMainLoopUntil([&] { return result.has_value(); }, std::chrono::seconds(2)));
    EXPECT_EQ(*result, "sheet");
}

TEST(StringEntryDialog, APasswordIsNeverInATitleAQuestionOrTheLog) {
    const std::string secret = "hunter42";
    Seen seen;
    std::optional<std::string> result;
    {
        // The inner block limits the responder's life, so that the second dialog of this test
        // finds nobody to answer it.
        StModalResponder responder([&](const ModalQuestion& question) {
            seen = Look(question);
            Type(GetUserFocusWindow(), "42");
            return 0;
        });
        Controller::passwordEntryDialogController(CFSTR("Password for ftp.example.com:"), nullptr, CFSTR("hunter"),
                                                  nullptr)
            ->runModal([&](CFStringRef s) { result = Text(s); });
    }
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, secret);
    EXPECT_EQ(seen.field, "hunter");
    // Looking for "hunter" finds the default text as well as the full "hunter42", which is the
    // default followed by the typed "42".
    for (const std::string& shown : {seen.title, seen.question.title, seen.question.informativeText})
        EXPECT_EQ(shown.find("hunter"), std::string::npos) << shown;
    for (const std::string& button : seen.question.buttons)
        EXPECT_EQ(button.find("hunter"), std::string::npos);

    // With nobody to answer the question is logged and cancelled: the log
    // names the dialog, never the text in its field.
    testing::internal::CaptureStderr();
    std::optional<std::string> unanswered;
    Controller::passwordEntryDialogController(CFSTR("Password:"), nullptr, CFSTR("hunter42"), nullptr)
        ->runModal([&](CFStringRef s) { unanswered = Text(s); });
    const std::string log = testing::internal::GetCapturedStderr();
    // Finding the dialog's name first shows that something was logged; without it, an empty log
    // would pass the search for the password below.
    EXPECT_NE(log.find("Enter Password"), std::string::npos) << log;
    EXPECT_EQ(log.find("hunter"), std::string::npos) << log;
    ASSERT_TRUE(unanswered.has_value());
    EXPECT_EQ(*unanswered, "<null>");
}

TEST(StringEntryDialog, AMissingNibOrOneWithoutTheFieldAnswersNullAndAnError) {
    const char* path = QL_TEST_FIXTURES_DIR "/NibTest";
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path),
                                                           CFIndex(std::char_traits<char>::length(path)), true);
    CFBundleRef fixtures = CFBundleCreate(nullptr, url);
    CFRelease(url);
    ASSERT_NE(fixtures, nullptr);
    struct Case {
        CFStringRef nib;
        OSStatus status;
    } cases[] = {{CFSTR("NoSuchPanel"), kIBCarbonRuntimeCantFindNibFile}, {CFSTR("NibDialogs"), errUnknownControl}};
    int asked = 0;
    StModalResponder responder([&](const ModalQuestion&) { return ++asked, 0; });
    for (const Case& c : cases) {
        std::optional<std::string> result;
        Controller* controller = Controller::stringEntryDialogController(CFSTR("x"), c.nib, nullptr, nullptr, nullptr,
                                                                         fixtures);
        // A failure is reported twice: as the returned status and as a completion called with
        // null, so a caller waiting for the completion is not left hanging.
        EXPECT_EQ(controller->runModal([&](CFStringRef s) { result = Text(s); }), c.status);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result, "<null>");
        RunMainLoopFor(std::chrono::milliseconds(10));
    }
    // Both failures come before the question is put, so the responder's counter stays at 0.
    EXPECT_EQ(asked, 0);
    // Released after the loop, since both controllers were given this bundle to find their nibs
    // in.
    CFRelease(fixtures);
}
