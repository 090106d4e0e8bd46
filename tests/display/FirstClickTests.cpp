// The real program on a private X display of a laptop's size, met as a
// person first meets it: its document window is painted across its whole
// width and height, and the first click of the session, on a title of the
// window's menu bar or on the function pop-up of a Python file's window,
// opens that menu. Each place is found from the screen's pixels. Once on a
// bare server (no one gives the window the focus) and once under a window
// manager.

#include "ApplicationTestServer.h"
#include "ProgramOnADisplay.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>

using apptest::Folder;
using apptest::QuilletProgram;
using displaytest::Added;
using displaytest::Image;
using displaytest::ProgramOnADisplay;
using displaytest::ScreenRect;
using displaytest::TopLevel;
using displaytest::WaitUntil;

namespace {

using namespace std::chrono_literals;

constexpr int kMenuBarHeight = 22;        // the window's top rows
constexpr int kNavigationBarHeight = 16;  // the bar of pop-ups under them
constexpr int kPartsAcross = 4;           // the window is looked at in quarters

// Two functions: the pop-up lists both.
constexpr const char* kPython = "def alpha():\n    return 1\n\n\ndef beta():\n    return 2\n";

class FirstClickOnADisplay : public ::testing::TestWithParam<const char*>, protected ProgramOnADisplay {
protected:
    void SetUp() override {
        if (const std::string missing = MissingTools(GetParam()); !missing.empty())
            GTEST_SKIP() << missing;
        ASSERT_NO_FATAL_FAILURE(Start(fFolder.Write("sample.py", kPython), GetParam(), false));
        ASSERT_TRUE(WaitUntil([&] { return FindDocumentWindow(); }, 20s)) << "no document window";
        displaytest::Settle(*fDisplay, fWindow);
    }
    void TearDown() override { Stop(); }

    // The largest window that is not a menu: the document window.
    bool FindDocumentWindow() {
        bool found = false;
        for (const TopLevel& window : fDisplay->TopLevels())
            if (!window.overrideRedirect && window.frame.width > 300 && window.frame.height > 200 &&
                (!found || window.frame.width * window.frame.height > fWindow.frame.width * fWindow.frame.height)) {
                fWindow = window;
                found = true;
            }
        return found;
    }

    // Clicks the point; the menu it opened (a window the program did not
    // show before that holds text), or a failure.
    ::testing::AssertionResult ClickOpensAMenu(int x, int y, TopLevel* menu) {
        const std::vector<TopLevel> before = fDisplay->TopLevels();
        fDisplay->Xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "1"});
        const bool opened = WaitUntil(
            [&] {
                for (const TopLevel& window : Added(before, fDisplay->TopLevels()))
                    if (window.overrideRedirect) {
                        *menu = window;
                        return true;
                    }
                return false;
            },
            10s);
        if (!opened) {
            displaytest::KeepScreen(*fDisplay, "no-menu");
            return ::testing::AssertionFailure() << "no menu opened at " << x << "," << y;
        }
        return ::testing::AssertionSuccess();
    }

    // Opens the function pop-up of the navigation bar: its right half holds
    // the pop-up first, then the bar's other buttons; its title is the
    // function at the insertion point once the file is scanned.
    ::testing::AssertionResult OpenFunctionPopUp(TopLevel* menu) {
        const ScreenRect right{fWindow.content.x + fWindow.content.width / 2, fWindow.content.y + kMenuBarHeight,
                               fWindow.content.width / 2, kNavigationBarHeight};
        std::vector<std::pair<int, int>> buttons;
        const bool shown = WaitUntil(
            [&] {
                buttons = displaytest::InkRuns(fDisplay->Capture(right), 8);
                return !buttons.empty() && buttons.front().second - buttons.front().first > 30;
            },
            10s);
        if (!shown)
            return ::testing::AssertionFailure() << "the navigation bar shows no function pop-up";
        fBeforeMenu = fDisplay->TopLevels();
        return ClickOpensAMenu(right.x + (buttons.front().first + buttons.front().second) / 2,
                               right.y + kNavigationBarHeight / 2, menu);
    }

    // The items a menu shows.
    size_t ShownItems(const TopLevel& menu) { return displaytest::TextBands(displaytest::Settle(*fDisplay, menu)).size(); }

    Folder fFolder;
    TopLevel fWindow;
    std::vector<TopLevel> fBeforeMenu;  // the windows before the pop-up opened
};

