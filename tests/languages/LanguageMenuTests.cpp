// Language menus (a Carbon pop-up and a Cocoa menu), colour scheme menus
// and the colour tables the colour preferences edit.

#include "Graphics/NSColor.h"
#include "AppKit/NSMenu.h"
#include "CoreFoundation/CFSet.h"
#include "Foundation/NSUserDefaults.h"
#include "HIToolbox/Menus.h"
#include "TestSupport.h"
#include "foundation/CPrefManager.h"
#include "foundation/NSColor-XQTextForms.h"
#include "Foundation/NSNotification.h"
#include "languages/CPlugInLanguageModule.h"
#include "languages/ColorSchemes.h"
#include "languages/RunKinds.h"
#include "languages/XQLanguageMap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

NSString* S(const char* text) { return NSString::stringWithUTF8String(text); }
// Turns null into "(nil)", so a missing string fails a comparison with readable text instead of
// being dereferenced.
std::string U(const NSString* text) { return text ? text->UTF8String() : "(nil)"; }

// Answers each message with noErr and leaves the parameter block alone, so that a language can be
// registered with an entry but without a bundle.
OSErr QuietEntry(XQLMParamBlock*, const XQLMCallbackBlock*, void*) { return noErr; }

// Registers one made-up language, 'Lmn1' or "Menu Language", in the process-wide language map for
// each test and unloads it afterwards. The tests compare the menus and colour tables built from
// that map with its own listing, and change preferences through the store to see the language's
// module follow. Other languages may be in the map as well, so the tests look this one up by name
// or code.
class LanguageMenus : public ::testing::Test {
protected:
    void SetUp() override {
        // A store from an earlier test is disposed of before the folder changes, and the defaults
        // are reset before the new store is made, so each test starts with the preferences of its
        // own empty folder.
        CPrefManager::DisposeShared();
        fConfig = testsupport::MakeTemporaryFolder("config");
        setenv("QUILLET_CONFIG_DIR", fConfig.c_str(), 1);
        NSUserDefaults::resetStandardUserDefaults();
        ASSERT_EQ(CPrefManager::MakeShared(), noErr);
        NSMutableDictionary* plist = NSMutableDictionary::dictionary();
        plist->setObject(S("Lmn1"), S("XQLMLanguageCode"));
        plist->setObject(S("Menu Language"), S("XQLMLanguageDisplayName"));
        NSMutableDictionary* names = NSMutableDictionary::dictionary();
        // Zebra goes in before Apple, so that a table sorted by display name can be told from one
        // in the order of insertion.
        names->setObject(S("Zebra words"), S("com.orvane.xqlm.Lmn1.zebra"));
        names->setObject(S("Apple words"), S("com.orvane.xqlm.Lmn1.apple"));
        names->setObject(S("Borrowed"), S("com.orvane.xqlm.Lmn1.borrowed"));
        plist->setObject(names, S("XQLMRunNames"));
        NSMutableDictionary* colors = NSMutableDictionary::dictionary();
        colors->setObject(S("#FF0000"), S("com.orvane.xqlm.Lmn1.zebra"));
        colors->setObject(S("#00FF00"), S("com.orvane.xqlm.Lmn1.apple"));
        colors->setObject(S("#0000FF"), S("com.orvane.xqlm.Lmn1.borrowed"));
        // A colour text starting with "==" refers to another run kind's colour instead of giving
        // one. This run kind also has no entry among the run names.
        colors->setObject(S("==com.orvane.xqlm.Lmn1.zebra"), S("com.orvane.xqlm.Lmn1.alias"));
        plist->setObject(colors, S("XQLMRunColors"));
        XQLanguageMap::sharedLanguageMap()->addLanguagePropertyList(plist, nullptr, &QuietEntry, nullptr, nullptr);
    }
    // The map outlives the test, so the language has to be taken out again, or the next SetUp
    // would register it a second time. The store is left for that SetUp to dispose of.
    void TearDown() override { XQLanguageMap::sharedLanguageMap()->unloadModule('Lmn1'); }

