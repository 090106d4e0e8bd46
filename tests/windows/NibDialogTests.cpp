// Nib dialogs and their controller: shortcuts read from titles, modal and
// sheet runs answered for the user through real clicks and keys, bindings,
// edit-text checking, and nibs that are missing or wrong.
#include "../platform/HIToolboxTestSupport.h"

#include "AppleEvents/AESend.h"
#include "AppleEvents/AppleEvents.h"
#include "HIToolbox/NibFiles.h"
#include "HIToolbox/WindowSheets.h"
#include "CoreFoundation/ModalAnswers.h"
#include "foundation/CPrefManager.h"
#include "windows/CWindow.h"
#include "windows/ModalSessionHooks.h"
#include "windows/XTNibDialogController.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using testsupport::RunMainLoopFor;
using testsupport::RunMainLoopUntil;

namespace {

constexpr OSType kSig = 'test';
// Control IDs under kSig. They have to match the controls in the fixture's nibs; the tests use 99
// for a control that does not exist.
enum { kOK = 1, kCancel = 2, kWrap = 3, kCase = 4, kCount = 5, kOther = 7, kDisabled = 8, kLead = 9, kMenu = 10,
       kPrompt = 11 };

// Made on the first call and kept for the whole run, so the controllers share one bundle and
// callers must not release it. SetUp checks for null, which is what a failed creation leaves here.
CFBundleRef FixtureBundle() {
    static CFBundleRef bundle = [] {
        const char* path = QL_TEST_FIXTURES_DIR "/NibTest";
        CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path),
                                                               CFIndex(std::char_traits<char>::length(path)), true);
        CFBundleRef made = CFBundleCreate(nullptr, url);
        CFRelease(url);
        return made;
    }();
    return bundle;
}

// A null string becomes a visible marker, so a failed comparison tells it from an empty one.
std::string Text(CFStringRef s) { return s ? CFStringGetUTF8(s) : std::string("<null>"); }

std::string TitleOf(ControlRef control) {
    CFStringRef title = nullptr;
    CopyControlTitleAsCFString(control, &title);
    std::string text = Text(title);
    // The copy call hands over ownership, and title stays null if it gave nothing; CFRelease must
    // not be called on null.
    if (title)
        CFRelease(title);
    return text;
}

std::u16string Units(ControlRef control, OSType tag) {
    ByteCount size = 0;
    if (GetControlPropertySize(control, kXTNibDialogPropertyCreator, tag, &size) != noErr)
        return u"<none>";
    // The size is in bytes, two for each unit: "Wrap around", two spaces, the Command glyph and W
    // make 15 units from 30 bytes.
    std::u16string units(size / 2, u'\0');
    GetControlProperty(control, kXTNibDialogPropertyCreator, tag, size, &size, units.data());
    return units;
}

// The centre of a control in its window's content.
QPointF CentreOf(ControlRef control) {
    HIRect frame;
    HIViewGetBounds(control, &frame);
    // Converting to a null view gives window coordinates. Taking off the content's origin then
    // gives content coordinates: a control at y 62 and 20 high, in a content starting at y 22, has
    // its centre at 62 - 22 + 10 = 50.
    HIViewConvertRect(&frame, control, nullptr);
    HIViewRef content = nullptr;
    HIViewFindByID(HIViewGetRoot(HIViewGetWindow(control)), kHIViewWindowContentID, &content);
    HIRect contentFrame;
    HIViewGetFrame(content, &contentFrame);
    return QPointF(frame.origin.x - contentFrame.origin.x + frame.size.width / 2,
                   frame.origin.y - contentFrame.origin.y + frame.size.height / 2);
}

// Clicks through the window at the control's centre rather than calling the control. The short
// loop run afterwards lets work queued by the click finish before the caller checks its result.
void ClickControl(ControlRef control) {
    hitest::Click(HIViewGetWindow(control), CentreOf(control));
    RunMainLoopFor(std::chrono::milliseconds(10));
}

