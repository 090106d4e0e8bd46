// The stored preferences: NSUserDefaults and CFPreferences over one property
// list file per application, registered defaults, typed reads, damaged files
// and atomic replacement.

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFPreferences.h"
#include "CoreFoundation/CFPropertyList.h"
#include "CoreFoundation/NSException.h"
#include "Foundation/NSNotification.h"
#include "Foundation/NSUserDefaults.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {
using testsupport::ReadFile;
using testsupport::WriteFile;

// The result is autoreleased by Cocoa convention, so callers do not release it.
NSString* S(const char* text) { return NSString::stringWithUTF8String(text); }

// The bytes of a property list in the binary form.
std::string BinaryPlist(CFPropertyListRef list) {
    CFDataRef data = CFPropertyListCreateData(nullptr, list, kCFPropertyListBinaryFormat_v1_0, 0, nullptr);
    // The bytes are copied before the release, because the view points into the data object.
    std::string bytes(data->view());
    CFRelease(data);
    return bytes;
}

// The dictionary a file holds (autoreleased), or nil.
NSDictionary* DictionaryInFile(const fs::path& path) {
    return NSDictionary::dictionaryWithContentsOfFile(S(path.c_str()));
}

// Each test gets its own preferences folder and a fresh standard defaults.
class UserDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fFolder = testsupport::MakeTemporaryFolder("prefs");
        // The variable must be set before the reset, so that the defaults created next look in
        // this test's folder. The folder starts out empty.
        setenv("QUILLET_CONFIG_DIR", fFolder.c_str(), 1);
        NSUserDefaults::resetStandardUserDefaults();
        // Preferences are stored under the main bundle's identifier; this only works out the path
        // and creates no file.
        fFile = fFolder / (CFStringGetUTF8(CFBundleGetIdentifier(CFBundleGetMainBundle())) + ".plist");
    }
    void TearDown() override {
        // Dropping the defaults here keeps this test's values out of whatever runs next in the
        // process.
        NSUserDefaults::resetStandardUserDefaults();
        unsetenv("QUILLET_CONFIG_DIR");
    }
    // Forgets everything in memory; the next use reads the file again.
    void Relaunch() { NSUserDefaults::resetStandardUserDefaults(); }
    // Looked up on each call and not kept in a variable, because Relaunch discards the current
    // standard defaults.
    NSUserDefaults* Defaults() { return NSUserDefaults::standardUserDefaults(); }

    fs::path fFolder;
    fs::path fFile;
};

TEST_F(UserDefaultsTest, StoredValuesLiveInTheApplicationsFileAndSurviveARelaunch) {
    Defaults()->setObject(S("Grüße"), S("Greeting"));
    Defaults()->setInteger(42, S("Answer"));
    Defaults()->setObject(NSArray::arrayWithObjects(S("a"), S("b")), S("List"));
    ASSERT_TRUE(Defaults()->synchronize());

    EXPECT_EQ(fFile.parent_path(), fFolder);
    struct stat info;
    ASSERT_EQ(stat(fFile.c_str(), &info), 0);
    // A newly made preferences file is readable and writable by its owner and by nobody else.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // These eight characters open a binary property list.
    EXPECT_EQ(ReadFile(fFile).substr(0, 8), "bplist00");

    // Without this step the reads below could be answered from memory and would say nothing about
    // the file.
    Relaunch();
    EXPECT_TRUE(Defaults()->stringForKey(S("Greeting"))->isEqualToString(S("Grüße")));
    EXPECT_EQ(Defaults()->integerForKey(S("Answer")), 42);
    EXPECT_EQ(Defaults()->arrayForKey(S("List"))->count(), 2u);

    // Both interfaces share one store, so a value set through NSUserDefaults is visible here. The
    // copy is owned and released below.
    CFTypeRef value = CFPreferencesCopyAppValue(CFSTR("Answer"), kCFPreferencesCurrentApplication);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(static_cast<const NSNumber*>(value)->intValue(), 42);
    CFRelease(value);
}

