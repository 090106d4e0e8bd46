// The preference store: construction, typed getters and their fall-backs,
// language variants, colour references, fonts, environment overrides, change
// broadcasts, the diagnostic switches, and the migrations of older preferences
// (the colour migrations the languages install are tested with the languages).

#include "foundation/BroadcastMessages.h"
#include "foundation/CListener.h"
#include "foundation/CPrefManager.h"
#include "foundation/DocumentLanguage.h"
#include "foundation/PreferenceQueries.h"

#include "Graphics/NSColor.h"
#include "Graphics/NSFont.h"
#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFPreferences.h"
#include "CoreFoundation/CFPropertyList.h"
#include "Foundation/NSUserDefaults.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using testsupport::MakeTemporaryFolder;

namespace {
using testsupport::ReadFile;

NSString* S(const char* text) { return NSString::stringWithUTF8String(text); }
NSNumber* N(long long value) { return NSNumber::numberWithLongLong(value); }

void WritePlist(const fs::path& path, CFPropertyListRef list) {
    CFDataRef data = CFPropertyListCreateData(nullptr, list, kCFPropertyListXMLFormat_v1_0, 0, nullptr);
    // view() reads the bytes that data owns, so the release has to come after the write.
    std::ofstream(path, std::ios::binary) << data->view();
    CFRelease(data);
}

NSDictionary* PlistAt(const fs::path& path) { return NSDictionary::dictionaryWithContentsOfFile(S(path.c_str())); }

std::string BundleIdentifier() { return CFStringGetUTF8(CFBundleGetIdentifier(CFBundleGetMainBundle())); }

// The names the store asks for, as the language map answers them in the
// application: only 'QlTs' has one ("Quilltest").
NSString* TestLanguageName(OSType language) { return language == 'QlTs' ? S("Quilltest") : nullptr; }

// A language with a name, for the per-language variants.
OSType TestLanguage() {
    // Installs the provider as a side effect. TearDown takes it out again, so a test that does not
    // call this sees no language names.
    CPrefManager::SetLanguageNameProvider(&TestLanguageName);
    return 'QlTs';
}

// Sets an environment variable for the scope.
class StEnvironment {
public:
    // A null value unsets the variable for the scope instead of setting it.
    StEnvironment(const char* name, const char* value) : fName(name) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Unsets the variable and does not put back a value it had before the scope.
    ~StEnvironment() { unsetenv(fName.c_str()); }

private:
    // A copy, so the destructor does not depend on how long the caller keeps its name string.
    std::string fName;
};

// Each test has its own preferences and support folders; the store is made
// on first use and destroyed afterwards.
class PrefStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A store left over goes first, then the new folders are named in the environment, and the
        // defaults are reset after that, so that what is read next comes from the new folders. The
        // store is not made here, which lets a test write a preferences file or install a hook
        // beforehand.
        CPrefManager::DisposeShared();
        fConfig = MakeTemporaryFolder("config");
        fData = MakeTemporaryFolder("data");
        setenv("QUILLET_CONFIG_DIR", fConfig.c_str(), 1);
        setenv("QUILLET_DATA_DIR", fData.c_str(), 1);
        NSUserDefaults::resetStandardUserDefaults();
        fPrefsFile = fConfig / (BundleIdentifier() + ".plist");
    }
    void TearDown() override {
        // The store is disposed of while the environment still names its folders. The hook and the
        // name provider are set on the class and not on one store, so they would carry over into
        // the next test.
        CPrefManager::DisposeShared();
        CPrefManager::SetMigrationHook(nullptr);
        CPrefManager::SetLanguageNameProvider(nullptr);
        NSUserDefaults::resetStandardUserDefaults();
        unsetenv("QUILLET_CONFIG_DIR");
        unsetenv("QUILLET_DATA_DIR");
        // One test sets this variable; clearing it here covers that test even when an assertion
        // ends it early.
        unsetenv("QUILLET_LIBRARY_DIR");
    }
    CPrefManager& Store() {
        // Makes the store on the first call and returns the same one afterwards.
        // fConstructionStatus therefore says something only after the first call; until then it is
        // its initial noErr.
        if (!CPrefManager::Shared())
            fConstructionStatus = CPrefManager::MakeShared();
        return *CPrefManager::Shared();
    }
    NSUserDefaults* Defaults() { return NSUserDefaults::standardUserDefaults(); }
    // Writes to the defaults directly, past the store's setters, so the getters can be tried on
    // forms the setters would not write and no message is sent by the store.
    void Put(const char* key, const NSObject* value) { Defaults()->setObject(value, S(key)); }

    fs::path fConfig;
    fs::path fData;
    fs::path fPrefsFile;
    OSErr fConstructionStatus = noErr;
};

// ---------------------------------------------------------------------------
// Construction

// Counts the runs of the installed migration hook and what it found then.
struct MigrationRecorder {
    // Static because the hook is a plain function with no object of its own. The count lasts from
    // test to test, so a test sets it to zero before it installs the hook.
    static inline int runs = 0;
    static inline bool keyMapsApplied = false;
    static void Migrate(CPrefManager&) {
        ++runs;
        // Reads the mark at the moment of the call; looking after construction could not tell
        // which of the two came first.
        keyMapsApplied = NSUserDefaults::standardUserDefaults()->boolForKey(S("CopiedPreferencesToNewKeys_v1"));
    }
};

TEST_F(PrefStoreTest, ConstructionFindsTheDataFolderAndRunsTheMigrations) {
    MigrationRecorder::runs = 0;
    // Has to come before Store(), because the hook is run while the store is being made.
    CPrefManager::SetMigrationHook(&MigrationRecorder::Migrate);
    CPrefManager& store = Store();
    EXPECT_EQ(fConstructionStatus, noErr);
    ASSERT_NE(store.GetDataFolderURL(), nullptr);
    ASSERT_NE(store.GetDataFolderRef(), nullptr);
    EXPECT_EQ(fs::path(CFStringGetUTF8(store.GetDataFolderURL()->path())), fData / "Quillet");
    EXPECT_TRUE(fs::is_directory(fData / "Quillet"));
    // The migrations ran and marked themselves; the installed hook ran once, after the key maps.
    EXPECT_TRUE(Defaults()->boolForKey(S("CopiedPreferencesToNewKeys_v1")));
    EXPECT_EQ(MigrationRecorder::runs, 1);
    EXPECT_TRUE(MigrationRecorder::keyMapsApplied);
    // The store registers no defaults of its own: the application does.
    EXPECT_FALSE(store.HasPref(CFSTR("LogExceptions")));
}