    // The languages a menu should list after its fixed items, in order.
    static std::vector<std::pair<std::string, OSType>> Languages() {
        XQLanguageMap* map = XQLanguageMap::sharedLanguageMap();
        std::vector<std::pair<std::string, OSType>> languages;
        // Index order in the map is the order expected in the menus. The entry with code 'null' is
        // skipped, since the menus show it, if at all, among their fixed items.
        for (NSUInteger i = 0; i < map->count(); ++i)
            if (map->languageCodeAtIndex(i) != 'null')
                languages.emplace_back(U(map->nameAtIndex(i)), map->languageCodeAtIndex(i));
        return languages;
    }

    std::string fConfig;
};

// Reads the language code kept as a property on a menu item. An item without the property gives 0,
// which the cases below use for "no code set".
OSType ItemLanguage(MenuRef menu, MenuItemIndex item) {
    OSType code = 0;
    if (GetMenuItemProperty(menu, item, 'Q*lt', 'Lang', sizeof(code), nullptr, &code) != noErr)
        return 0;
    return code;
}

TEST_F(LanguageMenus, ACarbonPopUpGetsItsFixedCodesAndEveryLanguage) {
    struct Case {
        int fixedItems;
        std::vector<OSType> fixedCodes;
    };
    // The number of items already in the menu decides their codes. Two get 'null' and 'Skip', four
    // get 'Auto', 'Skip', 'null' and 'Skip', and three get no codes at all.
    const Case cases[] = {
        {2, {'null', 'Skip'}},
        {3, {0, 0, 0}},
        {4, {'Auto', 'Skip', 'null', 'Skip'}},
    };
    const auto languages = Languages();
    // With no languages the loops over them would pass without checking anything.
    ASSERT_FALSE(languages.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixedItems);
        MenuRef menu = nullptr;
        ASSERT_EQ(CreateNewMenu(1, 0, &menu), noErr);
        // The caller supplies the fixed items; populateLanguageMenu gives them their codes and
        // appends the languages after them.
        for (int i = 0; i < c.fixedItems; ++i)
            AppendMenuItemTextWithCFString(menu, S("fixed"), 0, 0, nullptr);
        XQLanguageMap::sharedLanguageMap()->populateLanguageMenu(menu);
        ASSERT_EQ(CountMenuItems(menu), c.fixedItems + languages.size());
        // Carbon menu items count from 1, the vectors from 0. With two fixed items, the first
        // language is therefore item 3.
        for (int i = 0; i < c.fixedItems; ++i)
            EXPECT_EQ(ItemLanguage(menu, MenuItemIndex(i + 1)), c.fixedCodes[size_t(i)]) << i;
        for (size_t i = 0; i < languages.size(); ++i) {
            const MenuItemIndex item = MenuItemIndex(c.fixedItems + 1 + i);
            CFStringRef title = nullptr;
            ASSERT_EQ(CopyMenuItemTextAsCFString(menu, item, &title), noErr);
            EXPECT_EQ(U(title), languages[i].first);
            // The title comes from a Copy call, so it is released here, once for each item.
            CFRelease(title);
            EXPECT_EQ(ItemLanguage(menu, item), languages[i].second);
            MenuItemAttributes attributes = 0;
            GetMenuItemAttributes(menu, item, &attributes);
            // With this attribute the Menu Manager takes the title literally, so a language name
            // holding a metacharacter is shown as it stands.
            EXPECT_TRUE(attributes & kMenuItemAttrIgnoreMeta);
        }
        ReleaseMenu(menu);
    }
}