TEST_F(UserDefaultsTest, RegisteredDefaultsAreMergedBelowStoredValuesAndNeverWritten) {
    NSMutableDictionary* factory = NSMutableDictionary::dictionary();
    factory->setObject(NSNumber::numberWithBool(true), S("Feature"));
    factory->setObject(S("factory"), S("Name"));
    Defaults()->registerDefaults(factory);
    // The second registration is merged into the first: it replaces Name and leaves Feature in
    // place.
    NSDictionary* more = NSDictionary::dictionaryWithObject(S("later"), S("Name"));
    Defaults()->registerDefaults(more);

    EXPECT_TRUE(Defaults()->boolForKey(S("Feature")));
    EXPECT_TRUE(Defaults()->stringForKey(S("Name"))->isEqualToString(S("later")));
    // A stored value hides the registered one, and removing it uncovers the registered one again:
    // Name reads "later", then "mine", then "later".
    Defaults()->setObject(S("mine"), S("Name"));
    EXPECT_TRUE(Defaults()->stringForKey(S("Name"))->isEqualToString(S("mine")));
    Defaults()->removeObjectForKey(S("Name"));
    EXPECT_TRUE(Defaults()->stringForKey(S("Name"))->isEqualToString(S("later")));

    // CFPreferences sees only what is stored.
    EXPECT_EQ(CFPreferencesCopyAppValue(CFSTR("Feature"), kCFPreferencesCurrentApplication), nullptr);
    Defaults()->setObject(S("x"), S("Stored"));
    ASSERT_TRUE(Defaults()->synchronize());
    NSDictionary* written = DictionaryInFile(fFile);
    ASSERT_NE(written, nullptr);
    // Only Stored is in the file. Name was removed, and registered values are not saved.
    EXPECT_EQ(written->count(), 1u);

    Relaunch();
    // Registered defaults last only as long as the process, so an application has to register them
    // at each launch.
    EXPECT_FALSE(Defaults()->boolForKey(S("Feature")));
}