TEST_F(PrefStoreTest, ALegacyDataFolderInThePreferencesFolderIsTakenWhenThereIsNoNewOne) {
    fs::path legacy = fConfig / (BundleIdentifier() + ".PreferenceData");
    // The new data folder is still empty when the store is made, so the old location is the one
    // that exists and is taken.
    fs::create_directories(legacy);
    EXPECT_EQ(fs::path(CFStringGetUTF8(Store().GetDataFolderURL()->path())), legacy);
}

TEST_F(PrefStoreTest, AFailedDataFolderIsReportedAndTheStoreIsKept) {
    fs::path blocker = fData / "blocker";
    std::ofstream(blocker) << "a file";
    // The path leads through a plain file, so no folder can be created below it, whatever the
    // permissions are.
    setenv("QUILLET_LIBRARY_DIR", (blocker / "Library").c_str(), 1);
    MigrationRecorder::runs = 0;
    CPrefManager::SetMigrationHook(&MigrationRecorder::Migrate);
    CPrefManager& store = Store();
    EXPECT_NE(fConstructionStatus, noErr);
    // MakeShared reports the error but leaves the store in place, so Shared() still answers with
    // it, just without a data folder.
    EXPECT_EQ(CPrefManager::Shared(), &store);
    EXPECT_EQ(store.GetDataFolderURL(), nullptr);
    // The later migrations did not run.
    EXPECT_FALSE(store.HasPref(CFSTR("CopiedPreferencesToNewKeys_v1")));
    EXPECT_EQ(MigrationRecorder::runs, 0);
}

TEST_F(PrefStoreTest, ADamagedPreferencesFileDoesNotStopTheStoreAndIsKeptAside) {
    fs::create_directories(fConfig);
    std::ofstream(fPrefsFile, std::ios::binary) << "bplist00 cut short";
    // Captured to keep the expected complaints out of the test output; their text is not checked.
    testing::internal::CaptureStderr();
    CPrefManager& store = Store();
    EXPECT_EQ(fConstructionStatus, noErr);
    store.SetBoolean(CFSTR("AfterDamage"), true);
    EXPECT_TRUE(store.Synchronize());
    testing::internal::GetCapturedStderr();
    // The damaged bytes are kept unchanged beside the new file, which holds the value set
    // afterwards.
    EXPECT_EQ(ReadFile(fPrefsFile.string() + ".damaged"), "bplist00 cut short");
    NSDictionary* written = PlistAt(fPrefsFile);
    ASSERT_NE(written, nullptr);
    EXPECT_TRUE(kCFBooleanTrue->isEqual(written->objectForKey(S("AfterDamage"))));
}

// ---------------------------------------------------------------------------
// Typed getters

