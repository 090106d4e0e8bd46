#include "files/ZipArchiveReader.h"

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFDate.h"
#include "CoreServices/FileErrors.h"
#include "CoreServices/UTType.h"
#include "Posix/StFileDescriptor.h"
#include "files/OwnedCF.h"
#include "files/ZipReaderHelper.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

const CFStringRef kZipListingLocationKey = CFSTR("com.orvane.zipreader.Location");
const CFStringRef kZipTypeRoot = CFSTR("com.orvane.zipreader.Root");
const CFStringRef kZipFileURLScheme = CFSTR("x-zendrel-zipfile");

namespace {

void SetStatus(OSStatus* status, OSStatus value) {
    if (status)
        *status = value;
}

std::string PathOfURL(CFURLRef url) {
    char path[4096] = {};
    if (!url || !CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(path), sizeof path))
        return {};
    return path;
}

// ---------------------------------------------------------------------------
// The zip test's type cache: which type identifiers are zip archives. Only a
// type that names a kind of file is cached; the catch-all types and the
// dynamic ones that unknown extensions get are shared by unrelated files, so
// one file's answer must not decide for the others.

class ZipTypeCache {
public:
    static ZipTypeCache& Shared() {
        static ZipTypeCache cache;  // made once, on first use, by any thread
        return cache;
    }
    std::mutex& Lock() { return fLock; }
    // Under the lock.
    const bool* Find(const std::string& uti) const {
        auto found = fAnswers.find(Folded(uti));
        return found == fAnswers.end() ? nullptr : &found->second;
    }
    void Store(CFStringRef uti, bool isZip) {
        if (!IsCacheable(uti))
            return;
        fAnswers[Folded(CFStringGetUTF8(uti))] = isZip;
    }

private:
    ZipTypeCache() {
        for (const char* uti : {"public.zip-archive", "org.idpf.epub-container", "com.pkware.zip-archive",
                                "com.sun.java-archive"})
            fAnswers[uti] = true;
    }
    static std::string Folded(std::string uti) {
        for (char& c : uti)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return uti;
    }
    static bool IsCacheable(CFStringRef uti) {
        if (UTTypeIsDynamic(uti))
            return false;
        for (CFStringRef generic : {kUTTypeItem, kUTTypeContent, kUTTypeData, kUTTypeArchive})
            if (UTTypeEqual(uti, generic))
                return false;
        return true;
    }

    std::mutex fLock;
    std::map<std::string, bool> fAnswers;
};

// Whether the file starts with "PK", 3, 4; nothing for a file under 5 bytes
// or one that cannot be read (an answer not to be cached).
std::optional<bool> FileStartsWithLocalHeader(const std::string& path) {
    StFileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    if (!file.IsOpen() || fstat(file.Get(), &info) != 0 || info.st_size < 5)
        return std::nullopt;
    unsigned char bytes[4] = {};
    if (pread(file.Get(), bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes))
        return std::nullopt;
    UInt32 signature = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<UInt32>(bytes[3]) << 24);
    return signature == 0x04034b50;
}

bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// ---------------------------------------------------------------------------
// The listing's tree. A folder keeps its children apart from its record, so a
// member named like one of the record's keys is an ordinary child, and a
// folder's own entry that comes after its members takes the place of the
// implicit folder made for them without losing them.

struct TreeNode {
    OwnedCF<CFDictionaryRef> record;  // null for the root
    CFStringRef name = nullptr;       // the record's name, held by it
    bool isDirectory = false;         // the record's type is kZipTypeDirectory
    std::vector<TreeNode*> order;     // the children as first placed
    std::map<std::string, std::unique_ptr<TreeNode>, std::less<>> children;
};

OwnedCF<CFMutableDictionaryRef> MakeMutableDictionary() {
    return Own(CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                         &kCFTypeDictionaryValueCallBacks));
}

std::vector<std::string> SplitAtSlash(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t slash = text.find('/', start);
        parts.push_back(text.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos)
            return parts;
        start = slash + 1;
    }
}

