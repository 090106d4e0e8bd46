/*
 * Runs a throwaway X server, with a window manager if one is named, and lets tests look at its
 * screen and act on it. Both programs are child process groups owned by the display object, which
 * also holds one XCB connection used for listing windows and reading pixels, while keys and clicks
 * go through xdotool. The display's name is set as the last step of construction, so an empty name
 * means that setup failed, and the listing, capturing and input methods then return empty or
 * false. The free functions work on captured pictures and window lists: they find text by its
 * contrast with the commonest colour, tell new windows by id, and wait for painting to stop.
 */
#include "PrivateDisplay.h"

#include "Posix/ChildProcess.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace displaytest {

namespace {

using namespace std::chrono_literals;

// Drops the inherited DISPLAY before adding the new one, so that a child finds a single entry and
// cannot reach the display the tests were started from.
std::vector<std::string> EnvironmentWith(const std::string& display) {
    std::vector<std::string> variables;
    for (char** each = environ; *each; ++each)
        if (std::string(*each).rfind("DISPLAY=", 0) != 0)
            variables.emplace_back(*each);
    variables.push_back("DISPLAY=" + display);
    return variables;
}

template <class Reply> using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

// XCB hands over replies allocated with malloc, so they must go to free, not delete. A failed
// request gives a null reply, which the holder accepts, so callers test it before use.
template <class Reply> ReplyPtr<Reply> Hold(Reply* reply) { return ReplyPtr<Reply>(reply, &std::free); }

// Whether a window manager says it runs (_NET_SUPPORTING_WM_CHECK on the root).
bool WindowManagerRuns(xcb_connection_t* connection, uint32_t root) {
    static const char kName[] = "_NET_SUPPORTING_WM_CHECK";
    // The 1 asks for the atom only if it already exists; the answer is none until some client has
    // made it. The length leaves out the terminating null.
    auto atom = Hold(xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof kName - 1, kName), nullptr));
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return false;
    auto property = Hold(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr));
    return property && xcb_get_property_value_length(property.get()) > 0;
}

}  // namespace