// No quarter of the window, across or down, is left as the server's bare
// background (black) or a single colour.
TEST_P(FirstClickOnADisplay, TheDocumentWindowIsPaintedAcrossItsWholeArea) {
    const ScreenRect& content = fWindow.content;
    const Image picture = displaytest::Settle(*fDisplay, fWindow);
    ASSERT_FALSE(picture.Empty());
    for (int part = 0; part < kPartsAcross; ++part) {
        const ScreenRect column{content.x + content.width * part / kPartsAcross, content.y,
                                content.width / kPartsAcross, content.height};
        const ScreenRect row{content.x, content.y + content.height * part / kPartsAcross, content.width,
                             content.height / kPartsAcross};
        for (const auto& [what, area] : {std::pair{"column", column}, std::pair{"row", row}}) {
            SCOPED_TRACE(std::string(what) + " " + std::to_string(part + 1) + " of " + std::to_string(kPartsAcross));
            const Image image = fDisplay->Capture(area);
            ASSERT_FALSE(image.Empty());
            EXPECT_NE(image.MostCommonColour(), 0u) << "unpainted in a window of " << content.width << "x"
                                                     << content.height;
            EXPECT_GE(image.CountColours(2), 2u) << "a single colour";
        }
    }
    if (HasFailure())
        displaytest::KeepScreen(*fDisplay, "unpainted");
}

TEST_P(FirstClickOnADisplay, AClickOnAMenuTitleOpensItsMenu) {
    const ScreenRect bar{fWindow.content.x, fWindow.content.y + 3, fWindow.content.width, kMenuBarHeight - 6};
    const auto titles = displaytest::InkRuns(fDisplay->Capture(bar), 8);
    ASSERT_GE(titles.size(), 3u) << "the menu bar shows no titles";
    // The second title: the File menu, with a run of items.
    const int x = bar.x + (titles[1].first + titles[1].second) / 2;
    const std::vector<TopLevel> before = fDisplay->TopLevels();
    TopLevel menu;
    ASSERT_TRUE(ClickOpensAMenu(x, fWindow.content.y + kMenuBarHeight / 2, &menu));
    EXPECT_GE(ShownItems(menu), 5u);
    fDisplay->Xdotool({"key", "Escape"});
    EXPECT_TRUE(WaitUntil([&] { return Added(before, fDisplay->TopLevels()).empty(); }, 8s))
        << "Escape left the menu open";
}

TEST_P(FirstClickOnADisplay, AClickOnTheFunctionPopUpListsTheFunctions) {
    TopLevel menu;
    ASSERT_TRUE(OpenFunctionPopUp(&menu));
    EXPECT_EQ(ShownItems(menu), 2u) << "not the two functions";
    fDisplay->Xdotool({"key", "Escape"});
    EXPECT_TRUE(WaitUntil([&] { return Added(fBeforeMenu, fDisplay->TopLevels()).empty(); }, 8s))
        << "Escape left the menu open";
}

// A quit from another process while the pop-up menu is open waits for the
// menu to close: the window stays under the menu until then.
TEST_P(FirstClickOnADisplay, AQuitWaitsForTheOpenPopUpMenu) {
    TopLevel menu;
    ASSERT_TRUE(OpenFunctionPopUp(&menu));
    auto quit = std::async(std::launch::async, [&] { return fProgram->Send('aevt', 'quit', "savo:enum('no  ')"); });
    // Time for a quit handled at once to end the program.
    WaitUntil([&] { return !fProgram->Running() || quit.wait_for(0s) == std::future_status::ready; }, 3s);
    ASSERT_TRUE(fProgram->Running()) << "the program ended with the menu open (status " << fProgram->WaitForExit(0)
                                     << "):\n"
                                     << fProgram->Output();
    EXPECT_FALSE(Added(fBeforeMenu, fDisplay->TopLevels()).empty()) << "the menu closed by itself";
    fDisplay->Xdotool({"key", "Escape"});
    ASSERT_EQ(quit.wait_for(30s), std::future_status::ready) << "the quit was not answered";
    quit.get();
    EXPECT_EQ(fProgram->WaitForExit(), 0) << fProgram->Output();
}

// A termination signal ends the program with the pop-up menu open, as it
// does with a dialog open.
TEST_P(FirstClickOnADisplay, ATerminationSignalDismissesTheOpenPopUpMenu) {
    TopLevel menu;
    ASSERT_TRUE(OpenFunctionPopUp(&menu));
    fProgram->Kill(SIGTERM);
    EXPECT_FALSE(fProgram->Running()) << "the program went on with the menu open";
}

INSTANTIATE_TEST_SUITE_P(Display, FirstClickOnADisplay, ::testing::Values("", "openbox"), [](const auto& info) {
    return std::string(*info.param ? info.param : "Bare");
});

}  // namespace
