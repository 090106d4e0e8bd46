/*
 * Reads the menu bar and the command-to-event table from property lists into plain structures. The
 * small helpers at the top turn a missing or mistyped value into null, an empty string or 0, so a
 * faulty entry costs only itself and an unreadable list gives an empty result. The two readers
 * take a URL and can be used on their own; the two getters run them once on the main bundle's
 * resources and keep the result for the life of the process.
 */
#include "app/MenuBarResource.h"

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFURL.h"
#include "HIToolbox/MenuResources.h"
#include "HIToolbox/Menus.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/CFUtilities.h"
#include "foundation/ObjectRef.h"

#include <cctype>

namespace {

constexpr SInt16 kMenuBarID = 128;

// The type check is what permits the callers' static_casts. The result is borrowed from the
// dictionary, so it must not be released or outlive it.
CFTypeRef ValueOf(CFDictionaryRef dictionary, CFStringRef key, CFTypeID type) {
    CFTypeRef value = dictionary ? CFDictionaryGetValue(dictionary, key) : nullptr;
    return value && CFGetTypeID(value) == type ? value : nullptr;
}

std::string StringOf(CFDictionaryRef dictionary, CFStringRef key) {
    auto text = static_cast<CFStringRef>(ValueOf(dictionary, key, CFStringGetTypeID()));
    return text ? CFStringGetUTF8(text) : std::string();
}

SInt64 NumberOf(CFDictionaryRef dictionary, CFStringRef key) {
    auto number = static_cast<CFNumberRef>(ValueOf(dictionary, key, CFNumberGetTypeID()));
    SInt64 value = 0;
    if (number)
        CFNumberGetValue(number, kCFNumberSInt64Type, &value);
    return value;
}


MenuItemDefinition ItemOf(CFDictionaryRef item) {
    MenuItemDefinition definition;
    definition.text = StringOf(item, CFSTR("Title"));
    definition.command = MenuResourceItemCode(item, CFSTR("Command"));
    const std::string key = StringOf(item, CFSTR("Key"));
    // The size counts UTF-8 bytes, so only an ASCII character takes this branch: "s" is stored as
    // "S", 83. Longer text is looked up as the name of a key glyph.
    if (key.size() == 1)
        definition.character = UInt16(std::toupper(UInt8(key[0])));
    else if (!key.empty())
        definition.glyph = MenuKeyGlyphNamed(key.c_str());
    definition.modifiers = MenuResourceItemModifiers(item);
    definition.submenu = SInt16(NumberOf(item, CFSTR("Submenu")));
    definition.indent = UInt32(NumberOf(item, CFSTR("Indent")));
    definition.attributes = UInt32(NumberOf(item, CFSTR("Attributes")));
    // StringOf gives an empty string for an absent title too, so an item without one becomes a
    // separator; the bit is added to the attributes already read.
    if (definition.text.empty())
        definition.attributes |= kMenuItemAttrSeparator;
    return definition;
}

// Property list dictionaries have text keys, so a menu bar or menu number is looked up as its
// decimal digits, 128 as "128". The caller owns the string.
CFStringRef CreateIDKey(SInt32 id) { return CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%d"), int(id)); }

MenuDefinition MenuOf(SInt16 id, CFDictionaryRef menu) {
    MenuDefinition definition;
    definition.menuID = id;
    definition.title = StringOf(menu, CFSTR("Title"));
    auto items = static_cast<CFArrayRef>(ValueOf(menu, CFSTR("Items"), CFArrayGetTypeID()));
    for (CFIndex n = 0; items && n < CFArrayGetCount(items); ++n) {
        auto item = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(items, n));
        // Elements that are not dictionaries are left out, so positions in the definition can
        // differ from those in the list.
        if (item && CFGetTypeID(item) == CFDictionaryGetTypeID())
            definition.items.push_back(ItemOf(item));
    }
    return definition;
}

}  // namespace

