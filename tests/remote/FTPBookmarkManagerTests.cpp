// The bookmark list: its order, its file (never a password in it), the
// keychain, the autosave and the menus.

#include "remote/XQFTPBookmarkManager.h"

#include "CoreFoundation/CFPropertyList.h"
#include "foundation/CPrefManager.h"
#include "foundation/KeychainPasswords.h"
#include "foundation/ObjectRef.h"
#include "Security/SecKeychain.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

namespace {

using testsupport::ReadFile;

std::string Text(CFStringRef string) { return string ? CFStringGetUTF8(string) : std::string("(null)"); }

ObjectRef<CFStringRef> String(const std::string& text) { return Adopt(CFStringCreateWithUTF8(text)); }

class FTPBookmarks : public ::testing::Test {
protected:
    void SetUp() override {
        fPrevious = SecKeychainSelectBackend(kSecKeychainBackendInMemory);
        SecKeychainResetInMemoryStore();
        fFolder = testsupport::MakeTemporaryFolder("bookmarks");
        fManager = new XQFTPBookmarkManager();
    }
    void TearDown() override {
        fManager->release();
        SecKeychainResetInMemoryStore();
        SecKeychainSelectBackend(fPrevious);
    }
    void Add(const std::string& name, const std::string& url) {
        ASSERT_EQ(fManager->addBookmarkWithName(String(name).Get(), String(url).Get()), noErr);
    }
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (NSUInteger i = 0; i < fManager->numberOfBookmarks(); ++i) {
            CFStringRef name = nullptr;
            EXPECT_EQ(fManager->getBookmarkAtIndex(i, &name, nullptr), noErr);
            names.push_back(Text(name));
        }
        return names;
    }
    std::string SaveAndRead() {
        testsupport::FileURL file(fFolder / "FTP Bookmarks.xml");
        EXPECT_EQ(fManager->saveBookmarksInLocation(file), noErr);
        return ReadFile(fFolder / "FTP Bookmarks.xml");
    }

    SecKeychainBackend fPrevious = kSecKeychainBackendInMemory;
    std::filesystem::path fFolder;
    XQFTPBookmarkManager* fManager = nullptr;
};

TEST_F(FTPBookmarks, KeepsNamesInTheFindersOrderInIndexesMenusAndTheFile) {
    for (const char* name : {"b", "A", "a10", "a2"})
        Add(name, std::string("ftp://h/") + name);
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "a2", "a10", "b"}));
    EXPECT_EQ(fManager->indexOfBookmarkWithName(CFSTR("a10")), 2u);
    Add("MyServer", "ftp://m/");
    EXPECT_EQ(fManager->indexOfBookmarkWithName(CFSTR("myserver")), NSUInteger(NSNotFound));

    // A renamed bookmark moves to its new place; a bad index changes nothing.
    ASSERT_EQ(fManager->setBookmarkAtIndex(0, CFSTR("c"), CFSTR("ftp://h/c")), noErr);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a2", "a10", "b", "c", "MyServer"}));
    EXPECT_EQ(fManager->setBookmarkAtIndex(5, CFSTR("z"), CFSTR("ftp://z/")), paramErr);
    EXPECT_EQ(fManager->setBookmarkAtIndex(0, nullptr, CFSTR("ftp://z/")), paramErr);
    EXPECT_EQ(fManager->addBookmarkWithName(CFSTR("z"), nullptr), paramErr);
    CFStringRef name = CFSTR("x"), url = CFSTR("y");
    EXPECT_EQ(fManager->getBookmarkAtIndex(5, &name, &url), paramErr);
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(url, nullptr);
    EXPECT_EQ(Names().size(), 5u);

    const std::string file = SaveAndRead();
    EXPECT_LT(file.find("<string>a2</string>"), file.find("<string>a10</string>"));
    EXPECT_LT(file.find("<string>c</string>"), file.find("<string>MyServer</string>"));
    EXPECT_EQ(file.find("BookmarkDirty"), std::string::npos);

    // Read back: the same list, in the same order, before anyone else sees it.
    auto* again = new XQFTPBookmarkManager();
    testsupport::FileURL location(fFolder / "FTP Bookmarks.xml");
    again->loadBookmarksFromLocation(location);
    const NSUInteger count = again->numberOfBookmarks();
    CFStringRef first = nullptr, firstURL = nullptr;
    again->getBookmarkAtIndex(0, &first, &firstURL);
    EXPECT_EQ(count, 5u);
    EXPECT_EQ(Text(first), "a2");
    EXPECT_EQ(Text(firstURL), "ftp://h/a2");
    again->release();
}

