// The saved grep patterns over a real file: what is read, what the pattern
// menus show for each combination of their extra items, and what a change
// writes back (keys the manager does not know included).
#include "find/XQGrepPatternManager.h"
#include "foundation/ObjectRef.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// The first pattern carries two keys, UniqueID and Note, that have no place in the title, search
// and replacement the tests ask for; the second has neither. The second also holds an escaped
// ampersand, a search that begins with a space and an empty replacement. The tests use the order
// of the two as indexes 0 and 1.
const char* kPatternsFile = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>SavedGrepPatterns</key>
  <array>
    <dict>
      <key>Title</key><string>Dates</string>
      <key>SearchPattern</key><string>(\d+)-(\d+)</string>
      <key>ReplacePattern</key><string>\2/\1</string>
      <key>UniqueID</key><string>0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0</string>
      <key>Note</key><string>kept as it is</string>
    </dict>
    <dict>
      <key>Title</key><string>Trailing &amp; spaces</string>
      <key>SearchPattern</key><string> +$</string>
      <key>ReplacePattern</key><string></string>
    </dict>
  </array>
</dict>
</plist>
)";

// A null string reads as "(null)", so a failed expectation tells a missing value from an empty
// one.
std::string Text(CFStringRef s) { return s ? CFStringGetUTF8(s) : std::string("(null)"); }

std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The menu's items as "text:command" ("-" for a separator).
std::string Items(MenuRef menu) {
    std::string items;
    // Menu items count from 1, so the last index is the count itself.
    for (MenuItemIndex i = 1; i <= CountMenuItems(menu); ++i) {
        CFStringRef text = nullptr;
        CopyMenuItemTextAsCFString(menu, i, &text);
        // The copy call hands over a reference; held releases it at the end of each turn, after
        // the text has been used below.
        auto held = Adopt(text);
        MenuCommand command = 0;
        GetMenuItemCommandID(menu, i, &command);
        MenuItemAttributes attributes = 0;
        GetMenuItemAttributes(menu, i, &attributes);
        // The text and command are joined only for ordinary items; a separator gives "-" whatever
        // its command is.
        items += (attributes & kMenuItemAttrSeparator) ? std::string("-") : Text(text) + ":" + std::to_string(command);
        items += i < CountMenuItems(menu) ? " | " : "";
    }
    return items;
}

class GrepPatterns : public ::testing::Test {
protected:
    // The file is written anew before each test, because several tests save changes to it.
    void SetUp() override {
        folder = testsupport::MakeTemporaryFolder("patterns");
        file = folder / "Grep Patterns.xml";
        testsupport::WriteFile(file, kPatternsFile);
    }
    std::filesystem::path folder, file;
};

TEST_F(GrepPatterns, AreReadInFileOrderAndLookedUpByTitle) {
    XQGrepPatternManager patterns(file);
    ASSERT_EQ(patterns.NumberOfPatterns(), 2u);
    CFStringRef name = nullptr, search = nullptr, replace = nullptr;
    ASSERT_EQ(patterns.GetPatternAtIndex(0, &name, &search, &replace), noErr);
    EXPECT_EQ(Text(name) + " " + Text(search) + " " + Text(replace), "Dates (\\d+)-(\\d+) \\2/\\1");
    // Two patterns take indexes 0 and 1, so 2 is the first one out of range.
    EXPECT_EQ(patterns.GetPatternAtIndex(2, &name, &search, &replace), paramErr);
    EXPECT_EQ(name, nullptr) << "the outs are cleared";
    // The title is looked up in its decoded form, with "&" where the file has "&amp;".
    EXPECT_EQ(patterns.IndexOfPatternWithName(CFSTR("Trailing & spaces")), 1u);
    EXPECT_EQ(patterns.IndexOfPatternWithName(CFSTR("dates")), XQGrepPatternManager::kNotFound) << "case counts";
    EXPECT_EQ(patterns.IndexOfPatternWithName(CFSTR("")), XQGrepPatternManager::kNotFound);
    // A missing search string is refused, while an empty one for the replacement is a normal
    // value, as in the second pattern of the file.
    EXPECT_EQ(patterns.AddPattern(CFSTR("x"), nullptr, CFSTR("")), paramErr);

    testsupport::WriteFile(file, "not a property list");
    EXPECT_EQ(XQGrepPatternManager(file).NumberOfPatterns(), 0u) << "an unreadable file gives an empty list";
    // A file that does not exist gives the same empty list as a damaged one, with no error to
    // handle.
    EXPECT_EQ(XQGrepPatternManager(folder / "missing.xml").NumberOfPatterns(), 0u);
}

