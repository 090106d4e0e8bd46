// Stored file filters: the first byte picks the form, the rest is its bytes.
//   0  a legacy binary filter record
//   1  a filter dictionary as a property list
//   2  the "FileFilters" document of the store, loaded, saved and loaded again
//   3  a filter record as a script sends it (a flattened descriptor), compiled
//      and matched as it is, then read as a dictionary
// Every filter that reads is made a record, compiled into a CFileFilter and
// matched against a file; its record read back as a dictionary must then be
// stable: made a record and read again, it must give the same dictionary.
// A store that saved must load again with as many filters.

#include "FuzzSupport.h"

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFPropertyList.h"
#include "CoreFoundation/CFURL.h"
#include "files/AEDescHolder.h"
#include "files/CFileFilter.h"
#include "files/FileFilterFormat.h"
#include "files/FileFilterStorage.h"
#include "foundation/ObjectRef.h"

#include <cstring>
#include <filesystem>
#include <string>

namespace {

using fuzzsupport::Fail;

// Stand-ins for the services of the layers above: a "pattern" is its text,
// matched as a case-insensitive substring; a file's text is its bytes.
void* CompilePattern(CFStringRef pattern, OSStatus* status) {
    *status = CFStringGetLength(pattern) > 0 ? noErr : paramErr;
    return *status == noErr ? const_cast<void*>(CFRetain(pattern)) : nullptr;
}

bool PatternMatches(void* pattern, CFStringRef text) {
    return CFStringFind(text, static_cast<CFStringRef>(pattern), kCFCompareCaseInsensitive).location != kCFNotFound;
}

void DisposePattern(void* pattern) { CFRelease(pattern); }

CFStringRef CopyFileText(const FSRef*, OSStatus* status) {
    *status = noErr;
    return CFStringCreateWithUTF8("int main(void) { return 0; }\n");
}

OSStatus SearchText(CFStringRef text, CFStringRef searchString, bool, bool* found) {
    *found = CFStringGetLength(searchString) > 0 &&
             CFStringFind(text, searchString, kCFCompareCaseInsensitive).location != kCFNotFound;
    return noErr;
}

OSType LanguageForFileName(CFStringRef name) { return CFStringHasSuffix(name, CFSTR(".c")) ? 'C   ' : 'null'; }
OSType LanguageForName(CFStringRef name) { return CFStringCompare(name, CFSTR("C"), 0) == 0 ? 'C   ' : 0; }

std::string& DataFolderPath() {
    static std::string path;
    return path;
}

OSStatus DataFolder(std::string* path) {
    *path = DataFolderPath();
    return noErr;
}

FSRef& SampleFile() {
    static FSRef file;
    return file;
}

void Evaluate(const AERecord* record) {
    CFileFilter filter;
    if (filter.SetFromRecord(record) != noErr)
        return;
    FSCatalogInfo info{};
    info.createDate.lowSeconds = 3'000'000'000u;
    info.contentModDate.lowSeconds = 3'100'000'000u;
    info.nodeFlags = kFSNodeLockedMask;
    std::memcpy(info.finderInfo, "TEXTQlet", 8);
    FileFilterItem item(filter, &SampleFile(), &info);
    bool matched = false;
    filter.MatchItem(&item, &matched);
}

// The dictionary must convert and compile; what it gives back must be stable.
void CheckDictionary(CFDictionaryRef filter) {
    StAEDesc record;
    if (FileFilterRecordFromDictionary(filter, record.get()) != noErr)
        return;
    Evaluate(record.get());
    OSErr err = noErr;
    auto back = Adopt(FileFilterDictionaryFromRecord(record.get(), &err));
    if (!back)
        return;
    StAEDesc again;
    if (FileFilterRecordFromDictionary(back, again.get()) != noErr)
        Fail("a dictionary read from a record does not make a record again");
    Evaluate(again.get());
    auto backAgain = Adopt(FileFilterDictionaryFromRecord(again.get(), &err));
    if (!backAgain)
        Fail("a record made from a read dictionary does not read again");
    if (!CFEqual(back.Get(), backAgain.Get()))
        Fail("a filter that changes when it is stored and read a second time");
}

void LegacyRecord(const uint8_t* data, size_t size) {
    auto bytes = Adopt(CFDataCreate(nullptr, data, CFIndex(size)));
    OSErr err = noErr;
    auto filter = Adopt(FileFilterDictionaryFromLegacyData(bytes, &err));
    if (filter)
        CheckDictionary(filter);
    else if (err == noErr)
        Fail("a legacy record refused without a status");
}

void FilterDictionary(const uint8_t* data, size_t size) {
    auto bytes = Adopt(CFDataCreate(nullptr, data, CFIndex(size)));
    auto list = Adopt(CFPropertyListCreateWithData(nullptr, bytes, kCFPropertyListImmutable, nullptr, nullptr));
    if (list && CFGetTypeID(list) == CFDictionaryGetTypeID())
        CheckDictionary(static_cast<CFDictionaryRef>(list.Get()));
}

void ScriptRecord(const uint8_t* data, size_t size) {
    StAEDesc record;
    if (AEUnflattenDesc(data, Size(size), record.get()) != noErr)
        return;
    Evaluate(record.get());
    OSErr err = noErr;
    if (auto filter = Adopt(FileFilterDictionaryFromRecord(record.get(), &err)))
        CheckDictionary(filter);
}

// Loads the document at the data folder; the number of filters, or -1.
CFIndex LoadStore() {
    FileFilterStorage::Terminate();
    if (FileFilterStorage::Initialize() != noErr) {
        FileFilterStorage::Terminate();
        return -1;
    }
    return CFArrayGetCount(gFileFilterStorage->GetFilters());
}

void Store(const uint8_t* data, size_t size) {
    std::filesystem::remove_all(DataFolderPath());
    std::filesystem::create_directories(DataFolderPath());
    const std::string path = DataFolderPath() + "/" + kFileFiltersFileName;
    std::filesystem::copy_file(fuzzsupport::WriteTemporaryFile("store.plist", data, size), path);
    const CFIndex count = LoadStore();
    if (count < 0)
        return;
    // The walk in name order, and each filter as a record.
    std::vector<ObjectRef<CFStringRef>> ids;
    gFileFilterStorage->EnumerateFiltersByName([&](CFDictionaryRef filter, CFIndex, bool*) {
        CFTypeRef uniqueID = CFDictionaryGetValue(filter, kFilterUniqueIDKey);
        if (uniqueID && CFGetTypeID(uniqueID) == CFStringGetTypeID())
            ids.push_back(Adopt(static_cast<CFStringRef>(CFRetain(uniqueID))));
    });
    for (const auto& uniqueID : ids) {
        Adopt(gFileFilterStorage->CopyNameForUniqueID(uniqueID));
        StAEDesc record;
        OSErr err = noErr;
        if (gFileFilterStorage->GetFilterRecordForUniqueID(uniqueID, record.get(), &err))
            Evaluate(record.get());
        if (auto filter = Adopt(gFileFilterStorage->CopyFilterForUniqueID(uniqueID, &err)))
            CheckDictionary(filter);
    }
    const bool saved = gFileFilterStorage->Save() == noErr;
    const CFIndex reloaded = LoadStore();
    FileFilterStorage::Terminate();
    if (saved && reloaded != count)
        Fail("a saved store that does not load again as it was");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Initialize(false);
    FileFilterServices services;
    services.compilePattern = CompilePattern;
    services.patternMatches = PatternMatches;
    services.disposePattern = DisposePattern;
    services.copyFileText = CopyFileText;
    services.searchText = SearchText;
    services.languageForFileName = LanguageForFileName;
    services.languageForName = LanguageForName;
    SetFileFilterServices(services);
    DataFolderPath() = fuzzsupport::TemporaryFolder() + "/support";
    SetFileFilterStorageFolders({DataFolder, nullptr});
    const uint8_t text[] = "int main(void) { return 0; }\n";
    std::string sample = fuzzsupport::WriteTemporaryFile("Sample File.c", text, sizeof text - 1);
    if (_FSPathMakeRef(sample, 0, &SampleFile(), nullptr) != noErr)
        Fail("no sample file");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NSAutoreleasePool pool;
    fuzzsupport::InputCursor input(data, size);
    const uint8_t choice = input.TakeByte() % 4;
    if (choice == 0)
        LegacyRecord(input.Rest(), input.RestSize());
    else if (choice == 1)
        FilterDictionary(input.Rest(), input.RestSize());
    else if (choice == 2)
        Store(input.Rest(), input.RestSize());
    else
        ScriptRecord(input.Rest(), input.RestSize());
    return 0;
}