TEST_F(PrefStoreTest, NumbersAndCodesFollowTheirFallBackRules) {
    CPrefManager& store = Store();
    Put("Big", N(40000));
    Put("Small", N(-12));
    Put("Minus", N(-1));
    Put("Digits", S("1234"));
    Put("Code", S("TEXT"));
    Put("Mixed", S("12a"));
    Put("Empty", S(""));
    Put("Real", NSNumber::numberWithDouble(-2.5));
    Put("RealText", S("-2.5"));
    Put("Huge", NSNumber::numberWithDouble(1e300));
    Put("Three", S("abc"));
    Put("Number", N(1234));
    Put("List", NSArray::array());
    Put("Fraction", NSNumber::numberWithDouble(3.5));

    // 40000 is above 32767, the largest SInt16. The answer is 0 and not the wrapped value 40000 -
    // 65536 = -25536.
    EXPECT_EQ(store.GetShort(CFSTR("Big")), 0);
    EXPECT_EQ(store.GetShort(CFSTR("Small")), -12);
    struct UIntRow {
        CFStringRef key;
        UInt32 expected;
    };
    // Digits are read as a number before a code is tried: "1234" has four characters but gives
    // 1234, while "TEXT" gives its code. "12a" is neither, and it reads as 0 like -1, 3.5, the
    // empty text, the array and the missing key.
    for (auto [key, expected] : {UIntRow{CFSTR("Minus"), 0}, UIntRow{CFSTR("Digits"), 1234},
                                 UIntRow{CFSTR("Code"), 0x54455854}, UIntRow{CFSTR("Mixed"), 0},
                                 UIntRow{CFSTR("Empty"), 0}, UIntRow{CFSTR("Big"), 40000},
                                 UIntRow{CFSTR("Fraction"), 0}, UIntRow{CFSTR("List"), 0},
                                 UIntRow{CFSTR("Missing"), 0}})
        EXPECT_EQ(store.GetUInt32(key), expected) << CFStringGetUTF8(key);
    EXPECT_FLOAT_EQ(store.GetFloat(CFSTR("Real")), -2.5f);
    EXPECT_FLOAT_EQ(store.GetFloat(CFSTR("RealText")), -2.5f);
    // 1e300 is far beyond the largest float, about 3.4e38, and reads as 0 rather than infinity.
    EXPECT_EQ(store.GetFloat(CFSTR("Huge")), 0.0f);
    EXPECT_EQ(store.GetFloat(CFSTR("List")), 0.0f);
    EXPECT_EQ(store.GetOSType(CFSTR("Missing")), OSType('?' << 24 | '?' << 16 | '?' << 8 | '?'));
    EXPECT_EQ(store.GetOSType(CFSTR("List")), OSType('?' << 24 | '?' << 16 | '?' << 8 | '?'));
    EXPECT_EQ(store.GetOSType(CFSTR("Three")), 0u);
    // The number is turned into its decimal digits and these four characters form the code, so
    // 1234 becomes '1234' and not the code with the value 1234.
    EXPECT_EQ(store.GetOSType(CFSTR("Number")), OSType('1234'));

    // Setters store the forms the getters read back.
    store.SetShort(CFSTR("S"), -300);
    // The largest value also shows the stored sign: kept as -1 it would read back as 0, as the
    // "Minus" row does.
    store.SetUInt32(CFSTR("U"), 0xFFFFFFFF);
    store.SetFloat(CFSTR("F"), 0.25f);
    store.SetOSType(CFSTR("O"), 'Qlt!');
    EXPECT_EQ(store.GetShort(CFSTR("S")), -300);
    EXPECT_EQ(store.GetUInt32(CFSTR("U")), 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(store.GetFloat(CFSTR("F")), 0.25f);
    EXPECT_EQ(store.GetOSType(CFSTR("O")), OSType('Qlt!'));
    EXPECT_TRUE(S("Qlt!")->isEqual(Defaults()->objectForKey(S("O"))));
}

TEST_F(PrefStoreTest, StringsCollectionsAndRectanglesReportWhyTheyAreMissing) {
    CPrefManager& store = Store();
    Put("Dict", NSDictionary::dictionaryWithObject(S("v"), S("k")));
    Put("Text", S("hello"));
    Put("Number", N(7));
    Put("List", NSArray::arrayWithObjects(S("a")));
    Put("Rect", S("rect(1,2,3,4)"));
    Put("ThreeRect", S("rect(1,2,3)"));

    struct Row {
        const char* key;
        const char* text;
        OSErr err;
    };
    // A number is turned into text, so 7 gives "7". A dictionary is present but cannot become
    // text, and its status 13602 differs from the 13601 of a missing key.
    for (const Row& row : {Row{"Text", "hello", noErr}, Row{"Number", "7", noErr}, Row{"Dict", nullptr, 13602},
                           Row{"Missing", nullptr, 13601}}) {
        OSErr err = -1;
        CFStringRef text = store.CopyString(S(row.key), &err);
        EXPECT_EQ(err, row.err) << row.key;
        EXPECT_EQ(text != nullptr, row.text != nullptr) << row.key;
        if (text) {
            EXPECT_EQ(CFStringGetUTF8(text), row.text);
            CFRelease(text);
        }
    }
    OSStatus status = -1;
    // For an array, a value of the wrong type gets the same status as a missing key, unlike the
    // text getter above.
    EXPECT_EQ(store.CopyArray(CFSTR("Text"), &status), nullptr);
    EXPECT_EQ(status, 13601);
    CFArrayRef list = store.CopyArray(CFSTR("List"), &status);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(status, noErr);
    EXPECT_FALSE(list->isMutable());
    CFRelease(list);
    OSErr err = -1;
    CFMutableDictionaryRef dictionary = store.CopyMutableDictionary(CFSTR("Dict"), &err);
    ASSERT_NE(dictionary, nullptr);
    dictionary->setObject(S("w"), S("k2"));  // a copy: the stored one is unchanged
    CFRelease(dictionary);
    // Still one entry, so the key added to the copy did not reach the stored dictionary.
    EXPECT_EQ(Defaults()->dictionaryForKey(S("Dict"))->count(), 1u);
    EXPECT_EQ(store.CopyData(CFSTR("Dict"), &err), nullptr);
    EXPECT_EQ(err, 13601);

    QDRect rect{9, 9, 9, 9};
    EXPECT_EQ(store.GetRect(CFSTR("Rect"), &rect), noErr);
    // The first number of the text is the top and the fourth is the right edge.
    EXPECT_EQ(rect.top, 1);
    EXPECT_EQ(rect.right, 4);
    // Three numbers do not make a rectangle, yet the status is noErr and the fields are set to
    // zero. Joined with |, the four fields give 0 only if each of them is 0.
    EXPECT_EQ(store.GetRect(CFSTR("ThreeRect"), &rect), noErr);
    EXPECT_EQ(rect.top | rect.left | rect.bottom | rect.right, 0);
    EXPECT_EQ(store.GetRect(CFSTR("Missing"), &rect), 13601);
    QDRect stored{-5, 10, 300, 400};
    store.SetRect(CFSTR("Saved"), &stored);
    EXPECT_TRUE(S("rect(-5,10,300,400)")->isEqual(Defaults()->objectForKey(S("Saved"))));

    // A null string is stored as an empty text; the key stays in the defaults.
    store.SetString(CFSTR("Cleared"), nullptr);
    EXPECT_TRUE(S("")->isEqual(Defaults()->objectForKey(S("Cleared"))));
}

TEST_F(PrefStoreTest, ExtraSpaceReadsCodesAndNumbers) {
    CPrefManager& store = Store();
    EXPECT_EQ(store.GetExtraSpaceInTextViews(), 0);
    const std::pair<NSObject*, SInt32> rows[] = {
        {S("EShp"), 2}, {S("ESfp"), 3}, {S("ESxx"), 1}, {N(5), 5}, {NSArray::array(), 0}};
    for (auto [value, expected] : rows) {
        // Each row replaces the value of the one before. Two of the codes have numbers of their
        // own, 2 and 3, the other text counts as 1, a number is taken as it is, and an array reads
        // as 0, just as a missing value does.
        Put("ExtraSpaceInTextViews", value);
        EXPECT_EQ(store.GetExtraSpaceInTextViews(), expected);
    }
}

// ---------------------------------------------------------------------------
// Languages

TEST_F(PrefStoreTest, LanguageKeysNameTheLanguageOrFallBackToThePlainKey) {
    OSType language = TestLanguage();
    struct Row {
        OSType language;
        const char* expected;
    };
    // A named language gives the key, an underscore and the name. The null language, the code
    // 'Zzzz', for which the provider has no name, and 0 give the plain key. The result is owned by
    // the caller in both cases, so it is released either way.
    for (const Row& row : {Row{language, "TabWidth_Quilltest"}, Row{kNullLanguage, "TabWidth"},
                           Row{'Zzzz', "TabWidth"}, Row{0, "TabWidth"}}) {
        CFStringRef key = CPrefManager::CopyKeyForLanguage(row.language, CFSTR("TabWidth"));
        EXPECT_EQ(CFStringGetUTF8(key), row.expected);
        CFRelease(key);
    }
    EXPECT_EQ(CPrefManager::CopyKeyForLanguage(language, nullptr), nullptr);

    CPrefManager& store = Store();
    EXPECT_FALSE(store.HasPrefForLanguage(kNullLanguage, CFSTR("TabWidth")));
    Put("TabWidth", N(4));
    // Asks for the language's own key only, although the getter on the next line falls back to the
    // plain one.
    EXPECT_FALSE(store.HasPrefForLanguage(language, CFSTR("TabWidth")));
    EXPECT_EQ(store.GetShortForLanguage(language, CFSTR("TabWidth")), 4);
    store.SetValueForLanguage(language, CFSTR("TabWidth"), N(8));
    EXPECT_TRUE(store.HasPrefForLanguage(language, CFSTR("TabWidth")));
    EXPECT_EQ(store.GetShortForLanguage(language, CFSTR("TabWidth")), 8);
    EXPECT_EQ(store.GetShortForLanguage(kNullLanguage, CFSTR("TabWidth")), 4);
    store.SetValueForLanguage(language, CFSTR("TabWidth"), N(40000));
    // The language's value does not fit a short, so it is passed over and the plain 4 is used, not
    // 0.
    EXPECT_EQ(store.GetShortForLanguage(language, CFSTR("TabWidth")), 4);

    store.SetUInt32ForLanguage(language, CFSTR("Code"), 77);
    EXPECT_EQ(store.GetUInt32ForLanguage(language, CFSTR("Code")), 77u);
    // Writing for a language leaves the plain key alone, which here does not exist and reads as 0.
    EXPECT_EQ(store.GetUInt32ForLanguage(kNullLanguage, CFSTR("Code")), 0u);
    store.SetOSTypeForLanguage(language, CFSTR("Kind"), 'Lang');
    Put("Kind", S("Plan"));
    EXPECT_EQ(store.GetOSTypeForLanguage(language, CFSTR("Kind")), OSType('Lang'));
    // A null document has no language, so the plain value answers and not the one stored for the
    // language.
    EXPECT_EQ(store.GetOSTypeForDocument(nullptr, CFSTR("Kind")), OSType('Plan'));

    Put("Name", S("plain"));
    EXPECT_EQ(CFStringGetUTF8(store.GetStringForLanguage(language, CFSTR("Name"))), "plain");
    store.SetValueForLanguage(language, CFSTR("Name"), S("special"));
    EXPECT_EQ(CFStringGetUTF8(store.GetStringForLanguage(language, CFSTR("Name"))), "special");
    store.SetValueForLanguage(language, CFSTR("List"), NSArray::arrayWithObjects(S("x")));
    OSStatus status;
    CFArrayRef list = store.CopyArrayForLanguage(language, CFSTR("List"), &status);
    ASSERT_NE(list, nullptr);
    CFRelease(list);
    EXPECT_EQ(store.CopyArrayForLanguage(kNullLanguage, CFSTR("List"), &status), nullptr);
    EXPECT_EQ(status, 13601);
    // Only the language's key is removed, so the plain value shows again.
    EXPECT_EQ(store.RemovePrefForLanguage(language, CFSTR("Name")), noErr);
    EXPECT_EQ(CFStringGetUTF8(store.GetStringForLanguage(language, CFSTR("Name"))), "plain");
}

TEST_F(PrefStoreTest, WithoutANameProviderALanguageReadsAndWritesThePlainKey) {
    CFStringRef key = CPrefManager::CopyKeyForLanguage('QlTs', CFSTR("TabWidth"));
    EXPECT_EQ(CFStringGetUTF8(key), "TabWidth");
    CFRelease(key);
    CPrefManager& store = Store();
    store.SetValueForLanguage('QlTs', CFSTR("TabWidth"), N(8));
    // Without a name the write lands in the plain key, so it would change the value for other
    // languages that rely on it too.
    EXPECT_EQ(Defaults()->integerForKey(S("TabWidth")), 8);
    EXPECT_EQ(store.GetShortForLanguage('QlTs', CFSTR("TabWidth")), 8);
    EXPECT_FALSE(store.HasPrefForLanguage('QlTs', CFSTR("Missing")));
}

// A document's language comes from the documents layer; a null document has none.
OSType TestDocumentLanguage(const CDocument*) { return 'QlTs'; }

TEST_F(PrefStoreTest, DocumentsReadTheirLanguagesValues) {
    TestLanguage();
    CPrefManager& store = Store();
    store.SetValueForLanguage('QlTs', CFSTR("Wrap"), kCFBooleanTrue);
    // TestDocumentLanguage ignores its argument, so a non-null address is enough. It does not
    // point to a document and must not be read through.
    auto* someDocument = reinterpret_cast<const CDocument*>(&store);
    // No resolver is installed yet, so the document has no language and the plain key, which is
    // not stored, reads as false.
    EXPECT_FALSE(store.GetBooleanForDocument(someDocument, CFSTR("Wrap")));
    SetDocumentLanguageResolver(&TestDocumentLanguage);
    EXPECT_TRUE(store.GetBooleanForDocument(someDocument, CFSTR("Wrap")));
    EXPECT_FALSE(store.GetBooleanForDocument(nullptr, CFSTR("Wrap")));
    // TearDown does not reset the resolver, so the test has to do it, or later tests would see
    // 'QlTs' for their documents.
    SetDocumentLanguageResolver(nullptr);
}

// ---------------------------------------------------------------------------
// Environment overrides

TEST_F(PrefStoreTest, TheEnvironmentOverridesBooleansWithEveryValueItCanHave) {
    CPrefManager& store = Store();
    struct Row {
        const char* value;
        bool stored;
        bool expected;
    };
    // The stored value is the opposite of the expected one in each row, so a right answer can only
    // come from the environment. A variable that is set but empty counts as on.
    const Row rows[] = {{"yes", false, true}, {"True", false, true}, {"1", false, true}, {"", false, true},
                        {"0", true, false},   {"no", true, false},   {"false", true, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        store.SetBoolean(CFSTR("QLTestSwitch"), row.stored);
        StEnvironment environment("QLTestSwitch", row.value);
        testing::internal::CaptureStderr();
        EXPECT_EQ(store.GetBoolean(CFSTR("QLTestSwitch")), row.expected);
        // The default is turned round as well, so it cannot supply the right answer by chance.
        EXPECT_EQ(store.GetBooleanWithDefault(CFSTR("QLTestSwitch"), !row.expected), row.expected);
        testing::internal::GetCapturedStderr();
    }
    // The last row's variable ended with its scope, so the stored value decides again.
    store.SetBoolean(CFSTR("QLTestSwitch"), true);
    EXPECT_TRUE(store.GetBoolean(CFSTR("QLTestSwitch")));
    EXPECT_TRUE(store.GetBooleanWithDefault(CFSTR("QLTestMissing"), true));

    // A key longer than 255 bytes never reads the environment.
    std::string longKey(300, 'K');
    // The variable does exist and is on, so a false answer shows that it was not looked at.
    StEnvironment longVariable(longKey.c_str(), "1");
    CFStringRef key = CFStringCreateWithUTF8(longKey);
    EXPECT_FALSE(store.GetBoolean(key));
    CFRelease(key);
}

TEST_F(PrefStoreTest, EachOverriddenKeyIsLoggedOnce) {
    CPrefManager& store = Store();
    StEnvironment environment("QLTestLoggedOnce", "1");
    testing::internal::CaptureStderr();
    store.GetBoolean(CFSTR("QLTestLoggedOnce"));
    store.GetBoolean(CFSTR("QLTestLoggedOnce"));
    store.GetBooleanWithDefault(CFSTR("QLTestLoggedOnce"), false);
    std::string log = testing::internal::GetCapturedStderr();
    // The second search starts one character after the first hit, so a further mention anywhere in
    // the log fails the test. The three reads go through both boolean getters, which therefore
    // have to share the record of what was logged.
    size_t first = log.find("QLTestLoggedOnce");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(log.find("QLTestLoggedOnce", first + 1), std::string::npos) << log;
}

TEST_F(PrefStoreTest, LanguageValuesWinOverTheEnvironmentOnlyWhenStored) {
    OSType language = TestLanguage();
    CPrefManager& store = Store();
    StEnvironment environment("QLTestLanguageSwitch", "yes");
    testing::internal::CaptureStderr();
    // The language has no value of its own yet, so the plain key is read, and that one is
    // overridden by the environment. Once false is stored for the language, it wins.
    EXPECT_TRUE(store.GetBooleanForLanguage(language, CFSTR("QLTestLanguageSwitch")));
    store.SetBooleanForLanguage(language, CFSTR("QLTestLanguageSwitch"), false);
    EXPECT_FALSE(store.GetBooleanForLanguage(language, CFSTR("QLTestLanguageSwitch")));
    // Without a language the plain key, with its override, decides.
    store.SetBoolean(CFSTR("QLTestLanguageSwitch"), false);
    EXPECT_TRUE(store.GetBooleanForLanguage(kNullLanguage, CFSTR("QLTestLanguageSwitch")));
    testing::internal::GetCapturedStderr();
}

TEST_F(PrefStoreTest, DiagnosticSwitchesAreOffBeforeTheStoreAndReadItAfter) {
    // The switch is on from the start, so the false answer before the store exists shows that the
    // environment is not consulted until then.
    StEnvironment environment("BacktraceNILObjectRef", "1");
    ASSERT_EQ(CPrefManager::Shared(), nullptr);
    EXPECT_FALSE(PreferenceStoreExists());
    EXPECT_FALSE(GetDiagnosticPreference(CFSTR("BacktraceNILObjectRef")));
    Store();
    EXPECT_TRUE(PreferenceStoreExists());
    testing::internal::CaptureStderr();
    EXPECT_TRUE(GetDiagnosticPreference(CFSTR("BacktraceNILObjectRef")));
    testing::internal::GetCapturedStderr();
    unsetenv("BacktraceNILObjectRef");
    // The answer changes as soon as the variable is gone, so the earlier true was not kept.
    EXPECT_FALSE(GetDiagnosticPreference(CFSTR("BacktraceNILObjectRef")));
    Store().SetBoolean(CFSTR("BacktraceNILObjectRef"), true);
    EXPECT_TRUE(GetDiagnosticPreference(CFSTR("BacktraceNILObjectRef")));
    Store().RemovePref(CFSTR("BacktraceNILObjectRef"));
}

// ---------------------------------------------------------------------------
// Colours and fonts

TEST_F(PrefStoreTest, ColourReferencesAreFollowedOneLevel) {
    CPrefManager& store = Store();
    // A text beginning with "==" names another key whose colour is to be used. B holds green at
    // 65535, the full 16-bit value, which reads as 1.0.
    Put("A", S("==B"));
    Put("B", S("rgb(0,65535,0)"));
    Put("Self", S("==Self"));
    NSColor* color = store.GetColor(CFSTR("A"));
    ASSERT_NE(color, nullptr);
    EXPECT_FLOAT_EQ(color->greenComponent(), 1.0f);
    EXPECT_FLOAT_EQ(color->redComponent(), 0.0f);

    // A now needs two steps, to B and on to C. Only one is followed, so A has no colour, while B,
    // one step away from C, still gives red.
    Put("B", S("==C"));
    Put("C", S("#FF0000"));
    EXPECT_EQ(store.GetColor(CFSTR("A")), nullptr);
    // A key that refers to itself has to end with null instead of going round for ever.
    EXPECT_EQ(store.GetColor(CFSTR("Self")), nullptr);
    ASSERT_NE(store.GetColor(CFSTR("B")), nullptr);  // the flag was cleared again
    EXPECT_FLOAT_EQ(store.GetColor(CFSTR("B"))->redComponent(), 1.0f);
    EXPECT_EQ(store.GetColor(CFSTR("Missing")), nullptr);

    OSType language = TestLanguage();
    Put("Comment", S("#00FF00"));
    // Nothing is stored for the language yet, so the plain green is used; the blue stored next
    // takes its place.
    EXPECT_FLOAT_EQ(store.GetColorForLanguage(language, CFSTR("Comment"))->greenComponent(), 1.0f);
    store.SetValueForLanguage(language, CFSTR("Comment"), S("#0000FF"));
    EXPECT_FLOAT_EQ(store.GetColorForLanguage(language, CFSTR("Comment"))->blueComponent(), 1.0f);
}

TEST_F(PrefStoreTest, StoredFontsAreUsedWhenTheyExistAndTheFallBackOtherwise) {
    CPrefManager& store = Store();
    // The two fonts differ in size, so a result shows whether it is the stored font or the
    // fall-back.
    NSFont* fallback = NSFont::userFixedPitchFontOfSize(10);
    NSFont* installed = NSFont::userFixedPitchFontOfSize(13);
    OSType language = TestLanguage();
    EXPECT_EQ(store.GetFontForLanguage(language, CFSTR("XQEditorFont"), fallback), fallback);

    store.SetValueForLanguage(language, CFSTR("XQEditorFont"), installed->fontDescriptor()->archivedDictionary());
    NSFont* font = store.GetFontForLanguage(language, CFSTR("XQEditorFont"), fallback);
    EXPECT_TRUE(font->isEqual(installed));
    // The font was stored for the language alone, so the plain key still has none.
    EXPECT_EQ(store.GetFontForLanguage(kNullLanguage, CFSTR("XQEditorFont"), fallback), fallback);

    // A valid record with nothing but the family changed, so what fails is the search for the font
    // and not the reading of the record.
    NSMutableDictionary* missing = NSMutableDictionary::dictionaryWithDictionary(
        installed->fontDescriptor()->archivedDictionary());
    missing->setObject(S("No Such Family 98765"), S("family"));
    store.SetValue(CFSTR("XQEditorFont"), missing);
    EXPECT_EQ(store.GetFontForLanguage(kNullLanguage, CFSTR("XQEditorFont"), fallback), fallback);
    store.SetValue(CFSTR("XQEditorFont"), S("not a font"));
    EXPECT_EQ(store.GetFontForLanguage(kNullLanguage, CFSTR("XQEditorFont"), fallback), fallback);
}

TEST_F(PrefStoreTest, TheDisplayFontDefaultsToAFixedPitchFontAndTabWidthsAreAtLeastOne) {
    CPrefManager& store = Store();
    OSType language = TestLanguage();
    SInt16 width = 0;
    testing::internal::CaptureStderr();
    NSFont* font = store.GetTextDisplayFont(kNullLanguage, &width);
    std::string log = testing::internal::GetCapturedStderr();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->pointSize(), 12);
    EXPECT_EQ(width, 1);  // nothing stored reads as 0
    EXPECT_NE(log.find("found a zero or negative tab width"), std::string::npos) << log;

    Put("EditorDefaultTabWidth", N(4));
    EXPECT_NE(store.GetTextDisplayFont(language, &width), nullptr);
    EXPECT_EQ(width, 4);
    // Zero fits a short, so unlike 40000 in the language test it does not lead back to the plain
    // 4. It is raised to 1 and logged.
    store.SetValueForLanguage(language, CFSTR("EditorDefaultTabWidth"), N(0));
    testing::internal::CaptureStderr();
    store.GetTextDisplayFont(language, &width);
    log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(width, 1);
    EXPECT_NE(log.find("Returning 1 space per tab."), std::string::npos) << log;
    // The width may be left out by passing null, and the same font object comes back.
    EXPECT_EQ(store.GetTextDisplayFont(language, nullptr), font);
}

// ---------------------------------------------------------------------------
// Broadcasts

// Records the store's messages.
class PrefRecorder : public CListener {
public:
    struct Heard {
        std::string message;
        std::string key;
        bool hasParam;
        bool hasValue;
    };
    void ListenToMessage(CFStringRef message, TObject*, void* param) override {
        auto* change = static_cast<PrefChangeParam*>(param);
        // The parameter is null for a change made on another thread, so it is tested before the
        // key is read. The texts are copied, so the records do not depend on how long the
        // parameter lives.
        heard.push_back({CFStringGetUTF8(message), change ? CFStringGetUTF8(change->key) : std::string(),
                         change != nullptr, change && change->value});
    }
    std::vector<Heard> heard;
};

TEST_F(PrefStoreTest, SettersAndRemovalsBroadcastTheKeyAndValue) {
    CPrefManager& store = Store();
    PrefRecorder recorder;
    store.AddListener(&recorder);

    // A null string is stored as an empty text, so this counts as a change with a value, unlike
    // the null passed to SetValue below.
    store.SetString(CFSTR("Name"), nullptr);
    store.SetBoolean(CFSTR("Flag"), true);
    store.RemovePref(CFSTR("Flag"));
    CPrefManager::BroadcastPrefChange(CFSTR("Bound"), CFSTR("value"));
    // With a null value the message becomes PrefRemoved.
    CPrefManager::BroadcastPrefChange(CFSTR("Bound"), nullptr);
    store.SetValue(CFSTR("Nothing"), nullptr);

    // Six calls but five messages: SetValue with null sends none.
    ASSERT_EQ(recorder.heard.size(), 5u);
    const std::pair<const char*, const char*> expected[] = {{"PrefChanged", "Name"},
                                                            {"PrefChanged", "Flag"},
                                                            {"PrefRemoved", "Flag"},
                                                            {"PrefChanged", "Bound"},
                                                            {"PrefRemoved", "Bound"}};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(recorder.heard[i].message, expected[i].first);
        EXPECT_EQ(recorder.heard[i].key, expected[i].second);
        EXPECT_EQ(recorder.heard[i].hasValue, recorder.heard[i].message == "PrefChanged");
    }
    store.RemoveListener(&recorder);
}

