#pragma once
// Internal to the stand-ins: the preference domains that CFPreferences and
// NSUserDefaults share.

#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFString.h"

#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>

namespace cfprefs {

// The folder the user's preferences files are in ("" when there is none). The
// Folder Manager, which knows the application's places, installs its answer
// when the platform library loads; until then there is no folder.
using PreferencesFolderFinder = std::string (*)();
void SetPreferencesFolderFinder(PreferencesFolderFinder finder);

// What a file on disk was when it was last read or written.
struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long long modifiedNanoseconds = 0;
    bool operator==(const FileIdentity&) const = default;
};

class Domain {
public:
    // The domain of an application identifier (the main bundle's for
    // kCFPreferencesCurrentApplication); made on first use and kept until
    // ForgetAll. Null for an identifier that is not a plain file name.
    static std::shared_ptr<Domain> ForApplication(CFStringRef applicationID);
    // The name kCFPreferencesCurrentApplication stands for (not owned).
    static CFStringRef CurrentApplicationName();
    // Synchronises every domain, then forgets them all; the next use reads
    // the files again, from the folder the environment names then.
    static void ForgetAll();

    Domain(std::string name, std::string path);
    ~Domain();
    Domain(const Domain&) = delete;
    Domain& operator=(const Domain&) = delete;

    const std::string& name() const { return fName; }
    const std::string& path() const { return fPath; }

    // The stored value (+1) or null.
    CFTypeRef copyValue(CFStringRef key);
    // Stores an immutable copy (null removes). False, storing nothing, for a
    // key that is not a string or a value that is not a property list.
    bool setValue(CFStringRef key, CFTypeRef value);
    // A snapshot of every stored key (+1).
    CFDictionaryRef copyDictionary();
    // Writes pending changes over what the file holds now; false when the
    // file cannot be written.
    bool synchronize();

private:
    void loadIfNeeded();
    // Reads the file into `out` (+1 on success). False for a damaged file
    // (logged); true with a null `out` for a missing one.
    bool readFile(CFDictionaryRef* out, FileIdentity* identity);
    bool writeFile(CFDictionaryRef values);
    int keepDamagedFileAside(const std::string& target, bool* failed) const;
    // Applies the pending changes to a mutable copy of `base` (+1).
    CFMutableDictionaryRef mergePending(CFDictionaryRef base) const;

    std::string fName;
    std::string fPath;
    std::mutex fMutex;
    bool fLoaded = false;
    bool fDamagedOnDisk = false;       // the file there must be kept aside before a write
    FileIdentity fIdentity;            // of the file as last read or written
    CFMutableDictionaryRef fValues = nullptr;   // what the domain holds now
    CFMutableDictionaryRef fPending = nullptr;  // key -> new value, kCFNull for a removal
};

}  // namespace cfprefs

// Told (without any lock held) when a domain's values changed, by a setter
// or by a synchronisation that read another process's changes. Posts the
// user-defaults change notification for the current application's domain.
void _NSUserDefaultsDomainDidChange(const std::string& domainName);
