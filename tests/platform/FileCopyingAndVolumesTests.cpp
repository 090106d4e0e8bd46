/*
 * Tests copying on disk, the questions asked about the volume an item lies on, and what Launch
 * Services tells about names and items. The tests that need real files build them in a temporary
 * folder of their own, wrap the paths in URLs or file references, and compare the answers with the
 * file system. For volumes the expected values come from the mount table entry of that folder, so
 * the tests hold on whatever file system the machine uses. The parsing of mount lines and of
 * extensions is checked on fixed tables instead.
 */
#include "CoreFoundation/CFNumber.h"
#include "CoreServices/LaunchServicesItemInfo.h"
#include "CoreServices/MountTable.h"
#include "CoreServices/Volumes.h"
#include "DiskArbitration/DiskArbitration.h"
#include "Foundation/NSFileManagerCopying.h"
#include "Foundation/NSURLVolumeValues.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>
#include <fstream>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Owns a CFURL for the length of a scope, so a test that leaves early through an ASSERT still
// releases it.
class URLFor {
public:
    // The folder flag is passed as false for folders too, so the calls under test have to find out
    // from the disk what the item is. The text is ours from the Create call and can go once the
    // URL is made.
    explicit URLFor(const fs::path& path) {
        CFStringRef text = CFStringCreateWithUTF8(path.string());
        fURL = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, text, kCFURLPOSIXPathStyle, false);
        CFRelease(text);
    }
    ~URLFor() { CFRelease(fURL); }
    // Lends the URL without retaining it: what a caller gets is good only as long as this object
    // lives.
    operator CFURLRef() const { return fURL; }
    NSURL* get() const { return const_cast<NSURL*>(fURL); }

private:
    CFURLRef fURL;
};

// The question is asked before every item, a folder's items too; an item it
// answers false for is left out, a folder with all it holds, and the copy
// goes on and succeeds.
TEST(FileCopying, AnItemTheQuestionRefusesIsLeftOutAndTheCopyGoesOn) {
    auto folder = testsupport::MakeTemporaryFolder("copy asked");
    fs::create_directories(folder / "source/skipped");
    std::ofstream(folder / "source/keep.txt") << "k";
    std::ofstream(folder / "source/skipped/inside.txt") << "i";
    URLFor from(folder / "source"), to(folder / "copy");
    std::vector<std::string> asked;
    NSAutoreleasePool pool;
    NSError* error = nullptr;
    // The question gets the source and the destination; the name alone is enough here.
    // CFURLCopyLastPathComponent hands over a reference, hence the release inside the lambda.
    ASSERT_TRUE(_NSFileManagerCopyItemAtURL(from, to, &error, [&](const NSURL* source, const NSURL*) {
        auto name = CFURLCopyLastPathComponent(source);
        asked.push_back(CFStringGetUTF8(name));
        CFRelease(name);
        return asked.back() != "skipped";
    }));
    // The order in which a folder lists its items is up to the file system, so the names are
    // sorted before they are compared.
    std::sort(asked.begin(), asked.end());
    // The top folder itself is asked about. inside.txt is missing from the list because the
    // refused folder is not entered.
    EXPECT_EQ(asked, (std::vector<std::string>{"keep.txt", "skipped", "source"}));
    EXPECT_TRUE(fs::exists(folder / "copy/keep.txt"));
    EXPECT_FALSE(fs::exists(folder / "copy/skipped")) << "a refused folder is left out whole";
    fs::remove_all(folder);
}

TEST(FileCopying, LeavesNoHalfCopyBehind) {
    auto folder = testsupport::MakeTemporaryFolder("copy half");
    fs::create_directories(folder / "source/first");
    std::ofstream(folder / "source/first/a.txt") << "a";
    // A socket cannot be copied: the copy fails part way.
    int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = (folder / "source/zz.sock").string();
    // sun_path is an array of fixed size; the strict comparison leaves room for the closing zero
    // that strcpy writes.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    strcpy(address.sun_path, socketPath.c_str());
    // Binding is what creates the socket's entry in the source folder.
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    URLFor from(folder / "source"), to(folder / "copy");
    NSAutoreleasePool pool;
    NSError* error = nullptr;
    EXPECT_FALSE(_NSFileManagerCopyItemAtURL(from, to, &error));
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->domain()->isEqualToString(NSPOSIXErrorDomain));
    EXPECT_EQ(error->code(), ENOTSUP);
    // Whether first/a.txt was copied before the socket was met depends on the listing order;
    // either way nothing may remain at the destination.
    EXPECT_FALSE(fs::exists(folder / "copy"));
    close(sock);

    // Nor into itself.
    URLFor inside(folder / "source/first/again");
    // Closing the socket does not remove its entry, so a plain copy of this source would still end
    // in ENOTSUP. EINVAL shows that the refusal is for a destination inside the source.
    EXPECT_FALSE(_NSFileManagerCopyItemAtURL(from, inside, &error));
    EXPECT_EQ(error->code(), EINVAL);
    EXPECT_FALSE(fs::exists(folder / "source/first/again"));
}

