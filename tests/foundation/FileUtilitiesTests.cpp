/*
 * The file services are run on real items in temporary folders: making temporary files and
 * folders, replacing contents, copying, trashing, deleting, and asking about kinds, permissions
 * and lock states. Most tests set up items with the standard library or system calls, call one
 * service through an FSRef or URL, and then check the result on disk as well as the status.
 * Failure cases also check that nothing half made is left and that an output reference is zeroed.
 * Tests that need root, an immutable flag or a private mount skip themselves where these are not
 * to be had. The umask, the user id and the temporary home belong to the whole process, so changes
 * to the first two are undone by scope objects.
 */
#include "FileTestSupport.h"
#include "CoreFoundation/ModalAnswers.h"
#include "TestSupport.h"
#include "foundation/FileUtilities.h"

#include <gtest/gtest.h>

#include <cstring>
#include <pwd.h>
#include <csignal>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <sys/xattr.h>

using namespace filetests;

namespace {

// Sets the file creation mask for a scope. The mask belongs to the process, so without the
// restoring destructor it would leak into later tests.
class StUmask {
public:
    explicit StUmask(mode_t mask) : fPrevious(umask(mask)) {}
    ~StUmask() { umask(fPrevious); }

private:
    mode_t fPrevious;
};

// A reference of all zero bytes stands for "no item"; the services leave one in their output when
// they fail.
bool IsZero(const FSRef& ref) {
    static const FSRef zero{};
    return memcmp(&ref, &zero, sizeof ref) == 0;
}

fs::path TemporaryFolderPath() {
    FSRef folder;
    EXPECT_EQ(GetTemporaryFolder(&folder), noErr);
    return PathOf(folder);
}

// ---------------------------------------------------------------------------
// Temporary files and folders.

TEST(TemporaryFiles, ArePrivateWhateverTheMask) {
    const fs::path folder = TemporaryFolderPath();
    EXPECT_EQ(ModeOf(folder), 0700u);
    // Mask 0 takes nothing away, so the service itself must ask for a private mode. Mask 0277 also
    // takes the owner's write bit: 0600 would become 0400 at creation, so 0600 has to be set
    // regardless of the mask.
    for (mode_t mask : {mode_t(0), mode_t(022), mode_t(0277)}) {
        StUmask scope(mask);
        FSRef file;
        ASSERT_EQ(CreateTemporaryFile(CFSTR("private.txt"), true, &file), noErr) << mask;
        EXPECT_EQ(fs::path(PathOf(file)).parent_path(), folder);
        EXPECT_EQ(ModeOf(PathOf(file)), 0600u) << mask;
        // Frees the name for the next mask and leaves the shared temporary folder as it was.
        fs::remove(PathOf(file));
    }
}

TEST(TemporaryFiles, TakenNamesAndPlantedLinks) {
    const fs::path folder = TemporaryFolderPath();
    FSRef first, second;
    ASSERT_EQ(CreateTemporaryFile(CFSTR("taken.log"), false, &first), noErr);
    // The second argument chooses what a taken name does: false fails with dupFNErr, true looks
    // for a free name by putting a number before the extension.
    EXPECT_EQ(CreateTemporaryFile(CFSTR("taken.log"), false, &second), dupFNErr);
    EXPECT_TRUE(IsZero(second));  // nothing half made
    ASSERT_EQ(CreateTemporaryFile(CFSTR("taken.log"), true, &second), noErr);
    EXPECT_EQ(fs::path(PathOf(second)).filename(), "taken-1.log");

    // A link planted under the name is never opened or followed.
    auto elsewhere = testsupport::MakeTemporaryFolder("planted");
    WriteFile(elsewhere / "victim", "keep");
    // The link itself occupies the name, so it counts as taken although no regular file is there.
    // Following it would open the victim and could empty it.
    fs::create_symlink(elsewhere / "victim", folder / "planted.txt");
    FSRef planted;
    EXPECT_EQ(CreateTemporaryFile(CFSTR("planted.txt"), false, &planted), dupFNErr);
    ASSERT_EQ(CreateTemporaryFile(CFSTR("planted.txt"), true, &planted), noErr);
    EXPECT_EQ(fs::path(PathOf(planted)).filename(), "planted-1.txt");
    EXPECT_EQ(ReadFile(elsewhere / "victim"), "keep");

    // Names that are empty, climb up or contain a slash are refused even when another name may be
    // chosen; a null name is a parameter error instead.
    for (CFStringRef bad : {CFSTR("../escape"), CFSTR(".."), CFSTR(""), CFSTR("a/b")})
        EXPECT_EQ(CreateTemporaryFile(bad, true, &planted), bdNamErr);
    EXPECT_FALSE(fs::exists(folder.parent_path() / "escape"));
    EXPECT_EQ(CreateTemporaryFile(nullptr, true, &planted), paramErr);
    for (const FSRef& made : {first, second})
        fs::remove(PathOf(made));
    // The planted reference has been handed to failing calls since, so these two are removed by
    // name.
    fs::remove(folder / "planted-1.txt");
    fs::remove(folder / "planted.txt");
}

TEST(TemporaryFolders, OfTheApplicationAreMadeOwnerOnly) {
    FSRef folder;
    // The folder is made on demand inside the application's own temporary folder, and both levels
    // must be owner-only.
    ASSERT_EQ(GetApplicationTemporaryFolder(kUserDomain, true, CFSTR("previews"), &folder), noErr);
    const fs::path path = PathOf(folder);
    EXPECT_EQ(path.filename(), "previews");
    EXPECT_EQ(path.parent_path().filename(), "com.orvane.Quillet");
    EXPECT_EQ(ModeOf(path), 0700u);
    EXPECT_EQ(ModeOf(path.parent_path()), 0700u);
    FSRef again;
    // A null name asks for the application's folder itself, which exists by now, so it is found
    // although nothing may be made.
    ASSERT_EQ(GetApplicationTemporaryFolder(kUserDomain, false, nullptr, &again), noErr);
    EXPECT_EQ(fs::path(PathOf(again)), path.parent_path());
    EXPECT_EQ(GetApplicationTemporaryFolder(kUserDomain, false, CFSTR("absent"), &again), dirNFErr);
    EXPECT_EQ(GetApplicationTemporaryFolder(kUserDomain, true, CFSTR(".."), &again), bdNamErr);
}

TEST(FolderPaths, AreFoundOrMadeComponentByComponent) {
    auto root = testsupport::MakeTemporaryFolder("paths");
    FSRef rootRef = RefFor(root), out;
    // With no mask in force, the 0700 checked below can come only from the service.
    StUmask scope(0);
    // Empty components and "." are passed over, so this path makes just a, a/b and a/b/c.
    ASSERT_EQ(FindOrCreateFolderPath(&rootRef, CFSTR("a//b/./c"), true, &out), noErr);
    EXPECT_EQ(fs::path(PathOf(out)), root / "a/b/c");
    for (const char* made : {"a", "a/b", "a/b/c"})
        EXPECT_EQ(ModeOf(root / made), 0700u) << made;

    // With false the last component is taken as a file name: the folders before it are made, the
    // file is not.
    ASSERT_EQ(FindOrCreateFolderPath(&rootRef, CFSTR("x/y/file.txt"), false, &out), noErr);
    EXPECT_EQ(fs::path(PathOf(out)), root / "x/y");
    EXPECT_FALSE(fs::exists(root / "x/y/file.txt"));

    // A bare file name has no folder part, so the result must be the starting folder, which the
    // reference already holds.
    FSRef untouched = rootRef;
    EXPECT_EQ(FindOrCreateFolderPath(&rootRef, CFSTR("file.txt"), false, &untouched), noErr);
    EXPECT_EQ(memcmp(&untouched, &rootRef, sizeof untouched), 0);

    // Starting from a filled reference makes the check for a zeroed one below mean something.
    out = rootRef;
    // A path with ".." is refused as a whole, before b is made.
    EXPECT_EQ(FindOrCreateFolderPath(&rootRef, CFSTR("a/../b"), true, &out), paramErr);
    EXPECT_TRUE(IsZero(out));
    EXPECT_FALSE(fs::exists(root / "b"));
    EXPECT_EQ(FindOrCreateFolderPath(&rootRef, CFSTR(""), true, &out), paramErr);

    // A file in the middle of the path is an error and is not replaced by a folder.
    WriteFile(root / "plain", "x");
    EXPECT_EQ(FindOrCreateFolderPath(&rootRef, CFSTR("plain/inner"), true, &out), errFSNotAFolder);
    EXPECT_TRUE(IsZero(out));
}

// ---------------------------------------------------------------------------
// Writing.

TEST(ReplacingFileContents, ReplacesTheFileKeepingModeAndAttributes) {
    auto folder = testsupport::MakeTemporaryFolder("write");
    const fs::path file = folder / "doc.txt";
    // The old text is longer than the new, so a write that did not cut the file would leave a tail
    // behind.
    WriteFile(file, "old text that is longer than the new");
    // A mode and an attribute that a newly made file would hardly have by itself show that both
    // are carried over to the replacement.
    chmod(file.c_str(), 0640);
    ASSERT_EQ(setxattr(file.c_str(), "user.com.orvane:ZendrelStateData", "state", 5, 0), 0);
    FSRef ref = RefFor(file);
    CFDataRef data = CFDataCreate(kCFAllocatorDefault, reinterpret_cast<const UInt8*>("new"), 3);
    ASSERT_EQ(WriteDataToFSRef(&ref, data), noErr);
    CFRelease(data);
    EXPECT_EQ(ReadFile(file), "new");
    EXPECT_EQ(ModeOf(file), 0640u);
    // The attribute is stored without a terminator; the zeroed buffer supplies the one that the
    // string comparison needs.
    char value[16] = {};
    EXPECT_EQ(getxattr(file.c_str(), "user.com.orvane:ZendrelStateData", value, sizeof value), 5);
    EXPECT_STREQ(value, "state");
    EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"doc.txt"});  // no temporary file left

    // Writing puts a new item in place of the old one, so the earlier reference is not used for
    // the second write.
    ref = RefFor(file);  // the replacement is a new item
    ASSERT_EQ(WriteStringToFSRef(&ref, CFSTR("Grüße")), noErr);
    EXPECT_EQ(ReadFile(file), "Grüße");
    EXPECT_EQ(WriteDataToFSRef(&ref, nullptr), paramErr);
    EXPECT_EQ(WriteStringToFSRef(&ref, nullptr), paramErr);
}

