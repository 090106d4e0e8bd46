#pragma once
// Installed packages: folders with a "Contents" folder, whose
// "Contents/Info.plist" may name them ("DisplayName") and whose resources lie
// in named folders inside "Contents" (for example "Completion Data").
//
// No packages are installed on this system: the list is empty, so the
// lookups over every package find nothing. The per-package functions work on
// any package folder given to them.

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFURL.h"

// The shared, immutable list of installed package URLs (empty; not retained).
NSArray* GetInstalledPackageURLs();
// The folder of that name inside the package's "Contents" when it exists,
// else nil. Names that are not a single file name ("", ".", "..", with "/")
// give nil.
NSURL* PackageURLForSubfolder(const NSURL* package, NSString* name);
// The existing folders of that name in every installed package, in list
// order (+1).
NSArray* CopyPackageSubfolderURLs(NSString* name);
// The package's "DisplayName" (cached per package URL), else its file name
// without extension (autoreleased).
NSString* GetPackageDisplayName(const NSURL* package);