// Sends a full press and release, then runs the loop briefly for the same reason as a click. For a
// Control combination the tests pass the control code as text, such as \x17 (23) for W.
void PressKey(WindowRef window, int key, Qt::KeyboardModifiers modifiers, const QString& text = {}) {
    hitest::SendKey(window, QEvent::KeyPress, key, modifiers, text);
    hitest::SendKey(window, QEvent::KeyRelease, key, modifiers, text);
    RunMainLoopFor(std::chrono::milliseconds(10));
}

// A controller of the fixture's options dialog that records what it is told.
class OptionsController : public XTNibDialogController {
public:
    explicit OptionsController(CFStringRef window = CFSTR("Options"), UInt32 flags = 0)
        : XTNibDialogController(CFSTR("NibDialogs"), window, flags, FixtureBundle()) {}

    // Runs during the preparation of a dialog, when its controls already exist and can be bound.
    // The flags are read here, so a test has to set them before it starts the run. Any result
    // other than noErr makes the run give up.
    OSStatus SetUpDialog(XTNibDialog*) override {
        ++setUps;
        if (bindWrap) {
            EXPECT_EQ(BindCheckbox(kSig, kWrap, &wrap), noErr);
        }
        if (checkCount) {
            EXPECT_EQ(InstallEditTextChecking(kSig, kCount, true, true, true), noErr);
        }
        return setUpResult;
    }
    // Writes the command as its four characters, so OK is recorded as "modal ok  " with two
    // trailing spaces and Cancel as "modal not!".
    OSStatus ModalDialogEnded(XTNibDialog*, HICommand* command) override {
        ended.push_back("modal " + hitest::CodeText(command->commandID));
        return noErr;
    }
    OSStatus SheetEnded(XTNibDialog*, HICommand* command) override {
        ended.push_back("sheet " + hitest::CodeText(command->commandID));
        return noErr;
    }
    ControlKeyFilterResult FilterEditTextKey(XTNibDialog* dialog, OSType signature, SInt32 id, ControlRef control,
                                             SInt16* keyCode, SInt16* charCode, EventModifiers*) override {
        // Recorded before the decision, so filtered also holds the characters that are then
        // blocked.
        filtered.push_back(char(*charCode));
        return IsDigitKey(dialog, signature, id, control, keyCode, charCode) ? kControlKeyFilterPassKey
                                                                             : kControlKeyFilterBlockKey;
    }
    void ValidateEditText(XTNibDialog* dialog, OSType signature, SInt32 id, ControlRef) override {
        // The copied string belongs to the caller, and Adopt takes over that reference so that it
        // is released on return.
        ObjectRef<CFStringRef> text = Adopt(dialog->CopyControlCFString(signature, id));
        validated.push_back(Text(text));
    }

    bool bindWrap = true;
    bool checkCount = false;
    Boolean wrap = false;
    int setUps = 0;
    OSStatus setUpResult = noErr;
    std::vector<std::string> ended;
    std::string filtered;
    std::vector<std::string> validated;
};

// Counts the modal sessions the application would be told of.
class NibDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Without the fixture no dialog could be loaded, so the test stops here instead of failing
        // further on for a less obvious reason.
        ASSERT_NE(FixtureBundle(), nullptr);
        ModalSessionHooks hooks;
        // The hook's argument is kept in the text, so a journal comparison also checks which modal
        // state was asked for.
        hooks.began = [this](bool partial) { journal.push_back(partial ? "menus modal" : "menus modal, all"); };
        hooks.ended = [this] { journal.push_back("menus back"); };
        previous = SetModalSessionHooks(hooks);
    }
    // The hooks installed by SetUp capture this fixture, so the earlier ones must be back before
    // it is destroyed.
    void TearDown() override { SetModalSessionHooks(previous); }

    ModalSessionHooks previous;
    std::vector<std::string> journal;
};

}  // namespace

