// The recent items on real files: one entry per file however often it is
// added, what is not remembered, the limits, the entries kept in the
// preferences across instances, the Open Recent menu (groups, names and
// paths, Clear History, "No Recent Items") and a file gone from its place.

#include "documents/RecentItems.h"

#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/ModalAnswers.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/CPrefManager.h"
#include "foundation/ObjectRef.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// These names are the keys that GetItems and CountOf look up. The null for any other class is what
// makes the add with 'Xyzw' below leave no entry and no message.
CFStringRef NameKind(OSType kind) {
    switch (kind) {
    case 'TxtD': return CFSTR("Text");
    case 'GrpD': return CFSTR("Project");
    default: return nullptr;
    }
}

// Keeps each message as a UTF-8 string, so Count compares contents and not string pointers. The
// sender and the parameter are dropped, as the tests only ask how often something was told.
struct Heard : CListener {
    void ListenToMessage(CFStringRef message, TObject*, void*) override {
        messages.push_back(CFStringGetUTF8(message));
    }
    int Count(CFStringRef message) const {
        return int(std::count(messages.begin(), messages.end(), CFStringGetUTF8(message)));
    }
    std::vector<std::string> messages;
};

// Gives the menu from top to bottom, with "-" for a separator. Item i of the menu lands at index i
// - 1, which ItemNamed turns back into an item number.
std::vector<std::string> Texts(MenuRef menu) {
    std::vector<std::string> texts;
    // Menu items count from 1, so the last index equals the count.
    for (MenuItemIndex i = 1; i <= CountMenuItems(menu); ++i) {
        if (IsMenuItemSeparator(menu, i)) {
            texts.push_back("-");
            continue;
        }
        CFStringRef text = nullptr;
        CopyMenuItemTextAsCFString(menu, i, &text);
        texts.push_back(CFStringGetUTF8(text));
        // The copied text belongs to the caller, and it is released only after its characters are
        // in the vector.
        if (text)
            CFRelease(text);
    }
    return texts;
}

class RecentItemsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(CPrefManager::MakeShared(), noErr);
        // Entries stored by an earlier run would otherwise count in this test. They go before
        // items is built.
        Preferences()->RemovePref(CFSTR("RecentItems:ItemData"));
        Preferences()->SetBoolean(CFSTR("RecentItems_RememberTempFiles"), true);  // the test's folder is in /tmp
        SetLimit(10);
        folder = testsupport::MakeTemporaryFolder("recent");
        items = std::make_unique<RecentItems>(NameKind);
        items->AddListener(&heard);
        ASSERT_EQ(CreateNewMenu(kRecentItemsMenuID, 0, &menu), noErr);
    }
    void TearDown() override {
        ReleaseMenu(menu);
        // Done here by hand because members are destroyed in reverse order of declaration: heard
        // would end before items, which still has it as a listener.
        items.reset();
        // The preferences are shared by the whole process, so every key that a test here may have
        // set is taken out again, including the kind's own limit when a test stopped halfway.
        for (CFStringRef key : {CFSTR("RecentItems:ItemData"), CFSTR("RecentItems_RememberTempFiles"),
                                CFSTR("NSRecentDocumentsLimit"), CFSTR("MostRecentItemsGroupLimit"),
                                CFSTR("NSRecentDocumentsLimit_Text Documents")})
            Preferences()->RemovePref(key);
    }
    static CPrefManager* Preferences() { return CPrefManager::Shared(); }
    // Without a key this sets the general limit. With the name of a kind's group at the end of the
    // key it sets the limit of that kind alone.
    static void SetLimit(SInt32 limit, CFStringRef key = CFSTR("NSRecentDocumentsLimit")) {
        auto number = Adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &limit));
        Preferences()->SetValue(key, number.Get());
    }
    // Makes the folders on the way too, so that "a/same.txt" and "b/same.txt" can share a file
    // name.
    fs::path Write(const std::string& relative) {
        const fs::path path = folder / relative;
        fs::create_directories(path.parent_path());
        testsupport::WriteFile(path, "text\n");
        return path;
    }
    // An FSRef can only be made for something that exists, so the file has to be written first. A
    // failed ASSERT leaves just this helper, not the test that called it.
    void Add(const fs::path& path, OSType kind = 'TxtD') {
        FSRef ref{};
        ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr) << path;
        items->AddItem(&ref, kind);
    }
    CFIndex CountOf(CFStringRef kind) const {
        CFArrayRef list = items->GetItems(kind);
        // A kind that has no list counts as empty, so tests can ask before anything was added.
        return list ? CFArrayGetCount(list) : 0;
    }
    // Fills the one menu of the fixture anew at each call. Item numbers taken from an earlier
    // filling do not hold after it.
    std::vector<std::string> Menu() {
        EXPECT_EQ(items->PopulateRecentMenu(menu), noErr);
        return Texts(menu);
    }
    // Finds the first item with that text. A file listed both under "Recent" and under its kind is
    // therefore found under "Recent". 0 can stand for "not found" because items count from 1.
    MenuItemIndex ItemNamed(const std::string& text) {
        const std::vector<std::string> texts = Texts(menu);
        const auto found = std::find(texts.begin(), texts.end(), text);
        return found == texts.end() ? 0 : MenuItemIndex(found - texts.begin() + 1);
    }
    fs::path folder;
    std::unique_ptr<RecentItems> items;
    Heard heard;
    MenuRef menu = nullptr;
};

}  // namespace

