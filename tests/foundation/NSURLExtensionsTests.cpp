/*
 * Checks the URL, file reference, dictionary, type identifier and package helpers against a small
 * real folder tree and against plain URL strings. The fixture builds the tree before each of its
 * tests, and a test adds the further items it needs. Paths go in as std::filesystem values, become
 * autoreleased URLs through the small helpers, and come back as UTF-8 text, with null shown as a
 * marker string. For that reason each test opens an autorelease pool before it does anything else.
 * Tests that need extended attributes skip themselves where the file system refuses them.
 */
#include "foundation/NSURL-Extensions.h"

#include "Graphics/NSFont.h"
#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreServices/Files.h"
#include "TestSupport.h"
#include "foundation/NSDictionary-CFTypeKeys.h"
#include "foundation/NSString-TypeIdentifiers.h"
#include "foundation/Packages.h"
#include "foundation/ProjectFiles.h"

#include <gtest/gtest.h>

#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

NSString* String(const std::string& utf8) {
    // The string is autoreleased, so callers need a live pool and must not release the result. The
    // casts are there because the Create call yields a constant CFStringRef, while the Foundation
    // calls take a mutable NSString pointer.
    return const_cast<NSString*>(static_cast<const NSString*>(CFAutorelease(CFStringCreateWithUTF8(utf8))));
}

// Null becomes visible text, so one string comparison covers both "no result" and "wrong result"
// without dereferencing null.
std::string UTF8(const NSString* text) { return text ? CFStringGetUTF8(text) : std::string("<nil>"); }

NSURL* FileURL(const fs::path& path) { return NSURL::fileURLWithPath(String(path.string())); }

std::string PathOf(const NSURL* url) { return url ? UTF8(url->path()) : "<nil>"; }

// The stream is a temporary, so it is flushed and closed at the end of the statement and the file
// is complete when this returns. An existing file is truncated.
void Touch(const fs::path& path, const std::string& text = "x") { std::ofstream(path) << text; }

// Sets a user attribute; false where the file system has none.
bool SetAttribute(const fs::path& path, const std::string& name, const void* value, size_t size) {
    // The l variant sets the attribute on a link itself instead of following it. Flags of 0 create
    // the attribute or replace an existing one. Linux requires the "user." prefix for ordinary
    // attributes, so callers pass the name without it.
    return lsetxattr(path.c_str(), ("user." + name).c_str(), value, size, 0) == 0;
}

// GoogleTest makes a new fixture object and runs SetUp for each TEST_F, so a test may add, rename
// or remove items without upsetting the others.
class NSURLExtensionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The canonical form has no symbolic links in it. Without this, a temporary folder reached
        // through a link would make expected path strings differ from those the code returns after
        // resolving.
        root = fs::canonical(testsupport::MakeTemporaryFolder("urlcat"));
        fs::create_directories(root / "a" / "b");
        Touch(root / "a" / "b" / "c.txt");
        Touch(root / "a" / "file.txt");
        fs::create_directory_symlink(root / "a", root / "link-to-a");
        // The target is never created, so this link dangles. Tests also use "missing" directly as
        // a path that does not exist.
        fs::create_symlink(root / "missing", root / "broken");
    }

    fs::path root;
};

