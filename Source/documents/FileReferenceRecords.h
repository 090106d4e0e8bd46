#pragma once
// File reference records: a storable description of where a file is, kept
// in preferences, saved application state and projects, and resolved back to
// a reference later, also after the file's folder was renamed or moved.
//
//   "VolumeBookmark"  data     the volume: its mount point, device and source
//   "ParentDirID"     integer  the node ID of the folder holding the item
//                              (its inode; 2 for a volume's root folder)
//   "FileName"        string   the item's name in that folder
//   "FileURLString"   string   the item's file URL when the record was made
//
// Resolving finds the volume from its bookmark, then the folder with the
// recorded node ID on that volume (where it was, else searched for near
// there: under each of the three folders above its old place, to one level
// below that place, looking at no more than 5000 entries in all), then the
// named item in it; when that fails the URL string is tried. Volumes are
// never mounted here.

#include "CoreFoundation/CFDictionary.h"
#include "CoreServices/Files.h"

// Resolution flags.
enum : UInt32 {
    kFileReferenceVolumeMountingAllowed = 1,  // accepted; this system mounts nothing when resolving
};

// A new (+1) record for the item; null with *err: paramErr for a null reference,
// errFSBadFSRef for one that does not name an item any more, coreFoundationUnknownErr when the
// record cannot be made. No options are defined (pass 0).
CFDictionaryRef CreateFileReferenceRecord(const FSRef* file, UInt32 options, OSErr* err);

// Resolves the record into *out: noErr; paramErr for a record that is not a
// dictionary or a null output; fnfErr (or nsvErr when the volume is missing
// and no URL string helps) when the item cannot be found.
OSErr ResolveFileReferenceRecord(CFDictionaryRef record, UInt32 flags, FSRef* out);
