#pragma once
// NSFileManager: the folder listing, existence tests and copies the application
// asks of the file system.

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFError.h"
#include "CoreFoundation/CFURL.h"

#include <functional>

using NSDirectoryEnumerationOptions = NSUInteger;
enum : NSDirectoryEnumerationOptions {
    NSDirectoryEnumerationSkipsSubdirectoryDescendants = 1,
    NSDirectoryEnumerationSkipsPackageDescendants = 2,
    NSDirectoryEnumerationSkipsHiddenFiles = 4,
};

class NSFileManager : public NSObject {
public:
    static NSFileManager* defaultManager();
    // A manager of its own (+1), for a copy that asks its own questions.
    static NSFileManager* newManager();
    const char* className() const override { return "NSFileManager"; }

    // The items directly inside the folder as file URLs (autoreleased), in the
    // order of their names; with NSDirectoryEnumerationSkipsHiddenFiles the
    // names that begin with "." are left out. The resource keys are accepted
    // and not fetched ahead. Nil, with an NSPOSIXErrorDomain error when asked
    // for, when the folder cannot be listed.
    NSArray* contentsOfDirectoryAtURL(const NSURL* url, const NSArray* keys, NSDirectoryEnumerationOptions options,
                                      NSError** error) const;
    // Whether something exists at the path (links followed); isDirectory tells
    // whether it is a folder.
    bool fileExistsAtPath(const NSString* path, bool* isDirectory = nullptr) const;
    // Copies the item (a folder with its contents) to a destination that does
    // not exist yet (Foundation/NSFileManagerCopying.h).
    bool copyItemAtURL(const NSURL* source, const NSURL* destination, NSError** error) const;
    // The delegate's fileManager:shouldCopyItemAtURL:toURL:, asked before
    // each item of a copy (a folder's items too, on the copying thread): an
    // item it answers false for is left out, a folder with all it holds, and
    // the copy goes on. Null: every item is copied.
    using ShouldCopyItem = std::function<bool(const NSURL* source, const NSURL* destination)>;
    void setShouldCopyItem(ShouldCopyItem shouldCopy) { fShouldCopy = std::move(shouldCopy); }

protected:
    NSFileManager() = default;
    ~NSFileManager() override = default;

private:
    ShouldCopyItem fShouldCopy;
};
