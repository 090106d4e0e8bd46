/*
 * Translates between URLs, RemoteLocation fields, keychain entries and temporary files on disk.
 * RemoteLocationFromURL splits a URL and removes its escapes, CreateURLFromRemoteLocation escapes
 * the fields and joins them again, and the two must stay each other's inverse, because other code
 * tells whether a location is usable by sending it through both. The fields hold plain text, a
 * port of 0 means that the URL names none, and the path lacks the slash that separates it from the
 * host. Temporary copies go into a folder tree that repeats the account and the remote folders.
 */
#include "remote/RemoteLocation.h"

#include "CoreFoundation/CFUUID.h"
#include "CoreServices/FileErrors.h"
#include "CoreServices/Folders.h"
#include "Posix/StFileDescriptor.h"
#include "foundation/KeychainPasswords.h"
#include "foundation/ObjectRef.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>

namespace {

// The protocol under which FTP account passwords are also found.
constexpr SecProtocolType kFTPAccountProtocol = 'ftpa';

std::string UTF8(CFStringRef string) { return string ? CFStringGetUTF8(string) : std::string(); }

// A host name or address holds none of the characters that end a URL's
// host, and no escape, space or control character: a host such as "a%2Fb"
// would name another server once the URL is made again.
bool IsPlainHostName(const std::string& host) {
    // Read as unsigned so that UTF-8 bytes above 0x7F do not turn negative and fail the test
    // against the space.
    for (const unsigned char c : host)
        if (c <= ' ' || c == 0x7F || std::strchr("/?#@%\\", c))
            return false;
    // A colon belongs only to an IPv6 address, which has two or more.
    const auto colons = std::count(host.begin(), host.end(), ':');
    // "::1" passes with two colons, while "host:21" has one and is refused, since its end would be
    // read as a port.
    return colons == 0 || colons >= 2;
}

// The host as a URL writes it: an IPv6 address in brackets.
std::string HostInURL(const std::string& host) {
    // "::1" becomes "[::1]", since its colons would otherwise run into the port's. A host already
    // in brackets is left alone.
    return host.find(':') != std::string::npos && host.front() != '[' ? "[" + host + "]" : host;
}

// False for a broken escape ("%" without two hex digits, or bytes that are
// not UTF-8); a missing part is the empty one.
bool Unescaped(CFStringRef string, std::string* out) {
    out->clear();
    if (!string)
        return true;
    auto plain = Adopt(CFURLCreateStringByReplacingPercentEscapes(nullptr, string, CFSTR("")));
    if (!plain)
        return false;
    *out = UTF8(plain.Get());
    return true;
}

// What else is escaped in a user or password, and in a path: every
// character that would end the part or start another (a "#" in a file name
// would cut the path at a fragment).
const CFStringRef kUserInfoDelimiters = CFSTR(";/?:@&=+$,#[]");
// Unlike the set for users and passwords, this one leaves out the slash, so folders stay separate:
// "a b/c#d" becomes "a%20b/c%23d".
const CFStringRef kPathDelimiters = CFSTR("?:@&=+$,;#[]");

// Escaped for a URL: illegal characters always, and `more`.
std::string Escaped(const std::string& text, CFStringRef more, bool* ok) {
    // The flag is set to false on failure and otherwise left alone, so one flag can collect the
    // outcome of several calls.
    auto string = Adopt(CFStringCreateWithUTF8(text));
    auto escaped = Adopt(string ? CFURLCreateStringByAddingPercentEscapes(nullptr, string.Get(), nullptr, more,
                                                                           kCFStringEncodingUTF8)
                                : nullptr);
    if (!escaped)
        *ok = false;
    return escaped ? UTF8(escaped.Get()) : std::string();
}

// One safe file-name component: "%" and "/" escaped as %25 and %2F, NUL
// dropped, and "", "." and ".." given a leading "_".
std::string SafeComponent(const std::string& name) {
    // Escaping "%" as well keeps different names apart: "a/b" becomes "a%2Fb", and a name that
    // really is "a%2Fb" becomes "a%252Fb".
    std::string safe;
    for (char c : name) {
        if (c == '%')
            safe += "%25";
        else if (c == '/')
            safe += "%2F";
        else if (c != '\0')
            safe += c;
    }
    if (safe.empty() || safe == "." || safe == "..")
        safe = "_" + safe;
    return safe;
}

OSStatus MakePrivateFolder(const std::string& path) {
    // A folder that exists already is fine, but it is looked at with lstat, which does not follow
    // links: a symbolic link or a file in its place gives ENOTDIR.
    if (::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0)
            return kPOSIXErrorStatusBase + errno;
        return S_ISDIR(info.st_mode) ? noErr : kPOSIXErrorStatusBase + ENOTDIR;
    }
    return kPOSIXErrorStatusBase + errno;
}

