/*
 * Gathers small services that mostly stand alone: menu edits, function-key lookup, clock reads,
 * file references, text conversion and a checksum. The file-reference helpers test the name and
 * the parent before they call the File Manager, and they report every failure as an error code;
 * the folder lookup is built from the simpler lookup and creation helpers. The two Mac Roman
 * converters share a pair of tables built on first use, and the checksum has a table of its own.
 * The character-span count rewrites a global bit set on each call, so two calls must not overlap.
 */
#include "foundation/AppUtilities.h"

#include "CoreServices/DateTimeUtils.h"
#include "foundation/AppIdentity.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/ObjectRef.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <new>
#include <unistd.h>
#include <vector>

namespace {


// F1 .. F20 (F20 has no key).
constexpr UInt16 kFunctionKeyCodes[20] = {122, 120, 99,  118, 96,  97,  98, 100, 101, 109,
                                          103, 111, 105, 107, 113, 106, 64, 79,  80,  0};

bool HasName(CFStringRef name) { return name && CFStringGetLength(name) > 0; }

// Shared front end of file and folder creation: the checks run in a fixed order, so an empty name
// is reported before a bad parent. The output is zeroed before the parent is looked at, so the two
// must not be the same record.
template <class Create>
OSErr CreateChild(const FSRef* parent, CFStringRef name, FSRef* out, Create create) {
    if (out)
        memset(out, 0, sizeof *out);
    if (!HasName(name))
        return paramErr;
    if (!FSIsFSRefValid(parent))
        return dirNFErr;
    HFSUniStr255 units;
    OSErr status = FSGetHFSUniStrFromString(name, &units);
    if (status != noErr)
        return status;
    return create(units);
}

// Both pointers stay null unless the whole build succeeded, so status must be checked before
// either is used.
struct MacRomanTables {
    std::unique_ptr<UniChar[]> forward;  // 256 entries
    std::unique_ptr<UInt8[]> reverse;    // 65536 entries
    OSErr status = noErr;
};

MacRomanTables& Tables() {
    static MacRomanTables tables;
    return tables;
}

std::once_flag gMacRomanOnce;

void MakeMacRomanTables() {
    MacRomanTables& tables = Tables();
    std::unique_ptr<UniChar[]> forward(new (std::nothrow) UniChar[256]);
    if (!forward) {
        tables.status = memFullErr;
        return;
    }
    UInt8 bytes[256];
    for (int i = 0; i < 256; ++i)
        bytes[i] = static_cast<UInt8>(i);
    auto all = Adopt(CFStringCreateWithBytes(kCFAllocatorDefault, bytes, 256, kCFStringEncodingMacRoman, false));
    if (!all || CFStringGetLength(all) != 256) {
        tables.status = coreFoundationUnknownErr;
        return;
    }
    CFStringGetCharacters(all, CFRangeMake(0, 256), forward.get());
    // The trailing parentheses zero the table; a 0 entry is how UTF16ToMacRoman recognizes a unit
    // that has no byte.
    std::unique_ptr<UInt8[]> reverse(new (std::nothrow) UInt8[65536]());
    if (!reverse) {
        tables.status = memFullErr;
        return;
    }
    // Byte 0 is left out because its entry is already 0, which leaves 0 free to mean "no byte" for
    // every unit but 0.
    for (int byte = 1; byte < 256; ++byte)
        reverse[forward[byte]] = static_cast<UInt8>(byte);
    tables.forward = std::move(forward);
    tables.reverse = std::move(reverse);
}

// Each entry is the remainder of one byte pushed through eight shift steps. For byte 1 the value
// starts at 0x0100, reaches 0x8000 after seven shifts, and the eighth drops the top bit and leaves
// 0x1021.
const UInt16* CRC16Table() {
    static const auto table = [] {
        std::unique_ptr<UInt16[]> made(new UInt16[256]);
        for (UInt16 byte = 0; byte < 256; ++byte) {
            UInt16 value = static_cast<UInt16>(byte << 8);
            for (int bit = 0; bit < 8; ++bit)
                value = static_cast<UInt16>((value & 0x8000) ? (value << 1) ^ 0x1021 : value << 1);
            made[byte] = value;
        }
        return made;
    }();
    return table.get();
}

// 8192 bytes of 8 bits give one bit for each of the 65536 UTF-16 units, so no unit can index past
// the end.
UInt8 gCharacterBitSet[8192];

}  // namespace

