/*
 * Answers questions about a drag's items and flavours, adds URL flavours to an item, and reads the
 * text out of a clipping file. The functions keep no state of their own: each works on the drag,
 * item or file it is given. A failed call in the yes-or-no tests counts as no, while the functions
 * that report a status stop at the first failure. Clipping text takes a separate path, from the
 * open fork through its directory to a typed resource and then to a decoded string.
 */
#include "controls/DragUtilities.h"

#include "CoreServices/FileErrors.h"
#include "CoreServices/Files.h"
#include "CoreServices/Forks.h"
#include "foundation/CFURLUtilities.h"
#include "foundation/NSURL-Extensions.h"
#include "foundation/ObjectRef.h"
#include "foundation/ResourceForkReader.h"

#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr FlavorType kFileURLFlavor = 'furl';
constexpr FlavorType kURLFlavor = 'url ';
constexpr FlavorType kUTF16Flavor = 'utxt';
constexpr FlavorType kURLNameFlavor = 'urln';

// --- Clipping files -----------------------------------------------------------

constexpr ResType kClippingDirectoryType = 'drag';
constexpr ResID kClippingDirectoryID = 128;
constexpr size_t kDirectoryHeaderSize = 16;
constexpr size_t kDirectoryEntrySize = 16;

// Casting each byte first keeps the shift unsigned; a leading byte of 0x80 or more would otherwise
// be shifted into the sign bit of an int. The bytes 00 00 00 80 give 128 on a host of either byte
// order.
UInt32 BigEndian32(const UInt8* bytes) {
    return UInt32(bytes[0]) << 24 | UInt32(bytes[1]) << 16 | UInt32(bytes[2]) << 8 | UInt32(bytes[3]);
}
UInt16 BigEndian16(const UInt8* bytes) { return static_cast<UInt16>(bytes[0] << 8 | bytes[1]); }

// The fork, closed when it goes out of scope.
class StResourceFork {
public:
    // A fork number of 0 stands for no open fork, so a failed open leaves nothing for the
    // destructor to close.
    explicit StResourceFork(const FSRef* ref) {
        if (OpenResourceForkForReading(ref, &fFork, &fSize) != noErr)
            fFork = 0;
    }
    ~StResourceFork() {
        if (fFork)
            FSCloseFork(fFork);
    }
    // A copy would close the same fork a second time.
    StResourceFork(const StResourceFork&) = delete;
    StResourceFork& operator=(const StResourceFork&) = delete;

    bool IsOpen() const { return fFork != 0; }
    FSIORefNum Fork() const { return fFork; }
    UInt64 Size() const { return fSize; }

private:
    FSIORefNum fFork = 0;
    UInt64 fSize = 0;
};

// The data of the flavour as the clipping's directory lists it (the last
// matching entry wins), or nil. The directory comes from outside: its entry
// count is checked against its length before any entry is read.
NSData* CopyClippingFlavorData(const StResourceFork& fork, FlavorType flavor) {
    NSData* directory =
        CopyResourceFromFork(fork.Fork(), fork.Size(), kClippingDirectoryType, kClippingDirectoryID, false);
    if (!directory)
        return nullptr;
    const size_t length = static_cast<size_t>(directory->length());
    const auto* bytes = static_cast<const UInt8*>(directory->bytes());
    if (length < kDirectoryHeaderSize || !bytes)
        return nullptr;
    if (BigEndian32(bytes) != 1 || BigEndian32(bytes + 4) != 0)
        return nullptr;
    const size_t count = BigEndian16(bytes + 14);
    // Two entries need 16 + 16 * 2 = 48 bytes. The count is at most 65535, so the product cannot
    // overflow, and this one test covers the entry reads in the loop below.
    if (count == 0 || length < kDirectoryHeaderSize + kDirectoryEntrySize * count)
        return nullptr;
    NSData* found = nullptr;
    for (size_t index = 0; index < count; ++index) {
        const UInt8* entry = bytes + kDirectoryHeaderSize + kDirectoryEntrySize * index;
        if (BigEndian32(entry) != flavor)
            continue;
        // Each 16-byte entry has the flavour at offset 0 and the resource ID at offset 6; the
        // flavour also serves as the resource type. IDs are signed, so the bytes FF 80 mean -128.
        const auto id = static_cast<ResID>(BigEndian16(entry + 6));
        NSData* data = CopyResourceFromFork(fork.Fork(), fork.Size(), flavor, id, false);
        // One listed resource that cannot be read fails the whole lookup, even when an earlier
        // match was loaded.
        if (!data)
            return nullptr;
        found = data;
    }
    return found;
}

