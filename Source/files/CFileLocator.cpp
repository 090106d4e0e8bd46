/*
 * Remembers a file or folder through several clues and finds it again from them. A locator is
 * filled from a reference, a URL or a stored record, and CopyDictionary turns it back into a
 * record. Resolve tries the cached reference, then the file URL, then the relative path against a
 * base supplied by the caller. When the relative path finds an item the URL does not lead to, the
 * clues are rebuilt and a flag tells the caller. The locator owns its Core Foundation fields and
 * changes them through Replace, which keeps the retain counts balanced.
 */
#include "files/CFileLocator.h"

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFNumber.h"

#include <vector>

namespace {

const CFStringRef kTypeIDKey = CFSTR("TypeID");
const CFStringRef kVersionKey = CFSTR("Version");
const CFStringRef kFileURLKey = CFSTR("FileURL");
const CFStringRef kRelativePathKey = CFSTR("RelativePath");
const CFStringRef kBookmarkDataKey = CFSTR("BookmarkData");
const CFStringRef kAliasDataKey = CFSTR("AliasData");
const CFStringRef kTypeIDValue = CFSTR("_CFileLocator");

bool IsOfType(CFTypeRef value, CFTypeID type) { return value && CFGetTypeID(value) == type; }

// Retains the new value before releasing the old one, so passing the value already held cannot
// destroy it in between. Either side may be null.
void Replace(CFTypeRef* field, CFTypeRef value) {
    if (value)
        CFRetain(value);
    if (*field)
        CFRelease(*field);
    *field = value;
}

template <class T> void Replace(T* field, T value) {
    CFTypeRef held = *field;
    Replace(&held, value);
    *field = static_cast<T>(held);
}

// The item's reference when the URL leads to an existing item.
bool ReferenceOf(CFURLRef url, FSRef* out) { return url && CFURLGetFSRef(url, out); }

// Empty pieces are kept: "/a/b" gives "", "a", "b", and an empty path gives one empty piece.
// CopyRelativePath counts on that leading piece to match the root.
std::vector<std::string> PathComponents(const std::string& path) {
    std::vector<std::string> components;
    size_t start = 0;
    for (;;) {
        size_t slash = path.find('/', start);
        components.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos)
            return components;
        start = slash + 1;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Records

bool IsValidFileLocator(CFTypeRef record) {
    if (!IsOfType(record, CFDictionaryGetTypeID()))
        return false;
    auto dictionary = static_cast<CFDictionaryRef>(record);
    CFTypeRef typeID = CFDictionaryGetValue(dictionary, kTypeIDKey);
    if (!IsOfType(typeID, CFStringGetTypeID()) || !CFEqual(typeID, kTypeIDValue))
        return false;
    CFTypeRef version = CFDictionaryGetValue(dictionary, kVersionKey);
    SInt32 versionValue = 0;
    if (!IsOfType(version, CFNumberGetTypeID()) ||
        !CFNumberGetValue(static_cast<CFNumberRef>(version), kCFNumberSInt32Type, &versionValue) || versionValue != 1)
        return false;
    if (!IsOfType(CFDictionaryGetValue(dictionary, kFileURLKey), CFStringGetTypeID()))
        return false;
    CFTypeRef relative = CFDictionaryGetValue(dictionary, kRelativePathKey);
    if (relative && !IsOfType(relative, CFStringGetTypeID()))
        return false;
    CFTypeRef alias = CFDictionaryGetValue(dictionary, kAliasDataKey);
    return !alias || IsOfType(alias, CFDataGetTypeID());
}

bool FileLocatorHasRelativePath(CFDictionaryRef record) {
    return IsValidFileLocator(record) && CFDictionaryContainsKey(record, kRelativePathKey);
}

// Both paths are split and their common leading pieces dropped; each folder piece left over
// becomes "../" and the target's remaining pieces follow. From folder /a/b to /a/c/d.txt two
// pieces match (the root and "a"), which gives "../c/d.txt".
CFStringRef CopyRelativePath(const FSRef* base, const FSRef* target) {
    FSCatalogInfo baseInfo{}, targetInfo{};
    FSRef baseParent;
    if (!base || !target ||
        FSGetCatalogInfo(base, kFSCatInfoNodeFlags | kFSCatInfoVolume | kFSCatInfoParentDirID, &baseInfo, nullptr,
                         nullptr, &baseParent) != noErr ||
        FSGetCatalogInfo(target, kFSCatInfoVolume, &targetInfo, nullptr, nullptr, nullptr) != noErr ||
        baseInfo.volume != targetInfo.volume)
        return nullptr;
    const FSRef* folder = (baseInfo.nodeFlags & kFSNodeIsDirectoryMask) ? base : &baseParent;
    std::string folderPath = _FSRefGetPath(folder);
    std::string targetPath = _FSRefGetPath(target);
    if (folderPath.empty() || targetPath.empty())
        return nullptr;
    // The root must become a single empty piece. Split as it stands, "/" would give two, and the
    // second would match no real name, so items below the root would start with "../".
    std::vector<std::string> from = PathComponents(folderPath == "/" ? std::string() : folderPath);
    std::vector<std::string> to = PathComponents(targetPath);
    size_t matched = 0;
    while (matched < from.size() && matched < to.size() && from[matched] == to[matched])
        ++matched;
    std::string result;
    // The whole folder path matched, so the target is the folder itself or lies inside it: /a/b to
    // /a/b/x.c gives "./x.c".
    if (matched == from.size())
        result = "./";
    else
        for (size_t i = matched; i < from.size(); ++i)
            result += "../";
    for (size_t i = matched; i < to.size(); ++i) {
        result += to[i];
        if (i + 1 < to.size())
            result += "/";
    }
    return CFStringCreateWithUTF8(result);
}

// ---------------------------------------------------------------------------
// CFileLocator

CFileLocator::CFileLocator(CFDictionaryRef record) { SetFromDictionary(record); }

CFileLocator::CFileLocator(const FSRef* item, const FSRef* base) { SetFromFSRef(item, base); }

CFileLocator::CFileLocator(CFURLRef url, CFURLRef base) { SetFromURL(url, base); }

CFileLocator::~CFileLocator() { Clear(); }

CFileLocator* CFileLocator::CreateFromDictionary(CFDictionaryRef record) {
    return IsValidFileLocator(record) ? new CFileLocator(record) : nullptr;
}

void CFileLocator::Clear() {
    fRef = FSRef{};
    Replace(&fFileURL, static_cast<CFURLRef>(nullptr));
    Replace(&fRelativePath, static_cast<CFStringRef>(nullptr));
    Replace(&fBookmarkData, static_cast<CFDataRef>(nullptr));
    Replace(&fAliasData, static_cast<CFDataRef>(nullptr));
}

// An invalid record leaves the locator as it was. The record holds no reference, so fRef is not
// set here and a fresh locator resolves by URL first.
void CFileLocator::SetFromDictionary(CFDictionaryRef record) {
    if (!IsValidFileLocator(record))
        return;
    CFURLRef url = CFURLCreateWithString(nullptr, static_cast<CFStringRef>(CFDictionaryGetValue(record, kFileURLKey)),
                                         nullptr);
    Replace(&fFileURL, url);
    // Replace took its own retain, so the one from the create call is given back.
    if (url)
        CFRelease(url);
    Replace(&fRelativePath, static_cast<CFStringRef>(CFDictionaryGetValue(record, kRelativePathKey)));
    Replace(&fAliasData, static_cast<CFDataRef>(CFDictionaryGetValue(record, kAliasDataKey)));
    // IsValidFileLocator does not look at the bookmark, so its type is checked before it is kept.
    CFTypeRef bookmark = CFDictionaryGetValue(record, kBookmarkDataKey);
    if (IsOfType(bookmark, CFDataGetTypeID()))
        Replace(&fBookmarkData, static_cast<CFDataRef>(bookmark));
}

// The URL is stored even when nothing exists there; the reference and the relative path are set
// once the item is found.
void CFileLocator::SetFromURL(CFURLRef url, CFURLRef base) {
    if (!url)
        return;
    CFURLRef absolute = CFURLCopyAbsoluteURL(url);
    Replace(&fFileURL, absolute);
    CFRelease(absolute);
    FSRef item;
    if (!ReferenceOf(fFileURL, &item))
        return;
    fRef = item;
    FSRef baseRef;
    if (base && ReferenceOf(base, &baseRef)) {
        CFStringRef relative = CopyRelativePath(&baseRef, &fRef);
        Replace(&fRelativePath, relative);
        if (relative)
            CFRelease(relative);
    }
}

void CFileLocator::SetFromFSRef(const FSRef* item, const FSRef* base) {
    if (!item || !FSIsFSRefValid(item))
        return;
    fRef = *item;
    CFURLRef url = CFURLCreateFromFSRef(nullptr, item);
    Replace(&fFileURL, url);
    if (url)
        CFRelease(url);
    if (base && FSIsFSRefValid(base)) {
        CFStringRef relative = CopyRelativePath(base, item);
        Replace(&fRelativePath, relative);
        if (relative)
            CFRelease(relative);
    }
}

// Clearing first keeps clues of the previous item from surviving when the new one is not valid.
void CFileLocator::Reset(const FSRef* item, const FSRef* base) {
    Clear();
    SetFromFSRef(item, base);
}

void CFileLocator::Reset(CFURLRef url, CFURLRef base) {
    Clear();
    SetFromURL(url, base);
}

// Alias data is left out, so a record read with it loses it when written back.
CFMutableDictionaryRef CFileLocator::CopyDictionary() const {
    if (!fFileURL)
        return nullptr;
    CFMutableDictionaryRef record =
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    SInt32 version = 1;
    CFNumberRef number = CFNumberCreate(nullptr, kCFNumberSInt32Type, &version);
    CFDictionarySetValue(record, kTypeIDKey, kTypeIDValue);
    CFDictionarySetValue(record, kVersionKey, number);
    CFRelease(number);
    CFDictionarySetValue(record, kFileURLKey, CFURLGetString(fFileURL));
    if (fRelativePath)
        CFDictionarySetValue(record, kRelativePathKey, fRelativePath);
    if (fBookmarkData)
        CFDictionarySetValue(record, kBookmarkDataKey, fBookmarkData);
    return record;
}

void CFileLocator::Rebuild(const FSRef* item, const FSRef* base, bool* changed) {
    // Copied before Clear, which zeroes fRef, in case the item passed is the locator's own. Clear
    // also drops the bookmark and alias data.
    FSRef found = *item;
    Clear();
    SetFromFSRef(&found, base && FSIsFSRefValid(base) ? base : nullptr);
    *changed = true;
}

bool CFileLocator::ResolveThroughRelativePath(const FSRef* base, FSRef* out, bool* changed) {
    if (!base || !FSIsFSRefValid(base) || !fRelativePath)
        return false;
    CFStringRef text = CFStringGetLength(fRelativePath) > 0 ? fRelativePath : CFSTR("./");
    // The stored path is plain text and must be escaped before it is parsed as a URL: "my file.c"
    // becomes "my%20file.c".
    CFStringRef escaped = CFURLCreateStringByAddingPercentEscapes(nullptr, text, nullptr, nullptr,
                                                                  kCFStringEncodingUTF8);
    CFURLRef baseURL = CFURLCreateFromFSRef(nullptr, base);
    CFURLRef url = escaped && baseURL ? CFURLCreateWithString(nullptr, escaped, baseURL) : nullptr;
    FSRef item;
    bool found = url && ReferenceOf(url, &item);
    for (CFTypeRef held : {static_cast<CFTypeRef>(escaped), static_cast<CFTypeRef>(baseURL),
                           static_cast<CFTypeRef>(url)})
        if (held)
            CFRelease(held);
    if (!found)
        return false;
    *out = item;
    fRef = item;
    // The item is compared with what the URL leads to now; a missing or different item there means
    // the URL no longer fits and the clues are rebuilt. Without a URL only the reference is
    // updated.
    if (fFileURL) {
        FSRef atURL;
        if (!ReferenceOf(fFileURL, &atURL) || FSCompareFSRefs(&atURL, &item) != noErr)
            Rebuild(&item, base, changed);
    }
    return true;
}

bool CFileLocator::Resolve(const FSRef* base, FSRef* out, UInt32 flags, bool* changed, OSStatus* status) {
    bool ignoredChange = false;
    OSStatus ignoredStatus = noErr;
    // Null result pointers are bound to locals, so the code below can write to both without
    // testing.
    bool& changedFlag = changed ? *changed : ignoredChange;
    OSStatus& result = status ? *status : ignoredStatus;
    changedFlag = false;
    result = noErr;
    FSRef found;
    // A valid cached reference ends the search at once, without consulting the URL. A reference
    // found by URL is cached for the next call.
    if (FSIsFSRefValid(&fRef)) {
        found = fRef;
    } else if (ReferenceOf(fFileURL, &found)) {
        fRef = found;
    } else if (!ResolveThroughRelativePath(base, &found, &changedFlag)) {
        // Bookmark data and alias records do not resolve on this system.
        (void)flags;
        result = fnfErr;
        return false;
    }
    if (out)
        *out = found;
    return true;
}

// ---------------------------------------------------------------------------
// Free functions

NSDictionary* CreateFileLocatorDictionary(CFURLRef url, CFURLRef base) {
    CFileLocator locator(url, base);
    CFMutableDictionaryRef record = locator.CopyDictionary();
    return record ? static_cast<NSDictionary*>(record->autorelease()) : nullptr;
}

NSURL* ResolveFileLocator(NSDictionary* record, NSURL* base, UInt32 flags) {
    if (!IsValidFileLocator(record))
        return nullptr;
    CFileLocator locator(record);
    FSRef baseRef;
    // A base that leads to no existing item counts as no base, which rules out the relative path.
    bool hasBase = base && CFURLGetFSRef(base, &baseRef);
    FSRef item;
    if (!locator.Resolve(hasBase ? &baseRef : nullptr, &item, flags, nullptr, nullptr))
        return nullptr;
    CFURLRef url = CFURLCreateFromFSRef(nullptr, &item);
    return url ? static_cast<NSURL*>(const_cast<NSURL*>(url)->autorelease()) : nullptr;
}
