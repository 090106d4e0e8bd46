// The real program on a private X display: Search > Multi-File Search…
// (its key, Command-Shift-F) opens the multi-file find window, which takes
// typing into its search field and closes with Escape.

#include "ApplicationTestServer.h"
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

// One program run per test: SetUp starts it on a small text file and TearDown stops it, so no
// window carries over between tests.
class FindMultipleOnADisplay : public ::testing::Test, protected ProgramOnADisplay {
protected:
    void SetUp() override {
        // GoogleTest still calls TearDown after a skip, so Stop also runs when Start never did.
        if (const std::string missing = MissingTools(); !missing.empty())
            GTEST_SKIP() << missing;
        // A fatal failure inside Start returns only from Start; the macro makes SetUp return too,
        // and the test body is then not run.
        ASSERT_NO_FATAL_FAILURE(Start(fHome.Write("notes.txt", "alpha notes\n")));
    }
    void TearDown() override { Stop(); }


    Folder fHome;
};

}  // namespace

TEST_F(FindMultipleOnADisplay, TheSearchMenuKeyOpensTheWindowAndEscapeClosesIt) {
    fDisplay->Xdotool({"key", "--clearmodifiers", "ctrl+shift+f"});
    TopLevel window;
    ASSERT_TRUE(WaitUntil(
        [&] {
            // Polled until a window at least 600 wide appears; narrower ones are passed over.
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
    // Gives the program time to handle the typed keys before the picture is taken.
    std::this_thread::sleep_for(300ms);
    const Image picture = displaytest::Settle(*fDisplay, window);
    EXPECT_GE(picture.CountColours(3), 3u) << "the window is a single colour";
    displaytest::KeepScreen(*fDisplay, "multi-file-find");
    fDisplay->Xdotool({"key", "Escape"});
    EXPECT_TRUE(WaitUntil([&] { return Opened().empty(); }, 8s)) << "Escape left the window up";
    // A program that had ended would show no windows either, so this tells a closed window from a
    // crash.
    EXPECT_TRUE(fProgram->Running()) << fProgram->Output();
}
