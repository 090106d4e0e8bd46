/*
 * Keeps the recovery copies of documents: it turns a document identifier into a file name, a
 * record into a property list, and both into a file in the recovery folder, and does the reverse
 * for reading. Writing checks the record, makes the list and its binary data, and only then makes
 * the folder and stores the file. Reading parses the file into a local record that replaces the
 * caller's at the very end. Listing raises the shared counter AutoSaveRecoveryEnumerationCount for
 * as long as it runs. Folders are made for writing or when the caller asks; looking up, listing
 * and removing leave a missing folder missing.
 */
#include "documents/AutoSaveRecovery.h"

#include "CoreFoundation/CFNumber.h"
#include "CoreServices/FileErrors.h"
#include "CoreServices/Folders.h"
#include "documents/StoredDocumentValues.h"
#include "foundation/CFUtilities.h"
#include "foundation/ObjectRef.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

const CFStringRef kAutoSaveUnsavedLocation = CFSTR("-unsaved-");
const CFStringRef kAutoSaveFileExtension = CFSTR("autosave");

// Being a count and atomic, it lets guards overlap, also on different threads: two listings at
// once make it 2, and it is 0 again when both have ended.
std::atomic<SInt32> AutoSaveRecoveryEnumerationCount{0};

namespace {

const char kRecoveryFolderName[] = "Auto-Save Recovery";
const char kDataFolderName[] = "Data";
// The word of kAutoSaveFileExtension with its dot. Names are built and tested with this constant,
// so the two must change together.
const char kFileSuffix[] = ".autosave";
// Counted in UTF-8 bytes with the suffix included: the 9 bytes of ".autosave" leave 246 for the
// identifier.
constexpr size_t kLongestFileName = 255;
// The reader compares for equality, so raising this makes it refuse the files already written.
constexpr SInt64 kRecordVersion = 1;

// These keys are the file format. Renaming an optional one silently drops its value from files
// already written; renaming one of the three required ones makes the reader refuse them.
const CFStringRef kDocumentTypeKey = CFSTR("com.orvane.DocumentType");
const CFStringRef kVersionKey = CFSTR("Version");
const CFStringRef kTextKey = CFSTR("Text");
const CFStringRef kTextEncodingKey = CFSTR("TextEncoding");
const CFStringRef kLineBreaksKey = CFSTR("LineBreaks");
const CFStringRef kFormatKey = CFSTR("Format");
const CFStringRef kLanguageKey = CFSTR("Language");
const CFStringRef kExplicitLanguageKey = CFSTR("ExplicitLanguage");
const CFStringRef kLocationKey = CFSTR("Location");
const CFStringRef kDisplayNameKey = CFSTR("DisplayName");
const CFStringRef kStateKey = CFSTR("State");
const CFStringRef kSelectionRangesKey = CFSTR("SelectionRanges");
const CFStringRef kFoldRangesKey = CFSTR("FoldRanges");
const CFStringRef kMarkersKey = CFSTR("Markers");
const CFStringRef kDirtyKey = CFSTR("Dirty");

const char kWarning[] = "Auto-save recovery";

// Null when the path's bytes cannot be made a string; the callers pass that on as "no folder".
NSURL* FolderURL(const std::string& path) {
    auto text = Adopt(CFStringCreateWithUTF8(path));
    if (!text)
        return nullptr;
    return NSURL::fileURLWithPath(const_cast<NSString*>(text.Get()), true);
}

// The folder, made 0700 when missing and asked; empty when unavailable.
std::string FolderPath(const std::string& path, bool create) {
    struct stat info;
    // stat follows symbolic links, so a link to a folder counts as one. Something else in the
    // folder's place gives "", also when creation was asked.
    if (stat(path.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode) ? path : std::string();
    // Only a missing item is a reason to create; after any other failure, such as no permission,
    // the state of the path is unknown.
    if (!create || errno != ENOENT)
        return {};
    // EEXIST means something made the item between the two calls. It is no failure here, because
    // the stat below decides whether it is a folder.
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? path : std::string();
}

// Callers must test the result for "" before they add a name, or the path would start at the root
// of the disk.
std::string RecoveryFolderPath(bool create) {
    std::string support;
    if (create) {
        if (Folders::MakeFolder(Folders::Place::kApplicationSupport, Folders::Domain::kUser, &support) != noErr)
            return {};
    } else {
        support = Folders::PathOf(Folders::Place::kApplicationSupport);
    }
    if (support.empty())
        return {};
    return FolderPath(support + "/" + kRecoveryFolderName, create);
}

// The file name of a valid identifier ("" for an invalid one).
std::string FileNameForDocumentID(CFStringRef identifier) {
    // The type is tested before the length, because CFStringGetLength may be called on strings
    // only.
    if (!identifier || CFGetTypeID(identifier) != CFStringGetTypeID() || CFStringGetLength(identifier) == 0)
        return {};
    for (CFIndex index = 0, count = CFStringGetLength(identifier); index < count; ++index) {
        UniChar unit = CFStringGetCharacterAtIndex(identifier, index);
        // A "/" would lead out of the recovery folder and a NUL would cut the path short. A
        // leading "." would make a hidden file, which EnumerateAutoSaveRecoveryFiles skips, so the
        // copy would not be found again.
        if (unit == '/' || unit == 0 || (index == 0 && unit == '.'))
            return {};
    }
    // The length is checked after the conversion, since one UniChar can take up to three bytes:
    // 100 characters of three bytes each are too long, 100 ASCII letters are not.
    std::string name = CFStringGetUTF8(identifier) + kFileSuffix;
    return name.size() <= kLongestFileName ? name : std::string();
}

// The last dot decides and case counts: "a.b.autosave" passes, while "a.autosave.tmp",
// "a.AUTOSAVE" and a bare ".autosave" (dot at 0) fail.
bool HasRecoveryExtension(const std::string& name) {
    size_t dot = name.rfind('.');
    return dot != std::string::npos && dot > 0 && name.compare(dot, std::string::npos, kFileSuffix) == 0;
}

// The null test comes first because CFGetTypeID must not be given null.
bool IsOfType(CFTypeRef value, CFTypeID type) { return value && CFGetTypeID(value) == type; }

// The optional value of the key when it has the type; a value of another
// type is reported and ignored.
CFTypeRef OptionalValue(CFDictionaryRef list, CFStringRef key, CFTypeID type, bool (*isValid)(CFTypeRef) = nullptr) {
    // The value is borrowed from the dictionary, so a caller that keeps it must retain it. isValid
    // runs after the type test and may rely on the type.
    CFTypeRef value = CFDictionaryGetValue(list, key);
    if (!value)
        return nullptr;
    if (IsOfType(value, type) && (!isValid || isValid(value)))
        return value;
    LogStoredDataWarning(kWarning, "ignoring the malformed entry \"" + CFStringGetUTF8(key) + "\"");
    return nullptr;
}

// Reads into a temporary, so a missing or malformed entry leaves the field at the default the
// record was made with.
template <class Read, class T> void ReadOptionalNumber(CFDictionaryRef list, CFStringRef key, Read read, T* field) {
    if (!CFDictionaryGetValue(list, key))
        return;
    T value{};
    if (read(list, key, &value))
        *field = value;
    else
        LogStoredDataWarning(kWarning, "ignoring the malformed entry \"" + CFStringGetUTF8(key) + "\"");
}

// Takes a real boolean only: an integer 1 is logged as malformed and the field keeps its default.
void ReadOptionalBoolean(CFDictionaryRef list, CFStringRef key, bool* field) {
    CFTypeRef value = OptionalValue(list, key, CFBooleanGetTypeID());
    if (value)
        *field = CFBooleanGetValue(static_cast<CFBooleanRef>(value));
}

bool IsLocation(CFTypeRef value) {
    return IsOfType(value, CFDictionaryGetTypeID()) || IsOfType(value, CFStringGetTypeID());
}

// The writer's gate. Ranges, markers and location go through the same tests the reader applies, so
// an entry that passes here is not dropped as malformed when the file is read.
bool IsValidRecordBody(const AutoSaveRecord& record) {
    return record.documentType && record.text &&
           (!record.selectionRanges || IsStoredRangeArray(record.selectionRanges.Get())) &&
           (!record.foldRanges || IsStoredRangeArray(record.foldRanges.Get())) &&
           (!record.markers || IsStoredMarkerArray(record.markers.Get())) &&
           (!record.location || IsLocation(record.location.Get()));
}

// An absent value leaves its key out, since a dictionary with the CFType callbacks cannot hold
// null.
void SetIfPresent(CFMutableDictionaryRef list, CFStringRef key, CFTypeRef value) {
    if (value)
        CFDictionarySetValue(list, key, value);
}

}  // namespace

NSURL* GetAutoSaveRecoveryFolder(bool create) {
    std::string path = RecoveryFolderPath(create);
    return path.empty() ? nullptr : FolderURL(path);
}

NSURL* GetAutoSaveRecoveryDataFolder(bool create) {
    // The parent folder comes first, because FolderPath makes a single level.
    std::string folder = RecoveryFolderPath(create);
    if (folder.empty())
        return nullptr;
    std::string path = FolderPath(folder + "/" + kDataFolderName, create);
    return path.empty() ? nullptr : FolderURL(path);
}

bool IsValidAutoSaveDocumentID(CFStringRef identifier) { return !FileNameForDocumentID(identifier).empty(); }

NSURL* AutoSaveFileURLForDocumentID(CFStringRef identifier) {
    std::string name = FileNameForDocumentID(identifier);
    if (name.empty())
        return nullptr;
    // Asking for a URL must not create anything, hence false.
    std::string folder = RecoveryFolderPath(false);
    if (folder.empty())
        return nullptr;
    auto path = Adopt(CFStringCreateWithUTF8(folder + "/" + name));
    if (!path)
        return nullptr;
    NSURL* url = NSURL::fileURLWithPath(const_cast<NSString*>(path.Get()), false);
    return url && url->isFileURL() ? url : nullptr;
}

void EnumerateAutoSaveRecoveryFiles(const std::function<void(NSURL* file)>& block) {
    std::string folder = RecoveryFolderPath(false);
    if (folder.empty())
        return;
    // Raised before the folder is opened and lowered by the destructor, so an exception from the
    // block cannot leave it raised.
    StAutoSaveRecoveryEnumeration counting;
    // All names are read and the folder closed before the first block runs, so the block may
    // remove or add files without disturbing the listing.
    std::vector<std::string> names;
    if (DIR* listing = opendir(folder.c_str())) {
        while (dirent* entry = readdir(listing))
            names.emplace_back(entry->d_name);
        closedir(listing);
    }
    // readdir gives no fixed order; sorting by bytes makes the order of the calls repeatable.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        if (name.empty() || name[0] == '.' || !HasRecoveryExtension(name))
            continue;
        std::string path = folder + "/" + name;
        struct stat info;
        // lstat looks at the link itself, where stat would follow it. A file that an earlier block
        // call removed fails here and is skipped.
        if (lstat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode) || S_ISLNK(info.st_mode))
            continue;
        auto text = Adopt(CFStringCreateWithUTF8(path));
        if (!text)
            continue;
        NSURL* url = NSURL::fileURLWithPath(const_cast<NSString*>(text.Get()), false);
        if (url)
            block(url);
    }
}