MenuBarDefinition ReadMenuBarDefinition(CFURLRef url) {
    MenuBarDefinition bar;
    if (!url)
        return bar;
    OSStatus err = noErr;
    auto resource = Adopt(CFDictionaryCreateFromPropertyListURL(nullptr, url, &err));
    // The pointers taken from here on are borrowed from the resource, which lives until the
    // function returns; the definition keeps its own strings and numbers.
    CFDictionaryRef root = resource.Get();
    auto bars = static_cast<CFDictionaryRef>(ValueOf(root, CFSTR("MBAR"), CFDictionaryGetTypeID()));
    auto all = static_cast<CFDictionaryRef>(ValueOf(root, CFSTR("BMnu"), CFDictionaryGetTypeID()));
    auto barKey = Adopt(CreateIDKey(kMenuBarID));
    auto order = static_cast<CFArrayRef>(ValueOf(bars, barKey, CFArrayGetTypeID()));
    // The order and the menus are read independently: an ID listed here may have no definition,
    // and a menu may be defined without being listed, so users of the result must allow for both.
    for (CFIndex i = 0; order && i < CFArrayGetCount(order); ++i) {
        auto number = static_cast<CFNumberRef>(CFArrayGetValueAtIndex(order, i));
        SInt32 id = 0;
        if (number && CFGetTypeID(number) == CFNumberGetTypeID() && CFNumberGetValue(number, kCFNumberSInt32Type, &id))
            bar.order.push_back(SInt16(id));
    }
    const CFIndex count = all ? CFDictionaryGetCount(all) : 0;
    std::vector<const void*> keys(static_cast<size_t>(count)), values(static_cast<size_t>(count));
    // Without menus, the dictionary may be null and must not be passed on.
    if (count)
        CFDictionaryGetKeysAndValues(all, keys.data(), values.data());
    for (CFIndex i = 0; i < count; ++i) {
        auto key = static_cast<CFStringRef>(keys[size_t(i)]);
        auto menu = static_cast<CFDictionaryRef>(values[size_t(i)]);
        if (CFGetTypeID(key) != CFStringGetTypeID() || CFGetTypeID(menu) != CFDictionaryGetTypeID())
            continue;
        // Text that does not start with a number converts to 0, so such keys are dropped together
        // with a literal "0".
        const SInt32 id = CFStringGetIntValue(key);
        if (id != 0)
            bar.menus[SInt16(id)] = MenuOf(SInt16(id), menu);
    }
    return bar;
}

namespace {

// What the reader makes of the main bundle's "<name>.plist".
template <class T> T ReadBundleResource(CFStringRef name, T (*reader)(CFURLRef)) {
    // The URL is null when the bundle has no such resource; both readers accept that and return an
    // empty result.
    auto url = Adopt(CFBundleCopyResourceURL(CFBundleGetMainBundle(), name, CFSTR("plist"), nullptr));
    return reader(url);
}

}  // namespace

const MenuBarDefinition& GetMenuBarDefinition() {
    // The static is filled on the first call and not read again, so the returned reference stays
    // valid, and later changes to the resource show only after a new launch.
    static const MenuBarDefinition bar = ReadBundleResource(CFSTR("MenuBar"), ReadMenuBarDefinition);
    return bar;
}

CommandEventTable ReadCommandEventTable(CFURLRef url) {
    CommandEventTable table;
    OSStatus err = noErr;
    auto resource = Adopt(url ? CFDictionaryCreateFromPropertyListURL(nullptr, url, &err) : nullptr);
    auto resources = static_cast<CFArrayRef>(ValueOf(resource, CFSTR("AEMC"), CFArrayGetTypeID()));
    for (CFIndex r = 0; resources && r < CFArrayGetCount(resources); ++r) {
        auto entries = static_cast<CFArrayRef>(CFArrayGetValueAtIndex(resources, r));
        if (!entries || CFGetTypeID(entries) != CFArrayGetTypeID())
            continue;
        // A list gets its row before its entries are checked, so it keeps an empty row when none
        // of them qualifies, whereas an element that is not an array gets no row. The reference is
        // used only until the next row is added, which could move the rows.
        std::vector<CommandEventEntry>& kept = table.emplace_back();
        for (CFIndex e = 0; e < CFArrayGetCount(entries); ++e) {
            auto entry = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(entries, e));
            if (!entry || CFGetTypeID(entry) != CFDictionaryGetTypeID())
                continue;
            CommandEventEntry item;
            item.command = MenuResourceItemCode(entry, CFSTR("Command"));
            item.eventClass = MenuResourceItemCode(entry, CFSTR("Class"));
            item.eventID = MenuResourceItemCode(entry, CFSTR("ID"));
            item.flags = UInt32(NumberOf(entry, CFSTR("Flags")));
            item.parameters = StringOf(entry, CFSTR("Parameters"));
            // An entry needs a command, an event class and an event ID, all nonzero; flags and
            // parameters may be absent and are then 0 and empty.
            if (item.command && item.eventClass && item.eventID)
                kept.push_back(std::move(item));
        }
    }
    return table;
}

const CommandEventTable& GetCommandEventTable() {
    static const CommandEventTable table = ReadBundleResource(CFSTR("CommandEvents"), ReadCommandEventTable);
    return table;
}
