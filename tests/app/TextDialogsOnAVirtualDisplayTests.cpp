// The text commands' option dialogs on a virtual display with the real
// `quillet`: opened from the window's Edit menu with the mouse and the
// arrow keys, typed into, confirmed with Return or cancelled with Escape;
// the document's text shows what each confirmed dialog did. Set SHOTS to a
// folder to keep a screenshot of each dialog. Skipped where the tools are
// missing.

#include "ApplicationTestServer.h"
#include "QuilletProgram.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using apptest::Folder;
using apptest::QuilletProgram;
using apptest::WindowAt;

void ForgetSavedState() {
    const char* data = std::getenv("XDG_DATA_HOME");
    const std::filesystem::path folder = std::filesystem::path(data ? data : "") / "quillet" / "Quillet";
    std::error_code ignored;
    for (const auto& item : std::filesystem::directory_iterator(folder, ignored))
        if (item.path().filename().string().rfind("Saved Application State", 0) == 0)
            std::filesystem::remove_all(item.path(), ignored);
}

}  // namespace

// Entab asks for the width (4 typed after the 0 shown), Change Case takes
// its first choice with Return, Zap Gremlins is cancelled with Escape. The
// Edit menu's items are counted from its bottom: Entab... is the 18th, Zap
// Gremlins... the 20th and Change Case... the 27th.
TEST(TextDialogsOnAVirtualDisplay, DialogsFromTheEditMenuTakeTheKeysAndChangeTheText) {
    if (!apptest::HaveVirtualDisplayTools())
        GTEST_SKIP() << "no virtual display or key tool";
    Folder folder;
    const std::string file = folder.Write("tabs.txt", "    one\ntwo\x01\n");
    const std::string script = folder.Write("drive.sh", apptest::VirtualDisplayScriptOpening("tabs.txt") + R"(
xdotool windowfocus --sync "$window"
shot() { if [ -n "$SHOTS" ]; then xwd -root -silent -out "$SHOTS/$1.xwd"; fi; }
edit() { xdotool mousemove --window "$window" 110 10 click 1; sleep 0.7; xdotool key --repeat "$1" Up; xdotool key Return; sleep 1; }
edit 18; shot entab; xdotool type 4; xdotool key Return; sleep 1
edit 27; shot changecase; xdotool key Return; sleep 1
edit 20; shot zap; xdotool key Escape; sleep 1
echo driven
wait $program
)");
    ForgetSavedState();
    QuilletProgram program({file}, apptest::VirtualDisplayLauncher(script, {"-s", "-screen 0 1280x900x24"}), "xcb");
    ASSERT_TRUE(program.WaitUntilServing()) << program.Output();
    ASSERT_TRUE(program.WaitForOutput("driven", 60000)) << program.Output();
    program.WaitForOutput("\x01", 500);
    ASSERT_TRUE(program.Running()) << program.Output();
    EXPECT_EQ(program.Get(apptest::Element("ctxt", "indx", "1", WindowAt(1))), "\tONE\nTWO\x01\n") << program.Output();
    program.Send('aevt', 'quit', "savo:enum('no  ')");
    program.WaitForExit();
    ForgetSavedState();
}
