/*
 * Works out where the parts of a bundle lie on disk and serves them through NSBundle methods and C
 * functions. A layout of paths is made once, from the running program's location or from a given
 * folder; the constructor then reads the property list it names and, where needed, derives the
 * executable's path. Later lookups join names onto those paths and test the file system. Localized
 * tables and the loaded executable are filled in on first use and kept in Impl under its mutex.
 * Many NSBundle methods merely forward to the C functions and autorelease what those return.
 */
#include "CoreFoundation/CFBundle.h"

#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFPropertyList.h"
#include "Posix/PathComponents.h"

#include <climits>
#include <dlfcn.h>
#include <cstdlib>
#include <map>
#include <atomic>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

const CFStringRef kCFBundleInfoDictionaryVersionKey = CFSTR("CFBundleInfoDictionaryVersion");
const CFStringRef kCFBundleExecutableKey = CFSTR("CFBundleExecutable");
const CFStringRef kCFBundleIdentifierKey = CFSTR("CFBundleIdentifier");
const CFStringRef kCFBundleVersionKey = CFSTR("CFBundleVersion");
const CFStringRef kCFBundleDevelopmentRegionKey = CFSTR("CFBundleDevelopmentRegion");
const CFStringRef kCFBundleNameKey = CFSTR("CFBundleName");

