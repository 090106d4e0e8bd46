#pragma once
// Extended attributes of files, and the rule that decides whether they may be
// written to a file at all.
//
// Attribute names are the program's own ("com.orvane:ZendrelStateData"); on
// this system they live in the user namespace, so the file system stores
// "user.com.orvane:ZendrelStateData". An attribute that exists with no bytes
// reads as empty data.
//
// Statuses: paramErr for a missing argument, coreFoundationUnknownErr when the path, the name or the
// data cannot be made, memFullErr when memory runs out, errno + kPOSIXErrorStatusBase for a
// failing call (a missing attribute: ENODATA + kPOSIXErrorStatusBase). Nothing here throws.
//
// Writing is governed by the preference "WriteExtendedAttributes": "Always",
// "Never", or anything else (or nothing) for the smart rule: write where the
// volume supports attributes natively, or where the file already carries
// some. The preference is read again for every decision.

#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"
#include "CoreServices/Files.h"

class NSError;
class NSFileManager;

// The attribute's value (+1), or null with *err set.
CFDataRef CFURLCopyExtendedAttribute(CFURLRef file, bool followSymlinks, CFStringRef name, OSStatus* err);
// Sets or replaces the attribute (links followed).
OSStatus CFURLSetExtendedAttribute(CFURLRef file, CFStringRef name, CFDataRef value);
// The text in the encoding, without a terminating zero, as the value.
OSStatus CFURLSetExtendedAttributeString(CFURLRef file, CFStringRef name, CFStringRef text,
                                         CFStringEncoding encoding);
OSStatus CFURLRemoveExtendedAttribute(CFURLRef file, CFStringRef name);

// The category of NSFileManager on attributes; the receiver comes first and
// any manager will do. Failures set *error (autoreleased, when asked for) to
// an error of the OS-status domain whose code is the status.
namespace NSFileManagerExtendedAttributes {
NSData* extendedAttributeWithName(NSFileManager* self, NSString* name, NSURL* url, bool followSymLinks,
                                  NSError** error);
bool setExtendedAttributeWithName(NSFileManager* self, NSString* name, NSURL* url, NSData* data, NSError** error);
// The text stored as UTF-8.
bool setExtendedAttributeWithName(NSFileManager* self, NSString* name, NSURL* url, NSString* string,
                                  NSError** error);
bool removeExtendedAttributeWithName(NSFileManager* self, NSString* name, NSURL* url, NSError** error);
}  // namespace NSFileManagerExtendedAttributes

// The writing modes of the preference.
enum class ExtendedAttributeWritingMode {
    kSmart,
    kAlways,
    kNever,
};

// The mode a stored value of "WriteExtendedAttributes" stands for.
ExtendedAttributeWritingMode ExtendedAttributeWritingModeForValue(CFTypeRef value);
// The mode the preference gives now.
ExtendedAttributeWritingMode GetExtendedAttributeWritingMode();

// The decisions: for an existing file; for a file that may not exist yet (the
// volume of the folder that would hold it decides); for a new file on the
// volume. The mode forms take the mode instead of reading the preference.
bool ShouldWriteExtendedAttributes(const FSRef* file);
bool URLShouldWriteExtendedAttributes(CFURLRef file);
bool ShouldWriteExtendedAttributesOnVolume(SInt16 volumeRefNum);
bool ShouldWriteExtendedAttributes(ExtendedAttributeWritingMode mode, const FSRef* file);
bool URLShouldWriteExtendedAttributes(ExtendedAttributeWritingMode mode, CFURLRef file);
bool ShouldWriteExtendedAttributesOnVolume(ExtendedAttributeWritingMode mode, SInt16 volumeRefNum);

// Whether the item's volume keeps attributes of the user namespace itself:
// asked of the file system once per volume (by reading an attribute that is
// not there: "no such attribute" means yes, "not supported" no) and remembered.
bool FSRefVolumeSupportsExtendedAttributes(const FSRef* anyItemOnTheVolume);
// Whether the item (not what a link points to) carries an attribute of the
// user namespace.
bool FSRefHasExtendedAttributes(const FSRef* item);
