#pragma once
// The volume resource values of file URLs: whether the volume holding the
// item is local and whether it is mounted read-only (the resource values of
// Foundation/NSURLResourceValues.h do not carry these two).
//
// A volume is local unless its file system reaches another machine (NFS,
// SMB/CIFS, AFS, 9P, Ceph, sshfs and other network FUSE file systems; see
// CoreServices/MountTable.h). Links in the path are followed.

#include "Foundation/NSError.h"
#include "Foundation/NSURL.h"

extern NSString* const NSURLVolumeIsLocalKey;     // NSNumber (bool)
extern NSString* const NSURLVolumeIsReadOnlyKey;  // NSNumber (bool)

namespace NSURLVolumeValues {

// The value for one of the keys above (autoreleased, in *value; nil for any
// other key). NO with a POSIX-domain error when the URL is not a file URL or
// the item or its volume cannot be examined.
bool getResourceValue(const NSURL* self, id* value, NSString* key, NSError** error);

}  // namespace NSURLVolumeValues