TEST_F(NSURLExtensionsTest, AnswersQuestionsAboutItems) {
    NSAutoreleasePool pool;
    // The four flags are independent answers. The dangling link shows the difference between them:
    // it is still a symlink, yet not valid, while the link to an existing folder is valid.
    const struct {
        fs::path path;
        bool directory, symlink, regular, valid;
    } cases[] = {
        {root / "a", true, false, false, true},
        {root / "a" / "file.txt", false, false, true, true},
        {root / "link-to-a", false, true, false, true},  // the link itself is described
        {root / "broken", false, true, false, false},
        {root / "nothing-here", false, false, true, false},  // regular when it cannot be read
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        NSURL* url = FileURL(c.path);
        EXPECT_EQ(NSURLExtensions::isDirectory(url), c.directory);
        EXPECT_EQ(NSURLExtensions::isSymlink(url), c.symlink);
        EXPECT_EQ(NSURLExtensions::isRegularFile(url), c.regular);
        EXPECT_EQ(NSURLExtensions::isValidFileURL(url, nullptr), c.valid);
        EXPECT_FALSE(NSURLExtensions::isVolumeRoot(url));
    }
    EXPECT_TRUE(NSURLExtensions::isVolumeRoot(NSURL::fileURLWithPath(NSSTR("/"))));
    // Validity needs a file URL, so a well-formed web address still fails. The null output pointer
    // here and above shows that the caller need not ask for the reference.
    EXPECT_FALSE(NSURLExtensions::isValidFileURL(NSURL::URLWithString(NSSTR("http://example.com/")), nullptr));
    EXPECT_FALSE(NSURLExtensions::isDirectory(nullptr));

    NSURL* file = FileURL(root / "a" / "file.txt");
    EXPECT_EQ(UTF8(NSURLExtensions::leafName(file)), "file.txt");
    EXPECT_EQ(UTF8(NSURLExtensions::displayName(file)), "file.txt");
    EXPECT_EQ(PathOf(NSURLExtensions::parentURL(file)), (root / "a").string());
    // Neither "gone" nor "x" exists, so the parent has to come from the path text and not from a
    // lookup on disk.
    EXPECT_EQ(PathOf(NSURLExtensions::parentURL(FileURL(root / "gone" / "x"))), (root / "gone").string());
    // The root has no parent, so code that walks upwards can stop on null.
    EXPECT_EQ(NSURLExtensions::parentURL(NSURL::fileURLWithPath(NSSTR("/"))), nullptr);
    EXPECT_TRUE(NSURLExtensions::volumeName(file));
    EXPECT_EQ(UTF8(NSURLExtensions::leafName(NSURL::URLWithString(NSSTR("http://h/dir/page.html")))), "page.html");
}

TEST_F(NSURLExtensionsTest, ConvertsToAndFromFileReferences) {
    NSAutoreleasePool pool;
    NSURL* file = FileURL(root / "a" / "b" / "c.txt");
    FSRef ref;
    // Assertions that stop the test are used here because the later steps read ref, which has no
    // meaningful content if the conversion failed.
    ASSERT_TRUE(NSURLExtensions::getFSRef(file, &ref));
    ASSERT_TRUE(NSURLExtensions::isValidFileURL(file, &ref));
    NSURL* back = NSURLExtensions::URLFromFSRef(&ref);
    EXPECT_EQ(PathOf(back), (root / "a" / "b" / "c.txt").string());
    // The init form hands over a reference that the caller must release, as done below. The
    // URLFromFSRef result is not owned, so releasing it too would be one release too many.
    NSURL* owned = NSURLExtensions::initWithFSRef(&ref);
    ASSERT_TRUE(owned);
    EXPECT_TRUE(owned->isEqual(back));
    owned->release();

    FSRef folderRef;
    ASSERT_TRUE(NSURLExtensions::getFSRef(FileURL(root / "a"), &folderRef));
    // A reference carries no trailing slash, so the directory form of the URL has to be recovered
    // from the item it refers to.
    EXPECT_TRUE(NSURLExtensions::URLFromFSRef(&folderRef)->hasDirectoryPath());
    EXPECT_FALSE(NSURLExtensions::getFSRef(NSURL::URLWithString(NSSTR("http://h/x")), &ref));
    EXPECT_FALSE(NSURLExtensions::getFSRef(FileURL(root / "nothing"), &ref));
    EXPECT_EQ(NSURLExtensions::URLFromFSRef(nullptr), nullptr);
}

TEST_F(NSURLExtensionsTest, ComparesURLsByItem) {
    NSAutoreleasePool pool;
    NSURL* direct = FileURL(root / "a" / "file.txt");
    NSURL* throughLink = FileURL(root / "link-to-a" / "file.txt");
    // The path texts differ, but a folder link in the middle of the second leads to the same file.
    // Equality is therefore by item for things that exist.
    EXPECT_TRUE(NSURLExtensions::isEqualToURL(direct, throughLink));
    EXPECT_FALSE(NSURLExtensions::isEqualToURL(direct, FileURL(root / "a" / "b" / "c.txt")));
    // Nothing exists here to be looked up, so equality must fall back to comparing the URLs
    // themselves.
    EXPECT_TRUE(NSURLExtensions::isEqualToURL(FileURL(root / "gone"), FileURL(root / "gone")));
    // For URLs that are not files a trailing slash counts as a difference.
    EXPECT_FALSE(NSURLExtensions::isEqualToURL(NSURL::URLWithString(NSSTR("http://h/dir")),
                                               NSURL::URLWithString(NSSTR("http://h/dir/"))));
    EXPECT_TRUE(NSURLExtensions::isEqualToURL(NSURL::URLWithString(NSSTR("http://h/dir")),
                                              NSURL::URLWithString(NSSTR("http://h/dir"))));
    EXPECT_FALSE(NSURLExtensions::isEqualToURL(direct, nullptr));

    // Null sorts after any real URL in this comparison, so the receiver comes first.
    EXPECT_EQ(NSURLExtensions::compareToURL(direct, nullptr), NSOrderedAscending);
    EXPECT_EQ(NSURLExtensions::compareToURL(FileURL("/a"), FileURL("/b")), NSOrderedAscending);
    EXPECT_EQ(NSURLExtensions::compareToURL(FileURL("/b"), FileURL("/b")), NSOrderedSame);

    // The upper-case entry must match the lower-case scheme of the URL, so the comparison ignores
    // case.
    NSArray* schemes = NSArray::arrayWithObjects(NSSTR("ftp"), NSSTR("HTTP"));
    EXPECT_TRUE(NSURLExtensions::isOneOfScheme(NSURL::URLWithString(NSSTR("http://h/")), schemes));
    EXPECT_FALSE(NSURLExtensions::isOneOfScheme(direct, schemes));
}

