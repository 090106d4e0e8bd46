// The language map's registry.

#include "CoreFoundation/CFNumber.h"
#include "languages/XQLanguageMap.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds small property lists and registers them in the shared language map, then looks them up by
// code and by name. The map lives as long as the process, so the registration test uses a code of
// its own, compares counts with an earlier count and unloads its language at the end. Its steps
// build on one another and must keep their order.
NSString* S(const char* text) { return NSString::stringWithUTF8String(text); }

NSDictionary* LanguagePlist(const char* code, const char* name) {
    // A null code leaves the key out altogether, which is a different case from an empty code.
    NSMutableDictionary* plist = NSMutableDictionary::dictionary();
    if (code)
        plist->setObject(S(code), S("XQLMLanguageCode"));
    plist->setObject(S(name), S("XQLMLanguageDisplayName"));
    return plist;
}

TEST(LanguageMapTest, CodesAreOneToFourMacRomanCharactersPaddedWithSpaces) {
    struct Row {
        const char* code;
        OSType expected;
    };
    for (const Row& row : {Row{"C", 'C   '}, Row{"Ruby", 'Ruby'}, Row{"ABCDE", 0}, Row{"", 0}, Row{nullptr, 0}})
        EXPECT_EQ(XQLanguageMap::LanguageCodeOfPropertyList(LanguagePlist(row.code, "x")), row.expected)
            << (row.code ? row.code : "(none)");
    // A code that is a number and not a string counts as none.
    NSMutableDictionary* numeric = NSMutableDictionary::dictionary();
    numeric->setObject(NSNumber::numberWithInt(5), S("XQLMLanguageCode"));
    EXPECT_EQ(XQLanguageMap::LanguageCodeOfPropertyList(numeric), 0u);
}

TEST(LanguageMapTest, RegistrationNamesLanguagesAndOnlyALaterModuleReplacesOne) {
    XQLanguageMap* map = XQLanguageMap::sharedLanguageMap();
    EXPECT_EQ(map, XQLanguageMap::sharedLanguageMap());
    // Capturing has to start before the refused call, since the reason for the refusal goes to
    // stderr.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(map->addLanguagePropertyList(LanguagePlist("TooLong", "Nope"), nullptr, nullptr, nullptr));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Invalid languageCode: TooLong"), std::string::npos);

    NSDate* early = NSDate::dateWithTimeIntervalSinceReferenceDate(1000);
    NSDate* late = NSDate::dateWithTimeIntervalSinceReferenceDate(2000);
    ASSERT_TRUE(map->addLanguagePropertyList(LanguagePlist("Lmt1", "First Name"), nullptr, early, nullptr));
    EXPECT_TRUE(map->languageName('Lmt1')->isEqualToString(S("First Name")));
    EXPECT_EQ(map->languageCodeForLanguageName(S("First Name")), OSType('Lmt1'));
    // The property list passed in holds just a code and a display name, so the version found here
    // was added on registration.
    EXPECT_NE(map->propertiesForLanguageCode('Lmt1')->objectForKey(kXQLMVersionString), nullptr);

    // Equal or earlier dates leave the registered one.
    EXPECT_FALSE(map->addLanguagePropertyList(LanguagePlist("Lmt1", "Same Date"), nullptr, early, nullptr));
    EXPECT_TRUE(map->languageName('Lmt1')->isEqualToString(S("First Name")));
    NSUInteger count = map->count();
    EXPECT_TRUE(map->addLanguagePropertyList(LanguagePlist("Lmt1", "Second Name"), nullptr, late, nullptr));
    EXPECT_EQ(map->count(), count);
    EXPECT_TRUE(map->languageName('Lmt1')->isEqualToString(S("Second Name")));
    // Replacing a language must also drop its old name from the lookup by name, or that name would
    // still lead to the code.
    EXPECT_EQ(map->languageCodeForLanguageName(S("First Name")), 0u);
    EXPECT_TRUE(map->modificationDateForLanguageCode('Lmt1')->isEqualToDate(late));

    map->unloadModule('Lmt1');
    EXPECT_EQ(map->languageName('Lmt1'), nullptr);
    EXPECT_EQ(map->count(), count - 1);
    EXPECT_EQ(map->languageName('null'), nullptr);
    EXPECT_EQ(map->languageCodeForLanguageName(S("No Such Language")), 0u);
}

}  // namespace
