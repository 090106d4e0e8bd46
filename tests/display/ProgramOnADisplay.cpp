/*
 * Runs one program on its own X server by redirecting the process-wide DISPLAY variable, and
 * undoes that afterwards. Start records the old value and a baseline of windows; Windows filters
 * the live screen, and Opened compares the result with that baseline. Stop also copes with a Start
 * that ended early.
 */
#include "ProgramOnADisplay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

namespace displaytest {

using namespace std::chrono_literals;

std::string ProgramOnADisplay::MissingTools(const std::string& manager) {
    if (!manager.empty() && !std::filesystem::exists("/usr/bin/" + manager))
        return manager + " is not installed";
    if (!std::filesystem::exists("/usr/bin/Xvfb") || !std::filesystem::exists("/usr/bin/xdotool"))
        return "no virtual display or key tool";
    return {};
}

void ProgramOnADisplay::Start(const std::string& document, const std::string& manager, bool waitForWindow) {
    fDisplay = std::make_unique<PrivateDisplay>(1280, 900, manager);
    ASSERT_FALSE(fDisplay->Name().empty()) << "the X server did not start";
    const char* saved = std::getenv("DISPLAY");
    // Copied, since the setenv below may invalidate the pointer getenv returned.
    fSavedDisplay = saved ? saved : "";
    fStarted = true;
    setenv("DISPLAY", fDisplay->Name().c_str(), 1);
    fProgram = std::make_unique<apptest::QuilletProgram>(std::vector<std::string>{document},
                                                         std::vector<std::string>{}, "xcb");
    ASSERT_TRUE(fProgram->WaitUntilServing()) << fProgram->Output();
    // Returning here leaves fBefore unfilled, so Opened then counts the first window too.
    if (!waitForWindow)
        return;
    ASSERT_TRUE(WaitUntil([&] { return !Windows().empty(); }, 20s)) << "no document window";
    // The window manager's own windows and the first paint settle first.
    std::this_thread::sleep_for(500ms);
    fBefore = fDisplay->TopLevels();
}

void ProgramOnADisplay::Stop() {
    if (fProgram && fProgram->Running()) {
        fProgram->Send('aevt', 'quit', "savo:enum('no  ')");
        EXPECT_EQ(fProgram->WaitForExit(), 0) << fProgram->Output();
    }
    // The program goes first, while its X server still exists.
    fProgram.reset();
    fDisplay.reset();
    // gtest runs TearDown even after a skipped SetUp; without this check DISPLAY would be unset
    // though Start never changed it.
    if (!fStarted)
        return;
    if (fSavedDisplay.empty())
        unsetenv("DISPLAY");
    else
        setenv("DISPLAY", fSavedDisplay.c_str(), 1);
}

std::vector<TopLevel> ProgramOnADisplay::Windows() const {
    std::vector<TopLevel> windows;
    // Before Start and after Stop there is no display to ask.
    if (!fDisplay)
        return windows;
    for (const TopLevel& window : fDisplay->TopLevels())
        if (!window.overrideRedirect)
            windows.push_back(window);
    return windows;
}

}  // namespace displaytest
