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
//
// The temporary file is named ".<target's name>.<12 hex digits>.tmp" and
// holds an exclusive flock(2) from its creation until the rename or the
// removal. A writer that was killed leaves its temporary file unlocked; the
// next replacement of the same target removes such leftovers first: regular
// files of exactly that name pattern, owned by this uid, that no live process
// holds locked. Temporaries of other targets, other users, links and files
// still locked (a save under way, in this process or another) stay. A sweep
// of a whole folder (at launch, say) removes the leftovers of every target.
//
// A replacement that allows it rewrites the file in place instead where a
// rename would do harm (several hard links, or a folder the user cannot
// write): see StInPlaceFileRewrite for how the old contents stay safe then.

#include "Posix/InPlaceFileRewrite.h"
#include "Posix/StFileDescriptor.h"

#include <functional>
#include <memory>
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

    // From now on an old file's permissions are kept only when they let its
    // owner read and write it; otherwise the new file gets newFileMode (for
    // files the program must read back, such as preferences). Call before commit.
    void keepModeOnlyWhenOwnerReadsAndWrites() { fOwnerMustReadAndWrite = true; }

    // From now on a file with several links, or in a folder the user cannot
    // write, is rewritten in place rather than replaced, its old contents
    // backed up in backupFolder meanwhile. Call before begin.
    void rewriteInPlaceWhereNeeded(std::string backupFolder) {
        fInPlaceAllowed = true;
        fBackupFolder = std::move(backupFolder);
    }
    // Whether begin chose to rewrite the file in place.
    bool rewritesInPlace() const { return fInPlace != nullptr; }

    // Makes the temporary file; 0 or errno.
    int begin();
    // The temporary file to write to (-1 before begin and after commit/discard,
    // and when the file is rewritten in place).
    int descriptor() const { return fDescriptor; }
    // Writes all the bytes to the temporary file; 0 or errno.
    int write(const void* bytes, size_t length);
    // Flushes and renames over the target; 0 or errno (the temporary file is
    // then gone and the target unchanged). beforeRename, when given, runs after
    // the new contents are safely on disk and may veto the rename by answering
    // an errno value (in place: before the file is cut to the new length; a
    // veto puts the old contents back).
    int commit(const std::function<int()>& beforeRename = {});
    // The commit in two halves, for a caller that replaces many files at
    // once: makeDurable gives the temporary file the old file's metadata and
    // flushes it (the writes of all the files are on their way by then, so
    // the disk is waited for about once); renameOverTarget then renames it
    // over the target without flushing the folder, which the caller does once
    // per folder afterwards (SyncFolderOfFile). A crash before that flush may
    // lose the rename (the old file stays, whole), never the new contents'
    // bytes under the new name. Both answer 0 or errno; on failure the
    // temporary file is gone and the target unchanged.
    int makeDurable();
    int renameOverTarget(const std::function<int()>& beforeRename = {});
    // Abandons the replacement and leaves the target as it was.
    void discard();

    // The file being replaced (a symbolic link resolved).
    const std::string& targetPath() const { return fTarget; }
    // Whether the target existed when begin was called.
    bool targetExisted() const { return fTargetExisted; }

private:
    void captureTarget();
    bool lockTemporary(const std::string& candidate);
    void applyTargetMetadata() const;
    int commitInPlace(const std::function<int()>& beforeRename);
    bool fDurable = false;

    std::string fTarget;
    std::string fTemporary;
    int fDescriptor = -1;
    StFileDescriptor fLock;  // the temporary file's flock, held until it is renamed or removed
    mode_t fNewFileMode;
    bool fTargetExisted = false;
    bool fOwnerMustReadAndWrite = false;
    bool fInPlaceAllowed = false;
    std::string fBackupFolder;
    std::unique_ptr<StInPlaceFileRewrite> fInPlace;
    mode_t fMode = 0;
    uid_t fOwner = 0;
    gid_t fGroup = 0;
    std::vector<std::pair<std::string, std::vector<char>>> fAttributes;
};

// Removes the stale temporary files earlier replacements of path left behind
// (see above); the number removed. Failures to list or remove are ignored.
int RemoveStaleReplacementTemporaries(const std::string& path);
// The same for the leftovers of every target in the folder; the number removed.
int RemoveStaleReplacementTemporariesInFolder(const std::string& folder);

// Flushes the folder that holds the file (its renames reach the disk).
void SyncFolderOfFile(const std::string& path);

// Replaces the file at path with the bytes in one step; 0 or errno.
int ReplaceFileAtomically(const std::string& path, const void* bytes, size_t length, mode_t newFileMode = 0666);

// The file a replacement of path must write: the target of a symbolic link
// (so that the link stays), otherwise path itself.
std::string AtomicReplacementTarget(const std::string& path);
