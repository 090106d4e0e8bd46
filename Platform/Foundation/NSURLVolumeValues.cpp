#include "Foundation/NSURLVolumeValues.h"

#include "CoreFoundation/CFNumber.h"
#include "CoreServices/MountTable.h"

#include <cerrno>
#include <sys/statvfs.h>

NSString* const NSURLVolumeIsLocalKey = NSSTR("NSURLVolumeIsLocalKey");
NSString* const NSURLVolumeIsReadOnlyKey = NSSTR("NSURLVolumeIsReadOnlyKey");

namespace {

bool Fail(int posixError, NSError** error) {
    if (error)
        *error = NSError::errorWithDomain(NSPOSIXErrorDomain, posixError, nullptr);
    return false;
}

}  // namespace

namespace NSURLVolumeValues {

bool getResourceValue(const NSURL* self, id* value, NSString* key, NSError** error) {
    if (value)
        *value = nullptr;
    if (error)
        *error = nullptr;
    if (!value || !key || !self || !self->isFileURL())
        return Fail(EINVAL, error);
    const std::string path = _CFURLGetFileSystemPath(self);
    if (path.empty())
        return Fail(EINVAL, error);
    if (key->isEqualToString(NSURLVolumeIsLocalKey)) {
        mounts::MountEntry mount;
        errno = 0;
        if (!mounts::MountOfPath(path, &mount))
            return Fail(errno ? errno : ENOENT, error);
        *value = NSNumber::numberWithBool(!mounts::IsNetworkFileSystemType(mount.fileSystemType));
    } else if (key->isEqualToString(NSURLVolumeIsReadOnlyKey)) {
        struct statvfs volume;
        if (statvfs(path.c_str(), &volume) != 0)
            return Fail(errno, error);
        *value = NSNumber::numberWithBool(volume.f_flag & ST_RDONLY);
    }
    return true;
}

}  // namespace NSURLVolumeValues