TEST_F(FTPBookmarks, PasswordsGoToTheKeychainNeverToTheFile) {
    Add("work", "sftp://alice:s3cr%40t@example.org:2222//home/alice/");
    Add("anon", "ftp://anonymous:guest@ftp.example.org/pub/");
    Add("broken", "ftp://bob:hunter2@a host/with spaces");
    const std::string file = SaveAndRead();
    EXPECT_NE(file.find("sftp://alice:@example.org:2222//home/alice/"), std::string::npos) << file;
    for (const char* secret : {"s3cr", "guest", "hunter2"})
        EXPECT_EQ(file.find(secret), std::string::npos) << secret << " in\n" << file;
    EXPECT_NE(file.find("ftp://bob:@a host/with spaces"), std::string::npos) << file;  // unparsed, kept as typed

    OSStatus err = -1;
    auto stored = Adopt(CopyInternetPassword(CFSTR("example.org"), CFSTR("alice"), 2222, kSecProtocolTypeSSH,
                                             nullptr, &err));
    EXPECT_EQ(err, noErr);
    EXPECT_EQ(Text(stored.Get()), "s3cr@t");
    auto anonymous = Adopt(CopyInternetPassword(CFSTR("ftp.example.org"), CFSTR("anonymous"), 0,
                                                kSecProtocolTypeFTP, nullptr, &err));
    EXPECT_EQ(anonymous.Get(), nullptr);

    // Once kept in the keychain, the list itself shows no password either.
    CFStringRef url = nullptr;
    fManager->getBookmarkAtIndex(fManager->indexOfBookmarkWithName(CFSTR("work")), nullptr, &url);
    EXPECT_EQ(Text(url), "sftp://alice:@example.org:2222//home/alice/");
}

// A burst of changes is written once, after the burst, into the support folder.
TEST_F(FTPBookmarks, ChangesAreSavedAfterTheBurstIntoTheSupportFolder) {
    auto folder = ObjectRef<CFURLRef>((CFURLRef)CPrefManager::SupportItemURL(nullptr, true));
    ASSERT_TRUE(folder);
    auto path = Adopt(CFURLCopyFileSystemPath(folder.Get(), kCFURLPOSIXPathStyle));
    const std::filesystem::path file = std::filesystem::path(Text(path.Get())) / "FTP Bookmarks.xml";
    std::filesystem::remove(file);

    Add("one", "ftp://h/1");
    ASSERT_EQ(fManager->setBookmarkAtIndex(0, CFSTR("two"), CFSTR("ftp://h/2")), noErr);
    Add("three", "ftp://h/3");
    EXPECT_FALSE(std::filesystem::exists(file));  // nothing written during the burst
    EXPECT_TRUE(fManager->hasPendingSave());
    ASSERT_TRUE(testsupport::RunMainLoopUntil([&] { return !fManager->hasPendingSave(); }));
    const std::string written = ReadFile(file);
    EXPECT_NE(written.find("<string>three</string>"), std::string::npos);
    EXPECT_NE(written.find("<string>two</string>"), std::string::npos);
    EXPECT_EQ(written.find("<string>one</string>"), std::string::npos);

    // A removal through the array controller is saved too.
    NSIndexSet* first = NSIndexSet::indexSetWithIndex(0);
    fManager->bookmarks()->removeObjectsAtArrangedObjectIndexes(first);
    EXPECT_TRUE(fManager->hasPendingSave());
    ASSERT_TRUE(testsupport::RunMainLoopUntil([&] { return !fManager->hasPendingSave(); }));
    EXPECT_EQ(ReadFile(file).find("<string>three</string>"), std::string::npos);
}

TEST_F(FTPBookmarks, MenusListTheBookmarksAfterASeparator) {
    NSMenu* cocoa = new NSMenu(const_cast<NSString*>(CFSTR("m")));
    cocoa->addItemWithTitle(const_cast<NSString*>(CFSTR("Existing")), nullptr, const_cast<NSString*>(CFSTR("")));
    fManager->prepareMenu(cocoa, nullptr, "chooseBookmark:", nullptr);
    EXPECT_EQ(cocoa->numberOfItems(), 1);  // no bookmarks: no separator either

    Add("b", "ftp://h/b");
    Add("a", "sftp://h/a");
    fManager->prepareMenu(cocoa, nullptr, "chooseBookmark:", nullptr);
    ASSERT_EQ(cocoa->numberOfItems(), 4);
    EXPECT_TRUE(cocoa->itemAtIndex(1)->isSeparatorItem());
    EXPECT_EQ(Text(cocoa->itemAtIndex(2)->title()), "a");
    EXPECT_EQ(Text((CFStringRef)cocoa->itemAtIndex(2)->representedObject()), "sftp://h/a");
    EXPECT_STREQ(cocoa->itemAtIndex(3)->action(), "chooseBookmark:");
    cocoa->release();

    MenuRef carbon = nullptr;
    ASSERT_EQ(CreateNewMenu(1, 0, &carbon), noErr);
    fManager->populateMenu(carbon);
    EXPECT_EQ(CountMenuItems(carbon), 2);  // an empty menu gets no separator
    AppendMenuItemTextWithCFString(carbon, CFSTR("More"), 0, 0, nullptr);
    fManager->populateMenu(carbon);
    EXPECT_EQ(CountMenuItems(carbon), 6);
    ReleaseMenu(carbon);
}

}  // namespace
