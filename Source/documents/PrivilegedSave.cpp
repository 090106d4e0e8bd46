/*
 * Saves a file by way of a temporary one: the caller's writer fills the temporary file, then the
 * privileged helper swaps it over an existing target or copies it into the target's folder as a
 * new file. The order matters, since the helper is not called until the writer has succeeded. A
 * guard object owns the temporary path, so an early return or a failed helper call still removes
 * it.
 */
#include "documents/PrivilegedSave.h"

#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFURL.h"
#include "CoreServices/Files.h"
#include "files/XQAuthHelper.h"
#include "foundation/FileUtilities.h"
#include "foundation/ObjectRef.h"
#include "scripting/AEFileRecord.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The path with its links resolved; empty when it cannot be.
std::string Resolved(const std::string& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

ObjectRef<CFStringRef> Text(const std::string& utf8) { return Adopt(CFStringCreateWithUTF8(utf8)); }

// Removes the temporary file when the helper did not take it.
class StTemporaryFile {
public:
    // The path may be empty when it could not be resolved; unlink then fails and nothing is
    // removed.
    explicit StTemporaryFile(std::string path) : fPath(std::move(path)) {}
    ~StTemporaryFile() { ::unlink(fPath.c_str()); }
    StTemporaryFile(const StTemporaryFile&) = delete;
    StTemporaryFile& operator=(const StTemporaryFile&) = delete;
    const std::string& Path() const { return fPath; }

private:
    std::string fPath;
};

// Only the folder's links are resolved, and lstat does not follow the last component, so a link at
// the target counts as an existing file. On macOS "/etc/hosts" becomes "/private/etc/hosts"; for
// "/notes" the folder is "/" and the target stays "/notes".
OSStatus PutInPlace(const std::string& temporary, const std::string& targetPath) {
    const size_t slash = targetPath.rfind('/');
    if (slash == std::string::npos || slash + 1 == targetPath.size())
        return paramErr;
    const std::string name = targetPath.substr(slash + 1);
    const std::string folder = Resolved(slash == 0 ? "/" : targetPath.substr(0, slash));
    if (folder.empty())
        return dirNFErr;
    const std::string target = (folder == "/" ? "" : folder) + "/" + name;
    struct stat existing;
    if (::lstat(target.c_str(), &existing) == 0)
        return AuthSwapFile(Text(temporary), Text(target));
    // A new file gets the mode a file the user makes would have.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(temporary.c_str(), 0666 & ~mask);
    // CFNumberCreate reads four bytes through the pointer, so the id is first put into an SInt32
    // to match the number type.
    const SInt32 user = SInt32(::geteuid());
    ObjectRef<CFNumberRef> euid = Adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &user));
    return AuthCopyFile(Text(temporary), Text(folder), Text(name), euid);
}

}  // namespace

OSStatus WriteThroughPrivilegedHelper(const std::string& targetPath,
                                      const std::function<OSStatus(AEFileRecord& temporary)>& write) {
    FSRef made;
    if (OSStatus status = CreateTemporaryFile(CFSTR("Quillet authenticated save"), true, &made))
        return status;
    StTemporaryFile temporary(Resolved(_FSRefGetPath(&made)));
    if (temporary.Path().empty())
        return fnfErr;
    ObjectRef<CFURLRef> url = Adopt(CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<const UInt8*>(temporary.Path().c_str()), CFIndex(temporary.Path().size()), false));
    AEFileRecord record((NSURL*)url.Get());
    // A failed write ends here, before the helper has been asked to touch the target.
    if (OSStatus status = write(record))
        return status;
    return PutInPlace(temporary.Path(), targetPath);
}

bool IsPrivilegedHelperFailure(OSStatus status) {
    return status == kAuthHelperUnknownCommandErr || status == kAuthHelperUnauthorizedErr ||
           status == kAuthHelperForeignErrorDomainErr || status == kAuthHelperNoReplyErr;
}
