#include "textview/CClipboardManager.h"

#include "AppleEvents/AEDataModel.h"
#include "CoreFoundation/CFData.h"
#include "foundation/StFlag.h"
#include "foundation/DocumentTextServices.h"
#include "foundation/ErrorAlerts.h"
#include "foundation/ObjectRef.h"

#include <atomic>
#include <utility>
#include <vector>

namespace {


// The system clipboard's flavours, by the scrap types they stand for.
const CFStringRef kUTF8Flavor = CFSTR("public.utf8-plain-text");                 // 'utf8'
const CFStringRef kUTF16Flavor = CFSTR("public.utf16-plain-text");               // 'utxt' (little-endian)
const CFStringRef kMacRomanFlavor = CFSTR("com.apple.traditional-mac-plain-text"); // 'TEXT'
const CFStringRef kLanguageFlavor = CFSTR("com.orvane.Quillet.clipboard-language"); // 'XQLM'
const CFStringRef kMarkerFlavor = CFSTR("com.orvane.Quillet.clipboard-marker");

const PasteboardItemID kScrapItem = reinterpret_cast<PasteboardItemID>(1);

std::atomic<CClipboardManager*> gSharedManager{nullptr};

ObjectRef<CFDataRef> ScrapData(PasteboardRef scrap, CFStringRef flavor, OSStatus* err) {
    CFDataRef data = nullptr;
    *err = PasteboardCopyItemFlavorData(scrap, kScrapItem, flavor, &data);
    return Adopt(data);
}

ObjectRef<CFStringRef> Decode(CFDataRef data, CFStringEncoding encoding) {
    if (!data)
        return nullptr;
    return Adopt(CFStringCreateWithBytes(nullptr, CFDataGetBytePtr(data), CFDataGetLength(data), encoding, false));
}

OSStatus PutBytes(PasteboardRef scrap, CFStringRef flavor, const UInt8* bytes, CFIndex length,
                  PasteboardFlavorFlags flags) {
    ObjectRef<CFDataRef> data = Adopt(CFDataCreate(nullptr, bytes, length));
    if (!data)
        return memFullErr;
    return PasteboardPutItemFlavor(scrap, kScrapItem, flavor, data, flags);
}

void PutBigEndian(UInt32 value, UInt8 out[4]) {
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<UInt8>(value >> (24 - 8 * i));
}

}  // namespace

CClipboardManager::CClipboardManager() {
    for (Entry& entry : fClipboards)
        entry.text = Adopt(CFStringCreateMutable(nullptr, 0));
    PasteboardRef scrap = nullptr;
    PasteboardCreate(kPasteboardClipboard, &scrap);
    fScrap = Adopt(scrap);
    gSharedManager = this;
}

CClipboardManager::~CClipboardManager() {
    CClipboardManager* self = this;
    gSharedManager.compare_exchange_strong(self, nullptr);
}

CClipboardManager* CClipboardManager::Shared() { return gSharedManager; }

bool CClipboardManager::PutTextOnShared(CFStringRef text) {
    CClipboardManager* manager = Shared();
    if (!manager)
        return false;
    manager->PutText(false, text);
    return true;
}

OSErr CClipboardManager::PutText(bool append, CFStringRef text) {
    if (!text)
        return paramErr;
    if (append) {
        CFStringAppend(fClipboards[fCurrent].text, text);
    } else {
        SyncFromScrap();
        if (CFStringGetLength(fClipboards[fCurrent].text) != 0)
            Rotate(1, true);
        CFStringReplaceAll(fClipboards[fCurrent].text, text);
    }
    fClipboards[fCurrent].language = kNoLanguage;
    PublishToScrap();
    return noErr;
}

OSErr CClipboardManager::PutCharacters(bool append, const UniChar* characters, long length) {
    if (length < 0 || (!characters && length > 0))
        return paramErr;
    ObjectRef<CFStringRef> text =
        Adopt(CFStringCreateWithCharactersNoCopy(nullptr, characters, length, kCFAllocatorNull));
    if (!text)
        return memFullErr;
    return PutText(append, text);
}

void CClipboardManager::Rotate(SInt8 delta, bool publish) {
    int current = fCurrent + delta;
    if (current < 0)
        current = kClipboardCount - 1;
    else if (current >= kClipboardCount)
        current = 0;
    fCurrent = static_cast<SInt16>(current);
    if (publish)
        PublishToScrap();
}

OSErr CClipboardManager::SetCurrentIndex(UInt16 index) {
    if (index >= kClipboardCount)
        return errAEIllegalIndex;
    fCurrent = static_cast<SInt16>(index);
    PublishToScrap();
    return noErr;
}

void CClipboardManager::ContentsChanged() { PublishToScrap(); }

CFStringRef CClipboardManager::GetText(SInt16 index) {
    if (index < 0 || index >= kClipboardCount)
        return nullptr;
    if (index == fCurrent) {
        SyncFromScrap();
        index = fCurrent;
    }
    return fClipboards[index].text;
}

OSType CClipboardManager::GetLanguage(SInt16 index) {
    if (index < 0 || index >= kClipboardCount)
        return kNoLanguage;
    if (index == fCurrent) {
        SyncFromScrap();
        index = fCurrent;
    }
    return fClipboards[index].language;
}

