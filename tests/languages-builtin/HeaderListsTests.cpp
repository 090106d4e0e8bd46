// The folder listers behind the header index, over real folders in a
// temporary folder and the machine's /usr/include.

#include "CoreFoundation/CFDictionary.h"
#include "foundation/ObjectRef.h"
#include "languages/builtin/HeaderLists.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace {

// Builds small folder trees on disk, runs the header listers over them and compares what comes
// back as sets of strings. Touch makes the trees and FolderURL turns a path into the URL that some
// listers take. Relative and Names reduce the returned array of dictionaries to paths or leaf
// names, so order and duplicates play no part in the comparisons. Tests that depend on the user's
// Library folder must have a StLibraryFolder alive while the lister runs.
std::string URLPath(CFURLRef url) {
    auto path = Adopt(CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle));
    return CFStringGetUTF8(path.Get());
}

// The items' paths relative to root (leaf names checked against them).
std::set<std::string> Relative(CFArrayRef items, const fs::path& root) {
    std::set<std::string> out;
    // A null array gives an empty set, so a lister that returns nothing shows up as a difference
    // in the sets and not as a crash.
    for (CFIndex i = 0; items && i < CFArrayGetCount(items); ++i) {
        auto item = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(items, i));
        auto url = static_cast<CFURLRef>(CFDictionaryGetValue(item, kListedItemLocationKey));
        auto name = static_cast<CFStringRef>(CFDictionaryGetValue(item, kListedItemLeafNameKey));
        const fs::path path = URLPath(url);
        EXPECT_EQ(path.filename().string(), CFStringGetUTF8(name));
        // This works on the text of the paths and follows no links, so a link keeps its own name.
        // Root must therefore be spelled as the lister spells it, which is why the tests pass it
        // through fs::canonical first.
        out.insert(path.lexically_relative(root).generic_string());
    }
    return out;
}

// Folders are left out of the names, so equal leaf names in different folders become one. Use
// Relative where the place of an item matters.
std::set<std::string> Names(CFArrayRef items) {
    std::set<std::string> out;
    for (CFIndex i = 0; items && i < CFArrayGetCount(items); ++i) {
        auto item = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(items, i));
        out.insert(CFStringGetUTF8(static_cast<CFStringRef>(CFDictionaryGetValue(item, kListedItemLeafNameKey))));
    }
    return out;
}

ObjectRef<CFURLRef> FolderURL(const fs::path& path) {
    const std::string text = path.string();
    // The last argument marks the URL as a folder, even when nothing exists at the path. Adopt
    // takes over the reference that the Create call returns.
    return Adopt(CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(text.data()),
                                                         CFIndex(text.size()), true));
}

void Touch(const fs::path& path) {
    // Missing parent folders are made too, but the last component becomes a file, even when it is
    // named like a folder.
    fs::create_directories(path.parent_path());
    testsupport::WriteFile(path, "");
}

// The user's Library folder for the scope of the test.
class StLibraryFolder {
public:
    explicit StLibraryFolder(const fs::path& folder) {
        // The value is copied because the pointer from getenv may no longer hold after setenv
        // changes the variable.
        if (const char* saved = std::getenv("QUILLET_LIBRARY_DIR"))
            fSaved = saved;
        setenv("QUILLET_LIBRARY_DIR", folder.c_str(), 1);
    }
    ~StLibraryFolder() {
        // An empty string stands for a variable that was not set, so it is removed rather than set
        // to nothing.
        if (fSaved.empty())
            unsetenv("QUILLET_LIBRARY_DIR");
        else
            setenv("QUILLET_LIBRARY_DIR", fSaved.c_str(), 1);
    }

private:
    std::string fSaved;
};

}  // namespace

