/*
 * Translates between encoding values, names and byte-order marks, and keeps the one list of
 * encodings that menus and name lookups share. When a value is turned into a name or a form, the
 * table of pseudo-encodings is consulted first; a value not in it goes to the system converter or,
 * for its form, comes back unchanged. The list is built on first request from that table, the
 * converter's encodings and the user's preference, then kept until disposed. The preference is
 * read only while building, so a change to it shows after RebuildTextEncodingsList.
 */
#include "documents/TextEncodings.h"

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFNumber.h"
#include "Foundation/NSNotification.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/CPrefManager.h"
#include "foundation/ObjectRef.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <vector>

namespace {

struct PseudoEncoding {
    UInt32 code;
    TextEncoding converterEncoding;
    bool byteOrderMark;
    CFStringRef displayName;
    CFStringRef ianaName;
};

// Row order is the order in the list and in the menus made from it. Charset names repeat between
// rows, so only the code identifies a row.
const PseudoEncoding kPseudoEncodings[] = {
    {kPseudoEncodingUTF8, kTextEncodingUTF8, false, CFSTR("Unicode (UTF-8)"), CFSTR("utf-8")},
    {kPseudoEncodingUTF8BOM, kTextEncodingUTF8, true, CFSTR("Unicode (UTF-8, with BOM)"), CFSTR("utf-8")},
    {kPseudoEncodingUTF16BOM, kTextEncodingUTF16BE, true, CFSTR("Unicode (UTF-16)"), CFSTR("utf-16")},
    {kPseudoEncodingUTF16, kTextEncodingUTF16BE, false, CFSTR("Unicode (UTF-16, no BOM)"), CFSTR("utf-16be")},
    {kPseudoEncodingUTF16LEBOM, kTextEncodingUTF16LE, true, CFSTR("Unicode (UTF-16 Little-Endian)"),
     CFSTR("utf-16le")},
    {kPseudoEncodingUTF16LE, kTextEncodingUTF16LE, false, CFSTR("Unicode (UTF-16 Little-Endian, no BOM)"),
     CFSTR("utf-16le")},
};

const PseudoEncoding* FindPseudoEncoding(UInt32 code) {
    for (const auto& entry : kPseudoEncodings)
        if (entry.code == code)
            return &entry;
    return nullptr;
}

// Compared with the base alone, so a number here leaves out every variant and format of that base.
constexpr TextEncodingBase kAlwaysExcludedBases[] = {4, 5, 31, 140, 518, 520, 1047, 1049, 1285, 1286};
// Bases kept without asking the converter whether it can convert them.
constexpr TextEncodingBase kAlwaysConvertibleBases[] = {1570, 2080};

// Guards gList. It is not recursive and GetEnabledTextEncodingsList takes it, so that function
// must not be called with it held.
std::mutex gListLock;
TextEncodingsList* gList = nullptr;

// The encodings the preference enables; empty (all enabled) when unset.
std::set<SInt32> EnabledEncodingsFromPreferences(bool* isSet) {
    std::set<SInt32> enabled;
    *isSet = false;
    CPrefManager* prefs = CPrefManager::Shared();
    if (!prefs)
        return enabled;
    OSStatus err = noErr;
    auto list = Adopt(prefs->CopyArray(CFSTR("EnabledTextEncodings"), &err));
    // isSet stays false here, which enables everything; a stored but empty array sets it and so
    // enables nothing.
    if (!list)
        return enabled;
    *isSet = true;
    for (CFIndex i = 0; i < CFArrayGetCount(list); ++i) {
        CFTypeRef item = CFArrayGetValueAtIndex(list, i);
        SInt32 value = 0;
        // Items that are not numbers, or whose value does not fit 32 bits, are skipped.
        if (item && CFGetTypeID(item) == CFNumberGetTypeID() &&
            CFNumberGetValue(static_cast<CFNumberRef>(item), kCFNumberSInt32Type, &value))
            enabled.insert(value);
    }
    return enabled;
}

// Entries hold bare CF references without a destructor, so both names must be released before the
// list is deleted.
void ReleaseEntries(TextEncodingsList& list) {
    for (SInt32 i = 0; i < list.GetCount(); ++i) {
        TextEncodingListEntry entry = list.GetItemAt(i);
        CFReleaseIfNotNull(entry.ianaName);
        CFReleaseIfNotNull(entry.displayName);
    }
}

TextEncodingsList* BuildList() {
    auto* list = new TextEncodingsList;
    bool preferenceSet = false;
    std::set<SInt32> enabled = EnabledEncodingsFromPreferences(&preferenceSet);
    auto isEnabled = [&](SInt32 encoding) { return !preferenceSet || enabled.count(encoding) != 0; };
    for (const auto& pseudo : kPseudoEncodings) {
        // Disabled encodings are entered too, only flagged, so name lookups still find them. Names
        // are copied, even constants, so that ReleaseEntries can treat all entries alike.
        TextEncodingListEntry entry{1, isEnabled(static_cast<SInt32>(pseudo.code)) ? UInt8(1) : UInt8(0),
                                    static_cast<SInt32>(pseudo.code), CFStringCreateCopy(nullptr, pseudo.ianaName),
                                    CFStringCreateCopy(nullptr, pseudo.displayName)};
        list->AppendItem(entry);
    }
    ItemCount count = 0;
    TECCountAvailableTextEncodings(&count);
    std::vector<TextEncoding> available(count);
    TECGetAvailableTextEncodings(available.data(), count, &count);
    std::vector<TextEncodingListEntry> converterEntries;
    for (TextEncoding encoding : available) {
        CFStringRef display = TECGetTextEncodingDisplayName(encoding);
        // Passing false drops every Unicode base, as the pseudo-encodings already stand for those:
        // 0x08000100 has base 0x100, that is 256. An encoding without a display name could be
        // neither sorted nor shown.
        if (IsEncodingExcluded(encoding, false) || !display)
            continue;
        CFStringRef iana = TECGetTextEncodingInternetNameString(encoding);
        converterEntries.push_back({0, isEnabled(static_cast<SInt32>(encoding)) ? UInt8(1) : UInt8(0),
                                    static_cast<SInt32>(encoding),
                                    iana ? CFStringCreateCopy(nullptr, iana) : CFStringCreateCopy(nullptr, CFSTR("")),
                                    CFStringCreateCopy(nullptr, display)});
    }
    // Only the converter's entries are sorted; the pseudo-encodings stay in front, which
    // AppendEncodingMenuItems relies on to place a single separator.
    std::sort(converterEntries.begin(), converterEntries.end(), [](const auto& a, const auto& b) {
        return CFStringCompare(a.displayName, b.displayName, kCFCompareCaseInsensitive) == kCFCompareLessThan;
    });
    for (const auto& entry : converterEntries)
        list->AppendItem(entry);
    return list;
}

}  // namespace