TEST_F(UserDefaultsTest, TypedReadsConvertWhatTheyCanAndFallBackOtherwise) {
    Defaults()->setObject(S("17"), S("TextNumber"));
    Defaults()->setObject(S("YES"), S("TextYes"));
    Defaults()->setObject(NSNumber::numberWithDouble(2.5), S("Real"));
    Defaults()->setObject(NSArray::array(), S("Array"));
    Defaults()->setObject(NSData::dataWithBytes("ab", 2), S("Data"));
    Defaults()->setObject(NSNumber::numberWithInt(7), S("Number"));

    // One key with the answer expected from each typed read; hasString tells whether stringForKey
    // gives anything.
    struct Row {
        const char* key;
        NSInteger integer;
        double real;
        bool boolean;
        bool hasString;
    };
    // Text is parsed, so "17" reads as 17, while "YES" is true as a bool but 0 as a number. The
    // real 2.5 loses its fraction as an integer. Arrays, data and missing keys fall back to 0,
    // false and no string.
    const Row rows[] = {
        {"TextNumber", 17, 17.0, true, true}, {"TextYes", 0, 0.0, true, true}, {"Real", 2, 2.5, true, true},
        {"Array", 0, 0.0, false, false},      {"Data", 0, 0.0, false, false},  {"Number", 7, 7.0, true, true},
        {"Missing", 0, 0.0, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(Defaults()->integerForKey(S(row.key)), row.integer);
        EXPECT_DOUBLE_EQ(Defaults()->doubleForKey(S(row.key)), row.real);
        EXPECT_EQ(Defaults()->boolForKey(S(row.key)), row.boolean);
        EXPECT_EQ(Defaults()->stringForKey(S(row.key)) != nullptr, row.hasString);
    }
    EXPECT_TRUE(Defaults()->stringForKey(S("Number"))->isEqualToString(S("7")));
    EXPECT_NE(Defaults()->arrayForKey(S("Array")), nullptr);
    // The getters for containers and data do not convert: a value of another kind reads as null.
    EXPECT_EQ(Defaults()->arrayForKey(S("Data")), nullptr);
    EXPECT_NE(Defaults()->dataForKey(S("Data")), nullptr);
    EXPECT_EQ(Defaults()->dictionaryForKey(S("Array")), nullptr);

    // Each value is paired with the expected answer and with whether it was understood. "FALSE"
    // and "maybe" both answer false, but only "FALSE" is valid.
    const std::pair<NSObject*, std::pair<bool, bool>> booleans[] = {
        {S("yes"), {true, true}},  {S("FALSE"), {false, true}}, {NSNumber::numberWithInt(3), {true, true}},
        {S("maybe"), {false, false}}, {NSArray::array(), {false, false}},
    };
    for (auto [value, expected] : booleans) {
        CFPreferencesSetAppValue(CFSTR("Flag"), value, kCFPreferencesCurrentApplication);
        // Starts as true, so the rows that expect false show that the call really writes it.
        Boolean valid = true;
        EXPECT_EQ(bool(CFPreferencesGetAppBooleanValue(CFSTR("Flag"), kCFPreferencesCurrentApplication, &valid)),
                  expected.first);
        EXPECT_EQ(bool(valid), expected.second);
    }
}

TEST_F(UserDefaultsTest, StoredValuesAreCopiesAndValuesThatAreNotPropertyListsAreRefused) {
    NSMutableArray* list = NSMutableArray::arrayWithObjects(S("one"));
    Defaults()->setObject(list, S("List"));
    // The array is changed after it was stored; the count of 1 below shows that the store holds
    // its own copy.
    list->addObject(S("two"));
    EXPECT_EQ(Defaults()->arrayForKey(S("List"))->count(), 1u);

    // Any object that is not a string, number, data, date, array or dictionary would do here.
    NSObject* notAPropertyList = NSNotificationCenter::defaultCenter();
    // The two interfaces refuse differently: setObject throws, while CFPreferencesSetAppValue
    // ignores the value, and neither stores anything.
    EXPECT_THROW(Defaults()->setObject(notAPropertyList, S("Bad")), NSException*);
    CFPreferencesSetAppValue(CFSTR("Bad"), notAPropertyList, kCFPreferencesCurrentApplication);
    EXPECT_EQ(Defaults()->objectForKey(S("Bad")), nullptr);

    // A null value removes.
    CFPreferencesSetAppValue(CFSTR("List"), nullptr, kCFPreferencesCurrentApplication);
    EXPECT_EQ(Defaults()->objectForKey(S("List")), nullptr);
}

TEST_F(UserDefaultsTest, IdentifiersThatAreNotPlainFileNamesNameNoDomain) {
    // An identifier becomes a file name in the preferences folder, so one with a slash could reach
    // outside it, as "../escape" would. Such names, the empty one and the two dot names get no
    // domain: setting is ignored, reading gives null and synchronising fails.
    for (const char* name : {"", ".", "..", "../escape", "a/b"}) {
        SCOPED_TRACE(name);
        CFStringRef identifier = CFStringCreateWithUTF8(name);
        CFPreferencesSetAppValue(CFSTR("Key"), CFSTR("value"), identifier);
        EXPECT_EQ(CFPreferencesCopyAppValue(CFSTR("Key"), identifier), nullptr);
        EXPECT_FALSE(CFPreferencesAppSynchronize(identifier));
        EXPECT_EQ(Defaults()->persistentDomainForName(identifier), nullptr);
        CFRelease(identifier);
    }
    // Checked after every refused name has also been synchronised, so not even a temporary file
    // may be left.
    EXPECT_TRUE(fs::is_empty(fFolder));
    EXPECT_FALSE(fs::exists(fFolder.parent_path() / "escape.plist"));

    // Another application's domain is its own file.
    CFPreferencesSetAppValue(CFSTR("Key"), CFSTR("value"), CFSTR("org.example.other"));
    ASSERT_TRUE(CFPreferencesAppSynchronize(CFSTR("org.example.other")));
    EXPECT_TRUE(fs::exists(fFolder / "org.example.other.plist"));
    EXPECT_EQ(Defaults()->persistentDomainForName(S("org.example.other"))->count(), 1u);
    // The standard defaults search the application's own domain, not that of another one.
    EXPECT_EQ(Defaults()->objectForKey(S("Key")), nullptr);
}

TEST_F(UserDefaultsTest, AWriteReplacesTheFileAtomicallyAndLeavesNothingBehind) {
    Defaults()->setObject(S("first"), S("Value"));
    ASSERT_TRUE(Defaults()->synchronize());
    struct stat before;
    ASSERT_EQ(stat(fFile.c_str(), &before), 0);

    Defaults()->setObject(S("second"), S("Value"));
    ASSERT_TRUE(Defaults()->synchronize());
    struct stat after;
    ASSERT_EQ(stat(fFile.c_str(), &after), 0);
    // A new file was renamed over the old one; it was not rewritten in place.
    EXPECT_NE(before.st_ino, after.st_ino);
    std::vector<fs::path> entries(fs::directory_iterator(fFolder), {});
    // A single entry means that the temporary file used for the write is gone.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0], fFile);

    // Nothing pending: nothing is written.
    ASSERT_TRUE(Defaults()->synchronize());
    struct stat again;
    ASSERT_EQ(stat(fFile.c_str(), &again), 0);
    // The same inode shows that no replacement was made, since each write brings in a new file.
    EXPECT_EQ(again.st_ino, after.st_ino);
}

TEST_F(UserDefaultsTest, AFolderThatCannotBeMadeKeepsTheChangesPending) {
    // The preferences folder would lie inside a plain file.
    fs::path blocker = fFolder / "blocker";
    WriteFile(blocker, "a file, not a folder");
    // The folder is now to be created beneath a plain file, which fails whatever rights the user
    // has.
    setenv("QUILLET_CONFIG_DIR", (blocker / "prefs").c_str(), 1);
    // Makes the defaults start again with the changed folder.
    Relaunch();
    Defaults()->setObject(S("kept"), S("Value"));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Defaults()->synchronize());
    // The failure is told to the user on the error stream as well as by the return value.
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot be saved"), std::string::npos);
    // A failed save leaves the value readable in memory.
    EXPECT_TRUE(Defaults()->stringForKey(S("Value"))->isEqualToString(S("kept")));

    // With the obstacle gone, the next synchronize creates the missing folders and writes the
    // change it had kept, without the value being set again.
    fs::remove(blocker);
    EXPECT_TRUE(Defaults()->synchronize());
    std::string identifier = CFStringGetUTF8(CFBundleGetIdentifier(CFBundleGetMainBundle()));
    // The file lies in the folder set by this test, so fFile does not apply here.
    NSDictionary* written = DictionaryInFile(blocker / "prefs" / (identifier + ".plist"));
    ASSERT_NE(written, nullptr);
    EXPECT_TRUE(S("kept")->isEqual(written->objectForKey(S("Value"))));
}

