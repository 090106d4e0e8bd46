/*
 * Looks up numbered texts in the main bundle's property list and hands them out as Pascal strings.
 * The first lookup parses the whole list into nested maps keyed by list and item number, and later
 * lookups search those maps without touching the file again. Entries with unusable keys or values
 * are left out during parsing, so a lookup finds them missing and gives the empty string.
 */
#include "CoreServices/TextUtils.h"

#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFURLEscaping.h"
#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFPropertyList.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace {

using StringLists = std::map<long, std::map<long, std::u16string>>;

// Property list keys are strings, so the number is parsed from the text and must use all of it:
// "12" gives 12, while "12a", an empty text or a key that is not a string gives -1, which both
// callers reject.
long NumberOf(CFTypeRef key) {
    if (!key || CFGetTypeID(key) != CFStringGetTypeID())
        return -1;
    std::string text = CFStringGetUTF8(static_cast<CFStringRef>(key));
    char* end = nullptr;
    long value = strtol(text.c_str(), &end, 10);
    return !text.empty() && end && *end == '\0' ? value : -1;
}

bool IsString(CFTypeRef value) { return value && CFGetTypeID(value) == CFStringGetTypeID(); }

void ReadList(CFTypeRef list, std::map<long, std::u16string>& items) {
    if (list && CFGetTypeID(list) == CFArrayGetTypeID()) {
        auto array = static_cast<CFArrayRef>(list);
        for (CFIndex i = 0; i < CFArrayGetCount(array); ++i) {
            CFTypeRef item = CFArrayGetValueAtIndex(array, i);
            // A value that is not a string is skipped but keeps its place: in an array of text,
            // number, text, the texts become items 1 and 3.
            if (IsString(item))
                items[static_cast<long>(i) + 1] = CFStringGetU16(static_cast<CFStringRef>(item));
        }
    } else if (list && CFGetTypeID(list) == CFDictionaryGetTypeID()) {
        auto dictionary = static_cast<CFDictionaryRef>(list);
        std::vector<const void*> keys(static_cast<size_t>(CFDictionaryGetCount(dictionary)));
        std::vector<const void*> values(keys.size());
        CFDictionaryGetKeysAndValues(dictionary, keys.data(), values.data());
        for (size_t i = 0; i < keys.size(); ++i)
            if (NumberOf(keys[i]) > 0 && IsString(values[i]))
                items[NumberOf(keys[i])] = CFStringGetU16(static_cast<CFStringRef>(values[i]));
    }
}

StringLists ReadStringLists() {
    StringLists lists;
    CFURLRef url = CFBundleCopyResourceURL(CFBundleGetMainBundle(), CFSTR("StringLists"), CFSTR("plist"), nullptr);
    if (!url)
        return lists;
    CFStringRef path = CFStringCreateWithUTF8(_CFURLGetFileSystemPath(url));
    CFRelease(url);
    CFPropertyListRef root = _CFPropertyListCreateFromFile(path, kCFPropertyListImmutable);
    CFRelease(path);
    if (!root)
        return lists;
    if (CFGetTypeID(root) == CFDictionaryGetTypeID()) {
        auto dictionary = static_cast<CFDictionaryRef>(root);
        std::vector<const void*> keys(static_cast<size_t>(CFDictionaryGetCount(dictionary)));
        std::vector<const void*> values(keys.size());
        CFDictionaryGetKeysAndValues(dictionary, keys.data(), values.data());
        // List number 0 is accepted here, whereas item numbers must be above 0.
        for (size_t i = 0; i < keys.size(); ++i)
            if (NumberOf(keys[i]) >= 0)
                ReadList(values[i], lists[NumberOf(keys[i])]);
    }
    CFRelease(root);
    return lists;
}

const StringLists& Lists() {
    // Initialized once, even with concurrent first callers; a missing or unreadable file is
    // remembered as an empty map.
    static const StringLists lists = ReadStringLists();
    return lists;
}

}  // namespace

void GetIndString(Str255 theString, SInt16 strListID, SInt16 index) {
    if (!theString)
        return;
    // Set first so that each early return below leaves a valid empty string.
    theString[0] = 0;
    const StringLists& lists = Lists();
    auto list = lists.find(strListID);
    if (list == lists.end())
        return;
    auto item = list->second.find(index);
    if (item == list->second.end())
        return;
    const std::u16string& units = item->second;
    size_t length = 0;
    // The length byte can count no more than 255, so longer texts are cut there, which also keeps
    // the last write at index 255 of the buffer.
    for (size_t i = 0; i < units.size() && length < 255; ++i) {
        auto byte = urlescaping::Encode(std::u16string_view(&units[i], 1), kCFStringEncodingMacRoman);
        theString[++length] = byte ? static_cast<unsigned char>((*byte)[0]) : '?';
        if (units[i] >= 0xD800 && units[i] <= 0xDBFF && i + 1 < units.size())
            ++i;  // one "?" for a whole surrogate pair
    }
    theString[0] = static_cast<unsigned char>(length);
}
