#pragma once
// The program's extensions to NSURL: conversion to and from FSRef, questions
// about the item a URL names (folder, link, volume root, backup file,
// source-control folder, Finder file, project), comparison with other URLs,
// ancestry, and common ancestors.
//
// The receiver comes first (`self`); a nil receiver answers nil, 0 or NO, as
// a message to nil does. URLs answered are autoreleased.
//
// Paths compare case-sensitively, as the file systems here do. Items are
// identified by device and inode (Foundation/NSURLResourceValues.h).

#include "CoreFoundation/CFURL.h"
#include "Foundation/NSError.h"
#include "Foundation/NSURLResourceValues.h"

struct FSRef;
class NSArray;
class NSFont;

// The extended attribute that marks a backup file the program made (stored
// under the "user." namespace: "user.com.orvane.ZendrelBackupData").
extern const char* const kBackupMarkerAttributeName;  // "com.orvane.ZendrelBackupData"

namespace NSURLExtensions {

// --- File references ------------------------------------------------------
// A file URL of the reference's path; nil when the path cannot be made.
NSURL* initWithFSRef(const FSRef* ref);  // +1
NSURL* URLFromFSRef(const FSRef* ref);
// Only for file URLs: the reference of the item (a link itself, not its target).
bool getFSRef(const NSURL* self, FSRef* outRef);
// With an out reference as getFSRef; without one: a file URL whose path
// exists (links followed).
bool isValidFileURL(const NSURL* self, FSRef* outRef);

// --- The item ---------------------------------------------------------------
bool isDirectory(const NSURL* self);
bool isSymlink(const NSURL* self);    // NO when it cannot be read
bool isVolumeRoot(const NSURL* self); // NO when it cannot be read
bool isRegularFile(const NSURL* self);  // YES when it cannot be read
bool getUncachedResourceValue(const NSURL* self, id* value, NSString* key, NSError** error);
// The type and creator of the Finder information (both 0 first); NO when
// the information cannot be read.
bool getFileType(const NSURL* self, OSType* type, OSType* creator);
NSString* leafName(const NSURL* self);
NSString* displayName(const NSURL* self);
NSString* volumeName(const NSURL* self);
// The parent folder; for an item that does not exist, the URL without its
// last component; nil for an existing item whose parent cannot be read.
NSURL* parentURL(const NSURL* self);

// --- Comparison ---------------------------------------------------------------
// NSOrderedAscending for nil; else the absolute strings compared.
NSComparisonResult compareToURL(const NSURL* self, const NSURL* other);
// File URLs: the same item (by identifier), else the same absolute path;
// other URLs: the same absolute string.
bool isEqualToURL(const NSURL* self, const NSURL* other);
// How the receiver stands to the other item: it contains it (a file stands
// for its folder), is it, or other. NO when an identifier cannot be read.
bool getRelationship(const NSURL* self, NSURLRelationship* outRelationship, const NSURL* other, NSError** error);
// The receiver contains the other item or is it.
bool isDirectAncestorOfURL(const NSURL* self, const NSURL* other);
// By path: the receiver's components (all for a folder, all but the last for
// a file) begin the other's; *pedigreeLength counts the components compared.
bool isDirectAncestorOfURL(const NSURL* self, const NSURL* other, NSUInteger* pedigreeLength);
// A link followed to the end of its chain (the receiver when it is not a
// link); nil for a loop, a link that cannot be read, or an empty target.
NSURL* URLByResolvingSymlink(const NSURL* self);
// The scheme is one of the strings, without regard to case.
bool isOneOfScheme(const NSURL* self, const NSArray* schemes);

// --- Kinds of items -------------------------------------------------------------
// A folder ".svn", ".git", ".hg" or ".bzr", or "CVS" holding one of
// "Entries", "Repository", "Root".
bool isSCMAdminDir(const NSURL* self);
// Not a folder, named ".DS_Store" or "Icon\r".
bool isFinderAdminData(const NSURL* self);
// "name~" or "name~.ext" carrying the backup marker; the name it backs up
// ("name", "name.ext") goes to *outOriginalName.
bool isBackupFile(const NSURL* self, NSString** outOriginalName);
// A folder with the extension "xqprojectd", or a file with the extension
// "xqproject" or the file type 'Qprj'.
bool isProjectFile(const NSURL* self);

// --- Display and construction -------------------------------------------------
// The absolute string, its path truncated in the middle when the whole does
// not fit the width in the font.
NSString* absoluteStringWithPathTruncatedToPixelWidth(const NSURL* self, CGFloat width, const NSFont* font);
// The URL of "<base path>/<string>" when the base has a path, else of the string.
NSURL* URLWithStringConcatenatedFromBase(NSString* string, const NSURL* base);
NSString* kRFC2396ReservedChars();  // ";/?:@&=+$,"
NSString* kReservedURLPathChars();  // "?:@&=+$,"
// The deepest folder that holds every URL (of those inside the required
// ancestor, when one is given); a single folder is its own answer. nil when
// the paths share nothing but the root.
NSURL* commonAncestorOfURLs(const NSArray* urls, const NSURL* requiredAncestor);
NSURL* commonAncestorOfURLs(const NSArray* urls);

}  // namespace NSURLExtensions
