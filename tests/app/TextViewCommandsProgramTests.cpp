// The text view's commands in the real program: the application's clipboards
// and selection through scripting from this process over the program's
// socket, and the clipboard and selection commands from their shortcuts on
// a window under a virtual display.

#include "ApplicationTestServer.h"
#include "QuilletProgram.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

using apptest::Element;
using apptest::Folder;
using apptest::Property;
using apptest::QuilletProgram;
using apptest::Quoted;

std::string Clipboard(int index) { return Element("pcli", "indx", std::to_string(index)); }
const std::string kApplication = "null()";

TEST(TextViewCommandsProgram, ClipboardsOneToSixAndTheSelectionThroughScripting) {
    QuilletProgram program;
    ASSERT_TRUE(program.WaitUntilServing()) << program.Output();
    for (int i = 1; i <= 6; ++i)
        EXPECT_EQ(program.Send('core', 'setd',
                               "'----':" + Property("pcnt", Clipboard(i)) + ", data:" + Quoted("clip " + std::to_string(i)))
                      ->errorNumber,
                  0)
            << i;
    for (int i = 1; i <= 6; ++i)
        EXPECT_EQ(program.Get(Property("pcnt", Clipboard(i))), "clip " + std::to_string(i));
    EXPECT_EQ(program.Get(Property("pcnt", Clipboard(7))), "errn -1728");
    EXPECT_EQ(program.Get(Property("pcnt", Clipboard(0))), "errn -1728");

    // 'slct' makes a clipboard the current one.
    EXPECT_EQ(program.Send('misc', 'slct', "'----':" + Clipboard(3))->errorNumber, 0);
    EXPECT_EQ(program.Get(Property("pidx", Property("ACli", kApplication))), "3");
    EXPECT_EQ(program.Get(Property("pcnt", Property("ACli", kApplication))), "clip 3");

    // With a window in front the selection is its text's (an empty caret in the untitled document).
    EXPECT_EQ(program.Send('core', 'setd', "'----':" + Property("pcnt", apptest::WindowAt(1)) + ", data:" +
                                               Quoted("hello"))
                  ->errorNumber,
              0);
    EXPECT_EQ(program.Get(Property("pcnt", apptest::WindowAt(1))), "hello");
    // A paste aimed at the application goes to the front window's text: the current clipboard.
    EXPECT_EQ(program.Send('misc', 'past', "")->errorNumber, 0);
    const std::string pasted = program.Get(Property("pcnt", apptest::WindowAt(1)));
    EXPECT_NE(pasted.find("clip 3"), std::string::npos) << pasted;
    EXPECT_EQ(program.Send('misc', 'undo', "")->errorNumber, 0);
    EXPECT_EQ(program.Get(Property("pcnt", apptest::WindowAt(1))), "hello");
    program.Send('aevt', 'quit', "savo:enum('no  ')");
    EXPECT_EQ(program.WaitForExit(), 0) << program.Output();
}

// 'slct' on a line of the front window selects it with its line break, a
// display line as the view shows it; clearing the undo history with
// confirmation asks first (with nobody to answer, the answer is Cancel).
TEST(TextViewCommandsProgram, SelectingLinesAndClearingUndoThroughScripting) {
    QuilletProgram program;
    ASSERT_TRUE(program.WaitUntilServing()) << program.Output();
    const std::string window = apptest::WindowAt(1);
    ASSERT_EQ(program.Send('core', 'setd', "'----':" + Property("pcnt", window) + ", data:" + Quoted("one\ntwo\nthree"))
                  ->errorNumber,
              0);
    const std::string selection = Property("pcnt", Property("pusl", window));
    struct Case {
        const char* cls;
        int index;
        const char* selected;
    };
    for (const Case& c : {Case{"clin", 2, "two\n"}, Case{"dspL", 1, "one\n"}, Case{"dspL", 3, "three"},
                          Case{"ctxt", 1, "one\ntwo\nthree"}}) {
        EXPECT_EQ(program.Send('misc', 'slct', "'----':" + apptest::Element(c.cls, "indx", std::to_string(c.index), window))
                      ->errorNumber,
                  0)
            << c.cls << c.index;
        EXPECT_EQ(program.Get(selection), std::string(c.selected)) << c.cls << c.index;
    }
    EXPECT_EQ(program.Send('Q*lt', 'ClrU', "'Cnfm':true()")->errorNumber, -128);
    EXPECT_EQ(program.Send('misc', 'undo', "")->errorNumber, 0);  // the history was kept
    EXPECT_EQ(program.Get(Property("pcnt", window)), "");
    EXPECT_EQ(program.Send('misc', 'redo', "")->errorNumber, 0);
    EXPECT_EQ(program.Send('Q*lt', 'ClrU', "")->errorNumber, 0);
    program.Send('misc', 'undo', "");
    EXPECT_NE(program.Get(Property("pcnt", window)), "");  // nothing left to undo
    program.Send('aevt', 'quit', "savo:enum('no  ')");
    EXPECT_EQ(program.WaitForExit(), 0) << program.Output();
}

