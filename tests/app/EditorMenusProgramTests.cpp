// The editor's menu commands in the real `quillet`: New with Selection from
// its key on a virtual display, the new document read back over the socket.

#include "ApplicationTestServer.h"
#include "QuilletProgram.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using apptest::Folder;
using apptest::QuilletProgram;
using apptest::WindowAt;

std::string FrontText(QuilletProgram& program) {
    return program.Get(apptest::Element("ctxt", "indx", "1", WindowAt(1)));
}

TEST(EditorMenusProgram, NewWithSelectionFromItsKeyOnAVirtualDisplay) {
    if (!apptest::HaveVirtualDisplayTools())
        GTEST_SKIP() << "no virtual display or key tool";
    Folder folder;
    const std::string file = folder.Write("s.txt", "alpha beta\n");
    const std::string script = folder.Write("drive.sh", apptest::VirtualDisplayScriptOpening("s.txt") + R"(
xdotool windowfocus --sync "$window" key ctrl+a
xdotool key ctrl+alt+n
wait $program
)");
    QuilletProgram program({file}, apptest::VirtualDisplayLauncher(script), "xcb");
    ASSERT_TRUE(program.WaitUntilServing()) << program.Output();
    for (int i = 0; i < 100 && program.Count("TxtD") < 2; ++i)
        program.WaitForOutput("\x01", 100);
    EXPECT_EQ(program.Count("TxtD"), 2) << program.Output();
    EXPECT_EQ(FrontText(program), "alpha beta\n");
    program.Send('aevt', 'quit', "savo:enum('no  ')");
}

}  // namespace
