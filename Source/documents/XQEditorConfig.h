#pragma once
// EditorConfig settings of a document's location, read with the EditorConfig
// core library.
//
// Each lookup parses the ".editorconfig" files above the file, unless it runs
// inside performBatchOperation: lookups there share one parse per file (the
// cache is emptied when the outermost batch ends). The cache is guarded by a
// lock, so lookups may come from any thread.

#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"

#include <functional>

class XQEditorConfig {
public:
    // Start-up and tear-down of the settings cache.
    static void initEditorConfig();
    static void shutdownEditorConfig();

    // Runs the block with lookups sharing one parse per file.
    static void performBatchOperation(const std::function<void()>& block);

    // The setting's value for the file (autoreleased), or nil when it has none
    // or the location is not a file URL. Keys and values are as the library
    // gives them (lower-cased by it where the format says so).
    static NSString* stringValueForKey(NSString* key, NSURL* documentLocation);
    // The value as a number when it is a decimal integer ("tab" is not); nil otherwise.
    static NSNumber* numberValueForKey(NSString* key, NSURL* documentLocation);
};
