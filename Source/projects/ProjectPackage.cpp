#include "projects/ProjectPackage.h"

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFPropertyList.h"
#include "CoreServices/FileErrors.h"
#include "Posix/AtomicFileReplacement.h"
#include "Posix/StFileDescriptor.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

const CFStringRef kProjectPackageExtension = CFSTR("xqprojectd");
const char* const kProjectDataMemberName = "project.xqprojectdata";
const char* const kScratchpadMemberName = "Scratchpad.txt";
const char* const kWorksheetMemberName = "Unix Worksheet.worksheet";

namespace {

const CFStringRef kDocumentTypeKey = CFSTR("com.orvane.DocumentType");
const CFStringRef kFormatVersionKey = CFSTR("com.orvane.DocumentFormatVersion");
const CFStringRef kProjectItemsKey = CFSTR("ProjectItems");
const CFStringRef kHierarchyDataKey = CFSTR("HierarchyData");

OSStatus StatusOfErrno(int error) { return kPOSIXErrorStatusBase + error; }

// A package is named with the extension "xqprojectd", in any case.
bool HasPackageName(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    for (char& c : extension)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return extension == "." + CFStringGetUTF8(kProjectPackageExtension);
}

std::string Member(const std::string& package, const std::string& name) { return package + "/" + name; }

// The bytes of the list as an XML property list (+1), or null.
CFDataRef CreateXMLData(CFPropertyListRef list) {
    return CFPropertyListCreateData(nullptr, list, kCFPropertyListXMLFormat_v1_0, 0, nullptr);
}

// A new file with the bytes, flushed to disk; 0 or errno.
int WriteNewFile(const std::string& path, const void* bytes, size_t length) {
    StFileDescriptor file(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!file.IsOpen())
        return errno;
    const char* next = static_cast<const char*>(bytes);
    while (length > 0) {
        const ssize_t written = write(file.Get(), next, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return written < 0 ? errno : EIO;
        next += written;
        length -= size_t(written);
    }
    if (fsync(file.Get()) != 0)
        return errno;
    return file.Close();
}

int SyncFolder(const std::string& path) {
    StFileDescriptor folder(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.IsOpen())
        return errno;
    return fsync(folder.Get()) == 0 ? 0 : errno;
}

// The hidden folder a new package is built in before it takes its place.
class StStagingFolder {
public:
    explicit StStagingFolder(const std::filesystem::path& target) {
        std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (mkdtemp(name.data()))
            fPath = name.data();
        else
            fError = errno;
    }
    ~StStagingFolder() {
        if (fPath.empty())
            return;
        std::error_code ignored;
        std::filesystem::remove_all(fPath, ignored);
    }
    StStagingFolder(const StStagingFolder&) = delete;
    StStagingFolder& operator=(const StStagingFolder&) = delete;

    int Error() const { return fError; }
    const std::string& Path() const { return fPath; }
    // Moves the folder to target unless something is there; 0 or errno.
    int MoveTo(const std::string& target) {
        if (renameat2(AT_FDCWD, fPath.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0)
            return errno;
        fPath.clear();
        return 0;
    }

private:
    std::string fPath;
    int fError = 0;
};

int WriteEmptyMembers(const std::string& package) {
    ObjectRef<CFDictionaryRef> data = Adopt(CreateEmptyProjectData());
    ObjectRef<CFDataRef> bytes = Adopt(data ? CreateXMLData(data) : nullptr);
    if (!bytes)
        return ENOMEM;
    if (int error = WriteNewFile(Member(package, kProjectDataMemberName), CFDataGetBytePtr(bytes),
                                 size_t(CFDataGetLength(bytes))))
        return error;
    for (const char* name : {kScratchpadMemberName, kWorksheetMemberName})
        if (int error = WriteNewFile(Member(package, name), "", 0))
            return error;
    return SyncFolder(package);
}

CFDictionaryRef CreateDictionaryFromFile(const std::string& path) {
    return static_cast<CFDictionaryRef>(
        _CFPropertyListCreateFromFilePathOfType(path, kCFPropertyListImmutable, CFDictionaryGetTypeID()));
}

// The data's format version, 0 when it has none.
SInt32 FormatVersionOf(CFDictionaryRef data) {
    SInt32 version = 0;
    auto number = static_cast<CFNumberRef>(CFDictionaryGetValue(data, kFormatVersionKey));
    if (number && CFGetTypeID(number) == CFNumberGetTypeID())
        CFNumberGetValue(number, kCFNumberSInt32Type, &version);
    return version;
}

OSStatus ReplaceMember(const std::string& path, CFPropertyListRef list) {
    ObjectRef<CFDataRef> bytes = Adopt(CreateXMLData(list));
    if (!bytes)
        return coreFoundationUnknownErr;
    const int error = ReplaceFileAtomically(path, CFDataGetBytePtr(bytes), size_t(CFDataGetLength(bytes)));
    return error ? StatusOfErrno(error) : OSStatus(noErr);
}

}  // namespace

CFDictionaryRef CreateEmptyProjectData() {
    const SInt32 version = kProjectFormatVersion;
    ObjectRef<CFNumberRef> number = Adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &version));
    ObjectRef<CFDictionaryRef> items =
        Adopt(CFDictionaryCreate(nullptr, nullptr, nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                 &kCFTypeDictionaryValueCallBacks));
    ObjectRef<CFArrayRef> tree = Adopt(CFArrayCreate(nullptr, nullptr, 0, &kCFTypeArrayCallBacks));
    if (!number || !items || !tree)
        return nullptr;
    const void* keys[] = {kDocumentTypeKey, kFormatVersionKey, kProjectItemsKey, kHierarchyDataKey};
    const void* values[] = {CFSTR("Project"), number.Get(), items.Get(), tree.Get()};
    return CFDictionaryCreate(nullptr, keys, values, 4, &kCFTypeDictionaryKeyCallBacks,
                              &kCFTypeDictionaryValueCallBacks);
}

