#pragma once
// Disk Arbitration: the descriptions of mounted volumes, from the system's
// mount table. A disk is made for any item on a mounted volume; its
// description tells the volume's kind (the file-system type, a FUSE file
// system by its subtype: "ext4", "nfs4", "sshfs"), its mount point, and
// whether it is reached over the network.

#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFURL.h"

class DASession;
class DADisk;
using DASessionRef = DASession*;
using DADiskRef = DADisk*;

extern const CFStringRef kDADiskDescriptionVolumeKindKey;     // CFString
extern const CFStringRef kDADiskDescriptionVolumePathKey;     // CFURL of the mount point
extern const CFStringRef kDADiskDescriptionVolumeNetworkKey;  // CFBoolean
extern const CFStringRef kDADiskDescriptionMediaPathKey;      // CFString: the mount's source

class DASession : public NSObject {
public:
    static CFTypeID TypeID();
    CFTypeID typeID() const override;
    const char* className() const override { return "DASession"; }

protected:
    ~DASession() override = default;
};

class DADisk : public NSObject {
public:
    explicit DADisk(CFDictionaryRef description);
    static CFTypeID TypeID();
    CFTypeID typeID() const override;
    const char* className() const override { return "DADisk"; }
    CFDictionaryRef description() const { return fDescription; }

protected:
    ~DADisk() override;

private:
    CFDictionaryRef fDescription;
};

CFTypeID DASessionGetTypeID();
CFTypeID DADiskGetTypeID();
// A new (+1) session.
DASessionRef DASessionCreate(CFAllocatorRef allocator);
// The disk (+1) of the volume that holds the file URL's item; null when the
// item does not exist or its volume cannot be found.
DADiskRef DADiskCreateFromVolumePath(CFAllocatorRef allocator, DASessionRef session, CFURLRef path);
// The disk's description (+1).
CFDictionaryRef DADiskCopyDescription(DADiskRef disk);
