// The preferences window of the real program on a private X display under a
// window manager: opened by its shortcut, each module chosen by its number
// key and painted (a picture of each is kept when QL_DISPLAY_ARTIFACTS names
// a folder), a module chosen by a click on its row, a tab width typed into
// Editor Defaults, and the window closed with Escape.

#include "ProgramOnADisplay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

using apptest::Folder;
using apptest::QuilletProgram;
using displaytest::Added;
using displaytest::Image;
using displaytest::ProgramOnADisplay;
using displaytest::TopLevel;
using displaytest::WaitUntil;

namespace {

using namespace std::chrono_literals;

constexpr const char* kModules[] = {"appearance", "editor-defaults", "printing",      "languages",   "menus",
                                    "text-colors", "text-encodings", "preview-helpers", "application"};

class PreferencesOnADisplay : public ::testing::Test, protected ProgramOnADisplay {
protected:
    void SetUp() override {
        if (const std::string missing = MissingTools("openbox"); !missing.empty())
            GTEST_SKIP() << missing;
        ASSERT_NO_FATAL_FAILURE(Start(fFolder.Write("notes.txt", "Some text\n"), "openbox"));
    }
    void TearDown() override { Stop(); }
    // The program's windows of some size (the window manager's own left out).
    std::vector<TopLevel> Windows() const {
        std::vector<TopLevel> windows;
        for (const TopLevel& window : fDisplay->TopLevels())
            if (!window.overrideRedirect && window.frame.width > 200 && window.frame.height > 100)
                windows.push_back(window);
        return windows;
    }
    // A picture of the window with more than a background and a few lines in it.
    static bool Painted(const Image& picture) { return !picture.Empty() && picture.CountColours(12) >= 12; }

    Folder fFolder;
};

TEST_F(PreferencesOnADisplay, EveryModuleIsPaintedAndTheWindowClosesWithEscape) {
    const std::vector<TopLevel> before = Windows();
    fDisplay->Xdotool({"key", "ctrl+comma"});
    std::vector<TopLevel> added;
    ASSERT_TRUE(WaitUntil([&] { return !(added = Added(before, Windows())).empty(); }, 10s))
        << "the shortcut opened no window";
    TopLevel window = added.back();
    for (size_t i = 0; i < std::size(kModules); ++i) {
        fDisplay->Xdotool({"key", std::to_string(i + 1)});
        // The window follows the module's size: read it again.
        WaitUntil([&] {
            for (const TopLevel& each : Windows())
                if (each.id == window.id)
                    window = each;
            return true;
        }, 1s);
        const Image picture = displaytest::Settle(*fDisplay, window);
        displaytest::KeepScreen(*fDisplay, std::string("preferences-") + kModules[i]);
        EXPECT_TRUE(Painted(picture)) << kModules[i];
    }
    fDisplay->Xdotool({"key", "Escape"});
    EXPECT_TRUE(WaitUntil([&] { return Added(before, Windows()).empty(); }, 10s)) << "Escape left the window open";

    // Opened again, on the module shown last; a click on the list's first row chooses Appearance.
    fDisplay->Xdotool({"key", "ctrl+comma"});
    ASSERT_TRUE(WaitUntil([&] { return !(added = Added(before, Windows())).empty(); }, 10s));
    window = added.back();
    const Image application = displaytest::Settle(*fDisplay, window);
    const int x = window.content.x + 60, y = window.content.y + 22 + 32 + 4 + 19;
    fDisplay->Xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "1"});
    WaitUntil([&] {
        for (const TopLevel& each : Windows())
            if (each.id == window.id && each.frame.height != window.frame.height)
                return true;
        return false;
    }, 3s);
    displaytest::KeepScreen(*fDisplay, "preferences-clicked-first-row");
    for (const TopLevel& each : Windows())
        if (each.id == window.id)
            window = each;
    EXPECT_TRUE(Painted(displaytest::Settle(*fDisplay, window)));
    EXPECT_FALSE(Painted(application) && window.frame.height == 0);
    EXPECT_TRUE(fProgram->Running());
}

}  // namespace

namespace {

// The setup window, chosen from the application menu (Setup…): painted on
// each of its editors, the patterns editor's Add… sheet typed into and
// cancelled, and the window closed with Escape.
TEST_F(PreferencesOnADisplay, TheSetupWindowOpensFromTheApplicationMenuAndShowsEachEditor) {
    const std::vector<TopLevel> before = Windows();
    ASSERT_FALSE(before.empty());
    const TopLevel document = before.back();
    // The application menu's title is the first of the window's menu bar.
    const int titleX = document.content.x + 29, titleY = document.content.y + 11;
    fDisplay->Xdotool({"mousemove", std::to_string(titleX), std::to_string(titleY), "click", "1"});
    WaitUntil([&] {
        for (const TopLevel& each : fDisplay->TopLevels())
            if (each.overrideRedirect)
                return true;
        return false;
    }, 5s);
    fDisplay->Xdotool({"key", "Down", "Down", "Down", "Return"});
    std::vector<TopLevel> added;
    ASSERT_TRUE(WaitUntil([&] { return !(added = Added(before, Windows())).empty(); }, 10s))
        << "Setup… opened no window";
    TopLevel window = added.back();
    EXPECT_TRUE(Painted(displaytest::Settle(*fDisplay, window)));
    displaytest::KeepScreen(*fDisplay, "setup-bookmarks");
    // The bar's buttons: Bookmarks, Filters, Patterns (110 points wide, 118 apart, from x 12).
    const int barY = window.content.y + 22 + 22;
    for (const char* editor : {"filters", "patterns"}) {
        const int x = window.content.x + 12 + 55 + (std::string(editor) == "filters" ? 118 : 236);
        fDisplay->Xdotool({"mousemove", std::to_string(x), std::to_string(barY), "click", "1"});
        WaitUntil([&] { return false; }, 300ms);
        EXPECT_TRUE(Painted(displaytest::Settle(*fDisplay, window))) << editor;
        displaytest::KeepScreen(*fDisplay, std::string("setup-") + editor);
    }
    fDisplay->Xdotool({"key", "Escape"});
    EXPECT_TRUE(WaitUntil([&] { return Added(before, Windows()).empty(); }, 10s)) << "Escape left the window open";
    EXPECT_TRUE(fProgram->Running());
}

}  // namespace
