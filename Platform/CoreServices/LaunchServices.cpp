/*
 * Answers one attribute of a file-system item, its content type: arguments are checked first, then
 * the attribute, then the reference becomes a path, and the type identifier made for that path
 * passes to the caller, who releases it.
 */
#include "CoreServices/LaunchServices.h"

#include "CoreServices/UTType.h"

const CFStringRef kLSItemContentType = CFSTR("LSItemContentType");

OSStatus LSCopyItemAttribute(const FSRef* item, LSRolesMask, CFStringRef attribute, CFTypeRef* value) {
    if (!item || !attribute || !value)
        return paramErr;
    *value = nullptr;
    if (!CFEqual(attribute, kLSItemContentType))
        return kLSAttributeNotFoundErr;
    std::string path = _FSRefGetPath(item);
    if (path.empty())
        return errFSBadFSRef;
    CFStringRef type = _UTTypeCreateIdentifierForItemAtPath(path);
    if (!type)
        return fnfErr;
    *value = type;
    return noErr;
}