TEST(ReplacingFileContents, AFailedWriteLeavesTheOldFile) {
    auto folder = testsupport::MakeTemporaryFolder("write fails");
    const fs::path file = folder / "keep.txt";
    WriteFile(file, "precious");
    // The reference is taken while the folder is still open, so the failure below comes from the
    // write itself.
    FSRef ref = RefFor(file);
    {
        // The file stays writable; what fails is making the replacement beside it. The inner scope
        // opens the folder again before the checks.
        StClosedFolder closed(folder);
        if (!closed.active())
            GTEST_SKIP() << "the folder cannot be closed here";
        OSStatus status = WriteStringToFSRef(&ref, CFSTR("replacement"));
        // System errors are returned as errno plus the base: 100013 for EACCES, 100001 for EPERM.
        EXPECT_GT(status, kPOSIXErrorStatusBase);  // EACCES or EPERM, + 100000
    }
    EXPECT_EQ(ReadFile(file), "precious");
    EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"keep.txt"});
}

// ---------------------------------------------------------------------------
// Copying, trashing, deleting.

TEST(CopyingItems, CopiesFoldersWithTheirContents) {
    auto from = testsupport::MakeTemporaryFolder("copy from");
    auto to = testsupport::MakeTemporaryFolder("copy to");
    fs::create_directories(from / "tree/inner");
    WriteFile(from / "tree/inner/a.txt", "alpha");
    // An unusual mode, a relative link and an extended attribute each show whether the copy keeps
    // more than contents. The link must arrive as a link with its text unchanged, not as a copy of
    // its target.
    chmod((from / "tree/inner/a.txt").c_str(), 0604);
    fs::create_symlink("inner/a.txt", from / "tree/link");
    setxattr((from / "tree/inner/a.txt").c_str(), "user.mark", "m", 1, 0);
    FSRef item = RefFor(from / "tree"), folder = RefFor(to), copy;
    ASSERT_EQ(FSRefCopyToFolder(&item, &folder, nullptr, &copy), noErr);
    EXPECT_EQ(fs::path(PathOf(copy)), to / "tree");
    EXPECT_EQ(ReadFile(to / "tree/inner/a.txt"), "alpha");
    EXPECT_EQ(ModeOf(to / "tree/inner/a.txt"), 0604u);
    EXPECT_EQ(fs::read_symlink(to / "tree/link"), "inner/a.txt");
    char mark = 0;
    // The call returns the attribute's size, so 1 means that it was copied.
    EXPECT_EQ(getxattr((to / "tree/inner/a.txt").c_str(), "user.mark", &mark, 1), 1);

    // Under a new name; a taken name fails and leaves the item there alone.
    ASSERT_EQ(FSRefCopyToFolder(&item, &folder, CFSTR("renamed"), nullptr), noErr);
    EXPECT_TRUE(fs::exists(to / "renamed/inner/a.txt"));
    WriteFile(to / "taken", "mine");
    // EEXIST is 17, so the status is 100017. The copy reference was filled by the first call and
    // must now be zeroed.
    EXPECT_EQ(FSRefCopyToFolder(&item, &folder, CFSTR("taken"), &copy), kPOSIXErrorStatusBase + EEXIST);
    EXPECT_EQ(ReadFile(to / "taken"), "mine");
    EXPECT_TRUE(IsZero(copy));
    for (CFStringRef bad : {CFSTR(""), CFSTR(".."), CFSTR("../escape"), CFSTR("a/b")})
        EXPECT_EQ(FSRefCopyToFolder(&item, &folder, bad, nullptr), bdNamErr);
    EXPECT_FALSE(fs::exists(to.parent_path() / "escape"));
}