// A program in a process group of its own, its output to a pipe we read,
// its errors to /dev/null; ended (the whole group) with the holder.
class GroupProcess {
public:
    // If the pipe or the spawn fails, fPid stays at or returns to -1, which is what Started tests.
    explicit GroupProcess(const std::vector<std::string>& words, const std::vector<std::string>& environment) {
        int ends[2];
        // Close-on-exec keeps both pipe ends out of children. The copy made onto standard output
        // below does not carry the flag, so that one stays open in the program.
        if (pipe2(ends, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        // Group 0 means a new group whose id is the child's own pid; the destructor relies on this
        // when it signals -fPid.
        posix_spawnattr_setpgroup(&attributes, 0);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        // The argument arrays need writable characters, so they point into these copies. The
        // copies must not be resized once the pointers are taken.
        std::vector<std::string> all = words, env = environment;
        std::vector<char*> argv, envp;
        for (std::string& word : all)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        for (std::string& variable : env)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        if (posix_spawnp(&fPid, argv[0], &actions, &attributes, argv.data(), envp.data()) != 0)
            fPid = -1;
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        // Our copy of the writing end has to go, or reading would not see end of file after the
        // program exits.
        close(ends[1]);
        fOutput = ends[0];
    }
    // Asks the group to end, waits up to 100 times 20 ms (2 seconds) for its leader, then kills
    // what remains of the group, including members that outlived the leader.
    ~GroupProcess() {
        if (fPid > 0) {
            kill(-fPid, SIGTERM);
            for (int i = 0; i < 100 && waitpid(fPid, nullptr, WNOHANG) == 0; ++i)
                std::this_thread::sleep_for(20ms);
            kill(-fPid, SIGKILL);
            waitpid(fPid, nullptr, WNOHANG);
        }
        if (fOutput >= 0)
            close(fOutput);
    }
    GroupProcess(const GroupProcess&) = delete;
    GroupProcess& operator=(const GroupProcess&) = delete;

    bool Started() const { return fPid > 0; }
    // The first line it writes, waiting at most the time given.
    std::string FirstLine(std::chrono::milliseconds wait) {
        // Polls in slices of 100 ms so that the deadline is checked even when nothing arrives.
        // Bytes read past the newline are dropped, so this suits a single call. On a timeout or
        // end of file it returns what has come so far, which may be empty or part of a line.
        std::string line;
        const auto end = std::chrono::steady_clock::now() + wait;
        while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end) {
            pollfd ready{fOutput, POLLIN, 0};
            if (poll(&ready, 1, 100) <= 0)
                continue;
            char buffer[64];
            const ssize_t count = read(fOutput, buffer, sizeof buffer);
            if (count <= 0)
                break;
            line.append(buffer, size_t(count));
        }
        return line.substr(0, line.find('\n'));
    }

private:
    pid_t fPid = -1;
    int fOutput = -1;
};

// Stops at the limit, so for a limit of 1 or more the result means "at least this many" once it
// equals the limit. The list is searched linearly, which is fine only for small limits.
size_t Image::CountColours(size_t enough) const {
    std::vector<uint32_t> seen;
    for (uint32_t pixel : pixels) {
        if (std::find(seen.begin(), seen.end(), pixel) == seen.end()) {
            seen.push_back(pixel);
            if (seen.size() >= enough)
                break;
        }
    }
    return seen.size();
}

uint32_t Image::MostCommonColour() const {
    std::map<uint32_t, size_t> counts;
    for (uint32_t pixel : pixels)
        ++counts[pixel];
    if (counts.empty())
        return 0;
    // On a tie the smallest colour value wins, as the map is sorted and max_element keeps the
    // first greatest.
    return std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
}

bool Image::WritePPM(const std::string& path) const {
    std::string bytes = "P6\n" + std::to_string(area.width) + " " + std::to_string(area.height) + "\n255\n";
    for (uint32_t pixel : pixels) {
        bytes += char((pixel >> 16) & 0xFF);
        bytes += char((pixel >> 8) & 0xFF);
        bytes += char(pixel & 0xFF);
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The file is closed first, whatever the write gave, and closing can itself report a failed
    // flush.
    return std::fclose(file) == 0 && written;
}

PrivateDisplay::PrivateDisplay(int width, int height, const std::string& windowManager) {
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // The server picks a free display number itself and writes it to descriptor 1, our pipe, when
    // it is ready for connections. This avoids guessing a number and lets several test runs work
    // side by side.
    fServer = std::make_unique<GroupProcess>(
        std::vector<std::string>{"Xvfb", "-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp"},
        EnvironmentWith(""));
    const std::string number = fServer->Started() ? fServer->FirstLine(20s) : std::string();
    // Anything but digits means the server did not come up, so no connection is tried.
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos)
        return;
    const std::string name = ":" + number;
    fConnection = xcb_connect(name.c_str(), nullptr);
    if (xcb_connection_has_error(fConnection))
        return;
    fRoot = xcb_setup_roots_iterator(xcb_get_setup(fConnection)).data->root;
    if (!windowManager.empty()) {
        fWindowManager = std::make_unique<GroupProcess>(std::vector<std::string>{windowManager}, EnvironmentWith(name));
        // Waits up to 200 times 50 ms (10 seconds), because windows opened before the manager is
        // ready would not be handled by it in the usual way. A manager that could not be started
        // ends the loop at once, and the check below then fails.
        for (int i = 0; i < 200 && fWindowManager->Started() && !WindowManagerRuns(fConnection, fRoot); ++i)
            std::this_thread::sleep_for(50ms);
        if (!WindowManagerRuns(fConnection, fRoot))
            return;
    }
    fName = name;
}

// Clients go before the server they are connected to: our connection, then the window manager,
// then the server.
PrivateDisplay::~PrivateDisplay() {
    if (fConnection)
        xcb_disconnect(fConnection);
    fWindowManager.reset();
    fServer.reset();
}

// The server lists children from the bottom of the stack to the top, so the last entry is the
// front window. Under a window manager that reparents, these are its frames, not the program's own
// windows. A window may vanish between two requests; its reply is then null and it is skipped.
std::vector<TopLevel> PrivateDisplay::TopLevels() const {
    std::vector<TopLevel> windows;
    if (fName.empty())
        return windows;
    auto tree = Hold(xcb_query_tree_reply(fConnection, xcb_query_tree(fConnection, fRoot), nullptr));
    if (!tree)
        return windows;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        auto attributes = Hold(xcb_get_window_attributes_reply(
            fConnection, xcb_get_window_attributes(fConnection, children[i]), nullptr));
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        auto geometry = Hold(xcb_get_geometry_reply(fConnection, xcb_get_geometry(fConnection, children[i]), nullptr));
        if (!geometry)
            continue;
        const ScreenRect frame{geometry->x, geometry->y, geometry->width, geometry->height};
        windows.push_back({children[i], frame, Content(children[i], frame), attributes->override_redirect != 0});
    }
    return windows;
}

