/*
 * Keeps each application's preferences in memory as a Domain, loaded from its property list on
 * first use and written back by synchronize. A change goes both into fValues, which reads are
 * served from, and into fPending, which is laid over the file's content when another process has
 * changed it. Domains are shared through a map with its own mutex, while each domain's mutex
 * guards its dictionaries and file state. Change notices are sent after the domain's mutex is
 * released. The C functions find the domain, forward to it and convert the values.
 */
#include "CoreFoundation/CFPreferences.h"

#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFNull.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFPreferencesInternal.h"
#include "CoreFoundation/NSLog.h"
#include "Posix/AtomicFileReplacement.h"
#include "Posix/DescriptorIO.h"
#include "Posix/PathComponents.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

const CFStringRef kCFPreferencesCurrentApplication = CFSTR("kCFPreferencesCurrentApplication");
const CFStringRef kCFPreferencesCurrentUser = CFSTR("kCFPreferencesCurrentUser");
const CFStringRef kCFPreferencesAnyUser = CFSTR("kCFPreferencesAnyUser");
const CFStringRef kCFPreferencesCurrentHost = CFSTR("kCFPreferencesCurrentHost");
const CFStringRef kCFPreferencesAnyHost = CFSTR("kCFPreferencesAnyHost");

namespace cfprefs {

namespace {

// Larger files are not preferences; they are kept aside rather than read.
constexpr off_t kMaximumFileSize = 64 * 1024 * 1024;

// Guards gDomains only, not what is inside a domain. The map holds shared pointers, so a caller
// can go on using a domain that ForgetAll has dropped.
std::mutex gDomainsMutex;
std::map<std::string, std::shared_ptr<Domain>> gDomains;
std::atomic<PreferencesFolderFinder> gFindPreferencesFolder{nullptr};

// The name becomes part of a path: a slash would lead to another folder, and a null character
// would cut the C string short.
bool IsPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// Two identities are equal only if device, inode, size and modification time all match. The time
// is one count of nanoseconds: 2 s and 5 ns give 2000000005.
FileIdentity IdentityOf(const struct stat& info) {
    FileIdentity identity;
    identity.exists = true;
    identity.device = info.st_dev;
    identity.inode = info.st_ino;
    identity.size = info.st_size;
    identity.modifiedNanoseconds = static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
    return identity;
}

// A path that stat cannot reach gives the default identity, so a file missing before and still
// missing counts as unchanged. stat follows links, so the identity is that of the file linked to.
FileIdentity IdentityOfPath(const std::string& path) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return {};
    return IdentityOf(info);
}

// Makes every missing folder of the path, each private to the user.
bool MakeFolders(const std::string& path) {
    struct stat info;
    // Something that exists but is not a folder fails here, before any mkdir.
    if (stat(path.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode);
    // Parents come first: with only /a present, /a/b/c makes /a/b and then /a/b/c. A slash at
    // position 0 ends the recursion at the root.
    size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0 && !MakeFolders(path.substr(0, slash)))
        return false;
    // EEXIST counts as success because another process may have made the folder since the stat
    // above.
    return mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

std::string UnusedDamagedName(const std::string& path) {
    std::string candidate = path + ".damaged";
    struct stat info;
    // lstat rather than stat, so that a dangling link also counts as a name in use. The names
    // tried are ".damaged", ".damaged-2", ".damaged-3" and so on.
    for (int number = 2; lstat(candidate.c_str(), &info) == 0 && number < 10000; ++number)
        candidate = path + ".damaged-" + std::to_string(number);
    return candidate;
}

std::string UTF8(CFStringRef string) { return string ? CFStringGetUTF8(string) : std::string(); }

// Two nulls are the same and a null differs from any object; CFEqual is reached only with two
// non-null objects.
bool IsSameObject(CFTypeRef a, CFTypeRef b) { return a == b || (a && b && CFEqual(a, b)); }

}  // namespace

void SetPreferencesFolderFinder(PreferencesFolderFinder finder) { gFindPreferencesFolder = finder; }

CFStringRef Domain::CurrentApplicationName() {
    CFBundleRef bundle = CFBundleGetMainBundle();
    CFStringRef identifier = bundle ? CFBundleGetIdentifier(bundle) : nullptr;
    if (identifier && CFStringGetLength(identifier) > 0)
        return identifier;
    // Without a bundle identifier the program's short name serves. The string is made once and
    // never released, so callers get a borrowed reference in both cases.
    static const CFStringRef fallback = CFStringCreateWithUTF8(program_invocation_short_name);
    return fallback;
}

std::shared_ptr<Domain> Domain::ForApplication(CFStringRef applicationID) {
    if (!applicationID)
        return nullptr;
    // Replaced before the lookup, so that the constant and the real identifier lead to the same
    // Domain.
    if (CFEqual(applicationID, kCFPreferencesCurrentApplication))
        applicationID = CurrentApplicationName();
    std::string name = UTF8(applicationID);
    if (!IsPlainFileName(name))
        return nullptr;
    // Held from lookup to insertion, so two threads cannot make two domains for one file. The
    // folder finder runs under this lock and must not call back into ForApplication, which would
    // deadlock.
    std::lock_guard<std::mutex> lock(gDomainsMutex);
    auto found = gDomains.find(name);
    if (found != gDomains.end())
        return found->second;
    const PreferencesFolderFinder findFolder = gFindPreferencesFolder;
    std::string folder = findFolder ? findFolder() : std::string();
    // Without a folder the path stays empty, and the domain then lives in memory only.
    auto domain = std::make_shared<Domain>(name, folder.empty() ? std::string() : folder + "/" + name + ".plist");
    gDomains.emplace(name, domain);
    return domain;
}

void Domain::ForgetAll() {
    std::map<std::string, std::shared_ptr<Domain>> domains;
    {
        // The map is emptied under the lock but the domains are synchronised after it, because
        // that does file work and sends notices whose receivers may call ForApplication.
        std::lock_guard<std::mutex> lock(gDomainsMutex);
        domains.swap(gDomains);
    }
    for (auto& [name, domain] : domains)
        domain->synchronize();
}

Domain::Domain(std::string name, std::string path)
    : fName(std::move(name)), fPath(std::move(path)),
      fValues(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks)),
      fPending(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks)) {}