TEST(TrashingItems, MovesThemToTheHomeTrash) {
    auto folder = testsupport::MakeTemporaryFolder("trash");
    WriteFile(folder / "old notes.txt", "bye");
    FSRef item = RefFor(folder / "old notes.txt"), trashed;
    ASSERT_EQ(FSRefMoveToTrash(&item, &trashed), noErr);
    EXPECT_FALSE(fs::exists(folder / "old notes.txt"));
    const fs::path trash = testsupport::TemporaryHome() / ".local/share/Trash";
    // The item is looked up through the returned reference, since its name in the trash is not
    // part of this check.
    EXPECT_EQ(fs::path(PathOf(trashed)).parent_path(), trash / "files");
    EXPECT_EQ(ReadFile(PathOf(trashed)), "bye");
}

TEST(TrashingItems, OffersToDeleteWhatCannotBeTrashed) {
    const fs::path trashFiles = testsupport::TemporaryHome() / ".local/share/Trash/files";
    // The trash folder has to exist before it can be closed, whichever tests ran earlier.
    fs::create_directories(trashFiles);
    auto folder = testsupport::MakeTemporaryFolder("trash refused");
    WriteFile(folder / "a.txt", "a");
    WriteFile(folder / "b.txt", "b");
    StClosedFolder closed(trashFiles);  // the trash takes nothing: -5000
    if (!closed.active())
        GTEST_SKIP() << "the trash cannot be closed here";
    std::vector<ModalQuestion> asked;
    std::vector<int> escapeAnswers;
    int answer = 1;
    // Stands in for the user: each question is recorded and answered with the current value of
    // `answer`, which is captured by reference so that later assignments change the reply. The
    // values are button indexes, 0 for Delete and 1 for Cancel, or -1 for no button.
    StModalResponder responder([&](const ModalQuestion& question) {
        asked.push_back(question);
        // Passes Escape to the question's key filter; -2 marks a question without a filter and
        // cannot be mistaken for a button or for -1.
        escapeAnswers.push_back(question.keyFilter ? question.keyFilter(0x1B, 0) : -2);
        return answer;
    });
    FSRef a = RefFor(folder / "a.txt"), b = RefFor(folder / "b.txt");
    EXPECT_EQ(MoveToTrashAskingToDelete(&a), userCanceledErr);
    EXPECT_TRUE(fs::exists(folder / "a.txt"));
    // Fatal on failure, because the lines below index the first question.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, "“a.txt” cannot be moved to the Trash.");
    EXPECT_EQ(asked[0].buttons, (std::vector<std::string>{"Delete", "Cancel"}));
    EXPECT_EQ(asked[0].defaultButton, 0);
    EXPECT_FALSE(asked[0].caution);
    EXPECT_EQ(escapeAnswers[0], 1);  // Escape presses Cancel

    answer = -1;  // closed without a button: kept
    EXPECT_EQ(MoveToTrashAskingToDelete(&b), userCanceledErr);
    EXPECT_TRUE(fs::exists(folder / "b.txt"));
    answer = 0;
    // The file was kept after the last answer, so the same reference is asked about again. Its own
    // folder is open, so deleting works where trashing did not.
    EXPECT_EQ(MoveToTrashAskingToDelete(&b), noErr);
    EXPECT_FALSE(fs::exists(folder / "b.txt"));
}

