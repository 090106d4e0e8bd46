// Zip archives: the bytes are written to a file and read as the browser and
// the multi-file search read one: its listing as a tree, each entry's bytes
// through the zip handle, and the first entries extracted, into a temporary
// file, as text and into a folder. Entries are held to a small size here.
// What must hold:
//   - every entry the handle lists is found again by its path;
//   - no entry's bytes pass the size limit;
//   - an extraction into a folder never writes outside it: nothing else in
//     the temporary home changes, and the file it answers is inside it.

#include "FuzzSupport.h"

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFURL.h"
#include "CoreServices/Folders.h"
#include "files/CFileFilter.h"
#include "files/ZipArchiveReader.h"
#include "files/ZipReaderHelper.h"
#include "foundation/ObjectRef.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using fuzzsupport::Fail;

constexpr uint64_t kEntrySizeLimit = 256 << 10;
constexpr CFIndex kEntriesRead = 64;
constexpr CFIndex kEntriesExtracted = 4;
constexpr int kTreeDepthLimit = 1024;  // entry names are at most 1023 bytes

std::string& BoxPath() {
    static std::string path;
    return path;
}

// The extraction folder, inside the box, which must stay as it is.
std::string InsidePath() { return BoxPath() + "/inside"; }

// The text reader stand-in: the file's bytes as Mac OS Roman text.
CFStringRef ReadEntryText(const FSRef* file, ZipEntryTextReading* reading, OSStatus* status) {
    std::ifstream in(_FSRefGetPath(file), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    *status = in ? OSStatus(noErr) : OSStatus(ioErr);
    reading->fileKind = 0x103;
    return CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(bytes.data()), CFIndex(bytes.size()),
                                   kCFStringEncodingMacRoman, false);
}

void CheckTree(CFArrayRef items, int depth) {
    if (depth > kTreeDepthLimit)
        Fail("a listing deeper than any entry path");
    for (CFIndex i = 0; i < CFArrayGetCount(items); ++i) {
        auto item = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(items, i));
        if (!item || CFGetTypeID(item) != CFDictionaryGetTypeID())
            Fail("a listing item that is not a record");
        CFTypeRef name = CFDictionaryGetValue(item, kZipEntryNameKey);
        if (!name || CFGetTypeID(name) != CFStringGetTypeID())
            Fail("a listing item without a name");
        CFTypeRef children = CFDictionaryGetValue(item, kZipItemsKey);
        if (children && CFGetTypeID(children) == CFArrayGetTypeID())
            CheckTree(static_cast<CFArrayRef>(children), depth + 1);
    }
}

void ReadEntries(const FSRef* archive, CFArrayRef* outEntries) {
    OSStatus status = noErr;
    std::unique_ptr<ZipReaderHelper> handle(ZipReaderHelper::Create(archive, &status));
    if (status != noErr)
        return;
    auto entries = Adopt(handle->CopyEntries(&status));
    if (!entries)
        return;
    for (CFIndex i = 0; i < CFArrayGetCount(entries) && i < kEntriesRead; ++i) {
        auto record = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(entries, i));
        if (auto bytes = Adopt(handle->CopyEntryData(record, &status)))
            if (uint64_t(CFDataGetLength(bytes)) > kEntrySizeLimit)
                Fail("entry data past the size limit");
        auto path = static_cast<CFStringRef>(CFDictionaryGetValue(record, kZipEntryPathKey));
        if (!Adopt(handle->CopyEntryForPath(path, &status)))
            Fail("a listed entry not found by its path");
    }
    *outEntries = entries.Detach();
}

// Every path under the temporary home but the extraction folder's contents.
std::set<std::string> Snapshot() {
    std::set<std::string> paths;
    const std::string inside = InsidePath() + "/";
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(fuzzsupport::TemporaryFolder(), error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        const std::string path = it->path().string();
        if (path.compare(0, inside.size(), inside) == 0) {
            it.disable_recursion_pending();
            continue;
        }
        paths.insert(path);
    }
    return paths;
}

bool IsInside(const std::string& path) {
    const std::string inside = InsidePath() + "/";
    std::error_code error;
    const std::string real = std::filesystem::weakly_canonical(path, error).string();
    return !error && real.compare(0, inside.size(), inside) == 0;
}

