/*
 * Reads text, URLs and titled URL lists from a pasteboard, and writes plain text to it. The public
 * readers check their arguments and call PasteboardSynchronize, so that changes by other processes
 * are seen; the helpers in the unnamed namespace rely on both having been done. Reading mostly
 * takes one path: find a wanted flavour among an item's flavours, fetch its data, decode it.
 * Intermediate objects sit in ObjectRef holders, and functions with Copy in their name answer a
 * reference the caller must release.
 */
#include "foundation/PasteboardUtilities.h"

#include "AppKit/NSPasteboard.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFPropertyList.h"
#include "CoreServices/UTType.h"
#include "foundation/DocumentTextServices.h"
#include "foundation/ObjectRef.h"

#include <vector>

// Keys of the dictionaries that PasteboardCopyURLsWithTitles hands out, one dictionary for each
// URL.
const CFStringRef kPasteboardURLKey = CFSTR("url");
const CFStringRef kPasteboardNameKey = CFSTR("name");

namespace {


const CFStringRef kFlavorTraditionalMacText = CFSTR("com.apple.traditional-mac-plain-text");
const CFStringRef kFlavorURLName = CFSTR("public.url-name");
// The type identifier the pasteboards use for the Cocoa type of that name.
const CFStringRef kFlavorWebURLsWithTitles = CFSTR("WebURLsWithTitlesPboardType");

// How to decode one flavour: `external` tells CFStringCreateWithBytes that the bytes may start
// with a byte order mark, which is then not part of the text.
struct TextFlavor {
    CFStringRef flavor;
    CFStringEncoding encoding;
    bool external;
};

// The text flavours in the order they are tried.
const std::vector<TextFlavor>& TextFlavors() {
    // The Unicode flavours go first; plain text goes last because the system encoding may lack
    // characters that the text needs.
    static const std::vector<TextFlavor> table = {
        {kUTTypeUTF16ExternalPlainText, kCFStringEncodingUTF16, true},
        {kUTTypeUTF16PlainText, kCFStringEncodingUTF16, false},
        {kUTTypeUTF8PlainText, kCFStringEncodingUTF8, false},
        {kUTTypePlainText, CFStringGetSystemEncoding(), false},
    };
    return table;
}

// Callers may pass null when they do not want the status.
void SetStatus(OSStatus* err, OSStatus value) {
    if (err)
        *err = value;
}

bool FirstItem(PasteboardRef pasteboard, PasteboardItemID* item) {
    // Pasteboard items are numbered from 1, not 0.
    return PasteboardGetItemIdentifier(pasteboard, 1, item) == noErr;
}

// The item's flavours (without synchronizing), or null.
ObjectRef<CFArrayRef> FlavorsOf(PasteboardRef pasteboard, PasteboardItemID item) {
    CFArrayRef flavors = nullptr;
    // A failure gives an empty holder, which HasFlavor treats as "flavour not there".
    if (PasteboardCopyItemFlavors(pasteboard, item, &flavors) != noErr)
        return nullptr;
    return Adopt(flavors);
}

// Compares identifiers for equality, not conformance: an item offering only UTF-8 text does not
// match a request for kUTTypePlainText. The flavour list is copied afresh on each call.
bool HasFlavor(PasteboardRef pasteboard, PasteboardItemID item, CFStringRef flavor) {
    ObjectRef<CFArrayRef> flavors = FlavorsOf(pasteboard, item);
    if (!flavors)
        return false;
    for (CFIndex i = 0; i < CFArrayGetCount(flavors); ++i)
        if (CFEqual(CFArrayGetValueAtIndex(flavors, i), flavor))
            return true;
    return false;
}

ObjectRef<CFDataRef> FlavorData(PasteboardRef pasteboard, PasteboardItemID item, CFStringRef flavor,
                                OSStatus* err) {
    CFDataRef data = nullptr;
    const OSStatus status = PasteboardCopyItemFlavorData(pasteboard, item, flavor, &data);
    SetStatus(err, status);
    // The data is adopted only on success, since the Copy call has already given us the reference.
    return status == noErr ? Adopt(data) : nullptr;
}

// Null data gives null, so a result of FlavorData can be passed in unchecked. Bytes that are not
// valid in the encoding also give null.
ObjectRef<CFStringRef> Decode(CFDataRef data, CFStringEncoding encoding, bool external) {
    if (!data)
        return nullptr;
    return Adopt(CFStringCreateWithBytes(nullptr, CFDataGetBytePtr(data), CFDataGetLength(data), encoding, external));
}

ObjectRef<CFStringRef> TextOf(PasteboardRef pasteboard, PasteboardItemID item) {
    for (const TextFlavor& text : TextFlavors()) {
        if (!HasFlavor(pasteboard, item, text.flavor))
            continue;
        // A flavour that is listed but cannot be fetched or decoded does not end the search; the
        // next one in the table is tried.
        if (ObjectRef<CFStringRef> decoded =
                Decode(FlavorData(pasteboard, item, text.flavor, nullptr), text.encoding, text.external))
            return decoded;
    }
    return nullptr;
}

// Looks at the flavour list only, so it can answer true where TextOf still finds nothing it can
// decode.
bool HasTextFlavor(PasteboardRef pasteboard, PasteboardItemID item) {
    for (const TextFlavor& text : TextFlavors())
        if (HasFlavor(pasteboard, item, text.flavor))
            return true;
    return false;
}

// The text read as a URL, when it is one with a scheme.
bool IsURLWithScheme(CFStringRef text) {
    if (!text || CFStringGetLength(text) == 0)
        return false;
    ObjectRef<CFURLRef> url = Adopt(CFURLCreateWithString(nullptr, text, nullptr));
    if (!url)
        return false;
    // Relative text parses as a URL too: "notes/list.txt" is accepted above but has no scheme, so
    // this test is what rejects ordinary words.
    ObjectRef<CFStringRef> scheme = Adopt(CFURLCopyScheme(url));
    return scheme && CFStringGetLength(scheme) > 0;
}

ObjectRef<CFMutableDictionaryRef> MakeEntry(CFStringRef url, CFStringRef name) {
    // The type callbacks make the dictionary retain both strings, so the caller may drop its own
    // references. Neither string may be null.
    ObjectRef<CFMutableDictionaryRef> entry = Adopt(
        CFDictionaryCreateMutable(nullptr, 2, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    if (entry) {
        CFDictionarySetValue(entry, kPasteboardURLKey, url);
        CFDictionarySetValue(entry, kPasteboardNameKey, name);
    }
    return entry;
}

// Property lists and caller arrays can hold values of other types, so these checks must come
// before a cast value is used.
bool IsArray(CFTypeRef object) { return object && CFGetTypeID(object) == CFArrayGetTypeID(); }
bool IsString(CFTypeRef object) { return object && CFGetTypeID(object) == CFStringGetTypeID(); }

// The entries of the web URLs-with-titles list: [[urls...], [titles...]].
OSStatus EntriesFromWebURLs(CFDataRef data, CFMutableArrayRef result) {
    // Data that is missing or does not parse gives noTypeErr; a list that parses but has the wrong
    // shape gives paramErr.
    ObjectRef<CFPropertyListRef> plist =
        Adopt(data ? CFPropertyListCreateWithData(nullptr, data, kCFPropertyListImmutable, nullptr, nullptr)
                   : nullptr);
    if (!plist)
        return noTypeErr;
    if (!IsArray(plist))
        return paramErr;
    auto lists = static_cast<CFArrayRef>(plist.Get());
    if (CFArrayGetCount(lists) != 2)
        return paramErr;
    CFTypeRef urls = CFArrayGetValueAtIndex(lists, 0);
    CFTypeRef titles = CFArrayGetValueAtIndex(lists, 1);
    if (!IsArray(urls) || !IsArray(titles))
        return paramErr;
    auto urlList = static_cast<CFArrayRef>(urls);
    auto titleList = static_cast<CFArrayRef>(titles);
    const CFIndex count = CFArrayGetCount(urlList);
    // URLs and titles are paired by position, so three URLs with two titles are refused as a
    // whole.
    if (CFArrayGetCount(titleList) != count)
        return paramErr;
    for (CFIndex i = 0; i < count; ++i) {
        CFTypeRef url = CFArrayGetValueAtIndex(urlList, i);
        CFTypeRef title = CFArrayGetValueAtIndex(titleList, i);
        // One wrong element fails the whole list. Entries already appended stay in `result`, which
        // the caller drops on an error.
        if (!IsString(url) || !IsString(title))
            return paramErr;
        ObjectRef<CFMutableDictionaryRef> entry =
            MakeEntry(static_cast<CFStringRef>(url), static_cast<CFStringRef>(title));
        if (!entry)
            return memFullErr;
        CFArrayAppendValue(result, entry);
    }
    return noErr;
}

// One entry per item that holds a URL or a text that is a URL with a scheme.
OSStatus EntriesFromItems(PasteboardRef pasteboard, ItemCount count, CFMutableArrayRef result) {
    for (ItemCount index = 1; index <= count; ++index) {
        PasteboardItemID item = nullptr;
        // An item that cannot be identified is skipped, so it does not hide the URLs of the
        // others.
        if (PasteboardGetItemIdentifier(pasteboard, static_cast<CFIndex>(index), &item) != noErr)
            continue;
        ObjectRef<CFStringRef> url;
        // The URL flavour takes precedence: when it is listed, the text is not consulted, even if
        // the URL data cannot be decoded.
        if (HasFlavor(pasteboard, item, kUTTypeURL))
            url = Decode(FlavorData(pasteboard, item, kUTTypeURL, nullptr), kCFStringEncodingUTF8, false);
        else if (HasTextFlavor(pasteboard, item)) {
            ObjectRef<CFStringRef> text = TextOf(pasteboard, item);
            if (IsURLWithScheme(text))
                url = text;
        }
        if (!url)
            continue;
        ObjectRef<CFStringRef> title;
        if (HasFlavor(pasteboard, item, kFlavorURLName))
            title = Decode(FlavorData(pasteboard, item, kFlavorURLName, nullptr), kCFStringEncodingUTF8, false);
        // Without a title the URL string serves as the name. An empty title that was decoded is
        // not null and is kept.
        ObjectRef<CFMutableDictionaryRef> entry = MakeEntry(url, title ? title.Get() : url.Get());
        if (!entry)
            return memFullErr;
        CFArrayAppendValue(result, entry);
    }
    return noErr;
}

}  // namespace

// Scans items from 1 upward and stops as soon as the answer is settled. If item 1 has the flavour
// and item 2 lacks it, the first-item and some-item modes answer true at item 1, and the
// every-item mode answers false at item 2.
bool PasteboardHasFlavor(PasteboardRef pasteboard, CFStringRef flavor, int mode) {
    if (!pasteboard || !flavor)
        return false;
    if (mode != kPasteboardFirstItemHasFlavor && mode != kPasteboardSomeItemHasFlavor &&
        mode != kPasteboardEveryItemHasFlavor)
        return false;
    PasteboardSynchronize(pasteboard);
    ItemCount count = 0;
    // An empty pasteboard must be caught here, or the every-item mode would answer true after a
    // loop with no turns.
    if (PasteboardGetItemCount(pasteboard, &count) != noErr || count == 0)
        return false;
    const ItemCount last = mode == kPasteboardFirstItemHasFlavor ? 1 : count;
    for (ItemCount index = 1; index <= last; ++index) {
        PasteboardItemID item = nullptr;
        // An item that cannot be identified gives false in all three modes.
        if (PasteboardGetItemIdentifier(pasteboard, static_cast<CFIndex>(index), &item) != noErr)
            return false;
        const bool has = HasFlavor(pasteboard, item, flavor);
        if (has && mode != kPasteboardEveryItemHasFlavor)
            return true;
        if (!has && mode == kPasteboardEveryItemHasFlavor)
            return false;
    }
    // Reaching the end means no item had the flavour in the first two modes, and no item lacked it
    // in the every-item mode.
    return mode == kPasteboardEveryItemHasFlavor;
}

bool PasteboardItemHasFlavor(PasteboardRef pasteboard, PasteboardItemID item, CFStringRef flavor) {
    if (!pasteboard || !flavor)
        return false;
    PasteboardSynchronize(pasteboard);
    return HasFlavor(pasteboard, item, flavor);
}

bool PasteboardItemHasTextFlavor(PasteboardRef pasteboard, PasteboardItemID item) {
    if (!pasteboard)
        return false;
    PasteboardSynchronize(pasteboard);
    return HasTextFlavor(pasteboard, item);
}

// The order of the caller's array decides, not the order on the pasteboard. Elements that are not
// strings are passed over.
CFStringRef PasteboardItemCopyFirstFlavorOf(PasteboardRef pasteboard, PasteboardItemID item, CFArrayRef flavors) {
    if (!pasteboard || !flavors)
        return nullptr;
    PasteboardSynchronize(pasteboard);
    for (CFIndex i = 0; i < CFArrayGetCount(flavors); ++i) {
        auto flavor = static_cast<CFStringRef>(CFArrayGetValueAtIndex(flavors, i));
        if (IsString(flavor) && HasFlavor(pasteboard, item, flavor))
            return static_cast<CFStringRef>(CFRetain(flavor));
    }
    return nullptr;
}

CFStringRef PasteboardItemCopyText(PasteboardRef pasteboard, PasteboardItemID item) {
    if (!pasteboard)
        return nullptr;
    PasteboardSynchronize(pasteboard);
    // Detach hands the holder's reference to the caller; an empty holder gives null.
    return TextOf(pasteboard, item).Detach();
}

// Commits to one flavour: unlike TextOf, a failed fetch or decode ends in an error and does not
// move on to the next candidate. The status tells the cases apart: paramErr for no pasteboard,
// noTypeErr for no usable flavour, coreFoundationUnknownErr for a failed conversion.
CFStringRef PasteboardCopyItemText(PasteboardRef pasteboard, PasteboardItemID item, UInt32 options, OSStatus* err) {
    SetStatus(err, noErr);
    if (!pasteboard) {
        SetStatus(err, paramErr);
        return nullptr;
    }
    PasteboardSynchronize(pasteboard);
    PasteboardItemID first = nullptr;
    // The order matters, as the first match wins: UTF-8 leads here, while TextFlavors starts with
    // UTF-16. Mac Roman comes last because it covers the fewest characters.
    const TextFlavor candidates[] = {
        {kUTTypeUTF8PlainText, kCFStringEncodingUTF8, true},
        {kUTTypeUTF16ExternalPlainText, kCFStringEncodingUTF16, true},
        {kFlavorTraditionalMacText, kCFStringEncodingMacRoman, true},
    };
    const TextFlavor* chosen = nullptr;
    if (FirstItem(pasteboard, &first))
        for (const TextFlavor& candidate : candidates)
            if (HasFlavor(pasteboard, first, candidate.flavor)) {
                chosen = &candidate;
                break;
            }
    if (!chosen) {
        SetStatus(err, noTypeErr);
        return nullptr;
    }
    OSStatus status = noErr;
    ObjectRef<CFDataRef> data = FlavorData(pasteboard, item, chosen->flavor, &status);
    if (!data) {
        SetStatus(err, status);
        return nullptr;
    }
    ObjectRef<CFStringRef> text = Decode(data, chosen->encoding, chosen->external);
    if (!text) {
        SetStatus(err, coreFoundationUnknownErr);
        return nullptr;
    }
    // The options are bits that can be combined. With neither set, the decoded string is returned
    // without this extra copy.
    if (options & (kPasteboardTextConvertLineBreaks | kPasteboardTextPrecompose)) {
        // A capacity of 0 sets no length limit, which the edits need because they can change the
        // length.
        ObjectRef<CFMutableStringRef> changed = Adopt(CFStringCreateMutableCopy(nullptr, 0, text));
        if (!changed) {
            SetStatus(err, coreFoundationUnknownErr);
            return nullptr;
        }
        if (options & kPasteboardTextConvertLineBreaks)
            CFStringConvertLineBreaksToInternalForm(changed, false, nullptr, nullptr);
        // Form C joins a letter and its combining mark: "e" followed by U+0301, two UTF-16 units,
        // becomes the single unit U+00E9.
        if (options & kPasteboardTextPrecompose)
            CFStringNormalize(changed, kCFStringNormalizationFormC);
        return changed.Detach();
    }
    return text.Detach();
}

// The last argument is unnamed and has no effect.
OSStatus PasteboardPutItemText(PasteboardRef pasteboard, PasteboardItemID item, CFStringRef text, UInt32) {
    if (!pasteboard || !text)
        return paramErr;
    // A loss byte of 0 forbids substitutes, so text that cannot be expressed in UTF-8, such as a
    // lone surrogate, gives null and not altered text.
    ObjectRef<CFDataRef> bytes = Adopt(CFStringCreateExternalRepresentation(nullptr, text, kCFStringEncodingUTF8, 0));
    if (!bytes)
        return coreFoundationUnknownErr;
    return PasteboardPutItemFlavor(pasteboard, item, kUTTypeUTF8PlainText, bytes, kPasteboardFlavorNoFlags);
}

CFURLRef PasteboardCopyItemURL(PasteboardRef pasteboard, PasteboardItemID item, OSStatus* err) {
    SetStatus(err, noErr);
    if (!pasteboard) {
        SetStatus(err, paramErr);
        return nullptr;
    }
    PasteboardSynchronize(pasteboard);
    PasteboardItemID first = nullptr;
    CFStringRef chosen = nullptr;
    // Tried in this order, the general URL flavour before the file URL and the Cocoa type.
    if (FirstItem(pasteboard, &first))
        for (CFStringRef flavor : {kUTTypeURL, kUTTypeFileURL, static_cast<CFStringRef>(NSURLPboardType)})
            if (HasFlavor(pasteboard, first, flavor)) {
                chosen = flavor;
                break;
            }
    if (!chosen) {
        SetStatus(err, noTypeErr);
        return nullptr;
    }
    OSStatus status = noErr;
    ObjectRef<CFDataRef> data = FlavorData(pasteboard, item, chosen, &status);
    if (!data) {
        SetStatus(err, status);
        return nullptr;
    }
    // There is no base URL, so relative bytes stay a relative URL. The result is already owned and
    // goes to the caller without another retain.
    CFURLRef url = CFURLCreateWithBytes(nullptr, CFDataGetBytePtr(data), CFDataGetLength(data),
                                        kCFStringEncodingUTF8, nullptr);
    if (!url)
        SetStatus(err, coreFoundationUnknownErr);
    return url;
}

// True means that a suitable flavour is listed or that the text parses as a URL; the data of the
// URL flavours is not read here.
bool PasteboardHasURL(PasteboardRef pasteboard) {
    if (!pasteboard)
        return false;
    PasteboardSynchronize(pasteboard);
    PasteboardItemID first = nullptr;
    if (!FirstItem(pasteboard, &first))
        return false;
    if (HasFlavor(pasteboard, first, kFlavorWebURLsWithTitles))
        return true;
    // This flavour counts in any item, while the titled list and the text are looked for in the
    // first item only.
    if (PasteboardHasFlavor(pasteboard, kUTTypeURL, kPasteboardSomeItemHasFlavor))
        return true;
    return HasTextFlavor(pasteboard, first) && IsURLWithScheme(TextOf(pasteboard, first));
}

// The caller's pointer is written only on success, when it receives an array with at least one
// entry that it must release.
OSStatus PasteboardCopyURLsWithTitles(PasteboardRef pasteboard, CFMutableArrayRef* outURLs) {
    if (!pasteboard || !outURLs)
        return paramErr;
    PasteboardSynchronize(pasteboard);
    ItemCount count = 0;
    PasteboardItemID first = nullptr;
    if (PasteboardGetItemCount(pasteboard, &count) != noErr || count == 0 || !FirstItem(pasteboard, &first))
        return noTypeErr;
    ObjectRef<CFMutableArrayRef> result = Adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    if (!result)
        return memFullErr;
    // A titled list on the first item replaces the scan over the items; if that list is malformed,
    // its error is returned and the items are not tried.
    const OSStatus status =
        HasFlavor(pasteboard, first, kFlavorWebURLsWithTitles)
            ? EntriesFromWebURLs(FlavorData(pasteboard, first, kFlavorWebURLsWithTitles, nullptr), result)
            : EntriesFromItems(pasteboard, count, result);
    if (status != noErr)
        return status;
    // A well-formed but empty list, [[], []], ends here, as do items without any URL.
    if (CFArrayGetCount(result) == 0)
        return noTypeErr;
    *outURLs = result.Detach();
    return noErr;
}
