#pragma once
// Ours: the mounted volumes of the system (/proc/self/mountinfo), for the
// volume questions of the File Manager, URL resource values and Disk
// Arbitration.

#include <string>
#include <vector>

namespace mounts {

struct MountEntry {
    std::string mountPoint;      // absolute path
    std::string fileSystemType;  // "ext4", "nfs4", "fuse.sshfs", ...
    std::string source;          // "/dev/vda", "server:/export", ...
};

// One line of the table, as it stands in /proc/self/mountinfo: the mount's
// device numbers and its entry (octal escapes such as "\040" undone).
struct MountInfoLine {
    unsigned major = 0, minor = 0;
    MountEntry entry;
};

// Reads one line of the table ("36 35 98:0 /mnt1 /mnt2 rw,noatime master:1 -
// ext3 /dev/root rw"): false, and *out unchanged, when it is not well formed.
bool ParseMountInfoLine(const std::string& text, MountInfoLine* out);

// The mount holding the item at the path (symbolic links followed): the one
// whose device is the item's and whose mount point is the longest prefix of
// its real path. False when the item or the table cannot be read.
bool MountOfPath(const std::string& path, MountEntry* out);

// Every mount of the table, in its order (empty when it cannot be read).
std::vector<MountEntry> AllMounts();

// True for file systems whose files live on another machine (NFS, SMB/CIFS,
// AFS, Coda, 9P, Ceph, Gluster, Lustre, WebDAV, and FUSE file systems that
// reach a server: sshfs, curlftpfs, rclone, s3fs, ...).
bool IsNetworkFileSystemType(const std::string& type);

// The volume's kind as Disk Arbitration names it: the file-system type, or
// for a FUSE file system its subtype ("fuse.sshfs" -> "sshfs").
std::string VolumeKindOfType(const std::string& type);

}  // namespace mounts
