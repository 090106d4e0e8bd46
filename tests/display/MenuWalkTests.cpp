// The real program on a private X display, used as a person uses it: every
// item of the menu bar that opens a window, sheet, alert or dialog (its text
// ends in an ellipsis, or it is the About item) is clicked in the menu the
// bar opens, the window it opens is typed into and cancelled with Escape,
// then keys typed into the document must land there, and the screen must
// show painted windows. The bar's menus and their items are read from the
// application's own resources (an application object of this process, built
// as the program builds its bar), so a new item is walked too. Each run once
// on a bare server and once under a window manager, when one is installed.

#include "MenuTestSupport.h"
#include "PrivateDisplay.h"
#include "QuilletProgram.h"
#include "FTPServer.h"

#include <TestSupport.h>

#include "ApplicationTestServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <iostream>
#include <thread>

using apptest::DocumentAt;
using apptest::Folder;
using apptest::Property;
using apptest::QuilletProgram;
using displaytest::Image;
using displaytest::PrivateDisplay;
using displaytest::ScreenRect;
using displaytest::TopLevel;
using displaytest::Added;
using displaytest::WaitUntil;

namespace {

using namespace std::chrono_literals;

constexpr int kScreenWidth = 1400, kScreenHeight = 2000;
constexpr int kMenuBarHeight = 22;  // the window's top rows

// A menu of the bar as it shows: its title and its shown items' texts ("-"
// for a separator).
struct BarMenu {
    std::string title;
    std::vector<std::string> items;
};

bool OpensAWindow(const std::string& text) {
    static const std::string kEllipsis = "\u2026";
    return (text.size() >= kEllipsis.size() && text.compare(text.size() - kEllipsis.size(), kEllipsis.size(), kEllipsis) == 0) ||
           (text.size() >= 3 && text.compare(text.size() - 3, 3, "...") == 0) || text.rfind("About ", 0) == 0;
}

// The bar of an application object of this process with a document open:
// the menus the program shows, their items as they show.
std::vector<BarMenu> ReadMenuBar() {
    std::vector<BarMenu> bar;
    SmartPtr<CApplication> application;
    apptest::StartTestApplication(application, "menuwalk");
    if (!application)
        return bar;
    application->NewUntitledDocument(nullptr);
    testsupport::RunMainLoopFor(50ms);
    MenuRef root = AcquireRootMenu();
    for (MenuItemIndex index = 1; root && index <= CountMenuItems(root); ++index) {
        MenuRef menu = nullptr;
        if (GetMenuItemHierarchicalMenu(root, index, &menu) != noErr || !menu ||
            (GetMenuAttributes(menu) & kMenuAttrHidden))
            continue;
        UpdateMenuItemsStatus(menu, kMenuContextMenuBar | kMenuContextPullDown);
        CFStringRef title = nullptr;
        CopyMenuTitleAsCFString(menu, &title);
        bar.push_back({apptest::UTF8(title), apptest::ItemTexts(menu, 1, true)});
        if (title)
            CFRelease(title);
    }
    if (root)
        ReleaseMenu(root);
    apptest::StopTestApplication(application, 100ms);
    return bar;
}

std::string Joined(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items)
        text += (text.empty() ? "" : ", ") + item;
    return text;
}