TEST_F(NSURLExtensionsTest, TellsHowItemsStandToEachOther) {
    NSAutoreleasePool pool;
    // The order of the pair matters: the first item is the possible container. In the second row
    // file.txt stands for "a", yet the answer against "a" is Contains and not Same. Same is
    // expected where both URLs name one item. Links are resolved, so "link-to-a/b" lies inside
    // "a".
    const struct {
        fs::path first, second;
        bool ok;
        NSURLRelationship relationship;
    } cases[] = {
        {root / "a", root / "a" / "b" / "c.txt", true, NSURLRelationshipContains},
        {root / "a" / "file.txt", root / "a", true, NSURLRelationshipContains},  // a file stands for its folder
        {root / "a" / "file.txt", root / "a" / "b" / "c.txt", true, NSURLRelationshipContains},
        {root / "a" / "b", root / "a" / "file.txt", true, NSURLRelationshipOther},
        {root / "a", root / "link-to-a" / "b", true, NSURLRelationshipContains},
        {root / "a", root / "a", true, NSURLRelationshipSame},
        {root / "a", root / "missing", false, NSURLRelationshipOther},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first.string() + " / " + c.second.string());
        // Starting from Same shows that the failing row really writes Other, instead of leaving
        // the caller's value alone.
        NSURLRelationship relationship = NSURLRelationshipSame;
        NSError* error = nullptr;
        EXPECT_EQ(NSURLExtensions::getRelationship(FileURL(c.first), &relationship, FileURL(c.second), &error), c.ok);
        EXPECT_EQ(relationship, c.relationship);
        // The error is set exactly when the call fails, so a non-null error never accompanies a
        // true result.
        EXPECT_EQ(error != nullptr, !c.ok);
    }
    // An item counts as its own ancestor, so "direct" does not mean strictly above.
    EXPECT_TRUE(NSURLExtensions::isDirectAncestorOfURL(FileURL(root / "a"), FileURL(root / "a")));
    EXPECT_FALSE(NSURLExtensions::isDirectAncestorOfURL(FileURL(root / "a" / "b"), FileURL(root / "a")));
}

TEST_F(NSURLExtensionsTest, AncestryByPathIsCaseSensitive) {
    NSAutoreleasePool pool;
    // "B" and "b" are separate folders only on a case-sensitive file system, which this test
    // relies on.
    fs::create_directories(root / "a" / "B");
    Touch(root / "a" / "B" / "c.txt");
    Touch(root / "a" / "bc");
    // Iterating an absolute path yields the root directory as its first part, so it counts as
    // well. For example, /tmp/t/a/b gives "/", "tmp", "t", "a" and "b", a depth of 5. The empty
    // part that a trailing slash would yield is left out.
    size_t depth = 0;
    for (const auto& part : root / "a" / "b")
        depth += part.empty() ? 0 : 1;

    // The count does not follow from the answer. For "b" against "bc" the answer is false although
    // the count is still the full depth, so callers must test the result and not the count. Where
    // the case differs, or the item lies above the ancestor, the count is 0.
    const struct {
        fs::path ancestor, item;
        bool answer;
        NSUInteger count;
    } cases[] = {
        {root / "a" / "b", root / "a" / "b" / "c.txt", true, depth},
        {root / "a" / "b", root / "a" / "B" / "c.txt", false, 0},
        {root / "a" / "b", root / "a" / "bc", false, depth},  // a prefix of the text only
        {root / "a" / "b" / "c.txt", root / "a" / "b" / "c.txt", true, depth},  // a file: its folder's components
        {root / "a" / "b", root / "a", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ancestor.string() + " / " + c.item.string());
        // An unlikely starting value shows that the count is written even when the answer is
        // false.
        NSUInteger count = 99;
        EXPECT_EQ(NSURLExtensions::isDirectAncestorOfURL(FileURL(c.ancestor), FileURL(c.item), &count), c.answer);
        EXPECT_EQ(count, c.count);
    }
}

