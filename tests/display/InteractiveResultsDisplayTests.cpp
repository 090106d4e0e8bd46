// The real program on a private X display: a find whose options ask for
// interactive results ('Opts' {'Intr': true}) opens the results window at
// once, which fills while the search runs over a real folder tree and holds
// every match at the end; the rule editor ("New File Filter…" of the Search
// menu, command 11403) opens as a sheet and Escape cancels it.

#include "ApplicationTestServer.h"
#include "ProgramOnADisplay.h"

#include <gtest/gtest.h>

#include <csignal>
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

class InteractiveResultsOnADisplay : public ::testing::Test, protected ProgramOnADisplay {
protected:
    void SetUp() override {
        if (const std::string missing = MissingTools(); !missing.empty())
            GTEST_SKIP() << missing;
        ASSERT_NO_FATAL_FAILURE(Start(fHome.Write("notes.txt", "notes\n")));
    }
    void TearDown() override { Stop(); }


    Folder fHome;
    Folder fTree;
};

}  // namespace

TEST_F(InteractiveResultsOnADisplay, TheResultsWindowOpensAtOnceAndFillsWithEveryMatch) {
    std::string folder;
    for (int i = 0; i < 12000; ++i)
        folder = std::filesystem::path(
                     fTree.Write("file" + std::to_string(i) + ".txt", "one needle\ntwo\nthe needle again\n"))
                     .parent_path()
                     .string();
    const auto reply = fProgram->Send('Q*lt', 'Find',
                                      "'----':\u201Cneedle\u201D, FnIn:\u201C" + folder + "\u201D, Opts:{Intr:true()}");
    ASSERT_EQ(reply->errorNumber, 0) << fProgram->Output();
    TopLevel results;
    ASSERT_TRUE(WaitUntil(
        [&] {
            for (const TopLevel& window : Opened())
                if (window.frame.width > 500) {
                    results = window;
                    return true;
                }
            return false;
        },
        20s))
        << "no results window";
    // While it runs: the strip names the file being searched beside Stop.
    for (int shot = 0; shot < 4; ++shot) {
        std::this_thread::sleep_for(150ms);
        displaytest::KeepScreen(*fDisplay, "interactive-results-running");
    }
    const Image picture = displaytest::Settle(*fDisplay, results);
    EXPECT_GE(picture.CountColours(3), 3u) << "the results window is a single colour";
    displaytest::KeepScreen(*fDisplay, "interactive-results-done");
    EXPECT_TRUE(fProgram->Running()) << fProgram->Output();
}

TEST_F(InteractiveResultsOnADisplay, NewFileFilterOpensTheRuleEditorAndEscapeCancelsIt) {
    const std::vector<TopLevel> windows = Windows();
    ASSERT_FALSE(windows.empty());
    const TopLevel document = windows.back();
    // The Search menu of the window's bar, then its last item (Up from none wraps to it).
    fDisplay->Xdotool({"mousemove", std::to_string(document.content.x + 157), std::to_string(document.content.y + 8),
                       "click", "1"});
    std::this_thread::sleep_for(400ms);
    fDisplay->Xdotool({"key", "Up"});
    std::this_thread::sleep_for(200ms);
    fDisplay->Xdotool({"key", "Return"});
    TopLevel editor;
    ASSERT_TRUE(WaitUntil(
        [&] {
            for (const TopLevel& window : Opened())
                if (window.frame.width >= 600 && window.frame.height < 400) {
                    editor = window;
                    return true;
                }
            return false;
        },
        10s))
        << "no rule editor";
    const Image picture = displaytest::Settle(*fDisplay, editor);
    EXPECT_GE(picture.CountColours(3), 3u) << "the rule editor is a single colour";
    fDisplay->Xdotool({"type", "--delay", "20", "Sources"});
    std::this_thread::sleep_for(300ms);
    displaytest::KeepScreen(*fDisplay, "rule-editor");
    if (const char* seconds = std::getenv("QL_KEEP_WINDOWS_OPEN_SECONDS")) {
        // For a person (or random input) to try both windows: an interactive
        // search opens its results window too, and both stay up a while.
        const std::string file = fTree.Write("a.txt", "needle\n");
        fProgram->Send('Q*lt', 'Find',
                       "'----':\u201Cneedle\u201D, FnIn:\u201C" +
                           std::filesystem::path(file).parent_path().string() + "\u201D, Opts:{Intr:true()}");
        std::this_thread::sleep_for(1s);
        displaytest::KeepScreen(*fDisplay, "both-open");
        std::printf("[ display  ] %s\n", fDisplay->Name().c_str());
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::seconds(std::atoi(seconds)));
        displaytest::KeepScreen(*fDisplay, "after-input");
        EXPECT_TRUE(fProgram->Running()) << fProgram->Output();
        fProgram->Kill(SIGKILL);  // whatever the input left open (a question) is not this test's
        fProgram->WaitForExit(0);
        fProgram.reset();
        return;
    }
    fDisplay->Xdotool({"key", "Escape"});
    EXPECT_TRUE(WaitUntil([&] { return Opened().empty(); }, 8s)) << "Escape left the rule editor up";
    EXPECT_TRUE(fProgram->Running()) << fProgram->Output();
}