std::string NewUUIDString() {
    auto uuid = Adopt(CFUUIDCreate(nullptr));
    auto text = Adopt(uuid ? CFUUIDCreateString(nullptr, uuid.Get()) : nullptr);
    return UTF8(text.Get());
}

}  // namespace

// "a/b.txt" gives "b.txt". A path that ends in a slash gives the empty string, which callers take
// as the sign of a folder.
std::string RemoteLocation::FileName() const {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Keeps the final slash, so that the folder path followed by the file name is exactly the path
// again.
std::string RemoteLocation::FolderPath() const {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The password plays no part, so a location typed without one still matches the document opened
// with it.
bool RemoteLocation::SameItemAs(const RemoteLocation& other) const {
    return sftp == other.sftp && port == other.port && strcasecmp(host.c_str(), other.host.c_str()) == 0 &&
           strcasecmp(user.c_str(), other.user.c_str()) == 0 && path == other.path;
}

bool IsAnonymousRemoteLocation(const RemoteLocation& location) {
    // An empty host counts too, which keeps such a location from ever reaching the keychain.
    return location.host.empty() || location.user.empty() || strcasecmp(location.user.c_str(), "ftp") == 0 ||
           strcasecmp(location.user.c_str(), "anonymous") == 0;
}

std::string PasswordForRemoteLocation(const RemoteLocation& location) {
    if (!location.password.empty())
        return location.password;
    if (IsAnonymousRemoteLocation(location))
        return {};
    auto host = Adopt(CFStringCreateWithUTF8(location.host));
    auto user = Adopt(CFStringCreateWithUTF8(location.user));
    const SecProtocolType own = location.sftp ? kSecProtocolTypeSSH : kSecProtocolTypeFTP;
    // The location's own protocol is tried first, so its entry wins when both exist.
    for (SecProtocolType protocol : {own, kFTPAccountProtocol}) {
        OSStatus err = noErr;
        auto password = Adopt(CopyInternetPassword(host.Get(), user.Get(), UInt16(location.port), protocol, nullptr, &err));
        if (password && err == noErr)
            return UTF8(password.Get());
    }
    return {};
}

// A null or unreadable URL also counts as anonymous, so true does not prove that the URL is
// usable.
bool IsAnonymousFTPURL(CFURLRef url) {
    RemoteLocation location;
    return !url || RemoteLocationFromURL(url, &location) != noErr || IsAnonymousRemoteLocation(location);
}

// An anonymous location succeeds without storing anything, while a named user without a password
// is an error.
OSStatus StoreFTPURLPasswordInKeychain(CFURLRef url) {
    if (!url)
        return paramErr;
    RemoteLocation location;
    if (OSStatus err = RemoteLocationFromURL(url, &location))
        return err;
    if (IsAnonymousRemoteLocation(location))
        return noErr;
    if (location.password.empty())
        return coreFoundationUnknownErr;
    auto host = Adopt(CFStringCreateWithUTF8(location.host));
    auto user = Adopt(CFStringCreateWithUTF8(location.user));
    auto password = Adopt(CFStringCreateWithUTF8(location.password));
    if (!host || !user || !password)
        return coreFoundationUnknownErr;
    // Stored under the protocol that PasswordForRemoteLocation tries first, so the new password is
    // found ahead of an entry under the other one.
    return SetInternetPassword(host.Get(), user.Get(), UInt16(location.port),
                               location.sftp ? kSecProtocolTypeSSH : kSecProtocolTypeFTP, password.Get());
}

// The user name stays in the result, which the caller owns. The status is tracked locally because
// err may be null.
CFURLRef CopyFTPURLWithoutPassword(CFURLRef url, OSStatus* err) {
    RemoteLocation location;
    OSStatus status = url ? RemoteLocationFromURL(url, &location) : OSStatus(paramErr);
    CFURLRef result = status == noErr ? CreateURLFromRemoteLocation(location, false, &status) : nullptr;
    if (err)
        *err = status;
    return result;
}

std::string URLTextWithoutPassword(const std::string& text) {
    const size_t scheme = text.find("://");
    if (scheme == std::string::npos)
        return text;
    const size_t start = scheme + 3;
    const size_t end = text.find_first_of("/?#", start);
    const size_t at = text.rfind('@', end == std::string::npos ? std::string::npos : end);
    if (at == std::string::npos || at < start)
        return text;
    const size_t colon = text.find(':', start);
    if (colon == std::string::npos || colon > at)
        return text;
    return text.substr(0, colon + 1) + text.substr(at);
}

bool HasSSHKeyFileForURL(CFURLRef url) {
    RemoteLocation location;
    if (!URLIsSFTP(url) || RemoteLocationFromURL(url, &location) != noErr)
        return false;
    const char* home = std::getenv("HOME");
    const std::string name = location.user + "@" + location.host;
    // The null test must come before a string is made from home. A slash in the name would lead
    // out of the .ssh folder, so it is refused.
    if (!home || location.user.empty() || name.find('/') != std::string::npos)
        return false;
    struct stat info {};
    // Looks for a file such as "~/.ssh/joe@host". Because stat follows links, a link to a regular
    // file counts as well.
    return ::stat((std::string(home) + "/.ssh/" + name).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsFTPOrSFTPURL(CFURLRef url) {
    auto scheme = Adopt(url ? CFURLCopyScheme(url) : nullptr);
    // A null URL or one without a scheme gives an empty string here, which matches neither name.
    const std::string text = UTF8(scheme.Get());
    return strcasecmp(text.c_str(), "ftp") == 0 || strcasecmp(text.c_str(), "sftp") == 0;
}

bool URLIsSFTP(CFURLRef url) {
    auto scheme = Adopt(url ? CFURLCopyScheme(url) : nullptr);
    return strcasecmp(UTF8(scheme.Get()).c_str(), "sftp") == 0;
}

// On a failure after the arguments are accepted, the location is reset to its empty state, so a
// caller never sees some fields of a refused URL.
OSStatus RemoteLocationFromURL(CFURLRef url, RemoteLocation* location) {
    if (!url || !location)
        return paramErr;
    *location = RemoteLocation();
    location->sftp = URLIsSFTP(url);
    auto host = Adopt(CFURLCopyHostName(url));
    location->host = UTF8(host.Get());
    if (location->host.empty() || !IsPlainHostName(location->host)) {
        *location = RemoteLocation();
        return coreFoundationUnknownErr;
    }
    const SInt32 port = CFURLGetPortNumber(url);
    // CFURLGetPortNumber gives -1 when the URL has no port, which is stored as 0.
    location->port = port > 0 ? unsigned(port) : 0;
    auto user = Adopt(CFURLCopyUserName(url));
    auto password = Adopt(CFURLCopyPassword(url));
    auto path = Adopt(CFURLCopyStrictPath(url, nullptr));
    // A part that cannot be read is refused rather than dropped: without its
    // user, a login would go anonymous and lose the password.
    if (!Unescaped(user.Get(), &location->user) || !Unescaped(password.Get(), &location->password) ||
        !Unescaped(path.Get(), &location->path)) {
        *location = RemoteLocation();
        return coreFoundationUnknownErr;
    }
    return noErr;
}

CFURLRef CreateURLFromRemoteLocation(const RemoteLocation& location, bool includePassword, OSStatus* err) {
    bool ok = true;
    std::string text = location.sftp ? "sftp://" : "ftp://";
    if (!location.user.empty()) {
        text += Escaped(location.user, kUserInfoDelimiters, &ok) + ":";
        if (includePassword)
            text += Escaped(location.password, kUserInfoDelimiters, &ok);
        text += "@";
    }
    text += HostInURL(location.host);
    if (location.port != 0)
        text += ":" + std::to_string(location.port);
    // Puts back the one slash that the strict path leaves out, so an absolute path shows two.
    text += "/" + Escaped(location.path, kPathDelimiters, &ok);
    // If any part could not be escaped there is no URL at all, since one with a part missing would
    // name something else.
    auto string = Adopt(ok ? CFStringCreateWithUTF8(text) : nullptr);
    CFURLRef url = string ? CFURLCreateWithString(nullptr, string.Get(), nullptr) : nullptr;
    if (err)
        *err = url ? noErr : coreFoundationUnknownErr;
    return url;
}

std::string RemoteLocationDisplayURL(const RemoteLocation& location) {
    auto url = Adopt(CreateURLFromRemoteLocation(location, false, nullptr));
    return url ? UTF8(CFURLGetString(url.Get())) : std::string();
}

std::string FTPTemporaryFolder() {
    std::string caches;
    // Any failure gives the empty string, which callers must test before they add to it.
    if (Folders::MakeFolder(Folders::Place::kCaches, Folders::Domain::kUser, &caches) != noErr)
        return {};
    const std::string folder = caches + "/FTPTemp";
    return MakePrivateFolder(folder) == noErr ? folder : std::string();
}

OSStatus MakeTemporaryFileForRemoteLocation(const RemoteLocation& location, std::string* path) {
    if (!path || location.FileName().empty())
        return paramErr;
    std::string folder = FTPTemporaryFolder();
    if (folder.empty())
        return kPOSIXErrorStatusBase + EACCES;
    // For joe on the SFTP host "h", port 2222, and the path "docs/a.txt", the folders are
    // "joe@sftp_h_2222", "ROOT" and "docs", and the file is "a-<uuid>.txt".
    std::string connection = location.user + "@" + (location.sftp ? "sftp" : "ftp") + "_" + location.host;
    if (location.port != 0)
        connection += "_" + std::to_string(location.port);
    std::vector<std::string> components{SafeComponent(connection), "ROOT"};
    const std::string parent = location.FolderPath();
    // Leading and doubled slashes add no folder: in "docs//x/" the empty part between the slashes
    // is skipped, which leaves "docs" and "x".
    size_t start = parent.find_first_not_of('/');
    while (start != std::string::npos && start < parent.size()) {
        const size_t end = parent.find('/', start);
        const std::string part = parent.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!part.empty())
            components.push_back(SafeComponent(part));
        start = end == std::string::npos ? end : end + 1;
    }
    // mkdir makes one level at a time, so the path grows by one component per turn, and each level
    // is checked to be a real folder before the next goes inside it.
    for (const std::string& component : components) {
        folder += "/" + component;
        if (OSStatus err = MakePrivateFolder(folder))
            return err;
    }
    const std::string name = location.FileName();
    const size_t dot = name.rfind('.');
    const std::string uuid = NewUUIDString();
    // The UUID goes before the last extension, so the file keeps its type: "a.tar.gz" becomes
    // "a.tar-<uuid>.gz". A dot at the very start is no extension, so ".profile" becomes
    // ".profile-<uuid>".
    const std::string fileName = dot != std::string::npos && dot > 0
                                     ? name.substr(0, dot) + "-" + uuid + name.substr(dot)
                                     : name + "-" + uuid;
    const std::string file = folder + "/" + SafeComponent(fileName);
    // O_EXCL makes the call fail if the name exists already, so an earlier copy is never reused or
    // emptied. The file is readable and writable by its owner only, and the path is handed out
    // only once the file exists.
    StFileDescriptor created(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!created.IsOpen())
        return kPOSIXErrorStatusBase + errno;
    *path = file;
    return noErr;
}
