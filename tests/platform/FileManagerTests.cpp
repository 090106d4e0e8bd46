/*
 * Tests file references and the search for standard folders against real files. References are
 * made from paths or from a parent and a name, then read back, compared, resolved or used to
 * create and delete, while the disk is changed behind them to see when they stop being valid. The
 * folder tests ask for a folder by domain and type and compare the path with one built from the
 * temporary home. The environment steers those answers and is shared by the whole process, so
 * variables are changed only for the length of a scope.
 */
#include "CoreFoundation/CFString.h"
#include "CoreServices/Files.h"
#include "CoreServices/Folders.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
using testsupport::WriteFile;

// Passes the path's bytes on unchanged and returns the status for the caller to judge. The
// reference is to be used only after noErr; isDirectory may be left out.
OSStatus MakeRef(const fs::path& path, FSRef* ref, Boolean* isDirectory = nullptr) {
    return FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), ref, isDirectory);
}

// File names go to the File Manager as UTF-16, and lengths count units, not bytes: a precomposed ü
// is two bytes in UTF-8 but one unit here.
std::u16string U16(const char* utf8) {
    CFStringRef string = CFStringCreateWithUTF8(utf8);
    std::u16string units = CFStringGetU16(string);
    CFRelease(string);
    return units;
}

// Takes a name, not a path. It does no checking of its own, so empty names, dots and slashes reach
// FSMakeFSRefUnicode as they are and its error comes back.
OSStatus Child(const FSRef& parent, const char* name, FSRef* out) {
    std::u16string units = U16(name);
    return FSMakeFSRefUnicode(&parent, units.size(), units.data(), kTextEncodingUnknown, out);
}