TEST_F(NSURLExtensionsTest, ResolvesLinkChains) {
    NSAutoreleasePool pool;
    fs::path target = root / "a" / "file.txt";
    // The first argument is the text stored in the link, the second is where the link is made.
    // Relative texts are read from the folder that holds the link, so "../file.txt" inside a/b
    // leads to a/file.txt.
    fs::create_symlink("self", root / "self");
    fs::create_symlink("second", root / "first");
    fs::create_symlink("a/file.txt", root / "second");
    fs::create_symlink("../file.txt", root / "a" / "b" / "up");
    fs::create_symlink("loop-b", root / "loop-a");
    fs::create_symlink("loop-a", root / "loop-b");
    fs::create_symlink(target, root / "absolute");

    NSURL* plain = FileURL(target);
    // This compares pointers: an item that is not a link comes back as the very same object, not
    // as an equal copy.
    EXPECT_EQ(NSURLExtensions::URLByResolvingSymlink(plain), plain);
    // Both a link to itself and a ring of two must end with null instead of being followed
    // forever.
    EXPECT_EQ(NSURLExtensions::URLByResolvingSymlink(FileURL(root / "self")), nullptr);
    EXPECT_EQ(NSURLExtensions::URLByResolvingSymlink(FileURL(root / "loop-a")), nullptr);
    // Two hops are needed: "first" leads to "second", which leads to a/file.txt. Stopping after
    // one would return another link.
    EXPECT_EQ(PathOf(NSURLExtensions::URLByResolvingSymlink(FileURL(root / "first"))), target.string());
    EXPECT_EQ(PathOf(NSURLExtensions::URLByResolvingSymlink(FileURL(root / "a" / "b" / "up"))), target.string());
    EXPECT_EQ(PathOf(NSURLExtensions::URLByResolvingSymlink(FileURL(root / "absolute"))), target.string());
    // A link to something missing resolves to where it points.
    EXPECT_EQ(PathOf(NSURLExtensions::URLByResolvingSymlink(FileURL(root / "broken"))), (root / "missing").string());
}

TEST_F(NSURLExtensionsTest, RecognisesAdministrativeAndFinderItems) {
    NSAutoreleasePool pool;
    for (const char* name : {".git", ".svn", ".hg", ".bzr", "CVS", "CVS2", "plain"})
        fs::create_directory(root / name);
    // The folder gets its Root entry under a spare name and is then moved to a/CVS. That leaves
    // two folders called CVS, an empty one in the root and a filled one in "a", so the name alone
    // cannot decide the answer.
    Touch(root / "CVS2" / "Root");
    fs::rename(root / "CVS2", root / "a" / "CVS");
    Touch(root / ".DS_Store");
    Touch(root / "Icon\r");
    // A folder with this name is not Finder data, as the check further down expects. The name has
    // to belong to a file.
    fs::create_directory(root / "a" / ".DS_Store");
    Touch(root / "a" / ".gitfile");

    for (const char* name : {".git", ".svn", ".hg", ".bzr"})
        EXPECT_TRUE(NSURLExtensions::isSCMAdminDir(FileURL(root / name))) << name;
    EXPECT_FALSE(NSURLExtensions::isSCMAdminDir(FileURL(root / "CVS")));  // nothing inside
    EXPECT_TRUE(NSURLExtensions::isSCMAdminDir(FileURL(root / "a" / "CVS")));
    EXPECT_FALSE(NSURLExtensions::isSCMAdminDir(FileURL(root / "plain")));
    // The root already holds a .git folder, so the file takes that name in a/b. This tests the
    // right name on the wrong kind of item.
    fs::rename(root / "a" / ".gitfile", root / "a" / "b" / ".git");
    EXPECT_FALSE(NSURLExtensions::isSCMAdminDir(FileURL(root / "a" / "b" / ".git")));  // a file

    EXPECT_TRUE(NSURLExtensions::isFinderAdminData(FileURL(root / ".DS_Store")));
    EXPECT_TRUE(NSURLExtensions::isFinderAdminData(FileURL(root / "Icon\r")));
    EXPECT_FALSE(NSURLExtensions::isFinderAdminData(FileURL(root / "a" / ".DS_Store")));
    EXPECT_FALSE(NSURLExtensions::isFinderAdminData(FileURL(root / "a" / "file.txt")));
}

