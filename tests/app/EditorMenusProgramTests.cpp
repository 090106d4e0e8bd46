// The editor's menu commands in the real `quillet`: New with Selection from
// its key on a virtual display, and the events its new-document and Save All
// commands send, served over the program's socket as a script sends them.

#include "ApplicationTestServer.h"
#include "QuilletProgram.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using apptest::Folder;
using apptest::QuilletProgram;
using apptest::WindowAt;

std::string FrontText(QuilletProgram& program) {
    return program.Get(apptest::Element("ctxt", "indx", "1", WindowAt(1)));
}

TEST(EditorMenusProgram, NewWithSelectionFromItsKeyOnAVirtualDisplay) {
    if (!std::filesystem::exists("/usr/bin/xvfb-run") || !std::filesystem::exists("/usr/bin/xdotool"))
        GTEST_SKIP() << "no virtual display or key tool";
    Folder folder;
    const std::string file = folder.Write("s.txt", "alpha beta\n");
    const std::string script = folder.Write("drive.sh", R"(
"$@" &
program=$!
window=$(xdotool search --sync --name '^s.txt')
sleep 1
xdotool windowfocus --sync "$window" key ctrl+a
xdotool key ctrl+alt+n
wait $program
)");
    QuilletProgram program({file}, {"xvfb-run", "-a", "sh", script}, "xcb");
    ASSERT_TRUE(program.WaitUntilServing()) << program.Output();
    for (int i = 0; i < 100 && program.Count("TxtD") < 2; ++i)
        program.WaitForOutput("\x01", 100);
    EXPECT_EQ(program.Count("TxtD"), 2) << program.Output();
    EXPECT_EQ(FrontText(program), "alpha beta\n");
    program.Send('aevt', 'quit', "savo:enum('no  ')");
}

// The clipboard's document and Save All are the events the menu manager
// sends; a script sending them gets the same.
TEST(EditorMenusProgram, TheNewDocumentAndSaveAllEventsWorkOverTheSocket) {
    Folder folder;
    const std::string file = folder.Write("w.txt", "one\n");
    QuilletProgram program({file});
    ASSERT_TRUE(program.WaitUntilServing()) << program.Output();
    for (int i = 0; i < 100 && program.Count("TxtD") < 1; ++i)
        program.WaitForOutput("\x01", 100);
    // A change to the file's document, then Save All writes it.
    const std::string original = apptest::DocumentNamed("w.txt");
    auto typed = program.Send('core', 'setd',
                              "'----':obj {form:prop, want:type(prop), seld:type(pcnt), from:" + original +
                                  "}, data:\"two\"");
    ASSERT_TRUE(typed);
    ASSERT_EQ(typed->errorNumber, 0) << typed->errorString;
    auto saved = program.Send('core', 'save',
                              "'----':obj {form:indx, want:type(docu), seld:abso('all '), from:'null'()}");
    ASSERT_TRUE(saved);
    EXPECT_EQ(Folder::Read(file), "two") << saved->errorString;

    auto clip = program.Send('core', 'setd',
                             "'----':obj {form:prop, want:type(prop), seld:type(pcnt), from:obj {form:prop, "
                             "want:type(prop), seld:type(ACli), from:'null'()}}, data:\"clipped\"");
    ASSERT_TRUE(clip);
    ASSERT_EQ(clip->errorNumber, 0) << clip->errorString;
    auto made = program.Send('core', 'crel',
                             "kocl:type(TxtD), prdt:{pcnt:obj {form:prop, want:type(prop), seld:type(ACli), "
                             "from:'null'()}}");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->errorNumber, 0) << made->errorString;
    EXPECT_EQ(program.Count("TxtD"), 2);
    EXPECT_EQ(FrontText(program), "clipped");

    program.Send('aevt', 'quit', "savo:enum('no  ')");
}

}  // namespace
