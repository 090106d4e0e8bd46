// Records the program reads back after it stored them: the first byte picks
// one, the rest is the bytes on disk.
//   0      a recovery file; a record it accepts with a type and a text must
//          turn back into a property list
//   1      the central document-state store, asked for every entry of a file
//   2-5    one document-state attribute of a file (state, selection ranges,
//          fold ranges, markers), each value a property list
//   6      a saved application state, restored (no application object runs,
//          so no window opens: the state's own form is what is checked)
//   7      a file reference record, resolved
// What is read must be in its stored form, or absent.

#include "FuzzSupport.h"

#include "CoreFoundation/CFURL.h"
#include "CoreFoundation/CFPropertyList.h"
#include "app/ApplicationState.h"
#include "documents/AutoSaveRecovery.h"
#include "documents/DocumentStateStorageManager.h"
#include "documents/FileReferenceRecords.h"
#include "documents/StoredDocumentValues.h"
#include "foundation/ObjectRef.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

const char* const kAttributes[] = {"user.com.orvane:ZendrelStateData", "user.com.orvane:ZendrelSelectionRanges",
                                   "user.com.orvane:ZendrelFoldRanges", "user.com.orvane:ZendrelMarkerData"};

using fuzzsupport::Fail;

ObjectRef<CFURLRef> FileURL(const std::string& path) {
    return Adopt(CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                                         CFIndex(path.size()), false));
}

void RecoveryFile(const uint8_t* data, size_t size) {
    auto file = FileURL(fuzzsupport::WriteTemporaryFile("recovery.plist", data, size));
    AutoSaveRecord record;
    if (ReadAutoSaveRecoveryFile(file.Get(), &record) != noErr || !record.documentType || !record.text)
        return;
    OSStatus err = noErr;
    auto list = Adopt(CreateAutoSaveRecordPropertyList(record, &err));
    if (!list)
        Fail("an accepted recovery record that cannot be stored again");
}

void CheckEntries(DocumentStateStorageManager& manager, CFURLRef file) {
    Adopt(manager.CopyStateData(file));
    auto state = Adopt(manager.CopyState(file));
    if (state && CFGetTypeID(state.Get()) != CFDictionaryGetTypeID())
        Fail("a state that is not a dictionary");
    for (auto ranges : {Adopt(manager.CopySelectionRanges(file)), Adopt(manager.CopyFoldRanges(file))})
        if (ranges && !IsStoredRangeArray(ranges.Get()))
            Fail("ranges not in their stored form");
    auto markers = Adopt(manager.CopyMarkers(file));
    if (markers && !IsStoredMarkerArray(markers.Get()))
        Fail("markers not in their stored form");
    Adopt(manager.CopyMPWState(file));
    Adopt(manager.CopyMDState(file));
}

void DocumentState(uint8_t choice, const uint8_t* data, size_t size) {
    // A fresh file each time: attributes outlive a truncation.
    unlink((fuzzsupport::TemporaryFolder() + "/files/document.txt").c_str());
    const std::string document = fuzzsupport::WriteTemporaryFile("document.txt", nullptr, 0);
    auto file = FileURL(document);
    std::string store;
    if (choice == 1) {
        store = fuzzsupport::WriteTemporaryFile("Document State.plist", data, size);
    } else if (setxattr(document.c_str(), kAttributes[choice - 2], data, size, 0) != 0) {
        return;
    }
    DocumentStateStorageManager manager(store);
    CheckEntries(manager, file.Get());
}

// The bytes as a property-list dictionary, or null.
ObjectRef<CFDictionaryRef> DictionaryOf(const uint8_t* data, size_t size) {
    auto bytes = Adopt(CFDataCreate(nullptr, data, CFIndex(size)));
    auto list = Adopt(CFPropertyListCreateWithData(nullptr, bytes.Get(), kCFPropertyListImmutable, nullptr, nullptr));
    if (!list || CFGetTypeID(list.Get()) != CFDictionaryGetTypeID())
        return {};
    return Adopt(static_cast<CFDictionaryRef>(list.Detach()));
}

void ApplicationState(const uint8_t* data, size_t size) {
    if (auto state = DictionaryOf(data, size))
        RestoreApplicationState(state.Get());
}

void FileReference(const uint8_t* data, size_t size) {
    FSRef file;
    if (auto record = DictionaryOf(data, size))
        ResolveFileReferenceRecord(record.Get(), 0, &file);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Initialize(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NSAutoreleasePool pool;
    fuzzsupport::InputCursor input(data, size);
    const uint8_t choice = input.TakeByte() % 8;
    if (choice == 0)
        RecoveryFile(input.Rest(), input.RestSize());
    else if (choice <= 5)
        DocumentState(choice, input.Rest(), input.RestSize());
    else if (choice == 6)
        ApplicationState(input.Rest(), input.RestSize());
    else
        FileReference(input.Rest(), input.RestSize());
    return 0;
}