CFDictionaryRef CreateAutoSaveRecordPropertyList(const AutoSaveRecord& record, OSStatus* err) {
    *err = noErr;
    if (!IsValidRecordBody(record)) {
        *err = paramErr;
        return nullptr;
    }
    auto list =
        Adopt(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    if (!list) {
        *err = coreFoundationUnknownErr;
        return nullptr;
    }
    CFDictionarySetValue(list, kDocumentTypeKey, record.documentType.Get());
    // The results are gathered and tested once below; a number that could not be stored fails the
    // whole record.
    bool numbers = SetStoredInteger(list, kVersionKey, kRecordVersion) &&
                   SetStoredInteger(list, kTextEncodingKey, record.textEncoding) &&
                   SetStoredInteger(list, kLineBreaksKey, record.lineBreaks) &&
                   SetStoredInteger(list, kFormatKey, record.format);
    CFDictionarySetValue(list, kTextKey, record.text.Get());
    CFDictionarySetOSTypeOrSInt32(list, kLanguageKey, record.language);
    CFDictionarySetBoolean(list, kExplicitLanguageKey, record.explicitLanguage);
    SetIfPresent(list, kLocationKey, record.location.Get());
    SetIfPresent(list, kDisplayNameKey, record.displayName.Get());
    SetIfPresent(list, kStateKey, record.state.Get());
    SetIfPresent(list, kSelectionRangesKey, record.selectionRanges.Get());
    SetIfPresent(list, kFoldRangesKey, record.foldRanges.Get());
    SetIfPresent(list, kMarkersKey, record.markers.Get());
    CFDictionarySetBoolean(list, kDirtyKey, record.dirty);
    // The call that stores the language has no result looked at, so the presence of its key shows
    // whether it worked.
    if (!numbers || !CFDictionaryGetValue(list, kLanguageKey)) {
        *err = coreFoundationUnknownErr;
        return nullptr;
    }
    return list.Detach();
}

OSStatus ReadAutoSaveRecordFromPropertyList(CFPropertyListRef plist, AutoSaveRecord* record) {
    if (!IsOfType(plist, CFDictionaryGetTypeID())) {
        LogStoredDataWarning(kWarning, "the file does not hold a dictionary");
        return coreFoundationUnknownErr;
    }
    auto list = static_cast<CFDictionaryRef>(plist);
    // The version and the two required strings are checked before anything else is read, so a list
    // of another version is refused rather than half understood.
    SInt32 version = 0;
    CFTypeRef documentType = CFDictionaryGetValue(list, kDocumentTypeKey);
    CFTypeRef text = CFDictionaryGetValue(list, kTextKey);
    if (!GetStoredSInt32(list, kVersionKey, &version) || version != kRecordVersion ||
        !IsOfType(documentType, CFStringGetTypeID()) || !IsOfType(text, CFStringGetTypeID())) {
        LogStoredDataWarning(kWarning, "the file is not an auto-save record of version 1");
        return coreFoundationUnknownErr;
    }
    // Filled apart from the caller's record, which stays untouched on each error return above and
    // is replaced in one move at the end.
    AutoSaveRecord read;
    read.documentType = static_cast<CFStringRef>(documentType);
    read.text = static_cast<CFStringRef>(text);
    ReadOptionalNumber(list, kTextEncodingKey, GetStoredUInt32, &read.textEncoding);
    ReadOptionalNumber(list, kLineBreaksKey, GetStoredSInt32, &read.lineBreaks);
    ReadOptionalNumber(list, kFormatKey, GetStoredUInt32, &read.format);
    if (CFDictionaryGetValue(list, kLanguageKey)) {
        // Zero is a possible language value, so a separate flag must tell a stored 0 from an entry
        // that could not be read.
        bool found = false;
        SInt32 language = CFDictionaryGetOSTypeOrSInt32(list, kLanguageKey, 0, &found);
        if (found)
            read.language = static_cast<OSType>(language);
        else
            LogStoredDataWarning(kWarning, "ignoring the malformed entry \"Language\"");
    }
    ReadOptionalBoolean(list, kExplicitLanguageKey, &read.explicitLanguage);
    CFTypeRef location = CFDictionaryGetValue(list, kLocationKey);
    if (location && IsLocation(location))
        read.location = location;
    else if (location)
        LogStoredDataWarning(kWarning, "ignoring the malformed entry \"Location\"");
    read.displayName = static_cast<CFStringRef>(OptionalValue(list, kDisplayNameKey, CFStringGetTypeID()));
    read.state = static_cast<CFDictionaryRef>(OptionalValue(list, kStateKey, CFDictionaryGetTypeID()));
    read.selectionRanges =
        static_cast<CFArrayRef>(OptionalValue(list, kSelectionRangesKey, CFArrayGetTypeID(), IsStoredRangeArray));
    read.foldRanges =
        static_cast<CFArrayRef>(OptionalValue(list, kFoldRangesKey, CFArrayGetTypeID(), IsStoredRangeArray));
    read.markers =
        static_cast<CFArrayRef>(OptionalValue(list, kMarkersKey, CFArrayGetTypeID(), IsStoredMarkerArray));
    ReadOptionalBoolean(list, kDirtyKey, &read.dirty);
    *record = std::move(read);
    return noErr;
}

OSStatus WriteAutoSaveRecoveryFile(CFStringRef identifier, const AutoSaveRecord& record, NSURL** outFile) {
    std::string name = FileNameForDocumentID(identifier);
    if (name.empty())
        return paramErr;
    OSStatus status = noErr;
    // Checking and encoding come before any work on the disk: a bad record creates no folder and
    // leaves an earlier recovery file as it was.
    auto list = Adopt(CreateAutoSaveRecordPropertyList(record, &status));
    if (!list)
        return status;
    auto data = Adopt(CreateBinaryPropertyListData(list));
    if (!data)
        return coreFoundationUnknownErr;
    std::string folder = RecoveryFolderPath(true);
    std::string path = folder + "/" + name;
    // Without a folder the path above is just "/" and the name; the test keeps it from being
    // written to.
    status = folder.empty() ? OSStatus(fnfErr) : WriteStoredFile(path, data);
    // On failure *outFile is not touched, so the caller must go by the status.
    if (status == noErr && outFile) {
        auto text = Adopt(CFStringCreateWithUTF8(path));
        *outFile = text ? NSURL::fileURLWithPath(const_cast<NSString*>(text.Get()), false) : nullptr;
    }
    return status;
}

OSStatus ReadAutoSaveRecoveryFile(CFURLRef file, AutoSaveRecord* record) {
    std::string path = file ? _CFURLGetFileSystemPath(file) : std::string();
    if (path.empty() || !record)
        return paramErr;
    CFDataRef data = nullptr;
    OSStatus status = ReadStoredFile(path, &data);
    if (status != noErr) {
        // Only this status is logged; a missing file, for one, is returned without a message and
        // left to the caller to judge.
        if (status == coreFoundationUnknownErr)
            LogStoredDataWarning(kWarning, "\"" + path + "\" is not a file that can be read");
        return status;
    }
    auto list =
        Adopt(CFPropertyListCreateWithData(nullptr, Adopt(data), kCFPropertyListImmutable, nullptr, nullptr));
    if (!list) {
        LogStoredDataWarning(kWarning, "\"" + path + "\" is not a property list");
        return coreFoundationUnknownErr;
    }
    return ReadAutoSaveRecordFromPropertyList(list, record);
}

OSStatus RemoveAutoSaveRecoveryFile(CFStringRef identifier) {
    std::string name = FileNameForDocumentID(identifier);
    if (name.empty())
        return paramErr;
    // No folder means no file to remove, which counts as success.
    std::string folder = RecoveryFolderPath(false);
    if (folder.empty())
        return noErr;
    std::string path = folder + "/" + name;
    // Removing without looking first leaves no gap in which the file could vanish; if it is gone
    // already, ENOENT counts as done.
    if (unlink(path.c_str()) != 0 && errno != ENOENT)
        return OSStatusFromErrno(errno);
    return noErr;
}
