/*
 * Files are read whole, joined with the companion stream built from their extended attributes, and
 * hashed; the tree digest then hashes a text made of those per-file results. A folder walk
 * supplies relative paths, and a sorted map gives them a fixed order. The companion code works
 * both ways: one function builds a stream with a fixed layout, a validator checks the entry table,
 * and the writer applies attributes only from a stream that passed it. Failures show as empty
 * results, omitted entries or a status.
 */
#include "files/FolderDigests.h"

#include "CommonCrypto/CommonDigest.h"
#include "CoreServices/FileErrors.h"
#include "Posix/StFileDescriptor.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// The fixed part is 26 bytes, and two entries of 12 bytes bring it to 50, where the Finder
// information starts. That ends at 82; the bytes from there to 3810 stay zero, and the fork
// follows.
constexpr size_t kAppleDoubleHeaderSize = 3810;  // header, entry table and Finder information
constexpr uint32_t kFinderInfoOffset = 50, kResourceForkOffset = kAppleDoubleHeaderSize;
const char* const kFinderInfoAttribute = "user.com.apple.FinderInfo";
const char* const kResourceForkAttribute = "user.com.apple.ResourceFork";

void PutBig32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    bytes[at] = uint8_t(value >> 24);
    bytes[at + 1] = uint8_t(value >> 16);
    bytes[at + 2] = uint8_t(value >> 8);
    bytes[at + 3] = uint8_t(value);
}

uint32_t Big32(const std::vector<uint8_t>& bytes, size_t at) {
    return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
}

// The size is asked for first, then the value is read. A value that grew in between makes the
// second call fail and gives an empty result; one that shrank is cut to what was read. The l
// variants read a link's own attributes, not its target's.
std::vector<uint8_t> Attribute(const std::string& path, const char* name) {
    ssize_t size = lgetxattr(path.c_str(), name, nullptr, 0);
    if (size <= 0)
        return {};
    std::vector<uint8_t> value(static_cast<size_t>(size));
    size = lgetxattr(path.c_str(), name, value.data(), value.size());
    if (size < 0)
        return {};
    value.resize(size_t(size));
    return value;
}

// An empty file gives true with an empty string; only a failed open or a broken stream gives
// false.
bool ReadWhole(const std::string& path, std::string* out) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    out->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

// Files below the folder, relative paths, links not followed.
void Walk(const std::string& folder, const std::string& relative, std::vector<std::string>* out) {
    // A folder that cannot be opened adds nothing, and the walk goes on with its siblings.
    DIR* directory = opendir((folder + (relative.empty() ? "" : "/" + relative)).c_str());
    if (!directory)
        return;
    while (dirent* entry = readdir(directory)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        const std::string path = relative.empty() ? std::string(entry->d_name) : relative + "/" + entry->d_name;
        struct stat info {};
        // With lstat a link shows as a link, so it matches neither test below and is left out, as
        // are sockets, FIFOs and devices.
        if (lstat((folder + "/" + path).c_str(), &info) != 0)
            continue;
        if (S_ISDIR(info.st_mode))
            Walk(folder, path, out);
        else if (S_ISREG(info.st_mode))
            out->push_back(path);
    }
    closedir(directory);
}

// Unlike the walk, this follows links, so a link to a folder counts as a folder.
bool IsFolder(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Parents are made first: for "/a/b/c" the recursion climbs until it meets an existing folder,
// then makes the missing ones on the way back.
bool MakeFolders(const std::string& folder) {
    if (folder.empty() || IsFolder(folder))
        return true;
    const size_t slash = folder.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !MakeFolders(folder.substr(0, slash)))
        return false;
    // EEXIST counts as success because another process may have made the folder after the check
    // above.
    return mkdir(folder.c_str(), 0777) == 0 || errno == EEXIST;
}

}  // namespace

