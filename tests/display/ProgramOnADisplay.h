#pragma once
// The real program on a private X display, for the tests that drive it as a
// person does. Start brings up the display (under a window manager when one
// is named), points DISPLAY at it and starts the program on one document
// with Qt's xcb platform; Stop quits it without saving and puts DISPLAY
// back. A fixture derives from its gtest base and from this:
//
//     void SetUp() override {
//         if (const std::string missing = MissingTools(); !missing.empty())
//             GTEST_SKIP() << missing;
//         ASSERT_NO_FATAL_FAILURE(Start(fHome.Write("notes.txt", "notes\n")));
//     }
//     void TearDown() override { Stop(); }

#include "ApplicationTestServer.h"
#include "PrivateDisplay.h"
#include "QuilletProgram.h"

#include <memory>
#include <string>
#include <vector>

namespace displaytest {

class ProgramOnADisplay {
public:
    // What this machine lacks for the display tests (the X server, the key
    // tool, the window manager named), or empty.
    static std::string MissingTools(const std::string& manager = "");

    // Starts the display and the program on the document; fails the test
    // (a fatal failure) when either does not come up. Unless told not to,
    // waits for the first window and takes the windows shown then as the
    // ones Opened leaves out.
    void Start(const std::string& document, const std::string& manager = "", bool waitForWindow = true);
    void Stop();

    // The program's windows on the screen, menus left out.
    std::vector<TopLevel> Windows() const;
    // The windows opened since Start.
    std::vector<TopLevel> Opened() const { return Added(fBefore, Windows()); }

protected:
    std::unique_ptr<PrivateDisplay> fDisplay;
    std::unique_ptr<apptest::QuilletProgram> fProgram;
    std::vector<TopLevel> fBefore;

private:
    std::string fSavedDisplay;
    bool fStarted = false;
};

}  // namespace displaytest
