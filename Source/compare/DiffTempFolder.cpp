/*
 * Makes a private temporary folder and the files in it, remembering what it made so that the
 * destructor can remove it.
 */
#include "compare/DiffTempFolder.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr OSStatus kTempFileErr = -4960;

// An unset, empty or relative TMPDIR gives /tmp.
std::string TemporaryFolderRoot() {
    const char* root = std::getenv("TMPDIR");
    return root && *root == '/' ? root : "/tmp";
}

}  // namespace

DiffTempFolder::~DiffTempFolder() {
    // Files go first, since rmdir takes only an empty folder.
    for (const std::string& file : fFiles)
        ::unlink(file.c_str());
    if (!fPath.empty())
        ::rmdir(fPath.c_str());
}

OSStatus DiffTempFolder::Create() {
    std::string pattern = TemporaryFolderRoot() + "/quillet-diff-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        std::fprintf(stderr, "Error while writing diff temp file: %s\n", std::strerror(errno));
        return kTempFileErr;
    }
    // Set only on success: after a failed Create the destructor has no folder to remove.
    fPath = pattern;  // mkdtemp makes it 0700
    return noErr;
}

OSStatus DiffTempFolder::CreateFile(const char* name, StFileDescriptor* file, std::string* path) {
    *path = fPath + "/" + name;
    file->Reset(::open(path->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!file->IsOpen()) {
        std::fprintf(stderr, "Error while writing diff temp file: %s\n", std::strerror(errno));
        return kTempFileErr;
    }
    // Recorded after the open succeeded, so a file that was already there is not unlinked.
    fFiles.push_back(*path);
    return noErr;
}