std::string SHA1DigestString(const void* bytes, size_t length) {
    unsigned char digest[CC_SHA1_DIGEST_LENGTH] = {};
    CC_SHA1_CTX context{};
    CC_SHA1_Init(&context);
    const auto* next = static_cast<const unsigned char*>(bytes);
    while (length > 0) {
        // CC_LONG has 32 bits, so longer input goes in pieces of at most 1 GiB: 2.5 GiB takes
        // three updates.
        const CC_LONG piece = CC_LONG(std::min<size_t>(length, 1u << 30));
        CC_SHA1_Update(&context, next, piece);
        next += piece;
        length -= piece;
    }
    CC_SHA1_Final(digest, &context);
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (unsigned char byte : digest) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
    }
    return text;
}

std::string SHA1DigestString(const std::string& bytes) { return SHA1DigestString(bytes.data(), bytes.size()); }

std::map<std::string, std::string> HashesForFilesInDirectory(const std::string& folder) {
    std::map<std::string, std::string> hashes;
    std::vector<std::string> files;
    Walk(folder, "", &files);
    for (const std::string& relative : files) {
        // The whole relative path is compared, so "sub/.DS_Store" is still hashed.
        if (relative == ".DS_Store" || relative == ".FolderManifest" || relative == ".FolderVersionInfo" ||
            relative == ".FolderHash")
            continue;
        std::string bytes;
        if (!ReadWhole(folder + "/" + relative, &bytes))
            continue;
        // Appending the companion makes a changed type, creator or fork change the digest even
        // when the contents are the same.
        const std::vector<uint8_t> companion = CopyAppleDoubleDataForPath(folder + "/" + relative);
        bytes.append(companion.begin(), companion.end());
        hashes[relative] = SHA1DigestString(bytes);
    }
    return hashes;
}

std::string HashForDirectoryTree(const std::string& folder) {
    std::string summary;
    // The order is part of the hashed text; without the sorting, the digest would depend on the
    // order in which readdir returns entries.
    for (const auto& [path, hash] : HashesForFilesInDirectory(folder))  // std::map: in path order
        summary += "path=" + path + ";hash=" + hash + ";";
    return SHA1DigestString(summary);
}

std::vector<uint8_t> CopyAppleDoubleDataForPath(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0)
        return {};
    std::vector<uint8_t> finder = Attribute(path, kFinderInfoAttribute);
    const std::vector<uint8_t> fork = Attribute(path, kResourceForkAttribute);
    // Padding a missing or short value to 32 bytes keeps the reads at 0 and 4 and the later copy
    // in range.
    finder.resize(32, 0);
    // Only type and creator count here; a file with nothing but Finder flags set gets no stream.
    const bool typed = Big32(finder, 0) != 0 || Big32(finder, 4) != 0;
    if (!typed && fork.empty())
        return {};
    std::vector<uint8_t> stream(kAppleDoubleHeaderSize, 0);
    PutBig32(stream, 0, 0x00051607);
    PutBig32(stream, 4, 0x00020000);
    stream[24] = 0;
    stream[25] = 2;  // two entries: Finder information and resource fork
    // Each entry is an ID, an offset and a length. ID 9 is the Finder information and ID 2 the
    // resource fork, which is listed even when its length is 0.
    PutBig32(stream, 26, 9);
    PutBig32(stream, 30, kFinderInfoOffset);
    PutBig32(stream, 34, 32);
    PutBig32(stream, 38, 2);
    PutBig32(stream, 42, kResourceForkOffset);
    PutBig32(stream, 46, uint32_t(fork.size()));
    std::copy(finder.begin(), finder.begin() + 32, stream.begin() + kFinderInfoOffset);
    stream.insert(stream.end(), fork.begin(), fork.end());
    return stream;
}

