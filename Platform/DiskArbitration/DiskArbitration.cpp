/*
 * Makes disk objects whose description dictionary is filled once, from the mount table entry of
 * the volume that holds a path. The session has no fields of its own and is only tested for null.
 * Sessions, disks and descriptions are handed out with a reference that the caller must release.
 */
#include "DiskArbitration/DiskArbitration.h"

#include "CoreFoundation/CFNumber.h"
#include "CoreServices/MountTable.h"

const CFStringRef kDADiskDescriptionVolumeKindKey = CFSTR("DAVolumeKind");
const CFStringRef kDADiskDescriptionVolumePathKey = CFSTR("DAVolumePath");
const CFStringRef kDADiskDescriptionVolumeNetworkKey = CFSTR("DAVolumeNetwork");
const CFStringRef kDADiskDescriptionMediaPathKey = CFSTR("DAMediaPath");

CFTypeID DASession::TypeID() {
    // The static makes the registration happen once, on the first call, even when several threads
    // arrive together.
    static const CFTypeID typeID = _CFRegisterTypeID("DASession");
    return typeID;
}
CFTypeID DASession::typeID() const { return TypeID(); }

CFTypeID DADisk::TypeID() {
    static const CFTypeID typeID = _CFRegisterTypeID("DADisk");
    return typeID;
}
CFTypeID DADisk::typeID() const { return TypeID(); }

// The disk takes its own reference, so the creator must still release the one it holds.
DADisk::DADisk(CFDictionaryRef description) : fDescription(description) { CFRetain(fDescription); }
DADisk::~DADisk() { CFRelease(fDescription); }

CFTypeID DASessionGetTypeID() { return DASession::TypeID(); }
CFTypeID DADiskGetTypeID() { return DADisk::TypeID(); }

DASessionRef DASessionCreate(CFAllocatorRef) { return new DASession(); }

DADiskRef DADiskCreateFromVolumePath(CFAllocatorRef, DASessionRef session, CFURLRef path) {
    if (!session || !path)
        return nullptr;
    std::string itemPath = _CFURLGetFileSystemPath(path);
    mounts::MountEntry mount;
    if (itemPath.empty() || !mounts::MountOfPath(itemPath, &mount))
        return nullptr;
    CFStringRef kind = CFStringCreateWithUTF8(mounts::VolumeKindOfType(mount.fileSystemType));
    CFStringRef mountPoint = CFStringCreateWithUTF8(mount.mountPoint);
    CFURLRef volume = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, mountPoint, kCFURLPOSIXPathStyle, true);
    CFStringRef source = CFStringCreateWithUTF8(mount.source);
    CFBooleanRef network = mounts::IsNetworkFileSystemType(mount.fileSystemType) ? kCFBooleanTrue : kCFBooleanFalse;
    const void* keys[] = {kDADiskDescriptionVolumeKindKey, kDADiskDescriptionVolumePathKey,
                          kDADiskDescriptionVolumeNetworkKey, kDADiskDescriptionMediaPathKey};
    const void* values[] = {kind, volume, network, source};
    // A volume URL that could not be made would put a null among the values. A count of zero then
    // skips the dictionary, and the function returns null after its releases.
    CFIndex count = volume ? 4 : 0;
    CFDictionaryRef description = nullptr;
    if (count)
        description = CFDictionaryCreate(kCFAllocatorDefault, keys, values, count, &kCFTypeDictionaryKeyCallBacks,
                                         &kCFTypeDictionaryValueCallBacks);
    // The dictionary retains its values through the type callbacks, so the local references go
    // whether or not it was made. The network value is a shared constant and was not created here.
    CFRelease(kind);
    CFRelease(mountPoint);
    CFRelease(source);
    if (volume)
        CFRelease(volume);
    if (!description)
        return nullptr;
    auto* disk = new DADisk(description);
    CFRelease(description);
    return disk;
}

CFDictionaryRef DADiskCopyDescription(DADiskRef disk) {
    if (!disk)
        return nullptr;
    // The caller gets the same dictionary with one more reference, not a duplicate, so it may
    // outlive the disk.
    CFRetain(disk->description());
    return disk->description();
}