// Follows the visible children down and returns the largest innermost area, or the frame itself if
// there are none. In an 800 by 620 frame with a title bar of 800 by 20 and a client of 800 by 600,
// the client's area wins.
ScreenRect PrivateDisplay::Content(uint32_t window, const ScreenRect& frame) const {
    ScreenRect largest = frame;
    bool found = false;
    auto tree = Hold(xcb_query_tree_reply(fConnection, xcb_query_tree(fConnection, window), nullptr));
    if (!tree)
        return largest;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        auto attributes = Hold(xcb_get_window_attributes_reply(
            fConnection, xcb_get_window_attributes(fConnection, children[i]), nullptr));
        auto geometry = Hold(xcb_get_geometry_reply(fConnection, xcb_get_geometry(fConnection, children[i]), nullptr));
        // Geometry is relative to the parent, so the child's origin is translated to the root to
        // give screen coordinates.
        auto place = Hold(xcb_translate_coordinates_reply(
            fConnection, xcb_translate_coordinates(fConnection, children[i], fRoot, 0, 0), nullptr));
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE || !geometry || !place)
            continue;
        const ScreenRect inner = Content(children[i], {place->dst_x, place->dst_y, geometry->width, geometry->height});
        // The first visible child replaces the frame whatever its size; without that, a child
        // smaller than the frame could not win.
        if (!found || inner.width * inner.height > largest.width * largest.height) {
            largest = inner;
            found = true;
        }
    }
    return largest;
}

Image PrivateDisplay::Capture(const ScreenRect& asked) const {
    Image image;
    if (fName.empty())
        return image;
    // What of it is on the screen.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(fConnection)).data;
    // The server refuses an image request that reaches outside the screen, so the area is clipped
    // first. Asking for x -10 and width 100 gives x 0 and width 90. The picture's area is the
    // clipped one, and may be smaller than asked.
    ScreenRect area;
    area.x = std::max(asked.x, 0);
    area.y = std::max(asked.y, 0);
    area.width = std::min(asked.x + asked.width, int(screen->width_in_pixels)) - area.x;
    area.height = std::min(asked.y + asked.height, int(screen->height_in_pixels)) - area.y;
    if (area.width <= 0 || area.height <= 0)
        return image;
    // Reads from the root, so the picture holds what is visible there, including other windows
    // lying over the one of interest.
    auto reply = Hold(xcb_get_image_reply(
        fConnection,
        xcb_get_image(fConnection, XCB_IMAGE_FORMAT_Z_PIXMAP, fRoot, int16_t(area.x), int16_t(area.y),
                      uint16_t(area.width), uint16_t(area.height), ~0u),
        nullptr));
    // A 24-bit screen comes as four bytes a pixel.
    if (!reply || xcb_get_image_data_length(reply.get()) < area.width * area.height * 4)
        return image;
    const auto* data = reinterpret_cast<const uint32_t*>(xcb_get_image_data(reply.get()));
    image.area = area;
    image.pixels.reserve(size_t(area.width) * size_t(area.height));
    // The top byte carries no colour at this depth; clearing it lets pixels be compared as
    // 0xRRGGBB.
    for (int i = 0; i < area.width * area.height; ++i)
        image.pixels.push_back(data[i] & 0xFFFFFF);
    return image;
}

bool PrivateDisplay::Xdotool(const std::vector<std::string>& words) const {
    if (fName.empty())
        return false;
    std::vector<std::string> command{"xdotool"};
    command.insert(command.end(), words.begin(), words.end());
    const ChildProcessResult result = ChildProcess(command)
                                          .SetSearchesPath(true)
                                          .SetEnvironment(EnvironmentWith(fName))
                                          .SetTimeLimit(20s)
                                          .Run();
    return result.ExitedWithStatusZero();
}

// Goes by the channel that differs most. Against white, 0xCFCFCF differs by 48 and still counts as
// background, while 0xCECECE differs by 49 and counts as ink.
bool Unlike(uint32_t pixel, uint32_t background) {
    auto channel = [](uint32_t value, int shift) { return int((value >> shift) & 0xFF); };
    int difference = 0;
    for (int shift : {0, 8, 16})
        difference = std::max(difference, std::abs(channel(pixel, shift) - channel(background, shift)));
    return difference > 48;
}