CFArrayRef GetUnicodePseudoEncodings() {
    static CFArrayRef array = [] {
        auto numbers = Adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
        for (const auto& entry : kPseudoEncodings) {
            SInt32 value = static_cast<SInt32>(entry.code);
            // The array retains each number, so the adopted reference can go at once.
            CFArrayAppendValue(numbers, Adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &value)));
        }
        return CFArrayCreateCopy(nullptr, numbers);
    }();
    return array;
}

CFStringRef GetPseudoEncodingDisplayName(UInt32 encoding) {
    const PseudoEncoding* pseudo = FindPseudoEncoding(encoding);
    return pseudo ? pseudo->displayName : nullptr;
}

bool IsPseudoEncoding(UInt32 encoding) { return FindPseudoEncoding(encoding) != nullptr; }

// For example 'utf8' gives 0x08000100 with a mark, while the plain number 0x08000100 gives itself
// without one.
EncodingForm EncodingFormOf(UInt32 encoding) {
    if (const PseudoEncoding* pseudo = FindPseudoEncoding(encoding))
        return {pseudo->converterEncoding, pseudo->byteOrderMark};
    return {encoding, false};
}

// Expects a converter number, not a pseudo-encoding: 'utf8' itself falls to the default, so pass
// it through EncodingFormOf first.
std::string ByteOrderMarkFor(TextEncoding converterEncoding) {
    switch (converterEncoding) {
    case kTextEncodingUTF8:
        return "\xEF\xBB\xBF";
    case kTextEncodingUTF16BE:
    case kTextEncodingUnicodeDefault:
        return "\xFE\xFF";
    case kTextEncodingUTF16LE:
        return "\xFF\xFE";
    default:
        return {};
    }
}

bool IsEncodingExcluded(TextEncoding encoding, bool allowSomeUnicodeForms) {
    TextEncodingBase base = GetTextEncodingBase(encoding);
    if (base >= 256 && base < 512) {
        if (!allowSomeUnicodeForms)
            return true;
        // The format sits in bits 26 to 29: 0x10000100 has format 4 and is kept.
        TextEncodingFormat format = GetTextEncodingFormat(encoding);
        return format == 1 || format == 3 || format == 6 || format == 7;
    }
    if (std::find(std::begin(kAlwaysExcludedBases), std::end(kAlwaysExcludedBases), base) !=
        std::end(kAlwaysExcludedBases))
        return true;
    if (std::find(std::begin(kAlwaysConvertibleBases), std::end(kAlwaysConvertibleBases), base) !=
        std::end(kAlwaysConvertibleBases))
        return false;
    return !TECIsTextEncodingConvertible(encoding);
}

