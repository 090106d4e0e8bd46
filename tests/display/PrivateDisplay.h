#pragma once
// A private X display for a test: an Xvfb server on a display number it picks
// itself (-displayfd), optionally with a window manager, both in process
// groups of their own and ended with the object. The test reads the screen
// and its top-level windows through an XCB connection, and sends input with
// xdotool (each run bounded in time).
//
// Failures: a server that does not start leaves Name() empty; reading the
// screen of a display that went away answers empty results.

#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <string>
#include <vector>

struct xcb_connection_t;

namespace displaytest {
class GroupProcess;
}

namespace displaytest {

struct ScreenRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool Contains(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
};

// A top-level window as the X server shows it (a window manager's frame
// when there is one).
struct TopLevel {
    uint32_t id = 0;
    ScreenRect frame;
    ScreenRect content;  // the program's own window in it (the frame without a window manager)
    bool overrideRedirect = false;  // a menu, a tooltip
};

// Pixels of a part of the screen, 0xRRGGBB each, row by row.
struct Image {
    ScreenRect area;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(area.width) + size_t(x)]; }
    bool Empty() const { return pixels.empty(); }
    // How many different colours it holds (counting stops at `enough`).
    size_t CountColours(size_t enough) const;
    uint32_t MostCommonColour() const;
    // Written as a binary PPM file; whether it was.
    bool WritePPM(const std::string& path) const;
};

class PrivateDisplay {
public:
    // A screen of width x height; with a window manager (its program name, e.g.
    // "openbox") when one is given and installed.
    PrivateDisplay(int width, int height, const std::string& windowManager = {});
    ~PrivateDisplay();
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    // ":N", or empty when the server did not start.
    const std::string& Name() const { return fName; }

    // The viewable top-level windows, bottom to top.
    std::vector<TopLevel> TopLevels() const;
    // The part of the area that is on the screen.
    Image Capture(const ScreenRect& area) const;
    // Runs xdotool with the words on this display; whether it succeeded.
    bool Xdotool(const std::vector<std::string>& words) const;

private:
    // The largest viewable window inside the window (itself when none), on the screen.
    ScreenRect Content(uint32_t window, const ScreenRect& frame) const;
    std::unique_ptr<GroupProcess> fServer;
    std::unique_ptr<GroupProcess> fWindowManager;
    std::string fName;
    xcb_connection_t* fConnection = nullptr;
    uint32_t fRoot = 0;
};

// Asks the condition every 50 ms until it holds or the time is up; whether it held.
template <class Condition> bool WaitUntil(Condition condition, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// The windows of `now` that `before` did not have.
std::vector<TopLevel> Added(const std::vector<TopLevel>& before, const std::vector<TopLevel>& now);

// The window's picture once it stops changing (a few reads apart, at most 4 s).
Image Settle(const PrivateDisplay& display, const TopLevel& window);

// The whole screen written as a PPM file into the folder QL_DISPLAY_ARTIFACTS
// names (nothing without one), its name numbered and ending in `what`.
void KeepScreen(const PrivateDisplay& display, const std::string& what);

// Whether a pixel stands out from a background (text on it, a line), not
// just a shade of it.
bool Unlike(uint32_t pixel, uint32_t background);

// The columns of a strip of the screen that hold text, left to right, as
// [first, last] column pairs: runs of columns with ink on them (pixels unlike
// the most common colour) in the rows that are not lines (rows with ink
// across half the width or more), runs at most `gap` columns apart taken as
// one. The titles of a menu bar, the buttons of a bar.
std::vector<std::pair<int, int>> InkRuns(const Image& strip, int gap);

// The rows of a menu's picture that hold its items' texts, top to bottom, as
// [first, last] row pairs: runs of rows with ink on them (pixels unlike the
// most common colour), rows that are nearly all ink (separators, borders)
// left out, runs a row or two apart taken as one.
std::vector<std::pair<int, int>> TextBands(const Image& menu);

}  // namespace displaytest