TEST_F(NibDialogTest, TitlesGiveTheirShortcutsAndHintsOnce) {
    OptionsController controller;
    controller.bindWrap = false;
    int asked = 0;
    // The responder is called while the dialog is up, and the checks on the live dialog are made
    // inside it. Its result is the index of the button to take, or -1 when the dialog has already
    // been answered.
    StModalResponder responder([&](const ModalQuestion&) {
        ++asked;
        XTNibDialog* dialog = controller.GetDialog();
        struct Case {
            SInt32 id;
            const char* title;
            UniChar key;
            UInt32 modifiers;
            bool hint;
            std::u16string hintTitle;
        } cases[] = {
            {kWrap, "Wrap around", 'W', cmdKey, true, u"Wrap around  \u2318W"},
            {kCase, "Case sensitive", 'S', shiftKey | optionKey, true, u"Case sensitive  \u2325\u21E7S"},
            {kOther, "Other", 'O', cmdKey, false, u"<none>"},
            {kLead, "\u2318Leading", 0, 0, false, u"<none>"},  // a glyph at the start is text
        };
        for (const Case& c : cases) {
            ControlRef control = dialog->GetControl(kSig, c.id);
            EXPECT_EQ(TitleOf(control), c.title) << c.id;
            XTNibShortcut shortcut;
            ByteCount size = 0;
            // The property exists only for titles that gave a shortcut. A key of 0 in the table
            // stands for a title without one.
            const bool has = GetControlProperty(control, kXTNibDialogPropertyCreator, kXTNibTitleShortcutTag,
                                                sizeof shortcut, &size, &shortcut) == noErr;
            EXPECT_EQ(has, c.key != 0) << c.id;
            if (has) {
                EXPECT_EQ(shortcut.key, c.key);
                EXPECT_EQ(shortcut.modifiers, c.modifiers);
                EXPECT_EQ(bool(shortcut.showsHint), c.hint);
            }
            EXPECT_EQ(Units(control, kXTNibHintTitleTag), c.hintTitle) << c.id;
        }
        // The union over all shortcuts: Command from two of the titles, Shift and Option from
        // "Case sensitive".
        EXPECT_EQ(dialog->GetWatchedModifiers(), UInt32(cmdKey | shiftKey | optionKey));
        // Holding Command shows the hints after the key-repeat delay; letting
        // go brings the plain titles back.
        dialog->UpdateShortcutHints(cmdKey);
        EXPECT_TRUE(RunMainLoopUntil([&] { return dialog->HintsShown(); }, std::chrono::seconds(3)));
        EXPECT_EQ(TitleOf(dialog->GetControl(kSig, kWrap)), "Wrap around  \u2318W");
        EXPECT_EQ(TitleOf(dialog->GetControl(kSig, kOther)), "Other");  // no hint for the hintless glyph
        // Here no loop is run before the checks: hiding the hints has to work at once, unlike
        // showing them.
        dialog->UpdateShortcutHints(0);
        EXPECT_FALSE(dialog->HintsShown());
        EXPECT_EQ(TitleOf(dialog->GetControl(kSig, kWrap)), "Wrap around");
        return 1;  // Cancel
    });
    EXPECT_EQ(controller.RunModal(), noErr);
    EXPECT_EQ(controller.RunModal(), noErr);  // a second preparation finds no glyphs and changes nothing
    // Shows that the checks in the responder really ran, once for each run.
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(TitleOf(controller.GetDialog()->GetControl(kSig, kWrap)), "Wrap around");
}

