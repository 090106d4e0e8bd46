#pragma once
// Copying whole items of the file system, as NSFileManager's
// copyItemAtURL:toURL:error: does (that method forwards here).
//
// A copy is made under the new name only when nothing has that name yet; it
// keeps the permission bits, the access and modification times and the
// extended attributes, and reproduces symbolic links as links (a FIFO as a
// FIFO; devices and sockets are not copied). A copy that fails part way is
// removed again, so that no half copy is left behind. Failures are errors of
// the POSIX domain with the error number as code.

#include "Foundation/NSError.h"
#include "Foundation/NSURL.h"

#include <functional>

// Copies the item (a folder with its contents) to the destination, which must
// not exist; false with *error (autoreleased) when one is asked for. An item
// the question answers false for is left out (and the copy goes on).
bool _NSFileManagerCopyItemAtURL(
    const NSURL* source, const NSURL* destination, NSError** error,
    const std::function<bool(const NSURL* source, const NSURL* destination)>& shouldCopy = nullptr);