// ---------------------------------------------------------------------------
// Menus and keys

void DeleteMenuItemsFrom(MenuRef menu, SInt16 firstItem) {
    if (!menu)
        return;
    int first = firstItem < 1 ? 1 : firstItem;
    // Runs backwards because deleting an item renumbers those after it, while the ones still to be
    // deleted keep their numbers.
    for (int item = CountMenuItems(menu); item >= first; --item)
        DeleteMenuItem(menu, static_cast<MenuItemIndex>(item));
}

void AppendStringListMenuItem(MenuRef menu, SInt16 list, SInt16 index) {
    auto text = Adopt(CFStringCreateFromStringListResource(kCFAllocatorDefault, list, index));
    if (!text)
        return;
    AppendMenuItemTextWithCFString(menu, text, kMenuItemAttrIgnoreMeta, 0, nullptr);
}

void SetMenuItemChecked(MenuRef menu, SInt16 item, bool checked) {
    if (item < 1)
        return;
    SetItemMark(menu, static_cast<MenuItemIndex>(item), checked ? CharParameter(checkMark) : CharParameter(noMark));
}

SInt16 FunctionKeyNumberForKeyCode(UInt16 keyCode) {
    // Stops at 19 because the twentieth entry is the placeholder 0; including it would report key
    // code 0, a real key, as F20.
    for (SInt16 n = 1; n <= 19; ++n)
        if (kFunctionKeyCodes[n - 1] == keyCode)
            return n;
    return 0;
}

SInt16 KeyCodeForFunctionKey(UInt16 functionKey) {
    if (functionKey < 1 || functionKey > 20)
        return 0;
    return static_cast<SInt16>(kFunctionKeyCodes[functionKey - 1]);
}

// ---------------------------------------------------------------------------
// Time

UInt32 GetCurrentUTCSeconds() {
    UTCDateTime now;
    if (GetUTCDateTime(&now, kUTCDefaultOptions) != noErr)
        return 0;
    return now.lowSeconds;
}

bool IsAprilFirst() {
    time_t now = time(nullptr);
    tm local;
    if (!localtime_r(&now, &local))
        return false;
    // tm_mon counts from 0, so April is 3 before the addition.
    return local.tm_mon + 1 == 4 && local.tm_mday == 1;
}

// A null set is treated as an empty one. The standard callbacks retain the values, so the array
// does not depend on the set staying alive.
CFArrayRef CFArrayCreateFromSet(CFAllocatorRef allocator, CFSetRef set) {
    CFIndex count = set ? CFSetGetCount(set) : 0;
    std::vector<const void*> values(static_cast<size_t>(count));
    if (count)
        CFSetGetValues(set, values.data());
    return CFArrayCreate(allocator, values.data(), count, &kCFTypeArrayCallBacks);
}

// ---------------------------------------------------------------------------
// File references

void FSRefInitCopy(FSRef* dst, OSErr* err, const FSRef* src) {
    // dst is cleared before src is read, so the two must be different records.
    if (dst)
        memset(dst, 0, sizeof *dst);
    OSErr status = dirNFErr;
    if (src && FSIsFSRefValid(src)) {
        if (dst)
            *dst = *src;
        status = noErr;
    }
    if (err)
        *err = status;
}

OSErr FSRefCopyIfValid(const FSRef* src, FSRef* dst) {
    if (!src || !FSIsFSRefValid(src))
        return dirNFErr;
    if (dst)
        *dst = *src;
    return noErr;
}

void FSRefInitFindFolder(FSRef* dst, OSErr* err, SInt16 domain, OSType folderType, bool create) {
    if (dst)
        memset(dst, 0, sizeof *dst);
    // The search fills a local record, so dst stays zeroed when it fails.
    FSRef found;
    OSErr status = FSFindFolder(domain, folderType, create, &found);
    if (status == noErr && dst)
        *dst = found;
    if (err)
        *err = status;
}