TEST_F(NSURLExtensionsTest, RecognisesMarkedBackupFiles) {
    NSAutoreleasePool pool;
    // A backup needs both a tilde in the name and the marker attribute. "plain.txt" will have only
    // the marker and "unmarked.txt~" only the tilde, so both are refused. The tilde may end the
    // whole name or stand just before the extension.
    for (const char* name : {"notes.txt~", "notes~.txt", "plain.txt", "unmarked.txt~", "README~"})
        Touch(root / name);
    const char marker = 1;
    // The first attempt doubles as a probe for attribute support. Once it has worked, a failure of
    // the later calls is a real error, so those are asserted.
    if (!SetAttribute(root / "notes.txt~", kBackupMarkerAttributeName, &marker, 1))
        GTEST_SKIP() << "no user attributes on this file system";
    ASSERT_TRUE(SetAttribute(root / "notes~.txt", kBackupMarkerAttributeName, &marker, 1));
    ASSERT_TRUE(SetAttribute(root / "plain.txt", kBackupMarkerAttributeName, &marker, 1));
    ASSERT_TRUE(SetAttribute(root / "README~", kBackupMarkerAttributeName, nullptr, 0));  // presence is enough

    const struct {
        const char* name;
        bool backup;
        const char* original;
    } cases[] = {
        {"notes.txt~", true, "notes.txt"}, {"notes~.txt", true, "notes.txt"}, {"README~", true, "README"},
        {"plain.txt", false, "<nil>"},     {"unmarked.txt~", false, "<nil>"},
    };
    for (const auto& c : cases) {
        // The original name comes out by removing the tilde, so "notes~.txt" gives "notes.txt".
        // For a refused file the pointer must still be null afterwards, which UTF8 turns into
        // "<nil>".
        NSString* original = nullptr;
        EXPECT_EQ(NSURLExtensions::isBackupFile(FileURL(root / c.name), &original), c.backup) << c.name;
        EXPECT_EQ(UTF8(original), c.original) << c.name;
    }
}

TEST_F(NSURLExtensionsTest, RecognisesProjects) {
    NSAutoreleasePool pool;
    // Extensions are matched without regard to case, but each goes with one kind of item:
    // "xqproject" with a file and "xqprojectd" with a folder. The swapped pairs below must be
    // refused.
    Touch(root / "plan.XQPROJECT");
    Touch(root / "typed");
    Touch(root / "file.xqprojectd");
    fs::create_directory(root / "Site.XqProjectD");
    fs::create_directory(root / "folder.xqproject");

    EXPECT_TRUE(NSURLExtensions::isProjectFile(FileURL(root / "plan.XQPROJECT")));
    EXPECT_TRUE(NSURLExtensions::isProjectFile(FileURL(root / "Site.XqProjectD")));
    EXPECT_FALSE(NSURLExtensions::isProjectFile(FileURL(root / "file.xqprojectd")));
    EXPECT_FALSE(NSURLExtensions::isProjectFile(FileURL(root / "folder.xqproject")));
    // Without an extension or a type the file is not a project. The same file is accepted further
    // down once it has its type, so this check must run before the attribute is set.
    EXPECT_FALSE(NSURLExtensions::isProjectFile(FileURL(root / "typed")));

    // An ASSERT inside the lambda leaves only the lambda, and the test goes on with the next call.
    const auto check = [&](const char* name, bool project, bool package) {
        FSRef ref;
        ASSERT_EQ(_FSPathMakeRef((root / name).string(), kFSPathMakeRefDefaultOptions, &ref, nullptr), noErr);
        // Starting from the opposite of the expected value proves that the flag is written in
        // every case, including for items that are not projects.
        bool isPackage = !package;
        EXPECT_EQ(FSRefIsProjectFile(&ref, nullptr, nullptr, &isPackage), project) << name;
        EXPECT_EQ(isPackage, package) << name;
    };
    check("plan.XQPROJECT", true, false);
    check("Site.XqProjectD", true, true);
    check("file.xqprojectd", false, false);
    check("typed", false, false);

    // The Finder type 'Qprj', big-endian in the attribute.
    UInt8 finderInfo[32] = {'Q', 'p', 'r', 'j', 'Q', 'L', 'T', '1'};
    // The type fills the first four bytes and the creator the next four. The initialiser leaves
    // the other 24 bytes zero.
    if (!SetAttribute(root / "typed", "com.apple.FinderInfo", finderInfo, sizeof finderInfo))
        GTEST_SKIP() << "no user attributes on this file system";
    OSType type = 0, creator = 0;
    EXPECT_TRUE(NSURLExtensions::getFileType(FileURL(root / "typed"), &type, &creator));
    EXPECT_EQ(type, OSType('Qprj'));
    EXPECT_EQ(creator, OSType('QLT1'));
    EXPECT_TRUE(NSURLExtensions::isProjectFile(FileURL(root / "typed")));
    check("typed", true, false);

    // A file with no Finder information still succeeds, with a type of 0. The variable held 'Qprj'
    // until now, so this also shows that the old value is overwritten. Only the missing item makes
    // the call fail.
    EXPECT_TRUE(NSURLExtensions::getFileType(FileURL(root / "plan.XQPROJECT"), &type, &creator));
    EXPECT_EQ(type, 0u);
    EXPECT_FALSE(NSURLExtensions::getFileType(FileURL(root / "nothing"), &type, &creator));
}

