/*
 * Gathers what a filter's terms can test about one file: its path, name parts, label, dates and
 * text. Both constructors first fill in the reference, URL, path and catalog info, whether from a
 * real file or a member of a zip archive, and only then call DeriveNames and ReadLabel, which work
 * from those fields. The text is costlier, so GetText fetches it on first request and keeps it.
 */
#include "files/CFileFilter.h"

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFDate.h"
#include "CoreServices/DateTimeUtils.h"
#include "CoreServices/FileErrors.h"
#include "files/FileFilterFormat.h"
#include "files/ZipArchiveReader.h"
#include "files/ZipReaderHelper.h"

#include <cstring>
#include <string>

namespace {

CFStringRef CreateFromUnits(const std::u16string& units) {
    return CFStringCreateWithCharacters(kCFAllocatorDefault, reinterpret_cast<const UniChar*>(units.data()),
                                        static_cast<CFIndex>(units.size()));
}

// Trailing slashes are dropped first, so "/a/b/" gives "b". The root "/" gives an empty string.
std::u16string LastComponent(std::u16string path) {
    while (path.size() > 1 && path.back() == u'/')
        path.pop_back();
    size_t slash = path.rfind(u'/');
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// "/a/b/" gives "/a" and "/a" gives "/", the slash being kept for the root. A bare "a" has no
// parent and gives an empty string.
std::u16string WithoutLastComponent(std::u16string path) {
    while (path.size() > 1 && path.back() == u'/')
        path.pop_back();
    size_t slash = path.rfind(u'/');
    if (slash == std::u16string::npos)
        return {};
    return path.substr(0, slash == 0 ? 1 : slash);
}

}  // namespace

FileFilterItem::FileFilterItem(const CFileFilter& filter, const FSRef* file, const FSCatalogInfo* info) {
    if (file && FSIsFSRefValid(file)) {
        fRef = *file;
        fHasRef = true;
        fURL = Own(CFURLCreateFromFSRef(kCFAllocatorDefault, file));
        fPath = Own(fURL ? CFURLCopyFileSystemPath(fURL.get(), kCFURLPOSIXPathStyle) : nullptr);
    }
    if (info) {
        fInfo = *info;
        fCatalogInfoValid = true;
    }
    DeriveNames();
    ReadLabel(filter);
}

FileFilterItem::FileFilterItem(const CFileFilter& filter, CFURLRef url) {
    if (URLIsZipFileURL(url)) {
        fIsArchiveMember = true;
        fURL = Own(static_cast<CFURLRef>(CFRetain(url)));
        CFStringRef archivePath = nullptr, memberPath = nullptr, name = nullptr;
        if (CopyZipFileURLParts(url, &archivePath, &memberPath, &name)) {
            // The archive path and name are held just so that they are released at the end of this
            // block; the member path passes to fPath. For a member, the names therefore come from
            // its path inside the archive.
            auto heldArchive = Own(archivePath);
            auto heldName = Own(name);
            fPath = Own(memberPath);
            FSRef archive;
            OSStatus status = noErr;
            // If the archive can't be resolved, fListing stays empty and ReadMemberDate returns
            // without setting a date.
            if (_FSPathMakeRef(CFStringGetUTF8(archivePath), 0, &archive, nullptr) == noErr)
                fListing = Own(CopyZipArchiveListing(&archive, &status));
            ReadMemberDate(memberPath);
        }
    } else if (url) {
        FSRef ref;
        // When no reference can be made, fPath stays null, the names come out empty and GetText
        // reports fnfErr.
        if (CFURLGetFSRef(url, &ref)) {
            fRef = ref;
            fHasRef = true;
            fURL = Own(CFURLCopyAbsoluteURL(url));
            fPath = Own(CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle));
        }
    }
    DeriveNames();
    ReadLabel(filter);
}

FileFilterItem::~FileFilterItem() = default;

void FileFilterItem::DeriveNames() {
    std::u16string path = fPath ? CFStringGetU16(fPath.get()) : std::u16string();
    std::u16string name = LastComponent(path);
    std::u16string parent = LastComponent(WithoutLastComponent(path));
    size_t dot = name.rfind(u'.');
    // The dot must have text on both sides: "a.tar.gz" splits into "a.tar" and "gz", while
    // ".profile" and "name." are all root with an empty extension.
    bool hasExtension = dot != std::u16string::npos && dot > 0 && dot + 1 < name.size();
    fName = Own(CreateFromUnits(name));
    fParentName = Own(CreateFromUnits(parent));
    fRoot = Own(CreateFromUnits(hasExtension ? name.substr(0, dot) : name));
    fExtension = Own(CreateFromUnits(hasExtension ? name.substr(dot + 1) : std::u16string()));
}

// The label is the colour index the Finder flags keep (bits 1-3).
void FileFilterItem::ReadLabel(const CFileFilter& filter) {
    // Without a label term the catalog is never asked, which spares a file system call per file.
    if (!filter.HasCriterionForField(kFilterFieldLabel))
        return;
    // Works on a copy, so a fetch made for the label alone leaves fInfo untouched. Info passed to
    // the constructor is used as it is, so it must already include the Finder info when the filter
    // has a label term.
    FSCatalogInfo info = fInfo;
    if (!fCatalogInfoValid && (!fHasRef || FSGetCatalogInfo(&fRef, kFSCatInfoFinderInfo, &info, nullptr, nullptr,
                                                            nullptr) != noErr))
        return;
    FileInfo finder{};
    std::memcpy(&finder, info.finderInfo, sizeof finder);
    // Flags of 0x000C, for example, give label 6.
    fLabel = (finder.finderFlags & kColor) >> 1;
}

void FileFilterItem::ReadMemberDate(CFStringRef memberPath) {
    if (!fListing || !memberPath)
        return;
    CFTypeRef items = CFDictionaryGetValue(fListing.get(), kZipItemsKey);
    if (!items || CFGetTypeID(items) != CFArrayGetTypeID())
        return;
    OSStatus status = noErr;
    auto entry = Own(FindZipEntryForPath(static_cast<CFArrayRef>(items), memberPath, &status));
    CFTypeRef date = entry ? CFDictionaryGetValue(entry.get(), kZipEntryModificationDateKey) : nullptr;
    if (date && CFGetTypeID(date) == CFDateGetTypeID())
        UCConvertCFAbsoluteTimeToUTCDateTime(CFDateGetAbsoluteTime(static_cast<CFDateRef>(date)), &fInfo.contentModDate);
    fCatalogInfoValid = true;
}

// The string stays owned by the item, so the caller must not release it. A failure leaves fText
// empty, and the next call tries again.
CFStringRef FileFilterItem::GetText(const FileFilterServices& services, OSStatus* status) {
    *status = noErr;
    if (fText)
        return fText.get();
    if (fIsArchiveMember) {
        UInt32 encoding = 0, breaks = 0, format = 0;
        fText = Own(CopyZipEntryText(fURL.get(), nullptr, &encoding, &breaks, &format, status));
    } else if (!fHasRef) {
        *status = fnfErr;
    } else if (!services.copyFileText) {
        *status = unimpErr;
    } else {
        fText = Own(services.copyFileText(&fRef, status));
    }
    return fText.get();
}
