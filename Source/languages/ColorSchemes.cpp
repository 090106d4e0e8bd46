/*
 * Rewrites the keys of a colour scheme into the present form, giving a new dictionary and leaving
 * the source as it was. Each key is sorted by its number of ":"-separated parts, and the outcome
 * is to rename, drop or keep it. Names come from a built-in table first and, for two-part keys,
 * from a property list in the application bundle that is read once. Both tables are built on first
 * use and then kept for the life of the process.
 */
#include "languages/ColorSchemes.h"

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFBundle.h"
#include "controls/NSColor-XQExtensions.h"

#include <map>
#include <string>

namespace {

// Old keys of colours and the keys that replaced them.
const std::map<std::u16string, const char*>& FixedOldKeys() {
    static const std::map<std::u16string, const char*> table = {
        {u"Color:Background", "BackgroundColor"},
        {u"Color:Foreground", "com.orvane.xqlm.code"},
        {u"ForegroundColor", "com.orvane.xqlm.code"},
        {u"Color:CTagsIdentifier", "com.orvane.xqlm.indexed-symbol"},
        {u"CtagsIdentifierColor", "com.orvane.xqlm.indexed-symbol"},
        {u"Color:Comment", "com.orvane.xqlm.comment"},
        {u"CommentsColor", "com.orvane.xqlm.comment"},
        {u"Color:Keywords", "com.orvane.xqlm.keyword"},
        {u"KeywordsColor", "com.orvane.xqlm.keyword"},
        {u"Color:String", "com.orvane.xqlm.string"},
        {u"StringColor", "com.orvane.xqlm.string"},
        {u"Color:HTMLTag", "com.orvane.xqlm.sgml-tag"},
        {u"HTMLTagColor", "com.orvane.xqlm.sgml-tag"},
        {u"Color:HTMLAnchor", "com.orvane.xqlm.html.anchor"},
        {u"HTMLAnchorColor", "com.orvane.xqlm.html.anchor"},
        {u"Color:HTMLImage", "com.orvane.xqlm.html.image"},
        {u"HTMLImageColor", "com.orvane.xqlm.html.image"},
        {u"Color:HTMLAttributeName", "com.orvane.xqlm.html.attribute-name"},
        {u"HTMLAttributeNameColor", "com.orvane.xqlm.html.attribute-name"},
        {u"Color:HTMLAttributeValue", "com.orvane.xqlm.html.attribute-value"},
        {u"HTMLAttributeValueColor", "com.orvane.xqlm.html.attribute-value"},
        {u"Color:XMLProcessingInstruction", "com.orvane.xqlm.xml-pi"},
        {u"HTMLProcessingDirectiveColor", "com.orvane.xqlm.xml-pi"},
        {u"PredefinedNamesColor", "com.orvane.xqlm.predefined-symbol"},
        {u"NumericConstantColor", "com.orvane.xqlm.number"},
        {u"PythonDecoratorColor", "com.orvane.xqlm.Pyth.decorator"},
        {u"VariablesColor", "com.orvane.xqlm.variable"},
    };
    return table;
}

// Returns an autoreleased string, or null when the table lacks the key; the callers use null to go
// on to their next rule.
NSString* FixedNewKey(const NSString* oldKey) {
    auto found = FixedOldKeys().find(std::u16string(oldKey->view()));
    if (found == FixedOldKeys().end())
        return nullptr;
    return static_cast<NSString*>(const_cast<NSString*>(CFStringCreateWithUTF8(found->second))->autorelease());
}

// The key map of the first preference-key version, read once (empty when
// the resource is missing or unreadable).
const NSDictionary* VersionOneKeyMap() {
    static const NSDictionary* const map = [] {
        NSString* path = NSBundle::mainBundle()->pathForResource(NSSTR("PreferenceKeysMap_v1"), NSSTR("plist"));
        NSDictionary* read = path ? NSDictionary::dictionaryWithContentsOfFile(path) : nullptr;
        const NSDictionary* kept = read ? read : NSDictionary::dictionary();
        // The dictionary read is autoreleased, so it needs this retain to outlive the pool that is
        // current at the first call.
        kept->retain();
        return kept;
    }();
    return map;
}

// "CommentsColor" counts as 1, "Color:Comment" as 2 and "A:B:C" as 3. Empty parts count too, so
// "Color:" is 2.
NSUInteger ColonPartCount(const NSString* key) { return key->componentsSeparatedByString(NSSTR(":"))->count(); }

// The prefix test also catches the plain "UseCustomHighlightColor" without a language, so that
// flag never comes through from a scheme file.
bool IsPerLanguageKey(const NSString* key) {
    return key->hasPrefix(NSSTR("UseCustomHighlightColor")) || key->containsString(NSSTR("Color_"));
}

// An rgb() text in the form colours are kept in now.
NSObject* ConvertedColorValue(NSObject* value) {
    // Values that aren't text, and texts not starting with "rgb(", pass through unchanged, so a
    // colour already converted is not touched again.
    auto* text = dynamic_cast<NSString*>(value);
    if (!text || !text->hasPrefix(NSSTR("rgb(")))
        return value;
    return NSColorXQExtensions::HSLAString(NSColorXQExtensions::colorWithExternalRepresentation(text, 65536));
}

}  // namespace

NSDictionary* MigrateColorSchemeKeys(const NSDictionary* scheme, bool* changed) {
    if (changed)
        *changed = false;
    if (!scheme)
        return nullptr;
    bool converted = false;
    NSMutableDictionary* result = NSMutableDictionary::dictionaryWithCapacity(scheme->count());
    // When two old keys lead to the same new one, as "Color:Comment" and "CommentsColor" do, the
    // one visited later replaces the other.
    for (auto [rawKey, value] : *scheme) {
        auto* key = dynamic_cast<NSString*>(rawKey);
        if (!key) {
            // Keys that aren't strings can't be matched against the tables and are kept as they
            // are.
            result->setObject(value, rawKey);
            continue;
        }
        NSUInteger parts = ColonPartCount(key);
        if (parts == 3) {
            converted = true;
            continue;
        }
        if (parts == 2) {
            NSString* newKey = FixedNewKey(key);
            if (!newKey)
                newKey = dynamic_cast<NSString*>(VersionOneKeyMap()->objectForKey(key));
            // Set before the new key is checked, because a two-part key found in neither table is
            // dropped, and that is a change as well.
            converted = true;
            if (newKey)
                result->setObject(ConvertedColorValue(value), newKey);
            continue;
        }
        // Has to come after the two-part case: a key such as "Color_X:Y" is handled there and
        // doesn't reach this test.
        if (IsPerLanguageKey(key)) {
            converted = true;
            continue;
        }
        if (NSString* newKey = FixedNewKey(key)) {
            converted = true;
            // Unlike the two-part case, the value is taken over without conversion, so an rgb()
            // text under a single-word key stays one.
            result->setObject(value, newKey);
            continue;
        }
        // Present keys such as "BackgroundColor" or a run kind end here. A scheme made up of such
        // keys alone comes back equal, with *changed false.
        result->setObject(value, key);
    }
    if (changed)
        *changed = converted;
    return result;
}
