// The real program started on a folder, on a private X display: the disk
// browser shows the folder's items at its left and nothing in the editor; a
// click on a file's row shows the file in the editor, typing and Control-S
// save it, and a click on a folder's triangle lists the folder. Places are
// found from the screen's pixels.

#include "ProgramOnADisplay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

using apptest::Folder;
using apptest::QuilletProgram;
using displaytest::Image;
using displaytest::ProgramOnADisplay;
using displaytest::ScreenRect;
using displaytest::TopLevel;
using displaytest::WaitUntil;

namespace {

using namespace std::chrono_literals;

constexpr int kMenuBarHeight = 22;
constexpr int kHeaderHeight = 17;  // the root's name over the list
constexpr int kRowHeight = 18;

std::string ReadAll(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// How many pixels of the image stand out from its most common colour.
size_t Ink(const Image& image) {
    if (image.Empty())
        return 0;
    const uint32_t background = image.MostCommonColour();
    size_t count = 0;
    for (uint32_t pixel : image.pixels)
        count += displaytest::Unlike(pixel, background);
    return count;
}

class DiskBrowserOnADisplay : public ::testing::Test, protected ProgramOnADisplay {
protected:
    void SetUp() override {
        if (const std::string missing = MissingTools(); !missing.empty())
            GTEST_SKIP() << missing;
        fFile = fFolder.Write("notes.txt", "first line\n");
        std::filesystem::create_directories(fFolder.Path("src"));
        fFolder.Write("src/main.c", "int main(void) { return 0; }\n");
        std::string root = fFolder.Path("");
        root.pop_back();
        ASSERT_NO_FATAL_FAILURE(Start(root, "", false));
        ASSERT_TRUE(WaitUntil([&] { return FindWindow(); }, 20s)) << "no disk browser window";
        displaytest::Settle(*fDisplay, fWindow);
    }
    void TearDown() override { Stop(); }
    bool FindWindow() {
        for (const TopLevel& window : fDisplay->TopLevels())
            if (!window.overrideRedirect && window.frame.width > 500 && window.frame.height > 300) {
                fWindow = window;
                return true;
            }
        return false;
    }
    // The centre of the list's row.
    std::pair<int, int> RowCentre(int row, int x) const {
        return {fWindow.content.x + x, fWindow.content.y + kMenuBarHeight + kHeaderHeight + row * kRowHeight + kRowHeight / 2};
    }
    // The editor's top-left corner, where a file's first line is drawn.
    Image EditorCorner() const {
        return fDisplay->Capture(
            {fWindow.content.x + 260, fWindow.content.y + kMenuBarHeight + 20, 300, 40});
    }
    void Click(std::pair<int, int> at) {
        fDisplay->Xdotool({"mousemove", std::to_string(at.first), std::to_string(at.second), "click", "1"});
    }

    Folder fFolder;
    std::string fFile;
    TopLevel fWindow;
};

}  // namespace

TEST_F(DiskBrowserOnADisplay, AFileClickedInTheTreeIsShownEditedAndSaved) {
    // The list's two rows hold names; the editor shows only the placeholder.
    const ScreenRect list{fWindow.content.x, fWindow.content.y + kMenuBarHeight + kHeaderHeight, 180, 2 * kRowHeight};
    EXPECT_GT(Ink(fDisplay->Capture(list)), 40u);
    EXPECT_EQ(Ink(EditorCorner()), 0u);
    displaytest::KeepScreen(*fDisplay, "disk-browser");
    // notes.txt sorts before src. The session's first click may only bring
    // the window forward on a bare server: clicked again until it shows.
    bool shown = false;
    for (int attempt = 0; attempt < 3 && !shown; ++attempt) {
        Click(RowCentre(0, 60));
        shown = WaitUntil([&] { return Ink(EditorCorner()) > 30; }, 4s);
    }
    ASSERT_TRUE(shown) << "the editor shows nothing";
    displaytest::KeepScreen(*fDisplay, "disk-browser-file");
    // Into the editor, at its start: typed, then saved with Control-S.
    Click({fWindow.content.x + 400, fWindow.content.y + 200});
    fDisplay->Xdotool({"key", "ctrl+Home"});
    fDisplay->Xdotool({"type", "--delay", "20", "new "});
    fDisplay->Xdotool({"key", "ctrl+s"});
    EXPECT_TRUE(WaitUntil([&] { return ReadAll(fFile) == "new first line\n"; }, 10s)) << ReadAll(fFile);
    // The folder's triangle lists its file under it.
    const Image before = fDisplay->Capture({fWindow.content.x, RowCentre(2, 0).second - kRowHeight / 2, 180, kRowHeight});
    Click(RowCentre(1, 8));
    EXPECT_TRUE(WaitUntil(
        [&] {
            return Ink(fDisplay->Capture({fWindow.content.x, RowCentre(2, 0).second - kRowHeight / 2, 180, kRowHeight})) >
                   Ink(before) + 20;
        },
        10s))
        << "the folder did not open";
    displaytest::KeepScreen(*fDisplay, "disk-browser-expanded");
}

TEST_F(DiskBrowserOnADisplay, OpenFileByNameFindsAFileOfTheBrowsersRootAndOpensIt) {
    const std::vector<TopLevel> before = fDisplay->TopLevels();
    Click({fWindow.content.x + 400, fWindow.content.y + 300});
    fDisplay->Xdotool({"key", "ctrl+d"});
    TopLevel panel;
    ASSERT_TRUE(WaitUntil(
        [&] {
            for (const TopLevel& window : displaytest::Added(before, fDisplay->TopLevels()))
                if (!window.overrideRedirect && window.frame.width > 200) {
                    panel = window;
                    return true;
                }
            return false;
        },
        10s))
        << "no Open File by Name window";
    fDisplay->Xdotool({"type", "--delay", "30", "main.c"});
    // The first row names main.c: ink in the table under the field.
    const ScreenRect firstRow{panel.content.x, panel.content.y + 30, panel.content.width, 18};
    EXPECT_TRUE(WaitUntil([&] { return Ink(fDisplay->Capture(firstRow)) > 30; }, 10s)) << "no result row";
    displaytest::KeepScreen(*fDisplay, "open-file-by-name");
    fDisplay->Xdotool({"key", "Return"});
    EXPECT_TRUE(WaitUntil([&] { return fProgram->Count("TxtD") >= 1; }, 10s)) << fProgram->Output();
    EXPECT_EQ(fProgram->Get(apptest::Property("pnam", apptest::DocumentAt(1))), "main.c");
}