TEST_F(NSURLExtensionsTest, FindsCommonAncestors) {
    NSAutoreleasePool pool;
    // These paths need not exist. Passing false marks each URL as not being a directory, so a path
    // stands for the folder that contains it.
    auto ancestor = [](std::initializer_list<const char*> paths, const NSURL* required = nullptr) {
        NSMutableArray* urls = NSMutableArray::array();
        for (const char* path : paths)
            urls->addObject(NSURL::fileURLWithPath(String(path), false));
        return PathOf(NSURLExtensions::commonAncestorOfURLs(urls, required));
    };
    // Whole components are compared, not characters. The folders are /a/b and /a/bc, which share
    // the text "/a/b" but only the component "/a".
    EXPECT_EQ(ancestor({"/a/b/c", "/a/bc/d"}), "/a");
    // Sharing nothing but the root counts as having no common ancestor.
    EXPECT_EQ(ancestor({"/a", "/b"}), "<nil>");
    EXPECT_EQ(ancestor({"/a/b/c.txt"}), "/a/b");
    EXPECT_EQ(ancestor({"/x/y/one", "/x/y/two", "/x/y/three/four"}), "/x/y");
    EXPECT_EQ(ancestor({}), "<nil>");

    // An existing folder stands for itself, unlike a file, so a single folder is its own common
    // ancestor.
    NSURL* folder = FileURL(root / "a" / "b");
    EXPECT_EQ(PathOf(NSURLExtensions::commonAncestorOfURLs(NSArray::arrayWithObject(folder))), (root / "a" / "b").string());

    // Only the URLs inside the required ancestor take part.
    NSArray* urls = NSArray::arrayWithObjects(FileURL(root / "a" / "b" / "c.txt"), FileURL(root / "a" / "file.txt"),
                                              FileURL("/etc/hostname"));
    EXPECT_EQ(PathOf(NSURLExtensions::commonAncestorOfURLs(urls, FileURL(root / "a"))), (root / "a").string());
    // Only c.txt lies inside a/b, so file.txt and the outside path drop out and the answer stays
    // at a/b. If no URL lies inside, as in the next check, the result is null.
    EXPECT_EQ(PathOf(NSURLExtensions::commonAncestorOfURLs(urls, FileURL(root / "a" / "b"))),
              (root / "a" / "b").string());
    EXPECT_EQ(NSURLExtensions::commonAncestorOfURLs(urls, FileURL(root / "missing")), nullptr);
}

TEST(NSURLConstruction, ConcatenatesAndNamesReservedCharacters) {
    NSAutoreleasePool pool;
    NSURL* base = NSURL::URLWithString(NSSTR("http://h/docs"));
    // Only the path of the base is carried over, joined by a slash. The scheme and host are absent
    // from the result.
    EXPECT_EQ(UTF8(NSURLExtensions::URLWithStringConcatenatedFromBase(NSSTR("page.html"), base)->absoluteString()),
              "/docs/page.html");
    EXPECT_EQ(UTF8(NSURLExtensions::URLWithStringConcatenatedFromBase(NSSTR("http://x/y"), nullptr)->absoluteString()),
              "http://x/y");
    EXPECT_EQ(UTF8(NSURLExtensions::kRFC2396ReservedChars()), ";/?:@&=+$,");
    // This set lacks the ";" and "/" of the one above, so a slash can go on separating path
    // components.
    EXPECT_EQ(UTF8(NSURLExtensions::kReservedURLPathChars()), "?:@&=+$,");
}