TEST_F(UserDefaultsTest, ADamagedFileGivesDefaultsAndIsKeptAsideBeforeTheNextWrite) {
    NSMutableDictionary* users = NSMutableDictionary::dictionary();
    users->setObject(S("precious"), S("UserKey"));
    const std::string good = BinaryPlist(users);
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The four kinds of damage are a valid list cut in half, plain text, a valid list whose top
    // level is an array and not a dictionary, and a file with no bytes.
    const Case cases[] = {
        {"truncated", good.substr(0, good.size() / 2)},
        {"not a property list", "this is not a property list"},
        {"an array", BinaryPlist(NSArray::arrayWithObjects(S("UserKey")))},
        {"empty", ""},
    };
    for (const Case& damaged : cases) {
        SCOPED_TRACE(damaged.name);
        // The folder is emptied for each row; a ".damaged" file left by the previous one would
        // push this row's copy to another name.
        fs::remove_all(fFolder);
        fs::create_directories(fFolder);
        WriteFile(fFile, damaged.bytes);
        Relaunch();

        // The file is read on first use after the relaunch, so the warning appears during this
        // lookup.
        testing::internal::CaptureStderr();
        EXPECT_EQ(Defaults()->objectForKey(S("UserKey")), nullptr);
        std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("cannot be used"), std::string::npos) << log;

        // Reading alone changes nothing on disk.
        EXPECT_TRUE(Defaults()->synchronize());
        // Synchronising without a pending change must leave even a damaged file byte for byte as
        // it was.
        EXPECT_EQ(ReadFile(fFile), damaged.bytes);

        Defaults()->setObject(S("new"), S("NewKey"));
        testing::internal::CaptureStderr();
        ASSERT_TRUE(Defaults()->synchronize());
        testing::internal::GetCapturedStderr();
        fs::path aside = fFile.string() + ".damaged";
        ASSERT_TRUE(fs::exists(aside));
        // The damaged bytes are moved aside unchanged before the new file takes their place, so a
        // user can still recover them.
        EXPECT_EQ(ReadFile(aside), damaged.bytes);
        NSDictionary* written = DictionaryInFile(fFile);
        ASSERT_NE(written, nullptr);
        // The new file starts from nothing: it holds NewKey and no remains of the old contents.
        EXPECT_EQ(written->count(), 1u);

        // A second damage does not overwrite the first one kept aside.
        WriteFile(fFile, "garbage again");
        Relaunch();
        testing::internal::CaptureStderr();
        Defaults()->setObject(S("newer"), S("NewKey"));
        ASSERT_TRUE(Defaults()->synchronize());
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(ReadFile(aside), damaged.bytes);
        // The name ".damaged" is already taken, so the second copy gets a number and both are
        // kept.
        EXPECT_EQ(ReadFile(fFile.string() + ".damaged-2"), "garbage again");
    }
}

