#pragma once
// Rewriting a file's contents in place, for a file that a rename cannot
// replace without harm: one with several hard links (a rename would leave the
// other names with the old contents) or one in a folder the user cannot write
// (no temporary file can be made beside it). The file keeps its inode, and
// with it its links, mode, owner and extended attributes.
//
// Safety: before the first byte of the file changes, its old contents are
// copied to a private backup in the backup folder the caller names (the
// per-user temporary folder)
// (O_CREAT|O_EXCL, 0600) and flushed. The new bytes are then written over the
// file from its start; the commit cuts the file to their length, flushes it
// and removes the backup. When a write or the commit fails (a full disk, the
// file-size limit, an I/O error) or the rewrite is abandoned, the old bytes
// are copied back from the backup, the file cut to their length and flushed,
// and the backup removed. Should even that fail, the backup stays where it is
// (its path is written on standard error and kept in backupPath()) and the
// old contents are not lost. A crash while the file is being written leaves
// the backup in the temporary folder as well. Failures answer an errno value.

#include "Posix/StFileDescriptor.h"

#include <string>
#include <sys/types.h>

class StInPlaceFileRewrite {
public:
    StInPlaceFileRewrite(std::string path, std::string backupFolder)
        : fPath(std::move(path)), fBackupFolder(std::move(backupFolder)) {}
    ~StInPlaceFileRewrite();
    StInPlaceFileRewrite(const StInPlaceFileRewrite&) = delete;
    StInPlaceFileRewrite& operator=(const StInPlaceFileRewrite&) = delete;

    // Opens the file and makes the backup; 0 or errno (the file is untouched then).
    int begin();
    // Writes the bytes after those written before; 0 or errno.
    int write(const void* bytes, size_t length);
    // Cuts the file after the bytes written and flushes it; 0 or errno (the
    // old contents are then back).
    int commit();
    // Puts the old contents back (nothing when begin failed or commit succeeded).
    void discard();

    // The backup kept because the old contents could not be put back; empty otherwise.
    const std::string& backupPath() const { return fKeptBackup; }

private:
    int makeBackup();
    int restoreFromBackup();
    void removeBackup();

    std::string fPath;

    const std::string fBackupFolder;  // 0700, the user's own
    StFileDescriptor fFile;
    StFileDescriptor fBackup;
    std::string fBackupPath;
    std::string fKeptBackup;
    off_t fWritten = 0;
    bool fTouched = false;
};

// Whether saving the existing regular file at path must rewrite it in place
// (see above): the user may write it, and it has more than one link or its
// folder cannot be written.
bool MustRewriteFileInPlace(const std::string& path);