TEST(NSURLConstruction, TruncatesThePathToAWidth) {
    NSAutoreleasePool pool;
    NSURL* url = NSURL::URLWithString(
        NSSTR("https://example.com/projects/quillet/documentation/reference/manual/chapters/file.html"));
    NSFont* font = NSFont::systemFontOfSize(11);
    NSString* whole = url->absoluteString();
    CGFloat fullWidth = font->widthOfString(whole);
    // The extra unit of width keeps rounding in the measurement from forcing a truncation.
    EXPECT_EQ(UTF8(NSURLExtensions::absoluteStringWithPathTruncatedToPixelWidth(url, fullWidth + 1, font)), UTF8(whole));

    // At 70 percent of the width something has to go. The checks below require that the host, the
    // first folder and the last two components survive, with an ellipsis in the middle, and that
    // the result measured in the same font fits.
    NSString* shorter = NSURLExtensions::absoluteStringWithPathTruncatedToPixelWidth(url, fullWidth * 0.7, font);
    ASSERT_TRUE(shorter);
    std::u16string text(shorter->view());
    EXPECT_TRUE(text.starts_with(u"https://example.com/projects/"));
    EXPECT_TRUE(text.ends_with(u"/chapters/file.html"));
    EXPECT_NE(text.find(u'\u2026'), std::u16string::npos);
    EXPECT_LE(font->widthOfString(shorter), fullWidth * 0.7);

    // No room beside the rest of the address: the whole string.
    EXPECT_EQ(UTF8(NSURLExtensions::absoluteStringWithPathTruncatedToPixelWidth(url, 5, font)), UTF8(whole));
}

TEST(NSDictionaryCFTypeKeysTest, TakesCoreFoundationKeys) {
    NSAutoreleasePool pool;
    NSMutableDictionary* dictionary = NSMutableDictionary::dictionary();
    CFStringRef flag = CFSTR("Flag");
    CFStringRef text = CFSTR("Text");
    NSDictionaryCFTypeKeys::setObject(dictionary, NSNumber::numberWithBool(true), flag);
    // The value is stored under a CFString key and read back below through an equal NSString key,
    // so both kinds must hash and compare alike. The text "YES" reads as true.
    NSDictionaryCFTypeKeys::setValue(dictionary, NSSTR("YES"), text);
    EXPECT_TRUE(NSDictionaryCFTypeKeys::boolForCFTypeKey(dictionary, flag));
    EXPECT_TRUE(NSDictionaryCFTypeKeys::boolForKey(dictionary, NSSTR("Text")));
    EXPECT_FALSE(NSDictionaryCFTypeKeys::boolForCFTypeKey(dictionary, CFSTR("Missing")));
    // This compares pointers, so it relies on equal NSSTR literals being one object and on the
    // dictionary returning the stored object itself.
    EXPECT_EQ(NSDictionaryCFTypeKeys::objectForCFTypeKey(dictionary, text), NSSTR("YES"));

    // Setting null removes the entry instead of storing it. With the flag removed too, the count
    // below must reach 0.
    NSDictionaryCFTypeKeys::setValue(dictionary, nullptr, text);
    EXPECT_EQ(NSDictionaryCFTypeKeys::objectForCFTypeKey(dictionary, text), nullptr);
    NSDictionaryCFTypeKeys::removeObjectForCFTypeKey(dictionary, flag);
    EXPECT_EQ(dictionary->count(), 0u);
    EXPECT_FALSE(NSDictionaryCFTypeKeys::boolForKey(nullptr, NSSTR("Flag")));
}

TEST(NSStringTypeIdentifiersTest, NamesTypesOfFileNames) {
    NSAutoreleasePool pool;
    EXPECT_EQ(NSStringTypeIdentifiers::typeIdentifierForFileName(NSSTR("")), nullptr);
    EXPECT_EQ(UTF8(NSStringTypeIdentifiers::typeIdentifierForFileName(NSSTR("index.HTML"))), "public.html");
    EXPECT_EQ(UTF8(NSStringTypeIdentifiers::typeIdentifierForFileName(NSSTR("Info.plist"))), "com.apple.property-list");
    NSString* html = NSStringTypeIdentifiers::typeIdentifierForFileName(NSSTR("a.htm"));
    // Conformance follows the hierarchy of types, so HTML counts as text although the identifiers
    // differ.
    EXPECT_TRUE(NSStringTypeIdentifiers::conformsToContentType(html, NSSTR("public.text")));
    EXPECT_FALSE(NSStringTypeIdentifiers::conformsToContentType(html, NSSTR("public.image")));
    EXPECT_FALSE(NSStringTypeIdentifiers::conformsToContentType(nullptr, NSSTR("public.text")));
    // The second argument names further characters to escape. The space is escaped although it is
    // not listed, "&" becomes %26 and "/" becomes %2F.
    EXPECT_EQ(UTF8(NSStringTypeIdentifiers::stringByAddingPercentEscapesForCharactersInString(NSSTR("a b&c/d"),
                                                                                              NSSTR("&/"))),
              "a%20b%26c%2Fd");
}