TEST_F(GrepPatterns, AChangeIsWrittenBackWithTheKeysItDoesNotKnow) {
    XQGrepPatternManager patterns(file);
    ASSERT_EQ(patterns.SetPatternAtIndex(0, CFSTR("Days"), CFSTR("(\\d+)"), CFSTR("<\\1>")), noErr);
    ASSERT_EQ(patterns.AddPattern(CFSTR("Tabs"), CFSTR("\\t"), CFSTR("    ")), noErr);
    // The save is put off to the main loop, so the loop has to run before the file is read; until
    // then it holds the old patterns.
    ASSERT_TRUE(testsupport::RunMainLoopUntil([&] { return !patterns.HasPendingSave(); }));
    const std::string written = Read(file);
    for (const char* part : {"<string>Days</string>", "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0", "kept as it is",
                             "<string>Tabs</string>"})
        EXPECT_NE(written.find(part), std::string::npos) << part << " in\n" << written;
    // A second manager reads the file from disk, so the count of 3 comes from what was saved and
    // not from the first manager's memory.
    XQGrepPatternManager again(file);
    ASSERT_EQ(again.NumberOfPatterns(), 3u);
    CFStringRef search = nullptr;
    // Outs that are not wanted may be null. The added pattern went to the end, hence index 2.
    again.GetPatternAtIndex(2, nullptr, &search, nullptr);
    EXPECT_EQ(Text(search), "\\t");
    EXPECT_EQ(patterns.SetPatternAtIndex(3, CFSTR("a"), CFSTR("b"), CFSTR("c")), paramErr);
    EXPECT_FALSE(std::filesystem::exists(folder / "Grep Patterns.xml.new")) << "no scratch file is left";
}

TEST_F(GrepPatterns, MenusShowThePatternsAndTheirExtraItems) {
    XQGrepPatternManager patterns(file);
    // With no patterns the separator is left out too: it stands only between patterns and extra
    // items, as the last case shows.
    XQGrepPatternManager none(folder / "none.xml");
    const struct {
        XQGrepPatternManager* manager;
        bool canSave, canManage;
        const char* items;
    } cases[] = {
        {&patterns, false, false, "Dates:5752 | Trailing & spaces:5752"},
        {&patterns, true, false, "Dates:5752 | Trailing & spaces:5752 | - | Save Pattern\u2026:5753"},
        {&patterns, false, true, "Dates:5752 | Trailing & spaces:5752 | - | Manage Patterns\u2026:11605"},
        {&patterns, true, true, "Dates:5752 | Trailing & spaces:5752 | - | Save Pattern\u2026:5753 | Manage Patterns\u2026:11605"},
        {&none, true, true, "Save Pattern\u2026:5753 | Manage Patterns\u2026:11605"},
    };
    for (const auto& c : cases) {
        MenuRef menu = nullptr;
        ASSERT_EQ(CreateNewMenu(0, 0, &menu), noErr);
        ASSERT_EQ(c.manager->PrepareMenu(menu, c.canSave, c.canManage), noErr);
        EXPECT_EQ(Items(menu), c.items);
        c.manager->CleanupPatternMenu(menu);
        // The cleanup takes out the separator and the extra items along with the patterns, so
        // nothing is left.
        EXPECT_EQ(CountMenuItems(menu), 0);
        ReleaseMenu(menu);
    }
}

TEST_F(GrepPatterns, AChosenItemGivesThePatternItShowedEvenAfterAChange) {
    XQGrepPatternManager patterns(file);
    MenuRef menu = nullptr;
    ASSERT_EQ(CreateNewMenu(0, 0, &menu), noErr);
    ASSERT_EQ(patterns.PrepareMenu(menu, true, true), noErr);
    // The change comes after the menu was filled. Item 2 stands for pattern index 1, and it must
    // still give " +$", the search it had when shown, not "changed".
    patterns.SetPatternAtIndex(1, CFSTR("Changed"), CFSTR("changed"), CFSTR(""));
    CFStringRef search = nullptr, replace = nullptr;
    ASSERT_EQ(patterns.ExtractPatternFromMenu(menu, 2, &search, &replace), noErr);
    EXPECT_EQ(Text(search), " +$");
    EXPECT_EQ(Text(replace), "");
    // Items 1 and 2 are the patterns, 3 the separator, 4 the save item and 5 the manage item.
    EXPECT_EQ(patterns.ExtractPatternFromMenu(menu, 4, &search, &replace), menuItemNotFoundErr) << "the save item";
    patterns.CleanupPatternMenu(menu);
    EXPECT_EQ(patterns.ExtractPatternFromMenu(menu, 1, &search, &replace), menuItemNotFoundErr);
    ReleaseMenu(menu);
}

}  // namespace

// A burst of changes is written once, after the last of them: nothing is
// written while the burst goes on, and the file then holds the last change.
TEST_F(GrepPatterns, QuickChangesAreWrittenOnceAfterTheLast) {
    XQGrepPatternManager patterns(file);
    const std::string before = Read(file);
    // The main loop does not run between these changes, so the ten of them fall into one pending
    // save.
    for (int i = 0; i < 10; ++i) {
        const std::string title = "Edit " + std::to_string(i);
        auto name = Adopt(CFStringCreateWithCString(nullptr, title.c_str(), kCFStringEncodingUTF8));
        ASSERT_EQ(patterns.SetPatternAtIndex(0, name.Get(), CFSTR("x"), CFSTR("y")), noErr);
    }
    EXPECT_TRUE(patterns.HasPendingSave());
    // The file is compared as a whole, so even a partial or reordered write during the burst would
    // show.
    EXPECT_EQ(Read(file), before);
    ASSERT_TRUE(testsupport::RunMainLoopUntil([&] { return !patterns.HasPendingSave(); }));
    const std::string written = Read(file);
    EXPECT_NE(written.find("<string>Edit 9</string>"), std::string::npos) << written;
    EXPECT_EQ(written.find("<string>Edit 8</string>"), std::string::npos);
}