// Sets or clears an environment variable for the length of a scope.
class StEnvironment {
public:
    StEnvironment(const char* name, const char* value) : fName(name) {
        // The old value is copied because the text getenv points to may change with the next
        // setenv. The name is kept only as a pointer and has to outlive the object, which the
        // literals used here do.
        if (const char* old = getenv(name))
            fOld = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Scopes on the same variable undo themselves in reverse order, each putting back what it
    // found, so they can be nested.
    ~StEnvironment() {
        if (fOld.empty())
            unsetenv(fName);
        else
            setenv(fName, fOld.c_str(), 1);
    }
    // A copy would restore the variable a second time, at the end of some other scope.
    StEnvironment(const StEnvironment&) = delete;
    StEnvironment& operator=(const StEnvironment&) = delete;

private:
    const char* fName;
    std::string fOld;
};

TEST(FSRef, IsMadeFromExistingPathsOnly) {
    auto folder = testsupport::MakeTemporaryFolder("ref");
    WriteFile(folder / "a.txt", "hello");
    FSRef ref;
    // Starts as true, so that false after the call shows that it was written.
    Boolean isDirectory = true;
    ASSERT_EQ(MakeRef(folder / "a.txt", &ref, &isDirectory), noErr);
    EXPECT_FALSE(isDirectory);
    EXPECT_TRUE(FSIsFSRefValid(&ref));
    EXPECT_EQ(_FSRefGetPath(&ref), fs::canonical(folder / "a.txt").string());
    EXPECT_EQ(MakeRef(folder / "missing", &ref), fnfErr);
    // A path that goes on below a plain file counts as not found, like a missing one.
    EXPECT_EQ(MakeRef(folder / "a.txt/below", &ref), fnfErr);

    FSRef viaDots;
    // Goes from the folder to its parent and back by name, so the same file is reached by a path
    // spelled differently.
    ASSERT_EQ(MakeRef(folder / "." / ".." / folder.filename() / "a.txt", &viaDots), noErr);
    // The reference is made again because the two failed calls above were handed the same
    // variable.
    ASSERT_EQ(MakeRef(folder / "a.txt", &ref), noErr);
    EXPECT_EQ(FSCompareFSRefs(&ref, &viaDots), noErr);
    EXPECT_EQ(memcmp(&ref, &viaDots, sizeof ref), 0);  // one canonical path, one reference

    UInt8 small[4];
    // Four bytes cannot hold the path; the call fails instead of handing back a shortened one.
    EXPECT_EQ(FSRefMakePath(&ref, small, sizeof small), paramErr);
}

TEST(FSRef, BecomesInvalidWhenItsItemGoesAway) {
    auto folder = testsupport::MakeTemporaryFolder("ref-life");
    WriteFile(folder / "kept.txt", "k");
    WriteFile(folder / "moved.txt", "m");
    WriteFile(folder / "deleted.txt", "d");
    FSRef kept, moved, deleted;
    ASSERT_EQ(MakeRef(folder / "kept.txt", &kept), noErr);
    ASSERT_EQ(MakeRef(folder / "moved.txt", &moved), noErr);
    ASSERT_EQ(MakeRef(folder / "deleted.txt", &deleted), noErr);

    // The file lives on under the new name, but a reference does not follow it: moved becomes
    // invalid just as deleted does.
    fs::rename(folder / "moved.txt", folder / "elsewhere.txt");
    fs::remove(folder / "deleted.txt");
    EXPECT_TRUE(FSIsFSRefValid(&kept));
    EXPECT_FALSE(FSIsFSRefValid(&moved));
    EXPECT_FALSE(FSIsFSRefValid(&deleted));
    FSCatalogInfo info;
    // A reference whose item has gone gives fnfErr, which tells it from one that was never made;
    // that gives errFSBadFSRef in the next test.
    EXPECT_EQ(FSGetCatalogInfo(&deleted, kFSCatInfoNodeFlags, &info, nullptr, nullptr, nullptr), fnfErr);

    FSRef renamed;
    ASSERT_EQ(MakeRef(folder / "elsewhere.txt", &renamed), noErr);
    EXPECT_EQ(FSCompareFSRefs(&kept, &renamed), errFSRefsDifferent);
}

TEST(FSRef, RefusesReferencesItDidNotMake) {
    auto folder = testsupport::MakeTemporaryFolder("ref-forged");
    FSRef ref;
    ASSERT_EQ(MakeRef(folder, &ref), noErr);
    FSRef zero{};
    // The altered copies differ from a good reference in a single bit, in different bytes, so both
    // parts have to be checked for them to be refused.
    FSRef forged = ref;
    forged.hidden[5] ^= 0x01;  // another path id
    FSRef otherInode = ref;
    otherInode.hidden[16] ^= 0x01;
    for (const FSRef* bad : {&zero, &forged, &otherInode}) {
        EXPECT_FALSE(FSIsFSRefValid(bad));
        UInt8 path[256];
        EXPECT_EQ(FSRefMakePath(bad, path, sizeof path), errFSBadFSRef);
    }
    // Null is simply not valid; it need not be tested before the call.
    EXPECT_FALSE(FSIsFSRefValid(nullptr));
}

TEST(FSRef, ReadsTheCatalogInformationOfAFileAndAFolder) {
    auto folder = testsupport::MakeTemporaryFolder("catalog");
    WriteFile(folder / "doc.txt", "0123456789");
    fs::create_directory(folder / "sub");
    // Set outright, since the mode a new file gets depends on the umask of whoever runs the tests.
    chmod((folder / "doc.txt").c_str(), 0640);
    // 2001-01-01 00:00:10 UTC is 3061152010 seconds after 1904.
    timespec times[2] = {{978307210, 0}, {978307210, 0}};
    // The first of the two times is the last access, the second the last change; the second is
    // what contentModDate is compared with.
    ASSERT_EQ(utimensat(AT_FDCWD, (folder / "doc.txt").c_str(), times, 0), 0);

    FSRef folderRef, fileRef;
    ASSERT_EQ(MakeRef(folder, &folderRef), noErr);
    ASSERT_EQ(Child(folderRef, "doc.txt", &fileRef), noErr);

    FSCatalogInfo folderInfo{}, fileInfo{};
    HFSUniStr255 name;
    FSRef parent;
    ASSERT_EQ(FSGetCatalogInfo(&folderRef, kFSCatInfoGettableInfo, &folderInfo, nullptr, nullptr, nullptr), noErr);
    ASSERT_EQ(FSGetCatalogInfo(&fileRef, kFSCatInfoGettableInfo, &fileInfo, &name, nullptr, &parent), noErr);

    EXPECT_EQ(folderInfo.nodeFlags & kFSNodeIsDirectoryMask, kFSNodeIsDirectoryMask);
    EXPECT_EQ(fileInfo.nodeFlags & kFSNodeIsDirectoryMask, 0);
    // The valence counts the folder's direct entries: doc.txt and sub.
    EXPECT_EQ(folderInfo.valence, 2u);
    // The parent's number in the file's information is the folder's own node number, so the two
    // can be linked without a path.
    EXPECT_EQ(fileInfo.parentDirID, folderInfo.nodeID);
    EXPECT_EQ(fileInfo.volume, folderInfo.volume);
    EXPECT_EQ(FSCompareFSRefs(&parent, &folderRef), noErr);
    EXPECT_EQ(std::u16string(name.unicode, name.length), u"doc.txt");
    // The mode holds the file type as well; the mask leaves the permission bits, and the next two
    // lines test the type.
    EXPECT_EQ(fileInfo.permissions.mode & 07777, 0640);
    EXPECT_TRUE(S_ISREG(fileInfo.permissions.mode));
    EXPECT_TRUE(S_ISDIR(folderInfo.permissions.mode));
    EXPECT_EQ(fileInfo.permissions.userID, getuid());
    EXPECT_EQ(fileInfo.dataLogicalSize, 10u);
    UInt16 highSeconds = fileInfo.contentModDate.highSeconds;  // packed: by value, not by reference
    UInt32 lowSeconds = fileInfo.contentModDate.lowSeconds;
    EXPECT_EQ(highSeconds, 0);
    // From 1904 to 1970 there are 2082844800 seconds; with the Unix time 978307210 that makes
    // 3061152010. It is too large for a signed 32-bit number but fits an unsigned one, so
    // highSeconds stays 0.
    EXPECT_EQ(lowSeconds, 3061152010u);
    static const UInt8 kZero[16] = {};
    EXPECT_EQ(memcmp(fileInfo.finderInfo, kZero, 16), 0);  // nothing invented

    FSRef root;
    ASSERT_EQ(MakeRef("/", &root), noErr);
    FSCatalogInfo rootInfo;
    // The top of the file system reports the fixed directory numbers of the File Manager rather
    // than numbers taken from the disk.
    ASSERT_EQ(FSGetCatalogInfo(&root, kFSCatInfoNodeID | kFSCatInfoParentDirID, &rootInfo, nullptr, nullptr, nullptr),
              noErr);
    EXPECT_EQ(rootInfo.nodeID, UInt32(fsRtDirID));
    EXPECT_EQ(rootInfo.parentDirID, UInt32(fsRtParID));
}

TEST(FSRef, ReadsAndWritesFinderInformationInTheExtendedAttribute) {
    auto folder = testsupport::MakeTemporaryFolder("finder");
    WriteFile(folder / "typed", "x");
    // 'TEXT', '!Qlt', invisible: big-endian on disk.
    const UInt8 disk[32] = {'T', 'E', 'X', 'T', '!', 'Q', 'l', 't', 0x40, 0x00};
    // Linux keeps such attributes under the "user." prefix, and some file systems have none; the
    // test is skipped there, not failed.
    if (setxattr((folder / "typed").c_str(), "user.com.apple.FinderInfo", disk, sizeof disk, 0) != 0)
        GTEST_SKIP() << "no user extended attributes on this file system";
    FSRef ref;
    ASSERT_EQ(MakeRef(folder / "typed", &ref), noErr);
    FSCatalogInfo info;
    ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr), noErr);
    auto* finder = reinterpret_cast<FileInfo*>(info.finderInfo);
    // The four bytes T, E, X, T are 54 45 58 54 in hexadecimal. They must come out as this number
    // on a little-endian machine too, so the fields are swapped on reading.
    EXPECT_EQ(finder->fileType, 0x54455854u);
    EXPECT_EQ(finder->fileCreator, 0x21516C74u);
    // The flags follow the two four-byte codes: 0x40 0x00 on disk reads as 0x4000.
    EXPECT_EQ(finder->finderFlags, kIsInvisible);

    // A new file made with Finder information carries it on disk.
    FSRef folderRef, made;
    ASSERT_EQ(MakeRef(folder, &folderRef), noErr);
    FSCatalogInfo wanted{};
    auto* wantedInfo = reinterpret_cast<FileInfo*>(wanted.finderInfo);
    wantedInfo->fileType = 0x54455854;
    wantedInfo->fileCreator = 0x21516C74;
    wanted.permissions.mode = 0600;
    std::u16string name = u"new file";
    // The mask decides what is taken from the record: here Finder information and permissions,
    // nothing else.
    ASSERT_EQ(FSCreateFileUnicode(&folderRef, name.size(), name.data(), kFSCatInfoFinderInfo | kFSCatInfoPermissions,
                                  &wanted, &made, nullptr),
              noErr);
    UInt8 written[32] = {};
    // The attribute has its full 32 bytes on disk although the caller's Finder information covers
    // only the first 16.
    ASSERT_EQ(getxattr((folder / "new file").c_str(), "user.com.apple.FinderInfo", written, sizeof written), 32);
    // Comparing bytes, not numbers, shows that writing swaps back to big-endian order.
    EXPECT_EQ(memcmp(written, "TEXT!Qlt", 8), 0);
    struct stat st;
    ASSERT_EQ(stat((folder / "new file").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600);
    // The name is taken by now; a second create is refused and does not replace the file.
    EXPECT_EQ(FSCreateFileUnicode(&folderRef, name.size(), name.data(), 0, nullptr, &made, nullptr), dupFNErr);
}