struct ClippingTextFlavor {
    FlavorType type;
    NSStringEncoding encoding;
};
constexpr ClippingTextFlavor kClippingTextFlavors[] = {
    {'utf8', NSUTF8StringEncoding},
    {'utxt', NSUnicodeStringEncoding},
    {'TEXT', NSMacOSRomanStringEncoding},
};

// --- URL flavours -------------------------------------------------------------

OSStatus AddFlavor(DragRef drag, DragItemRef item, FlavorType flavor, const void* bytes, size_t size) {
    // Flags of 0 do not mark the flavour sender-only, so DragItemHasFlavor finds it even without
    // includeSenderOnly.
    return AddDragItemFlavor(drag, item, flavor, bytes, static_cast<Size>(size), 0);
}

}  // namespace

bool DragActionIsDelete(DragRef drag) {
    DragActions action = kDragActionNothing;
    return GetDragDropAction(drag, &action) == noErr && (action & kDragActionDelete);
}

bool DragItemHasFlavor(DragRef drag, DragItemRef item, FlavorType flavor, bool includeSenderOnly) {
    FlavorFlags flags = 0;
    // An absent flavour shows up as an error here, so absence and failure both answer false.
    if (GetFlavorFlags(drag, item, flavor, &flags) != noErr)
        return false;
    return includeSenderOnly || !(flags & flavorSenderOnly);
}

bool DragHasFlavor(DragRef drag, FlavorType flavor, bool includeSenderOnly) {
    UInt16 count = 0;
    if (CountDragItems(drag, &count) != noErr)
        return false;
    // Drag items are numbered from 1. An item whose reference cannot be had is passed over rather
    // than ending the search.
    for (UInt16 index = 1; index <= count; ++index) {
        DragItemRef item = 0;
        if (GetDragItemReferenceNumber(drag, index, &item) == noErr &&
            DragItemHasFlavor(drag, item, flavor, includeSenderOnly))
            return true;
    }
    return false;
}

bool DragHasFileFlavor(DragRef drag) {
    for (FlavorType flavor : {FlavorType('hfs '), FlavorType('furl'), FlavorType('phfs'), FlavorType('rWm1')})
        if (DragHasFlavor(drag, flavor, false))
            return true;
    return false;
}

OSStatus ForEachDragPasteboardItem(DragRef drag, OptionBits options, const DragPasteboardItemBlock& block) {
    PasteboardRef pasteboard = nullptr;
    OSStatus status = GetDragPasteboard(drag, &pasteboard);
    if (status != noErr)
        return status;
    ItemCount count = 0;
    status = PasteboardGetItemCount(pasteboard, &count);
    if (status != noErr)
        return status;
    const bool reverse = options & kForEachDragPasteboardItemReverse;
    bool stop = false;
    for (ItemCount step = 0; step < count && !stop; ++step) {
        // Pasteboard items are numbered from 1: with three items the steps 0, 1, 2 visit 1, 2, 3,
        // or 3, 2, 1 in reverse. The count is taken once, so a block that adds or removes items
        // would upset the numbering.
        const auto index = static_cast<CFIndex>(reverse ? count - step : step + 1);
        PasteboardItemID item = nullptr;
        status = PasteboardGetItemIdentifier(pasteboard, index, &item);
        if (status != noErr)
            return status;
        CFArrayRef flavors = nullptr;
        status = PasteboardCopyItemFlavors(pasteboard, item, &flavors);
        if (status != noErr)
            return status;
        // Releases the copied array at the end of each pass, early returns included; a block that
        // keeps the flavours must retain them.
        auto held = Adopt(flavors);
        status = block(index, pasteboard, item, flavors, &stop);
        if (status != noErr)
            return status;
    }
    return status;
}

