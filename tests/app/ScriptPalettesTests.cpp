// The Scripts and Text Filters palettes with the real application object in
// this process, driven by real mouse and key events on the offscreen
// platform: the outline follows its folder on disk, a shortcut is set from
// the palette (and shown there and on the tree's item), a filter runs from
// the Text Filters palette on the front document, and the same palette
// comes back until its window goes.

#include "HIToolbox/HIViewExtras.h"
#include "HIToolbox/MacWindows.h"
#include "AppKit/NSWindow.h"
#include "app/CApplication.h"
#include "app/CMenuManager.h"
#include "app/MenuKeystrokes.h"
#include "app/ScriptPalettes.h"
#include "app/ScriptsMenu.h"
#include "app/SupportFolders.h"
#include "app/TextFiltersMenu.h"
#include "app/XQHierFolderTreeWindowController.h"
#include "documents/DocumentTextView.h"
#include "foundation/ObjectRef.h"
#include "textengine/CTextStorage.h"
#include "textview/CTextView.h"

#include "MenuTestSupport.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <filesystem>

using namespace testsupport;
using namespace std::chrono_literals;

namespace {

using apptest::UTF8;

// Checks the palettes through what a person would see and do: Rows turns an outline into text, and
// the click helpers work out points from row and button rectangles and send mouse events to the
// window. The fixture empties both folders before the application starts. A test then writes its
// scripts, installs the matching menu afresh and runs the loop until the outline shows them.
// Controllers are handled as plain pointers found through their window, so they must not be used
// once that window has closed.
std::string SupportFolder() {
    return UTF8(static_cast<CFStringRef>(static_cast<const void*>(SupportFolderURL(true)->path())));
}

// The window's position key serves as the palette's code, the same value by which TearDown finds
// the palettes that are left. A null palette gives a null controller, which the tests check before
// going on.
XQHierFolderTreeWindowController* ControllerOf(const SmartPtr<CWindow>& palette) {
    if (!palette)
        return nullptr;
    return GetScriptPaletteController(palette->GetPositionKey());
}

class ScriptPalettes : public ::testing::Test {
protected:
    void SetUp() override {
        std::error_code ignored;
        for (const char* name : {"/Scripts", "/Text Filters"}) {
            // The tests compare the complete list of rows, so one leftover script would make them
            // fail.
            std::filesystem::remove_all(SupportFolder() + name, ignored);
            std::filesystem::create_directories(SupportFolder() + name);
        }
        apptest::StartTestApplication(fApplication, "palettes");
        ASSERT_TRUE(fApplication);
    }
    void TearDown() override {
        // The palettes that are left go with their windows.
        for (OSType code : {kScriptsPaletteCode, kTextFiltersPaletteCode})
            if (XQHierFolderTreeWindowController* left = GetScriptPaletteController(code))
                left->close();
        // Lets the closing of the palettes finish while the application still exists.
        RunMainLoopFor(50ms);
        apptest::StopTestApplication(fApplication, std::chrono::milliseconds(400));
        // The application object must really be gone, which also shows that no test has kept a
        // reference to it.
        EXPECT_EQ(CApplication::Get(), nullptr);
    }
    // The rows as shown: folders' children indented by two spaces, then "|" and the shortcut.
    std::vector<std::string> Rows(XQHierFolderTreeWindowController* palette) {
        std::vector<std::string> rows;
        NSOutlineView* outline = palette->outlineView();
        for (NSInteger row = 0; row < outline->numberOfRows(); ++row) {
            auto* item = dynamic_cast<XQHierFolderTreeRow*>(outline->itemAtRow(row));
            // The indent comes from the outline's level: a script at level 1, inside a top folder,
            // reads "  Lint".
            std::string text = std::string(size_t(outline->levelForRow(row)) * 2, ' ') + item->name;
            // The second column holds the shortcut. It has no value for an item without one, and
            // the row then ends after the name.
            NSObject* shortcut = outline->objectValueAt(outline->tableColumns()[1], row);
            if (shortcut)
                text += "|" + UTF8(reinterpret_cast<CFStringRef>(shortcut));
            rows.push_back(text);
        }
        return rows;
    }
    // Delivers the whole sequence of a real click, the pointer's move first, then runs the loop so
    // that its effects are in place when the caller looks.
    void Click(WindowRef window, NSPoint at) {
        PlatformDeliverMouse(window, kPlatformMouseMove, at, 1, 0);
        PlatformDeliverMouse(window, kPlatformMousePress, at, 1, 0);
        PlatformDeliverMouse(window, kPlatformMouseRelease, at, 1, 0);
        RunMainLoopFor(30ms);
    }
    void ClickRow(XQHierFolderTreeWindowController* palette, NSInteger row) {
        const NSRect r = palette->outlineView()->rectOfRow(row);
        // Clicking 40 points in lands on the row's name and selects it. A point near the left edge
        // would hit a folder's triangle instead.
        Click(palette->window()->windowRef(), {r.origin.x + 40, r.origin.y + r.size.height / 2});
    }
    void ClickButton(XQHierFolderTreeWindowController* palette, NSInteger tag) {
        // The button's frame is used as window coordinates without conversion, as is the row's
        // rectangle above.
        const NSRect f = palette->buttonWithTag(tag)->frame();
        Click(palette->window()->windowRef(), {f.origin.x + f.size.width / 2, f.origin.y + f.size.height / 2});
    }
    SmartPtr<CApplication> fApplication;
};

TEST_F(ScriptPalettes, TheScriptsPaletteFollowsItsFolderAndSetsAShortcut) {
    const std::string scripts = SupportFolder() + "/Scripts";
    WriteFile(scripts + "/Alpha.sh", "#!/bin/sh\n");
    std::filesystem::create_directories(scripts + "/Tools");
    WriteFile(scripts + "/Tools/Lint.sh", "#!/bin/sh\n");
    // Removing the menu before installing it gives a new reading of the folder with the files just
    // written.
    RemoveScriptsMenu();
    InstallScriptsMenu();
    SmartPtr<CWindow> window = GetScriptsPalette();
    XQHierFolderTreeWindowController* palette = ControllerOf(window);
    ASSERT_TRUE(palette);
    EXPECT_EQ(GetScriptsPalette().Get(), window.Get()) << "one palette";
    window->Show();
    // Two rows and not three, because Tools starts out folded and hides Lint.
    ASSERT_TRUE(RunMainLoopUntil([&] { return Rows(palette).size() == 2; }, 20s)) << Rows(palette).size();
    EXPECT_EQ(Rows(palette), (std::vector<std::string>{"Alpha", "Tools"}));
    // Nothing is selected yet, and Edit needs a row to act on.
    EXPECT_FALSE(palette->buttonWithTag(XQHierFolderTreeWindowController::kEditTag)->isEnabled()) << "no row";

    // Expand the folder by its triangle; a file added inside keeps it expanded.
    const NSRect tools = palette->outlineView()->rectOfRow(1);
    // Six points from the row's left edge is on the triangle, so this opens the folder.
    Click(palette->window()->windowRef(), {tools.origin.x + 6, tools.origin.y + tools.size.height / 2});
    ASSERT_EQ(Rows(palette), (std::vector<std::string>{"Alpha", "Tools", "  Lint"}));
    // The outline has to notice the new file by itself. Four rows can appear only if Tools is
    // still open after the update; folded again, it would leave two.
    WriteFile(scripts + "/Tools/Zed.sh", "#!/bin/sh\n");
    EXPECT_TRUE(RunMainLoopUntil([&] { return Rows(palette).size() == 4; }, 20s));
    EXPECT_EQ(Rows(palette), (std::vector<std::string>{"Alpha", "Tools", "  Lint", "  Zed"}));

    // Select Alpha, press Set Shortcut, then the keys.
    ClickRow(palette, 0);
    EXPECT_TRUE(palette->buttonWithTag(XQHierFolderTreeWindowController::kSetShortcutTag)->isEnabled());
    ClickButton(palette, XQHierFolderTreeWindowController::kSetShortcutTag);
    ASSERT_TRUE(palette->isAwaitingShortcut());
    // Sends a lower-case k with Command and Shift held, which the checks below expect to be stored
    // as a capital K.
    PlatformDeliverKeyCode(palette->window()->windowRef(), 40, 'k', cmdKey | shiftKey);
    RunMainLoopFor(30ms);
    EXPECT_FALSE(palette->isAwaitingShortcut());
    // This is the tree's own item and not the palette's row, so the checks show that the shortcut
    // reached the tree behind the outline.
    CHierFolderTreeItem* alpha = dynamic_cast<XQHierFolderTreeRow*>(palette->outlineView()->itemAtRow(0))
                                     ->originalItemPointer;
    ASSERT_TRUE(alpha);
    EXPECT_EQ(alpha->GetShortcut().character, 'K');
    // The mask leaves other modifier bits out of the comparison.
    EXPECT_EQ(alpha->GetShortcut().modifiers & (cmdKey | shiftKey), cmdKey | shiftKey);
    // The expected text comes from the application's own display function, so the test does not
    // depend on how modifiers are drawn.
    const std::string shown = UTF8(KeystrokeDisplayString(alpha->GetShortcut()).Get());
    EXPECT_EQ(Rows(palette)[0], "Alpha|" + shown);
    // Escape while waiting keeps it.
    ClickButton(palette, XQHierFolderTreeWindowController::kSetShortcutTag);
    PlatformDeliverKeyCode(palette->window()->windowRef(), 53, 0x1B, 0);
    RunMainLoopFor(30ms);
    EXPECT_EQ(alpha->GetShortcut().character, 'K');

    // The palette goes with its window; asking again makes a new one.
    window->Close(kAESaveOptionDontSave, nullptr);
    RunMainLoopFor(50ms);
    // Gives up the test's own reference, which would otherwise keep the closed window alive while
    // a new palette is requested.
    window = SmartPtr<CWindow>();
    SmartPtr<CWindow> again = GetScriptsPalette();
    EXPECT_TRUE(again);
}

TEST_F(ScriptPalettes, AFilterRunsFromTheTextFiltersPaletteOnTheFrontDocument) {
    WriteFile(SupportFolder() + "/Text Filters/Upper.sh", "#!/bin/sh\ntr a-z A-Z\n");
    RemoveTextFiltersMenu();
    InstallTextFiltersMenu();
    SmartPtr<CWindow> window = GetTextFiltersPalette();
    XQHierFolderTreeWindowController* palette = ControllerOf(window);
    ASSERT_TRUE(palette);
    // The two palettes are separate windows. This call also creates the Scripts palette, which
    // TearDown closes.
    EXPECT_NE(window.Get(), GetScriptsPalette().Get());
    window->Show();
    ASSERT_TRUE(RunMainLoopUntil([&] { return Rows(palette).size() == 1; }, 20s));
    fApplication->NewUntitledDocument(nullptr);
    // Asks for the front window of the document class, so a window of another class in front of it
    // is passed over. It is evaluated anew on each call, since the new document's window may take
    // a while to appear.
    auto front = [] { return GetCWindowFromWindowRef(GetFrontWindowOfClass(kDocumentWindowClass, true)); };
    ASSERT_TRUE(RunMainLoopUntil([&] { return front() && front()->GetFocusTextView(); }));
    auto* view = dynamic_cast<CTextView*>(front()->GetFocusTextView());
    ASSERT_TRUE(view);
    // The range from 0 to 0 is empty, so this inserts the text at the start.
    ASSERT_EQ(view->ReplaceRange(CFSTR("quiet words\n"), 0, 0, CFSTR("Typing"), true), noErr);
    // Selects the five letters of "quiet" only. The filter would turn everything it is given to
    // capitals, so an unchanged "words" shows that it received just the selection.
    view->SetSelection(0, 5, -1, false, true);
    ClickRow(palette, 0);
    EXPECT_TRUE(palette->buttonWithTag(XQHierFolderTreeWindowController::kRunTag)->isEnabled());
    ClickButton(palette, XQHierFolderTreeWindowController::kRunTag);
    OSStatus err = noErr;
    // The script runs as a separate process, so the text is read again until the replacement has
    // arrived.
    EXPECT_TRUE(RunMainLoopUntil([&] {
        return UTF8(Adopt(view->GetTextStorage()->CopyText(&err)).Get()) == "QUIET words\n";
    }));
    window->Close(kAESaveOptionDontSave, nullptr);
    RunMainLoopFor(30ms);
}

}  // namespace
