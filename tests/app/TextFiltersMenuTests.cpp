// The Text Filters menu with the real application object in this process:
// the filters of the support folder listed, a "#!" filter and a text
// factory chosen from the menu changing the front document's selection as
// one undoable step, and the items disabled without a front text view.

#include "HIToolbox/MacWindows.h"
#include "HIToolbox/Menus.h"
#include "app/CApplication.h"
#include "app/CMenuManager.h"
#include "app/SupportFolders.h"
#include "app/TextFiltersMenu.h"
#include "documents/DocumentTextView.h"
#include "foundation/ObjectRef.h"
#include "textengine/CTextStorage.h"
#include "textview/CTextView.h"
#include "windows/CWindow.h"

#include "MenuTestSupport.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace testsupport;

namespace {

using apptest::IndexOfText;
using apptest::ItemTexts;
using apptest::UTF8;

// Runs the filters menu against a real application object and a filter folder emptied before each
// test. The test writes its filters, reinstalls the menu and waits for the folder scan before it
// looks at the items. Scans and filter runs make progress while the main loop runs, so their
// results are awaited rather than read at once. The menu choices share one document, and each
// expected text builds on the one before.
std::string SupportFolder() {
    return UTF8(static_cast<CFStringRef>(static_cast<const void*>(SupportFolderURL(true)->path())));
}

// Adopt takes over the reference CopyText returns, so the copy is released when `text` goes.
std::string TextOf(CTextView* view) {
    OSStatus err = noErr;
    auto text = Adopt(view->GetTextStorage()->CopyText(&err));
    return UTF8(text);
}

class TextFiltersMenu : public ::testing::Test {
protected:
    void SetUp() override {
        filters = SupportFolder() + "/Text Filters";
        std::error_code ignored;
        // The folder is emptied before the application starts, so filters left by an earlier run
        // cannot appear in the menu.
        std::filesystem::remove_all(filters, ignored);
        std::filesystem::create_directories(filters);
        apptest::StartTestApplication(fApplication, "textfilters");
        ASSERT_TRUE(fApplication);
    }
    void TearDown() override {
        apptest::StopTestApplication(fApplication, std::chrono::milliseconds(400));
        EXPECT_EQ(CApplication::Get(), nullptr);
    }
    // Updates the item status before reading the texts, so a caller sees the current list and
    // enabled states; the test also calls it for that effect alone.
    std::vector<std::string> Items() {
        MenuRef menu = GetMenuRef(kTextFiltersMenuID);
        UpdateMenuItemsStatus(menu, kMenuContextMenuBar | kMenuContextPullDown);
        return ItemTexts(menu, 2);
    }
    std::string filters;
    SmartPtr<CApplication> fApplication;
};

TEST_F(TextFiltersMenu, AFilterAndAFactoryChosenFromTheMenuChangeTheSelection) {
    WriteFile(filters + "/Upper.sh", "#!/bin/sh\ntr a-z A-Z\n");
    WriteFile(filters + "/Quote.textfactory",
              "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>TextTransformActions</key><array>"
              "<dict><key>ComponentName</key><string>PrefixSuffixLines</string><key>ComponentArguments</key>"
              "<dict><key>PrefixString</key><string>&gt; </string></dict></dict></array></dict></plist>\n");
    // Writes output before it exits with 4, so a run that kept the output of a failed filter would
    // show in the text.
    WriteFile(filters + "/Broken.sh", "#!/bin/sh\necho partial; exit 4\n");
    WriteFile(filters + "/.hidden", "x");
    // The length is given because the bytes start with a NUL, which would otherwise end the string
    // at once and leave the file empty.
    WriteFile(filters + "/picture.bin", std::string("\x00\x01\x02\x03", 4));
    RemoveTextFiltersMenu();
    InstallTextFiltersMenu();
    MenuRef menu = GetMenuRef(kTextFiltersMenuID);
    ASSERT_TRUE(menu);
    // Each pass refreshes the menu through Items; more than two entries are awaited because Upper,
    // Quote and Broken should all be listed.
    ASSERT_TRUE(RunMainLoopUntil([&] { return GetTextFiltersFolderTree()->IsScanned() && Items().size() > 2; },
                                 std::chrono::seconds(20)));
    const std::vector<std::string> items = Items();
    EXPECT_NE(std::find(items.begin(), items.end(), "Upper"), items.end());
    EXPECT_NE(std::find(items.begin(), items.end(), "Quote"), items.end());
    EXPECT_EQ(std::find(items.begin(), items.end(), "picture"), items.end()) << "not text";
    EXPECT_EQ(std::find(items.begin(), items.end(), ".hidden"), items.end());

    EXPECT_FALSE(IsMenuItemEnabled(menu, IndexOfText(menu, "Upper"))) << "no document in front";

    fApplication->NewUntitledDocument(nullptr);
    auto front = [] { return GetCWindowFromWindowRef(GetFrontWindowOfClass(kDocumentWindowClass, true)); };
    ASSERT_TRUE(RunMainLoopUntil([&] { return front() && front()->GetFocusTextView(); }));
    auto* view = dynamic_cast<CTextView*>(front()->GetFocusTextView());
    ASSERT_TRUE(view);
    ASSERT_EQ(view->ReplaceRange(CFSTR("one two\nthree\n"), 0, 0, CFSTR("Typing"), true), noErr);
    // Offsets 4 to 14 cover "two\nthree\n", so "one " must stay in lower case.
    view->SetSelection(4, 14, -1, false, true);
    // Refreshes the enabled states now that a document is in front.
    Items();
    EXPECT_TRUE(IsMenuItemEnabled(menu, IndexOfText(menu, "Upper")));
    ASSERT_TRUE(ChooseMenuItem(menu, IndexOfText(menu, "Upper")));
    EXPECT_TRUE(RunMainLoopUntil([&] { return TextOf(view) == "one TWO\nTHREE\n"; }));
    view->SetSelection(0, 3, -1, false, true);
    ASSERT_TRUE(ChooseMenuItem(menu, IndexOfText(menu, "Quote")));
    EXPECT_TRUE(RunMainLoopUntil([&] { return TextOf(view) == "> one TWO\nTHREE\n"; })) << TextOf(view);
    // One undo takes back the factory's prefix but leaves the upper case, so the two choices are
    // separate steps.
    ASSERT_EQ(view->Undo(), noErr);
    EXPECT_EQ(TextOf(view), "one TWO\nTHREE\n");
    // A filter that fails changes nothing, whatever it wrote.
    view->SetSelection(0, 3, -1, false, true);
    ASSERT_TRUE(ChooseMenuItem(menu, IndexOfText(menu, "Broken")));
    // Success leaves the text as it was, so there is no change to wait for and the loop runs for a
    // fixed time instead.
    RunMainLoopFor(std::chrono::milliseconds(100));
    EXPECT_EQ(TextOf(view), "one TWO\nTHREE\n");
}

}  // namespace
