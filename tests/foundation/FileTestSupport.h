#pragma once
// Helpers of the file-service tests: references, small files, and the few
// conditions that need privileges (immutable items, another user).

#include "CoreFoundation/CFURL.h"
#include "TestSupport.h"
#include "CoreServices/Files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <linux/fs.h>
#include <sstream>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace filetests {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::WriteFile;

inline FSRef RefFor(const fs::path& path, OptionBits options = kFSPathMakeRefDoNotFollowLeafSymlink) {
    FSRef ref{};
    EXPECT_EQ(_FSPathMakeRef(path.string(), options, &ref, nullptr), noErr) << path;
    return ref;
}

inline std::string PathOf(const FSRef& ref) { return _FSRefGetPath(&ref); }

// A file URL of the path (+1 released by the holder).
class URLFor {
public:
    explicit URLFor(const fs::path& path) {
        CFStringRef text = CFStringCreateWithUTF8(path.string());
        fURL = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, text, kCFURLPOSIXPathStyle, false);
        CFRelease(text);
    }
    ~URLFor() {
        if (fURL)
            CFRelease(fURL);
    }
    URLFor(const URLFor&) = delete;
    URLFor& operator=(const URLFor&) = delete;
    operator CFURLRef() const { return fURL; }
    NSURL* get() const { return const_cast<NSURL*>(fURL); }

private:
    CFURLRef fURL = nullptr;
};

inline mode_t ModeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

inline std::vector<std::string> NamesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

inline bool IsRoot() { return geteuid() == 0; }

// Sets the immutable flag of an item for the object's lifetime (root only);
// `active` tells whether the file system took it.
class StImmutable {
public:
    explicit StImmutable(const fs::path& path) : fPath(path) { fActive = Set(true); }
    ~StImmutable() {
        if (fActive)
            Set(false);
    }
    StImmutable(const StImmutable&) = delete;
    StImmutable& operator=(const StImmutable&) = delete;
    bool active() const { return fActive; }

private:
    bool Set(bool on) {
        int descriptor = open(fPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (descriptor < 0)
            return false;
        int flags = 0;
        bool done = ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = done && ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
        close(descriptor);
        return done;
    }
    fs::path fPath;
    bool fActive = false;
};

// A folder in which no new item can be made, for the object's lifetime: the
// immutable flag for root (whom modes do not stop), mode 0555 for others.
class StClosedFolder {
public:
    explicit StClosedFolder(const fs::path& folder) : fFolder(folder) {
        if (IsRoot()) {
            fImmutable = std::make_unique<StImmutable>(folder);
            fActive = fImmutable->active();
        } else {
            fActive = chmod(folder.c_str(), 0555) == 0;
        }
    }
    ~StClosedFolder() {
        fImmutable.reset();
        if (!IsRoot())
            chmod(fFolder.c_str(), 0755);
    }
    StClosedFolder(const StClosedFolder&) = delete;
    StClosedFolder& operator=(const StClosedFolder&) = delete;
    bool active() const { return fActive; }

private:
    fs::path fFolder;
    std::unique_ptr<StImmutable> fImmutable;
    bool fActive = false;
};

// Runs the scope as user nobody (group nogroup), keeping the saved user id
// so that the end of the scope can return to root. Root only.
class StRunAsNobody {
public:
    static constexpr uid_t kNobody = 65534;
    static constexpr gid_t kNogroup = 65534;

    StRunAsNobody() {
        fGroupCount = getgroups(0, nullptr);
        fGroups.resize(static_cast<size_t>(std::max(fGroupCount, 0)));
        if (fGroupCount > 0)
            getgroups(fGroupCount, fGroups.data());
        gid_t only = kNogroup;
        fActive = setgroups(1, &only) == 0 && setresgid(kNogroup, kNogroup, 0) == 0 &&
                  setresuid(kNobody, kNobody, 0) == 0;
    }
    ~StRunAsNobody() {
        EXPECT_EQ(setresuid(0, 0, 0), 0);
        EXPECT_EQ(setresgid(0, 0, 0), 0);
        EXPECT_EQ(setgroups(fGroups.size(), fGroups.data()), 0);
    }
    StRunAsNobody(const StRunAsNobody&) = delete;
    StRunAsNobody& operator=(const StRunAsNobody&) = delete;
    bool active() const { return fActive; }

private:
    int fGroupCount = 0;
    std::vector<gid_t> fGroups;
    bool fActive = false;
};

// A folder that every user can reach (the temporary HOME is private),
// removed with the object.
class StSharedFolder {
public:
    StSharedFolder() {
        char pattern[] = "/tmp/quillet-shared-XXXXXX";
        if (mkdtemp(pattern)) {
            fPath = pattern;
            chmod(pattern, 0755);
        }
    }
    ~StSharedFolder() {
        std::error_code ignored;
        if (!fPath.empty())
            fs::remove_all(fPath, ignored);
    }
    StSharedFolder(const StSharedFolder&) = delete;
    StSharedFolder& operator=(const StSharedFolder&) = delete;
    const fs::path& path() const { return fPath; }

private:
    fs::path fPath;
};

}  // namespace filetests
