#pragma once
// Replacing a file's contents atomically.
//
// The new contents go to a private temporary file in the target's folder
// (O_CREAT|O_EXCL|O_NOFOLLOW, 0600). Committing flushes it, gives it the old
// file's permissions, owner (where the user may) and extended attributes,
// renames it over the target and flushes the folder. A symbolic link is
// followed: the link stays and the file it names is replaced. Until a commit
// succeeds the old file stays exactly as it was; a failed or abandoned
// replacement removes its temporary file. Failures answer an errno value.

#include <functional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

class StAtomicFileReplacement {
public:
    // newFileMode is the mode of a file that did not exist before (the umask
    // narrows it); an existing file keeps its own.
    explicit StAtomicFileReplacement(const std::string& path, mode_t newFileMode = 0666);
    ~StAtomicFileReplacement();
    StAtomicFileReplacement(const StAtomicFileReplacement&) = delete;
    StAtomicFileReplacement& operator=(const StAtomicFileReplacement&) = delete;

    // Makes the temporary file; 0 or errno.
    int begin();
    // The temporary file to write to (-1 before begin and after commit/discard).
    int descriptor() const { return fDescriptor; }
    // Writes all the bytes to the temporary file; 0 or errno.
    int write(const void* bytes, size_t length);
    // Flushes and renames over the target; 0 or errno (the temporary file is
    // then gone and the target unchanged). beforeRename, when given, runs after
    // the new contents are safely on disk and may veto the rename by answering
    // an errno value.
    int commit(const std::function<int()>& beforeRename = {});
    // Abandons the replacement and leaves the target as it was.
    void discard();

    // The file being replaced (a symbolic link resolved).
    const std::string& targetPath() const { return fTarget; }
    // Whether the target existed when begin was called.
    bool targetExisted() const { return fTargetExisted; }

private:
    void captureTarget();
    void applyTargetMetadata() const;

    std::string fTarget;
    std::string fTemporary;
    int fDescriptor = -1;
    mode_t fNewFileMode;
    bool fTargetExisted = false;
    mode_t fMode = 0;
    uid_t fOwner = 0;
    gid_t fGroup = 0;
    std::vector<std::pair<std::string, std::vector<char>>> fAttributes;
};

// Replaces the file at path with the bytes in one step; 0 or errno.
int ReplaceFileAtomically(const std::string& path, const void* bytes, size_t length, mode_t newFileMode = 0666);

// The file a replacement of path must write: the target of a symbolic link
// (so that the link stays), otherwise path itself.
std::string AtomicReplacementTarget(const std::string& path);
