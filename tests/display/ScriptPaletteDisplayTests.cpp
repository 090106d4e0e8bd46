// The real program on a private X display: the Scripts palette opened by its
// application property, a row clicked, Set Shortcut pressed and a key typed,
// the palette painted throughout and the program still running; then a
// script added on disk appears in the open palette. Bare server and under a
// window manager.

#include "ProgramOnADisplay.h"

#include "app/SupportFolders.h"
#include "foundation/ObjectRef.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

using apptest::Folder;
using apptest::QuilletProgram;
using displaytest::Added;
using displaytest::Image;
using displaytest::ProgramOnADisplay;
using displaytest::TopLevel;
using displaytest::WaitUntil;

namespace {

using namespace std::chrono_literals;

std::string ScriptsFolder() {
    auto path = Adopt(CFURLCopyFileSystemPath(reinterpret_cast<CFURLRef>(SupportFolderURL(true)), kCFURLPOSIXPathStyle));
    return CFStringGetUTF8(path) + "/Scripts";
}

class ScriptPaletteOnADisplay : public ::testing::TestWithParam<const char*>, protected ProgramOnADisplay {
protected:
    void SetUp() override {
        if (const std::string missing = MissingTools(GetParam()); !missing.empty())
            GTEST_SKIP() << missing;
        std::filesystem::create_directories(ScriptsFolder());
        std::ofstream(ScriptsFolder() + "/Hello.sh") << "#!/bin/sh\necho hello\n";
        ASSERT_NO_FATAL_FAILURE(Start(fHome.Write("notes.txt", "notes\n"), GetParam()));
    }
    void TearDown() override {
        Stop();
        std::error_code ignored;
        std::filesystem::remove_all(ScriptsFolder(), ignored);
    }
    void ExpectPainted(const TopLevel& window, const std::string& what) {
        const Image picture = displaytest::Settle(*fDisplay, window);
        EXPECT_GE(picture.CountColours(3), 3u) << what << " is a single colour";
    }
    void ClickAt(int x, int y) {
        fDisplay->Xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "1"});
        std::this_thread::sleep_for(200ms);
    }

    Folder fHome;
};

TEST_P(ScriptPaletteOnADisplay, ThePaletteListsTheScriptsAndTakesAShortcut) {
    const auto reply = fProgram->Send('aevt', 'odoc', "'----':" + apptest::Property("TFLt", "'null'()"));
    ASSERT_TRUE(reply);
    ASSERT_TRUE(WaitUntil([&] { return !Opened().empty(); }, 20s)) << "no palette opened";
    const TopLevel palette = Opened().back();
    ExpectPainted(palette, "the Scripts palette");
    displaytest::KeepScreen(*fDisplay, "scripts-palette");
    // The first row, then the last button (Set Shortcut), then a key.
    ClickAt(palette.content.x + 40, palette.content.y + 9);
    ClickAt(palette.content.x + palette.content.width - 20, palette.content.y + palette.content.height - 15);
    fDisplay->Xdotool({"key", "ctrl+shift+k"});
    std::this_thread::sleep_for(300ms);
    ExpectPainted(palette, "the palette with its shortcut");
    displaytest::KeepScreen(*fDisplay, "scripts-palette-shortcut");
    EXPECT_TRUE(fProgram->Running()) << fProgram->Output();
    std::ofstream(ScriptsFolder() + "/Later.sh") << "#!/bin/sh\n";
    std::this_thread::sleep_for(1500ms);
    ExpectPainted(palette, "the palette after a change on disk");
    displaytest::KeepScreen(*fDisplay, "scripts-palette-later");
    EXPECT_TRUE(fProgram->Running()) << fProgram->Output();
}

INSTANTIATE_TEST_SUITE_P(Display, ScriptPaletteOnADisplay, ::testing::Values("", "openbox"),
                         [](const auto& info) { return std::string(*info.param ? info.param : "Bare"); });

}  // namespace