TEST_F(NibDialogTest, ARunModalIsAnsweredThroughRealClicksAndKeysWithTheMenusModal) {
    OptionsController controller;
    controller.checkCount = true;
    // A copy that outlives the responder's call, so the question can be compared after the dialog
    // has closed.
    ModalQuestion asked;
    bool servedWhileUp = false;
    const AEEventClass kClass = 'Test';
    const AEEventID kID = 'dlog';
    // The plus sign turns the lambda into a plain function pointer, so the very same handler can
    // be passed to the removal call later.
    auto handler = +[](const AppleEvent*, AppleEvent*, SRefCon served) -> OSErr {
        *static_cast<bool*>(served) = true;
        return noErr;
    };
    ASSERT_EQ(AEInstallEventHandler(kClass, kID, handler, &servedWhileUp, false), noErr);
    StModalResponder responder([&](const ModalQuestion& question) {
        asked = question;
        XTNibDialog* dialog = controller.GetDialog();
        WindowRef window = dialog->GetWindow();
        EXPECT_TRUE(controller.IsModalRunning());
        EXPECT_EQ(journal, std::vector<std::string>{"menus modal"});
        // Three clicks on the bound check box: the variable follows each.
        ControlRef wrap = dialog->GetControl(kSig, kWrap);
        // Three clicks starting from off end at on. The shortcut that follows must therefore turn
        // the box off, and a shortcut that did nothing would be noticed.
        for (bool expected : {true, false, true}) {
            ClickControl(wrap);
            EXPECT_EQ(bool(controller.wrap), expected);
        }
        // Its shortcut (Command is the Ctrl key) clicks it once more.
        PressKey(window, Qt::Key_W, Qt::ControlModifier, QStringLiteral("\x17"));
        EXPECT_FALSE(controller.wrap);
        // A disabled control's shortcut does nothing.
        PressKey(window, Qt::Key_D, Qt::ControlModifier, QStringLiteral("\x04"));
        EXPECT_EQ(GetControl32BitValue(dialog->GetControl(kSig, kDisabled)), 0);
        // The field takes digits only; each key is validated after its text is in.
        ClickControl(dialog->GetControl(kSig, kCount));
        for (const char* key : {"4", "x", "2"})
            PressKey(window, QChar(key[0]).toUpper().unicode(), Qt::NoModifier, QString::fromLatin1(key));
        // The filter saw all three keys, but x was blocked and never reached the text. Validation
        // therefore ran twice, with "4" and then "42".
        EXPECT_EQ(controller.filtered, "4x2");
        EXPECT_EQ(controller.validated, (std::vector<std::string>{"4", "42"}));
        // An Apple event sent now is served while the dialog runs.
        AppleEvent event = {typeNull, nullptr};
        // The event is addressed to this process itself. It is sent without waiting for a reply,
        // so the handler can run later, when the dialog's loop serves it.
        ProcessSerialNumber self{0, kCurrentProcess};
        AEAddressDesc address{typeNull, nullptr};
        AECreateDesc(typeProcessSerialNumber, &self, sizeof self, &address);
        AECreateAppleEvent(kClass, kID, &address, kAutoGenerateReturnID, kAnyTransactionID, &event);
        AppleEvent reply = {typeNull, nullptr};
        EXPECT_EQ(AESend(&event, &reply, kAENoReply, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr), noErr);
        AEDisposeDesc(&event);
        AEDisposeDesc(&address);
        // Waits inside the responder while the modal run is still up, which is what proves that
        // Apple events are not held back until the dialog closes.
        EXPECT_TRUE(RunMainLoopUntil([&] { return servedWhileUp; }, std::chrono::seconds(2)));
        // Return clicks the default button.
        PressKey(window, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        // The command is already recorded although RunModal has not returned yet.
        EXPECT_EQ(controller.GetLastCommand().commandID, UInt32(kHICommandOK));
        return -1;  // already answered
    });
    EXPECT_EQ(controller.RunModal(), noErr);
    // The handler was installed with the address of a local variable, so it has to be removed
    // before the test returns.
    AERemoveEventHandler(kClass, kID, handler, false);
    EXPECT_EQ(asked.title, "Options");
    EXPECT_EQ(asked.buttons.size(), 3u);
    // The default and cancel buttons are given as indexes into the list of titles.
    EXPECT_EQ(asked.buttons[size_t(asked.defaultButton)], "OK");
    EXPECT_EQ(asked.buttons[size_t(asked.cancelButton)], "Cancel");
    EXPECT_EQ(controller.GetLastCommand().commandID, UInt32(kHICommandOK));
    EXPECT_EQ(controller.ended, std::vector<std::string>{"modal ok  "});
    EXPECT_TRUE(servedWhileUp);
    EXPECT_FALSE(IsWindowVisible(controller.GetDialog()->GetWindow()));
    EXPECT_EQ(journal, (std::vector<std::string>{"menus modal", "menus back"}));
    EXPECT_EQ(ModalSessionDepth(), 0);
}

TEST_F(NibDialogTest, NestedRunsPutTheMenusIntoTheModalStateOnce) {
    OptionsController outer, inner;
    int depthInside = 0;
    // One responder serves both dialogs. Its first call comes from the outer run and starts the
    // inner one, which calls it again. Now inner is running, so the depth of 2 is noted and 1
    // cancels the inner dialog. Control returns to the first call, which cancels the outer one the
    // same way.
    StModalResponder responder([&](const ModalQuestion&) {
        if (inner.IsModalRunning())
            depthInside = ModalSessionDepth();
        else
            EXPECT_EQ(inner.RunModal(), noErr);
        return 1;
    });
    EXPECT_EQ(outer.RunModal(), noErr);
    EXPECT_EQ(depthInside, 2);
    // Only the outermost run tells the hooks, when the depth goes from 0 to 1 and back to 0. The
    // inner run changes it between 1 and 2 without an entry.
    EXPECT_EQ(journal, (std::vector<std::string>{"menus modal", "menus back"}));
    EXPECT_EQ(outer.ended, std::vector<std::string>{"modal not!"});
    EXPECT_EQ(inner.ended, std::vector<std::string>{"modal not!"});
}

TEST_F(NibDialogTest, ASheetOnADocumentWindowEndsWithItsCommand) {
    CWindow parent;
    ASSERT_EQ(parent.Create(kDocumentWindowClass, kWindowStandardDocumentAttributes, {100, 100, 500, 700}), noErr);
    parent.Show();
    OptionsController controller(CFSTR("OptionsSheet"));
    ModalQuestion asked;
    StModalResponder responder([&](const ModalQuestion& question) {
        asked = question;
        // While the sheet is up its parent counts as blocked by it; the same question must give
        // false once the sheet has ended.
        EXPECT_TRUE(HIWindowIsDocumentModalTarget(parent.GetWindowRef(), nullptr));
        ClickControl(controller.GetDialog()->GetControl(kSig, kWrap));
        return question.defaultButton;
    });
    // Unlike RunModal this returns while the sheet is still showing. The answer comes later, when
    // the main loop runs, so the controller, the parent and the responder have to stay alive until
    // then.
    EXPECT_EQ(controller.BeginSheetForWindow(&parent), noErr);
    EXPECT_TRUE(controller.IsSheetShowing());
    EXPECT_EQ(journal, std::vector<std::string>{});  // a sheet is not application-modal
    ASSERT_TRUE(RunMainLoopUntil([&] { return !controller.IsSheetShowing(); }, std::chrono::seconds(2)));
    EXPECT_EQ(asked.kind, ModalQuestion::Kind::sheet);
    EXPECT_EQ(controller.ended, std::vector<std::string>{"sheet ok  "});
    EXPECT_TRUE(controller.wrap);
    EXPECT_FALSE(HIWindowIsDocumentModalTarget(parent.GetWindowRef(), nullptr));
    EXPECT_FALSE(IsWindowVisible(controller.GetDialog()->GetWindow()));
    EXPECT_EQ(controller.Dismiss(nullptr, false), paramErr);  // nothing runs any more
}

TEST_F(NibDialogTest, WithNobodyToAnswerTheCancelButtonIsTaken) {
    // No responder is installed here, and the outcome equals that of a responder choosing Cancel.
    OptionsController controller;
    EXPECT_EQ(controller.RunModal(), noErr);
    EXPECT_EQ(controller.GetLastCommand().commandID, UInt32(kHICommandCancel));
    EXPECT_EQ(controller.ended, std::vector<std::string>{"modal not!"});
}

TEST_F(NibDialogTest, MissingOrWrongNibsAndControlsAnswerAStatusAndShowNothing) {
    struct Case {
        CFStringRef nib;
        CFStringRef window;
        OSStatus status;
    } cases[] = {
        {CFSTR("NoSuchNib"), CFSTR("Options"), kIBCarbonRuntimeCantFindNibFile},
        {CFSTR("NibDialogs"), CFSTR("NoSuchWindow"), kIBCarbonRuntimeCantFindObject},
        {CFSTR("TestDialogs"), CFSTR("Broken"), kIBCarbonRuntimeObjectNotOfRequestedType},
        {CFSTR("NibDialogs"), CFSTR("Document"), paramErr},  // not a modal window class
        {CFSTR("../NibTest"), CFSTR("Options"), kIBCarbonRuntimeCantFindNibFile},
    };
    int asked = 0;
    // Counts any question that is asked. No dialog may get far enough to ask one, so the count has
    // to stay 0.
    StModalResponder responder([&](const ModalQuestion&) { return ++asked, 0; });
    for (const Case& c : cases) {
        XTNibDialogController controller(c.nib, c.window, 0, FixtureBundle());
        EXPECT_EQ(controller.RunModal(), c.status) << Text(c.nib) << "/" << Text(c.window);
        // The parent is null as well, yet the status expected for each case is the same one the
        // modal run gave.
        EXPECT_EQ(controller.BeginSheet(static_cast<WindowRef>(nullptr)), c.status == paramErr ? paramErr : c.status);
    }
    EXPECT_EQ(asked, 0);
    // Each of the five modal runs enters the modal state and leaves it again even though its
    // dialog failed, so an early return must not skip the second step. The sheet attempts add no
    // entries.
    EXPECT_EQ(journal, (std::vector<std::string>{"menus modal", "menus back", "menus modal", "menus back",
                                                 "menus modal", "menus back", "menus modal", "menus back",
                                                 "menus modal", "menus back"}));

    // Controls that are missing or of the wrong kind.
    OptionsController controller;
    // Keeps SetUpDialog from binding the check box, so the binding calls below are the only ones
    // made.
    controller.bindWrap = false;
    EXPECT_EQ(controller.BindCheckbox(kSig, kWrap, &controller.wrap), paramErr);  // no dialog yet
    StModalResponder inside([&](const ModalQuestion&) {
        XTNibDialog* dialog = controller.GetDialog();
        // The status depends on the call: binding or installing a check on a missing control gives
        // paramErr, while refreshing, unbinding or changing one gives errUnknownControl.
        EXPECT_EQ(controller.BindCheckbox(kSig, 99, &controller.wrap), paramErr);
        EXPECT_EQ(controller.RefreshBoundControl(kSig, 99), errUnknownControl);
        EXPECT_EQ(controller.UnbindControl(kSig, 99), errUnknownControl);
        EXPECT_EQ(controller.InstallEditTextChecking(kSig, 99, true, false, false), paramErr);
        // The field exists, so it is this combination of options that is refused; with all three
        // true the same call succeeds in SetUpDialog.
        EXPECT_EQ(controller.InstallEditTextChecking(kSig, kCount, true, false, true), paramErr);
        // A check box exists under this ID but holds no editable text, which is a different error
        // from a missing control.
        EXPECT_EQ(controller.SetControlCFString(kSig, kWrap, CFSTR("text")), errDataNotSupported);
        EXPECT_EQ(controller.SetControlCFString(kSig, 99, CFSTR("text")), errUnknownControl);
        EXPECT_EQ(controller.SetControlCFString(kSig, kCount, nullptr), paramErr);
        EXPECT_EQ(controller.CopyControlCFString(kSig, kWrap), nullptr);
        EXPECT_EQ(controller.GetControlTextLength(kSig, 99), 0);
        EXPECT_EQ(dialog->SetHiddenShortcut(kSig, 99, 'K', cmdKey), errUnknownControl);
        // A hidden shortcut needs a modifier; a bare key is refused.
        EXPECT_EQ(dialog->SetHiddenShortcut(kSig, kOK, 'K', 0), paramErr);
        EXPECT_EQ(dialog->EnableControl(kSig, 99), errUnknownControl);
        dialog->HideControl(kSig, 99);  // silent
        EXPECT_EQ(controller.SetControlCFString(kSig, kCount, CFSTR("12")), noErr);
        EXPECT_EQ(controller.GetControlTextLength(kSig, kCount), 2);
        // Starts at -1 so that both writes can be seen: 12 when the text is a number, and 0 when
        // the prompt's text is not.
        SInt32 number = -1;
        EXPECT_TRUE(XTNibDialogController::ControlTextIsUnsignedInteger(dialog, kSig, kCount, &number));
        EXPECT_EQ(number, 12);
        EXPECT_FALSE(XTNibDialogController::ControlTextIsUnsignedInteger(dialog, kSig, kPrompt, &number));
        EXPECT_EQ(number, 0);
        return 1;
    });
    EXPECT_EQ(controller.RunModal(), noErr);
}

TEST_F(NibDialogTest, AHiddenShortcutClicksItsButtonAndAFailedSetUpShowsNothing) {
    OptionsController controller;
    StModalResponder responder([&](const ModalQuestion&) {
        XTNibDialog* dialog = controller.GetDialog();
        // Set while the dialog is already running, and it has to work for the very next key press.
        EXPECT_EQ(dialog->SetHiddenShortcut(kSig, kOK, 'K', cmdKey), noErr);
        EXPECT_EQ(TitleOf(dialog->GetControl(kSig, kOK)), "OK");  // never shown
        PressKey(dialog->GetWindow(), Qt::Key_K, Qt::ControlModifier, QStringLiteral("\x0b"));
        return -1;
    });
    EXPECT_EQ(controller.RunModal(), noErr);
    EXPECT_EQ(controller.GetLastCommand().commandID, UInt32(kHICommandOK));

    OptionsController refusing;
    // The refusal comes from SetUpDialog. RunModal hands that status back unchanged, the window
    // stays hidden, and ModalDialogEnded is not called because no dialog ever ran.
    refusing.setUpResult = userCanceledErr;
    EXPECT_EQ(refusing.RunModal(), userCanceledErr);
    EXPECT_FALSE(IsWindowVisible(refusing.GetDialog()->GetWindow()));
    EXPECT_TRUE(refusing.ended.empty());
}

TEST_F(NibDialogTest, AControllerAskedToDeleteItselfGoesOnTheNextTurn) {
    // Static because a local struct and a lambda without captures can use it, which they could not
    // do with an automatic variable.
    static int destroyed = 0;
    struct Counted : OptionsController {
        ~Counted() override { ++destroyed; }
    };
    // Has to come from new, since the controller deletes itself. The test does not delete it and
    // must not use the pointer once the main loop has run again.
    auto* controller = new Counted;
    controller->SetFlags(kXTNibDialogDeleteWhenDone, 0);
    EXPECT_EQ(controller->RunModal(), noErr);
    // Still alive right after RunModal returns, so a caller could still read the result; the
    // deletion waits for the main loop.
    EXPECT_EQ(destroyed, 0);
    EXPECT_TRUE(RunMainLoopUntil([] { return destroyed == 1; }, std::chrono::seconds(2)));
}

TEST_F(NibDialogTest, ASavedSizeIsRestoredAtTheAlertPositionAndSavedAgain) {
    ASSERT_EQ(CPrefManager::MakeShared(), noErr);
    CPrefManager* prefs = CPrefManager::Shared();
    // The order is top, left, bottom, right: 510 - 10 gives the width of 500 and 260 - 10 the
    // height of 250.
    const QDRect saved = {10, 10, 260, 510};  // 500 x 250
    ASSERT_EQ(prefs->SetRect(CFSTR("OptionsDialogFrame"), &saved), noErr);
    struct SizedController : OptionsController {
        bool RestoresWindowSize(XTNibDialog*) override { return true; }
        // The name promises a reference the caller will release. A constant string can be returned
        // as it is, since releasing a CFSTR constant does not destroy it.
        CFStringRef CopyWindowFramePrefKey(XTNibDialog*) override { return CFSTR("OptionsDialogFrame"); }
    } controller;
    QDRect shown = {};
    StModalResponder responder([&](const ModalQuestion&) {
        GetWindowBounds(controller.GetDialog()->GetWindow(), kWindowContentRgn, &shown);
        // Moved while the dialog is up, so the frame saved at the end differs from the stored one.
        // Finding 40 and 60 afterwards proves that a new save took place.
        MoveWindow(controller.GetDialog()->GetWindow(), 40, 60, false);
        return 0;
    });
    EXPECT_EQ(controller.RunModal(), noErr);
    EXPECT_EQ(shown.right - shown.left, 500);
    EXPECT_EQ(shown.bottom - shown.top, 250);
    EXPECT_NE(shown.left, 10);  // not the saved place: the alert position
    QDRect after = {};
    ASSERT_EQ(prefs->GetRect(CFSTR("OptionsDialogFrame"), &after), noErr);
    EXPECT_EQ(after.left, 40);
    EXPECT_EQ(after.top, 60);
    EXPECT_EQ(after.right - after.left, 500);
    // Removes the stored frame so that it cannot affect a later test or run.
    prefs->RemovePref(CFSTR("OptionsDialogFrame"));
}