// The part of an entry's path that names the folders holding it: all but the
// last component, and for a folder entry ending in "/" all but the last two
// (the name and the empty one after it).
std::string_view FolderPartOf(std::string_view path, bool isDirectory) {
    if (isDirectory && !path.empty() && path.back() == '/')
        path.remove_suffix(1);
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

// What CopyZipEntryName answers, on UTF-8.
std::string_view LastComponentOf(std::string_view path) {
    if (!path.empty() && path.back() == '/')
        path.remove_suffix(1);
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The child of that name, made and placed last when new.
TreeNode* ChildNamed(TreeNode* parent, std::string_view name, bool* made) {
    auto found = parent->children.find(name);
    *made = found == parent->children.end();
    if (!*made)
        return found->second.get();
    TreeNode* child =
        parent->children.emplace(std::string(name), std::make_unique<TreeNode>()).first->second.get();
    parent->order.push_back(child);
    return child;
}

TreeNode* ChildFolder(TreeNode* parent, std::string_view name, bool* failed) {
    bool made = false;
    TreeNode* child = ChildNamed(parent, name, &made);
    if (made) {
        auto record = MakeMutableDictionary();
        auto nameString = Own(CFStringCreateWithUTF8(std::string(name)));
        if (!record || !nameString) {
            *failed = true;
            return child;
        }
        CFDictionarySetValue(record.get(), kZipEntryNameKey, nameString.get());
        CFDictionarySetValue(record.get(), kZipEntryTypeKey, kZipTypeDirectory);
        child->record = std::move(record);
        child->name = nameString.get();
        child->isDirectory = true;
    }
    return child;
}

// Puts the entry's record in its folder, shared: a folder record is copied
// only when its items are added (CreateItemsArray), and nothing else changes
// a record.
bool PlaceEntry(TreeNode* root, const ZipReaderHelper::EntrySummary& entry) {
    if (!entry.name)
        return false;
    bool failed = false;
    TreeNode* folder = root;
    for (std::string_view rest = FolderPartOf(entry.path, entry.isDirectory); !rest.empty();) {
        const size_t slash = rest.find('/');
        const std::string_view component = rest.substr(0, slash);
        if (!component.empty())
            folder = ChildFolder(folder, component, &failed);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    }
    if (failed)
        return false;
    bool made = false;
    // The name is the path's last component (CopyZipEntryName), so its UTF-8 is there.
    TreeNode* node = ChildNamed(folder, LastComponentOf(entry.path), &made);
    // A later entry of the same name replaces the earlier record; the
    // children of a folder stay with whatever folder record follows.
    node->record = Own(static_cast<CFDictionaryRef>(CFRetain(entry.record)));
    node->name = entry.name;
    node->isDirectory = entry.isDirectory;
    return true;
}

// A child's record as it goes in its folder's items: a folder's with its own items.
OwnedCF<CFDictionaryRef> CreateItemRecord(const TreeNode& child);

struct NamedItem {
    CFStringRef name;
    const TreeNode* node;
};

CFComparisonResult CompareItemNames(const void* a, const void* b, void*) {
    return CFStringCompare(static_cast<const NamedItem*>(a)->name, static_cast<const NamedItem*>(b)->name,
                           kCFCompareCaseInsensitive);
}

// The node's children as records sorted by name, folders with their items.
CFArrayRef CreateItemsArray(const TreeNode& node) {
    std::vector<NamedItem> named;
    named.reserve(node.order.size());
    for (const TreeNode* child : node.order)
        named.push_back({child->name, child});
    // Sorted as a CFArray sorts (stable, by the same comparison), on the
    // names looked up once.
    auto order = Own(CFArrayCreateMutable(kCFAllocatorDefault, CFIndex(named.size()), nullptr));
    auto items = Own(CFArrayCreateMutable(kCFAllocatorDefault, CFIndex(named.size()), &kCFTypeArrayCallBacks));
    if (!order || !items)
        return nullptr;
    for (const NamedItem& item : named)
        CFArrayAppendValue(order.get(), &item);
    CFArraySortValues(order.get(), CFRangeMake(0, CFArrayGetCount(order.get())), CompareItemNames, nullptr);
    for (CFIndex i = 0; i < CFArrayGetCount(order.get()); ++i) {
        auto item = static_cast<const NamedItem*>(CFArrayGetValueAtIndex(order.get(), i));
        auto record = CreateItemRecord(*item->node);
        if (!record)
            return nullptr;
        CFArrayAppendValue(items.get(), record.get());
    }
    return items.release();
}

OwnedCF<CFDictionaryRef> CreateItemRecord(const TreeNode& child) {
    if (!child.isDirectory)
        return Own(static_cast<CFDictionaryRef>(CFRetain(child.record.get())));
    auto folder = Own(CFDictionaryCreateMutableCopy(kCFAllocatorDefault, 0, child.record.get()));
    auto childItems = Own(CreateItemsArray(child));
    if (!folder || !childItems)
        return nullptr;
    CFDictionarySetValue(folder.get(), kZipItemsKey, childItems.get());
    return Own(static_cast<CFDictionaryRef>(folder.release()));
}

OSStatus ContentModificationDate(const FSRef* file, CFAbsoluteTime* outDate) {
    struct stat info {};
    if (stat(_FSRefGetPath(file).c_str(), &info) != 0)
        return fnfErr;
    *outDate = static_cast<CFAbsoluteTime>(info.st_mtim.tv_sec) + info.st_mtim.tv_nsec / 1e9 -
               kCFAbsoluteTimeIntervalSince1970;
    return noErr;
}

// Percent escapes for one part of a member URL: what a URL does not allow,
// and ";", "?" and "#", which would split the URL elsewhere when read back.
CFStringRef CreateEscapedPart(CFStringRef part) {
    return CFURLCreateStringByAddingPercentEscapes(kCFAllocatorDefault, part, CFSTR("/"), CFSTR(";?#"),
                                                   kCFStringEncodingUTF8);
}

CFStringRef CopyUnescaped(CFStringRef escaped) {
    return escaped ? CFURLCreateStringByReplacingPercentEscapes(kCFAllocatorDefault, escaped, CFSTR("")) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// The zip test

bool URLIsZipArchive(CFURLRef file, CFStringRef uti) {
    ZipTypeCache& cache = ZipTypeCache::Shared();
    std::string path = PathOfURL(file);
    OwnedCF<CFStringRef> asked;
    if (!uti && !path.empty()) {
        asked = Own(_UTTypeCreateIdentifierForItemAtPath(path));
        uti = asked.get();
    }
    std::lock_guard<std::mutex> hold(cache.Lock());
    if (!IsRegularFile(path))
        return false;
    if (uti)
        if (const bool* known = cache.Find(CFStringGetUTF8(uti)))
            return *known;
    std::optional<bool> isZip = FileStartsWithLocalHeader(path);
    if (!isZip)
        return false;
    if (uti)
        cache.Store(uti, *isZip);
    return *isZip;
}

bool FSRefIsZipArchive(const FSRef* file, const HFSUniStr255* name) {
    OwnedCF<CFStringRef> uti;
    if (name) {
        std::u16string units(reinterpret_cast<const char16_t*>(name->unicode), name->length);
        size_t dot = units.rfind(u'.');
        if (dot != std::u16string::npos && dot + 1 < units.size()) {
            auto extension = Own(CFStringCreateWithCharacters(
                kCFAllocatorDefault, reinterpret_cast<const UniChar*>(units.data() + dot + 1),
                static_cast<CFIndex>(units.size() - dot - 1)));
            uti = Own(UTTypeCreatePreferredIdentifierForTag(kUTTagClassFilenameExtension, extension.get(), nullptr));
        }
    }
    auto url = Own(file ? CFURLCreateFromFSRef(kCFAllocatorDefault, file) : nullptr);
    return url && URLIsZipArchive(url.get(), uti.get());
}

// ---------------------------------------------------------------------------
// The listing

CFDictionaryRef CopyZipArchiveListing(const FSRef* archive, OSStatus* status) {
    OSStatus opened = noErr;
    std::unique_ptr<ZipReaderHelper> handle(ZipReaderHelper::Create(archive, &opened));
    if (opened == noErr)
        opened = handle->LoadEntries();
    if (opened != noErr) {
        SetStatus(status, opened);
        return nullptr;
    }
    TreeNode root;
    for (const ZipReaderHelper::EntrySummary& entry : handle->EntrySummaries())
        if (!PlaceEntry(&root, entry)) {
            SetStatus(status, coreFoundationUnknownErr);
            return nullptr;
        }
    CFAbsoluteTime modified = 0;
    OSStatus dated = ContentModificationDate(archive, &modified);
    if (dated != noErr) {
        SetStatus(status, dated);
        return nullptr;
    }
    auto items = Own(CreateItemsArray(root));
    auto url = Own(CFURLCreateFromFSRef(kCFAllocatorDefault, archive));
    auto date = Own(CFDateCreate(kCFAllocatorDefault, modified));
    auto listing = MakeMutableDictionary();
    if (!items || !url || !date || !listing) {
        SetStatus(status, coreFoundationUnknownErr);
        return nullptr;
    }
    CFDictionarySetValue(listing.get(), kZipListingLocationKey, CFURLGetString(url.get()));
    CFDictionarySetValue(listing.get(), kZipEntryModificationDateKey, date.get());
    CFDictionarySetValue(listing.get(), kZipEntryTypeKey, kZipTypeRoot);
    CFDictionarySetValue(listing.get(), kZipItemsKey, items.get());
    SetStatus(status, noErr);
    return listing.release();
}

CFStringRef AppleDoubleEntryPath(CFStringRef entryPath) {
    if (!entryPath || CFStringGetLength(entryPath) == 0)
        return nullptr;
    std::vector<std::string> parts = SplitAtSlash(CFStringGetUTF8(entryPath));
    std::string companion = "__MACOSX/";
    for (size_t i = 0; i + 1 < parts.size(); ++i)
        companion += parts[i] + "/";
    companion += "._" + parts.back();
    return CFStringCreateWithUTF8(companion);
}

// ---------------------------------------------------------------------------
// Member URLs

bool URLIsZipFileURL(CFURLRef url) {
    auto scheme = Own(url ? CFURLCopyScheme(url) : nullptr);
    return scheme && CFStringCompare(scheme.get(), kZipFileURLScheme, kCFCompareCaseInsensitive) == kCFCompareEqualTo;
}

bool ZipFileURLNamesFile(CFURLRef url) {
    auto parameters = Own(url ? CFURLCopyParameterString(url, nullptr) : nullptr);
    return parameters && !CFStringHasSuffix(parameters.get(), CFSTR("/"));
}

CFURLRef CreateZipFileURL(CFURLRef archive, CFStringRef entryPath, CFStringRef name, OSStatus* status) {
    if (!archive || !entryPath) {
        SetStatus(status, paramErr);
        return nullptr;
    }
    auto archivePath = Own(CFURLCopyFileSystemPath(archive, kCFURLPOSIXPathStyle));
    auto escapedArchive = Own(archivePath ? CreateEscapedPart(archivePath.get()) : nullptr);
    auto escapedEntry = Own(CreateEscapedPart(entryPath));
    auto escapedName = Own(name ? CreateEscapedPart(name) : nullptr);
    OwnedCF<CFStringRef> text;
    if (escapedArchive && escapedEntry && (escapedName || !name))
        text = Own(name ? CFStringCreateWithFormat(kCFAllocatorDefault, nullptr, CFSTR("%@:%@;%@?%@"), kZipFileURLScheme,
                                                   escapedArchive.get(), escapedEntry.get(), escapedName.get())
                        : CFStringCreateWithFormat(kCFAllocatorDefault, nullptr, CFSTR("%@:%@;%@"), kZipFileURLScheme,
                                                   escapedArchive.get(), escapedEntry.get()));
    CFURLRef url = text ? CFURLCreateWithString(kCFAllocatorDefault, text.get(), nullptr) : nullptr;
    SetStatus(status, url ? noErr : coreFoundationUnknownErr);
    return url;
}

bool CopyZipFileURLParts(CFURLRef member, CFStringRef* outArchivePath, CFStringRef* outEntryPath,
                         CFStringRef* outName) {
    *outArchivePath = *outEntryPath = *outName = nullptr;
    if (!URLIsZipFileURL(member))
        return false;
    auto escapedPath = Own(CFURLCopyPath(member));
    auto archivePath = Own(CopyUnescaped(escapedPath.get()));
    auto entryPath = Own(CFURLCopyParameterString(member, CFSTR("")));
    if (!archivePath || CFStringGetLength(archivePath.get()) == 0 || !entryPath)
        return false;
    *outName = CFURLCopyQueryString(member, CFSTR(""));
    *outArchivePath = archivePath.release();
    *outEntryPath = entryPath.release();
    return true;
}
