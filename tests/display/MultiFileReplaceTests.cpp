// The real program on a private X display, searching a folder as a person
// does. A replace with "ask" as the save mode: the batch status window shows
// while the question for each changed file is asked; Return saves the first
// file, Escape (Cancel) stops the run, leaving the second file as it was on
// disk and open with its changes. A find: its results window lists the
// match, and a double click on it opens the file in the window's editor.
// Run once on a bare server and once under a window manager.

#include "ApplicationTestServer.h"
#include "ProgramOnADisplay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <future>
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

class MultiFileReplaceOnADisplay : public ::testing::TestWithParam<const char*>, protected ProgramOnADisplay {
protected:
    void SetUp() override {
        if (const std::string missing = MissingTools(GetParam()); !missing.empty())
            GTEST_SKIP() << missing;
        ASSERT_NO_FATAL_FAILURE(Start(fHome.Write("notes.txt", "notes\n"), GetParam()));
    }
    void TearDown() override { Stop(); }

    // The front window among those opened, once `count` of them show.
    bool WaitForOpened(size_t count, TopLevel* front) {
        const bool shown = WaitUntil([&] { return Opened().size() >= count; }, 20s);
        if (shown)
            *front = Opened().back();
        return shown;
    }

    void ExpectPainted(const TopLevel& window, const std::string& what) {
        const Image picture = displaytest::Settle(*fDisplay, window);
        EXPECT_GE(picture.CountColours(3), 3u) << what << " is a single colour";
    }

    // Gives the window the keys and presses the key in it.
    void Press(const TopLevel& window, const std::string& key) {
        fDisplay->Xdotool({"windowfocus", "--sync", std::to_string(window.id)});
        fDisplay->Xdotool({"key", key});
    }


    Folder fHome;
    Folder fTree;
};

TEST_P(MultiFileReplaceOnADisplay, TheQuestionSavesOneFileAndCancelStopsTheRun) {
    const std::string first = fTree.Write("a.txt", "alpha one\n");
    const std::string second = fTree.Write("b.txt", "alpha two\n");
    const std::string untouched = fTree.Write("c.txt", "beta\n");
    const std::string folder = std::filesystem::path(first).parent_path().string();

    auto reply = std::async(std::launch::async, [&] {
        return fProgram->Send('Q*lt', 'Repl',
                              "'----':\u201Calpha\u201D, Repl:\u201Comega\u201D, savo:enum('ask '), FnIn:\u201C" +
                                  folder + "\u201D");
    });

    // The status window and the question for the first file.
    TopLevel question;
    ASSERT_TRUE(WaitForOpened(2, &question)) << "no status window and question; opened " << Opened().size();
    for (const TopLevel& window : Opened())
        ExpectPainted(window, "a window of the run");
    displaytest::KeepScreen(*fDisplay, "replace-question");
    Press(question, "Return");
    ASSERT_TRUE(WaitUntil([&] { return Folder::Read(first) == "omega one\n"; }, 20s))
        << "the first file holds " << Folder::Read(first);

    // The question for the second file, a window of the same size: Cancel.
    TopLevel next;
    ASSERT_TRUE(WaitUntil(
        [&] {
            for (const TopLevel& window : Opened())
                if (window.id != question.id && window.frame.width == question.frame.width &&
                    window.frame.height == question.frame.height) {
                    next = window;
                    return true;
                }
            return false;
        },
        20s))
        << "no second question";
    ExpectPainted(next, "the second question");
    Press(next, "Escape");

    ASSERT_EQ(reply.wait_for(30s), std::future_status::ready) << "the request was not answered";
    reply.get();
    EXPECT_EQ(Folder::Read(second), "alpha two\n") << "a cancelled file was written";
    EXPECT_EQ(Folder::Read(untouched), "beta\n");
    EXPECT_EQ(Folder::Read(first), "omega one\n");
    EXPECT_TRUE(fProgram->Running()) << fProgram->Output();

    // The second file is open with its change, unsaved.
    EXPECT_EQ(fProgram->Get(apptest::Property("pnam", apptest::DocumentNamed("b.txt"))), "b.txt");
    for (const TopLevel& window : Opened())
        ExpectPainted(window, "a window left at the end");
    displaytest::KeepScreen(*fDisplay, "replace-end");
}

TEST_P(MultiFileReplaceOnADisplay, AFindsResultShowsTheFileInItsWindow) {
    fTree.Write("a.txt", "one\ntwo\n");
    const std::string file = fTree.Write("b.txt", "one\ntwo\nthe needle here\n");
    const std::string folder = std::filesystem::path(file).parent_path().string();

    const auto reply = fProgram->Send('Q*lt', 'Find', "'----':\u201Cneedle\u201D, FnIn:\u201C" + folder + "\u201D");
    ASSERT_EQ(reply->errorNumber, 0);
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
    ExpectPainted(results, "the results window");
    displaytest::KeepScreen(*fDisplay, "find-results");

    // A double click on the list's first row, below the filter checkboxes and
    // the summary line, shows the file in the window's editor.
    const std::string document = apptest::Property("pnam", apptest::DocumentNamed("b.txt"));
    EXPECT_NE(fProgram->Get(document), "b.txt") << "the file was open before its result was picked";
    fDisplay->Xdotool({"mousemove", std::to_string(results.content.x + 120), std::to_string(results.content.y + 100),
                       "click", "--repeat", "2", "1"});
    EXPECT_TRUE(WaitUntil([&] { return fProgram->Get(document) == "b.txt"; }, 10s)) << "the result opened nothing";
    ExpectPainted(results, "the results window with the file");
    displaytest::KeepScreen(*fDisplay, "find-opened");
}

INSTANTIATE_TEST_SUITE_P(Display, MultiFileReplaceOnADisplay, ::testing::Values("", "openbox"),
                         [](const auto& info) { return std::string(*info.param ? info.param : "Bare"); });

}  // namespace