OSStatus CreateProjectPackage(const std::string& path) {
    if (!HasPackageName(path))
        return kNotAProjectFileErr;
    struct stat existing;
    if (lstat(path.c_str(), &existing) == 0)
        return dupFNErr;
    StStagingFolder staging{std::filesystem::path(path)};
    if (staging.Error())
        return StatusOfErrno(staging.Error());
    if (int error = WriteEmptyMembers(staging.Path()))
        return StatusOfErrno(error);
    if (int error = staging.MoveTo(path))
        return error == EEXIST || error == ENOTEMPTY ? OSStatus(dupFNErr) : StatusOfErrno(error);
    if (int error = SyncFolder(std::filesystem::path(path).parent_path().string()))
        return StatusOfErrno(error);
    return noErr;
}

OSStatus ReadProjectPackage(const std::string& path, ProjectPackageContents* out) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return StatusOfErrno(errno);
    if (!S_ISDIR(info.st_mode) || !HasPackageName(path))
        return kNotAProjectFileErr;
    ProjectPackageContents contents;
    const std::string dataPath = Member(path, kProjectDataMemberName);
    if (access(dataPath.c_str(), F_OK) == 0) {
        contents.projectData = Adopt(CreateDictionaryFromFile(dataPath));
        if (!contents.projectData)
            return kDamagedProjectDataErr;
        const SInt32 version = FormatVersionOf(contents.projectData);
        if (version > kProjectFormatVersion)
            return kNewerProjectFormatErr;
        contents.olderFormat = version > 0 && version < kProjectFormatVersion;
    }
    std::string settingsName;
    if (ProjectSettingsMemberName(&settingsName) == noErr)
        contents.settings = Adopt(CreateDictionaryFromFile(Member(path, settingsName)));
    *out = std::move(contents);
    return noErr;
}

OSStatus WriteProjectData(const std::string& packagePath, CFDictionaryRef projectData) {
    if (!projectData)
        return kNoProjectDataToSaveErr;
    return ReplaceMember(Member(packagePath, kProjectDataMemberName), projectData);
}

OSStatus WriteProjectSettings(const std::string& packagePath, CFDictionaryRef settings) {
    if (!settings)
        return noErr;
    std::string name;
    if (OSStatus status = ProjectSettingsMemberName(&name))
        return status;
    return ReplaceMember(Member(packagePath, name), settings);
}

OSStatus ProjectSettingsMemberName(std::string* out) {
    std::vector<char> buffer(16384);
    passwd account{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &account, buffer.data(), buffer.size(), &found) != 0 || !found || !*found->pw_name)
        return kEmptyLoginNameErr;
    *out = std::string(found->pw_name) + ".xqprojectsettings";
    return noErr;
}
