/*
 * Works out where the program keeps its per-user and all-users folders, and makes them on request.
 * PathOf sends temporary items to TemporaryItemsFolder and other places to UserPath or LocalPath,
 * which build a path from environment variables, the home folder or fixed defaults. An empty
 * string means that no path could be found, and MakeFolder turns it into fnfErr. Paths are worked
 * out afresh on each call; only a refused temporary folder and its replacement are remembered,
 * under gTemporaryMutex. Static initialisation also hands the preferences code a function that
 * calls PathOf.
 */
#include "CoreServices/Folders.h"

#include "CoreFoundation/CFPreferencesInternal.h"
#include "CoreServices/FileErrors.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Folders {

namespace {

constexpr const char* kOwnFolderName = "quillet";

// An environment value that holds an absolute path, else "".
std::string AbsoluteEnvironmentPath(const char* name) {
    const char* value = getenv(name);
    if (!value || value[0] != '/')
        return {};
    std::string path(value);
    // Callers append "/" and a name, so trailing slashes are dropped: "/data//" becomes "/data".
    // The size test keeps a plain "/" from becoming empty.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// The first absolute entry of a colon-separated list, else the fallback.
std::string FirstOfList(const char* name, const char* fallback) {
    const char* value = getenv(name);
    std::string list = value ? value : "";
    size_t start = 0;
    // For "rel:/opt/x/" the first pass skips "rel", start becomes 4 and the second pass returns
    // "/opt/x". After the last entry start is size + 1, which ends the loop.
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos)
            end = list.size();
        std::string entry = list.substr(start, end - start);
        if (!entry.empty() && entry[0] == '/') {
            while (entry.size() > 1 && entry.back() == '/')
                entry.pop_back();
            return entry;
        }
        start = end + 1;
    }
    return fallback;
}

// An XDG base folder: the variable's absolute value, else home + fallback.
std::string XDGBase(const char* variable, const char* homeRelative) {
    std::string base = AbsoluteEnvironmentPath(variable);
    if (!base.empty())
        return base;
    std::string home = HomeFolder();
    if (home.empty())
        return {};
    return home + "/" + homeRelative;
}

// An empty base must stay empty; joining it would give "/quillet" at the root of the file system.
std::string OwnFolderIn(const std::string& base) { return base.empty() ? std::string() : base + "/" + kOwnFolderName; }

// The variable's path is used whole: no folder of our own is added to it, unlike the XDG bases.
std::string Override(const char* variable, const std::string& otherwise) {
    std::string path = AbsoluteEnvironmentPath(variable);
    return path.empty() ? otherwise : path;
}

std::string UserPath(Place place) {
    switch (place) {
    case Place::kHome:
        return HomeFolder();
    case Place::kPreferences:
        return Override("QUILLET_CONFIG_DIR", OwnFolderIn(XDGBase("XDG_CONFIG_HOME", ".config")));
    case Place::kApplicationSupport:
        return Override("QUILLET_DATA_DIR", OwnFolderIn(XDGBase("XDG_DATA_HOME", ".local/share")));
    case Place::kLibrary:
        // Setting QUILLET_DATA_DIR moves the Library too, unless QUILLET_LIBRARY_DIR is set.
        return Override("QUILLET_LIBRARY_DIR", UserPath(Place::kApplicationSupport));
    case Place::kCaches:
        return Override("QUILLET_CACHE_DIR", OwnFolderIn(XDGBase("XDG_CACHE_HOME", ".cache")));
    case Place::kTrash: {
        std::string data = XDGBase("XDG_DATA_HOME", ".local/share");
        // The trash is shared with other programs, so it gets no folder of our own. The test keeps
        // an unknown base from turning into "/Trash".
        return Override("QUILLET_TRASH_DIR", data.empty() ? data : data + "/Trash");
    }
    case Place::kTemporaryItems:
        break;
    }
    return {};
}

// Home and trash answer with the user's own folders here. The QUILLET_ variables have no effect in
// this domain, except on the trash, which goes through UserPath.
std::string LocalPath(Place place) {
    switch (place) {
    case Place::kHome:
        return HomeFolder();
    case Place::kPreferences:
        return OwnFolderIn(FirstOfList("XDG_CONFIG_DIRS", "/etc/xdg"));
    case Place::kApplicationSupport:
    case Place::kLibrary:
        return OwnFolderIn(FirstOfList("XDG_DATA_DIRS", "/usr/local/share"));
    case Place::kCaches:
        return OwnFolderIn("/var/cache");
    case Place::kTrash:
        return UserPath(Place::kTrash);
    case Place::kTemporaryItems:
        break;
    }
    return {};
}