TEST(DeletingItems, FilesAndEmptyFoldersGo) {
    auto folder = testsupport::MakeTemporaryFolder("delete");
    WriteFile(folder / "file", "x");
    fs::create_directories(folder / "empty");
    fs::create_directories(folder / "full/inside");
    // Both kinds go through the same call, though the system removes files and folders
    // differently.
    for (const char* name : {"file", "empty"}) {
        FSRef item = RefFor(folder / name);
        EXPECT_EQ(FSRefDelete(&item), noErr) << name;
        EXPECT_FALSE(fs::exists(folder / name)) << name;
    }
    FSRef full = RefFor(folder / "full");
    // A folder with contents is refused rather than emptied, so the item inside must survive.
    EXPECT_NE(FSRefDelete(&full), noErr);
    EXPECT_TRUE(fs::exists(folder / "full/inside"));

    WriteFile(folder / "unlinked", "x");
    FSRef unlinked = RefFor(folder / "unlinked");
    EXPECT_EQ(FSRefUnlinkPath(&unlinked), noErr);
    EXPECT_FALSE(fs::exists(folder / "unlinked"));
    // Unlinking takes files only: EISDIR is 21, giving 100021. The reference is still good because
    // the deletion above failed.
    EXPECT_EQ(FSRefUnlinkPath(&full), kPOSIXErrorStatusBase + EISDIR);
}

