#pragma once
// File names: names that do not collide, temporary names, legal names, and
// extensions.
//
// A name has an extension only when its last dot has at least one character
// before it and one after it: "notes.txt" has "txt", ".profile" has none.
// Extensions compare without regard to case.
//
// Statuses: paramErr for a bad argument, coreFoundationUnknownErr when a string cannot be made, the
// File Manager's status otherwise.

#include "CoreFoundation/CFString.h"
#include "CoreServices/Files.h"

// The longest base kept when a name is numbered ("report" of "report.txt").
constexpr CFIndex kMaxUniqueNameBaseLength = 245;

// A name that no item of the folder has: the name itself when it is free,
// else "base-1.ext", "base-2.ext", ... ("base-1" without an extension), the
// base cut to 245 characters, and further when the whole would pass 255
// characters or the file system's 255 bytes (UTF-8): only the base gives way,
// never by half a character; errFSNameTooLong when even no base would fit.
// paramErr when `name` and `outName` are the same record; dirNFErr for a folder that
// is not valid; a name that is not one item's name ("", ".", "..", holding
// "/") gives bdNamErr.
OSStatus MakeUniqueFileNameInFolder(const FSRef* folder, const HFSUniStr255* name, HFSUniStr255* outName);
// The same for a string (+1), or null with *err set: paramErr for a null name.
CFStringRef CFStringCreateUniqueFileNameInFolder(CFAllocatorRef allocator, const FSRef* folder, CFStringRef name,
                                                 OSStatus* err);

// "<bundle identifier>-<fresh UUID>[.<the given name's extension>]"; coreFoundationUnknownErr
// without a bundle identifier.
OSStatus MakeTemporaryFileName(const HFSUniStr255* givenName, HFSUniStr255* outName);

// The UTF-8 text as a name (zeroed first); coreFoundationUnknownErr when it is not UTF-8, paramErr
// when it is longer than 255 characters.
OSStatus HFSNameFromCString(const char* utf8, HFSUniStr255* outName);

// Turns every character 0-31, "/" and ":" into "-", and the names "." and
// ".." into "-" and "--", in place; answers the name.
HFSUniStr255* HFSNameLegalize(HFSUniStr255* name);

// The category of NSString on legal names.
namespace NSStringFileNames {
// Every control character, ":" and "/" becomes "-" ("." and ".." become "-"
// and "--"); the result is cut to 255 characters. nil gives nil.
NSString* stringByLegalizingFileName(NSString* name);
}  // namespace NSStringFileNames

// An owned copy of stringByLegalizingFileName (null for null).
CFStringRef CFStringCreateLegalFileName(CFStringRef name);

// The name without its extension and dot, cut to 245 characters (+1).
CFStringRef CFStringCreateBaseNameFromHFSName(const HFSUniStr255* name, OSStatus* err);
// The extension (+1), or null when the name has none.
CFStringRef CFStringCreateExtensionFromHFSName(const HFSUniStr255* name);

// Whether the name has an extension and it is the given one (case ignored);
// false for an empty name or extension.
bool HFSNameHasExtension(const HFSUniStr255* name, const HFSUniStr255* extension);
bool HFSNameHasExtensionCFString(const HFSUniStr255* name, CFStringRef extension);
bool CFStringNameHasExtension(CFStringRef name, CFStringRef extension);

// The extensions of compressed files: "gz", "gzip", "bz2".
bool CFStringHasCompressedExtension(CFStringRef name);
// The name without a compressed extension (+1); the name itself otherwise.
CFStringRef CFStringCopyDeletingCompressedExtension(CFStringRef name);

// Ours: whether the text can be one item's name in a folder: not empty, not
// "." or "..", without "/" or NUL.
bool IsSingleFileName(CFStringRef name);
bool IsSingleFileName(const HFSUniStr255* name);
