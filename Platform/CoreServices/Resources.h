#pragma once
// The Resource Manager: typed, numbered resources of the application.
//
// The application has no resource fork here. Each of its resources is a file
// in the main bundle's resources (CFBundleCopyResourceURL), named after the
// type and the number: "<type>-<id>.rsrc", e.g. "aete-0.rsrc" for 'aete' 0.
// Characters of the type other than letters, digits, '#', '_' and '.' are
// written as "%XX" (so 'snd ' 1 is "snd%20-1.rsrc"). The file holds the
// resource's bytes exactly as the program reads them. Resources are read
// afresh on every request; a request answers a new handle that the caller
// gives back with ReleaseResource.

#include "CoreServices/Forks.h"
#include "Memory/MacMemory.h"

#include <string>

enum : OSErr {
    resNotFound = -192,  // no such resource, or a handle that is not a resource
    mapReadErr = -199,   // the resource exists but could not be read
};

// A handle holding the resource's bytes, or null (ResError resNotFound when
// there is none, mapReadErr when the file is not a readable regular file or
// is implausibly large).
Handle Get1Resource(ResType theType, ResID theID);
// Frees a handle that Get1Resource answered; others give resNotFound.
void ReleaseResource(Handle theResource);
// The status of the calling thread's last Resource Manager call.
OSErr ResError();

// The file name a resource is kept under (ours).
std::string _ResourceFileName(ResType theType, ResID theID);