// Returns the first and last column, both inclusive, of each stretch of ink, joining stretches
// whose distance is at most the gap. With ink in columns 10 to 14 and 20 to 22, the distance is 6:
// a gap of 5 gives two runs, a gap of 6 gives one from 10 to 22.
std::vector<std::pair<int, int>> InkRuns(const Image& strip, int gap) {
    std::vector<std::pair<int, int>> runs;
    if (strip.Empty())
        return runs;
    const uint32_t background = strip.MostCommonColour();
    std::vector<int> textRows;
    for (int y = 0; y < strip.area.height; ++y) {
        int ink = 0;
        for (int x = 0; x < strip.area.width; ++x)
            ink += Unlike(strip.At(x, y), background) ? 1 : 0;
        // A row inked over half its width or more is a line or a fill, not text. Left in, it would
        // ink nearly every column and merge the runs.
        if (ink < strip.area.width / 2)
            textRows.push_back(y);
    }
    int first = -1, last = -1;
    for (int x = 0; x < strip.area.width; ++x) {
        bool ink = false;
        for (int y : textRows)
            ink = ink || Unlike(strip.At(x, y), background);
        if (!ink)
            continue;
        if (first >= 0 && x - last > gap) {
            runs.emplace_back(first, last);
            first = -1;
        }
        if (first < 0)
            first = x;
        last = x;
    }
    // The last run has no following ink to close it, so it is added here.
    if (first >= 0)
        runs.emplace_back(first, last);
    return runs;
}

std::vector<std::pair<int, int>> TextBands(const Image& menu) {
    std::vector<std::pair<int, int>> bands;
    if (menu.Empty())
        return bands;
    const uint32_t background = menu.MostCommonColour();
    auto unlike = [background](uint32_t pixel) { return Unlike(pixel, background); };
    const int margin = 3;  // the frame
    const int width = menu.area.width - 2 * margin;
    int first = -1, last = -1;
    for (int y = margin; y < menu.area.height - margin; ++y) {
        int ink = 0;
        for (int x = margin; x < menu.area.width - margin; ++x)
            ink += unlike(menu.At(x, y)) ? 1 : 0;
        // In a menu 206 wide, 200 columns are looked at and a row with 120 or more inked pixels is
        // passed over, as a separator line would be. Such rows count as blank between bands.
        const bool text = ink > 0 && ink < width * 6 / 10;
        if (!text)
            continue;
        // Three blank rows or more split a band: after a last row of 18, ink in row 21 continues
        // it and ink in row 22 starts another.
        if (first >= 0 && y - last > 3) {
            bands.emplace_back(first, last);
            first = -1;
        }
        if (first < 0)
            first = y;
        last = y;
    }
    if (first >= 0)
        bands.emplace_back(first, last);
    return bands;
}

// Compares ids only, so a window that moved or changed size is not new. The order of the second
// list is kept.
std::vector<TopLevel> Added(const std::vector<TopLevel>& before, const std::vector<TopLevel>& now) {
    std::vector<TopLevel> added;
    for (const TopLevel& window : now)
        if (std::none_of(before.begin(), before.end(), [&](const TopLevel& old) { return old.id == window.id; }))
            added.push_back(window);
    return added;
}

// Settled means two equal, non-empty captures about 100 ms apart. After 40 tries, some 4 seconds,
// the last picture is returned even if it was still changing or is empty. The frame is the one
// passed in, so a window that has since moved must be looked up again first.
Image Settle(const PrivateDisplay& display, const TopLevel& window) {
    Image last = display.Capture(window.frame);
    for (int i = 0; i < 40; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        Image now = display.Capture(window.frame);
        if (now.pixels == last.pixels && !now.Empty())
            return now;
        last = std::move(now);
    }
    return last;
}

void KeepScreen(const PrivateDisplay& display, const std::string& what) {
    // Counts across the whole test process, so the pictures' names start with the order in which
    // they were taken.
    static int kept = 0;
    const char* folder = std::getenv("QL_DISPLAY_ARTIFACTS");
    if (!folder || !*folder)
        return;
    const std::string path = std::string(folder) + "/" + std::to_string(++kept) + "-" + what + ".ppm";
    // Asks for 16384 pixels each way and lets Capture cut that down to the real screen.
    display.Capture({0, 0, 1 << 14, 1 << 14}).WritePPM(path);
    std::printf("[ screen   ] %s\n", path.c_str());
}

}  // namespace displaytest