TEST(FileCopying, KeepsTimesAndFIFOs) {
    auto folder = testsupport::MakeTemporaryFolder("copy times");
    std::ofstream(folder / "old.txt") << "old";
    // 400 days back, so a copy stamped with the present time cannot pass for one that kept the
    // time.
    const auto then = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
    fs::last_write_time(folder / "old.txt", then);
    ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0640), 0);
    URLFor file(folder / "old.txt"), fileCopy(folder / "old copy.txt"), pipe(folder / "pipe"),
        pipeCopy(folder / "pipe copy");
    ASSERT_TRUE(_NSFileManagerCopyItemAtURL(file, fileCopy, nullptr));
    EXPECT_EQ(fs::last_write_time(folder / "old copy.txt"), then);
    // Opening a pipe for reading waits for a writer, and there is none: a copy that tried to read
    // it would hang here.
    ASSERT_TRUE(_NSFileManagerCopyItemAtURL(pipe, pipeCopy, nullptr));  // made, never opened
    EXPECT_TRUE(fs::is_fifo(folder / "pipe copy"));
}

TEST(Volumes, TheTemporaryHomeIsOnALocalWritableVolume) {
    auto folder = testsupport::MakeTemporaryFolder("volume");
    mounts::MountEntry mount;
    ASSERT_TRUE(mounts::MountOfPath(folder.string(), &mount));
    // The mount point must be the beginning of the path, as "/" or "/tmp" is for "/tmp/x";
    // compare() gives 0 when that leading part is equal.
    EXPECT_EQ(folder.string().compare(0, mount.mountPoint.size(), mount.mountPoint), 0);
    EXPECT_FALSE(mount.fileSystemType.empty());

    URLFor url(folder);
    NSAutoreleasePool pool;
    id value = nullptr;
    ASSERT_TRUE(NSURLVolumeValues::getResourceValue(url.get(), &value, NSURLVolumeIsLocalKey, nullptr));
    EXPECT_TRUE(NSDynamicCast<NSNumber>(value)->boolValue());
    ASSERT_TRUE(NSURLVolumeValues::getResourceValue(url.get(), &value, NSURLVolumeIsReadOnlyKey, nullptr));
    EXPECT_FALSE(NSDynamicCast<NSNumber>(value)->boolValue());
    // An unknown key is no error: the call succeeds with a null value. The value still held the
    // number of the question before, so null shows that it was written.
    ASSERT_TRUE(NSURLVolumeValues::getResourceValue(url.get(), &value, NSSTR("NSURLOtherKey"), nullptr));
    EXPECT_EQ(value, nullptr);
    URLFor missing(folder / "missing");
    NSError* error = nullptr;
    // A missing item does fail, and the POSIX code tells why.
    EXPECT_FALSE(NSURLVolumeValues::getResourceValue(missing.get(), &value, NSURLVolumeIsReadOnlyKey, &error));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->code(), ENOENT);

    // Nor is the process file system a network volume.
    URLFor proc(fs::path("/proc/self/status"));
    ASSERT_TRUE(NSURLVolumeValues::getResourceValue(proc.get(), &value, NSURLVolumeIsLocalKey, nullptr));
    EXPECT_TRUE(NSDynamicCast<NSNumber>(value)->boolValue());
}

