#include "app/MenuBarResource.h"

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFURL.h"
#include "HIToolbox/Events.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/CFUtilities.h"
#include "foundation/ObjectRef.h"

#include <cctype>

namespace {

constexpr SInt16 kMenuBarID = 128;

CFTypeRef ValueOf(CFDictionaryRef dictionary, CFStringRef key, CFTypeID type) {
    CFTypeRef value = dictionary ? CFDictionaryGetValue(dictionary, key) : nullptr;
    return value && CFGetTypeID(value) == type ? value : nullptr;
}

std::string StringOf(CFDictionaryRef dictionary, CFStringRef key) {
    auto text = static_cast<CFStringRef>(ValueOf(dictionary, key, CFStringGetTypeID()));
    return text ? CFStringGetUTF8(text) : std::string();
}

// A four-character command from its text (Mac Roman codes are not used in the bar).
UInt32 CommandOf(const std::string& text) {
    if (text.size() != 4)
        return 0;
    return UInt32(UInt8(text[0])) << 24 | UInt32(UInt8(text[1])) << 16 | UInt32(UInt8(text[2])) << 8 | UInt8(text[3]);
}

MenuItemDefinition ItemOf(CFDictionaryRef item) {
    MenuItemDefinition definition;
    definition.title = StringOf(item, CFSTR("Title"));
    definition.command = CommandOf(StringOf(item, CFSTR("Command")));
    const std::string key = StringOf(item, CFSTR("Key"));
    if (key.size() == 1)
        definition.key = char16_t(std::tolower(UInt8(key[0])));
    definition.shift = ValueOf(item, CFSTR("Shift"), CFBooleanGetTypeID()) == kCFBooleanTrue;
    return definition;
}

std::vector<MenuDefinition> ReadMenuBar() {
    std::vector<MenuDefinition> menus;
    auto url = Adopt(CFBundleCopyResourceURL(CFBundleGetMainBundle(), CFSTR("MenuBar"), CFSTR("plist"), nullptr));
    if (!url)
        return menus;
    OSStatus err = noErr;
    auto resource = Adopt(CFDictionaryCreateFromPropertyListURL(nullptr, url, &err));
    CFDictionaryRef root = resource.Get();
    auto bars = static_cast<CFDictionaryRef>(ValueOf(root, CFSTR("MBAR"), CFDictionaryGetTypeID()));
    auto all = static_cast<CFDictionaryRef>(ValueOf(root, CFSTR("BMnu"), CFDictionaryGetTypeID()));
    auto barKey = Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%d"), int(kMenuBarID)));
    auto order = static_cast<CFArrayRef>(ValueOf(bars, barKey, CFArrayGetTypeID()));
    for (CFIndex i = 0; order && all && i < CFArrayGetCount(order); ++i) {
        auto number = static_cast<CFNumberRef>(CFArrayGetValueAtIndex(order, i));
        SInt32 id = 0;
        if (!number || CFGetTypeID(number) != CFNumberGetTypeID() || !CFNumberGetValue(number, kCFNumberSInt32Type, &id))
            continue;
        auto menuKey = Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%d"), int(id)));
        auto menu = static_cast<CFDictionaryRef>(ValueOf(all, menuKey, CFDictionaryGetTypeID()));
        if (!menu)
            continue;
        MenuDefinition definition;
        definition.menuID = SInt16(id);
        definition.title = StringOf(menu, CFSTR("Title"));
        auto items = static_cast<CFArrayRef>(ValueOf(menu, CFSTR("Items"), CFArrayGetTypeID()));
        for (CFIndex n = 0; items && n < CFArrayGetCount(items); ++n) {
            auto item = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(items, n));
            if (item && CFGetTypeID(item) == CFDictionaryGetTypeID())
                definition.items.push_back(ItemOf(item));
        }
        menus.push_back(std::move(definition));
    }
    return menus;
}

}  // namespace

const std::vector<MenuDefinition>& GetMenuBarDefinition() {
    static const std::vector<MenuDefinition> menus = ReadMenuBar();
    return menus;
}

UInt32 CommandForKeyEquivalent(char16_t character, UInt32 modifiers) {
    if (!(modifiers & cmdKey) || character == 0)
        return 0;
    const char16_t key = character < 0x80 ? char16_t(std::tolower(int(character))) : character;
    const bool shift = (modifiers & shiftKey) != 0;
    for (const MenuDefinition& menu : GetMenuBarDefinition())
        for (const MenuItemDefinition& item : menu.items)
            if (item.key == key && item.shift == shift && item.command)
                return item.command;
    return 0;
}
