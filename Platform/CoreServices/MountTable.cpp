/*
 * Reads the kernel's mount table and answers which mount holds a path, what is mounted, and how a
 * file-system type is classed. Each table line goes through ParseMountInfoLine, which splits it at
 * white space before undoing the octal escapes, so that an escaped space cannot split a field.
 * MountOfPath and AllMounts open the table afresh on each call and keep nothing between calls.
 */
#include "CoreServices/MountTable.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <vector>

namespace mounts {

namespace {

bool IsOctalDigit(char c) { return c >= '0' && c <= '7'; }

// Three octal digits of a byte's value ("\040"; at most "\377").
bool IsOctalEscape(char first, char second, char third) {
    return first >= '0' && first <= '3' && IsOctalDigit(second) && IsOctalDigit(third);
}

// Undoes the octal escapes of mountinfo ("\040" for a space).
std::string Unescaped(const std::string& field) {
    std::string text;
    for (size_t i = 0; i < field.size(); ++i) {
        // Three more characters must follow the backslash; otherwise it is copied as it stands.
        // For "\040" the value is 0 * 64 + 4 * 8 + 0 = 32, a space.
        if (field[i] == '\\' && i + 3 < field.size() && IsOctalEscape(field[i + 1], field[i + 2], field[i + 3])) {
            text += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            text += field[i];
        }
    }
    return text;
}

bool IsPrefixFolder(const std::string& folder, const std::string& path) {
    // The root needs its own case: the test below would look for a '/' at index 1 of "/home" and
    // find 'h'.
    if (folder == "/")
        return true;
    // The character after the prefix must end a path component: "/mnt" holds "/mnt/a" but not
    // "/mnt2".
    return path.compare(0, folder.size(), folder) == 0 && (path.size() == folder.size() || path[folder.size()] == '/');
}

}  // namespace

bool ParseMountInfoLine(const std::string& text, MountInfoLine* out) {
    std::istringstream fields(text);
    std::string id, parent, device, root, mountPoint, options, field;
    if (!(fields >> id >> parent >> device >> root >> mountPoint >> options))
        return false;
    // The number of optional fields before the "-" varies, so they are skipped by content. If the
    // line ends first, field is not "-" and the line is refused.
    while (fields >> field && field != "-") {
    }
    std::string type, source;
    if (field != "-" || !(fields >> type >> source))
        return false;
    MountInfoLine line;
    if (sscanf(device.c_str(), "%u:%u", &line.major, &line.minor) != 2)
        return false;
    line.entry = {Unescaped(mountPoint), type, Unescaped(source)};
    *out = std::move(line);
    return true;
}

bool MountOfPath(const std::string& path, MountEntry* out) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return false;
    // With a null buffer realpath allocates the result with malloc, hence free as the deleter.
    std::unique_ptr<char, decltype(&free)> real(realpath(path.c_str(), nullptr), &free);
    if (!real)
        return false;
    const std::string realPath = real.get();
    std::ifstream table("/proc/self/mountinfo");
    if (!table)
        return false;
    bool found = false, foundOnDevice = false;
    size_t bestLength = 0;
    std::string text;
    while (std::getline(table, text)) {
        MountInfoLine line;
        if (!ParseMountInfoLine(text, &line) || !IsPrefixFolder(line.entry.mountPoint, realPath))
            continue;
        // A match on another device serves only as a fallback: the first match on the item's
        // device replaces it even if its mount point is shorter, and from then on only matches on
        // that device can win.
        const bool onDevice = makedev(line.major, line.minor) == info.st_dev;
        // The item's own device wins; among equals the deepest (and, as mounts stack, the last) mount.
        if ((onDevice && !foundOnDevice) || (onDevice == foundOnDevice && line.entry.mountPoint.size() >= bestLength)) {
            *out = line.entry;
            bestLength = line.entry.mountPoint.size();
            found = true;
            foundOnDevice = onDevice;
        }
    }
    return found;
}

std::vector<MountEntry> AllMounts() {
    std::vector<MountEntry> mounts;
    std::ifstream table("/proc/self/mountinfo");
    std::string text;
    while (std::getline(table, text)) {
        MountInfoLine line;
        if (ParseMountInfoLine(text, &line))
            mounts.push_back(line.entry);
    }
    return mounts;
}

bool IsNetworkFileSystemType(const std::string& type) {
    static const char* const kNetworkTypes[] = {
        "nfs",       "nfs4",           "cifs",        "smb3",        "smbfs",       "ncpfs",     "afs",
        "coda",      "9p",             "ceph",        "glusterfs",   "lustre",      "davfs",     "fuse.sshfs",
        "fuse.curlftpfs", "fuse.rclone", "fuse.s3fs", "fuse.glusterfs", "fuse.davfs2", "fuse.gcsfuse", "fuse.smbnetfs",
    };
    // The comparison is exact, so a FUSE type counts only with a listed subtype; plain "fuse"
    // answers false.
    for (const char* network : kNetworkTypes)
        if (type == network)
            return true;
    return false;
}

std::string VolumeKindOfType(const std::string& type) {
    // The dot is part of the test: "fuse" and "fuseblk" are returned unchanged.
    if (type.compare(0, 5, "fuse.") == 0)
        return type.substr(5);
    return type;
}

}  // namespace mounts