TEST(Volumes, NetworkFileSystemsAreNamed) {
    // The word fuse alone decides nothing: fuse.sshfs is a network type, while fuseblk and
    // fuse.ntfs-3g are local.
    for (const char* network : {"nfs", "nfs4", "cifs", "smb3", "fuse.sshfs", "9p"})
        EXPECT_TRUE(mounts::IsNetworkFileSystemType(network)) << network;
    for (const char* local : {"ext4", "xfs", "btrfs", "tmpfs", "fuseblk", "fuse.ntfs-3g", "proc"})
        EXPECT_FALSE(mounts::IsNetworkFileSystemType(local)) << local;
    // The kind drops a leading "fuse."; other types are their own kind.
    EXPECT_EQ(mounts::VolumeKindOfType("fuse.strongfuse"), "strongfuse");
    EXPECT_EQ(mounts::VolumeKindOfType("ext4"), "ext4");
}

// Lines of the mount table: escapes of three octal digits are undone, other
// backslashes stay; lines short of a field are refused.
TEST(Volumes, MountTableLines) {
    struct Case {
        const char* line;
        bool reads;
        const char* mountPoint;
        const char* type;
        const char* source;
    };
    // The fifth field is the mount point; type and source follow the lone dash, after zero or more
    // optional fields. \040 is octal for 32, a space, and \377 is the byte 0xff, but \09x and \8
    // stay since 9 and 8 are no octal digits. The refused lines lack a source, have device numbers
    // that are not digits, lack the dash, or are empty.
    const Case cases[] = {
        {"22 1 253:1 / / rw,relatime shared:1 - ext4 /dev/vda1 rw", true, "/", "ext4", "/dev/vda1"},
        {"36 22 0:32 / /home/u/My\\040Files rw - fuse.sshfs u@h:/x rw", true, "/home/u/My Files", "fuse.sshfs", "u@h:/x"},
        {"36 22 0:32 / /a\\09x\\8 rw - tmpfs b\\377 rw", true, "/a\\09x\\8", "tmpfs", "b\xff"},
        {"41 22 0:46 /sub /tmp/bind rw master:3 propagate_from:2 - tmpfs tmpfs rw", true, "/tmp/bind", "tmpfs", "tmpfs"},
        {"1 2 3:4 / /x rw - ext4", false, "", "", ""},
        {"1 2 a:b / /y rw - xfs /dev/sda", false, "", "", ""},
        {"1 2 3:4 / /z rw optional", false, "", "", ""},
        {"", false, "", "", ""},
    };
    for (const Case& c : cases) {
        mounts::MountInfoLine line;
        // A mark set beforehand: a refused line must leave the caller's entry as it was.
        line.entry.mountPoint = "unchanged";
        ASSERT_EQ(mounts::ParseMountInfoLine(c.line, &line), c.reads) << c.line;
        if (!c.reads) {
            EXPECT_EQ(line.entry.mountPoint, "unchanged") << c.line;
            continue;
        }
        EXPECT_EQ(line.entry.mountPoint, c.mountPoint) << c.line;
        EXPECT_EQ(line.entry.fileSystemType, c.type) << c.line;
        EXPECT_EQ(line.entry.source, c.source) << c.line;
    }
}