// ---------------------------------------------------------------------------
// Questions about items.

TEST(ItemQuestions, KindsParentsAndPackages) {
    auto folder = testsupport::MakeTemporaryFolder("kinds");
    WriteFile(folder / "file.txt", "x");
    fs::create_directories(folder / "Tool.app/Contents");
    // The two packages keep their codes in different places: the application in its Info.plist,
    // the plug-in in the eight bytes of PkgInfo, type first and creator after it.
    WriteFile(folder / "Tool.app/Contents/Info.plist",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
              "<key>CFBundlePackageType</key><string>APPL</string>"
              "<key>CFBundleSignature</key><string>TooL</string></dict></plist>\n");
    fs::create_directories(folder / "Plug.bundle/Contents");
    WriteFile(folder / "Plug.bundle/Contents/PkgInfo", "BNDLPlug");
    FSRef file = RefFor(folder / "file.txt"), app = RefFor(folder / "Tool.app"), plug = RefFor(folder / "Plug.bundle");
    FSRef plain = RefFor(folder);
    EXPECT_FALSE(FSRefIsFolder(&file));
    EXPECT_TRUE(FSRefIsFolder(&app));
    EXPECT_TRUE(FSRefIsRegularFile(&file));
    EXPECT_FALSE(FSRefIsRegularFile(&app));
    EXPECT_TRUE(FSRefIsPackage(&app));
    EXPECT_TRUE(FSRefIsPackage(&plug));
    EXPECT_FALSE(FSRefIsPackage(&plain));
    // Starts at a value that no case expects, so each check shows that the call wrote it.
    OSType creator = 1;
    EXPECT_TRUE(FSRefIsApplication(&app, &creator));
    EXPECT_EQ(creator, OSType('TooL'));
    // A package that is no application gives false but still reports its creator; a plain file
    // gives false and creator 0.
    EXPECT_FALSE(FSRefIsApplication(&plug, &creator));
    EXPECT_EQ(creator, OSType('Plug'));
    EXPECT_FALSE(FSRefIsApplication(&file, &creator));
    EXPECT_EQ(creator, 0u);

    FSRef parent;
    ASSERT_EQ(FSRefGetParent(&file, &parent), noErr);
    EXPECT_EQ(fs::path(PathOf(parent)), folder);
    FSRef root = RefFor("/");
    // The root has no parent, which is no error: the status is noErr and the reference, filled
    // beforehand, is zeroed.
    parent = file;
    ASSERT_EQ(FSRefGetParent(&root, &parent), noErr);
    EXPECT_TRUE(IsZero(parent));
    EXPECT_EQ(FSRefGetParent(&file, nullptr), paramErr);
}

