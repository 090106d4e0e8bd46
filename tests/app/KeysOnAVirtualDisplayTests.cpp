// The keyboard on a virtual display, as a person uses it with the real
// `quillet`: keys typed into the line sheets, Next and Previous Document by
// key and by menu, the Find window's Replace field and Replace All, and
// Escape on the questions with a Cancel. Each test drives the program with
// xdotool from a script under xvfb-run and reads the result over the socket
// (skipped where the tools are missing).

#include "ApplicationTestServer.h"
#include "QuilletProgram.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using apptest::Folder;
using apptest::Property;
using apptest::QuilletProgram;
using apptest::WindowAt;

bool HaveScreenshots() { return apptest::HaveVirtualDisplayTools() && std::filesystem::exists("/usr/bin/xwd"); }

// The launcher: a screen large enough for the Find window, the script's words.
std::vector<std::string> Launcher(const std::string& script) {
    return apptest::VirtualDisplayLauncher(script, {"-s", "-screen 0 1280x900x24"});
}

// The start of every script: the program, its window (by its title) focused.
std::string ScriptOpening(const std::string& title) {
    return apptest::VirtualDisplayScriptOpening(title) + "xdotool windowfocus --sync \"$window\"\n"
           "shot() { xwd -root -silent -out \"$SHOTS/$1.xwd\"; }\n";
}

constexpr const char* kScriptEnd = "echo driven\nwait $program\n";

// Removes the state a quit saves, so that the next start of the program in
// this test's HOME opens only its own files.
void ForgetSavedState() {
    const char* data = std::getenv("XDG_DATA_HOME");
    const std::filesystem::path folder = std::filesystem::path(data ? data : "") / "quillet" / "Quillet";
    std::error_code ignored;
    for (const auto& item : std::filesystem::directory_iterator(folder, ignored))
        if (item.path().filename().string().rfind("Saved Application State", 0) == 0)
            std::filesystem::remove_all(item.path(), ignored);
}

// Quits without saving the documents and forgets the state the quit saved.
void Quit(QuilletProgram& program) {
    program.Send('aevt', 'quit', "savo:enum('no  ')");
    program.WaitForExit();
    ForgetSavedState();
}

std::string TextOfDocument(QuilletProgram& program, const std::string& name) {
    const std::string document = apptest::Element("docu", "name", apptest::Quoted(name), WindowAt(1));
    if (program.Send('misc', 'slct', "'----':" + document)->errorNumber != 0)
        return "(no document " + name + ")";
    return program.Get(apptest::Element("ctxt", "indx", "1", WindowAt(1)));
}

// Waits for the script to end; false when it did not in time.
bool WaitForScript(QuilletProgram& program) {
    if (!program.WaitForOutput("driven", 60000))
        return false;
    program.WaitForOutput("\x01", 500);  // the last keys' effects
    return true;
}

// A screenshot of the root window, as xwd writes it: rows of pixels.
struct Screenshot {
    uint32_t width = 0, height = 0, bytesPerPixel = 0, bytesPerLine = 0;
    std::vector<unsigned char> pixels;

    bool Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        const std::vector<unsigned char> all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (all.size() < 100)
            return false;
        auto field = [&](size_t index) {
            const unsigned char* p = &all[index * 4];
            return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
        };
        const uint32_t headerSize = field(0), colours = field(19);
        width = field(4);
        height = field(5);
        bytesPerPixel = field(11) / 8;
        bytesPerLine = field(12);
        const size_t start = size_t(headerSize) + size_t(colours) * 12;
        if (bytesPerPixel < 3 || all.size() < start + size_t(bytesPerLine) * height)
            return false;
        pixels.assign(all.begin() + long(start), all.end());
        return true;
    }

    // The bytes of the rectangle [left, right) x [top, bottom), row by row.
    std::vector<unsigned char> Region(uint32_t left, uint32_t top, uint32_t right, uint32_t bottom) const {
        std::vector<unsigned char> region;
        for (uint32_t y = top; y < bottom && y < height; ++y) {
            const size_t row = size_t(y) * bytesPerLine;
            region.insert(region.end(), pixels.begin() + long(row + left * bytesPerPixel),
                          pixels.begin() + long(row + std::min(right, width) * bytesPerPixel));
        }
        return region;
    }

    // How many pixels of the rectangle have the colour (red, green, blue).
    int CountColour(uint32_t left, uint32_t top, uint32_t right, uint32_t bottom, unsigned char red,
                    unsigned char green, unsigned char blue) const {
        int count = 0;
        for (uint32_t y = top; y < bottom && y < height; ++y)
            for (uint32_t x = left; x < right && x < width; ++x) {
                const unsigned char* p = &pixels[size_t(y) * bytesPerLine + size_t(x) * bytesPerPixel];
                count += p[0] == blue && p[1] == green && p[2] == red;  // least significant byte first
            }
        return count;
    }
};

