#pragma once
// Small functions over CoreFoundation URLs: host-and-port keys, unescaped
// paths, names in folders, display names, comparison and identity of file
// URLs, existence tests.

#include "CoreFoundation/CFURL.h"

struct FSRef;

// The URL's scheme equals scheme without regard to case; false without a scheme.
bool CFURLHasScheme(CFURLRef url, CFStringRef scheme);
// The URL's port, or defaultPort when it has none.
SInt32 CFURLGetPortNumberWithDefault(CFURLRef url, SInt32 defaultPort);
// New "host" (no port, or port 0) or "host:port"; null with coreFoundationUnknownErr in *err
// when the URL has no host.
CFStringRef CFURLCopyHostAndPortKey(CFAllocatorRef allocator, CFURLRef url, OSStatus* err);
// New: the strict path with every escape decoded; null without a path.
CFStringRef CFURLCreateUnescapedPath(CFAllocatorRef allocator, CFURLRef url);
// New absolute URL for the item name inside folder; a "/" in the name (as
// people see names) is stored as ":". Null for a null folder or name, and for
// a name that is no single item of the folder: empty, ".", ".." or with NUL.
CFURLRef CFURLCreateForNameInFolder(CFAllocatorRef allocator, CFURLRef folder, CFStringRef name, bool isDirectory);
// New: the last path component with every ":" shown as "/".
CFStringRef CFURLCopyDisplayLastPathComponent(CFURLRef url);
// malloc'd bytes of the URL in the encoding (white space escaped), ending in
// 0; null for a null URL or without memory. The caller frees it.
char* CFURLAllocateBufferAndCopyToCString(CFURLRef url, CFStringEncoding encoding);
// Both made absolute (equal when either cannot be); file URLs compare their
// paths, other URLs their strings.
CFComparisonResult CFURLCompareURLs(CFURLRef url1, CFURLRef url2);
// Two file URLs name the same item (by its identifier: two paths of one file
// match); other URLs have equal absolute strings.
bool CFURLsReferToSameItem(CFURLRef url1, CFURLRef url2);
// What CFURLsReferToSameItem compares (+1): the file's resource identifier,
// or the absolute URL's string; null for a null URL. Equal identities refer
// to the same item.
CFTypeRef CopyURLItemIdentity(CFURLRef url);
// A file URL of an existing item: with out, the item's reference is copied
// there; without, the path (at most 1024 bytes) exists.
bool CFURLIsExistingFile(CFURLRef url, FSRef* out);
