/*
 * Runs a socket service that carries out file copies, replacements and symbolic links for local
 * clients with the daemon's own rights. RunPrivd accepts connections and gives each admitted one a
 * thread in ServePrivdConnection, which takes the peer's identity from the kernel, reads a
 * length-prefixed frame and passes it to CreatePrivdReply. That parses the property list, and
 * Handle checks the command, token, euid and authorisation in that order before a Do function
 * touches a file. The result comes back as an Outcome, which becomes the reply and, for a refusal,
 * a log line. The threads share the authoriser and the count gConnections.
 */
#include "PrivilegedDaemon.h"

#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFError.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFPropertyList.h"
#include "Posix/StFileDescriptor.h"
#include "foundation/ObjectRef.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <iterator>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <random>
#include <sys/socket.h>
#include <sys/stat.h>
#include <syslog.h>
#include <thread>
#include <unistd.h>

namespace {

// Added to an errno to form the status code sent to the client, so EISDIR (21) is sent as 100021.
constexpr int kPosixStatusOffset = 100000;
constexpr int kMaximumConnections = 8;
constexpr int kReadTimeoutMs = 10000;

// A refusal or failure: the reply's result and, for "OSStatus", its code.
struct Outcome {
    const char* result;
    int status = 0;
    std::string reason;
};

Outcome OK() { return {"OK", 0, {}}; }
Outcome Refused(const char* result, std::string reason) { return {result, 0, std::move(reason)}; }
Outcome Failed(int error, std::string reason) { return {"OSStatus", kPosixStatusOffset + error, std::move(reason)}; }

// The result is borrowed from the request, so it must not be released or used once the request is
// gone; it is null when the key is absent.
CFTypeRef Value(CFDictionaryRef request, const char* key) {
    ObjectRef<CFStringRef> name = Adopt(CFStringCreateWithUTF8(key));
    return CFDictionaryGetValue(request, name.Get());
}

bool StringValue(CFDictionaryRef request, const char* key, std::string* value) {
    CFTypeRef found = Value(request, key);
    if (!found || CFGetTypeID(found) != CFStringGetTypeID())
        return false;
    *value = CFStringGetUTF8(static_cast<CFStringRef>(found));
    return true;
}

// An absolute path without ".", ".." or empty components, split into its folder's components and its name.
bool SplitPath(const std::string& path, std::vector<std::string>* folders, std::string* name) {
    // The shortest accepted path is a slash and one character, so "/" itself is refused. An
    // embedded NUL is refused because the later c_str() calls would stop at it and open a
    // different path from the one checked.
    if (path.size() < 2 || path[0] != '/' || path.find('\0') != std::string::npos)
        return false;
    std::vector<std::string> parts;
    // Going on while start equals the size lets a trailing slash show up as an empty part: "/a/"
    // yields "a", then start is 3, the part is empty and the path is refused. "/usr/lib/x" ends
    // with folders "usr" and "lib" and the name "x".
    for (size_t start = 1; start <= path.size();) {
        const size_t slash = std::min(path.find('/', start), path.size());
        const std::string part = path.substr(start, slash - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        parts.push_back(part);
        start = slash + 1;
    }
    *name = parts.back();
    parts.pop_back();
    *folders = std::move(parts);
    return true;
}

// The folder opened component by component, never following a link.
StFileDescriptor OpenFolder(const std::vector<std::string>& folders) {
    StFileDescriptor folder(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (const std::string& part : folders) {
        if (!folder.IsOpen())
            break;
        // O_NOFOLLOW covers just the last component of a path, so opening one component per call
        // extends it to each folder on the way.
        folder = StFileDescriptor(::openat(folder.Get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    return folder;
}

// An open folder and a name inside it. Later calls work relative to this descriptor, so renaming
// or replacing a folder on the path afterwards doesn't lead them elsewhere.
struct ResolvedPath {
    StFileDescriptor folder{-1};
    std::string name;
};

bool Resolve(const std::string& path, ResolvedPath* resolved, int* error) {
    std::vector<std::string> folders;
    if (!SplitPath(path, &folders, &resolved->name)) {
        *error = EINVAL;
        return false;
    }
    resolved->folder = OpenFolder(folders);
    *error = resolved->folder.IsOpen() ? 0 : errno;
    return resolved->folder.IsOpen();
}

// The peer's own regular file, opened for reading without following a link.
StFileDescriptor OpenPeerSource(const ResolvedPath& source, const PrivdPeer& peer, struct stat* info, int* error) {
    // O_NONBLOCK keeps the open from hanging on a FIFO without a writer, which the type check
    // below then rejects.
    StFileDescriptor file(::openat(source.folder.Get(), source.name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (!file.IsOpen()) {
        *error = errno;
        return file;
    }
    // The checks look at the open descriptor rather than the path, so they hold for the very file
    // that will be read. A failed fstat is also given as EPERM.
    if (::fstat(file.Get(), info) != 0 || !S_ISREG(info->st_mode) || info->st_uid != peer.uid) {
        *error = EPERM;
        return StFileDescriptor(-1);
    }
    return file;
}

int CopyContents(int from, int to) {
    char buffer[65536];
    while (true) {
        const ssize_t count = ::read(from, buffer, sizeof buffer);
        if (count == 0)
            return 0;
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // write may take fewer bytes than asked: if 4096 of 65536 go out, the next round writes
        // the remaining 61440 from offset 4096. An interrupted write adds 0 and is tried again.
        for (ssize_t done = 0; done < count;) {
            const ssize_t written = ::write(to, buffer + done, size_t(count - done));
            if (written < 0 && errno != EINTR)
                return errno;
            done += written > 0 ? written : 0;
        }
    }
}

// Writes the source's bytes under a fresh temporary name in the folder, with
// the owner and mode given, then renames it over `name`; 0 or errno.
int ReplaceAtomically(int folder, const std::string& name, int source, uid_t owner, gid_t group, mode_t mode) {
    std::random_device random;
    std::string temporary;
    StFileDescriptor file(-1);
    // A new random name is tried up to eight times, but just after EEXIST; other errors end at
    // once. O_EXCL ensures that the file is newly made, and 0600 keeps it private until its owner
    // and mode are set.
    for (int attempt = 0; attempt < 8 && !file.IsOpen(); ++attempt) {
        temporary = ".privd-" + std::to_string(random()) + ".tmp";
        file = StFileDescriptor(::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!file.IsOpen() && errno != EEXIST)
            return errno;
    }
    if (!file.IsOpen())
        return EEXIST;
    int error = CopyContents(source, file.Get());
    // Ownership comes before the mode because changing the owner can clear the set-user-ID and
    // set-group-ID bits, which fchmod then sets as asked.
    if (!error && ::fchown(file.Get(), owner, group) != 0)
        error = errno;
    // The mask drops the file-type bits of st_mode: 0100644 becomes 0644.
    if (!error && ::fchmod(file.Get(), mode & 07777) != 0)
        error = errno;
    // Flushed before the rename, so that the name doesn't come to point at contents not yet
    // written out. The temporary is in the same folder, which keeps the rename within one file
    // system.
    if (!error && ::fsync(file.Get()) != 0)
        error = errno;
    if (!error && ::renameat(folder, temporary.c_str(), folder, name.c_str()) != 0)
        error = errno;
    // A failure in the steps above leaves whatever was under `name` as it was, so the temporary is
    // all there is to remove.
    if (error)
        ::unlinkat(folder, temporary.c_str(), 0);
    return error;
}

Outcome DoCopyFile(CFDictionaryRef request, const PrivdPeer& peer) {
    std::string sourcePath, folderPath, name;
    if (!StringValue(request, "SourcePath", &sourcePath) || !StringValue(request, "DestDirPath", &folderPath))
        return Refused("ParamError", "missing paths");
    ResolvedPath source;
    int error = 0;
    if (!Resolve(sourcePath, &source, &error))
        return Refused("ParamError", "unresolvable source " + sourcePath);
    std::vector<std::string> folders;
    std::string last;
    if (!SplitPath(folderPath, &folders, &last))
        return Refused("ParamError", "bad folder " + folderPath);
    // The destination path names a folder, so its last component is opened too: "/srv/data" splits
    // into "srv" and "data", and both go to OpenFolder.
    folders.push_back(last);
    StFileDescriptor destination = OpenFolder(folders);
    if (!destination.IsOpen())
        return Refused("ParamError", "unresolvable folder " + folderPath);
    if (!StringValue(request, "Name", &name))
        name = source.name;
    // The name is used relative to the open folder, so a slash or ".." would lead out of it.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        return Refused("ParamError", "bad name " + name);
    struct stat info;
    StFileDescriptor file = OpenPeerSource(source, peer, &info, &error);
    if (!file.IsOpen())
        return Failed(error, "source not the peer's regular file: " + sourcePath);
    struct stat existing;
    // A link is judged as itself, so one pointing at a folder passes this test and the rename
    // replaces the link. A name that doesn't exist yet passes too.
    if (::fstatat(destination.Get(), name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(existing.st_mode))
        return Failed(EISDIR, "a folder is in the way");
    if (int failure = ReplaceAtomically(destination.Get(), name, file.Get(), peer.uid, peer.gid, info.st_mode))
        return Failed(failure, "copy failed");
    return OK();
}

Outcome DoSwapFile(CFDictionaryRef request, const PrivdPeer& peer) {
    std::string sourcePath, destinationPath;
    if (!StringValue(request, "SourcePath", &sourcePath) || !StringValue(request, "DestPath", &destinationPath))
        return Refused("ParamError", "missing paths");
    ResolvedPath source, destination;
    int error = 0;
    if (!Resolve(sourcePath, &source, &error))
        return Refused("ParamError", "unresolvable source " + sourcePath);
    if (!Resolve(destinationPath, &destination, &error))
        return Refused("ParamError", "unresolvable destination folder " + destinationPath);
    struct stat sourceInfo;
    StFileDescriptor file = OpenPeerSource(source, peer, &sourceInfo, &error);
    if (!file.IsOpen())
        return Failed(error, "source not the peer's regular file: " + sourcePath);
    struct stat target;
    // Used when the destination doesn't exist yet; an existing regular file supplies its own
    // owner, group and mode instead.
    uid_t owner = peer.uid;
    gid_t group = peer.gid;
    mode_t mode = sourceInfo.st_mode;
    if (::fstatat(destination.folder.Get(), destination.name.c_str(), &target, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!S_ISREG(target.st_mode))
            return Failed(S_ISLNK(target.st_mode) ? ELOOP : EISDIR, "destination is no regular file");
        owner = target.st_uid;
        group = target.st_gid;
        mode = target.st_mode;
    }
    if (int failure = ReplaceAtomically(destination.folder.Get(), destination.name, file.Get(), owner, group, mode))
        return Failed(failure, "replacement failed");
    // The source goes only when it is still the file that was copied.
    struct stat now;
    // If both paths are equal, the rename has already put a new inode there, so the numbers differ
    // and the result is kept. `file` still holds the old inode open, so its number can't be reused
    // meanwhile. A source that is gone or changed is left alone and the request still succeeds.
    if (::fstatat(source.folder.Get(), source.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
        now.st_ino == sourceInfo.st_ino && now.st_dev == sourceInfo.st_dev &&
        ::unlinkat(source.folder.Get(), source.name.c_str(), 0) != 0)
        return Failed(errno, "source not removed");
    return OK();
}

Outcome DoSymlinkFile(CFDictionaryRef request, const PrivdPeer&) {
    std::string target, linkPath;
    if (!StringValue(request, "SourcePath", &target) || !StringValue(request, "DestPath", &linkPath))
        return Refused("ParamError", "missing paths");
    std::vector<std::string> ignored;
    std::string ignoredName;
    // Just the target's form is checked; it isn't opened, so a link to something that doesn't
    // exist can be made.
    if (!SplitPath(target, &ignored, &ignoredName))
        return Refused("ParamError", "bad link target " + target);
    ResolvedPath link;
    int error = 0;
    if (!Resolve(linkPath, &link, &error))
        return Refused("ParamError", "unresolvable link folder " + linkPath);
    struct stat existing;
    if (::fstatat(link.folder.Get(), link.name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(existing.st_mode))
        return Failed(EISDIR, "a folder is in the way");
    const std::string temporary = ".privd-link-" + std::to_string(std::random_device()()) + ".tmp";
    // symlinkat fails on an existing name, so the link is made under a temporary name and then
    // renamed over the file or link that was there.
    if (::symlinkat(target.c_str(), link.folder.Get(), temporary.c_str()) != 0)
        return Failed(errno, "link not made");
    if (::renameat(link.folder.Get(), temporary.c_str(), link.folder.Get(), link.name.c_str()) != 0) {
        const int failure = errno;
        ::unlinkat(link.folder.Get(), temporary.c_str(), 0);
        return Failed(failure, "link not placed");
    }
    return OK();
}

// The request's paths, as the authoriser is asked about them.
std::vector<std::string> RequestPaths(CFDictionaryRef request) {
    std::vector<std::string> paths;
    for (const char* key : {"SourcePath", "DestDirPath", "DestPath"}) {
        std::string path;
        if (StringValue(request, key, &path))
            paths.push_back(path);
    }
    return paths;
}

// Writes *command before the other checks, so that a refused request can be logged under the name
// the client gave.
Outcome Handle(CFDictionaryRef request, const PrivdPeer& peer, MPrivdAuthoriser& authoriser, std::string* command) {
    if (!StringValue(request, "Command", command))
        return Refused("UnknownCommand", "no command");
    static const char* const kKnown[] = {"Ping", "DoCopyFile", "DoSwapFile", "DoSymlinkFile", "Abort"};
    if (std::find_if(std::begin(kKnown), std::end(kKnown), [&](const char* known) { return *command == known; }) ==
        std::end(kKnown))
        return Refused("UnknownCommand", "unknown command");
    if (*command == "Abort")
        return Refused("Unauthorized", "the client gave up");
    if (CFTypeRef token = Value(request, "ClientAuthorizationData");
        token && (CFGetTypeID(token) != CFDataGetTypeID() || CFDataGetLength(static_cast<CFDataRef>(token)) != 32))
        return Refused("Unauthorized", "malformed authorization data");
    if (CFTypeRef euid = Value(request, "euid")) {
        // -1 can't equal a uid, which is unsigned before widening, so an euid of some other type
        // is refused. With peer uid 1000, both the number 1000 and the text "1000" pass.
        long long value = -1;
        if (CFGetTypeID(euid) == CFNumberGetTypeID())
            CFNumberGetValue(static_cast<CFNumberRef>(euid), kCFNumberLongLongType, &value);
        else if (CFGetTypeID(euid) == CFStringGetTypeID())
            value = std::atoll(CFStringGetUTF8(static_cast<CFStringRef>(euid)).c_str());
        if (value != (long long)peer.uid)
            return Refused("Unauthorized", "request for another user (euid " + std::to_string(value) + ")");
    }
    // Ping is authorised as well; no file is touched before this call.
    if (!authoriser.IsAuthorized(peer, *command, RequestPaths(request)))
        return Refused("Unauthorized", "not authorised");
    if (*command == "Ping")
        return OK();
    if (*command == "DoCopyFile")
        return DoCopyFile(request, peer);
    if (*command == "DoSwapFile")
        return DoSwapFile(request, peer);
    // Reached by elimination: a name added to kKnown needs its own branch above, or it would run
    // as DoSymlinkFile.
    return DoSymlinkFile(request, peer);
}

// Returned at +1. The dictionary retains its values, so the adopted references can release theirs.
CFDictionaryRef ReplyDictionary(const Outcome& outcome) {
    CFMutableDictionaryRef reply =
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    ObjectRef<CFStringRef> result = Adopt(CFStringCreateWithUTF8(outcome.result));
    CFDictionarySetValue(reply, CFSTR("result"), result.Get());
    if (outcome.status) {
        const SInt32 status = outcome.status;
        ObjectRef<CFNumberRef> code = Adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &status));
        CFDictionarySetValue(reply, CFSTR("OSStatusCode"), code.Get());
    }
    return reply;
}

bool ReadFully(int fd, void* buffer, size_t length) {
    auto* bytes = static_cast<char*>(buffer);
    for (size_t done = 0; done < length;) {
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, kReadTimeoutMs) != 1)
            return false;
        const ssize_t count = ::recv(fd, bytes + done, length - done, 0);
        if (count <= 0 && !(count < 0 && errno == EINTR))
            return false;
        done += count > 0 ? size_t(count) : 0;
    }
    return true;
}

bool WriteFully(int fd, const void* buffer, size_t length) {
    auto* bytes = static_cast<const char*>(buffer);
    for (size_t done = 0; done < length;) {
        // MSG_NOSIGNAL makes a closed peer show up as an EPIPE error instead of a SIGPIPE that
        // could end the process.
        const ssize_t count = ::send(fd, bytes + done, length - done, MSG_NOSIGNAL);
        if (count < 0 && errno != EINTR)
            return false;
        done += count > 0 ? size_t(count) : 0;
    }
    return true;
}

// Raised by RunPrivd before a thread starts and lowered by that thread at its end, so it also
// covers accepted connections whose thread has yet to run.
std::atomic<int> gConnections{0};

}  // namespace

void LogPrivdRefusal(const PrivdPeer& peer, const std::string& command, const std::string& reason) {
    std::fprintf(stderr, "privd: refused %s from uid %u pid %d: %s\n", command.c_str(), unsigned(peer.uid),
                 int(peer.pid), reason.c_str());
    ::syslog(LOG_WARNING, "refused %s from uid %u pid %d: %s", command.c_str(), unsigned(peer.uid), int(peer.pid),
             reason.c_str());
}

CFDictionaryRef CreatePrivdReply(const std::string& frame, const PrivdPeer& peer, MPrivdAuthoriser& authoriser) {
    ObjectRef<CFDataRef> data =
        Adopt(CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(frame.data()), CFIndex(frame.size())));
    CFErrorRef parseError = nullptr;
    ObjectRef<CFPropertyListRef> list =
        Adopt(CFPropertyListCreateWithData(nullptr, data.Get(), kCFPropertyListImmutable, nullptr, &parseError));
    ObjectRef<CFErrorRef> error = Adopt(parseError);
    // Covers both unreadable data, where the parser's error fills the reply, and a valid property
    // list of another type, where there is no error and the defaults below are used.
    if (!list || CFGetTypeID(list.Get()) != CFDictionaryGetTypeID()) {
        LogPrivdRefusal(peer, "?", "no property list");
        CFMutableDictionaryRef reply =
            CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
        CFDictionarySetValue(reply, CFSTR("result"), CFSTR("NSError"));
        CFDictionarySetValue(reply, CFSTR("ErrorDomain"), error ? CFErrorGetDomain(error.Get()) : CFSTR("NSCocoaErrorDomain"));
        const SInt32 code = error ? SInt32(CFErrorGetCode(error.Get())) : SInt32(kCFPropertyListReadCorruptError);
        ObjectRef<CFNumberRef> number = Adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &code));
        CFDictionarySetValue(reply, CFSTR("ErrorCode"), number.Get());
        ObjectRef<CFStringRef> description = Adopt(error ? CFErrorCopyDescription(error.Get()) : nullptr);
        CFDictionarySetValue(reply, CFSTR("ErrorDescription"),
                             description ? description.Get() : CFSTR("The data is not a property list."));
        return reply;
    }
    std::string command = "?";
    Outcome outcome;
    // Turns an exception into a reply: ENOMEM (12) is sent as 100012. An exception leaving the
    // connection's thread would end the whole daemon.
    try {
        outcome = Handle(static_cast<CFDictionaryRef>(list.Get()), peer, authoriser, &command);
    } catch (...) {
        outcome = Failed(ENOMEM, "internal failure");
    }
    if (!outcome.reason.empty() && std::strcmp(outcome.result, "OK") != 0)
        LogPrivdRefusal(peer, command, outcome.reason);
    return ReplyDictionary(outcome);
}

void ServePrivdConnection(int connection, MPrivdAuthoriser& authoriser) {
    StFileDescriptor held(connection);
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return;
    const PrivdPeer peer{credentials.pid, credentials.uid, credentials.gid};
    uint32_t frameLength = 0;
    if (!ReadFully(connection, &frameLength, sizeof frameLength))
        return;
    // Checked before the buffer is allocated: a length of 1048576 is accepted, 1048577 is not.
    if (frameLength > kPrivdMaximumFrame) {
        LogPrivdRefusal(peer, "?", "oversize frame of " + std::to_string(frameLength) + " bytes");
        return;
    }
    std::string frame(frameLength, '\0');
    if (!ReadFully(connection, frame.data(), frame.size()))
        return;
    ObjectRef<CFDictionaryRef> reply = Adopt(CreatePrivdReply(frame, peer, authoriser));
    ObjectRef<CFDataRef> bytes =
        Adopt(CFPropertyListCreateData(nullptr, reply.Get(), kCFPropertyListBinaryFormat_v1_0, 0, nullptr));
    if (!bytes)
        return;  // closing tells the client at once
    const uint32_t replyLength = uint32_t(CFDataGetLength(bytes.Get()));
    if (WriteFully(connection, &replyLength, sizeof replyLength))
        WriteFully(connection, CFDataGetBytePtr(bytes.Get()), replyLength);
    // One request per connection: whatever else the client sends is not read.
}

void RunPrivd(int listeningSocket, MPrivdAuthoriser& authoriser, int idleSeconds) {
    while (true) {
        pollfd ready{listeningSocket, POLLIN, 0};
        // poll counts milliseconds: 20 seconds become 20000, and 0 or less becomes -1, which waits
        // without limit.
        const int polled = ::poll(&ready, 1, idleSeconds > 0 ? idleSeconds * 1000 : -1);
        // A quiet interval ends the loop just when no connection is being served; otherwise the
        // loop waits another interval.
        if (polled == 0 && gConnections.load() == 0)
            return;
        if (polled < 0 && errno != EINTR)
            return;
        if (polled <= 0)
            continue;
        const int connection = ::accept4(listeningSocket, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0 && errno == EINVAL)
            return;  // the socket was shut down
        if (connection < 0)
            continue;
        // fetch_add returns the count before the addition: the eighth connection sees 7 and is
        // served, the ninth sees 8, gives its place back and is closed without a reply.
        if (gConnections.fetch_add(1) >= kMaximumConnections) {
            gConnections.fetch_sub(1);
            StFileDescriptor refused(connection);
            continue;
        }
        std::thread([connection, &authoriser] {
            ServePrivdConnection(connection, authoriser);
            gConnections.fetch_sub(1);
        }).detach();
    }
}
