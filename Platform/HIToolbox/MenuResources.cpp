/*
 * Builds menus on request from property lists of menu definitions. GetMenu walks one process-wide
 * list of resource files, reads a file when the search first reaches it, and turns the first
 * definition stored under the wanted ID into a new menu through MakeMenu and AppendItem.
 * UseMenuResourceFile puts files at the front of that list, while the main bundle's own file joins
 * at the end on the first GetMenu. Values that are missing or of the wrong type read as null,
 * zero, false or empty text, so a malformed entry is skipped or gets defaults.
 */
#include "HIToolbox/MenuResources.h"

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFPropertyList.h"
#include "CoreFoundation/CFStream.h"

#include <cctype>
#include <string>
#include <vector>

namespace {

struct ResourceFile {
    CFURLRef url = nullptr;       // retained
    CFDictionaryRef menus = nullptr;  // 'BMnu', retained once read; null when it has none
    // Set even when reading fails, so an absent or malformed file is not tried again by later
    // searches.
    bool read = false;
};

std::vector<ResourceFile>& Files() {
    static std::vector<ResourceFile> files;
    return files;
}

// A property list may hold a value of another type under the key, so the type is checked before
// the cast. A null dictionary is accepted, which lets GetMenu search a file that had no menus.
template <class T>
T ValueOf(CFDictionaryRef dictionary, CFStringRef key, CFTypeID type) {
    CFTypeRef value = dictionary ? CFDictionaryGetValue(dictionary, key) : nullptr;
    return value && CFGetTypeID(value) == type ? static_cast<T>(value) : nullptr;
}

SInt64 NumberOf(CFDictionaryRef item, CFStringRef key) {
    SInt64 value = 0;
    if (auto number = ValueOf<CFNumberRef>(item, key, CFNumberGetTypeID()))
        CFNumberGetValue(number, kCFNumberSInt64Type, &value);
    return value;
}

// Needs a real boolean: a number 1 has another type and reads as false.
bool FlagOf(CFDictionaryRef item, CFStringRef key) {
    return ValueOf<CFBooleanRef>(item, key, CFBooleanGetTypeID()) == kCFBooleanTrue;
}

std::string TextOf(CFDictionaryRef item, CFStringRef key) {
    auto text = ValueOf<CFStringRef>(item, key, CFStringGetTypeID());
    return text ? CFStringGetUTF8(text) : std::string();
}

CFDictionaryRef ReadMenus(CFURLRef url) {
    CFReadStreamRef stream = CFReadStreamCreateWithFile(nullptr, url);
    if (!stream)
        return nullptr;
    CFPropertyListRef root = nullptr;
    if (CFReadStreamOpen(stream))
        root = CFPropertyListCreateWithStream(nullptr, stream, 0, kCFPropertyListImmutable, nullptr, nullptr);
    CFReadStreamClose(stream);
    CFRelease(stream);
    CFDictionaryRef menus = nullptr;
    if (root && CFGetTypeID(root) == CFDictionaryGetTypeID())
        menus = ValueOf<CFDictionaryRef>(static_cast<CFDictionaryRef>(root), CFSTR("BMnu"), CFDictionaryGetTypeID());
    // The menus belong to root, so they need a reference of their own before root is released.
    if (menus)
        CFRetain(menus);
    if (root)
        CFRelease(root);
    return menus;
}

void AppendItem(MenuRef menu, CFDictionaryRef item) {
    CFStringRef title = ValueOf<CFStringRef>(item, CFSTR("Title"), CFStringGetTypeID());
    MenuItemAttributes attributes = MenuItemAttributes(NumberOf(item, CFSTR("Attributes")));
    if (!title || CFStringGetLength(title) == 0)
        attributes |= kMenuItemAttrSeparator;
    MenuItemIndex index = 0;
    if (AppendMenuItemTextWithCFString(menu, title ? title : CFSTR(""), attributes,
                                       MenuResourceItemCode(item, CFSTR("Command")), &index) != noErr)
        return;
    const std::string key = TextOf(item, CFSTR("Key"));
    // One byte is a character key, kept in upper case: "s" becomes 'S' (0x53). Longer text is
    // looked up as a key's name, such as "Return".
    if (key.size() == 1)
        SetMenuItemCommandKey(menu, index, false, UInt16(std::toupper(UInt8(key[0]))));
    else if (!key.empty())
        SetMenuItemKeyGlyph(menu, index, MenuKeyGlyphNamed(key.c_str()));
    SetMenuItemModifiers(menu, index, MenuResourceItemModifiers(item));
    if (SInt64 indent = NumberOf(item, CFSTR("Indent")))
        SetMenuItemIndent(menu, index, UInt32(indent));
}

MenuRef MakeMenu(MenuID menuID, CFDictionaryRef definition) {
    MenuRef menu = nullptr;
    if (CreateNewMenu(menuID, 0, &menu) != noErr || !menu)
        return nullptr;
    if (auto title = ValueOf<CFStringRef>(definition, CFSTR("Title"), CFStringGetTypeID()))
        SetMenuTitleWithCFString(menu, title);
    auto items = ValueOf<CFArrayRef>(definition, CFSTR("Items"), CFArrayGetTypeID());
    for (CFIndex n = 0; items && n < CFArrayGetCount(items); ++n) {
        auto item = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(items, n));
        // An entry that is not a dictionary adds nothing, so the items after it move up one index.
        if (item && CFGetTypeID(item) == CFDictionaryGetTypeID())
            AppendItem(menu, item);
    }
    return menu;
}