TEST(HeaderLists, FolderOptionsChooseWhatIsListedAndDescended) {
    const fs::path root = fs::canonical(testsupport::MakeTemporaryFolder("list"));
    Touch(root / "a.h");
    Touch(root / ".DS_Store");
    Touch(root / ".git" / "HEAD");
    Touch(root / "CVS" / "Entries");
    Touch(root / "CVS" / "Repository");
    Touch(root / "CVS" / "Root");
    Touch(root / "(old)" / "x.h");
    Touch(root / "sub" / "deeper" / "c.h");
    Touch(root / "Tool.app" / "Contents" / "i.plist");
    Touch(root / ".cache" / "inner.h");
    Touch(root / "Library" / "lib.h");
    // A link back to its own parent: it must be listed but not entered, or the listing would go
    // round without end. The expected sets hold "loop" and nothing below it.
    fs::create_directory_symlink(root, root / "loop");
    // Makes the Library folder inside the tree count as the user's own, which is listed only when
    // kFolderListUserLibrary is given.
    const StLibraryFolder library(root / "Library");
    const std::set<std::string> always = {"a.h", "(old)", "(old)/x.h", "sub", "sub/deeper", "sub/deeper/c.h", "loop"};
    // Adds to the plain listing, for options that widen it. The two options that narrow it have
    // their sets written out in full.
    const auto with = [&](std::set<std::string> more) {
        more.insert(always.begin(), always.end());
        return more;
    };
    const struct {
        UInt32 options;
        std::set<std::string> listed;
    } cases[] = {
        {0, always},
        {kFolderListThisFolderOnly, {"a.h", "(old)", "sub", "loop"}},
        {kFolderListSkipParenthesizedFolders, {"a.h", "sub", "sub/deeper", "sub/deeper/c.h", "loop"}},
        {kFolderListSCMAdminFolders, with({"CVS", "CVS/Entries", "CVS/Repository", "CVS/Root"})},
        {kFolderListUserLibrary, with({"Library", "Library/lib.h"})},
        {kFolderListInvisibleItems,
         with({".cache", ".cache/inner.h", "Tool.app", "Tool.app/Contents", "Tool.app/Contents/i.plist"})},
    };
    for (const auto& test : cases) {
        OSErr err = -1;
        auto items = Adopt(ListFolderItems(FolderURL(root).Get(), test.options, &err));
        EXPECT_EQ(err, noErr);
        EXPECT_EQ(Relative(items.Get(), root), test.listed) << "options " << test.options;
    }
    // Invisible items and source-control folders both asked for.
    OSErr err = noErr;
    // The .git folder is both invisible and a source-control folder, so neither option alone lists
    // it in the table above. .DS_Store stays out even with both.
    auto all = Adopt(ListFolderItems(FolderURL(root).Get(), kFolderListInvisibleItems | kFolderListSCMAdminFolders,
                                     &err));
    EXPECT_TRUE(Relative(all.Get(), root).count(".git/HEAD"));
    EXPECT_FALSE(Relative(all.Get(), root).count(".DS_Store"));

    // A folder that does not exist gives an empty array, not null, whereas a null FSRef gives null
    // and paramErr.
    auto missing = Adopt(ListFolderItems(FolderURL(root / "nowhere").Get(), 0, &err));
    ASSERT_TRUE(missing);
    EXPECT_EQ(CFArrayGetCount(missing.Get()), 0);
    EXPECT_FALSE(ListFolderItemsAtFSRef(nullptr, 0, &err));
    EXPECT_EQ(err, paramErr);
}