// The pointer is valid only until DisposeTextEncodingsList or RebuildTextEncodingsList deletes the
// list, so fetch it anew rather than storing it.
const TextEncodingsList* GetEnabledTextEncodingsList() {
    std::lock_guard lock(gListLock);
    if (!gList)
        gList = BuildList();
    return gList;
}

void DisposeTextEncodingsList() {
    std::lock_guard lock(gListLock);
    if (!gList)
        return;
    ReleaseEntries(*gList);
    delete gList;
    gList = nullptr;
}

void RebuildTextEncodingsList() {
    // The lock is free again before the broadcast, so an observer may ask for the list while being
    // notified and gets the new one.
    DisposeTextEncodingsList();
    NSNotificationCenter::defaultCenter()->postNotificationName(const_cast<NSString*>(kMsgTextEncodingsChanged),
                                                                nullptr);
}

bool TextEncodingFromName(CFStringRef name, TextEncoding* outEncoding) {
    if (outEncoding)
        *outEncoding = kNoTextEncoding;
    if (!name || !outEncoding)
        return false;
    const TextEncodingsList* list = GetEnabledTextEncodingsList();
    {
        std::lock_guard lock(gListLock);
        for (SInt32 i = 0; i < list->GetCount(); ++i) {
            TextEncodingListEntry entry = list->GetItemAt(i);
            // The enabled flag is not looked at, so an encoding the user has switched off is still
            // found by its name.
            if (CFStringCompare(entry.displayName, name, kCFCompareCaseInsensitive) == kCFCompareEqualTo) {
                *outEncoding = static_cast<TextEncoding>(entry.encoding);
                return true;
            }
        }
    }
    // Text that is no display name is tried as a charset name: "utf-16" matches no entry above and
    // becomes 'ut16'.
    TextEncoding byCharset = TextEncodingFromIANACharsetName(name, 0);
    if (byCharset == kNoTextEncoding)
        return false;
    *outEncoding = byCharset;
    return true;
}

TextEncoding TextEncodingFromIANACharsetName(CFStringRef name, long /*flags*/) {
    if (!name)
        return kNoTextEncoding;
    // Trimming and lowercasing work in place, so they are done on a copy: " UTF-16BE " is compared
    // as "utf-16be".
    auto trimmed = Adopt(CFStringCreateMutableCopy(nullptr, 0, name));
    if (!trimmed)
        return kNoTextEncoding;
    CFStringTrimWhitespace(trimmed);
    CFStringLowercase(trimmed, nullptr);
    // These three names are settled before the converter is asked, so that they give the program's
    // own codes, which also tell whether a mark is written.
    if (CFStringCompare(trimmed, CFSTR("utf-16"), 0) == kCFCompareEqualTo)
        return kPseudoEncodingUTF16BOM;
    if (CFStringCompare(trimmed, CFSTR("utf-16be"), 0) == kCFCompareEqualTo)
        return kPseudoEncodingUTF16;
    if (CFStringCompare(trimmed, CFSTR("utf-16le"), 0) == kCFCompareEqualTo)
        return kPseudoEncodingUTF16LE;
    TextEncoding found = TECGetTextEncodingFromInternetNameString(trimmed);
    return found == kTextEncodingUnknown ? kNoTextEncoding : found;
}

// The name does not carry the byte-order mark: '61tu' and '61nb' both give "utf-16le", which
// TextEncodingFromIANACharsetName reads as '61nb'.
CFStringRef CopyTextEncodingCharsetName(TextEncoding encoding, int /*usage*/) {
    if (const PseudoEncoding* pseudo = FindPseudoEncoding(encoding))
        return CFStringCreateCopy(nullptr, pseudo->ianaName);
    CFStringRef iana = TECGetTextEncodingInternetNameString(encoding);
    return CFStringCreateCopy(nullptr, iana ? iana : CFSTR(""));
}

bool CopyEncodingName(TextEncoding encoding, CFStringRef* outName) {
    if (!outName)
        return false;
    *outName = nullptr;
    CFStringRef name = GetPseudoEncodingDisplayName(encoding);
    if (!name)
        name = TECGetTextEncodingDisplayName(encoding);
    if (!name)
        return false;
    *outName = CFStringCreateCopy(nullptr, name);
    return true;
}