bool IsValidAppleDouble(const std::vector<uint8_t>& companion) {
    // The size test comes first because the reads below reach byte 25.
    if (companion.size() <= 25 || Big32(companion, 0) != 0x00051607 || Big32(companion, 4) != 0x00020000)
        return false;
    const size_t entries = size_t(companion[24]) << 8 | companion[25];
    if (entries < 1 || entries > 15 || companion.size() < 26 + 12 * entries)
        return false;
    std::vector<std::pair<uint64_t, uint64_t>> ranges;
    for (size_t i = 0; i < entries; ++i) {
        // The values are widened to 64 bits so that offset + length cannot wrap around.
        const uint64_t offset = Big32(companion, 26 + 12 * i + 4);
        const uint64_t length = Big32(companion, 26 + 12 * i + 8);
        if (offset < 26 + 12 * entries || offset + length > companion.size())
            return false;
        ranges.push_back({offset, offset + length});
    }
    // Once sorted by start, comparing neighbours is enough to find an overlap; ranges that only
    // touch, such as 50 to 82 and 82 to 90, pass.
    std::sort(ranges.begin(), ranges.end());
    for (size_t i = 1; i < ranges.size(); ++i)
        if (ranges[i].first < ranges[i - 1].second)
            return false;
    return true;
}

OSStatus WriteFileWithAppleDouble(const std::vector<uint8_t>& contents, const std::vector<uint8_t>& companion,
                                  const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !MakeFolders(path.substr(0, slash)))
        return paramErr;
    {
        // O_NOFOLLOW makes the open fail when the last component is a link, instead of writing to
        // its target.
        StFileDescriptor file(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (!file.IsOpen())
            return ioErr;
        const uint8_t* next = contents.data();
        size_t left = contents.size();
        while (left > 0) {
            const ssize_t wrote = write(file.Get(), next, left);
            if (wrote < 0 && errno == EINTR)
                continue;
            if (wrote <= 0)
                return ioErr;
            next += wrote;
            left -= size_t(wrote);
        }
        // Closing explicitly matters because some file systems report a failed write only at this
        // point.
        if (file.Close() != 0)
            return ioErr;
    }
    if (companion.empty() || !IsValidAppleDouble(companion))
        return noErr;
    const size_t entries = size_t(companion[24]) << 8 | companion[25];
    for (size_t i = 0; i < entries; ++i) {
        const uint32_t id = Big32(companion, 26 + 12 * i);
        const uint32_t offset = Big32(companion, 26 + 12 * i + 4);
        const uint32_t length = Big32(companion, 26 + 12 * i + 8);
        if (id == 2 && offset != 0 && length != 0)  // the resource fork; failures are ignored
            lsetxattr(path.c_str(), kResourceForkAttribute, companion.data() + offset, length, 0);
    }
    std::vector<uint8_t> finder(32, 0);
    if (companion.size() >= 62)
        std::copy(companion.begin() + 50, companion.begin() + 60, finder.begin());
    // A failure here is returned, unlike one for the fork, although the contents are already
    // written.
    return lsetxattr(path.c_str(), kFinderInfoAttribute, finder.data(), finder.size(), 0) == 0 ? noErr
                                                                                             : OSStatus(ioErr);
}

std::string AppleDoublePathForPath(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "._" + path : path.substr(0, slash + 1) + "._" + path.substr(slash + 1);
}

std::string UniqueFilenameFromName(const std::string& name, const std::string& folder) {
    auto taken = [&](const std::string& candidate) {
        struct stat info {};
        // lstat also finds a link whose target is gone, so such a name counts as taken.
        return lstat((folder + "/" + candidate).c_str(), &info) == 0;
    };
    if (!taken(name))
        return name;
    const size_t dot = name.find_last_of('.');
    // A leading dot starts no extension: ".profile" is all root.
    const bool hasExtension = dot != std::string::npos && dot > 0;
    const std::string extension = hasExtension ? name.substr(dot + 1) : std::string();
    std::string root = hasExtension ? name.substr(0, dot) : name;
    // Root and extension share 247 bytes, which leaves room for the number. With "txt" a root of
    // 300 bytes is cut to 244, and "-1.txt" makes 250.
    const size_t longest = 247 - std::min<size_t>(extension.size(), 247);
    if (root.size() > longest + 1)
        root.resize(longest);
    for (unsigned number = 1; number < 1000000; ++number) {
        const std::string candidate = root + "-" + std::to_string(number) + "." + extension;
        if (!taken(candidate))
            return candidate;
    }
    return name;
}