// Unlike the creating functions, this one does not clear out before its checks, so an early error
// leaves it as it was.
OSErr FSRefMakeChildWithName(const FSRef* parent, CFStringRef name, FSRef* out) {
    if (!HasName(name))
        return paramErr;
    HFSUniStr255 units;
    OSErr status = FSGetHFSUniStrFromString(name, &units);
    if (status != noErr)
        return status;
    if (!FSIsFSRefValid(parent))
        return dirNFErr;
    return FSMakeFSRefUnicode(parent, units.length, units.unicode, kTextEncodingUnknown, out);
}

OSErr FSRefMakeChildWithStringListName(const FSRef* parent, SInt16 list, SInt16 index, FSRef* out) {
    auto name = Adopt(CFStringCreateFromStringListResource(kCFAllocatorDefault, list, index));
    if (!HasName(name))
        return paramErr;
    return FSRefMakeChildWithName(parent, name, out);
}

// Looks the child up first and creates it only when the lookup says it is missing and create is
// set. The result is gathered in a local record, so out is untouched on any failure.
void FSRefMakeFolderChild(FSRef* out, OSErr* err, const FSRef* parent, SInt16 list, SInt16 index, bool create) {
    OSErr status = noErr;
    FSRef child;
    auto name = Adopt(CFStringCreateFromStringListResourceWithAppName(kCFAllocatorDefault, list, index));
    if (!HasName(name)) {
        status = paramErr;
    } else if (!FSIsFSRefValid(parent)) {
        status = dirNFErr;
    } else {
        status = FSRefMakeChildWithName(parent, name, &child);
        if (status == noErr) {
            Boolean isFolder = false, wasAliased = false;
            // Follows an alias to its target, then insists on a folder. A plain file of that name
            // ends as dirNFErr here and never reaches the creation branch, so it is not replaced.
            status = FSResolveAliasFileWithMountFlags(&child, true, &isFolder, &wasAliased, 0);
            if (status == noErr && !isFolder)
                status = dirNFErr;
        } else if ((status == fnfErr || status == dirNFErr) && create) {
            status = FSRefCreateFolderWithName(parent, name, kFSCatInfoNone, nullptr, &child);
        }
    }
    if (status == noErr && out)
        *out = child;
    if (err)
        *err = status;
}

OSErr FSRefCreateFileWithName(const FSRef* parent, CFStringRef name, FSCatalogInfoBitmap whichInfo,
                              const FSCatalogInfo* info, FSRef* out) {
    return CreateChild(parent, name, out, [&](const HFSUniStr255& units) {
        return FSCreateFileUnicode(parent, units.length, units.unicode, whichInfo, info, out, nullptr);
    });
}

OSErr FSRefCreateFolderWithName(const FSRef* parent, CFStringRef name, FSCatalogInfoBitmap whichInfo,
                                const FSCatalogInfo* info, FSRef* out) {
    return CreateChild(parent, name, out, [&](const HFSUniStr255& units) {
        return FSCreateDirectoryUnicode(parent, units.length, units.unicode, whichInfo, info, out, nullptr, nullptr);
    });
}

NSURL* NSURLFromFSRef(const FSRef* ref) {
    if (!ref || !FSIsFSRefValid(ref))
        return nullptr;
    CFURLRef url = CFURLCreateFromFSRef(kCFAllocatorDefault, ref);
    // Autoreleasing hands off the reference that the create call returned, so the caller must
    // retain the URL to keep it.
    return url ? const_cast<NSURL*>(static_cast<const NSURL*>(CFAutorelease(url))) : nullptr;
}

int SyncAndCloseFileDescriptor(int* fd) {
    if (!fd)
        return -1;
    if (*fd < 0)
        return *fd;
    // Only what was written needs flushing; a descriptor opened for reading
    // has nothing to flush, and fsync on it only costs time.
    int flags = fcntl(*fd, F_GETFL);
    if (flags != -1 && (flags & O_ACCMODE) != O_RDONLY)
        fsync(*fd);
    // The variable becomes -1 even when close reports an error, so a second call cannot close a
    // number that has since been reused.
    int result = close(*fd);
    *fd = -1;
    return result;
}

