// File lists and folder listings over real folder trees.

#include "foundation/FolderScanning.h"

#include "FileTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>

using namespace filetests;

namespace {

class FolderScanningTest : public ::testing::Test {
protected:
    fs::path fFolder = testsupport::MakeTemporaryFolder("scanning");

    void Touch(const fs::path& relative, const std::string& contents = "x") {
        fs::create_directories((fFolder / relative).parent_path());
        WriteFile(fFolder / relative, contents);
    }
    void Folder(const fs::path& relative) { fs::create_directories(fFolder / relative); }

    // The listing's text, or the status as "status N".
    std::string Listing(const fs::path& folder, UInt32 flags) {
        URLFor url(folder);
        OSStatus err = 1;
        NSString* listing = CreateFolderListing(url.get(), flags, &err);
        if (!listing)
            return "status " + std::to_string(err);
        EXPECT_EQ(err, noErr);
        return CFStringGetUTF8(listing);
    }

    std::string Name() const { return fFolder.filename().string(); }

    static std::vector<std::string> Names(const VArray<FileListInfo>& list) {
        std::vector<std::string> names;
        for (SInt32 i = 0; i < list.GetCount(); ++i) {
            FileListInfo item{};
            list.FetchItemAt(i, &item);
            CFStringRef name = CFStringCreateWithCharacters(kCFAllocatorDefault, item.name.unicode, item.name.length);
            names.push_back(CFStringGetUTF8(name));
            CFRelease(name);
        }
        return names;
    }
};

}  // namespace

TEST_F(FolderScanningTest, ListingsAreSortedLikeTheFinder) {
    for (const char* name : {"b.txt", ".hidden", "A10", "A9"})
        Touch(name);
    EXPECT_EQ(Listing(fFolder, 0), Name() + ":\n\tA9\n\tA10\n\tb.txt\n");
    EXPECT_EQ(Listing(fFolder, kFolderListingInvisibles), Name() + ":\n\t.hidden\n\tA9\n\tA10\n\tb.txt\n");
}

TEST_F(FolderScanningTest, RecursiveListingsIndentOrWriteFullPaths) {
    Touch("sub/inner/deep.c");
    Touch("sub/x.h");
    Touch("z.txt");
    EXPECT_EQ(Listing(fFolder, 0), Name() + ":\n\tsub:\n\tz.txt\n");
    EXPECT_EQ(Listing(fFolder, kFolderListingRecursive),
              Name() + ":\n\tsub:\n\t\tinner:\n\t\t\tdeep.c\n\t\tx.h\n\tz.txt\n");
    std::string root = fFolder.string();
    EXPECT_EQ(Listing(fFolder, kFolderListingRecursive | kFolderListingFullPaths),
              root + "/\n" + root + "/sub/\n" + root + "/sub/inner/\n" + root + "/sub/inner/deep.c\n" + root +
                  "/sub/x.h\n" + root + "/z.txt\n");
}

TEST_F(FolderScanningTest, AListingOfAnythingButAFolderIsRefused) {
    Touch("file.txt");
    EXPECT_EQ(Listing(fFolder / "file.txt", 0), "status -50");
    EXPECT_EQ(Listing(fFolder / "missing", 0), "status -50");
}

TEST_F(FolderScanningTest, ASubfolderThatCannotBeReadLeavesAnErrorLine) {
    if (IsRoot())
        GTEST_SKIP() << "permissions do not stop the superuser";
    Folder("a");
    Folder("b");
    Touch("c.txt");
    fs::permissions(fFolder / "b", fs::perms::none);
    std::string listing = Listing(fFolder, kFolderListingRecursive);
    fs::permissions(fFolder / "b", fs::perms::owner_all);
    EXPECT_EQ(listing, Name() + ":\n\ta:\n\tb:\n\t\t(error 100013)\n");
}

TEST_F(FolderScanningTest, SymbolicLinkLoopsEndAndLinksToFilesBecomeTheFile) {
    Touch("sub/target.txt");
    fs::create_directory_symlink(".", fFolder / "sub" / "self");
    fs::create_directory_symlink("..", fFolder / "sub" / "up");
    fs::create_symlink("target.txt", fFolder / "sub" / "link.txt");
    fs::create_symlink("nowhere", fFolder / "sub" / "broken");

    EXPECT_EQ(Listing(fFolder, kFolderListingRecursive),
              Name() + ":\n\tsub:\n\t\tbroken\n\t\tlink.txt\n\t\tself\n\t\ttarget.txt\n\t\tup\n");

    FSRef folder = RefFor(fFolder);
    OSStatus err = 1;
    std::unique_ptr<VArray<FileListInfo>> list(CreateFileList(&folder, true, true, false, nullptr, &err));
    ASSERT_TRUE(list);
    EXPECT_EQ(err, noErr);
    std::vector<std::string> names = Names(*list);
    std::multiset<std::string> found(names.begin(), names.end());
    EXPECT_EQ(found, (std::multiset<std::string>{"sub", "target.txt", "target.txt"}));
    EXPECT_EQ(names.front(), "sub");  // a folder comes before its contents
}