TEST(FSRef, MakesChildrenOnlyForPlainNames) {
    auto folder = testsupport::MakeTemporaryFolder("children");
    fs::create_directory(folder / "sub");
    WriteFile(folder / "sub" / "inner", "i");
    FSRef folderRef, child;
    ASSERT_EQ(MakeRef(folder, &folderRef), noErr);
    EXPECT_EQ(Child(folderRef, "sub", &child), noErr);
    EXPECT_EQ(Child(folderRef, "absent", &child), fnfErr);
    // sub/inner does exist and is still refused, so it is the form of the name that counts: a name
    // can lead neither deeper than one level nor out of the folder.
    for (const char* bad : {"", ".", "..", "sub/inner", "../children-1"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(Child(folderRef, bad, &child), bdNamErr);
    }
    FSRef file;
    ASSERT_EQ(MakeRef(folder / "sub" / "inner", &file), noErr);
    // The name itself is fine; the error is about the parent, which is a plain file.
    EXPECT_EQ(Child(file, "x", &child), errFSNotAFolder);
}

TEST(FSRef, CreatesAndDeletesItems) {
    auto folder = testsupport::MakeTemporaryFolder("create");
    FSRef folderRef, sub, file;
    ASSERT_EQ(MakeRef(folder, &folderRef), noErr);
    // The ü checks the way from UTF-16 units to the UTF-8 name on disk, which is looked up below.
    std::u16string subName = u"Unterordner ü", fileName = u"notes.txt";
    UInt32 dirID = 0;
    ASSERT_EQ(FSCreateDirectoryUnicode(&folderRef, subName.size(), subName.data(), 0, nullptr, &sub, nullptr, &dirID),
              noErr);
    EXPECT_NE(dirID, 0u);
    EXPECT_TRUE(fs::is_directory(folder / "Unterordner ü"));
    ASSERT_EQ(FSCreateFileUnicode(&sub, fileName.size(), fileName.data(), 0, nullptr, &file, nullptr), noErr);
    // Deleting does not reach into a folder: the file has to go first, and then the same call on
    // the folder succeeds.
    EXPECT_EQ(FSDeleteObject(&sub), fBsyErr);  // not empty
    EXPECT_EQ(FSDeleteObject(&file), noErr);
    EXPECT_EQ(FSDeleteObject(&sub), noErr);
    EXPECT_FALSE(fs::exists(folder / "Unterordner ü"));
    EXPECT_FALSE(FSIsFSRefValid(&sub));
}

TEST(FSRef, ResolvesSymbolicLinksAsAliases) {
    auto folder = testsupport::MakeTemporaryFolder("links");
    fs::create_directory(folder / "target");
    // Builds a chain: link2 leads to link, and link to target. The text of link2 is relative, so
    // it has to be read from the folder that holds the link.
    fs::create_directory_symlink(folder / "target", folder / "link");
    fs::create_symlink("link", folder / "link2");
    fs::create_symlink(folder / "nowhere", folder / "broken");

    FSRef link;
    // Without this option the path would be followed to the target at once and no link would be
    // left to resolve.
    ASSERT_EQ(FSPathMakeRefWithOptions(reinterpret_cast<const UInt8*>((folder / "link2").c_str()),
                                       kFSPathMakeRefDoNotFollowLeafSymlink, &link, nullptr),
              noErr);
    FSRef oneStep = link;
    Boolean isFolder = false, wasAliased = false;
    // With false one step is taken, from link2 to link, and the result is still a link.
    ASSERT_EQ(FSResolveAliasFile(&oneStep, false, &isFolder, &wasAliased), noErr);
    EXPECT_TRUE(wasAliased);
    // Only the folder is made canonical here; doing that to the whole path would follow link to
    // its target.
    EXPECT_EQ(_FSRefGetPath(&oneStep), fs::canonical(folder).string() + "/link");
    // This reference still stands for link2, and with true the whole chain is followed.
    ASSERT_EQ(FSResolveAliasFile(&link, true, &isFolder, &wasAliased), noErr);
    EXPECT_TRUE(isFolder);
    EXPECT_EQ(_FSRefGetPath(&link), fs::canonical(folder / "target").string());

    FSRef plain = link;
    // The reference now stands for the target itself. wasAliased was true from the call before, so
    // false shows that it is written for items that are no links too.
    ASSERT_EQ(FSResolveAliasFile(&plain, true, &isFolder, &wasAliased), noErr);
    EXPECT_FALSE(wasAliased);

    FSRef broken;
    // The link itself exists, so a reference to it can be made; the missing target shows only when
    // it is resolved.
    ASSERT_EQ(FSPathMakeRefWithOptions(reinterpret_cast<const UInt8*>((folder / "broken").c_str()),
                                       kFSPathMakeRefDoNotFollowLeafSymlink, &broken, nullptr),
              noErr);
    EXPECT_EQ(FSResolveAliasFile(&broken, true, &isFolder, &wasAliased), fnfErr);
}

// ---------------------------------------------------------------------------
// Folders

std::string FoundFolder(SInt16 domain, OSType type, bool create) {
    // The reference is read only after success. The text returned on failure is no absolute path,
    // so it cannot be taken for a folder in a comparison.
    FSRef ref;
    if (FSFindFolder(domain, type, create, &ref) != noErr)
        return "<none>";
    return _FSRefGetPath(&ref);
}

TEST(Folders, MapTheLibraryFoldersOntoTheXDGFolders) {
    const fs::path home = testsupport::TemporaryHome();
    EXPECT_EQ(FoundFolder(kUserDomain, kPreferencesFolderType, true), (home / ".config/quillet").string());
    EXPECT_EQ(FoundFolder(kUserDomain, kApplicationSupportFolderType, true), (home / ".local/share/quillet").string());
    // The library folder and the application support folder share one place, so a name used in one
    // is taken in the other.
    EXPECT_EQ(FoundFolder(kUserDomain, kDomainLibraryFolderType, true), (home / ".local/share/quillet").string());
    EXPECT_EQ(FoundFolder(kUserDomain, kCachedDataFolderType, true), (home / ".cache/quillet").string());
    EXPECT_EQ(FoundFolder(kUserDomain, kCurrentUserFolderType, false), home.string());
    EXPECT_EQ(FoundFolder(kUserDomain, kTrashFolderType, true), (home / ".local/share/Trash").string());
    // The answer is the trash folder itself, but the files folder inside it has to be there as
    // well.
    EXPECT_TRUE(fs::is_directory(home / ".local/share/Trash/files"));
    // A type without a folder is refused even when creating is allowed.
    EXPECT_EQ(FoundFolder(kUserDomain, 0x7A7A7A7A, true), "<none>");
    struct stat info;
    ASSERT_EQ(stat((home / ".config/quillet").c_str(), &info), 0);
    // The settings folder is open to its owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0700);
}

TEST(Folders, FollowTheEnvironment) {
    const fs::path home = testsupport::TemporaryHome();
    auto elsewhere = testsupport::MakeTemporaryFolder("caches");
    {
        // setenv copies the text, so the temporary path may go once the constructor is done. This
        // variable names the folder itself; nothing is added to it.
        StEnvironment cache("QUILLET_CACHE_DIR", (elsewhere / "mine").c_str());
        // Has to come before the call that creates the folder, after which it would be found
        // either way.
        EXPECT_EQ(FoundFolder(kUserDomain, kCachedDataFolderType, false), "<none>");  // not made unless asked
        EXPECT_EQ(FoundFolder(kUserDomain, kCachedDataFolderType, true), (elsewhere / "mine").string());
    }
    {
        StEnvironment config("XDG_CONFIG_HOME", (elsewhere / "config").c_str());
        // The XDG variable names a place shared by programs, so the program's own folder name is
        // added below it.
        EXPECT_EQ(FoundFolder(kUserDomain, kPreferencesFolderType, true), (elsewhere / "config/quillet").string());
    }
    {
        StEnvironment relative("XDG_CONFIG_HOME", "relative/config");  // ignored, as XDG says
        EXPECT_EQ(FoundFolder(kUserDomain, kPreferencesFolderType, true), (home / ".config/quillet").string());
    }
    {
        StEnvironment data("QUILLET_DATA_DIR", "not/absolute");
        // A relative path is ignored in the program's own variable too, and the default under the
        // home is used.
        EXPECT_EQ(Folders::PathOf(Folders::Place::kApplicationSupport), (home / ".local/share/quillet").string());
    }
}

TEST(Folders, TemporaryItemsLiveInAPrivateFolder) {
    std::string temporary = FoundFolder(kUserDomain, kTemporaryItemsInCacheDataFolderType, false);
    EXPECT_EQ(temporary, FoundFolder(kUserDomain, kTemporaryFolderType, false));
    // The name carries the user's number, so two users of one temporary folder do not meet in it.
    EXPECT_EQ(temporary, (testsupport::TemporaryHome() / ("quillet-" + std::to_string(getuid()))).string());
    struct stat info;
    // lstat does not follow links: a link put in this place would be reported as a link and fail
    // the next check.
    ASSERT_EQ(lstat(temporary.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700);
    EXPECT_EQ(info.st_uid, getuid());

    // A folder of that name prepared by someone else (here: a link to a shared
    // folder) is not used.
    auto work = testsupport::MakeTemporaryFolder("squat");
    fs::create_directory(work / "shared");
    chmod((work / "shared").c_str(), 0777);
    fs::create_directory_symlink(work / "shared", work / "quillet-tmp");
    StEnvironment override("QUILLET_TEMP_DIR", (work / "quillet-tmp").c_str());
    std::string chosen = Folders::TemporaryItemsFolder();
    // Another folder takes its place: the answer is not empty, and it has to meet the same
    // demands, a real folder with mode 0700.
    EXPECT_NE(chosen, (work / "quillet-tmp").string());
    ASSERT_FALSE(chosen.empty());
    ASSERT_EQ(lstat(chosen.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700);

    // A folder owned by another user is not used either (only root can make one here).
    if (geteuid() == 0) {
        fs::create_directory(work / "foreign");
        // The mode is already the wanted one, so only the owner can be the reason for passing this
        // folder over.
        chmod((work / "foreign").c_str(), 0700);
        ASSERT_EQ(chown((work / "foreign").c_str(), 65534, 65534), 0);
        StEnvironment foreign("QUILLET_TEMP_DIR", (work / "foreign").c_str());
        EXPECT_NE(Folders::TemporaryItemsFolder(), (work / "foreign").string());
    }

    // A folder of ours with a loose mode is tightened.
    fs::create_directory(work / "loose");
    chmod((work / "loose").c_str(), 0755);
    // Laid over the earlier override of the same variable; at the end this one is undone first.
    StEnvironment loose("QUILLET_TEMP_DIR", (work / "loose").c_str());
    // A folder of our own is kept and not replaced: its mode goes from 0755 to 0700, which takes
    // reading and entering away from group and others.
    EXPECT_EQ(Folders::TemporaryItemsFolder(), (work / "loose").string());
    ASSERT_EQ(stat((work / "loose").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700);
}

}  // namespace