TEST(Volumes, DiskDescriptionsAndVolumeNumbers) {
    auto folder = testsupport::MakeTemporaryFolder("disks");
    mounts::MountEntry mount;
    ASSERT_TRUE(mounts::MountOfPath(folder.string(), &mount));
    URLFor url(folder);
    DASessionRef session = DASessionCreate(kCFAllocatorDefault);
    DADiskRef disk = DADiskCreateFromVolumePath(kCFAllocatorDefault, session, url);
    ASSERT_NE(disk, nullptr);
    // The dictionary is ours to release, but the values taken from it are borrowed, so it is
    // released only after the last of them has been compared.
    CFDictionaryRef description = DADiskCopyDescription(disk);
    auto kind = static_cast<CFStringRef>(CFDictionaryGetValue(description, kDADiskDescriptionVolumeKindKey));
    EXPECT_EQ(CFStringGetUTF8(kind), mounts::VolumeKindOfType(mount.fileSystemType));
    // The two CF booleans are single objects, so comparing pointers is enough.
    EXPECT_EQ(CFDictionaryGetValue(description, kDADiskDescriptionVolumeNetworkKey), kCFBooleanFalse);
    auto volume = static_cast<CFURLRef>(CFDictionaryGetValue(description, kDADiskDescriptionVolumePathKey));
    EXPECT_EQ(_CFURLGetFileSystemPath(volume), mount.mountPoint);
    CFRelease(description);
    CFRelease(disk);
    URLFor missing(folder / "missing");
    EXPECT_EQ(DADiskCreateFromVolumePath(kCFAllocatorDefault, session, missing), nullptr);
    CFRelease(session);

    // The volume number of catalog information finds the volume's root.
    FSRef item, root;
    FSCatalogInfo info;
    ASSERT_EQ(_FSPathMakeRef(folder.string(), 0, &item, nullptr), noErr);
    ASSERT_EQ(FSGetCatalogInfo(&item, kFSCatInfoVolume, &info, nullptr, nullptr, nullptr), noErr);
    FSVolumeRefNum actual = 0;
    HFSUniStr255 name;
    // With an index of 0 the volume is looked up by its number, here the one the catalog
    // information gave for the folder.
    ASSERT_EQ(FSGetVolumeInfo(info.volume, 0, &actual, kFSVolInfoNone, nullptr, &name, &root), noErr);
    EXPECT_EQ(actual, info.volume);
    EXPECT_EQ(_FSRefGetPath(&root), mount.mountPoint);
    // A number that belongs to no volume gives nsvErr, not the first or the default volume.
    EXPECT_EQ(FSGetVolumeInfo(12345, 0, nullptr, kFSVolInfoNone, nullptr, nullptr, &root), nsvErr);
    ASSERT_EQ(FSGetVolumeInfo(0, 1, &actual, kFSVolInfoNone, nullptr, nullptr, &root), noErr);  // the first volume
    // The same lookup by index, but asking for information with nowhere to put it.
    EXPECT_EQ(FSGetVolumeInfo(0, 1, &actual, 1, nullptr, nullptr, &root), paramErr);
}

TEST(LaunchServicesItemInfo, ExtensionsAndPackages) {
    struct Case {
        std::u16string name;
        // The start counts UTF-16 units up to just after the last dot: 6 in notes.txt, 4 in a.b.c.
        // A leading dot counts as well, so .profile starts at 1, while a name that ends in its dot
        // has no extension.
        UniCharCount start;
    } cases[] = {
        {u"notes.txt", 6}, {u".profile", 1}, {u"a.b.c", 4}, {u"name.", kLSInvalidExtensionIndex},
        {u"plain", kLSInvalidExtensionIndex}, {u"", kLSInvalidExtensionIndex},
    };
    for (const auto& c : cases) {
        UniCharCount start = 0;
        ASSERT_EQ(LSGetExtensionInfo(c.name.size(), reinterpret_cast<const UniChar*>(c.name.data()), &start), noErr);
        EXPECT_EQ(start, c.start);
    }
    EXPECT_EQ(LSGetExtensionInfo(1, nullptr, nullptr), paramErr);

    auto folder = testsupport::MakeTemporaryFolder("ls info");
    fs::create_directories(folder / "Editor.app/Contents");
    fs::create_directories(folder / "Plain folder.d");
    std::ofstream(folder / ".hidden.txt") << "x";
    // Flags listed under set must all be there and those under clear must all be absent; others
    // are not judged. Editor.app is a folder on disk, yet as a package it is not reported as a
    // container.
    struct Item {
        const char* name;
        LSItemInfoFlags set;
        LSItemInfoFlags clear;
        const char* extension;
    } items[] = {
        {"Editor.app", kLSItemInfoIsPackage | kLSItemInfoIsApplication, kLSItemInfoIsContainer, "app"},
        {"Plain folder.d", kLSItemInfoIsContainer, kLSItemInfoIsPackage, "d"},
        {".hidden.txt", kLSItemInfoIsPlainFile | kLSItemInfoIsInvisible, kLSItemInfoIsContainer, "txt"},
    };
    for (const auto& item : items) {
        FSRef ref;
        ASSERT_EQ(_FSPathMakeRef((folder / item.name).string(), 0, &ref, nullptr), noErr);
        LSItemInfoRecord info;
        ASSERT_EQ(LSCopyItemInfoForRef(&ref, kLSRequestAllInfo, &info), noErr);
        EXPECT_EQ(info.flags & item.set, item.set) << item.name;
        EXPECT_EQ(info.flags & item.clear, 0u) << item.name;
        ASSERT_NE(info.extension, nullptr) << item.name;
        EXPECT_EQ(CFStringGetUTF8(info.extension), item.extension);
        // The record hands over a reference to the extension, so it is released in each round.
        CFRelease(info.extension);
    }
}

}  // namespace