TEST_F(LanguageMenus, ACocoaMenuHasTheAskedForFixedItemsThenTheLanguages) {
    struct Case {
        int options;
        std::vector<NSInteger> fixedTags;  // 0 = a separator
    };
    // Option 0 gives 'null' and a separator, and option 1 puts 'Auto' and a separator before them.
    // Option 3 leaves the 'null' item and its separator out, so that just 'Auto' and one separator
    // remain.
    const Case cases[] = {
        {0, {'null', 0}},
        {1, {'Auto', 0, 'null', 0}},
        {3, {'Auto', 0}},
    };
    const auto languages = Languages();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        NSMenu* menu = static_cast<NSMenu*>((new NSMenu(S("Languages")))->autorelease());
        // Put in beforehand to show that the update replaces the menu's contents: if this item
        // survived, the item count below would be one too high.
        menu->addItem(static_cast<NSMenuItem*>((new NSMenuItem(S("stale"), nullptr))->autorelease()));
        int setUp = 0;
        // The callback is run for items that can be chosen but not for separators. The count taken
        // here is checked at the end of the loop.
        XQLanguageMap::sharedLanguageMap()->updateLanguageMenu(menu, c.options, [&](NSMenuItem*) { ++setUp; });
        ASSERT_EQ(size_t(menu->numberOfItems()), c.fixedTags.size() + languages.size());
        int fixedNonSeparators = 0;
        for (size_t i = 0; i < c.fixedTags.size(); ++i) {
            NSMenuItem* item = menu->itemAtIndex(NSInteger(i));
            EXPECT_EQ(item->isSeparatorItem(), c.fixedTags[i] == 0) << i;
            if (c.fixedTags[i]) {
                EXPECT_EQ(item->tag(), c.fixedTags[i]) << i;
                ++fixedNonSeparators;
            }
        }
        for (size_t i = 0; i < languages.size(); ++i) {
            NSMenuItem* item = menu->itemAtIndex(NSInteger(c.fixedTags.size() + i));
            EXPECT_EQ(U(item->title()), languages[i].first);
            EXPECT_EQ(item->tag(), NSInteger(languages[i].second));
            // The represented object is a string of four characters. A missing one fails as well,
            // because U turns it into "(nil)", which has five.
            EXPECT_EQ(U(dynamic_cast<NSString*>(item->representedObject())).size(), 4u);
        }
        // For option 1, for example, this is the two items 'Auto' and 'null' plus one for each
        // language; the two separators add nothing.
        EXPECT_EQ(size_t(setUp), fixedNonSeparators + languages.size());
    }
}

// Acts as the menu's delegate and as the target of its items, and notes which reference an action
// delivered. The pointer is not retained; the object belongs to the references array, which is
// alive for the whole test.
struct Chosen : NSObject {
    NSObject* reference = nullptr;
};

TEST_F(LanguageMenus, ColorSchemesJoinAMenuAfterASeparatorAndSendTheirReference) {
    NSArray* references = NSArray::arrayWithObjects(
        NSDictionary::dictionaryWithObjectsAndKeys(S("Dusk"), S("name"), S("/x/Dusk.xqColorScheme"), S("path")),
        NSDictionary::dictionaryWithObjectsAndKeys(S("Noon"), S("name"), S("/x/Noon.xqColorScheme"), S("path")));
    Chosen* chosen = static_cast<Chosen*>((new Chosen)->autorelease());
    NSMenu* menu = static_cast<NSMenu*>((new NSMenu(S("Schemes")))->autorelease());
    // The items take their target from the menu's delegate, so it has to be set before any schemes
    // are added.
    menu->setDelegate(chosen);
    AddColorSchemesToMenu(references, menu, nullptr);
    ASSERT_EQ(menu->numberOfItems(), 2);  // no separator in an empty menu
    EXPECT_EQ(menu->itemAtIndex(0)->action(), nullptr);
    // The second call finds two items there, so it adds a separator first: 2 + 1 + 2 makes 5, with
    // the separator at index 2, Dusk at 3 and Noon at 4.
    AddColorSchemesToMenu(references, menu, [](NSObject* target, NSObject* sender) {
        static_cast<Chosen*>(target)->reference = static_cast<NSMenuItem*>(sender)->representedObject();
    });
    ASSERT_EQ(menu->numberOfItems(), 5);
    EXPECT_TRUE(menu->itemAtIndex(2)->isSeparatorItem());
    EXPECT_EQ(U(menu->itemAtIndex(4)->title()), "Noon");
    EXPECT_EQ(menu->itemAtIndex(4)->target(), chosen);
    menu->performActionForItemAtIndex(4);
    // Compares pointers: the item carries the very dictionary from the array, not an equal one.
    EXPECT_EQ(chosen->reference, references->objectAtIndex(1));
}

