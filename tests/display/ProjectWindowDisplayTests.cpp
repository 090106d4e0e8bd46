// The real program on a private X display with a project opened from its
// command line: the project window shows the sidebar beside the editor; a
// double click on the folder's row lists its files, one on a file opens it in
// the editor, typing changes it, and closing asks once about the change; the
// project's window stays without documents until it is closed too, and the
// project keeps its expanded folder in this user's settings.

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

// A project whose one item is the folder "src" beside it.
std::string ProjectData(const std::string& folderURL) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>com.orvane.DocumentType</key><string>Project</string>"
           "<key>com.orvane.DocumentFormatVersion</key><integer>5</integer>"
           "<key>ProjectItems</key><dict><key>F1</key><dict><key>ItemType</key><string>FolderReference</string>"
           "<key>ItemName</key><string>src</string><key>ItemData</key><dict>"
           "<key>TypeID</key><string>_CFileLocator</string><key>Version</key><integer>1</integer>"
           "<key>FileURL</key><string>" + folderURL + "</string></dict></dict></dict>"
           "<key>HierarchyData</key><array><string>F1</string></array></dict></plist>\n";
}

// The colour of a folder's mark in the sidebar (0x598CD9, give or take the rounding).
bool IsFolderMark(uint32_t pixel) {
    const int r = int(pixel >> 16 & 0xFF), g = int(pixel >> 8 & 0xFF), b = int(pixel & 0xFF);
    return std::abs(r - 0x59) <= 3 && std::abs(g - 0x8C) <= 3 && std::abs(b - 0xD9) <= 3;
}

class ProjectWindowOnADisplay : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists("/usr/bin/Xvfb") || !std::filesystem::exists("/usr/bin/xdotool"))
            GTEST_SKIP() << "no virtual display or key tool";
        fDisplay = std::make_unique<PrivateDisplay>(1280, 900);
        ASSERT_FALSE(fDisplay->Name().empty()) << "the X server did not start";
        fSavedDisplay = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
        setenv("DISPLAY", fDisplay->Name().c_str(), 1);
        std::filesystem::create_directories(fHome.Path("work/src"));
        std::filesystem::create_directories(fHome.Path("work/Site.xqprojectd"));
        fMain = fHome.Write("work/src/main.c", "int main(void) { return 0; }\n");
        fHome.Write("work/src/util.c", "void util(void) {}\n");
        fPackage = fHome.Path("work/Site.xqprojectd");
        fHome.Write("work/Site.xqprojectd/project.xqprojectdata", ProjectData("file://" + fHome.Path("work/src/")));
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
    void Start() {
        fProgram = std::make_unique<QuilletProgram>(std::vector<std::string>{fPackage}, std::vector<std::string>{},
                                                    "xcb");
        ASSERT_TRUE(fProgram->WaitUntilServing()) << fProgram->Output();
        ASSERT_TRUE(WaitUntil([&] { return !Windows().empty(); }, 20s)) << "no project window";
        std::this_thread::sleep_for(500ms);
        fWindow = Windows().back();
        ASSERT_TRUE(WaitUntil([&] { return (fFirstRow = FirstRowMiddle()) > 0; }, 8s)) << "the sidebar lists nothing";
    }
    std::vector<TopLevel> Windows() const {
        std::vector<TopLevel> windows;
        for (const TopLevel& window : fDisplay->TopLevels())
            if (!window.overrideRedirect && window.frame.width >= 400)
                windows.push_back(window);
        return windows;
    }
    // Where the sidebar's first row is: the middle of the first item's folder mark (blue) on the screen.
    int FirstRowMiddle() const {
        const Image strip = fDisplay->Capture({fWindow.content.x, fWindow.content.y, 80, 200});
        for (int y = 0; y < strip.area.height; ++y)
            for (int x = 0; x < strip.area.width; ++x)
                if (IsFolderMark(strip.At(x, y)))
                    return fWindow.content.y + y + 5;
        return -1;
    }
    // A click (or double click) on the sidebar's row (0-based, 18 points a row).
    void ClickRow(int row, int clicks) {
        ASSERT_GT(fFirstRow, 0) << "no row in the sidebar";
        const int x = fWindow.content.x + 70, y = fFirstRow + row * 18;
        fDisplay->Xdotool({"mousemove", std::to_string(x), std::to_string(y)});
        fDisplay->Xdotool({"click", "--repeat", std::to_string(clicks), "--delay", "80", "1"});
        std::this_thread::sleep_for(400ms);
    }

    std::unique_ptr<PrivateDisplay> fDisplay;
    std::string fSavedDisplay;
    Folder fHome;
    std::string fMain, fPackage;
    std::unique_ptr<QuilletProgram> fProgram;
    TopLevel fWindow;
    int fFirstRow = -1;
};

}  // namespace

TEST_F(ProjectWindowOnADisplay, TheSidebarOpensFilesIntoTheEditorAndTheStateComesBack) {
    Start();
    ClickRow(0, 2);  // the folder lists its files
    ClickRow(1, 2);  // main.c
    std::this_thread::sleep_for(300ms);
    const Image picture = displaytest::Settle(*fDisplay, fWindow);
    EXPECT_GE(picture.CountColours(4), 4u) << "the window is nearly a single colour";
    displaytest::KeepScreen(*fDisplay, "project-window");
    // Typing goes into the editor's document; closing asks about it once.
    fDisplay->Xdotool({"type", "--delay", "20", "// x"});
    std::this_thread::sleep_for(300ms);
    fDisplay->Xdotool({"key", "--clearmodifiers", "ctrl+w"});
    std::this_thread::sleep_for(800ms);
    displaytest::KeepScreen(*fDisplay, "project-close-question");
    // Don't Save: the button after the default one.
    fDisplay->Xdotool({"key", "Tab"});
    fDisplay->Xdotool({"key", "space"});
    std::this_thread::sleep_for(800ms);
    displaytest::KeepScreen(*fDisplay, "project-after-answer");
    // The document went; the saved project keeps its window until it is closed itself.
    EXPECT_EQ(1u, Windows().size());
    fDisplay->Xdotool({"key", "--clearmodifiers", "ctrl+w"});
    EXPECT_TRUE(WaitUntil([&] { return Windows().empty(); }, 8s)) << "the project window stayed" << fProgram->Output();
    EXPECT_EQ(Folder::Read(fMain), "int main(void) { return 0; }\n") << "nothing was saved into the file";
    EXPECT_TRUE(fProgram->Running()) << fProgram->Output();
    fProgram->Send('aevt', 'quit', "savo:enum('no  ')");
    EXPECT_EQ(fProgram->WaitForExit(), 0) << fProgram->Output();
    fProgram.reset();
    std::string settings;
    for (const auto& entry : std::filesystem::directory_iterator(fPackage))
        if (entry.path().extension() == ".xqprojectsettings")
            settings = Folder::Read(entry.path().string());
    EXPECT_NE(settings.find("ExpandedItems"), std::string::npos) << settings;
}