// ---------------------------------------------------------------------------
// Mac OS Roman tables

OSErr InitMacRomanTables() {
    // A failed build returns normally and therefore counts as done: later calls answer the same
    // stored error and do not try again.
    std::call_once(gMacRomanOnce, MakeMacRomanTables);
    return Tables().status;
}

OSErr MacRomanToUTF16(const UInt8* src, size_t srcLength, size_t* consumed, UniChar* dst, size_t dstBytes,
                      size_t* produced) {
    OSErr status = InitMacRomanTables();
    if (status != noErr)
        return status;
    // The output size is in bytes and each unit takes two, so 10 source bytes into a 7-byte buffer
    // convert 3, with consumed 3 and produced 6. A full buffer still answers noErr; callers
    // compare consumed with srcLength to see whether text is left.
    size_t count = srcLength < dstBytes / 2 ? srcLength : dstBytes / 2;
    const UniChar* forward = Tables().forward.get();
    for (size_t i = 0; i < count; ++i)
        dst[i] = forward[src[i]];
    if (consumed)
        *consumed = count;
    if (produced)
        *produced = 2 * count;
    return noErr;
}

// Here consumed counts bytes and produced counts characters. With "A", an unmappable unit and "B",
// and enough room, the strict mode reports 2 and 1, so consumed points at the offending unit; the
// lossy mode reports 6 and 3 but still answers kTECUnmappableElementErr.
OSErr UTF16ToMacRoman(const UniChar* src, size_t srcBytes, size_t* consumed, UInt8* dst, size_t dstLength,
                      size_t* produced, bool allowLossy) {
    OSErr status = InitMacRomanTables();
    if (status != noErr)
        return status;
    const UInt8* reverse = Tables().reverse.get();
    size_t count = dstLength < srcBytes / 2 ? dstLength : srcBytes / 2;
    size_t done = 0;
    OSErr result = noErr;
    for (; done < count; ++done) {
        UniChar unit = src[done];
        UInt8 byte = reverse[unit];
        // Unit 0 legitimately maps to byte 0, so only a nonzero unit with a 0 entry counts as
        // unmappable.
        if (unit != 0 && byte == 0) {
            result = kTECUnmappableElementErr;
            if (!allowLossy)
                break;
            byte = 26;
        }
        dst[done] = byte;
    }
    if (consumed)
        *consumed = 2 * done;
    if (produced)
        *produced = done;
    return result;
}

// The caller supplies the starting value and can feed data in pieces by passing the same variable
// again. Null data is accepted only with length 0, which leaves the value unchanged.
void CRC16Update(const UInt8* data, size_t length, UInt16* crc) {
    if (!crc || (!data && length))
        return;
    const UInt16* table = CRC16Table();
    UInt16 value = *crc;
    // The top byte of the running value, combined with the data byte, picks the entry: from 0, a
    // data byte of 1 gives 0x1021.
    for (size_t i = 0; i < length; ++i)
        value = static_cast<UInt16>((value << 8) ^ table[((value >> 8) ^ data[i]) & 0xFF]);
    *crc = value;
}

// ---------------------------------------------------------------------------
// The character bit set

void ClearCharacterBitSet() { memset(gCharacterBitSet, 0, sizeof gCharacterBitSet); }

// A null text counts 0, and null stop characters leave only a 0 unit or the length to end the
// count. For "ab,c" with "," the answer is 2.
UInt32 CountCharactersUntilStopCharacter(const UniChar* text, const char* stopCharacters, UInt32 length) {
    ClearCharacterBitSet();
    for (const char* c = stopCharacters; c && *c; ++c) {
        // Without the unsigned cast, a byte above 127 could become a negative index.
        auto unit = static_cast<unsigned char>(*c);
        // The upper bits choose the byte and the low three the bit: a comma, 44, sets bit 4 of
        // byte 5.
        gCharacterBitSet[unit >> 3] |= static_cast<UInt8>(1u << (unit & 7));
    }
    UInt32 count = 0;
    while (count < length && text && text[count] != 0 &&
           !(gCharacterBitSet[text[count] >> 3] & (1u << (text[count] & 7))))
        ++count;
    return count;
}
