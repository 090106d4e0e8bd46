// The about box (one window, its version line, the credits' placeholders)
// and the Emacs key-state panel following the key state the key handler
// broadcasts and closing when the emulation is switched off.

#include "scripting/TAEServerEvent.h"
#include "../scripting/InertApplication.h"
#include "app/XQAboutWindowController.h"
#include "app/XQEmacsStatePanelController.h"
#include "AppKit/NSWindow.h"
#include "CoreFoundation/CFBundle.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/CBroadcaster.h"
#include "foundation/CPrefManager.h"
#include "foundation/AppIdentity.h"
#include "windows/MAEWindowManager.h"
#include "windows/WindowClassNames.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

namespace {

// Drives the about box and the Emacs key-state panel directly inside the test process. The text
// helpers run over tables of cases, while the windows are opened through their shared accessors
// and checked before and after closing. The panel test builds its surroundings in order:
// preferences, an application object, then a window manager that knows the panel's class. Strings
// are compared through UTF8, which turns a null reference into "(null)", so a missing string fails
// even where empty text is expected.
std::string UTF8(CFStringRef text) { return text ? CFStringGetUTF8(text) : std::string("(null)"); }

}  // namespace

TEST(AboutBox, OneWindowWithTheVersionLineAndANewControllerAfterClosing) {
    NSAutoreleasePool pool;
    XQAboutWindowController::showAboutBox();
    XQAboutWindowController* first = XQAboutWindowController::shared();
    ASSERT_NE(first, nullptr);
    const std::string version = "version " + UTF8(GetMarketingVersion()) + " (" + UTF8(GetProductBuildNumberString()) + ")";
    EXPECT_EQ(UTF8(first->versionString()), version);
    // The line above is built from the getters themselves, so this literal pins their values: a
    // new version or build number must be changed here too.
    EXPECT_EQ(version, "version 0.1 (100)");
    EXPECT_EQ(UTF8(first->aboutWindowTitle()), "About Quillet");
    EXPECT_EQ(UTF8(first->appName()), "Quillet");
    EXPECT_TRUE(first->window()->isVisible());
    XQAboutWindowController::showAboutBox();
    EXPECT_EQ(XQAboutWindowController::shared(), first) << "a second command brings the same window forward";

    first->cancel();
    // No main loop runs between cancel and this check, so cancel has to clear the shared pointer
    // before it returns.
    EXPECT_EQ(XQAboutWindowController::shared(), nullptr);
    testsupport::RunMainLoopFor(std::chrono::milliseconds(10));
    XQAboutWindowController::showAboutBox();
    ASSERT_NE(XQAboutWindowController::shared(), nullptr);
    XQAboutWindowController::shared()->cancel();
}

// In the second row the name differs from the credits only in case and still counts as a match, so
// the placeholder goes and ", and " stays. Empty credits must give an empty string, not null.
TEST(AboutBox, CreditsPlaceholdersAreFilledOrRemoved) {
    struct Case {
        const char *credits, *name, *expected;
    } cases[] = {
        {"Thanks to #coconspirator# (PCRE #pcreversion#)", "Ada Lovelace", "Thanks to Ada Lovelace (PCRE 8.45)"},
        {"Ada Lovelace, and #coconspirator#", "ada lovelace", "Ada Lovelace, and "},  // already named: no duplicate
        {"Thanks #coconspirator##coconspirator#", "", "Thanks "},                  // nameless: removed
        {"", "Ada", ""},
    };
    for (const Case& c : cases) {
        auto credits = Adopt(CFStringCreateWithUTF8(c.credits));
        auto name = Adopt(CFStringCreateWithUTF8(c.name));
        auto filled = Adopt(XQAboutWindowController::CopyCredits(credits.Get(), name.Get(), CFSTR("8.45")));
        EXPECT_EQ(UTF8(filled.Get()), c.expected);
    }
    // The font and colour tables add no text, and the space after \fs24 only ends that control
    // word. \par becomes a newline, \'e9 becomes U+00E9, the escaped braces become plain ones, and
    // decimal 8212 is U+2014.
    auto text = Adopt(XQAboutWindowController::CopyPlainTextOfRTF(
        "{\\rtf1\\ansi{\\fonttbl\\f0\\fswiss Helvetica;}{\\colortbl;\\red0\\green0\\blue0;}"
        "\\f0\\fs24 Credits\\par caf\\'e9 \\{ok\\}\\u8212?}"));
    EXPECT_EQ(UTF8(text.Get()), "Credits\ncaf\u00e9 {ok}\u2014?");
}