void AddMainBundleMenus() {
    static bool added = false;
    if (added)
        return;
    // Set before the lookup, so a bundle without the file is asked only once. The copied URL is
    // already owned, and the list takes over that reference.
    added = true;
    if (CFURLRef url = CFBundleCopyResourceURL(CFBundleGetMainBundle(), CFSTR("MenuBar"), CFSTR("plist"), nullptr)) {
        Files().push_back({url, nullptr, false});
    }
}

}  // namespace

// A nonzero number wins. Text must be exactly four UTF-8 bytes and is packed with the first byte
// highest: "quit" gives 0x71756974.
UInt32 MenuResourceItemCode(CFDictionaryRef item, CFStringRef key) {
    if (SInt64 number = NumberOf(item, key))
        return UInt32(number);
    const std::string text = TextOf(item, key);
    if (text.size() != 4)
        return 0;
    return UInt32(UInt8(text[0])) << 24 | UInt32(UInt8(text[1])) << 16 | UInt32(UInt8(text[2])) << 8 | UInt8(text[3]);
}

UInt8 MenuResourceItemModifiers(CFDictionaryRef item) {
    UInt8 modifiers = kMenuNoModifiers;
    if (FlagOf(item, CFSTR("Shift")))
        modifiers |= kMenuShiftModifier;
    if (FlagOf(item, CFSTR("Option")))
        modifiers |= kMenuOptionModifier;
    if (FlagOf(item, CFSTR("Control")))
        modifiers |= kMenuControlModifier;
    if (FlagOf(item, CFSTR("NoCommand")))
        modifiers |= kMenuNoCommandModifier;
    return modifiers;
}

void UseMenuResourceFile(CFURLRef url) {
    if (!url)
        return;
    for (const ResourceFile& file : Files())
        if (CFEqual(file.url, url))
            return;
    CFRetain(url);
    // Goes to the front, so the file added last is searched first.
    Files().insert(Files().begin(), {url, nullptr, false});
}

MenuRef GetMenu(MenuID menuID) {
    AddMainBundleMenus();
    // Property list keys are strings: ID 128 is looked up as "128".
    CFStringRef key = CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%d"), int(menuID));
    MenuRef made = nullptr;
    for (ResourceFile& file : Files()) {
        if (!file.read) {
            file.menus = ReadMenus(file.url);
            file.read = true;
        }
        // The first definition ends the search even if making the menu fails; later files are not
        // tried as a substitute.
        if (auto definition = ValueOf<CFDictionaryRef>(file.menus, key, CFDictionaryGetTypeID())) {
            made = MakeMenu(menuID, definition);
            break;
        }
    }
    CFRelease(key);
    return made;
}