TEST(ItemQuestions, ModesDatesAndPermissions) {
    auto folder = testsupport::MakeTemporaryFolder("modes");
    WriteFile(folder / "file", "x");
    chmod((folder / "file").c_str(), 0644);
    fs::create_symlink("file", folder / "link");
    // RefFor does not follow a final link by default, so this reference is to the link itself, and
    // any following is done by the service.
    FSRef file = RefFor(folder / "file"), link = RefFor(folder / "link");
    UInt16 mode = 0;
    ASSERT_EQ(FSRefGetPOSIXMode(&link, &mode), noErr);  // the link is followed
    EXPECT_TRUE(S_ISREG(mode));
    EXPECT_EQ(mode & 07777, 0644);

    // From 0644 the bits of 0044 are dropped and those of 0600 kept, which leaves 0600.
    ASSERT_EQ(FSRefChangePermissionMode(&file, 0600, 0044), noErr);
    UInt32 user = 1, group = 1;
    ASSERT_EQ(FSRefGetPermissions(&file, &mode, &user, &group), noErr);
    EXPECT_EQ(mode & 07777, 0600);
    EXPECT_EQ(user, getuid());
    EXPECT_EQ(group, getgid());

    // The half second shows that fractions survive the way to the file system and back; the
    // tolerance leaves room for rounding.
    const CFAbsoluteTime when = 700000000.5;  // 2023
    ASSERT_EQ(FSRefSetContentModificationDate(&file, when), noErr);
    CFAbsoluteTime read = 0;
    ASSERT_EQ(FSRefGetContentModificationDate(&file, &read), noErr);
    EXPECT_NEAR(read, when, 0.001);

    NSString* owner = nullptr;
    NSString* groupName = nullptr;
    bool isOwner = false, isInGroup = false;
    // The names come back owned by the caller, hence the releases. Single outputs may be null, as
    // the root case below shows, but asking for nothing at all is a parameter error.
    ASSERT_EQ(FSRefCopyOwnerAndGroupNames(&file, &owner, &groupName, &isOwner, &isInGroup), noErr);
    EXPECT_EQ(CFStringGetUTF8(owner), getpwuid(getuid())->pw_name);
    EXPECT_EQ(CFStringGetUTF8(groupName), getgrgid(getgid())->gr_name);
    EXPECT_TRUE(isOwner);
    EXPECT_TRUE(isInGroup);
    CFRelease(owner);
    CFRelease(groupName);
    EXPECT_EQ(FSRefCopyOwnerAndGroupNames(&file, nullptr, nullptr, nullptr, nullptr), paramErr);
    if (IsRoot()) {
        // Only root can give a file away. Ids without an account are reported as their decimal
        // digits.
        ASSERT_EQ(chown((folder / "file").c_str(), 4242, 4343), 0);  // accounts without names
        ASSERT_EQ(FSRefCopyOwnerAndGroupNames(&file, &owner, &groupName, &isOwner, nullptr), noErr);
        EXPECT_EQ(CFStringGetUTF8(owner), "4242");
        EXPECT_EQ(CFStringGetUTF8(groupName), "4343");
        EXPECT_FALSE(isOwner);
        CFRelease(owner);
        CFRelease(groupName);
    }

    // The link remains but its target is gone, so following it fails with ENOENT, 2, and the
    // status is 100002.
    fs::remove(folder / "file");
    EXPECT_EQ(FSRefGetPOSIXMode(&link, &mode), kPOSIXErrorStatusBase + ENOENT);  // a broken link
}