// Makes every missing folder of the path; the last one with `mode`.
OSStatus MakeFolders(const std::string& path, mode_t mode) {
    if (path.empty() || path[0] != '/')
        return fnfErr;
    struct stat info;
    // An existing folder ends the recursion and keeps its mode. Since stat follows links, a link
    // to a folder counts as a folder.
    if (stat(path.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode) ? OSStatus(noErr) : OSStatus(errFSNotAFolder);
    size_t slash = path.rfind('/');
    if (slash > 0) {
        // Parents come first. With only /home/u present, "/home/u/.cache/quillet" recurses up to
        // /home/u, then makes .cache and last quillet.
        OSStatus status = MakeFolders(path.substr(0, slash), 0700);
        if (status != noErr)
            return status;
    }
    // EEXIST is accepted because another process or thread may have made the folder since the stat
    // above.
    if (mkdir(path.c_str(), mode) != 0 && errno != EEXIST)
        return OSStatusFromErrno(errno);
    return noErr;
}

// Opens a folder without following a link and checks that it is ours and
// private; repairs the mode of a folder we own. True when it can be used.
bool IsPrivateFolderOfUser(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info;
    // The checks and the fchmod go through the one descriptor, so they concern the same folder
    // even if the path is renamed or replaced meanwhile. Mode 0755 leaves 0055 under the mask and
    // is cut to 0700.
    bool usable = fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid();
    if (usable && (info.st_mode & 0077) != 0)
        usable = fchmod(fd, 0700) == 0;
    close(fd);
    return usable;
}

std::mutex gTemporaryMutex;
std::string gRefusedTemporaryFolder;  // the usual folder, found unsafe
std::string gFallbackTemporaryFolder; // and the private one made instead, for the process

std::string MakeFallbackTemporaryFolder(const std::string& parent) {
    std::string pattern = parent + "/quillet-" + std::to_string(getuid()) + "-XXXXXX";
    // mkdtemp writes the chosen name over the X's in place and makes the folder with mode 0700, so
    // pattern holds the real path afterwards.
    if (!mkdtemp(pattern.data()))
        return {};
    fprintf(stderr, "Quillet: the usual temporary folder cannot be used safely; using %s\n", pattern.c_str());
    return pattern;
}

}  // namespace

std::string HomeFolder() {
    std::string home = AbsoluteEnvironmentPath("HOME");
    if (!home.empty())
        return home;
    struct passwd entry;
    struct passwd* found = nullptr;
    char buffer[4096];
    // The call can return 0 with found still null when the user has no entry. pw_dir points into
    // buffer, so it is copied into the returned string.
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return found->pw_dir;
    return {};
}

std::string UsualTemporaryItemsPath() {
    std::string chosen = AbsoluteEnvironmentPath("QUILLET_TEMP_DIR");
    if (!chosen.empty())
        return chosen;
    std::string parent = AbsoluteEnvironmentPath("TMPDIR");
    return (parent.empty() ? std::string("/tmp") : parent) + "/quillet-" + std::to_string(getuid());
}

std::string TemporaryItemsFolder() {
    std::lock_guard<std::mutex> lock(gTemporaryMutex);
    std::string chosen = UsualTemporaryItemsPath();
    std::string parent = AbsoluteEnvironmentPath("TMPDIR");
    if (parent.empty())
        parent = "/tmp";
    // Once a folder was refused, the same replacement is returned as long as it passes the check,
    // so the process does not collect new ones. If making it failed, the stored path is empty, the
    // check fails and the usual folder is tried again.
    if (chosen == gRefusedTemporaryFolder && IsPrivateFolderOfUser(gFallbackTemporaryFolder))
        return gFallbackTemporaryFolder;
    if (MakeFolders(chosen, 0700) == noErr && IsPrivateFolderOfUser(chosen))
        return chosen;
    // Remembering the refused path ties the replacement to it: a changed QUILLET_TEMP_DIR or
    // TMPDIR gives another path, which is tried on its own account.
    gRefusedTemporaryFolder = chosen;
    gFallbackTemporaryFolder = MakeFallbackTemporaryFolder(parent);
    return gFallbackTemporaryFolder;
}

std::string PathOf(Place place, Domain domain) {
    // This place ignores the domain and, unlike the others, is created by merely asking for its
    // path.
    if (place == Place::kTemporaryItems)
        return TemporaryItemsFolder();
    return domain == Domain::kUser ? UserPath(place) : LocalPath(place);
}

OSStatus MakeFolder(Place place, Domain domain, std::string* outPath) {
    std::string path = PathOf(place, domain);
    if (path.empty())
        return fnfErr;
    OSStatus status = MakeFolders(path, domain == Domain::kUser ? 0700 : 0755);
    if (status == noErr && place == Place::kTrash) {
        // The freedesktop trash keeps the items and their records side by side.
        status = MakeFolders(path + "/files", 0700);
        if (status == noErr)
            status = MakeFolders(path + "/info", 0700);
    }
    // The caller's string is written only when every folder is in place; outPath may be null.
    if (status == noErr && outPath)
        *outPath = path;
    return status;
}

}  // namespace Folders

namespace {
// The preferences look for their files in the preferences place.
[[maybe_unused]] const bool kPreferencesFolderFinderInstalled =
    (cfprefs::SetPreferencesFolderFinder([] { return Folders::PathOf(Folders::Place::kPreferences); }), true);
}  // namespace