TEST_F(LanguageMenus, ColorTablesListNamedRunsAndLeaveAliasesOut) {
    // A preference naming another key is no colour of its own.
    NSUserDefaults::standardUserDefaults()->setObject(S("==com.orvane.xqlm.Lmn1.zebra"),
                                                      RunKindColorKey(S("com.orvane.xqlm.Lmn1.borrowed")));
    // Gives one group for a language, holding its name and its runs. The map may hold other
    // languages, so the loop picks out this one by its display name.
    NSArray* groups = XQLanguageMap::sharedLanguageMap()->languageColorsForLoadedModules();
    NSDictionary* ours = nullptr;
    for (NSUInteger i = 0; i < groups->count(); ++i) {
        auto* group = static_cast<NSDictionary*>(groups->objectAtIndex(i));
        if (U(static_cast<NSString*>(group->objectForKey(S("languageName")))) == "Menu Language")
            ours = group;
    }
    ASSERT_NE(ours, nullptr);
    auto* runs = static_cast<NSArray*>(ours->objectForKey(S("languageRuns")));
    // Joins the names in the order found, so that one comparison checks both which runs are listed
    // and how they are sorted.
    std::string listed;
    for (NSUInteger i = 0; i < runs->count(); ++i) {
        auto* entry = static_cast<NSDictionary*>(runs->objectAtIndex(i));
        listed += U(static_cast<NSString*>(entry->objectForKey(S("displayName")))) + ";";
        // The table holds colour objects, not their texts. The cast gives null for a missing entry
        // as well as for one of another type, so both would fail.
        EXPECT_NE(dynamic_cast<NSColor*>(entry->objectForKey(S("runColor"))), nullptr);
    }
    EXPECT_EQ(listed, "Apple words;Zebra words;");  // by display name; the alias and the aliased left out

    // With false the defaults come back as the texts from the property list, "#FF0000" for zebra.
    // The alias has no entry here, just as it has none in the colour table.
    NSDictionary* plain = XQLanguageMap::sharedLanguageMap()->defaultColorPrefsForLoadedModules(false);
    NSString* zebraKey = RunKindColorKey(S("com.orvane.xqlm.Lmn1.zebra"));
    EXPECT_EQ(U(static_cast<NSString*>(plain->objectForKey(zebraKey))), "#FF0000");
    EXPECT_EQ(plain->objectForKey(RunKindColorKey(S("com.orvane.xqlm.Lmn1.alias"))), nullptr);
    NSSet* keys = XQLanguageMap::allColorPrefKeys();
    // The set holds both forms of a key: the plain one for all languages and the one with an
    // underscore and the language's display name after it.
    EXPECT_TRUE(keys->containsObject(zebraKey->stringByAppendingString(S("_Menu Language"))));
    EXPECT_TRUE(keys->containsObject(zebraKey));
}

// What the colour notifications carried, in order.
struct PostedColorChanges {
    // Both blocks capture this, so the object must stay where it was built and must not be gone
    // while they are registered. The destructor removes them.
    PostedColorChanges() {
        NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
        settings = center->addObserverForName(S("com.orvane.zendrel.DidChangeLanguageColorSettings"), nullptr,
                                              [this](NSNotification* posted) {
                                                  NSDictionary* info = posted->userInfo();
                                                  kinds.push_back(U(static_cast<NSString*>(info->objectForKey(S("runKind")))));
                                                  // Records whether a colour came along, since a
                                                  // removed preference is announced without one.
                                                  colored.push_back(dynamic_cast<NSColor*>(info->objectForKey(S("runColor"))) != nullptr);
                                              });
        scheme = center->addObserverForName(S("com.orvane.zendrel.DidChangeLanguageColorScheme"), nullptr,
                                            [this](NSNotification* posted) {
                                                NSDictionary* info = posted->userInfo();
                                                suffixes.push_back(U(static_cast<NSString*>(info->objectForKey(S("keySuffix")))));
                                                // True when the notification carries the settings of
                                                // a scheme, as it does when one is chosen; false
                                                // when the choice is removed.
                                                withScheme.push_back(dynamic_cast<NSDictionary*>(info->objectForKey(S("schemeSettings"))) != nullptr);
                                            });
    }
    ~PostedColorChanges() {
        NSNotificationCenter::defaultCenter()->removeObserver(settings);
        NSNotificationCenter::defaultCenter()->removeObserver(scheme);
    }
    // The tokens returned for the two observers, kept because removing a block observer takes its
    // token.
    NSObject* settings;
    NSObject* scheme;
    std::vector<std::string> kinds;
    std::vector<bool> colored;
    std::vector<std::string> suffixes;
    std::vector<bool> withScheme;
};

