#pragma once
// The File Manager's volumes: the mounted file systems, each known by the
// volume reference number that catalog information gives its items
// (FSCatalogInfo.volume).

#include "CoreServices/Files.h"

using ItemCount = unsigned long;
using FSVolumeInfoBitmap = UInt32;
enum : FSVolumeInfoBitmap {
    kFSVolInfoNone = 0,
};
enum : FSVolumeRefNum {
    kFSInvalidVolumeRefNum = 0,
};
struct FSVolumeInfo;

// The volume of that reference number (volumeIndex 0), or the volumeIndex-th
// mounted volume (from 1; the volume number is then ignored): its number,
// its name (the mount point's last component, "/" for the root) and its root
// folder. Volume information records are not kept here: whichInfo must be
// kFSVolInfoNone (paramErr otherwise). nsvErr when there is no such volume.
OSErr FSGetVolumeInfo(FSVolumeRefNum volume, ItemCount volumeIndex, FSVolumeRefNum* actualVolume,
                      FSVolumeInfoBitmap whichInfo, FSVolumeInfo* info, HFSUniStr255* volumeName,
                      FSRef* rootDirectory);