// A file its owner cannot read (or write) is replaced by one that is private
// and usable; any other mode is kept.
TEST_F(UserDefaultsTest, AReplacementKeepsTheOldModeOnlyWhenItLetsTheOwnerReadAndWrite) {
    NSMutableDictionary* users = NSMutableDictionary::dictionary();
    users->setObject(S("precious"), S("UserKey"));
    const std::string good = BinaryPlist(users);
    struct Case {
        mode_t old;
        mode_t replaced;
    };
    // The old mode is kept only if both owner bits, read and write, are set: 0640 stays 0640. With
    // either one missing the result is plain 0600, and rights of others are dropped too, as 0044
    // shows.
    const Case cases[] = {{0644, 0644}, {0640, 0640}, {0600, 0600}, {0700, 0700},
                          {0400, 0600}, {0200, 0600}, {0000, 0600}, {0044, 0600}};
    for (const Case& c : cases) {
        // The trace prints the mode in decimal, so 0644 appears as 420.
        SCOPED_TRACE(std::to_string(c.old));
        fs::remove_all(fFolder);
        fs::create_directories(fFolder);
        WriteFile(fFile, good);
        ASSERT_EQ(chmod(fFile.c_str(), c.old), 0);
        Relaunch();
        // Some rows make the old file unreadable, which may cause warnings; they are captured to
        // keep the test's output quiet.
        testing::internal::CaptureStderr();
        Defaults()->setObject(S("new"), S("NewKey"));
        EXPECT_TRUE(Defaults()->synchronize());
        testing::internal::GetCapturedStderr();
        struct stat info;
        ASSERT_EQ(stat(fFile.c_str(), &info), 0);
        // The mask takes in the set-id and sticky bits too, so none of them may appear.
        EXPECT_EQ(info.st_mode & 07777, c.replaced);
        // What was written is there at the next launch.
        Relaunch();
        NSString* stored = Defaults()->stringForKey(S("NewKey"));
        ASSERT_NE(stored, nullptr);
        EXPECT_TRUE(stored->isEqualToString(S("new")));
    }
}

TEST_F(UserDefaultsTest, AMissingFileIsAFreshStartWithoutWarning) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(Defaults()->objectForKey(S("Anything")), nullptr);
    EXPECT_TRUE(Defaults()->synchronize());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // With nothing to store, synchronising succeeds without creating a file.
    EXPECT_FALSE(fs::exists(fFile));
    // The application's own domain is an empty dictionary when it has no file, whereas a refused
    // identifier gives null.
    EXPECT_EQ(Defaults()->persistentDomainForName(CFBundleGetIdentifier(CFBundleGetMainBundle()))->count(), 0u);
}

TEST_F(UserDefaultsTest, SynchronisingKeepsTheKeysAnotherProcessWrote) {
    Defaults()->setObject(S("ours"), S("Ours"));
    Defaults()->setObject(S("old"), S("Shared"));
    ASSERT_TRUE(Defaults()->synchronize());

    // Another process rewrites the file: a key of its own and a change to a shared one.
    NSMutableDictionary* theirs = NSMutableDictionary::dictionaryWithDictionary(DictionaryInFile(fFile));
    theirs->setObject(S("theirs"), S("Theirs"));
    theirs->setObject(S("changed elsewhere"), S("Shared"));
    // The other process is imitated by writing a second file and renaming it over the first, so
    // the file is never seen half written.
    WriteFile(fFile.string() + ".tmp", BinaryPlist(theirs));
    fs::rename(fFile.string() + ".tmp", fFile);

    // Only Ours has changed here since the last synchronize, so only that key overrides the file.
    // Shared was set before it and is no longer pending, which lets the other process's value win.
    Defaults()->setObject(S("ours again"), S("Ours"));
    ASSERT_TRUE(Defaults()->synchronize());
    NSDictionary* merged = DictionaryInFile(fFile);
    ASSERT_NE(merged, nullptr);
    EXPECT_TRUE(S("ours again")->isEqual(merged->objectForKey(S("Ours"))));
    EXPECT_TRUE(S("theirs")->isEqual(merged->objectForKey(S("Theirs"))));
    EXPECT_TRUE(S("changed elsewhere")->isEqual(merged->objectForKey(S("Shared"))));
    // The merge works in both directions: the foreign key is now readable in memory without a
    // relaunch.
    EXPECT_TRUE(Defaults()->stringForKey(S("Theirs"))->isEqualToString(S("theirs")));
}