TEST(EmacsStatePanel, TheTextOfEachKeyState) {
    struct Case {
        // In the rows the first value picks the prefix, the second is the number printed after
        // C-u, the third selects a command name (8 gives forward-word), and the flag asks for the
        // C-u form: {0x8000, 12, 0, true} gives "C-u 12".
        EmacsKeyState state;
        const char* shown;
        const char* expected;
    } cases[] = {
        {{0x8000, 0, 0, true}, "", "C-u"},
        {{0x8000, 12, 0, true}, "", "C-u 12"},
        {{0x8000, 0, 8, false}, "", "forward-word"},
        {{0x8000, 0, 34, false}, "", "transpose-words"},
        {{0x8000, 0, 0, false}, "x", ""},  // top level, no command: empty
        {{0x8001, 0, 0, false}, "", "C-x "},
        {{0x8002, 0, 0, false}, "", "M-"},
        {{0x8000 + 7, 0, 0, false}, "kept", "kept"},  // a prefix without a name leaves the text
    };
    for (const Case& c : cases) {
        auto shown = Adopt(CFStringCreateWithUTF8(c.shown));
        // Both shown and text are adopted, so the function must return a reference of its own even
        // when it hands back the text it was given.
        auto text = Adopt(CopyEmacsStateText(c.state, shown.Get()));
        EXPECT_EQ(UTF8(text.Get()), c.expected);
    }
}

TEST(EmacsStatePanel, FollowsTheBroadcastKeyStateAndClosesWhenTheEmulationGoesOff) {
    NSAutoreleasePool pool;
    ASSERT_EQ(CPrefManager::MakeShared(), noErr);
    CPrefManager* prefs = CPrefManager::Shared();
    prefs->SetBoolean(CFSTR("EmulateEmacsKeyBindings"), true);
    prefs->SetBoolean(CFSTR("DisplayEmacsStatusWindow"), true);
    SmartPtr<AEValue> previousApplication = AEValue::GetApplication();
    SmartPtr<InertApplication> application(new InertApplication);
    AEValue::SetApplication(application.Get());
    auto manager = std::make_unique<MAEWindowManager>();
    // The class code 'Emax' ties the window name, the preference key base and the creating
    // function together; the panel returned below must carry it.
    RegisterWindowClassName(CFSTR("EmacsStateFloater"), 'Emax');
    RegisterWindowPrefKeyBase('Emax', CFSTR("EmacsStatus"));
    manager->RegisterWindowClass('Emax', CreateEmacsStateFloater, 0);

    SmartPtr<CWindow> floater = GetEmacsStateFloater();
    ASSERT_TRUE(floater);
    EXPECT_EQ(floater->GetClass(), OSType('Emax'));
    EXPECT_EQ(GetEmacsStateFloater().Get(), floater.Get()) << "one panel";
    auto* controller = static_cast<CEmacsStateFloater*>(floater.Get())->Controller();
    ASSERT_NE(controller, nullptr);
    floater->Show();
    NSWindow* panel = controller->window();
    EXPECT_TRUE(panel->isVisible());

    // The panel is not attached to this broadcaster here, so it must hear the message whoever
    // sends it, and must update before BroadcastMessage returns, since no main loop runs before
    // the check.
    CBroadcaster keyHandler;
    const EmacsKeyState typed[] = {{0x8000, 0, 0, true}, {0x8000, 12, 0, true}, {0x8000, 0, 8, false}};
    const char* shown[] = {"C-u", "C-u 12", "forward-word"};
    for (int i = 0; i < 3; ++i) {
        EmacsKeyState state = typed[i];
        keyHandler.BroadcastMessage(kMsgApplicationDidChangeEmacsState, nullptr, &state, sizeof state, nullptr);
        EXPECT_EQ(UTF8(controller->emacsStateString()), shown[i]);
    }

    prefs->SetBoolean(CFSTR("AutoIndent"), false);
    EXPECT_TRUE(panel->isVisible()) << "another preference leaves the panel open";
    prefs->SetBoolean(CFSTR("EmulateEmacsKeyBindings"), false);
    EXPECT_FALSE(panel->isVisible());
    // The test drops its own reference and lets the loop run before asking again; the raw
    // controller and panel pointers are not used from here on.
    floater = nullptr;
    testsupport::RunMainLoopFor(std::chrono::milliseconds(10));
    prefs->SetBoolean(CFSTR("EmulateEmacsKeyBindings"), true);
    SmartPtr<CWindow> again = GetEmacsStateFloater();
    EXPECT_TRUE(again) << "the next need makes a new panel";
    if (auto* next = again ? static_cast<CEmacsStateFloater*>(again.Get())->Controller() : nullptr)
        next->close();
    again = nullptr;
    testsupport::RunMainLoopFor(std::chrono::milliseconds(10));
    // The manager goes only after the second panel is closed and released. The earlier application
    // is put back last, because that object is shared by the whole process.
    manager.reset();
    AEValue::SetApplication(previousApplication.Get());
}