TEST_F(RecentItemsTest, AFileAddedTwiceIsOneEntryAndEachAddIsHeard) {
    const fs::path file = Write("notes.txt");
    Add(file);
    Add(file);
    EXPECT_EQ(CountOf(CFSTR("Text")), 1);
    // The second add makes no second entry but is still broadcast, so the count of messages is 2
    // while the count of entries is 1.
    EXPECT_EQ(heard.Count(kMsgRecentFileAdded), 2);
    Add(file, 'Xyzw');  // a class without a kind name makes no entry
    EXPECT_EQ(heard.Count(kMsgRecentFileAdded), 2);
    EXPECT_TRUE(items->HasItems());
}

TEST_F(RecentItemsTest, TemporaryFilesAreRememberedOnlyWhenAsked) {
    const struct {
        const char* name;
        bool rememberTemporary;
        CFIndex expected;
    } cases[] = {
        {"plain.txt", false, 0},  // the test's folder lies in /tmp
        {"plain.txt", true, 1},
        {"svn-commit.2.tmp", true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + std::string(c.rememberTemporary ? " on" : " off"));
        items->ClearAll();
        // Set after items was built, so the preference has to be looked up at the add and not once
        // at construction.
        Preferences()->SetBoolean(CFSTR("RecentItems_RememberTempFiles"), c.rememberTemporary);
        Add(Write(c.name));
        EXPECT_EQ(CountOf(CFSTR("Text")), c.expected);
    }
    items->ClearAll();
    Preferences()->SetBoolean(CFSTR("RecentItems_RememberTempFiles"), false);
    const fs::path commit = Write("svn-commit.tmp");
    Add(commit);
    EXPECT_EQ(CountOf(CFSTR("Text")), 0);
}

TEST_F(RecentItemsTest, EachKindKeepsItsLimitOfNewestEntries) {
    const struct {
        SInt32 limit;
        SInt32 ownLimit;  // -1: none
        int files;
        CFIndex kept;
    } cases[] = {{3, -1, 5, 3}, {500, -1, 130, 128}, {10, 2, 4, 2}};
    // In turn: five files under a limit of 3 leave 3; a limit of 500 is held to 128, so 130 files
    // leave 128; and the kind's own limit of 2 wins over the general 10, so four files leave 2.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        items->ClearAll();
        SetLimit(c.limit);
        if (c.ownLimit >= 0)
            SetLimit(c.ownLimit, CFSTR("NSRecentDocumentsLimit_Text Documents"));
        for (int i = 0; i < c.files; ++i)
            Add(Write("limit/" + std::to_string(i) + ".txt"));
        EXPECT_EQ(CountOf(CFSTR("Text")), c.kept);
        // Left in place, the kind's own limit would decide the next case, and also the limit of 0
        // set after the loop.
        Preferences()->RemovePref(CFSTR("NSRecentDocumentsLimit_Text Documents"));
    }
    // A limit of 0 empties the kind at the next menu and tells of each removal.
    heard.messages.clear();
    // The last case leaves 2 entries, so filling the menu has to broadcast two removals.
    const CFIndex before = CountOf(CFSTR("Text"));
    ASSERT_GT(before, 0);
    SetLimit(0);
    Menu();
    EXPECT_EQ(CountOf(CFSTR("Text")), 0);
    EXPECT_EQ(heard.Count(kMsgRecentFileRemoved), before);
}

TEST_F(RecentItemsTest, TheEntriesAreKeptInThePreferencesAcrossInstances) {
    Add(Write("kept.txt"));
    Add(Write("project.qlproj"), 'GrpD');
    // The first instance is still alive here, so the entries must reach the shared preferences
    // when they are added and not when it is destroyed.
    RecentItems later(NameKind);
    later.Load();
    // Checked before counting, because a missing list comes back as null and CFArrayGetCount does
    // not take one.
    ASSERT_TRUE(later.GetItems(CFSTR("Text")));
    EXPECT_EQ(CFArrayGetCount(later.GetItems(CFSTR("Text"))), 1);
    EXPECT_EQ(CFArrayGetCount(later.GetItems(CFSTR("Project"))), 1);
    OSStatus err = noErr;
    auto url = Adopt(RecentItems::CopyEntryURL(
        static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(later.GetItems(CFSTR("Text")), 0)), kRecentEntryResolve, &err));
    ASSERT_TRUE(url) << err;
    EXPECT_EQ(CFStringGetUTF8(Adopt(CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle)).Get()),
              (folder / "kept.txt").string());
}

