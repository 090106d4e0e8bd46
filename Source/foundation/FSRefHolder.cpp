/*
 * Wraps file references in small values: a reference with a validity flag, its path as a string,
 * and a record of its catalog information, along with the comparison that orders names. The holder
 * and the path string can be refilled through Set, and a null or failing reference leaves them
 * empty, not holding the previous item. The record is filled either from a fresh catalog read or
 * from values the caller has, and both ways end in MakeFileInfoRecord.
 */
#include "foundation/FSRefHolder.h"

#include "CoreFoundation/CFURL.h"
#include "CoreServices/UnicodeUtilities.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/ObjectRef.h"

#include <cstring>

namespace {

constexpr UCCollateOptions kFinderNameOrder = 0x3800E;

CFStringRef CopyCatalogName(const FSRef* ref) {
    HFSUniStr255 name;
    if (FSGetCatalogInfo(ref, kFSCatInfoNone, nullptr, &name, nullptr, nullptr) != noErr)
        return nullptr;
    // The catalog name carries its length in UTF-16 units and is not read as zero-terminated.
    return CFStringCreateWithCharacters(kCFAllocatorDefault, name.unicode, name.length);
}

}  // namespace

// ---------------------------------------------------------------------------
// FSRefHolder

FSRefHolder::FSRefHolder() : valid(false) { memset(&ref, 0, sizeof ref); }

FSRefHolder::FSRefHolder(const FSRef* fileRef) : FSRefHolder() { Set(fileRef); }

// Null clears the holder, so a reused one cannot keep pointing at the earlier item.
void FSRefHolder::Set(const FSRef* fileRef) {
    if (!fileRef) {
        memset(&ref, 0, sizeof ref);
        valid = false;
        return;
    }
    ref = *fileRef;
    valid = true;
}

NSString* FSRefHolder::GetName() const {
    CFStringRef name = CopyName();
    // CFAutorelease must not be given null, hence the test; otherwise it takes over the reference
    // that CopyName returned.
    return name ? const_cast<NSString*>(static_cast<const NSString*>(CFAutorelease(name))) : nullptr;
}

CFStringRef FSRefHolder::CopyName() const { return valid ? CopyCatalogName(&ref) : nullptr; }

// ---------------------------------------------------------------------------
// FSRefPathString

FSRefPathString::FSRefPathString() : fPath(Adopt(CFStringCreateCopy(kCFAllocatorDefault, CFSTR("")))) {}

FSRefPathString::FSRefPathString(const FSRef* fileRef, bool abbreviateWithTilde) {
    // The status is dropped here; a failure shows only as an empty string from GetString.
    Set(fileRef, abbreviateWithTilde);
}

OSStatus FSRefPathString::Set(const FSRef* fileRef, bool abbreviateWithTilde) {
    // Dropping the old path first means every early return below leaves no path instead of a stale
    // one.
    fPath.Reset();
    auto url = Adopt(fileRef ? CFURLCreateFromFSRef(kCFAllocatorDefault, fileRef) : nullptr);
    if (!url)
        return coreFoundationUnknownErr;
    auto path = Adopt(CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle));
    if (!path)
        return coreFoundationUnknownErr;
    if (abbreviateWithTilde) {
        path = Adopt(CFStringCreateByAbbreviatingWithTildeInPath(kCFAllocatorDefault, path));
        if (!path)
            return coreFoundationUnknownErr;
    }
    fPath = std::move(path);
    return noErr;
}

// The string belongs to this object and lasts until the next Set or the end of the scope;
// CopyString gives one that outlives it.
CFStringRef FSRefPathString::GetString() const { return fPath ? fPath.Get() : CFSTR(""); }

CFStringRef FSRefPathString::CopyString() const { return CFStringCreateCopy(kCFAllocatorDefault, GetString()); }

CFStringRef FSRefPathString::CopyMenuString(int) const {
    NSString* path = const_cast<NSString*>(static_cast<const NSString*>(GetString()));
    CFStringRef menu = CFStringCopyTruncatedPathForMenu(kCFAllocatorDefault, true, path, nullptr, nullptr);
    return menu ? menu : CFStringCreateCopy(kCFAllocatorDefault, CFSTR(""));
}

// ---------------------------------------------------------------------------
// File-information records and name order

OSStatus GetFileInfoRecord(const FSRef* fileRef, FileInfoRecord* out) {
    if (!fileRef || !out)
        return paramErr;
    FSCatalogInfo info;
    HFSUniStr255 name;
    memset(&info, 0, sizeof info);
    OSStatus status = FSGetCatalogInfo(fileRef, kFileInfoRecordCatalogInfo, &info, &name, nullptr, nullptr);
    if (status != noErr)
        return status;
    return MakeFileInfoRecord(fileRef, &name, &info, out);
}

OSStatus MakeFileInfoRecord(const FSRef* fileRef, const HFSUniStr255* name, const FSCatalogInfo* info,
                            FileInfoRecord* out) {
    if (!out)
        return paramErr;
    // Parts passed as null stay zero. Because this wipes the whole record, name and info must not
    // point into the same record.
    memset(out, 0, sizeof *out);
    if (fileRef)
        out->ref = *fileRef;
    if (name)
        out->name = *name;
    if (info) {
        out->info = *info;
        // The Finder information is kept twice, inside info and in this field, so code that
        // changes one has to change the other.
        memcpy(out->finderInfo, info->finderInfo, sizeof out->finderInfo);
    }
    return noErr;
}

SInt32 CompareHFSNames(const HFSUniStr255* a, const HFSUniStr255* b) {
    if (!a || !b)
        return 0;
    Boolean equivalent = false;
    SInt32 order = 0;
    // Names that cannot be compared count as equal, as null names do, so 0 does not prove that two
    // names match.
    if (UCCompareTextDefault(kFinderNameOrder, a->unicode, a->length, b->unicode, b->length, &equivalent, &order) !=
            noErr ||
        equivalent)
        return 0;
    return order;
}