// Brings a colour into one text form, so that colours given as "#..." or "hsla(...)" can be
// compared as strings. The overload below takes such a text through the same formatter.
std::string RGBA(NSColor* color) { return color ? U(NSColorXQExtensions::RGBAString(color)) : "(nil)"; }
std::string RGBA(const char* text) {
    return RGBA(NSColorXQExtensions::colorWithExternalRepresentation(S(text), 256));
}

TEST_F(LanguageMenus, AChangedColourPreferenceRecoloursTheLanguagesItAppliesTo) {
    XQLanguageMap* map = XQLanguageMap::sharedLanguageMap();
    // Has to come before the first change: the module is recoloured by the map observing the
    // preference keys, and nothing in this test asks for it directly.
    map->startObservingColorPreferences();
    CPlugInLanguageModule* module = map->moduleForCode('Lmn1');
    ASSERT_NE(module, nullptr);
    NSString* zebra = S("com.orvane.xqlm.Lmn1.zebra");
    NSString* zebraKey = RunKindColorKey(zebra);
    // The map observes the colour keys and also each language's choice of scheme, whose key ends
    // in the display name.
    ASSERT_TRUE(map->observedColorKeys()->containsObject(zebraKey));
    ASSERT_TRUE(map->observedColorKeys()->containsObject(S("SelectedColorScheme_Menu Language")));
    // Made before the first change below, so the lists it gathers start with that change and can
    // be compared whole.
    PostedColorChanges posted;
    CPrefManager* prefs = CPrefManager::Shared();

    // A plain key recolours a language that has no scheme of its own ...
    prefs->SetValue(reinterpret_cast<CFStringRef>(zebraKey), S("#123456"));
    EXPECT_EQ(RGBA(module->GetColorForRunKind(zebra)), RGBA("#123456"));
    // ... and a language-suffixed one does not.
    NSString* suffixed = zebraKey->stringByAppendingString(S("_Menu Language"));
    prefs->SetValue(reinterpret_cast<CFStringRef>(suffixed), S("#654321"));
    EXPECT_EQ(RGBA(module->GetColorForRunKind(zebra)), RGBA("#123456"));

    // With a scheme of its own only the suffixed key applies.
    module->SetUsesLanguageColorScheme(true);
    prefs->SetValue(reinterpret_cast<CFStringRef>(zebraKey), S("#111111"));
    // The plain key now says #111111, but the module keeps #123456 from before it had a scheme of
    // its own.
    EXPECT_EQ(RGBA(module->GetColorForRunKind(zebra)), RGBA("#123456"));
    prefs->SetValue(reinterpret_cast<CFStringRef>(suffixed), S("#222222"));
    EXPECT_EQ(RGBA(module->GetColorForRunKind(zebra)), RGBA("#222222"));
    module->SetUsesLanguageColorScheme(false);

    // A removed colour is announced without one.
    prefs->RemovePref(reinterpret_cast<CFStringRef>(suffixed));
    // All five changes are announced, in order, including the two that left the module's colour as
    // it was. The run kind carries the language suffix when the suffixed key changed.
    const std::vector<std::string> kinds = {U(zebra), U(zebra) + "_Menu Language", U(zebra),
                                            U(zebra) + "_Menu Language", U(zebra) + "_Menu Language"};
    EXPECT_EQ(posted.kinds, kinds);
    // The first four set a colour; the fifth removed the suffixed key.
    EXPECT_EQ(posted.colored, (std::vector<bool>{true, true, true, true, false}));
    // Cleans up the plain key after the lists have been compared, so that a notification from this
    // removal can't add to them.
    prefs->RemovePref(reinterpret_cast<CFStringRef>(zebraKey));
}