// Every key of the line sheets goes into the sheet: a digit, the arrows, Return,
// Escape and Tab (which moves to the sheet's next field), and the keys after
// a sheet goes go into the document. The line sheets without a key of their
// own are opened from the bottom of the window's Edit menu, where each
// stands above its "Again" item.
TEST(KeysOnAVirtualDisplay, KeysTypedIntoTheLineSheetsGoToTheSheetThenToTheDocument) {
    if (!apptest::HaveVirtualDisplayTools())
        GTEST_SKIP() << "no virtual display or key tool";
    Folder folder;
    const std::string file = folder.Write("lines.txt", "one\ntwo\nthree\nfour\n");
    const std::string script = folder.Write("drive.sh", ScriptOpening("lines.txt") + R"(
edit() { xdotool mousemove --window "$window" 110 10 click 1; sleep 0.7; xdotool key --repeat "$1" Up; xdotool key Return; sleep 1; }
xdotool key ctrl+l; sleep 1; xdotool key Up Down; xdotool type 3; xdotool key Return; sleep 0.5; xdotool type G
xdotool key ctrl+l; sleep 1; xdotool key Escape; sleep 0.5; xdotool type E
edit 8; xdotool type 5; xdotool key Tab; xdotool type 7; xdotool key Tab Escape; sleep 0.5; xdotool type N
edit 2; xdotool type tw; xdotool key Tab Escape; sleep 0.5; xdotool type C
edit 6; xdotool type '<'; xdotool key Tab; xdotool type '>'; xdotool key Return; sleep 1
)" + kScriptEnd);
    ForgetSavedState();
    QuilletProgram program({file}, Launcher(script), "xcb");
    ASSERT_TRUE(program.WaitUntilServing()) << program.Output();
    ASSERT_TRUE(WaitForScript(program)) << program.Output();
    ASSERT_TRUE(program.Running()) << program.Output();
    // Go To Line 3, the keys after each sheet at the insertion point, and
    // Prefix/Suffix Lines with a prefix and (after Tab) a suffix.
    EXPECT_EQ(TextOfDocument(program, "lines.txt"), "<one>\n<two>\n<GENCthree>\n<four>\n") << program.Output();
    Quit(program);
}

// Next and Previous Document, from their keys and from the Window menu:
// the text view shows the document switched to, and typing goes into it.
// The second line of each document tells them apart on the screen.
TEST(KeysOnAVirtualDisplay, NextAndPreviousDocumentByKeyAndMenuShowTheDocumentTypedInto) {
    if (!HaveScreenshots())
        GTEST_SKIP() << "no virtual display, key tool or screenshot tool";
    Folder folder;
    const std::vector<std::string> files{folder.Write("a.txt", "x\naaaaaaaaaaaa\n"),
                                         folder.Write("b.txt", "x\nbbbbbbbbbbbb\n"),
                                         folder.Write("c.txt", "x\ncccccccccccc\n")};
    // The Window menu at x 288 of the menu bar; its Previous and Next Document
    // items at 231 and 253 from the top of the screen.
    const std::string script = folder.Write("drive.sh", ScriptOpening("c.txt") + R"(
menu() { xdotool mousemove 288 32 click 1; sleep 0.7; xdotool mousemove 320 "$1" click 1; sleep 0.7; }
sleep 0.5; shot c
xdotool key ctrl+alt+bracketright; sleep 0.7; shot b; xdotool type 1
menu 253; shot a; xdotool type 2
menu 231; shot b2; xdotool type 3
)" + kScriptEnd);
    setenv("SHOTS", folder.Path("").c_str(), 1);
    ForgetSavedState();
    QuilletProgram program(files, Launcher(script), "xcb");
    ASSERT_TRUE(program.WaitUntilServing()) << program.Output();
    ASSERT_TRUE(WaitForScript(program)) << program.Output();
    unsetenv("SHOTS");
    EXPECT_EQ(TextOfDocument(program, "b.txt"), "13x\nbbbbbbbbbbbb\n");
    EXPECT_EQ(TextOfDocument(program, "a.txt"), "2x\naaaaaaaaaaaa\n");
    EXPECT_EQ(TextOfDocument(program, "c.txt"), "x\ncccccccccccc\n");
    // The second line of the text area, in each screenshot.
    std::vector<std::vector<unsigned char>> secondLines;
    for (const char* shot : {"c", "b", "a", "b2"}) {
        Screenshot screen;
        ASSERT_TRUE(screen.Read(folder.Path(std::string(shot) + ".xwd"))) << shot;
        secondLines.push_back(screen.Region(63, 75, 800, 89));
    }
    EXPECT_NE(secondLines[1], secondLines[0]) << "Next Document by its key shows the next document";
    EXPECT_NE(secondLines[2], secondLines[1]) << "Next Document by the menu shows the next document";
    EXPECT_NE(secondLines[2], secondLines[0]);
    EXPECT_EQ(secondLines[3], secondLines[1]) << "Previous Document by the menu shows the one before";
    Quit(program);
}

