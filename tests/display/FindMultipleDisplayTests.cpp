// The real program on a private X display: Search > Multi-File Search…
// (its key, Command-Shift-F) opens the multi-file find window, which takes
// typing into its search field and closes with Escape.

#include "ApplicationTestServer.h"
#include "PrivateDisplay.h"
#include "QuilletProgram.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

using apptest::Folder;
using apptest::QuilletProgram;
using displaytest::Added;
using displaytest::Image;
using displaytest::PrivateDisplay;
using displaytest::TopLevel;
using displaytest::WaitUntil;

namespace {

using namespace std::chrono_literals;

class FindMultipleOnADisplay : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists("/usr/bin/Xvfb") || !std::filesystem::exists("/usr/bin/xdotool"))
            GTEST_SKIP() << "no virtual display or key tool";
        fDisplay = std::make_unique<PrivateDisplay>(1280, 900);
        ASSERT_FALSE(fDisplay->Name().empty()) << "the X server did not start";
        fSavedDisplay = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
        setenv("DISPLAY", fDisplay->Name().c_str(), 1);
        const std::string document = fHome.Write("notes.txt", "alpha notes\n");
        fProgram = std::make_unique<QuilletProgram>(std::vector<std::string>{document}, std::vector<std::string>{},
                                                    "xcb");
        ASSERT_TRUE(fProgram->WaitUntilServing()) << fProgram->Output();
        ASSERT_TRUE(WaitUntil([&] { return !Windows().empty(); }, 20s)) << "no document window";
        std::this_thread::sleep_for(500ms);
        fBefore = fDisplay->TopLevels();
    }
    void TearDown() override {
        if (fProgram && fProgram->Running()) {
            fProgram->Send('aevt', 'quit', "savo:enum('no  ')");
            EXPECT_EQ(fProgram->WaitForExit(), 0) << fProgram->Output();
        }
        fProgram.reset();
        fDisplay.reset();
        if (fSavedDisplay.empty())
            unsetenv("DISPLAY");
        else
            setenv("DISPLAY", fSavedDisplay.c_str(), 1);
    }
    std::vector<TopLevel> Windows() const {
        std::vector<TopLevel> windows;
        for (const TopLevel& window : fDisplay->TopLevels())
            if (!window.overrideRedirect)
                windows.push_back(window);
        return windows;
    }
    std::vector<TopLevel> Opened() const { return Added(fBefore, Windows()); }

    std::unique_ptr<PrivateDisplay> fDisplay;
    std::string fSavedDisplay;
    Folder fHome;
    std::unique_ptr<QuilletProgram> fProgram;
    std::vector<TopLevel> fBefore;
};

}  // namespace

TEST_F(FindMultipleOnADisplay, TheSearchMenuKeyOpensTheWindowAndEscapeClosesIt) {
    fDisplay->Xdotool({"key", "--clearmodifiers", "ctrl+shift+f"});
    TopLevel window;
    ASSERT_TRUE(WaitUntil(
        [&] {
            for (const TopLevel& opened : Opened())
                if (opened.frame.width >= 600) {
                    window = opened;
                    return true;
                }
            return false;
        },
        10s))
        << "no multi-file find window";
    fDisplay->Xdotool({"type", "--delay", "20", "alpha"});
    std::this_thread::sleep_for(300ms);
    const Image picture = displaytest::Settle(*fDisplay, window);
    EXPECT_GE(picture.CountColours(3), 3u) << "the window is a single colour";
    displaytest::KeepScreen(*fDisplay, "multi-file-find");
    fDisplay->Xdotool({"key", "Escape"});
    EXPECT_TRUE(WaitUntil([&] { return Opened().empty(); }, 8s)) << "Escape left the window up";
    EXPECT_TRUE(fProgram->Running()) << fProgram->Output();
}
