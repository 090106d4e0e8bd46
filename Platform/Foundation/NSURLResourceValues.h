#pragma once
// The resource values of file URLs: what the file system says about the item a
// URL names. The item itself is described, not what a symbolic link at the
// end of the path points to (a link to a folder is a link, not a folder).
//
// Values are read afresh on every call; nothing is cached, so removing a
// cached value has nothing to do.
//
// On this system the file resource identifier is the item's device and inode
// (an NSData of both), the volume identifier its device (an NSNumber), and a
// volume is a mount point. Finder information is the 32 bytes of the extended
// attribute "user.com.apple.FinderInfo" (big-endian, as the Finder writes
// them), or 32 zero bytes when the item has none.

#include "CoreFoundation/CFURL.h"
#include "Foundation/NSError.h"

extern NSString* const NSURLNameKey;                    // NSString
extern NSString* const NSURLLocalizedNameKey;           // NSString (the name)
extern NSString* const NSURLPathKey;                    // NSString
extern NSString* const NSURLIsRegularFileKey;           // NSNumber (bool)
extern NSString* const NSURLIsDirectoryKey;             // NSNumber (bool)
extern NSString* const NSURLIsSymbolicLinkKey;          // NSNumber (bool)
extern NSString* const NSURLIsVolumeKey;                // NSNumber (bool)
extern NSString* const NSURLIsHiddenKey;                // NSNumber (bool): the name starts with "."
extern NSString* const NSURLFileSizeKey;                // NSNumber (bytes); nil for a folder
extern NSString* const NSURLParentDirectoryURLKey;      // NSURL, links in it resolved; nil for the root folder
extern NSString* const NSURLFileResourceIdentifierKey;  // NSData (device and inode)
extern NSString* const NSURLVolumeIdentifierKey;        // NSNumber (device)
extern NSString* const NSURLVolumeURLKey;               // NSURL of the mount point
extern NSString* const NSURLVolumeNameKey;              // NSString
extern NSString* const NSURLTypeIdentifierKey;          // NSString (CoreServices/UTType.h)
extern NSString* const kNSURLFinderInfoKey;             // "_NSURLFinderInfoKey": NSData, 32 bytes

// How one item stands to another (NSFileManager's relationship).
enum NSURLRelationship : NSInteger {
    NSURLRelationshipContains = 0,
    NSURLRelationshipSame = 1,
    NSURLRelationshipOther = 2,
};

// Cocoa error codes of the readings.
enum : NSInteger {
    NSFileNoSuchFileError = 4,
    NSFileReadUnknownError = 256,
    NSFileReadNoPermissionError = 257,
    NSFileReadNoSuchFileError = 260,
    NSFileReadUnsupportedSchemeError = 262,
};

// The resource-value methods of NSURL; the receiver comes first.
namespace NSURLResourceValues {

// The value for the key (autoreleased, in *value; nil for a key this system
// does not know, or a value the item does not have). NO with an error (in the
// Cocoa domain, the POSIX error underneath) for a URL that is not a file URL
// or an item that cannot be read.
bool getResourceValue(const NSURL* self, id* value, NSString* key, NSError** error);
// The values for the keys that have one (autoreleased), or nil with the error.
NSDictionary* resourceValuesForKeys(const NSURL* self, const NSArray* keys, NSError** error);
void removeCachedResourceValueForKey(const NSURL* self, NSString* key);
void removeAllCachedResourceValues(const NSURL* self);

}  // namespace NSURLResourceValues