TEST_F(RecentItemsTest, TheMenuListsTheNewestThenEachKindAndClearHistoryEmptiesIt) {
    EXPECT_EQ(Menu(), (std::vector<std::string>{"No Recent Items"}));
    Add(Write("a/same.txt"));
    Add(Write("b/same.txt"));
    Add(Write("only.txt"));
    Add(Write("work.qlproj"), 'GrpD');
    // "name — folder", the folder with "~" for home.
    auto shown = [&](const std::string& relative) {
        // Cuts the length of HOME off the front without comparing, so the test's folder has to lie
        // under HOME. With HOME as /tmp/h, the file /tmp/h/r/a/same.txt is shown as "same.txt —
        // ~/r/a".
        const fs::path path = folder / relative;
        return path.filename().string() + " \u2014 ~" +
               path.parent_path().string().substr(std::string(getenv("HOME")).size());
    };
    std::vector<std::string> texts = Menu();
    // Text documents rank before projects; the same name in two folders shows the paths.
    const std::vector<std::string> kinds = {"-",        "Text Documents", "only.txt",    shown("a/same.txt"),
                                            shown("b/same.txt"), "-", "Projects", "work.qlproj", "-", "Clear History"};
    // The five more are the heading "Recent" and the four files under it. Only the tail is
    // compared text by text. In it a/same.txt stands before b/same.txt although it was added
    // earlier, so a kind's group is not ordered newest first.
    ASSERT_GE(texts.size(), kinds.size() + 5);
    EXPECT_EQ(texts[0], "Recent");
    EXPECT_EQ(std::vector<std::string>(texts.end() - long(kinds.size()), texts.end()), kinds);
    MenuItemIndex only = ItemNamed("only.txt");
    ASSERT_NE(only, 0);
    MenuCommand command = 0;
    GetMenuItemCommandID(menu, only, &command);
    EXPECT_EQ(command, kRecentItemCommand);
    EXPECT_TRUE(items->GetMenuItemEntry(menu, only));

    SetLimit(2, CFSTR("MostRecentItemsGroupLimit"));
    texts = Menu();
    // The heading is at index 0 and the two files are at 1 and 2, which puts the first separator
    // at 3.
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "-") - texts.begin(), 3) << "two under Recent";

    heard.messages.clear();
    items->ClearAll();
    // One message for each of the four files, over both kinds.
    EXPECT_EQ(heard.Count(kMsgRecentFileRemoved), 4);
    EXPECT_FALSE(items->HasItems());
    OSErr err = noErr;
    auto stored = Adopt(Preferences()->CopyDictionary(CFSTR("RecentItems:ItemData"), &err));
    ASSERT_TRUE(stored);
    // Clearing stores an empty dictionary and does not take the key away, hence the ASSERT that
    // there is one.
    EXPECT_EQ(CFDictionaryGetCount(stored), 0);
    EXPECT_EQ(Menu(), (std::vector<std::string>{"No Recent Items"}));
}

// Choosing an item whose file went away says so in words and keeps it listed.
TEST_F(RecentItemsTest, AFileGoneFromItsPlaceIsReportedByNameAndKept) {
    const fs::path file = Write("gone.txt");
    Add(file);
    Menu();
    const MenuItemIndex item = ItemNamed("gone.txt");
    ASSERT_NE(item, 0);
    // Removed only after the menu was filled, so the item still leads to an entry whose file is
    // gone.
    fs::remove(file);
    std::vector<ModalQuestion> asked;
    {
        StModalResponder responder([&](const ModalQuestion& question) {
            asked.push_back(question);
            return 0;
        });
        // The noErr says that the item had an entry, not that a file was opened. The failure
        // reaches the user as a question, and the main loop is run until it has come, while the
        // responder is still in scope to answer it.
        EXPECT_EQ(items->OpenMenuItem(menu, item), noErr);
        testsupport::RunMainLoopUntil([&] { return !asked.empty(); });
    }
    ASSERT_EQ(asked.size(), 1u);
    const std::string words = asked[0].title + " " + asked[0].informativeText;
    EXPECT_NE(words.find("\u201Cgone.txt\u201D cannot be opened: there is no longer a file at"), std::string::npos)
        << words;
    EXPECT_EQ(CountOf(CFSTR("Text")), 1);
    // The last item is "Clear History". Having no entry, it is left to others as not handled,
    // which differs from the noErr of an entry that cannot be opened.
    EXPECT_EQ(items->OpenMenuItem(menu, CountMenuItems(menu)), errAEEventNotHandled) << "Clear History has no entry";
    EXPECT_EQ(RecentItems::OpenURL(nullptr), paramErr);
}
