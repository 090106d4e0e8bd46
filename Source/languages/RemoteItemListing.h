#pragma once
// The "Name", "Kind" and icon columns of remote folder listings: ordering
// entries by name and by kind, the kind in words, and the entry's icon.
// Main thread (icons come from the desktop's theme).

#include "HIToolbox/Icons.h"
#include "languages/FTPItemRecord.h"

enum : OSStatus { kRemoteItemWithoutNameErr = -4960 };

// Names beginning with "." first; otherwise Finder order.
NSComparisonResult CompareRemoteItemNames(const FTPItemRecord* a, const FTPItemRecord* b);
// The description of the type of the name's extension when the desktop has
// one; else "Folder" (kind 1), "Alias" (4), "Document" (3); empty for other
// kinds (+1, never null).
NSString* CopyRemoteItemKindText(const FTPItemRecord* item);
// By kind text in Finder order; an entry without a kind text after one with.
NSComparisonResult CompareRemoteItemKinds(const FTPItemRecord* a, const FTPItemRecord* b);
// A new icon reference (the caller releases it): the folder icon, the icon of
// the file's extension (the generic document when there is none), the
// document with the alias badge, or the generic document.
// kRemoteItemWithoutNameErr and no icon for an entry without a name.
OSStatus GetRemoteItemIcon(const FTPItemRecord* item, IconRef* outIcon);
