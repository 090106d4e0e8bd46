#pragma once
// Saving new contents into one entry of a zip archive. A new archive is
// written beside the old one (a private "name.ziptemp-XXXXXX" file in the
// same folder): every other entry is copied as it is stored (compressed
// bytes, local and central extra fields, comments, dates and attributes, in
// the same order), the saved entry is deflated, or stored when it is
// "mimetype" (which an EPUB reader expects uncompressed). The new archive
// takes the old one's permissions and is renamed over it in one step. On
// any failure the new file is removed and the old archive is left as it
// was, byte for byte.
//
// The entry is found by its exact stored path; an archive without it is
// refused (fnfErr), as is a path that could name something outside the
// archive ("../", absolute). Saves are serialised process-wide. Nothing
// throws; any thread.

#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"

// Statuses of saving into an archive (a zip library error is added to the base).
enum : OSStatus {
    kZipSaveErrorBase = 12600,          // plus the zip library's error number (negated)
    kZipSaveCannotReplaceErr = 12650,   // the new archive could not be put in place of the old
};

// archive: the archive's file URL; entryPath as stored ("OEBPS/a.html").
OSStatus SaveDataToZipEntry(CFURLRef archive, CFStringRef entryPath, CFDataRef contents);
// The same for a member URL ("x-zendrel-zipfile:...").
OSStatus SaveDataToZipMemberURL(CFURLRef member, CFDataRef contents);