bool CClipboardManager::ScrapHasChanged(bool verify) {
    if (!fScrap)
        return false;
    if (PasteboardSynchronize(fScrap) & kPasteboardModified)
        return true;
    if (!verify)
        return false;
    OSStatus status = noErr;
    ScrapData(fScrap, kMarkerFlavor, &status);  // only whether the marker is there counts
    return status != noErr;
}

CFStringRef CClipboardManager::CopyScrapText(OSStatus* err) {
    OSStatus status = noErr;
    ObjectRef<CFStringRef> text = Decode(ScrapData(fScrap, kUTF8Flavor, &status), kCFStringEncodingUTF8);
    if (text && CFStringGetLength(text) == 0) {
        OSStatus wideStatus = noErr;
        ObjectRef<CFDataRef> wide = ScrapData(fScrap, kUTF16Flavor, &wideStatus);
        if (wide && CFDataGetLength(wide) > 0)
            text = nullptr;
    }
    if (!text)
        text = Decode(ScrapData(fScrap, kUTF16Flavor, &status), kCFStringEncodingUTF16LE);
    if (!text) {
        text = Decode(ScrapData(fScrap, kMacRomanFlavor, &status), kCFStringEncodingMacRoman);
        if (!text && (status == noErr || status == badPasteboardFlavorErr || status == badPasteboardItemErr))
            status = noTypeErr;
    }
    *err = text ? noErr : status;
    return text.Detach();
}

void CClipboardManager::SyncFromScrap() {
    if (fPublishing)
        return;
    const bool verify = std::exchange(fVerifyMarker, false);
    if (!ScrapHasChanged(verify))
        return;
    OSStatus err = noErr;
    ObjectRef<CFStringRef> scrapText = Adopt(CopyScrapText(&err));
    if (err == noTypeErr)
        return;
    ObjectRef<CFMutableStringRef> text;
    if (err == noErr && scrapText) {
        std::vector<UniChar> units(static_cast<size_t>(CFStringGetLength(scrapText)));
        CFStringGetCharacters(scrapText, CFRangeMake(0, static_cast<CFIndex>(units.size())), units.data());
        const UInt32 count =
            ConvertLineBreaksToInternalForm(units.data(), static_cast<UInt32>(units.size()), false, nullptr, nullptr);
        text = Adopt(CFStringCreateMutable(nullptr, 0));
        if (text)
            CFStringAppendCharacters(text, units.data(), count);
        else
            err = memFullErr;
    }
    if (err != noErr) {
        ShowErrorAlert(err);
        return;
    }
    if (CFStringGetLength(fClipboards[fCurrent].text) != 0)
        fCurrent = static_cast<SInt16>((fCurrent + 1) % kClipboardCount);
    Entry& entry = fClipboards[fCurrent];
    CFStringReplaceAll(entry.text, text);
    entry.language = kNoLanguage;
    OSStatus languageStatus = noErr;
    ObjectRef<CFDataRef> language = ScrapData(fScrap, kLanguageFlavor, &languageStatus);
    if (language && CFDataGetLength(language) == 4) {
        const UInt8* b = CFDataGetBytePtr(language);
        entry.language = (OSType(b[0]) << 24) | (OSType(b[1]) << 16) | (OSType(b[2]) << 8) | OSType(b[3]);
    }
}

OSStatus CClipboardManager::PutTextFlavor(CFStringRef text, CFStringRef flavor) {
    if (!text || CFStringGetLength(text) == 0)
        return noErr;
    if (!CFEqual(flavor, kUTF8Flavor) && !CFEqual(flavor, kUTF16Flavor))
        return noTypeErr;
    const CFStringEncoding encoding = CFEqual(flavor, kUTF8Flavor) ? kCFStringEncodingUTF8 : kCFStringEncodingUTF16LE;
    ObjectRef<CFDataRef> bytes = Adopt(CFStringCreateExternalRepresentation(nullptr, text, encoding, 0));
    if (!bytes || CFDataGetLength(bytes) == 0)
        return noTypeErr;
    return PasteboardPutItemFlavor(fScrap, kScrapItem, flavor, bytes, kPasteboardFlavorNoFlags);
}

OSStatus CClipboardManager::PublishToScrap() {
    if (!fScrap)
        return paramErr;
    StFlag publishing(fPublishing);
    OSStatus status = PasteboardClear(fScrap);
    UInt8 marker[4] = {};
    PutBigEndian('!Qlt', marker);
    if (status == noErr)
        status = PutBytes(fScrap, kMarkerFlavor, marker, 4, kPasteboardFlavorSenderOnly);
    if (status == noErr)
        status = PutTextFlavor(fClipboards[fCurrent].text, kUTF8Flavor);
    UInt8 language[4] = {};
    PutBigEndian(fClipboards[fCurrent].language, language);
    if (status == noErr)
        status = PutBytes(fScrap, kLanguageFlavor, language, 4, kPasteboardFlavorNoFlags);
    PasteboardSynchronize(fScrap);  // what we published is what we saw last
    return status;
}
