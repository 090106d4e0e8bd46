/*
 * Keeps one Pasteboard Manager reference to the clipboard and a counter of its contents, and reads
 * and writes flavours through them. The entry points reach both through CurrentScrap, which
 * synchronizes the reference first, so each call works on the present contents. Reads take the
 * clipboard's first item, while writes name the item kScrapItem. ClaimScrap has to run before
 * PutScrapFlavorData, since clearing the clipboard is what makes the program its owner.
 */
#include "find/SystemScrap.h"

#include "HIToolbox/Pasteboard.h"
#include "foundation/ObjectRef.h"

namespace {

// The item the scrap's flavours are put on.
const PasteboardItemID kScrapItem = reinterpret_cast<PasteboardItemID>(uintptr_t(1));

// The clipboard reference and the counter of its contents, brought up to date.
struct Scrap {
    PasteboardRef pasteboard = nullptr;
    // Starts at 1, so a caller that begins with 0 is told of a change on its first
    // ScrapChangedSince.
    ScrapRef generation = 1;
};

Scrap* CurrentScrap() {
    static Scrap scrap;
    // While the reference is null, each call tries to create it again.
    if (!scrap.pasteboard && PasteboardCreate(kPasteboardClipboard, &scrap.pasteboard) != noErr)
        return nullptr;
    if (PasteboardSynchronize(scrap.pasteboard) & kPasteboardModified)
        ++scrap.generation;
    return &scrap;
}

CFStringRef CopyFlavorName(ScrapFlavorType type) {
    return CFStringCreateWithFormat(nullptr, nullptr, CFSTR("CorePasteboardFlavorType 0x%08X"),
                                    static_cast<unsigned>(type));
}

// The first item, where the scrap's flavours are.
OSStatus FirstItem(PasteboardRef pasteboard, PasteboardItemID* item) {
    ItemCount count = 0;
    if (OSStatus err = PasteboardGetItemCount(pasteboard, &count))
        return err;
    // An empty clipboard gives the same answer as a missing flavour.
    if (count == 0)
        return noTypeErr;
    return PasteboardGetItemIdentifier(pasteboard, 1, item);
}

}  // namespace

CFDataRef CopyScrapFlavorData(ScrapFlavorType type, OSStatus* err) {
    *err = noErr;
    Scrap* scrap = CurrentScrap();
    PasteboardItemID item = nullptr;
    if (!scrap || (*err = FirstItem(scrap->pasteboard, &item)) != noErr) {
        *err = scrap ? *err : OSStatus(memFullErr);
        return nullptr;
    }
    CFDataRef data = nullptr;
    auto flavor = Adopt(CopyFlavorName(type));
    if (PasteboardCopyItemFlavorData(scrap->pasteboard, item, flavor, &data) != noErr || !data) {
        *err = noTypeErr;
        return nullptr;
    }
    return data;
}

OSStatus GetScrapFlavorSizeFromCurrentScrap(ScrapFlavorType type, Size* size) {
    *size = 0;
    OSStatus err = noErr;
    // The size comes from copying the whole flavour; the copy is released on return.
    auto data = Adopt(CopyScrapFlavorData(type, &err));
    if (data)
        *size = static_cast<Size>(CFDataGetLength(data));
    return err;
}

OSStatus PutScrapFlavorData(ScrapFlavorType type, Size size, const void* bytes) {
    Scrap* scrap = CurrentScrap();
    if (!scrap)
        return memFullErr;
    auto data = Adopt(CFDataCreate(nullptr, static_cast<const UInt8*>(bytes), size));
    auto flavor = Adopt(CopyFlavorName(type));
    return PasteboardPutItemFlavor(scrap->pasteboard, kScrapItem, flavor, data, kPasteboardFlavorNoFlags);
}

bool ScrapHasFlavor(ScrapFlavorType type, ScrapFlavorFlags* flags) {
    ScrapFlavorFlags local = 0;
    // Callers may pass null flags; the local then takes the value, so the code below writes
    // through one reference.
    ScrapFlavorFlags& out = flags ? *flags : local;
    out = 0;
    Scrap* scrap = CurrentScrap();
    PasteboardItemID item = nullptr;
    if (!scrap || FirstItem(scrap->pasteboard, &item) != noErr)
        return false;
    auto flavor = Adopt(CopyFlavorName(type));
    return PasteboardGetItemFlavorFlags(scrap->pasteboard, item, flavor, &out) == noErr;
}

OSStatus ClaimScrap() {
    Scrap* scrap = CurrentScrap();
    if (!scrap)
        return memFullErr;
    if (OSStatus err = PasteboardClear(scrap->pasteboard))
        return err;
    // The program's own claim counts as a change too, so references taken before it no longer
    // match.
    ++scrap->generation;
    // The mark's bytes are its own type code, but ScrapHasFlavor asks only whether the flavour is
    // there.
    const UInt32 mark = kOwnScrapMarkFlavor;
    auto data = Adopt(CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(&mark), sizeof mark));
    auto flavor = Adopt(CopyFlavorName(kOwnScrapMarkFlavor));
    return PasteboardPutItemFlavor(scrap->pasteboard, kScrapItem, flavor, data, kPasteboardFlavorSenderOnly);
}

// Without a clipboard *last becomes 0 and the answer is true. When only the mark is missing, *last
// already names the current contents and stays as it is.
bool ScrapChangedSince(ScrapRef* last, bool requireOwnMark) {
    Scrap* scrap = CurrentScrap();
    if (scrap && scrap->generation == *last)
        return requireOwnMark && !ScrapHasFlavor(kOwnScrapMarkFlavor, nullptr);
    *last = scrap ? scrap->generation : 0;
    return true;
}
