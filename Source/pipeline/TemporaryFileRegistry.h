#pragma once
// TemporaryFileRegistry: the temporary files that must not outlive the
// program: the copies a changed script runs from, the command files handed
// to the terminal. Each is registered once it exists; at quit the
// application deletes every one of them (an item already gone is no error)
// and the registry is empty again. A file registered twice is deleted once.
//
// Main thread only; the registry is the process's and has no lock.

#include "CoreFoundation/CFURL.h"

#include <string>

// Adds the file URL's item (null or a URL that is not a file's: nothing).
void RegisterTemporaryFile(CFURLRef url);
// Adds the item at the absolute path (empty: nothing).
void RegisterTemporaryFilePath(const std::string& path);
// Deletes every registered item (a folder with what it holds) and empties
// the registry.
void DeleteRegisteredTemporaryFiles();
// How many items are registered now.
size_t CountRegisteredTemporaryFiles();
