#pragma once
// CFileLocator: where a local file or folder is, remembered so that it can
// be found again: the reference of the last resolution, the absolute file
// URL, and the path relative to a base folder the caller chooses. Its
// dictionary form, the file locator record, is what other parts store:
//
//   "TypeID"        "_CFileLocator"           required, exactly
//   "Version"       the 32-bit integer 1      required
//   "FileURL"       the absolute URL's text   required
//   "RelativePath"  "./src/x.c", "../y.c"     when a base was given
//   "BookmarkData"  data                      kept when present
//   "AliasData"     data (older records)      read only
//
// This system makes no bookmark data and has no alias records, so those two
// clues are carried over from a record but never resolve: the reference, the
// URL and the relative path find the item.

#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFURL.h"
#include "CoreServices/Files.h"

// Resolution flags.
enum : UInt32 {
    kFileLocatorResolveSlowClues = 1,         // bookmark data and alias records may be tried
    kFileLocatorResolveAllowInteraction = 32, // the user may be asked (mounting volumes)
};

class CFileLocator {
public:
    CFileLocator() = default;
    explicit CFileLocator(CFDictionaryRef record);
    CFileLocator(const FSRef* item, const FSRef* base);
    CFileLocator(CFURLRef url, CFURLRef base);
    ~CFileLocator();
    CFileLocator(const CFileLocator&) = delete;
    CFileLocator& operator=(const CFileLocator&) = delete;

    // A new locator from a record, or null when the record is not valid.
    static CFileLocator* CreateFromDictionary(CFDictionaryRef record);

    void Clear();
    // Nothing for a record that is not valid.
    void SetFromDictionary(CFDictionaryRef record);
    void SetFromFSRef(const FSRef* item, const FSRef* base);
    void SetFromURL(CFURLRef url, CFURLRef base);
    void Reset(const FSRef* item, const FSRef* base);
    void Reset(CFURLRef url, CFURLRef base);

    // Not retained; null when the locator has none.
    CFURLRef GetFileURL() const { return fFileURL; }
    // The record (+1), or null without a URL.
    CFMutableDictionaryRef CopyDictionary() const;
    // Finds the item: the stored reference, the URL, then the relative path
    // from the base. *changed tells that the locator was rebuilt from the
    // item's present place (write the record back then). Fails with fnfErr.
    bool Resolve(const FSRef* base, FSRef* out, UInt32 flags, bool* changed, OSStatus* status);

private:
    bool ResolveThroughRelativePath(const FSRef* base, FSRef* out, bool* changed);
    void Rebuild(const FSRef* item, const FSRef* base, bool* changed);

    FSRef fRef{};                       // all zero when unknown
    CFURLRef fFileURL = nullptr;
    CFStringRef fRelativePath = nullptr;
    CFDataRef fBookmarkData = nullptr;
    CFDataRef fAliasData = nullptr;
};

// The record test (the table above).
bool IsValidFileLocator(CFTypeRef record);
// A valid record with a "RelativePath".
bool FileLocatorHasRelativePath(CFDictionaryRef record);
// The record of the URL (relative to the base when given), autoreleased; nil
// without a URL.
NSDictionary* CreateFileLocatorDictionary(CFURLRef url, CFURLRef base);
inline NSDictionary* CreateFileLocator(NSURL* url, NSURL* base) { return CreateFileLocatorDictionary(url, base); }
// The URL of the item the record locates (autoreleased), or nil.
NSURL* ResolveFileLocator(NSDictionary* record, NSURL* base, UInt32 flags);
// The path from the base folder (the base itself when it is a folder, else
// its parent) to the target (+1); null when either cannot be read or they lie
// on different volumes.
CFStringRef CopyRelativePath(const FSRef* base, const FSRef* target);
