/*
 * Answers volume queries by reading the mount table afresh on each call, keeping one volume per
 * device and picking one by index or by reference number. Nothing is cached, so an index stays
 * meaningful only while the mounts do not change.
 */
#include "CoreServices/Volumes.h"

#include "CoreServices/MountTable.h"

#include <set>
#include <sys/stat.h>

namespace {

struct Volume {
    FSVolumeRefNum number = kFSInvalidVolumeRefNum;
    FSRef root{};
};

// The volumes in the mount table's order, one per device.
std::vector<Volume> MountedVolumes() {
    std::vector<Volume> volumes;
    std::set<dev_t> seen;
    for (const mounts::MountEntry& mount : mounts::AllMounts()) {
        struct stat info;
        // A further mount of a device already seen, such as a bind mount, is skipped, and so is a
        // mount point that stat cannot reach.
        if (stat(mount.mountPoint.c_str(), &info) != 0 || !seen.insert(info.st_dev).second)
            continue;
        Volume volume;
        FSCatalogInfo catalog;
        if (_FSPathMakeRef(mount.mountPoint, kFSPathMakeRefDefaultOptions, &volume.root, nullptr) != noErr ||
            FSGetCatalogInfo(&volume.root, kFSCatInfoVolume, &catalog, nullptr, nullptr, nullptr) != noErr)
            continue;
        volume.number = catalog.volume;
        volumes.push_back(volume);
    }
    return volumes;
}

}  // namespace

OSErr FSGetVolumeInfo(FSVolumeRefNum volume, ItemCount volumeIndex, FSVolumeRefNum* actualVolume,
                      FSVolumeInfoBitmap whichInfo, FSVolumeInfo* info, HFSUniStr255* volumeName,
                      FSRef* rootDirectory) {
    if (whichInfo != kFSVolInfoNone || info)
        return paramErr;
    std::vector<Volume> volumes = MountedVolumes();
    const Volume* found = nullptr;
    if (volumeIndex > 0) {
        // Index 1 is element 0. An index past the end leaves found null, so a caller can count up
        // from 1 until nsvErr.
        if (volumeIndex <= volumes.size())
            found = &volumes[volumeIndex - 1];
    } else {
        for (const Volume& candidate : volumes)
            if (candidate.number == volume)
                found = &candidate;
    }
    if (!found)
        return nsvErr;
    if (actualVolume)
        *actualVolume = found->number;
    if (rootDirectory)
        *rootDirectory = found->root;
    if (volumeName)
        FSGetCatalogInfo(&found->root, kFSCatInfoNone, nullptr, volumeName, nullptr, nullptr);
    return noErr;
}