namespace {


// stat follows symbolic links, so a link counts as what it points to and a dangling one as
// missing.
bool Exists(const std::string& path) {
    struct stat info;
    return !path.empty() && stat(path.c_str(), &info) == 0;
}

bool IsFolder(const std::string& path) {
    struct stat info;
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsFile(const std::string& path) {
    struct stat info;
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// An empty part drops out, which lets callers pass an optional subfolder without testing it. Both
// "/a" and "/a/" joined with "b" give "/a/b". A leading slash in the name is not removed.
std::string Join(const std::string& folder, const std::string& name) {
    if (name.empty())
        return folder;
    if (folder.empty() || folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

// Accepts absolute paths only; an unset, empty or relative value reads as no override.
std::string EnvironmentPath(const char* name) {
    const char* value = getenv(name);
    return value && value[0] == '/' ? std::string(value) : std::string();
}

std::string ExecutablePath() {
    char buffer[PATH_MAX];
    // readlink does not terminate the text, so the returned length decides where it ends.
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return {};
    return std::string(buffer, static_cast<size_t>(length));
}

// Chooses between an installed layout and a build tree, then lets environment variables replace
// single paths. For a program /opt/x/bin/p the prefix is /opt/x, and an Info.plist in the expected
// share folder below it marks an installation.
NSBundle::Layout MainBundleLayout() {
    NSBundle::Layout layout;
    layout.executablePath = ExecutablePath();
    layout.executableFolder = FolderOfPath(layout.executablePath);
    std::string prefix = FolderOfPath(layout.executableFolder);
    // Both conditions are needed, since a folder named bin alone does not show that the data files
    // were installed beside it.
    bool installed =
        LastPathComponent(layout.executableFolder) == "bin" && IsFile(prefix + "/share/quillet/Info.plist");
    if (installed) {
        layout.bundlePath = prefix + "/lib/quillet";
        layout.resourcesPath = prefix + "/share/quillet";
        layout.helpersPath = prefix + "/lib/quillet/helpers";
        layout.plugInsPath = prefix + "/lib/quillet/plugins";
        layout.supportFilesPath = prefix + "/lib/quillet";
    } else {
        // A program at the top of a build tree (its CMakeCache.txt beside it)
        // uses that tree; any other (the test programs) this library's own.
        const std::string buildTree =
            IsFile(layout.executableFolder + "/CMakeCache.txt") ? layout.executableFolder : std::string(QL_BUILD_DIR);
        layout.bundlePath = buildTree;
        layout.resourcesPath = QL_BUILD_RESOURCES_DIR;
        layout.helpersPath = buildTree + "/tools";
        layout.plugInsPath = buildTree + "/plugins";
        layout.supportFilesPath = buildTree;
        layout.generatedResourcesPath = buildTree + "/Resources";
    }
    layout.infoPlistPath = installed ? layout.resourcesPath + "/Info.plist" : std::string(QL_BUILD_INFO_PLIST);
    // The overrides come after the defaults so that they win in both layouts. A replaced resources
    // folder also supplies the Info.plist, but only if it holds one.
    if (std::string resources = EnvironmentPath("QUILLET_RESOURCES_DIR"); !resources.empty()) {
        layout.resourcesPath = resources;
        if (IsFile(resources + "/Info.plist"))
            layout.infoPlistPath = resources + "/Info.plist";
    }
    // Follows the resources override, so an explicitly named property list beats the one found in
    // that folder.
    if (std::string info = EnvironmentPath("QUILLET_INFO_PLIST"); !info.empty())
        layout.infoPlistPath = info;
    if (std::string helpers = EnvironmentPath("QUILLET_HELPERS_DIR"); !helpers.empty())
        layout.helpersPath = helpers;
    if (std::string plugIns = EnvironmentPath("QUILLET_PLUGINS_DIR"); !plugIns.empty())
        layout.plugInsPath = plugIns;
    // Derived last, so it follows an overridden resources folder.
    layout.sharedSupportPath = layout.resourcesPath + "/SharedSupport";
    return layout;
}

// A bundle folder: "Contents/..." when it has one, else the flat form.
NSBundle::Layout FolderBundleLayout(const std::string& path) {
    // executablePath stays empty here, which makes the NSBundle constructor look the name up in
    // the property list.
    NSBundle::Layout layout;
    layout.bundlePath = path;
    // With a Contents folder, the bundle /p/X gets /p/X/Contents/Info.plist; without one it gets
    // /p/X/Info.plist.
    std::string contents = IsFolder(path + "/Contents") ? path + "/Contents" : path;
    layout.supportFilesPath = contents;
    layout.infoPlistPath = contents + "/Info.plist";
    // Without a Resources folder, resources are looked for directly in the contents folder.
    layout.resourcesPath = IsFolder(contents + "/Resources") ? contents + "/Resources" : contents;
    layout.executableFolder = contents + "/MacOS";
    layout.helpersPath = contents + "/Helpers";
    layout.plugInsPath = contents + "/PlugIns";
    layout.sharedSupportPath = contents + "/SharedSupport";
    return layout;
}

CFStringRef MakeString(const std::string& utf8) { return CFStringCreateWithUTF8(utf8); }

// An empty path stands for a part the layout lacks and gives null. The path is not tested for
// existence.
CFURLRef FileURL(const std::string& path, bool isDirectory) {
    if (path.empty())
        return nullptr;
    return CFURLCreateFromFileSystemRepresentation(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(path.data()),
                                                   static_cast<CFIndex>(path.size()), isDirectory);
}

// Differs from FileURL in answering null for a missing item and in taking the directory flag from
// the disk.
CFURLRef ExistingItemURL(const std::string& path) {
    struct stat info;
    if (path.empty() || stat(path.c_str(), &info) != 0)
        return nullptr;
    return FileURL(path, S_ISDIR(info.st_mode));
}

// Passes the caller's reference to the autorelease pool, so the result lasts until that pool
// drains unless it is retained.
NSString* Autoreleased(CFStringRef string) {
    return string ? const_cast<NSString*>(static_cast<const NSString*>(CFAutorelease(string))) : nullptr;
}

NSURL* Autoreleased(CFURLRef url) {
    return url ? const_cast<NSURL*>(static_cast<const NSURL*>(CFAutorelease(url))) : nullptr;
}

// A property-list file holding a dictionary (+1), or null.
CFDictionaryRef ReadDictionary(const std::string& path) {
    if (path.empty())
        return nullptr;
    CFStringRef file = MakeString(path);
    // The requested type id is what the cast below relies on: it assumes a non-null result is a
    // dictionary.
    CFPropertyListRef list = _CFPropertyListCreateFromFileOfType(file, kCFPropertyListImmutable, CFDictionaryGetTypeID());
    CFRelease(file);
    return static_cast<CFDictionaryRef>(list);
}

// The localized folders searched after the Resources folder itself.
const char* const kLocalizedFolders[] = {"English.lproj", "en.lproj", "Base.lproj"};

}  // namespace

// The mutex guards the tables, the executable handle and the load error. The info dictionary is
// set only by the constructor and is therefore read without the lock. The bundle owns one
// reference to it and to each non-null table.
struct NSBundle::Impl {
    std::mutex mutex;
    CFDictionaryRef info = nullptr;                     // the Info.plist (null when unreadable)
    std::map<std::u16string, CFDictionaryRef> tables;  // localized tables, read on first use (null: none)
    void* executable = nullptr;                         // dlopen handle, kept for the process
    std::string loadError;                              // why the executable could not be loaded
};

// ---------------------------------------------------------------------------
// NSBundle

NSBundle::NSBundle(Layout layout) : fLayout(std::move(layout)), fImpl(std::make_unique<Impl>()) {
    // Has to come before the executable is worked out, because the lookup below reads this
    // dictionary.
    fImpl->info = ReadDictionary(fLayout.infoPlistPath);
    if (fLayout.executablePath.empty()) {
        CFTypeRef executable = CFBundleGetValueForInfoDictionaryKey(this, kCFBundleExecutableKey);
        // A property list can hold any type under this key; anything but a string leaves the path
        // empty, and loading then reports that no executable is named.
        if (executable && CFGetTypeID(executable) == CFStringGetTypeID())
            fLayout.executablePath =
                Join(fLayout.executableFolder, CFStringGetUTF8(static_cast<CFStringRef>(executable)));
    }
}

// Leaves the executable's handle open, so function and data pointers obtained from the bundle stay
// valid after it is gone.
NSBundle::~NSBundle() {
    if (fImpl->info)
        CFRelease(fImpl->info);
    for (auto& [name, table] : fImpl->tables)
        if (table)
            CFRelease(table);
}

CFTypeID NSBundle::TypeID() {
    static const CFTypeID typeID = _CFRegisterTypeID("CFBundle");
    return typeID;
}

CFTypeID NSBundle::typeID() const { return TypeID(); }

CFStringRef NSBundle::copyDescription() const {
    // The identifier is borrowed from the info dictionary and must not be released here.
    CFStringRef identifier = CFBundleGetIdentifier(const_cast<NSBundle*>(this));
    std::string text = "NSBundle <" + fLayout.bundlePath + ">";
    if (identifier)
        text += " (" + CFStringGetUTF8(identifier) + ")";
    return MakeString(text);
}

NSBundle* NSBundle::mainBundle() {
    // The static's initialiser runs once, even when several threads arrive together. Being
    // immortal, the shared object survives unbalanced releases by callers.
    static NSBundle* main = [] {
        auto* bundle = new NSBundle(MainBundleLayout());
        bundle->makeImmortal();
        return bundle;
    }();
    return main;
}

// Each call makes a new bundle, with its own tables and load state, and returns it autoreleased; a
// caller that keeps it must retain it.
NSBundle* NSBundle::bundleWithPath(NSString* path) {
    if (!path)
        return nullptr;
    std::string folder = CFStringGetUTF8(path);
    // Turns "/a/b//" into "/a/b"; the size test keeps the root folder "/" from becoming empty.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (!IsFolder(folder))
        return nullptr;
    return static_cast<NSBundle*>((new NSBundle(FolderBundleLayout(folder)))->autorelease());
}

// The string belongs to the bundle's info dictionary and lives as long as the bundle does, unlike
// the autoreleased path strings below.
NSString* NSBundle::bundleIdentifier() const {
    return const_cast<NSString*>(CFBundleGetIdentifier(const_cast<NSBundle*>(this)));
}

NSString* NSBundle::bundlePath() const { return Autoreleased(MakeString(fLayout.bundlePath)); }
NSURL* NSBundle::bundleURL() const { return Autoreleased(FileURL(fLayout.bundlePath, true)); }
NSString* NSBundle::resourcePath() const { return Autoreleased(MakeString(fLayout.resourcesPath)); }
NSURL* NSBundle::resourceURL() const { return Autoreleased(FileURL(fLayout.resourcesPath, true)); }

NSString* NSBundle::executablePath() const {
    // Answers null instead of an empty string when no executable is known.
    return fLayout.executablePath.empty() ? nullptr : Autoreleased(MakeString(fLayout.executablePath));
}

NSString* NSBundle::builtInPlugInsPath() const { return Autoreleased(MakeString(fLayout.plugInsPath)); }
NSString* NSBundle::sharedSupportPath() const { return Autoreleased(MakeString(fLayout.sharedSupportPath)); }

NSString* NSBundle::developmentLocalization() const {
    return const_cast<NSString*>(CFBundleGetDevelopmentRegion(const_cast<NSBundle*>(this)));
}

NSString* NSBundle::pathForResource(NSString* name, NSString* type) const { return pathForResource(name, type, nullptr); }

NSString* NSBundle::pathForResource(NSString* name, NSString* type, NSString* directory) const {
    CFURLRef url = CFBundleCopyResourceURL(const_cast<NSBundle*>(this), name, type, directory);
    if (!url)
        return nullptr;
    // The path is copied out before the URL that supplied it is released.
    std::string path = _CFURLGetFileSystemPath(url);
    CFRelease(url);
    return Autoreleased(MakeString(path));
}

NSURL* NSBundle::URLForResource(NSString* name, NSString* extension) const {
    return URLForResource(name, extension, nullptr);
}

NSURL* NSBundle::URLForResource(NSString* name, NSString* extension, NSString* subdirectory) const {
    return Autoreleased(CFBundleCopyResourceURL(const_cast<NSBundle*>(this), name, extension, subdirectory));
}

NSString* NSBundle::pathForAuxiliaryExecutable(NSString* executableName) const {
    CFURLRef url = CFBundleCopyAuxiliaryExecutableURL(const_cast<NSBundle*>(this), executableName);
    if (!url)
        return nullptr;
    std::string path = _CFURLGetFileSystemPath(url);
    CFRelease(url);
    return Autoreleased(MakeString(path));
}

NSDictionary* NSBundle::infoDictionary() const {
    return const_cast<NSDictionary*>(CFBundleGetInfoDictionary(const_cast<NSBundle*>(this)));
}

NSObject* NSBundle::objectForInfoDictionaryKey(NSString* key) const {
    return _CFMutableObject(CFBundleGetValueForInfoDictionaryKey(const_cast<NSBundle*>(this), key));
}

NSString* NSBundle::localizedStringForKey(NSString* key, NSString* value, NSString* tableName) const {
    return Autoreleased(CFBundleCopyLocalizedString(const_cast<NSBundle*>(this), key, value, tableName));
}

// Maps a path written for the Contents structure onto wherever the layout keeps that part.
// "/Contents/Resources/a/b.png" loses its slash and prefix, splits into "Resources" and "a/b.png",
// and ends up as a/b.png in the resources folder. An unknown first component is looked for under
// the support files folder. The result may name something that does not exist.
NSString* NSBundle::pathForContentsItem(NSString* contentsRelativePath) const {
    std::string relative = CFStringGetUTF8(contentsRelativePath);
    while (!relative.empty() && relative.front() == '/')
        relative.erase(0, 1);
    // rfind with position 0 is a starts-with test. The lengths 8 and 9 cover the word without and
    // with its slash, so a name such as "ContentsOld" is left alone.
    if (relative == "Contents" || relative.rfind("Contents/", 0) == 0)
        relative.erase(0, relative == "Contents" ? 8 : 9);
    size_t slash = relative.find('/');
    // Without a slash, find gives npos and substr takes the whole text, so "Resources" alone maps
    // to the folder itself.
    std::string first = relative.substr(0, slash);
    std::string rest = slash == std::string::npos ? std::string() : relative.substr(slash + 1);
    std::string path;
    if (first == "Resources")
        path = Join(fLayout.resourcesPath, rest);
    else if (first == "Helpers")
        path = Join(fLayout.helpersPath, rest);
    else if (first == "PlugIns")
        path = Join(fLayout.plugInsPath, rest);
    else if (first == "SharedSupport")
        path = Join(fLayout.sharedSupportPath, rest);
    else if (first == "MacOS")
        path = Join(fLayout.executableFolder, rest);
    else if (first == "Info.plist" && rest.empty())
        path = fLayout.infoPlistPath;
    else
        path = Join(fLayout.supportFilesPath, relative);
    return Autoreleased(MakeString(path));
}

// ---------------------------------------------------------------------------
// CFBundle

CFTypeID CFBundleGetTypeID() { return NSBundle::TypeID(); }

CFBundleRef CFBundleGetMainBundle() { return NSBundle::mainBundle(); }

// Answers null unless the URL leads to an existing folder. The caller owns the new bundle, whereas
// bundleWithPath returns an autoreleased one.
CFBundleRef CFBundleCreate(CFAllocatorRef, CFURLRef bundleURL) {
    std::string path = _CFURLGetFileSystemPath(bundleURL);
    if (!IsFolder(path))
        return nullptr;
    return new NSBundle(FolderBundleLayout(path));
}

// The value is borrowed from the info dictionary; callers must retain it to keep it beyond the
// bundle's life. An unreadable property list behaves as one without the key.
CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key) {
    if (!bundle || !key || !bundle->impl().info)
        return nullptr;
    return CFDictionaryGetValue(bundle->impl().info, key);
}

CFDictionaryRef CFBundleGetInfoDictionary(CFBundleRef bundle) { return bundle ? bundle->impl().info : nullptr; }

CFStringRef CFBundleGetIdentifier(CFBundleRef bundle) {
    return static_cast<CFStringRef>(CFBundleGetValueForInfoDictionaryKey(bundle, kCFBundleIdentifierKey));
}

CFStringRef CFBundleGetDevelopmentRegion(CFBundleRef bundle) {
    return static_cast<CFStringRef>(CFBundleGetValueForInfoDictionaryKey(bundle, kCFBundleDevelopmentRegionKey));
}

// Packs a version into 32 bits: two major digits on top, then one digit each for minor and bug
// fix, a stage byte and a build byte. "10.4.2b3" becomes 0x10426003 and "1.2" becomes 0x01208000.
// Malformed text gives 0, which no accepted version can produce because the stage byte is at least
// 0x20.
UInt32 _CFBundleVersionNumberFromString(CFStringRef version) {
    if (!version)
        return 0;
    std::u16string_view text = version->view();
    size_t i = 0;
    auto digitAt = [&](size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
    // Consumes a digit by advancing i, so it may be called only after digitAt(i) has said yes.
    auto take = [&]() { return static_cast<UInt32>(text[i++] - '0'); };
    // Major: one or two decimal digits, kept as two BCD digits.
    UInt32 major = 0;
    if (digitAt(i)) {
        major = take();
        if (digitAt(i))
            major = (major << 4) | take();
        // A third major digit does not fit the two BCD places, so "100" is refused.
        if (digitAt(i))
            return 0;
    }
    // The default stage equals that of 'f', so "1.2" and "1.2f0" give the same number. The stage
    // values rise from 'd' through 'a' and 'b' to 'f', so packed versions compare in that order.
    UInt32 minor = 0, bugFix = 0, stage = 0x80, build = 0;
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (!digitAt(i))
            return 0;
        minor = take();
        // Minor has only four bits for a single decimal digit, so "1.12" is refused instead of
        // spilling into major. The bug fix digit follows the same rule.
        if (digitAt(i))
            return 0;
        if (i < text.size() && text[i] == '.') {
            ++i;
            if (!digitAt(i))
                return 0;
            bugFix = take();
            if (digitAt(i))
                return 0;
        }
    }
    if (i < text.size()) {
        switch (text[i]) {
        case 'd': stage = 0x20; break;
        case 'a': stage = 0x40; break;
        case 'b': stage = 0x60; break;
        case 'f': stage = 0x80; break;
        default: return 0;
        }
        ++i;
        size_t digits = 0;
        // Reads at most three digits; a fourth stays unread and fails the end-of-text test below.
        while (digitAt(i) && digits < 3) {
            build = build * 10 + take();
            ++digits;
        }
        // A stage letter needs a number, and the number must fit one byte: "1.0b255" is accepted,
        // while "1.0b" and "1.0b256" are not. Unlike major, build is stored in binary, so b12 ends
        // in 0x0C.
        if (digits == 0 || build > 255 || i != text.size())
            return 0;
    }
    // Only empty text gets here with i still 0, since any other unaccepted first character has
    // already returned.
    if (i == 0)
        return 0;  // no version at all
    return (major << 24) | (minor << 20) | (bugFix << 16) | (stage << 8) | build;
}

UInt32 CFBundleGetVersionNumber(CFBundleRef bundle) {
    CFTypeRef version = CFBundleGetValueForInfoDictionaryKey(bundle, kCFBundleVersionKey);
    // A version stored as a number instead of a string is not converted and gives 0.
    if (!version || CFGetTypeID(version) != CFStringGetTypeID())
        return 0;
    return _CFBundleVersionNumberFromString(static_cast<CFStringRef>(version));
}

CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle) { return bundle ? FileURL(bundle->layout().bundlePath, true) : nullptr; }

CFURLRef CFBundleCopyResourcesDirectoryURL(CFBundleRef bundle) {
    return bundle ? FileURL(bundle->layout().resourcesPath, true) : nullptr;
}

CFURLRef CFBundleCopySupportFilesDirectoryURL(CFBundleRef bundle) {
    return bundle ? FileURL(bundle->layout().supportFilesPath, true) : nullptr;
}

CFURLRef CFBundleCopyBuiltInPlugInsURL(CFBundleRef bundle) {
    return bundle ? FileURL(bundle->layout().plugInsPath, true) : nullptr;
}

CFURLRef CFBundleCopySharedSupportURL(CFBundleRef bundle) {
    return bundle ? FileURL(bundle->layout().sharedSupportPath, true) : nullptr;
}

// Unlike the folder URLs above, this is null when the file is not on disk.
CFURLRef CFBundleCopyExecutableURL(CFBundleRef bundle) {
    return bundle ? ExistingItemURL(bundle->layout().executablePath) : nullptr;
}

CFURLRef CFBundleCopyAuxiliaryExecutableURL(CFBundleRef bundle, CFStringRef executableName) {
    if (!bundle || !executableName || CFStringGetLength(executableName) == 0)
        return nullptr;
    std::string name = CFStringGetUTF8(executableName);
    // The helpers folder is searched first, so a helper hides a program of the same name beside
    // the main executable.
    for (const std::string& folder : {bundle->layout().helpersPath, bundle->layout().executableFolder}) {
        std::string path = Join(folder, name);
        // With an empty folder, Join would return the bare name and the test would look in the
        // current directory. IsFile does not check for execute permission.
        if (!folder.empty() && IsFile(path))
            return FileURL(path, false);
    }
    return nullptr;
}

// Looks in the resources folder, then in each localized folder in turn, then in the generated
// resources; the first existing item wins. The caller owns the URL, and null means not found.
CFURLRef CFBundleCopyResourceURL(CFBundleRef bundle, CFStringRef resourceName, CFStringRef resourceType,
                                 CFStringRef subDirName) {
    if (!bundle || !resourceName || CFStringGetLength(resourceName) == 0)
        return nullptr;
    std::string file = CFStringGetUTF8(resourceName);
    // The type and the subfolder may be null, as LocalizedTable passes no subfolder, so this
    // depends on CFStringGetUTF8 turning null into empty text.
    std::string type = CFStringGetUTF8(resourceType);
    // Accepts "png" and ".png" alike; "icon" with either becomes "icon.png".
    if (!type.empty() && type.front() == '.')
        type.erase(0, 1);
    if (!type.empty())
        file += "." + type;
    std::string subfolder = CFStringGetUTF8(subDirName);
    const std::string& resources = bundle->layout().resourcesPath;
    std::string candidate = Join(Join(resources, subfolder), file);
    if (Exists(candidate))
        return ExistingItemURL(candidate);
    for (const char* localized : kLocalizedFolders) {
        // The subfolder goes inside the localized folder, as in English.lproj/sub/file, not around
        // it.
        candidate = Join(Join(Join(resources, localized), subfolder), file);
        if (Exists(candidate))
            return ExistingItemURL(candidate);
    }
    // Set only for a program run from a build tree; other layouts leave it empty and skip this
    // step.
    if (const std::string& generated = bundle->layout().generatedResourcesPath; !generated.empty()) {
        candidate = Join(Join(generated, subfolder), file);
        if (Exists(candidate))
            return ExistingItemURL(candidate);
    }
    return nullptr;
}

namespace {

// The table of a bundle, read on first use (null when missing).
CFDictionaryRef LocalizedTable(NSBundle* bundle, const std::u16string& tableName) {
    // Takes no lock itself: the caller must hold the bundle's mutex while this reads and fills the
    // map.
    NSBundle::Impl& impl = bundle->impl();
    auto found = impl.tables.find(tableName);
    if (found != impl.tables.end())
        return found->second;
    CFStringRef name = CFStringCreateWithCharacters(kCFAllocatorDefault, tableName.data(),
                                                    static_cast<CFIndex>(tableName.size()));
    // Safe to call with the mutex held, because the resource search does not lock it. The table
    // "Localizable" is searched for as "Localizable.plist".
    CFURLRef url = CFBundleCopyResourceURL(bundle, name, CFSTR("plist"), nullptr);
    CFRelease(name);
    CFDictionaryRef table = nullptr;
    if (url) {
        table = ReadDictionary(_CFURLGetFileSystemPath(url));
        CFRelease(url);
    }
    // The map takes over the table's reference. A null is stored as well, so a missing table is
    // searched for only once and a file added later goes unnoticed.
    return impl.tables.emplace(tableName, table).first->second;
}

}  // namespace

// Returns a reference the caller must release, whichever string is chosen: the table's entry, else
// a non-empty value, else the key itself. It is null only when both key and value are null.
CFStringRef CFBundleCopyLocalizedString(CFBundleRef bundle, CFStringRef key, CFStringRef value, CFStringRef tableName) {
    if (!key)
        return value ? static_cast<CFStringRef>(CFRetain(value)) : nullptr;
    if (bundle) {
        // An empty table name means the default table, just as null does.
        std::u16string table = tableName && CFStringGetLength(tableName) ? std::u16string(tableName->view())
                                                                         : std::u16string(u"Localizable");
        // Held until the found string is retained; it guards the filling of the table map against
        // other threads.
        std::lock_guard<std::mutex> lock(bundle->impl().mutex);
        CFDictionaryRef strings = LocalizedTable(bundle, table);
        CFTypeRef found = strings ? CFDictionaryGetValue(strings, key) : nullptr;
        if (found && CFGetTypeID(found) == CFStringGetTypeID())
            return static_cast<CFStringRef>(CFRetain(found));
    }
    if (value && CFStringGetLength(value) > 0)
        return static_cast<CFStringRef>(CFRetain(value));
    return static_cast<CFStringRef>(CFRetain(key));
}

CFURLRef _CFBundleCopyContentsItemURL(CFBundleRef bundle, CFStringRef contentsRelativePath) {
    if (!bundle || !contentsRelativePath)
        return nullptr;
    // Takes in the autoreleased string from pathForContentsItem, so that nothing is left in the
    // caller's pool. The path is copied to a std::string before this pool drains.
    NSAutoreleasePool pool;
    std::string path = CFStringGetUTF8(bundle->pathForContentsItem(const_cast<NSString*>(contentsRelativePath)));
    struct stat info;
    // An item that does not exist still gets a URL, marked as not a directory.
    bool isDirectory = stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    return FileURL(path, isDirectory);
}

// ---------------------------------------------------------------------------
// Code of a bundle

namespace {

// Atomic because the filter may be replaced while other threads load bundles.
std::atomic<CFBundleLoadFilter> gLoadFilter{nullptr};

// The executable's handle, loaded on first use (null when it cannot be, or
// the filter refuses the bundle: then its error goes to *error).
void* LoadedExecutable(CFBundleRef bundle, CFErrorRef* error = nullptr) {
    // Checks for a handle under the lock, asks the filter without it, then locks again to load.
    // Once loaded, the handle is returned at once and the filter is not asked again. A failure
    // leaves the handle null, so the next call tries anew.
    NSBundle::Impl& impl = bundle->impl();
    {
        std::lock_guard<std::mutex> lock(impl.mutex);
        if (impl.executable)
            return impl.executable;  // the filter let it load once
    }
    // Asked outside the lock: the filter may read the bundle.
    if (CFBundleLoadFilter filter = gLoadFilter.load(); filter && filter(bundle, error)) {
        std::lock_guard<std::mutex> lock(impl.mutex);
        impl.loadError = "the bundle lies where no code is loaded from";
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(impl.mutex);
    // Checked a second time because another thread may have loaded the executable while the lock
    // was free for the filter.
    if (impl.executable)
        return impl.executable;
    const std::string& path = bundle->layout().executablePath;
    if (path.empty()) {
        impl.loadError = "the bundle names no executable";
        return nullptr;
    }
    // RTLD_NOW resolves every symbol at once, so a missing one fails here and not in the middle of
    // a later call. RTLD_LOCAL keeps the bundle's symbols out of the lookups of libraries loaded
    // afterwards, so bundles may export the same names.
    impl.executable = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!impl.executable) {
        // dlerror clears its message when read and may return null, hence the single call and the
        // fallback text.
        const char* why = dlerror();
        impl.loadError = why ? why : "the executable could not be loaded";
    }
    return impl.executable;
}

// Loads the executable as a side effect, so the first lookup can run the bundle's initialisers.
// The name must match the exported symbol exactly, and null covers both a failed load and an
// unknown name.
void* ExportedSymbol(CFBundleRef bundle, CFStringRef name) {
    if (!bundle || !name)
        return nullptr;
    void* handle = LoadedExecutable(bundle);
    return handle ? dlsym(handle, CFStringGetUTF8(name).c_str()) : nullptr;
}

}  // namespace

Boolean CFBundleLoadExecutable(CFBundleRef bundle) { return bundle && LoadedExecutable(bundle) != nullptr; }

Boolean CFBundleLoadExecutableAndReturnError(CFBundleRef bundle, CFErrorRef* error) {
    // Cleared first, so the caller can test it after a failure that sets no error.
    if (error)
        *error = nullptr;
    return bundle && LoadedExecutable(bundle, error) != nullptr;
}

// Applies to later loads only, as bundles already loaded return their handle before the filter is
// asked. Null turns filtering off.
void _CFBundleSetLoadFilter(CFBundleLoadFilter filter) { gLoadFilter.store(filter); }

// Gives the caller an owned string, or null when no failure has been recorded.
CFStringRef _CFBundleCopyLoadErrorDescription(CFBundleRef bundle) {
    if (!bundle)
        return nullptr;
    std::lock_guard<std::mutex> lock(bundle->impl().mutex);
    if (bundle->impl().loadError.empty())
        return nullptr;
    return CFStringCreateWithUTF8(bundle->impl().loadError);
}

void* CFBundleGetFunctionPointerForName(CFBundleRef bundle, CFStringRef functionName) {
    return ExportedSymbol(bundle, functionName);
}

// The result is the address of the exported variable, not its value.
void* CFBundleGetDataPointerForName(CFBundleRef bundle, CFStringRef symbolName) {
    return ExportedSymbol(bundle, symbolName);
}
