#pragma once
// Launch Services: what it knows of an item. Only the content type is
// answered here; other attributes report kLSAttributeNotFoundErr.

#include "CoreFoundation/CFString.h"
#include "CoreServices/Files.h"

using LSRolesMask = UInt32;
enum : LSRolesMask {
    kLSRolesNone = 0x00000001,
    kLSRolesViewer = 0x00000002,
    kLSRolesEditor = 0x00000004,
    kLSRolesShell = 0x00000008,
    kLSRolesAll = 0xFFFFFFFF,
};

enum : OSStatus {
    kLSAttributeNotFoundErr = -10662,
    kLSUnknownErr = -10810,
    kLSApplicationNotFoundErr = -10814,
};

// The item's uniform type identifier (a CFString), as
// CoreServices/UTType.h's _UTTypeCreateIdentifierForItemAtPath gives it.
extern const CFStringRef kLSItemContentType;  // "LSItemContentType"

// The attribute of the item (+1 in *value). errFSBadFSRef for a reference
// that is no longer valid, paramErr for null arguments.
OSStatus LSCopyItemAttribute(const FSRef* item, LSRolesMask roles, CFStringRef attribute, CFTypeRef* value);
