#pragma once
// CoreFoundation utilities the whole program shares: typed, null-tolerant
// dictionary accessors, property-list files, dictionaries and sets whose
// string keys ignore case (or do not), a few set utilities and the
// CoreFoundation string hash.
//
// Statuses: paramErr for missing or invalid arguments, coreFoundationUnknownErr
// for stream, URL and parse failures, memFullErr for memory. Nothing here
// raises.

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFPropertyList.h"
#include "CoreFoundation/CFSet.h"
#include "CoreFoundation/CFURL.h"
#include "CoreServices/Files.h"

// The CoreFoundation unknown-error status.

// ---------------------------------------------------------------------------
// Dictionary getters. Each takes a null dictionary or key and answers its
// default then; `found`, when given, says whether a value of the wanted type
// was there.

// The value when it is present and of that type, else null (not retained).
CFTypeRef CFDictionaryGetValueOfType(CFDictionaryRef dict, CFStringRef key, CFTypeID type);
bool CFDictionaryGetBoolean(CFDictionaryRef dict, CFStringRef key, bool defaultValue, bool* found = nullptr);
// A CFNumber that reads as an SInt32 without loss; otherwise the default.
SInt32 CFDictionaryGetSInt32(CFDictionaryRef dict, CFStringRef key, SInt32 defaultValue, bool* found = nullptr);
// A four-character string read as a four-char code; otherwise the default.
OSType CFDictionaryGetOSType(CFDictionaryRef dict, CFStringRef key, OSType defaultValue, bool* found = nullptr);
// A CFNumber as an SInt32, or a four-character string as a four-char code.
SInt32 CFDictionaryGetOSTypeOrSInt32(CFDictionaryRef dict, CFStringRef key, SInt32 defaultValue,
                                     bool* found = nullptr);
// The string (not retained), else the default.
CFStringRef CFDictionaryGetString(CFDictionaryRef dict, CFStringRef key, CFStringRef defaultValue = nullptr,
                                  bool* found = nullptr);
CFDataRef CFDictionaryGetData(CFDictionaryRef dict, CFStringRef key, bool* found = nullptr);
CFArrayRef CFDictionaryGetArray(CFDictionaryRef dict, CFStringRef key, bool* found = nullptr);

// ---------------------------------------------------------------------------
// Dictionary setters (nothing happens for a null dictionary or key).

void CFDictionarySetBoolean(CFMutableDictionaryRef dict, CFStringRef key, bool value);
// False for a null dictionary or key, or when the number cannot be made.
bool CFDictionarySetSInt32(CFMutableDictionaryRef dict, CFStringRef key, SInt32 value);
// The code as a four-character string; nothing when the string cannot be made.
void CFDictionarySetOSType(CFMutableDictionaryRef dict, CFStringRef key, OSType value);
// A four-character string when all four bytes are printable ASCII, else a number.
void CFDictionarySetOSTypeOrSInt32(CFMutableDictionaryRef dict, CFStringRef key, UInt32 value);

// ---------------------------------------------------------------------------
// Property-list files.

// The file's property list when it is a dictionary (+1, immutable); null with
// *err paramErr for a null URL or another kind of list, coreFoundationUnknownErr when the file cannot
// be read or parsed. *err is 0 on success.
CFDictionaryRef CFDictionaryCreateFromPropertyListURL(CFAllocatorRef allocator, CFURLRef url, OSStatus* err);
// The same for a file reference: paramErr for null, coreFoundationUnknownErr when no URL can be made.
CFDictionaryRef CFDictionaryCreateFromPropertyListFSRef(CFAllocatorRef allocator, const FSRef* file, OSStatus* err);
// The bundle's resource "<name>.plist": paramErr for a null bundle or name; null
// with *err unchanged when the bundle has no such resource.
CFDictionaryRef CFDictionaryCreateFromBundleResource(CFAllocatorRef allocator, CFBundleRef bundle, CFStringRef name,
                                                     OSStatus* err);
CFDictionaryRef CFDictionaryCreateFromMainBundleResource(CFAllocatorRef allocator, CFStringRef name, OSStatus* err);