TEST_F(UserDefaultsTest, ChangesPostTheDidChangeNotification) {
    std::atomic<int> posts{0};
    // No particular sender is asked for; the handler itself checks that the standard defaults
    // posted the note. It refers to the local counter, so it must be removed before the test
    // returns.
    NSObject* token = NSNotificationCenter::defaultCenter()->addObserverForName(
        NSUserDefaultsDidChangeNotification, nullptr, [&](NSNotification* note) {
            EXPECT_EQ(note->object(), NSUserDefaults::standardUserDefaults());
            ++posts;
        });
    Defaults()->setObject(S("a"), S("Key"));
    // The count is right immediately after the call, so the note is delivered before setObject
    // returns.
    EXPECT_EQ(posts, 1);
    Defaults()->setObject(S("a"), S("Key"));  // the same value is no change
    EXPECT_EQ(posts, 1);
    // A change made through CFPreferences is announced in the same way.
    CFPreferencesSetAppValue(CFSTR("Key"), CFSTR("b"), kCFPreferencesCurrentApplication);
    EXPECT_EQ(posts, 2);
    Defaults()->removeObjectForKey(S("Key"));
    EXPECT_EQ(posts, 3);
    NSNotificationCenter::defaultCenter()->removeObserver(token);
}

TEST_F(UserDefaultsTest, ThreadsMayWriteAtOnce) {
    constexpr int kThreads = 8;
    constexpr int kKeysEach = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            // Autorelease pools belong to a thread, so each worker needs one for the strings it
            // makes.
            NSAutoreleasePool pool;
            for (int i = 0; i < kKeysEach; ++i) {
                NSString* key = NSString::stringWithFormat(NSSTR("Key-%d-%d"), t, i);
                // Each of the 400 keys gets its own number, as i stays below 1000: thread 3 stores
                // 3007 under Key-3-7. A lost or mixed-up write therefore shows in the value.
                NSUserDefaults::standardUserDefaults()->setInteger(t * 1000 + i, key);
                // Each thread saves five times, at i = 0, 10, 20, 30 and 40, while others are
                // still writing, so saves overlap with changes and with other saves.
                if (i % 10 == 0)
                    NSUserDefaults::standardUserDefaults()->synchronize();
            }
        });
    for (auto& thread : threads)
        thread.join();
    // Saves whatever was set after the threads' own last calls; the relaunch then makes the checks
    // read the file.
    ASSERT_TRUE(Defaults()->synchronize());
    Relaunch();
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kKeysEach; ++i)
            ASSERT_EQ(Defaults()->integerForKey(NSString::stringWithFormat(NSSTR("Key-%d-%d"), t, i)), t * 1000 + i);
}

TEST_F(UserDefaultsTest, ALinkedPreferencesFileStaysWhereItIs) {
    // The real file lies in a folder of its own, outside the preferences folder, and only a link
    // leads to it.
    fs::path elsewhere = testsupport::MakeTemporaryFolder("dotfiles") / "prefs.plist";
    WriteFile(elsewhere, BinaryPlist(NSDictionary::dictionaryWithObject(S("v"), S("Linked"))));
    fs::create_symlink(elsewhere, fFile);
    Relaunch();
    EXPECT_TRUE(Defaults()->stringForKey(S("Linked"))->isEqualToString(S("v")));
    Defaults()->setObject(S("w"), S("Added"));
    ASSERT_TRUE(Defaults()->synchronize());
    // Renaming a new file over the link would have turned it into a plain file and left the target
    // stale. The link has to survive, and the target must hold both Linked and Added.
    EXPECT_TRUE(fs::is_symlink(fFile));
    EXPECT_EQ(DictionaryInFile(elsewhere)->count(), 2u);
}

}  // namespace
