#pragma once
// Tests on file references: the item's content type, and whether it is a
// project (a package folder "*.xqprojectd", or a legacy project file
// "*.xqproject" or of type 'Qprj'). Extensions compare without regard to case.

#include "CoreFoundation/CFString.h"
#include "CoreServices/Files.h"

constexpr OSType kLegacyProjectFileType = 'Qprj';

// The item's content type conforms to the type; false for a NULL type or
// when the item's type cannot be had.
bool FSRefConformsToUTI(const FSRef* ref, CFStringRef type);

// The project test on catalog data, read from the reference where not given
// (node flags and Finder information; the name). *outIsPackage: true for a
// project package, false for a legacy project file.
bool FSRefIsProjectFile(const FSRef* ref, const FSCatalogInfo* info, const HFSUniStr255* name, bool* outIsPackage);