class MenuWalk : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        fBar = ReadMenuBar();
        ASSERT_FALSE(fBar.empty()) << "no menu bar";
        const std::string manager = GetParam();
        if (!manager.empty() && !std::filesystem::exists("/usr/bin/" + manager))
            GTEST_SKIP() << manager << " is not installed";
        if (!std::filesystem::exists("/usr/bin/Xvfb") || !std::filesystem::exists("/usr/bin/xdotool"))
            GTEST_SKIP() << "no virtual display or key tool";
        fDisplay = std::make_unique<PrivateDisplay>(kScreenWidth, kScreenHeight, manager);
        ASSERT_FALSE(fDisplay->Name().empty()) << "the X server did not start";
        fSavedDisplay = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
        setenv("DISPLAY", fDisplay->Name().c_str(), 1);
        Start();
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

    // The program on a new file, its document window found and given the keys.
    void Start() {
        fProgram.reset();
        fText = "walk\n";
        const std::string file = fFolder.Write("walk-" + std::to_string(++fStarts) + ".txt", fText);
        fProgram = std::make_unique<QuilletProgram>(std::vector<std::string>{file}, std::vector<std::string>{}, "xcb");
        ASSERT_TRUE(fProgram->WaitUntilServing()) << fProgram->Output();
        ASSERT_TRUE(WaitUntil([&] { return FindDocumentWindow(); }, 20s)) << "no document window";
        Settle(fWindow);
    }

    // The largest window that is not a menu: the document window.
    bool FindDocumentWindow() {
        bool found = false;
        for (const TopLevel& window : fDisplay->TopLevels())
            if (!window.overrideRedirect && window.frame.width > 300 && window.frame.height > 200 &&
                (!found || window.frame.width * window.frame.height > fWindow.frame.width * fWindow.frame.height)) {
                fWindow = window;
                found = true;
            }
        return found;
    }

    Image Settle(const TopLevel& window) { return displaytest::Settle(*fDisplay, window); }

    // The x of each title of the window's menu bar, left to right: the runs
    // of columns with ink in the bar's rows.
    std::vector<int> TitleCentres() {
        const ScreenRect bar{fWindow.content.x, fWindow.content.y + 3, std::min(fWindow.content.width, 900),
                             kMenuBarHeight - 6};
        std::vector<int> centres;
        for (const auto& [first, last] : displaytest::InkRuns(fDisplay->Capture(bar), 8))
            centres.push_back(bar.x + (first + last) / 2);
        return centres;
    }

    void KeepScreen(const std::string& what) { displaytest::KeepScreen(*fDisplay, what); }

    // Opens the menu from the bar: the window it shows in and the rows of
    // its items, one for each shown item of the resources (else a failure
    // says what it showed, the menu is closed and no rows are answered).
    std::vector<std::pair<int, int>> OpenMenu(size_t menuIndex, TopLevel* popup) {
        const BarMenu& menu = fBar[menuIndex];
        const std::vector<int> titles = TitleCentres();
        if (titles.size() != fBar.size()) {
            KeepScreen("bar");
            ADD_FAILURE() << "the bar shows " << titles.size() << " titles, the resources " << fBar.size()
                          << "; window at " << fWindow.content.x << "," << fWindow.content.y << " "
                          << fWindow.content.width << "x" << fWindow.content.height;
            return {};
        }
        const std::vector<TopLevel> before = fDisplay->TopLevels();
        fDisplay->Xdotool({"mousemove", std::to_string(titles[menuIndex]),
                           std::to_string(fWindow.content.y + kMenuBarHeight / 2), "click", "1"});
        const bool opened = WaitUntil(
            [&] {
                for (const TopLevel& window : Added(before, fDisplay->TopLevels()))
                    if (window.overrideRedirect) {
                        *popup = window;
                        return true;
                    }
                return false;
            },
            10s);
        if (!opened) {
            ADD_FAILURE() << "the " << menu.title << " menu did not open";
            return {};
        }
        const auto bands = displaytest::TextBands(Settle(*popup));
        std::vector<std::string> items;
        for (const std::string& item : menu.items)
            if (item != "-")
                items.push_back(item);
        if (bands.size() != items.size()) {
            KeepScreen("menu");
            ADD_FAILURE() << "the " << menu.title << " menu shows " << bands.size() << " items, not " << items.size()
                          << ": " << Joined(items);
            fDisplay->Xdotool({"key", "Escape"});
            return {};
        }
        return bands;
    }

    // Opens each menu of the bar and closes it again with Escape.
    void OpenEveryMenu() {
        for (size_t m = 0; m < fBar.size(); ++m) {
            SCOPED_TRACE(fBar[m].title);
            const std::vector<TopLevel> before = fDisplay->TopLevels();
            TopLevel popup;
            if (OpenMenu(m, &popup).empty()) {
                fBroken.insert(m);
                continue;
            }
            fDisplay->Xdotool({"key", "Escape"});
            EXPECT_TRUE(WaitUntil([&] { return Added(before, fDisplay->TopLevels()).empty(); }, 8s))
                << "Escape left the menu open";
        }
    }

    // Clicks the item of the menu; whether the menu opened and held the
    // items it should.
    bool ClickItem(size_t menuIndex, size_t itemIndex) {
        TopLevel popup;
        const auto bands = OpenMenu(menuIndex, &popup);
        if (bands.empty())
            return false;
        const int y = popup.frame.y + (bands[itemIndex].first + bands[itemIndex].second) / 2;
        fDisplay->Xdotool({"mousemove", std::to_string(popup.frame.x + popup.frame.width / 3), std::to_string(y)});
        fDisplay->Xdotool({"click", "1"});
        return true;
    }

    // Types into the document at its end, and reads it back over the socket.
    void TypeIntoTheDocument(const std::string& token) {
        fDisplay->Xdotool({"mousemove", std::to_string(fWindow.content.x + fWindow.content.width / 2),
                           std::to_string(fWindow.content.y + fWindow.content.height / 2), "click", "1"});
        fDisplay->Xdotool({"key", "ctrl+End"});
        fDisplay->Xdotool({"type", "--delay", "20", token});
        fText += token;
        std::string text;
        WaitUntil([&] { return (text = fProgram->Get(Property("pcnt", DocumentAt(1)))) == fText; }, 10s);
        EXPECT_EQ(text, fText);
        if (text != fText)
            fText = text;  // go on from what it holds
    }

    // The screen shows painted content where the window is.
    void ExpectPaintedWindow(const std::string& after) {
        const Image image = fDisplay->Capture(fWindow.content);
        EXPECT_GE(image.CountColours(3), 3u) << "the window is a single colour after " << after;
    }

    // Clicks the item, types into what it opens and cancels it; then keys
    // into the document. The program is started again after a failure.
    void Walk(size_t menuIndex, size_t itemIndex, const std::string& item) {
        SCOPED_TRACE(fBar[menuIndex].title + " > " + item);
        const std::vector<TopLevel> before = fDisplay->TopLevels();
        const int documents = fProgram->Count("TxtD");
        if (fBroken.count(menuIndex))
            return;
        bool ok = ClickItem(menuIndex, itemIndex);
        if (!ok) {
            // Its items are not where the resources put them: the rest of it is left.
            fBroken.insert(menuIndex);
            if (fProgram->Running())
                return;
        }
        std::vector<TopLevel> opened;
        if (ok)
            WaitUntil([&] {
                opened.clear();
                for (const TopLevel& window : Added(before, fDisplay->TopLevels()))
                    if (!window.overrideRedirect)
                        opened.push_back(window);
                return !opened.empty() || !fProgram->Running();
            }, 5s);
        if (ok && !opened.empty()) {
            Image picture = Settle(opened.back());
            EXPECT_GE(picture.CountColours(3), 3u) << "what " << item << " opened is a single colour";
            fDisplay->Xdotool({"type", "--delay", "20", "abc"});
            if (fProgram->Count("TxtD") > documents) {
                // A new document (a hex dump): closed unsaved.
                fProgram->Send('core', 'clos', "'----':" + DocumentAt(1) + ", savo:enum('no  ')");
            } else {
                fDisplay->Xdotool({"key", "Escape"});
            }
            const bool closed = WaitUntil([&] { return Added(before, fDisplay->TopLevels()).empty(); }, 8s);
            EXPECT_TRUE(closed || !fProgram->Running()) << "Escape left what " << item << " opened on the screen";
            ok = closed;
        } else if (ok) {
            std::cout << "[ note     ] " << fBar[menuIndex].title << " > " << item << " opened no window\n";
            KeepScreen("no-window");
            fDisplay->Xdotool({"key", "Escape"});  // the menu, when the item was disabled
            WaitUntil([&] { return Added(before, fDisplay->TopLevels()).empty(); }, 3s);
        }
        if (!fProgram->Running()) {
            const int status = fProgram->WaitForExit(0);
            ADD_FAILURE() << "the program ended after " << item << " (status " << status << "):\n"
                          << fProgram->Output();
            ok = false;
        }
        if (ok) {
            TypeIntoTheDocument("<" + std::to_string(menuIndex) + "." + std::to_string(itemIndex) + ">");
            ExpectPaintedWindow(item);
        }
        if (!ok || HasFailure()) {
            fProgram->Kill(SIGKILL);
            Start();
        }
    }

    std::vector<BarMenu> fBar;
    std::unique_ptr<PrivateDisplay> fDisplay;
    std::string fSavedDisplay;
    Folder fFolder;
    std::unique_ptr<QuilletProgram> fProgram;
    TopLevel fWindow;
    std::set<size_t> fBroken;  // menus not shown as the resources say
    std::string fText;
    int fStarts = 0;
};