TEST_F(PrefStoreTest, AChangeMadeOnAnotherThreadIsHeardOnTheMainThreadWithoutItsParameter) {
    CPrefManager& store = Store();
    PrefRecorder recorder;
    store.AddListener(&recorder);
    std::thread([&store] {
        // A new thread has no autorelease pool of its own, so it needs one for objects
        // autoreleased during the call.
        NSAutoreleasePool pool;
        store.SetBoolean(CFSTR("FromThread"), true);
    }).join();
    // After the join the value is already stored, but the message still waits for the main loop,
    // which the next line runs.
    EXPECT_TRUE(Defaults()->boolForKey(S("FromThread")));
    ASSERT_TRUE(testsupport::RunMainLoopUntil([&] { return !recorder.heard.empty(); }));
    EXPECT_EQ(recorder.heard[0].message, "PrefChanged");
    EXPECT_FALSE(recorder.heard[0].hasParam);
    store.RemoveListener(&recorder);
}

TEST_F(PrefStoreTest, ValuesThatAreNotPropertyListsAreRefusedWithoutABroadcast) {
    CPrefManager& store = Store();
    PrefRecorder recorder;
    store.AddListener(&recorder);
    testing::internal::CaptureStderr();
    // A defaults object is no property list type. The refusal comes before storing and before the
    // broadcast, so listeners never hear of a value that is not there.
    EXPECT_EQ(store.SetObject(CFSTR("Bad"), NSUserDefaults::standardUserDefaults()), paramErr);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(recorder.heard.empty());
    EXPECT_FALSE(store.HasPref(CFSTR("Bad")));
    store.RemoveListener(&recorder);
}

