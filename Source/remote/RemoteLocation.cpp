#include "remote/RemoteLocation.h"

#include "CoreFoundation/CFUUID.h"
#include "CoreServices/FileErrors.h"
#include "CoreServices/Folders.h"
#include "Posix/StFileDescriptor.h"
#include "foundation/KeychainPasswords.h"
#include "foundation/ObjectRef.h"

#include <cerrno>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>

namespace {

// The protocol under which FTP account passwords are also found.
constexpr SecProtocolType kFTPAccountProtocol = 'ftpa';

std::string UTF8(CFStringRef string) { return string ? CFStringGetUTF8(string) : std::string(); }

std::string Unescaped(CFStringRef string) {
    if (!string)
        return {};
    auto plain = Adopt(CFURLCreateStringByReplacingPercentEscapes(nullptr, string, CFSTR("")));
    return plain ? UTF8(plain.Get()) : std::string();
}

// Escaped for a URL: illegal characters always, and `more`.
std::string Escaped(const std::string& text, CFStringRef more, bool* ok) {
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

std::string RemoteLocation::FileName() const {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string RemoteLocation::FolderPath() const {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool RemoteLocation::SameItemAs(const RemoteLocation& other) const {
    return sftp == other.sftp && port == other.port && strcasecmp(host.c_str(), other.host.c_str()) == 0 &&
           strcasecmp(user.c_str(), other.user.c_str()) == 0 && path == other.path;
}

bool IsAnonymousRemoteLocation(const RemoteLocation& location) {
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
    for (SecProtocolType protocol : {own, kFTPAccountProtocol}) {
        OSStatus err = noErr;
        auto password = Adopt(CopyInternetPassword(host.Get(), user.Get(), UInt16(location.port), protocol, nullptr, &err));
        if (password && err == noErr)
            return UTF8(password.Get());
    }
    return {};
}

bool IsFTPOrSFTPURL(CFURLRef url) {
    auto scheme = Adopt(url ? CFURLCopyScheme(url) : nullptr);
    const std::string text = UTF8(scheme.Get());
    return strcasecmp(text.c_str(), "ftp") == 0 || strcasecmp(text.c_str(), "sftp") == 0;
}

bool URLIsSFTP(CFURLRef url) {
    auto scheme = Adopt(url ? CFURLCopyScheme(url) : nullptr);
    return strcasecmp(UTF8(scheme.Get()).c_str(), "sftp") == 0;
}

OSStatus RemoteLocationFromURL(CFURLRef url, RemoteLocation* location) {
    if (!url || !location)
        return paramErr;
    *location = RemoteLocation();
    location->sftp = URLIsSFTP(url);
    auto host = Adopt(CFURLCopyHostName(url));
    location->host = UTF8(host.Get());
    if (location->host.empty())
        return coreFoundationUnknownErr;
    const SInt32 port = CFURLGetPortNumber(url);
    location->port = port > 0 ? unsigned(port) : 0;
    auto user = Adopt(CFURLCopyUserName(url));
    location->user = Unescaped(user.Get());
    auto password = Adopt(CFURLCopyPassword(url));
    location->password = Unescaped(password.Get());
    auto path = Adopt(CFURLCopyStrictPath(url, nullptr));
    location->path = Unescaped(path.Get());
    return noErr;
}

CFURLRef CreateURLFromRemoteLocation(const RemoteLocation& location, bool includePassword, OSStatus* err) {
    bool ok = true;
    std::string text = location.sftp ? "sftp://" : "ftp://";
    if (!location.user.empty()) {
        text += Escaped(location.user, CFSTR(";/?:@&=+$,"), &ok) + ":";
        if (includePassword)
            text += Escaped(location.password, CFSTR(";/?:@&=+$,"), &ok);
        text += "@";
    }
    text += location.host;
    if (location.port != 0)
        text += ":" + std::to_string(location.port);
    text += "/" + Escaped(location.path, CFSTR("?:@&=+$,"), &ok);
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
    std::string connection = location.user + "@" + (location.sftp ? "sftp" : "ftp") + "_" + location.host;
    if (location.port != 0)
        connection += "_" + std::to_string(location.port);
    std::vector<std::string> components{SafeComponent(connection), "ROOT"};
    const std::string parent = location.FolderPath();
    size_t start = parent.find_first_not_of('/');
    while (start != std::string::npos && start < parent.size()) {
        const size_t end = parent.find('/', start);
        const std::string part = parent.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!part.empty())
            components.push_back(SafeComponent(part));
        start = end == std::string::npos ? end : end + 1;
    }
    for (const std::string& component : components) {
        folder += "/" + component;
        if (OSStatus err = MakePrivateFolder(folder))
            return err;
    }
    const std::string name = location.FileName();
    const size_t dot = name.rfind('.');
    const std::string uuid = NewUUIDString();
    const std::string fileName = dot != std::string::npos && dot > 0
                                     ? name.substr(0, dot) + "-" + uuid + name.substr(dot)
                                     : name + "-" + uuid;
    const std::string file = folder + "/" + SafeComponent(fileName);
    StFileDescriptor created(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!created.IsOpen())
        return kPOSIXErrorStatusBase + errno;
    *path = file;
    return noErr;
}