bool GetDraggedFileRef(DragRef drag, DragItemRef item, FSRef* outRef, OSStatus* status) {
    OSStatus ignored = noErr;
    OSStatus& result = status ? *status : ignored;
    Size size = 0;
    result = GetFlavorDataSize(drag, item, kFileURLFlavor, &size);
    if (result == badDragFlavorErr) {
        result = noErr;
        return false;
    }
    if (result != noErr)
        return false;
    // The flavour may come from another program: refuse what no URL needs.
    if (size < 0 || size > kMaxDraggedFileURLLength) {
        result = paramErr;
        return false;
    }
    std::vector<char> bytes;
    try {
        // One zeroed byte more than the data, since the flavour need not carry a NUL of its own
        // and stringWithUTF8String relies on one.
        bytes.assign(static_cast<size_t>(size) + 1, 0);
    } catch (const std::bad_alloc&) {
        result = memFullErr;
        return false;
    }
    Size read = size;
    result = GetFlavorData(drag, item, kFileURLFlavor, bytes.data(), &read, 0);
    if (result != noErr)
        return false;
    bytes[static_cast<size_t>(read)] = 0;
    NSString* string = NSString::stringWithUTF8String(bytes.data());
    if (!string) {
        result = paramErr;
        return false;
    }
    NSURL* url = NSURL::URLWithString(string);
    FSRef ref;
    // The check also fills ref, which the alias step below then replaces in place by the final
    // target; outRef is written only once everything has succeeded.
    if (!url || !NSURLExtensions::isValidFileURL(url, &ref)) {
        result = fnfErr;
        return false;
    }
    Boolean isFolder = false;
    Boolean wasAliased = false;
    result = FSResolveAliasFileWithMountFlags(&ref, true, &isFolder, &wasAliased, 0);
    if (result != noErr)
        return false;
    if (outRef)
        *outRef = ref;
    return true;
}

OSStatus AddURLFlavorsToDragItem(DragRef drag, DragItemRef item, CFURLRef url) {
    if (!url)
        return paramErr;
    CFStringRef string = CFURLGetString(url);
    if (!string)
        return coreFoundationUnknownErr;
    if (CFStringGetLength(string) == 0)
        return paramErr;
    NSString* text = const_cast<NSString*>(string);
    const char* utf8 = text->UTF8String();
    if (!utf8)
        return coreFoundationUnknownErr;
    const bool isFileURL = CFURLHasScheme(url, CFSTR("file"));
    OSStatus status = AddFlavor(drag, item, isFileURL ? kFileURLFlavor : kURLFlavor, utf8, std::strlen(utf8));
    // A file URL gets this one flavour alone. For other URLs a later failure returns at once and
    // leaves the flavours already added on the item.
    if (isFileURL || status != noErr)
        return status;

    std::vector<UniChar> utf16;
    try {
        // The length counts UTF-16 units, not characters, so a surrogate pair takes two elements;
        // a ten-unit URL is added as 20 bytes, with no terminator.
        utf16.resize(static_cast<size_t>(text->length()));
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    for (CFIndex index = 0; index < text->length(); ++index)
        utf16[static_cast<size_t>(index)] = text->characterAtIndex(index);
    status = AddFlavor(drag, item, kUTF16Flavor, utf16.data(), utf16.size() * sizeof(UniChar));
    if (status != noErr)
        return status;

    auto component = Adopt(CFURLCopyLastPathComponent(url));
    if (!component)
        return coreFoundationUnknownErr;
    const char* name = const_cast<NSString*>(component.Get())->UTF8String();
    if (!name)
        return coreFoundationUnknownErr;
    return AddFlavor(drag, item, kURLNameFlavor, name, std::strlen(name));
}

OSStatus AddURLStringFlavorsToDragItem(DragRef drag, DragItemRef item, CFStringRef urlString) {
    // A null string and one that does not parse both end in a null url, so a single test covers
    // them.
    auto url = Adopt(urlString ? CFURLCreateWithString(nullptr, urlString, nullptr) : nullptr);
    if (!url)
        return coreFoundationUnknownErr;
    return AddURLFlavorsToDragItem(drag, item, url);
}

OSStatus SetURLFlavorData(DragRef drag, DragItemRef item, FlavorType flavor, NSURL* url) {
    NSString* string = url ? url->absoluteString() : nullptr;
    const char* utf8 = string ? string->UTF8String() : nullptr;
    if (!utf8)
        return paramErr;
    return SetDragItemFlavorData(drag, item, flavor, utf8, static_cast<Size>(std::strlen(utf8)), 0);
}

NSString* CopyTextClippingString(const FSRef* fileRef) {
    StResourceFork fork(fileRef);
    if (!fork.IsOpen())
        return nullptr;
    for (const ClippingTextFlavor& flavor : kClippingTextFlavors) {
        NSData* data = CopyClippingFlavorData(fork, flavor.type);
        if (!data)
            continue;
        // Bytes that do not decode in this flavour's encoding give nil, and the loop goes on to
        // the next flavour.
        NSString* text = (new NSString())->initWithData(data, flavor.encoding);
        if (text)
            return static_cast<NSString*>(text->autorelease());
    }
    return nullptr;
}
