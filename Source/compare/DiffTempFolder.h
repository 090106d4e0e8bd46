#pragma once
// DiffTempFolder: a private folder (mode 0700, a fresh name under $TMPDIR or
// /tmp) for the copies of texts given to diff. Its files are made 0600 and
// never replace anything. Going, it removes every file it made and itself.

#include "Posix/StFileDescriptor.h"

#include "CoreFoundation/CFBase.h"

#include <string>
#include <vector>

class DiffTempFolder {
public:
    DiffTempFolder() = default;
    ~DiffTempFolder();
    DiffTempFolder(const DiffTempFolder&) = delete;
    DiffTempFolder& operator=(const DiffTempFolder&) = delete;

    // noErr, or -4960 (logged) when the folder cannot be made.
    OSStatus Create();
    // A new file of that name in the folder, open for writing.
    OSStatus CreateFile(const char* name, StFileDescriptor* file, std::string* path);
    const std::string& GetPath() const { return fPath; }

private:
    std::string fPath;
    std::vector<std::string> fFiles;
};