// ---------------------------------------------------------------------------
// Files

TEST_F(PrefStoreTest, FileLocationsAreStoredAsLocatorsAndResolved) {
    CPrefManager& store = Store();
    fs::path file = MakeTemporaryFolder("located") / "script.txt";
    std::ofstream(file) << "x";
    NSURL* url = NSURL::fileURLWithPath(S(file.c_str()));
    EXPECT_EQ(store.SetFileURL(CFSTR("Location"), url), noErr);
    NSDictionary* record = Defaults()->dictionaryForKey(S("Location"));
    ASSERT_NE(record, nullptr);
    // The location is kept as a dictionary marked with its type and not as a plain path.
    EXPECT_TRUE(S("_CFileLocator")->isEqual(record->objectForKey(S("TypeID"))));
    NSURL* back = store.GetFileURL(CFSTR("Location"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(CFStringGetUTF8(back->path()), file.string());
    FSRef ref;
    EXPECT_EQ(store.GetFSRef(CFSTR("Location"), &ref), noErr);

    fs::remove(file);
    // The record is still stored but leads to no file, so it is answered like a missing one, with
    // the status 13601.
    EXPECT_EQ(store.GetFileURL(CFSTR("Location")), nullptr);
    EXPECT_EQ(store.GetFSRef(CFSTR("Location"), &ref), 13601);
    Put("Alias", NSData::dataWithBytes("alis", 4));
    EXPECT_EQ(store.GetFileURL(CFSTR("Alias")), nullptr);
    EXPECT_EQ(store.GetScriptEditorURL(), nullptr);
}

// ---------------------------------------------------------------------------
// Migrations

TEST_F(PrefStoreTest, TheFirstLaunchSelectsTheFactoryColourScheme) {
    // The preferences folder is new and has no file in it, which makes this a first launch.
    CPrefManager& store = Store();
    NSDictionary* scheme = Defaults()->dictionaryForKey(S("SelectedColorScheme"));
    ASSERT_NE(scheme, nullptr);
    EXPECT_TRUE(S("Zendrel Light")->isEqual(scheme->objectForKey(S("name"))));
    // The cast gives null for a missing value and for one that is not a string, so the next check
    // covers both.
    auto* path = dynamic_cast<NSString*>(scheme->objectForKey(S("path")));
    ASSERT_NE(path, nullptr);
    EXPECT_TRUE(fs::exists(CFStringGetUTF8(path)));
    (void)store;
}

TEST_F(PrefStoreTest, ALaterLaunchKeepsTheUsersChoice) {
    fs::create_directories(fConfig);
    // Written before the store is made: the file that is already there is what makes this a later
    // launch, and no colour scheme is chosen for it.
    WritePlist(fPrefsFile, NSDictionary::dictionaryWithObject(S("Mine"), S("SomeKey")));
    Store();
    EXPECT_EQ(Defaults()->objectForKey(S("SelectedColorScheme")), nullptr);
    EXPECT_TRUE(S("Mine")->isEqual(Defaults()->objectForKey(S("SomeKey"))));
}

class KeyMapTest : public PrefStoreTest {
protected:
    void SetUp() override {
        // The base has to go first, since it names the folders that the store and the defaults
        // use.
        PrefStoreTest::SetUp();
        fMaps = MakeTemporaryFolder("keymaps");
    }
    void WriteMap(const char* version, NSDictionary* map) {
        // The version in the file name returns in the mark: a map for "v7" is recorded under
        // CopiedPreferencesToNewKeys_v7.
        WritePlist(fMaps / (std::string("PreferenceKeysMap_") + version + ".plist"), map);
    }
    void Apply() { Store().ApplyPreferenceKeyMapsInFolder(NSURL::fileURLWithPath(S(fMaps.c_str()), true)); }
    fs::path fMaps;
};

TEST_F(KeyMapTest, MapsCopyOldValuesToNewKeysOnceWithTheirNewForms) {
    // Made first, so the migrations that run during construction are over before the old keys are
    // stored.
    Store();
    NSMutableDictionary* map = NSMutableDictionary::dictionary();
    const char* const mapped[][3] = {
        // old key, new key, old value
        {"Old:LineBreaks", "NewLineBreaks", "CR  "}, {"Old:Wrap", "NewWrap", "SWIh"},
        {"Old:Print", "NewPrint", "asmo"},           {"Old:Plain", "NewPlain", "text"},
        {"Old:Color", "NewColor", "rgb(65535,0,0)"},
    };
    for (const auto& row : mapped) {
        // A map leads from the old key to the new one, so the new name is the value and the old
        // name is the key.
        map->setObject(S(row[1]), S(row[0]));
        Put(row[0], S(row[2]));
    }
    map->setObject(S("OptionYenBehavior"), S("Old:Yen"));
    map->setObject(S("TextCompletionTrigger"), S("Old:Trigger"));
    map->setObject(S("HomeAndEndKeys"), S("Old:HomeEnd"));
    map->setObject(S("NewMissing"), S("Old:Missing"));
    // Yen and trigger both hold true but end as 2 and 1, so the conversion depends on the key and
    // not on the value alone.
    Put("Old:Yen", kCFBooleanTrue);
    Put("Old:Trigger", kCFBooleanTrue);
    Put("Old:HomeEnd", kCFBooleanFalse);
    WriteMap("v7", map);

    Apply();
    NSUserDefaults* d = Defaults();
    // Codes the migration knows turn into numbers: "CR  " into 2, "SWIh" into 3 and "asmo" into 1.
    // "text" is not among them and is copied as it is.
    EXPECT_EQ(d->integerForKey(S("NewLineBreaks")), 2);
    EXPECT_EQ(d->integerForKey(S("NewWrap")), 3);
    EXPECT_EQ(d->integerForKey(S("NewPrint")), 1);
    EXPECT_TRUE(S("text")->isEqual(d->objectForKey(S("NewPlain"))));
    EXPECT_TRUE(S("hsla(0.00, 1.00, 1.00, 1.00)")->isEqual(d->objectForKey(S("NewColor"))));
    EXPECT_EQ(d->integerForKey(S("OptionYenBehavior")), 2);
    EXPECT_EQ(d->integerForKey(S("TextCompletionTrigger")), 1);
    EXPECT_EQ(d->integerForKey(S("HomeAndEndKeys")), 1);
    // An old key without a value does not create the new one.
    EXPECT_EQ(d->objectForKey(S("NewMissing")), nullptr);
    EXPECT_TRUE(d->boolForKey(S("CopiedPreferencesToNewKeys_v7")));
    EXPECT_TRUE(S("CR  ")->isEqual(d->objectForKey(S("Old:LineBreaks"))));  // old keys stay

    Put("Old:Plain", S("changed"));
    // The mark for v7 is set by now, so the second run leaves the new key alone, even though the
    // old value has changed.
    Apply();
    EXPECT_TRUE(S("text")->isEqual(d->objectForKey(S("NewPlain"))));
}

TEST_F(KeyMapTest, AMapThatCannotBeReadIsNotMarkedAndAppliesOnceItCanBe) {
    Store();
    Put("Old:Key", S("value"));
    std::ofstream(fMaps / "PreferenceKeysMap_v8.plist") << "<?xml version=\"1.0\"?><plist><dict><key>Old:K";
    testing::internal::CaptureStderr();
    Apply();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot be read"), std::string::npos);
    // Leaving out the mark is what lets a later run try this version again.
    EXPECT_FALSE(Store().HasPref(CFSTR("CopiedPreferencesToNewKeys_v8")));

    // Replaces the broken file under the same version, so the retry finds it readable.
    WriteMap("v8", NSDictionary::dictionaryWithObject(S("New:Key"), S("Old:Key")));
    Apply();
    EXPECT_TRUE(Defaults()->boolForKey(S("CopiedPreferencesToNewKeys_v8")));
    EXPECT_TRUE(S("value")->isEqual(Defaults()->objectForKey(S("New:Key"))));
    // Items that are not key maps are passed over.
    std::ofstream(fMaps / "Unrelated.plist") << "x";
    Apply();
}

TEST_F(KeyMapTest, TheFirstVersionAlsoConvertsFontsEncodingsNavigationAndWrapModes) {
    Store();
    // The store marked the first version while it was made; without removing the mark, this map
    // would be skipped.
    Defaults()->removeObjectForKey(S("CopiedPreferencesToNewKeys_v1"));
    NSFont* font = NSFont::userFixedPitchFontOfSize(11);
    Put("Editor:DefaultFontName", font->fontName());
    Put("Editor:DefaultFontSize", N(11));
    Put("Printing:FontName", S("No Such Family 4242"));
    Put("Printing:FontSize", N(9));
    Put("Filing:ReadTextEncodingValue", N(134217984));
    Put("Editor:NavigationBar", kCFBooleanFalse);
    Put("Editor:WrapMode", S("WrCh"));
    Put("HardWrap:WrapMode", S("WrWn"));
    // The map is empty, so the new values below come from the extra conversions of v1 and not from
    // key pairs.
    WriteMap("v1", NSDictionary::dictionary());

    Apply();
    NSUserDefaults* d = Defaults();
    NSFontDescriptor* descriptor =
        NSFontDescriptor::fontDescriptorWithArchivedDictionary(d->objectForKey(S("XQEditorFont")));
    ASSERT_NE(descriptor, nullptr);
    // Size 0 takes the size from the descriptor, so the comparison covers the 11 points as well as
    // the name.
    EXPECT_TRUE(NSFont::fontWithDescriptor(descriptor, 0)->isEqual(font));
    // The printing font is not installed, so no record is written for it.
    EXPECT_EQ(d->objectForKey(S("XQPrintingFont")), nullptr);
    NSArray* fallbacks = d->arrayForKey(S("ReadTextEncodingFallbacks"));
    ASSERT_NE(fallbacks, nullptr);
    // The single stored encoding becomes a list of one, with its number unchanged.
    ASSERT_EQ(fallbacks->count(), 1u);
    EXPECT_EQ(static_cast<NSNumber*>(fallbacks->objectAtIndex(0))->integerValue(), 134217984);
    for (const char* key : {"ToolbarShowTextOptionsMenu", "NavbarShowDocumentNavigation", "NavbarShowDocumentIcon"}) {
        // One old switch feeds three new ones. Checking for the object matters, because boolForKey
        // answers false for a missing key too.
        ASSERT_NE(d->objectForKey(S(key)), nullptr) << key;
        EXPECT_FALSE(d->boolForKey(S(key))) << key;
    }
    EXPECT_EQ(d->integerForKey(S("SoftWrapStyle")), 3);
    EXPECT_EQ(d->integerForKey(S("HardWrap_WrapMode")), 2);
}

TEST_F(KeyMapTest, TheFirstVersionGivesAFreshStoreWindowsLatin1AsFallbackAndKeepsAStoredList) {
    // Reads the defaults anew at each call; a missing list gives an empty vector.
    auto fallbacks = [&] {
        std::vector<NSInteger> values;
        if (NSArray* list = Defaults()->arrayForKey(S("ReadTextEncodingFallbacks")))
            for (NSUInteger i = 0; i < list->count(); ++i)
                values.push_back(static_cast<NSNumber*>(list->objectAtIndex(i))->integerValue());
        return values;
    };
    Store();
    WriteMap("v1", NSDictionary::dictionary());
    // The list and the mark are both removed, so the run starts as it would in a fresh store.
    Defaults()->removeObjectForKey(S("ReadTextEncodingFallbacks"));
    Defaults()->removeObjectForKey(S("CopiedPreferencesToNewKeys_v1"));
    Apply();
    EXPECT_EQ(fallbacks(), std::vector<NSInteger>{0x0500});  // Windows Latin 1

    // A list the user has (Mac OS Roman alone) stays when the conversion runs again.
    Put("ReadTextEncodingFallbacks", NSArray::arrayWithObject(N(0)));
    // Only the mark is removed this time, so the conversion runs again with the user's list in
    // place.
    Defaults()->removeObjectForKey(S("CopiedPreferencesToNewKeys_v1"));
    Apply();
    // In braces the 0 is an element, so a list with one encoding is expected and not an empty one.
    EXPECT_EQ(fallbacks(), std::vector<NSInteger>{0});
}

TEST_F(PrefStoreTest, BackupSettingsAreCompletedFromTheOlderSwitch) {
    struct Row {
        const NSObject* makeBackup;
        const NSObject* keepHistorical;
        bool expectedMake;
        bool expectedKeep;
    };
    const Row rows[] = {
        {nullptr, nullptr, false, false},
        {kCFBooleanTrue, nullptr, true, true},
        {kCFBooleanFalse, nullptr, false, false},
        {kCFBooleanTrue, kCFBooleanFalse, true, false},
    };
    CPrefManager& store = Store();
    PrefRecorder recorder;
    store.AddListener(&recorder);
    for (const Row& row : rows) {
        // Setting null removes the key, so a row does not inherit what the row before it left
        // behind.
        Defaults()->setObject(row.makeBackup, S("MakeBackup"));
        Defaults()->setObject(row.keepHistorical, S("KeepHistoricalBackups"));
        recorder.heard.clear();
        // A missing MakeBackup becomes false, and a missing KeepHistoricalBackups takes the value
        // of MakeBackup: true with nothing stored gives true for both. Values that are present
        // stay, as true and false do in the last row.
        store.MigrateBackupPreferences();
        EXPECT_EQ(Defaults()->boolForKey(S("MakeBackup")), row.expectedMake);
        EXPECT_EQ(Defaults()->boolForKey(S("KeepHistoricalBackups")), row.expectedKeep);
        // A stored false and a missing key read alike as booleans, so this checks that the keys
        // were really written.
        EXPECT_TRUE(store.HasPref(CFSTR("MakeBackup")));
        EXPECT_TRUE(store.HasPref(CFSTR("KeepHistoricalBackups")));
        // One message for each value filled in: two if both are missing, one if only the second
        // is, none if both are stored. In row order that is 2, 1, 1 and 0.
        size_t expectedBroadcasts = row.makeBackup ? (row.keepHistorical ? 0 : 1) : 2;
        EXPECT_EQ(recorder.heard.size(), expectedBroadcasts);
    }
    store.RemoveListener(&recorder);
}

}  // namespace