TEST(ItemQuestions, TheFileCreationMaskIsReadWithoutChangingIt) {
    StUmask scope(027);
    EXPECT_EQ(GetUmask(), 027u);
    // The system call returns the mask in force before it, so this would expose a GetUmask that
    // left another value behind. Setting the same mask again changes nothing.
    EXPECT_EQ(umask(027), 027u);
}

TEST(ItemQuestions, VolumesOfTheTemporaryHome) {
    auto folder = testsupport::MakeTemporaryFolder("volumes");
    FSRef ref = RefFor(folder);
    EXPECT_FALSE(FSRefIsOnRemoteVolume(&ref));
    EXPECT_FALSE(FSRefIsOnStrongfuseVolume(&ref));
    CFArrayRef keys = GetFileKindResourceKeys();
    // Checked before the loop, which reads five entries by index.
    ASSERT_EQ(CFArrayGetCount(keys), 5);
    const char* expected[] = {"NSURLNameKey", "NSURLIsRegularFileKey", "NSURLTypeIdentifierKey", "NSURLFileSizeKey",
                              "_NSURLFinderInfoKey"};
    for (CFIndex i = 0; i < 5; ++i)
        EXPECT_EQ(CFStringGetUTF8(static_cast<CFStringRef>(CFArrayGetValueAtIndex(keys, i))), expected[i]);
    // The same array is handed out on each call, so the test does not release it.
    EXPECT_EQ(GetFileKindResourceKeys(), keys);
}

// ---------------------------------------------------------------------------
// Lock states.

TEST(FileLockStates, OfTheUsersOwnFiles) {
    auto folder = testsupport::MakeTemporaryFolder("locks");
    WriteFile(folder / "open", "x");
    {
        URLFor url(folder / "open");
        EXPECT_EQ(FileLockState(url), kFileLockStateWritable);
    }
    // A web address names no local file, and like a null URL it is reported as writable instead of
    // as an error.
    CFURLRef web = CFURLCreateWithString(kCFAllocatorDefault, CFSTR("https://example.org/x"), nullptr);
    EXPECT_EQ(FileLockState(web), kFileLockStateWritable);  // no path: not decidable
    CFRelease(web);
    EXPECT_EQ(FileLockState(nullptr), kFileLockStateWritable);

    WriteFile(folder / "frozen", "x");
    // Declared before the URL, so the flag is cleared last, when the scope ends; an immutable file
    // could not be removed afterwards.
    StImmutable immutable(folder / "frozen");
    if (!immutable.active())
        GTEST_SKIP() << "items cannot be made immutable here";
    URLFor url(folder / "frozen");
    EXPECT_EQ(FileLockState(url), kFileLockStateLocked);
}