// Changes still pending are not written here; only synchronize saves them.
Domain::~Domain() {
    CFRelease(fValues);
    CFRelease(fPending);
}

bool Domain::readFile(CFDictionaryRef* out, FileIdentity* identity) {
    *out = nullptr;
    *identity = {};
    // O_NONBLOCK keeps the open from waiting for a writer if the path is a FIFO; the regular-file
    // test below then refuses it.
    int fd = open(fPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // A missing file is the normal state before the first save, so it is a success with
        // nothing read.
        if (errno == ENOENT)
            return true;
        NSLog(NSSTR("Warning: the preferences file %s cannot be read (%s); the defaults apply. It will be kept as "
                    "\"%s.damaged\" when the preferences are next saved."),
              fPath.c_str(), strerror(errno), LastPathComponent(fPath).c_str());
        return false;
    }
    struct stat info;
    const char* problem = nullptr;
    std::vector<UInt8> bytes;
    // fstat on the open descriptor describes the very file being read, even if another is renamed
    // over the path meanwhile.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        problem = "it is not a regular file";
    else if (info.st_size > kMaximumFileSize)
        problem = "it is too large";
    else {
        *identity = IdentityOf(info);
        bytes.resize(static_cast<size_t>(info.st_size));
        // Fewer bytes than fstat announced, as when the file shrinks during the read, counts as
        // damage rather than being parsed in part.
        if (ReadFullyAt(fd, 0, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            problem = "it could not be read to its end";
    }
    close(fd);
    if (!problem) {
        CFDataRef data = CFDataCreate(nullptr, bytes.data(), static_cast<CFIndex>(bytes.size()));
        CFPropertyListRef list = CFPropertyListCreateWithData(nullptr, data, kCFPropertyListImmutable, nullptr, nullptr);
        CFRelease(data);
        if (!list)
            problem = "it is not a property list (it may be truncated)";
        else if (CFGetTypeID(list) != CFDictionaryGetTypeID()) {
            CFRelease(list);
            problem = "it does not hold a dictionary";
        } else {
            *out = static_cast<CFDictionaryRef>(list);
            return true;
        }
    }
    NSLog(NSSTR("Warning: the preferences file %s cannot be used (%s); the defaults apply. It will be kept as "
                "\"%s.damaged\" when the preferences are next saved."),
          fPath.c_str(), problem, LastPathComponent(fPath).c_str());
    return false;
}

// The caller must hold fMutex. fLoaded is set before reading, so a failed read is not repeated at
// every access; synchronize notices later changes to the file.
void Domain::loadIfNeeded() {
    if (fLoaded)
        return;
    fLoaded = true;
    if (fPath.empty())
        return;
    CFDictionaryRef stored = nullptr;
    fDamagedOnDisk = !readFile(&stored, &fIdentity);
    // readFile may have left the identity empty. Recording the damaged file's own identity keeps
    // synchronize from taking it for a new change and reading it again.
    if (fDamagedOnDisk)
        fIdentity = IdentityOfPath(fPath);
    if (stored) {
        CFRelease(fValues);
        fValues = CFDictionaryCreateMutableCopy(nullptr, 0, stored);
        CFRelease(stored);
    }
}

CFTypeRef Domain::copyValue(CFStringRef key) {
    if (!key)
        return nullptr;
    std::lock_guard<std::mutex> lock(fMutex);
    loadIfNeeded();
    // The dictionary only lends the value. Retaining it under the lock keeps it alive if another
    // thread replaces the key right after.
    CFTypeRef value = CFDictionaryGetValue(fValues, key);
    return value ? CFRetain(value) : nullptr;
}

bool Domain::setValue(CFStringRef key, CFTypeRef value) {
    if (!key || CFGetTypeID(key) != CFStringGetTypeID())
        return false;
    CFTypeRef stored = nullptr;
    if (value) {
        // Validated and copied before the lock is taken, so the stored value is independent of the
        // caller's object and a refused value leaves the domain untouched.
        if (!CFPropertyListIsValid(value, kCFPropertyListBinaryFormat_v1_0))
            return false;
        stored = CFPropertyListCreateDeepCopy(nullptr, value, kCFPropertyListImmutable);
        if (!stored)
            return false;
    }
    bool changed;
    {
        std::lock_guard<std::mutex> lock(fMutex);
        loadIfNeeded();
        // Only the notice depends on this comparison; the change becomes pending even when the
        // value is equal. If the file holds 5, this process sets 5 and another then writes 7,
        // synchronising puts 5 back.
        changed = !IsSameObject(CFDictionaryGetValue(fValues, key), stored);
        if (stored)
            CFDictionarySetValue(fValues, key, stored);
        else
            CFDictionaryRemoveValue(fValues, key);
        // A removal must be recorded too, or the key would return from the file at the next merge.
        // kCFNull can mark it because it is not a property-list value and so cannot be a stored
        // one.
        CFDictionarySetValue(fPending, key, stored ? stored : static_cast<CFTypeRef>(kCFNull));
    }
    if (stored)
        CFRelease(stored);
    // Called after fMutex is released, since a receiver that reads this domain would otherwise
    // deadlock.
    if (changed)
        _NSUserDefaultsDomainDidChange(fName);
    return true;
}

CFDictionaryRef Domain::copyDictionary() {
    std::lock_guard<std::mutex> lock(fMutex);
    loadIfNeeded();
    return CFDictionaryCreateCopy(nullptr, fValues);
}

// With base {a: 1, b: 2} and pending {b: kCFNull, c: 3} the result is {a: 1, c: 3}. A null base,
// for a missing file, starts empty, so keys that were only in a deleted file are not brought back.
CFMutableDictionaryRef Domain::mergePending(CFDictionaryRef base) const {
    CFMutableDictionaryRef merged =
        base ? CFDictionaryCreateMutableCopy(nullptr, 0, base)
             : CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    for (auto [key, value] : *fPending) {
        // There is a single kCFNull object, so comparing pointers is enough.
        if (value == kCFNull)
            CFDictionaryRemoveValue(merged, key);
        else
            CFDictionarySetValue(merged, key, value);
    }
    return merged;
}

// The caller must hold fMutex, as this updates the damage flag and the identity. The data is
// serialised before any file is touched, so values that cannot be encoded leave the old file as it
// was.
bool Domain::writeFile(CFDictionaryRef values) {
    // A preferences file kept elsewhere by a symbolic link stays where it is.
    StAtomicFileReplacement replacement(fPath, 0600);
    // A file the user cannot read back would lose every setting written to it.
    replacement.keepModeOnlyWhenOwnerReadsAndWrites();
    const std::string& target = replacement.targetPath();
    CFDataRef data = CFPropertyListCreateData(nullptr, values, kCFPropertyListBinaryFormat_v1_0, 0, nullptr);
    if (!data || !MakeFolders(FolderOfPath(target))) {
        if (data)
            CFRelease(data);
        NSLog(NSSTR("Warning: the preferences cannot be saved to %s (%s)."), fPath.c_str(),
              data ? strerror(errno) : "they are not a property list");
        return false;
    }
    // Each step runs only while error is 0, so the first failure is the one reported.
    int error = replacement.begin();
    if (error == 0)
        error = replacement.write(data->bytePointer(), static_cast<size_t>(data->byteCount()));
    CFRelease(data);
    bool keptAsideFailed = false;
    // Moving the damaged file aside is left to the commit, so a failure in begin or write, such as
    // a full disk, leaves that file in place.
    if (error == 0)
        error = replacement.commit([&] { return keepDamagedFileAside(target, &keptAsideFailed); });
    if (error != 0) {
        // keepDamagedFileAside has already logged its own failure, so a second message is left
        // out.
        if (!keptAsideFailed)
            NSLog(NSSTR("Warning: the preferences cannot be saved to %s (%s)."), target.c_str(), strerror(error));
        return false;
    }
    // Recording the new file's identity keeps the next synchronize from taking this write for
    // another process's change.
    fDamagedOnDisk = false;
    fIdentity = IdentityOfPath(fPath);
    return true;
}

// Moves a damaged file out of the way of its replacement, so that what the
// user had is not lost; 0 or errno (then it is left as it is).
int Domain::keepDamagedFileAside(const std::string& target, bool* failed) const {
    struct stat info;
    // With no damage, or nothing at the target any more, there is nothing to keep and the save
    // goes on.
    if (!fDamagedOnDisk || lstat(target.c_str(), &info) != 0)
        return 0;
    std::string aside = UnusedDamagedName(target);
    // The new name only adds a suffix to the target, so both lie in the same folder and the rename
    // copies no data.
    if (rename(target.c_str(), aside.c_str()) != 0) {
        // Saved at once, because logging may change errno.
        int error = errno;
        *failed = true;
        NSLog(NSSTR("Warning: the damaged preferences file %s cannot be kept aside (%s); it is left as it is "
                    "and the preferences are not saved."),
              target.c_str(), strerror(error));
        return error;
    }
    NSLog(NSSTR("The damaged preferences file was kept as %s."), aside.c_str());
    return 0;
}

bool Domain::synchronize() {
    bool changedElsewhere = false;
    bool saved = true;
    {
        // Held through reading, merging and writing, so no setter can add a change between the
        // write and the clearing of fPending, where it would be lost.
        std::lock_guard<std::mutex> lock(fMutex);
        loadIfNeeded();
        // A domain without a file cannot save, so it reports success only when nothing is pending.
        if (fPath.empty())
            return CFDictionaryGetCount(fPending) == 0;
        if (IdentityOfPath(fPath) != fIdentity) {
            // Another process changed the file: its keys, with this one's changes over them.
            CFDictionaryRef stored = nullptr;
            FileIdentity identity;
            bool readable = readFile(&stored, &identity);
            fDamagedOnDisk = !readable;
            // For an unreadable file the identity comes from the path, as in loadIfNeeded, so it
            // is not read again until it changes.
            fIdentity = readable ? identity : IdentityOfPath(fPath);
            // A damaged file contributes nothing; what this process holds stays.
            CFMutableDictionaryRef merged =
                readable ? mergePending(stored) : CFDictionaryCreateMutableCopy(nullptr, 0, fValues);
            // This process's own changes are in both dictionaries and do not count. Holding {a: 1,
            // b: 3} with b pending, a file that now has {a: 2} merges to {a: 2, b: 3}, and the
            // difference in a causes the notice.
            changedElsewhere = !CFEqual(merged, fValues);
            CFRelease(fValues);
            fValues = merged;
            if (stored)
                CFRelease(stored);
        }
        // Without pending changes nothing is written, so a damaged file stays where it is until
        // there is something to save.
        if (CFDictionaryGetCount(fPending) > 0) {
            saved = writeFile(fValues);
            // After a failed write the changes stay pending and the next call tries again.
            if (saved)
                CFDictionaryRemoveAllValues(fPending);
        }
    }
    if (changedElsewhere)
        _NSUserDefaultsDomainDidChange(fName);
    return saved;
}

}  // namespace cfprefs

// ---------------------------------------------------------------------------
// The C functions.

CFPropertyListRef CFPreferencesCopyAppValue(CFStringRef key, CFStringRef applicationID) {
    auto domain = cfprefs::Domain::ForApplication(applicationID);
    return domain ? domain->copyValue(key) : nullptr;
}

void CFPreferencesSetAppValue(CFStringRef key, CFPropertyListRef value, CFStringRef applicationID) {
    auto domain = cfprefs::Domain::ForApplication(applicationID);
    if (!domain) {
        NSLog(NSSTR("CFPreferencesSetAppValue: \"%@\" does not name a preferences domain."), applicationID);
        return;
    }
    if (!domain->setValue(key, value))
        NSLog(NSSTR("CFPreferencesSetAppValue: the value for \"%@\" is not a property list; nothing was stored."),
              key);
}

Boolean CFPreferencesAppSynchronize(CFStringRef applicationID) {
    auto domain = cfprefs::Domain::ForApplication(applicationID);
    // An identifier that names no domain gives false, just as a failed write does.
    return domain && domain->synchronize();
}

Boolean CFPreferencesGetAppBooleanValue(CFStringRef key, CFStringRef applicationID,
                                        Boolean* keyExistsAndHasValidFormat) {
    CFPropertyListRef value = CFPreferencesCopyAppValue(key, applicationID);
    bool valid = false;
    bool result = false;
    // Booleans have a type ID of their own, so the number branch below does not catch them.
    if (value && CFGetTypeID(value) == CFBooleanGetTypeID()) {
        valid = true;
        result = CFBooleanGetValue(static_cast<CFBooleanRef>(value));
    } else if (value && CFGetTypeID(value) == CFNumberGetTypeID()) {
        valid = true;
        result = static_cast<const NSNumber*>(value)->boolValue();
    } else if (value && CFGetTypeID(value) == CFStringGetTypeID()) {
        std::string word = CFStringGetUTF8(static_cast<CFStringRef>(value));
        // tolower is undefined for negative values other than EOF, and the bytes of non-ASCII
        // UTF-8 text are negative where char is signed; hence the cast.
        for (char& c : word)
            c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
        // Text outside these four words leaves both the flag and the result false; "no" gives
        // false with the flag true.
        valid = word == "yes" || word == "true" || word == "no" || word == "false";
        result = word == "yes" || word == "true";
    }
    if (value)
        CFRelease(value);
    if (keyExistsAndHasValidFormat)
        *keyExistsAndHasValidFormat = valid;
    return result;
}

CFIndex CFPreferencesGetAppIntegerValue(CFStringRef key, CFStringRef applicationID,
                                        Boolean* keyExistsAndHasValidFormat) {
    CFPropertyListRef value = CFPreferencesCopyAppValue(key, applicationID);
    bool valid = false;
    CFIndex result = 0;
    // A stored boolean matches neither branch because of its separate type ID, so true gives 0
    // with the flag false.
    if (value && CFGetTypeID(value) == CFNumberGetTypeID()) {
        valid = true;
        // A stored double is cut toward zero and clamped to the 64-bit range: 2.9 gives 2.
        result = static_cast<CFIndex>(static_cast<const NSNumber*>(value)->longLongValue());
    } else if (value && CFGetTypeID(value) == CFStringGetTypeID()) {
        auto* text = static_cast<const NSString*>(value);
        std::u16string_view units = text->view();
        // One leading sign is skipped, and at least one digit must follow: "-12" is valid, while
        // "", "-", "12a" and " 5" are not.
        size_t start = !units.empty() && (units[0] == '-' || units[0] == '+') ? 1 : 0;
        valid = units.size() > start;
        for (size_t i = start; i < units.size(); ++i)
            valid = valid && units[i] >= '0' && units[i] <= '9';
        if (valid)
            result = text->integerValue();
    }
    // Released only here because text and units point into the value.
    if (value)
        CFRelease(value);
    if (keyExistsAndHasValidFormat)
        *keyExistsAndHasValidFormat = valid;
    return result;
}