TEST_F(LanguageMenus, ALanguagesOwnSchemeIsAppliedAndUndone) {
    XQLanguageMap* map = XQLanguageMap::sharedLanguageMap();
    map->startObservingColorPreferences();
    CPlugInLanguageModule* module = map->moduleForCode('Lmn1');
    ASSERT_NE(module, nullptr);
    NSString* keyword = S("com.orvane.xqlm.keyword");
    // The module follows the colours it has: here one the user chose.
    NSUserDefaults::standardUserDefaults()->setObject(S("#0A0B0C"), RunKindColorKey(keyword));
    // Taken while the language has no scheme, so this is the user's own #0A0B0C, as the check near
    // the end confirms. It is the colour that has to return once the scheme is gone.
    const std::string before = RGBA(module->GetColorForRunKind(keyword));
    PostedColorChanges posted;
    // The same kind of reference as in the scheme menus, a name with the path of a scheme file.
    // The file here is one of the schemes in the source resources.
    NSMutableDictionary* reference = NSMutableDictionary::dictionary();
    reference->setObject(S("Zendrel Dark"), S("name"));
    reference->setObject(S((std::string(QL_SOURCE_RESOURCES) + "/Color Schemes/Zendrel Dark.xqColorScheme").c_str()),
                         S("path"));
    CFStringRef key = CFSTR("SelectedColorScheme_Menu Language");
    CPrefManager::Shared()->SetValue(key, reference);
    // Setting the preference is enough to switch the module over. The test never calls
    // SetUsesLanguageColorScheme itself.
    EXPECT_TRUE(module->UsesLanguageColorScheme());
    EXPECT_EQ(RGBA(module->GetColorForRunKind(keyword)), RGBA("hsla(0.58, 0.80, 0.72, 1.00)"));

    // Removing the choice has to undo both effects: the module's flag goes off, and the keyword
    // colour falls back to the user's preference instead of keeping the scheme's.
    CPrefManager::Shared()->RemovePref(key);
    EXPECT_FALSE(module->UsesLanguageColorScheme());
    EXPECT_EQ(RGBA(module->GetColorForRunKind(keyword)), before);
    EXPECT_EQ(before, RGBA("#0A0B0C"));
    // One notification for the choice and one for its removal. The suffix includes the underscore,
    // so it can be appended to a colour key as it is.
    EXPECT_EQ(posted.suffixes, (std::vector<std::string>{"_Menu Language", "_Menu Language"}));
    EXPECT_EQ(posted.withScheme, (std::vector<bool>{true, false}));
}

TEST_F(LanguageMenus, ChangedSuffixOverridesAreSeenAtOnce) {
    XQLanguageMap* map = XQLanguageMap::sharedLanguageMap();
    map->startObservingColorPreferences();
    // Builds a list with a single override that gives the suffix .mnlq to one language. The
    // languageName entry is itself a dictionary holding the code. SetValue replaces the whole
    // list, so a second call leaves nothing of the first.
    auto overrideTo = [](const char* code) {
        NSMutableDictionary* language = NSMutableDictionary::dictionary();
        language->setObject(S(code), S("languageCode"));
        NSMutableDictionary* entry = NSMutableDictionary::dictionary();
        entry->setObject(S(".mnlq"), S("fileExtension"));
        entry->setObject(language, S("languageName"));
        NSMutableArray* overrides = NSMutableArray::array();
        overrides->addObject(entry);
        CPrefManager::Shared()->SetValue(CFSTR("XQSuffixMapOverrides"), overrides);
    };
    overrideTo("Lmn1");
    // The file name is looked up straight after the preference is set, with no call to reload the
    // map in between, so the observer must already have brought the new list in.
    EXPECT_EQ(map->languageCodeForFileName(S("a.mnlq")), OSType('Lmn1'));
    overrideTo("null");
    // The code "null" takes the suffix away from the language. What the name maps to now is left
    // open; it just must not be 'Lmn1' any more.
    EXPECT_NE(map->languageCodeForFileName(S("a.mnlq")), OSType('Lmn1'));
    // The map is shared with later tests, so the override is removed again while the map still
    // observes the preference.
    CPrefManager::Shared()->RemovePref(CFSTR("XQSuffixMapOverrides"));
}

}  // namespace