// A click into the Find window's Replace field puts the keys there; Replace
// All replaces with what was typed, tells its count in a desktop
// notification, and leaves no highlight of the old matches behind. The
// desktop's notification client is a script here that writes down what it
// is asked to show.
TEST(KeysOnAVirtualDisplay, AClickIntoTheReplaceFieldTakesTheKeysAndReplaceAllTellsItsCount) {
    if (!HaveScreenshots())
        GTEST_SKIP() << "no virtual display, key tool or screenshot tool";
    Folder folder;
    const std::string file = folder.Write("r.txt", "one\ntwo\none\nfour\n");
    const std::string notes = folder.Path("notifications");
    std::filesystem::create_directories(folder.Path("bin"));
    const std::string client = folder.Write("bin/gdbus", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$NOTES\"\n");
    std::filesystem::permissions(client, std::filesystem::perms::owner_all);
    // The document's first word at (78, 67) of the screen, the Find window's
    // Replace field at (700, 700) and its Replace All button at (1103, 506).
    std::string opening = ScriptOpening("r.txt");
    opening.replace(0, 4, "PATH=\"$BIN:$PATH\" DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent \"$@\"");
    // A double click on the first "one" highlights the other one.
    const std::string script = folder.Write("drive.sh", opening + R"(
xdotool mousemove 78 67 click --repeat 2 1; sleep 1.5
xdotool key ctrl+f; sleep 1.5
xdotool type one; sleep 0.5
xdotool mousemove 700 700 click 1; sleep 0.5; xdotool type 1; sleep 0.5
xdotool mousemove 1103 506 click 1; sleep 1.5; shot replaced
)" + kScriptEnd);
    setenv("SHOTS", folder.Path("").c_str(), 1);
    setenv("BIN", folder.Path("bin").c_str(), 1);
    setenv("NOTES", notes.c_str(), 1);
    ForgetSavedState();
    QuilletProgram program({file}, Launcher(script), "xcb");
    ASSERT_TRUE(program.WaitUntilServing()) << program.Output();
    ASSERT_TRUE(WaitForScript(program)) << program.Output();
    for (int i = 0; i < 50 && !std::filesystem::exists(notes); ++i)
        program.WaitForOutput("\x01", 100);
    for (const char* name : {"SHOTS", "BIN", "NOTES"})
        unsetenv(name);
    // The Find window is in front: the document's window by its name.
    EXPECT_EQ(program.Get(apptest::Element("ctxt", "indx", "1", apptest::Element("cwin", "name", apptest::Quoted("r.txt")))),
              "1\ntwo\n1\nfour\n")
        << program.Output();
    const std::string told = std::filesystem::exists(notes) ? Folder::Read(notes) : "";
    EXPECT_NE(told.find("Replace All Completed"), std::string::npos) << told;
    EXPECT_NE(told.find("Replaced 2 occurrences of \u201Cone\u201D with \u201C1\u201D."), std::string::npos) << told;
    // The live-match highlight colour, over the document's first lines.
    Screenshot screen;
    ASSERT_TRUE(screen.Read(folder.Path("replaced.xwd")));
    EXPECT_EQ(screen.CountColour(63, 60, 320, 120, 179, 214, 255), 0) << "no highlight of the old matches";
    Quit(program);
}

// Escape answers Cancel: on the question about saving a changed document
// when its window closes, and on the question about the changed documents
// when the program quits. The program and its documents go on, and the next
// keys go into the document.
TEST(KeysOnAVirtualDisplay, EscapeCancelsTheSaveQuestionAndTheQuitQuestion) {
    if (!apptest::HaveVirtualDisplayTools())
        GTEST_SKIP() << "no virtual display or key tool";
    Folder folder;
    const std::vector<std::string> files{folder.Write("a.txt", "a\n"), folder.Write("b.txt", "b\n")};
    const std::string script = folder.Write("drive.sh", ScriptOpening("b.txt") + R"(
xdotool type Q; xdotool key ctrl+w; sleep 1.5; xdotool key Escape; sleep 0.7; xdotool type R
xdotool key ctrl+alt+bracketright; sleep 0.7
xdotool type S; xdotool key ctrl+q; sleep 1.5; xdotool key Escape; sleep 0.7; xdotool type T
)" + kScriptEnd);
    ForgetSavedState();
    QuilletProgram program(files, Launcher(script), "xcb");
    ASSERT_TRUE(program.WaitUntilServing()) << program.Output();
    ASSERT_TRUE(WaitForScript(program)) << program.Output();
    ASSERT_TRUE(program.Running()) << program.Output();
    EXPECT_EQ(program.Count("TxtD"), 2);
    EXPECT_EQ(TextOfDocument(program, "b.txt"), "QRb\n");
    // S before the quit question and T after it: both typed into the document.
    const std::string other = TextOfDocument(program, "a.txt");
    EXPECT_NE(other.find("ST"), std::string::npos) << other;
    EXPECT_EQ(Folder::Read(files[0]), "a\n") << "nothing was saved";
    EXPECT_EQ(Folder::Read(files[1]), "b\n");
    Quit(program);
}

}  // namespace