TEST(FileLockStates, OfAnotherUsersFiles) {
    if (!IsRoot())
        GTEST_SKIP() << "needs a second user";
    // The other user could not reach a file inside the private temporary home, and would then be
    // judged on the folder instead of on the file.
    StSharedFolder shared;
    ASSERT_FALSE(shared.path().empty());
    struct Case {
        const char* name;
        mode_t mode;
        gid_t group;
        // The answer depends on membership first: a user outside the file's group gets
        // kFileLockStateNotInGroup even for mode 0444, where the group could not write either.
        // Inside the group, 0644 is not writable and 0664 is.
        SInt32 expected;
    } cases[] = {
        {"not in group", 0644, 0, kFileLockStateNotInGroup},
        {"in group", 0644, StRunAsNobody::kNogroup, kFileLockStateNotWritable},
        {"group may write", 0664, StRunAsNobody::kNogroup, kFileLockStateWritable},
        {"read-only for all", 0444, 0, kFileLockStateNotInGroup},
    };
    for (const auto& c : cases) {
        const fs::path file = shared.path() / c.name;
        WriteFile(file, "x");
        ASSERT_EQ(chown(file.c_str(), 0, c.group), 0);
        ASSERT_EQ(chmod(file.c_str(), c.mode), 0);
    }
    // Answers are collected as the other user and compared after the scope has returned to root,
    // which is also who must remove the shared folder.
    std::vector<SInt32> states;
    {
        StRunAsNobody nobody;
        ASSERT_TRUE(nobody.active());
        for (const auto& c : cases) {
            URLFor url(shared.path() / c.name);
            states.push_back(FileLockState(url));
        }
    }
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(states[i], cases[i].expected) << cases[i].name;
}

TEST(FileLockStates, OfFilesOnAReadOnlyVolume) {
    // A private mount namespace of a child process holds a read-only volume
    // that the rest of the system never sees.
    auto folder = testsupport::MakeTemporaryFolder("read-only volume");
    // Mounting happens in a child, so its namespace disappears with it. The answer travels back as
    // the exit code: values under 100 are lock states, 100 and 101 mean that the setup failed.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The new namespace may still share mount events with the old one; marking everything
        // private first keeps the volume mounted next out of the parent's view.
        if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0)
            _exit(100);
        // The file has to be written before the volume is remounted read-only.
        WriteFile(folder / "file", "x");
        if (mount("tmpfs", folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            _exit(101);
        URLFor url(folder / "file");
        // Leaves without running the test framework's or the parent's cleanup in the child, which
        // would otherwise act on folders that the parent still uses.
        _exit(FileLockState(url));
    }
    int status = 0;
    // Polls 500 times with 10 ms between, about five seconds, so a stuck child cannot hang the
    // whole run.
    for (int waited = 0; waited < 500 && waitpid(child, &status, WNOHANG) == 0; ++waited)
        usleep(10000);
    // Returns 0 only while the child is still running. If the loop has already collected it, this
    // call fails with -1 and leaves the status as the loop stored it.
    if (waitpid(child, &status, WNOHANG) == 0) {
        kill(child, SIGKILL);
        // Collects the killed child so that it does not stay behind as a zombie.
        waitpid(child, &status, 0);
        FAIL() << "the child did not finish";
    }
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) >= 100)
        GTEST_SKIP() << "no private read-only volume can be mounted here";
    EXPECT_EQ(WEXITSTATUS(status), kFileLockStateReadOnlyVolume);
}

}  // namespace