TEST_P(MenuWalk, EveryWindowOfTheMenusOpensTakesKeysAndCancels) {
    ASSERT_TRUE(fProgram && fProgram->Running());
    ExpectPaintedWindow("the start");
    TypeIntoTheDocument("<start>");
    OpenEveryMenu();
    TypeIntoTheDocument("<menus>");
    size_t walked = 0;
    for (size_t m = 0; m < fBar.size(); ++m) {
        size_t itemIndex = 0;
        for (const std::string& item : fBar[m].items) {
            if (item == "-")
                continue;
            if (OpensAWindow(item)) {
                Walk(m, itemIndex, item);
                ++walked;
            }
            ++itemIndex;
        }
    }
    EXPECT_GT(walked, 10u);
}

// File > Save to Server…: the connection sheet on the document window, the
// server typed into it with real keys, Return; the document's text arrives
// on a real FTP server and the window then shows the server's document.
TEST_P(MenuWalk, SaveToServerThroughTheSheetUploadsTheDocument) {
    if (!FTPServer::IsAvailable())
        GTEST_SKIP() << "vsftpd is not installed";
    FTPServer server;
    std::string why;
    ASSERT_TRUE(server.Start(&why)) << why;
    std::filesystem::create_directories(server.Root() / "pub");
    size_t menu = fBar.size(), item = 0;
    for (size_t m = 0; m < fBar.size() && menu == fBar.size(); ++m) {
        size_t shown = 0;
        for (const std::string& text : fBar[m].items) {
            if (text == "-")
                continue;
            if (text == "Save to Server…") {
                menu = m;
                item = shown;
            }
            ++shown;
        }
    }
    ASSERT_LT(menu, fBar.size()) << "no Save to Server… item";
    // A click into the document makes its window the active one (a window manager may not have).
    fDisplay->Xdotool({"mousemove", std::to_string(fWindow.content.x + fWindow.content.width / 2),
                       std::to_string(fWindow.content.y + fWindow.content.height / 2), "click", "1"});
    WaitUntil([&] { return TitleCentres().size() == fBar.size(); }, 10s);  // the bar drawn in full
    const std::vector<TopLevel> before = fDisplay->TopLevels();
    ASSERT_TRUE(ClickItem(menu, item));
    std::vector<TopLevel> opened;
    ASSERT_TRUE(WaitUntil([&] {
        opened.clear();
        for (const TopLevel& window : Added(before, fDisplay->TopLevels()))
            if (!window.overrideRedirect)
                opened.push_back(window);
        return !opened.empty();
    }, 10s)) << "the sheet did not open";
    EXPECT_GE(Settle(opened.back()).CountColours(3), 3u) << "the sheet is a single colour";
    // Clicks into a field of the sheet (where its nib puts it), empties it and types.
    const TopLevel sheet = opened.back();
    const auto typeInto = [&](int x, int y, int width, const std::string& text) {
        fDisplay->Xdotool({"mousemove", std::to_string(sheet.content.x + x + width / 2),
                           std::to_string(sheet.content.y + y + 12), "click", "1"});
        fDisplay->Xdotool({"key", "End", "BackSpace", "BackSpace", "BackSpace", "BackSpace"});
        fDisplay->Xdotool({"type", "--delay", "20", text});
    };
    typeInto(110, 18, 250, "127.0.0.1");
    typeInto(410, 18, 70, std::to_string(server.Port()));
    typeInto(110, 148, 370, "pub/");
    KeepScreen("save-to-server-sheet");
    fDisplay->Xdotool({"key", "Return"});
    std::filesystem::path uploaded;
    const bool arrived = WaitUntil([&] {
        for (const auto& entry : std::filesystem::directory_iterator(server.Root() / "pub"))
            if (entry.path().filename().string().rfind("walk-", 0) == 0)
                uploaded = entry.path();
        return !uploaded.empty() && testsupport::ReadFile(uploaded) == fText;
    }, 20s);
    ASSERT_TRUE(arrived) << "the document did not arrive on the server";
    std::string remote;
    EXPECT_TRUE(WaitUntil([&] {
        remote = fProgram->Get(Property("FTPp", DocumentAt(1)));
        return remote.find("reco") != std::string::npos;  // a remote document's location record
    }, 10s)) << "the front document is not the server's: " << remote;
    KeepScreen("save-to-server-done");
    EXPECT_TRUE(WaitUntil([&] { return Added(before, fDisplay->TopLevels()).size() <= 1; }, 10s));
    EXPECT_TRUE(fProgram->Running()) << fProgram->Output();
    // Closed, so that the next start does not offer to reopen it from the server.
    fProgram->Send('core', 'clos', "'----':" + DocumentAt(1) + ", savo:enum('no  ')");
}

INSTANTIATE_TEST_SUITE_P(Display, MenuWalk, ::testing::Values("", "openbox"), [](const auto& info) {
    return std::string(*info.param ? info.param : "Bare");
});

}  // namespace
