#include "CoreServices/TextUtils.h"

#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFURLEscaping.h"
#include "CoreFoundation/PlistFile.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

namespace {

using StringLists = std::map<long, std::map<long, std::string>>;

long NumberOf(const std::string& key) {
    char* end = nullptr;
    long value = strtol(key.c_str(), &end, 10);
    return end && *end == '\0' && !key.empty() ? value : -1;
}

StringLists ReadStringLists() {
    StringLists lists;
    CFURLRef url = CFBundleCopyResourceURL(CFBundleGetMainBundle(), CFSTR("StringLists"), CFSTR("plist"), nullptr);
    if (!url)
        return lists;
    plistfile::Value root = plistfile::ReadFile(_CFURLGetFileSystemPath(url));
    CFRelease(url);
    for (const auto& [listKey, list] : root.entries) {
        long listID = NumberOf(listKey);
        if (listID < 0)
            continue;
        auto& items = lists[listID];
        if (list.kind == plistfile::Value::Kind::kArray) {
            for (size_t i = 0; i < list.items.size(); ++i)
                if (list.items[i].isString())
                    items[static_cast<long>(i) + 1] = list.items[i].text;
        } else {
            for (const auto& [itemKey, item] : list.entries)
                if (item.isString() && NumberOf(itemKey) > 0)
                    items[NumberOf(itemKey)] = item.text;
        }
    }
    return lists;
}

const StringLists& Lists() {
    static const StringLists lists = ReadStringLists();
    return lists;
}

}  // namespace

void GetIndString(Str255 theString, SInt16 strListID, SInt16 index) {
    if (!theString)
        return;
    theString[0] = 0;
    const StringLists& lists = Lists();
    auto list = lists.find(strListID);
    if (list == lists.end())
        return;
    auto item = list->second.find(index);
    if (item == list->second.end())
        return;
    CFStringRef text = CFStringCreateWithUTF8(item->second);
    std::u16string units = CFStringGetU16(text);
    CFRelease(text);
    size_t length = 0;
    for (size_t i = 0; i < units.size() && length < 255; ++i) {
        auto byte = urlescaping::Encode(std::u16string_view(&units[i], 1), kCFStringEncodingMacRoman);
        theString[++length] = byte ? static_cast<unsigned char>((*byte)[0]) : '?';
        if (units[i] >= 0xD800 && units[i] <= 0xDBFF && i + 1 < units.size())
            ++i;  // one "?" for a whole surrogate pair
    }
    theString[0] = static_cast<unsigned char>(length);
}