// The member URL of each of the first entries; each must read back as the
// entry path it was made of.
std::vector<ObjectRef<CFURLRef>> MemberURLs(CFURLRef archiveURL, CFArrayRef entries) {
    std::vector<ObjectRef<CFURLRef>> members;
    for (CFIndex i = 0; i < CFArrayGetCount(entries) && i < kEntriesExtracted; ++i) {
        auto record = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(entries, i));
        auto path = static_cast<CFStringRef>(CFDictionaryGetValue(record, kZipEntryPathKey));
        OSStatus status = noErr;
        auto member = Adopt(CreateZipFileURL(archiveURL, path, nullptr, &status));
        if (!member)
            continue;
        CFStringRef archivePath = nullptr, entryPath = nullptr, name = nullptr;
        bool parsed = CopyZipFileURLParts(member, &archivePath, &entryPath, &name);
        auto heldArchive = Adopt(archivePath), heldEntry = Adopt(entryPath), heldName = Adopt(name);
        if (!parsed || !CFEqual(entryPath, path))
            Fail("a member URL that does not read back as its entry path");
        members.push_back(std::move(member));
    }
    return members;
}

// Into a temporary file (removed again), as text, and as an item of a filter.
void ReadMembers(const std::vector<ObjectRef<CFURLRef>>& members) {
    for (const auto& member : members) {
        CFileFilter filter;
        FileFilterItem item(filter, member);
        FSRef temporary;
        if (ExtractZipEntryToTemporaryFile(member, &temporary, nullptr) == noErr) {
            const std::filesystem::path made = _FSRefGetPath(&temporary);
            unlink(made.c_str());
            unlink((made.parent_path() / ("._" + made.filename().string())).c_str());
        }
        UInt32 encoding = 0, lineBreaks = 0, format = 0;
        OSStatus status = noErr;
        Adopt(CopyZipEntryText(member, nullptr, &encoding, &lineBreaks, &format, &status));
    }
}

void ExtractMembers(const std::vector<ObjectRef<CFURLRef>>& members) {
    std::filesystem::remove_all(InsidePath());
    std::filesystem::create_directories(InsidePath());
    FSRef folder;
    if (_FSPathMakeRef(InsidePath(), 0, &folder, nullptr) != noErr)
        Fail("no extraction folder");
    const std::set<std::string> before = Snapshot();
    for (const auto& member : members) {
        FSRef extracted;
        if (ExtractZipEntryIntoFolder(member, &folder, &extracted) == noErr && !IsInside(_FSRefGetPath(&extracted)))
            Fail("an extracted entry answered outside the folder it was extracted into");
    }
    if (Snapshot() != before)
        Fail("an extraction wrote outside the folder it was given");
    std::filesystem::remove_all(InsidePath());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Initialize(false);
    ZipReaderHelper::SetEntrySizeLimit(kEntrySizeLimit);
    SetZipEntryTextReader(ReadEntryText);
    BoxPath() = fuzzsupport::TemporaryFolder() + "/box";
    std::filesystem::create_directories(InsidePath());
    if (Folders::TemporaryItemsFolder().empty())
        Fail("no temporary items folder");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NSAutoreleasePool pool;
    const std::string path = fuzzsupport::WriteTemporaryFile("archive.zip", data, size);
    FSRef archive;
    if (_FSPathMakeRef(path, 0, &archive, nullptr) != noErr)
        Fail("no archive file");
    OSStatus status = noErr;
    if (auto listing = Adopt(CopyZipArchiveListing(&archive, &status))) {
        CFTypeRef items = CFDictionaryGetValue(listing, kZipItemsKey);
        if (!items || CFGetTypeID(items) != CFArrayGetTypeID())
            Fail("a listing without items");
        CheckTree(static_cast<CFArrayRef>(items), 0);
    }
    CFArrayRef entries = nullptr;
    ReadEntries(&archive, &entries);
    auto heldEntries = Adopt(entries);
    auto archiveURL = Adopt(CFURLCreateFromFSRef(nullptr, &archive));
    if (!entries || !archiveURL)
        return 0;
    const auto members = MemberURLs(archiveURL, entries);
    ReadMembers(members);
    ExtractMembers(members);
    return 0;
}