TEST_F(FolderScanningTest, FileListsFilterAndSkipInvisibles) {
    Touch("a.c");
    Touch("b.h");
    Touch(".secret");
    Touch("CVS/Entries");
    Touch("inner/c.c");
    FSRef folder = RefFor(fFolder);
    OSStatus err = 1;

    std::unique_ptr<VArray<FileListInfo>> flat(CreateFileList(&folder, false, false, false, nullptr, &err));
    ASSERT_TRUE(flat);
    std::vector<std::string> names = Names(*flat);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.c", "b.h"}));

    auto onlyC = [](const FSRef*, const FSCatalogInfo*, const HFSUniStr255* name, void*) {
        return name->length > 2 && name->unicode[name->length - 1] == u'c' && name->unicode[name->length - 2] == u'.';
    };
    std::unique_ptr<VArray<FileListInfo>> deep(
        CreateFileListWithFilterFunction(&folder, true, false, true, onlyC, nullptr, &err));
    ASSERT_TRUE(deep);
    names = Names(*deep);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.c", "c.c"}));

    std::unique_ptr<VArray<FileListInfo>> withFolders(CreateFileList(&folder, true, true, false, nullptr, &err));
    ASSERT_TRUE(withFolders);
    names = Names(*withFolders);
    EXPECT_NE(std::find(names.begin(), names.end(), "CVS"), names.end());  // only Entries: not an admin folder
    EXPECT_NE(std::find(names.begin(), names.end(), "Entries"), names.end());

    FSRef file = RefFor(fFolder / "a.c");
    EXPECT_EQ(CreateFileList(&file, false, false, false, nullptr, &err), nullptr);
    EXPECT_EQ(err, ENOTDIR + 100000);
}

TEST_F(FolderScanningTest, SourceControlFolders) {
    Touch("cvs-partial/CVS/Entries");
    for (const char* name : {"Entries", "Repository", "Root"})
        Touch(fs::path("cvs-full/CVS") / name);
    for (const char* name : {".svn", ".git", ".hg", ".bzr", ".GIT", "svn"})
        Folder(name);
    Touch(".git/objects/pack/file");
    struct {
        fs::path path;
        bool admin;
    } cases[] = {{"cvs-partial/CVS", false}, {"cvs-full/CVS", true}, {".svn", true}, {".git", true},
                 {".hg", true},             {".bzr", true},         {".GIT", false}, {"svn", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        FSRef ref = RefFor(fFolder / c.path);
        EXPECT_EQ(IsSCMAdminFolder(&ref, nullptr), c.admin);
    }
    FSRef inside = RefFor(fFolder / ".git/objects/pack/file");
    FSRef outside = RefFor(fFolder / "cvs-partial/CVS/Entries");
    EXPECT_TRUE(FSRefIsInsideSCMAdminFolder(&inside));
    EXPECT_FALSE(FSRefIsInsideSCMAdminFolder(&outside));
}

TEST_F(FolderScanningTest, AStopRequestEndsTheWalk) {
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 40; ++j)
            Touch(fs::path("f" + std::to_string(i)) / ("g" + std::to_string(j)) / "leaf");

    {
        VBuffer buffer;
        CFolderListingWalk walk(fFolder.string(), kFolderListingRecursive, &buffer);
        walk.RequestStop();
        EXPECT_EQ(walk.Run(), -128);
        EXPECT_EQ(buffer.GetLength(), 0u);
    }

    VBuffer buffer;
    CFolderListingWalk walk(fFolder.string(), kFolderListingRecursive, &buffer);
    OSStatus status = 1;
    std::thread runner([&] { status = walk.Run(); });
    auto started = [&walk] {
        CFStringRef current = walk.CopyCurrentFolderName();
        if (current)
            CFRelease(current);
        return current != nullptr;
    };
    while (!started())
        std::this_thread::yield();
    walk.RequestStop();
    runner.join();
    EXPECT_EQ(status, -128);
}