TEST(HeaderLists, FrameworksGiveTheirHeadersPrivateHeadersAndNestedFrameworks) {
    const fs::path root = fs::canonical(testsupport::MakeTemporaryFolder("frameworks"));
    Touch(root / "A.framework" / "Headers" / "a.h");
    Touch(root / "A.framework" / "PrivateHeaders" / "a_private.h");
    // The upper-case extension checks that frameworks are recognised without regard to case, here
    // one nested in another.
    Touch(root / "A.framework" / "Frameworks" / "N.FRAMEWORK" / "Headers" / "n.h");
    Touch(root / "B.framework" / "Headers");  // a file: B is left out whole
    Touch(root / "B.framework" / "PrivateHeaders" / "b.h");
    Touch(root / "elsewhere" / "c.h");
    fs::create_directories(root / "C.framework");
    // A Headers folder that is a link is followed. The folder elsewhere is no framework, so c.h
    // can be found only through this link.
    fs::create_directory_symlink(root / "elsewhere", root / "C.framework" / "Headers");
    Touch(root / "plain" / "Headers" / "p.h");
    auto items = Adopt(ListFrameworkHeaders(FolderURL(root).Get()));
    EXPECT_EQ(Names(items.Get()), (std::set<std::string>{"a.h", "a_private.h", "n.h", "c.h"}));
}

TEST(HeaderLists, TheNewestSDKHasTheHighestVersion) {
    const fs::path root = fs::canonical(testsupport::MakeTemporaryFolder("sdks"));
    EXPECT_FALSE(Adopt(NewestSDKInFolder(root.string())));
    // Versions compare by number, part by part: 10.10 beats 10.9, though as text it would sort
    // lower. The lower-case name loses because 9 is below 10. The others do not count: one has a
    // further extension, one another platform's prefix and one no version.
    for (const char* name : {"MacOSX10.9.sdk", "MacOSX10.10.sdk", "macosx9.99.sdk", "MacOSX11.0.sdk.old",
                             "iPhoneOS12.0.sdk", "MacOSX.sdk"})
        fs::create_directory(root / name);
    auto newest = Adopt(NewestSDKInFolder(root.string()));
    ASSERT_TRUE(newest);
    EXPECT_EQ(fs::path(URLPath(newest.Get())).filename(), "MacOSX10.10.sdk");
    // These two take no folder and look on the machine itself, so the test expects a host where no
    // such SDK is found.
    EXPECT_FALSE(Adopt(NewestMacOSXSDK()));
    EXPECT_FALSE(Adopt(ListSDKFrameworkHeaders()));
}

TEST(HeaderLists, HeaderFoldersAreListedTogether) {
    const fs::path root = fs::canonical(testsupport::MakeTemporaryFolder("unix"));
    Touch(root / "one" / "sys" / "one.h");
    Touch(root / "two" / "two.h");
    // The missing folder in the middle must not stop the listing of the one after it. Subfolders
    // are items as well, hence "sys" beside "one.h".
    auto items = Adopt(ListHeaderFolders({(root / "one").string(), (root / "missing").string(),
                                          (root / "two").string()}));
    EXPECT_EQ(Names(items.Get()), (std::set<std::string>{"sys", "one.h", "two.h"}));
    auto unix = Adopt(ListUnixHeaders());
    ASSERT_TRUE(unix);
    // The host may have no C headers installed, so the name is checked only if the file is there,
    // but the array must exist either way.
    if (fs::exists("/usr/include/stdio.h")) {
        EXPECT_TRUE(Names(unix.Get()).count("stdio.h"));
    }
}

TEST(HeaderLists, InstalledFrameworksComeFromTheLibraryFolders) {
    const fs::path root = fs::canonical(testsupport::MakeTemporaryFolder("installed"));
    Touch(root / "Frameworks" / "Mine.framework" / "Headers" / "mine.h");
    Touch(root / "PrivateFrameworks" / "Hidden.framework" / "Headers" / "hidden.h");
    const StLibraryFolder library(root);
    auto items = Adopt(ListInstalledFrameworkHeaders(false));
    const std::set<std::string> names = Names(items.Get());
    // Only membership is checked, since frameworks from other library folders may be in the list
    // too.
    EXPECT_TRUE(names.count("mine.h"));
    EXPECT_TRUE(names.count("hidden.h"));
    EXPECT_TRUE(Adopt(ListInstalledFrameworkHeaders(true)));
}