// The program's build number and version are read, never written.
TEST(TextViewCommandsProgram, TheBuildNumberAndVersionAreReadOnly) {
    QuilletProgram program;
    ASSERT_TRUE(program.WaitUntilServing()) << program.Output();
    const std::string build = program.Get(Property("'Bld#'", kApplication));
    EXPECT_FALSE(build.empty());
    EXPECT_EQ(build.find("errn"), std::string::npos) << build;
    const std::string version = program.Get(Property("vers", kApplication));
    EXPECT_FALSE(version.empty());
    EXPECT_EQ(version.find("errn"), std::string::npos) << version;
    for (const char* code : {"'Bld#'", "vers"})
        EXPECT_EQ(program.Send('core', 'setd', "'----':" + Property(code, kApplication) + ", data:" + Quoted("9"))
                      ->errorNumber,
                  -10003)
            << code;
    program.Send('aevt', 'quit', "savo:enum('no  ')");
    EXPECT_EQ(program.WaitForExit(), 0) << program.Output();
}

// A new document made with the selection's or a clipboard's contents, as a
// script asks for it: the new document holds the text.
TEST(TextViewCommandsProgram, ANewDocumentTakesTheContentsOfTheSelectionOrAClipboard) {
    QuilletProgram program;
    ASSERT_TRUE(program.WaitUntilServing()) << program.Output();
    const std::string window = apptest::WindowAt(1);
    ASSERT_EQ(program.Send('core', 'setd', "'----':" + Property("pcnt", window) + ", data:" + Quoted("one two"))
                  ->errorNumber,
              0);
    ASSERT_EQ(program.Send('misc', 'slct', "'----':" + Element("cwor", "indx", "2", window))->errorNumber, 0);
    ASSERT_EQ(program.Send('core', 'setd', "'----':" + Property("pcnt", Clipboard(2)) + ", data:" + Quoted("clipped"))
                  ->errorNumber,
              0);
    struct Case {
        const char* name;
        std::string contents;  // the value of 'pcnt' in the new document's properties
        const char* expected;
    };
    const Case cases[] = {
        {"the selection", Property("pcnt", Property("sele", kApplication)), "two"},
        {"a clipboard", Property("pcnt", Clipboard(2)), "clipped"},
        {"plain text", Quoted("typed"), "typed"},
    };
    for (const Case& c : cases) {
        auto reply = program.Send('core', 'crel', "kocl:type(docu), prdt:{pcnt:" + c.contents + "}");
        EXPECT_EQ(reply->errorNumber, 0) << c.name;
        EXPECT_EQ(program.Get(Property("pcnt", apptest::DocumentAt(1))), c.expected) << c.name;
    }
    program.Send('aevt', 'quit', "savo:enum('no  ')");
    EXPECT_EQ(program.WaitForExit(), 0) << program.Output();
}

// Keys as a person presses them (Control is the command key here), read back
// from the file the program saves.
TEST(TextViewCommandsProgram, ClipboardAndSelectionShortcutsOnAVirtualDisplay) {
    if (!apptest::HaveVirtualDisplayTools())
        GTEST_SKIP() << "no virtual display or key tool";
    Folder folder;
    const std::string file = folder.Write("a.txt", "one two\n");
    const std::string script = folder.Write("drive.sh", apptest::VirtualDisplayScriptOpening("a.txt") + R"(
xdotool windowfocus --sync "$window"
for keys in ctrl+a ctrl+c ctrl+Down ctrl+v ctrl+s \
            ctrl+Up ctrl+shift+l ctrl+shift+x ctrl+Down ctrl+v ctrl+s \
            ctrl+Up ctrl+shift+l ctrl+c ctrl+shift+alt+v ctrl+s \
            ctrl+Up ctrl+shift+l ctrl+shift+c ctrl+Down ctrl+shift+v ctrl+s; do
    xdotool key "$keys"
    sleep 0.4
done
wait $program
)");
    QuilletProgram program({file}, apptest::VirtualDisplayLauncher(script), "xcb");
    ASSERT_TRUE(program.WaitUntilServing()) << program.Output();
    auto waitFor = [&](const std::string& bytes) {
        for (int i = 0; i < 150 && Folder::Read(file) != bytes; ++i)
            program.WaitForOutput("\x01", 100);
        return Folder::Read(file);
    };
    // Select All, Copy, to the end, Paste.
    EXPECT_EQ(waitFor("one two\none two\n"), "one two\none two\n") << program.Output();
    // Select Line, Cut & Append (the clipboard now holds both lines), Paste at the end.
    EXPECT_EQ(waitFor("one two\none two\none two\n"), "one two\none two\none two\n") << program.Output();
    // Select Line, Copy (a new clipboard), Paste Previous Clipboard: the appended one replaces the line.
    const std::string four = "one two\none two\none two\none two\n";
    EXPECT_EQ(waitFor(four), four) << program.Output();
    // Select Line, Copy & Append (three lines now), Paste with Matching Indentation at the end.
    const std::string seven = four + "one two\none two\none two\n";
    EXPECT_EQ(waitFor(seven), seven) << program.Output();
    program.Send('aevt', 'quit', "savo:enum('no  ')");
}

}  // namespace