// Writes the list over the file, in the XML (100) or binary (200) form. paramErr
// for a null list or URL or another form; coreFoundationUnknownErr when the file cannot be
// written. The file is replaced atomically: when writing fails, the old file
// is left as it was.
OSStatus CFPropertyListWriteToURL(CFPropertyListRef list, CFURLRef url, CFPropertyListFormat format);
// The same for a file reference; coreFoundationUnknownErr when no URL can be made.
OSStatus CFPropertyListWriteToFSRef(CFPropertyListRef list, const FSRef* file, CFPropertyListFormat format);
// Writes the list as the file `name` in the folder: paramErr for an empty name.
// An existing file of that name is replaced (atomically, as above); an
// existing folder of that name is deleted first, and a failure to delete it
// is the result.
OSStatus CFPropertyListWriteToURL(CFPropertyListRef list, const FSRef* parent, const HFSUniStr255* name,
                                  CFPropertyListFormat format);
// The same with the name as a string (paramErr for null).
OSStatus CFPropertyListWriteToURL(CFPropertyListRef list, const FSRef* parent, CFStringRef name,
                                  CFPropertyListFormat format);

// ---------------------------------------------------------------------------
// String keys that ignore case, or do not.

// The CF-type callbacks with a case-insensitive equality (CFStringCompare with
// kCFCompareCaseInsensitive for two strings, CFEqual otherwise) and a hash
// that agrees with it.
extern const CFDictionaryKeyCallBacks kCaseInsensitiveDictionaryKeyCallBacks;
extern const CFSetCallBacks kCaseInsensitiveSetCallBacks;
// The same with a plain CFStringCompare and the string hash of the characters as they are.
extern const CFSetCallBacks kCaseSensitiveSetCallBacks;

CFMutableDictionaryRef CFDictionaryCreateMutableCaseInsensitive(CFAllocatorRef allocator, CFIndex capacity,
                                                                const CFDictionaryValueCallBacks* valueCallBacks);
CFSetRef CFSetCreateCaseInsensitive(CFAllocatorRef allocator, const void** values, CFIndex count);
CFSetRef CFSetCreateCaseSensitive(CFAllocatorRef allocator, const void** values, CFIndex count);
CFMutableSetRef CFSetCreateMutableCaseInsensitive(CFAllocatorRef allocator, CFIndex capacity);
CFMutableSetRef CFSetCreateMutableCaseSensitive(CFAllocatorRef allocator, CFIndex capacity);

// Sets of an array's values (null for a null array): standard, case-insensitive
// or case-sensitive callbacks.
CFSetRef CFSetCreateFromArray(CFAllocatorRef allocator, CFArrayRef array);
CFSetRef CFSetCreateCaseInsensitiveFromArray(CFAllocatorRef allocator, CFArrayRef array);
CFSetRef CFSetCreateCaseSensitiveFromArray(CFAllocatorRef allocator, CFArrayRef array);
// A mutable set of CFNumbers (kCFNumberSInt32Type) with the standard callbacks.
CFMutableSetRef CFSetCreateMutableWithSInt32Values(CFAllocatorRef allocator, CFIndex count, const SInt32* values);
// The members of every CFSet in the array (other elements ignored); standard
// callbacks when case-sensitive, case-insensitive ones otherwise. Null for a
// null array.
CFSetRef CFSetCreateUnion(CFAllocatorRef allocator, bool caseSensitive, CFArrayRef sets);
// The string members that begin with the prefix, sorted (non-literal,
// localized comparison). The caller sets err to 0 first; it becomes paramErr for a
// null set or a null or empty prefix, coreFoundationUnknownErr when the array cannot be made, and
// null is answered then.
CFMutableArrayRef CFSetCreateArrayFromMembersWithPrefix(CFSetRef set, CFStringRef prefix, bool caseSensitive,
                                                        long& err);

// ---------------------------------------------------------------------------
// The CoreFoundation string hash: over the length and at most 24 units (all
// of a string of up to 23, else the first 8 and the last 16), 32-bit.

UInt32 CFStringHashCharacters(const UniChar* characters, CFIndex length);
// The hash of a string's characters as they are; 0 for null.
UInt32 CFStringHashValue(CFStringRef string);
// The hash of the characters case-folded as the case-insensitive comparison
// folds them, then upper-cased; equal strings under that comparison hash alike.
UInt32 CFStringHashValueIgnoringCase(CFStringRef string);