TEST_F(NSURLExtensionsTest, TestsContentTypesOfReferences) {
    NSAutoreleasePool pool;
    Touch(root / "page.html", "<html></html>");
    FSRef ref;
    ASSERT_EQ(_FSPathMakeRef((root / "page.html").string(), kFSPathMakeRefDefaultOptions, &ref, nullptr), noErr);
    EXPECT_TRUE(FSRefConformsToUTI(&ref, CFSTR("public.html")));
    EXPECT_TRUE(FSRefConformsToUTI(&ref, CFSTR("public.text")));
    EXPECT_FALSE(FSRefConformsToUTI(&ref, CFSTR("public.image")));
    EXPECT_FALSE(FSRefConformsToUTI(&ref, nullptr));
    ASSERT_EQ(_FSPathMakeRef((root / "a").string(), kFSPathMakeRefDefaultOptions, &ref, nullptr), noErr);
    EXPECT_TRUE(FSRefConformsToUTI(&ref, CFSTR("public.folder")));
}

TEST_F(NSURLExtensionsTest, LooksInsidePackages) {
    NSAutoreleasePool pool;
    fs::path package = root / "Tools.pkgbundle";
    // Subfolders are looked up under Contents, not directly in the package, so the fixture has to
    // have that level.
    fs::create_directories(package / "Contents" / "Completion Data");
    Touch(package / "Contents" / "Notes");
    NSURL* url = FileURL(package);

    // With no packages installed the functions return empty arrays, not null. The Copy function
    // gives ownership to the caller, hence the release.
    EXPECT_EQ(GetInstalledPackageURLs()->count(), 0u);
    NSArray* folders = CopyPackageSubfolderURLs(NSSTR("Completion Data"));
    EXPECT_EQ(folders->count(), 0u);
    folders->release();

    EXPECT_EQ(PathOf(PackageURLForSubfolder(url, NSSTR("Completion Data"))),
              (package / "Contents" / "Completion Data").string());
    EXPECT_EQ(PackageURLForSubfolder(url, NSSTR("Notes")), nullptr);  // not a folder
    EXPECT_EQ(PackageURLForSubfolder(url, NSSTR("Missing")), nullptr);
    // "." and "../Contents" would lead to a folder that does exist, so null here shows that the
    // name itself is refused, and not that nothing was found.
    for (NSString* name : {NSSTR(""), NSSTR("."), NSSTR(".."), NSSTR("../Contents")})
        EXPECT_EQ(PackageURLForSubfolder(url, name), nullptr) << UTF8(name);

    // This package has no Info.plist, so the name falls back to that of the folder without its
    // extension.
    EXPECT_EQ(UTF8(GetPackageDisplayName(url)), "Tools");
    fs::path named = root / "Named.pkgbundle";
    fs::create_directories(named / "Contents");
    // The property list must be written before the first request for this name, because the answer
    // is then kept for later calls.
    std::ofstream(named / "Contents" / "Info.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>DisplayName</key><string>Named Tools</string></dict></plist>\n";
    EXPECT_EQ(UTF8(GetPackageDisplayName(FileURL(named))), "Named Tools");
    // Cached: a later change to the file is not seen.
    fs::remove(named / "Contents" / "Info.plist");
    EXPECT_EQ(UTF8(GetPackageDisplayName(FileURL(named))), "Named Tools");

    fs::path broken = root / "Broken.pkgbundle";
    fs::create_directories(broken / "Contents");
    std::ofstream(broken / "Contents" / "Info.plist") << "not a property list";
    // A property list that cannot be parsed is treated like a missing one and gives the folder
    // name. A separate package is used so that no cached name can interfere.
    EXPECT_EQ(UTF8(GetPackageDisplayName(FileURL(broken))), "Broken");
}

}  // namespace
