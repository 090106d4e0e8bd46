// The find manager: the settings record, its broadcasts, the pasteboard and
// history it keeps, and the request flags.
#include "find/CFindManager.h"

#include "CoreFoundation/CFPreferences.h"
#include "foundation/CListener.h"
#include "foundation/ObjectRef.h"
#include "foundation/StringEscaping.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Drives CFindManager through its setters and checks what it tells its listeners, exports to the
// pasteboard file and keeps as history. The recorder is such a listener: it keeps each message
// with the number of changed keys in the record passed along, so a test can look at the broadcasts
// in order after the calls. The fixture makes a folder for the pasteboard file and clears the
// history preference first, since that belongs to the application and not to one manager. The last
// test needs no manager and maps request flags to commands.
struct Recorder : CListener {
    void ListenToMessage(CFStringRef message, TObject*, void* param) override {
        const CAERecord& changes = CAERecord::Over(*static_cast<const AEDesc*>(param));
        heard.push_back({ObjectRef<CFStringRef>(message), changes.CountItems()});
    }
    struct Heard {
        ObjectRef<CFStringRef> message;
        long keys;
    };
    std::vector<Heard> heard;
};

class CFindManagerTest : public ::testing::Test {
protected:
    CFindManagerTest() {
        // mkdtemp writes the chosen name over the six X's, so the pattern has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/findmgr.XXXXXX";
        folder = mkdtemp(pattern);
        InitTextUtilCharacterSets();
        CFPreferencesSetAppValue(CFSTR("FindDialog_SearchReplaceHistory"), nullptr, kCFPreferencesCurrentApplication);
    }
    ~CFindManagerTest() override { fs::remove_all(folder); }
    std::string PasteboardPath() const { return (folder / "find-pasteboard.plist").string(); }
    fs::path folder;
};

TEST_F(CFindManagerTest, OptionChangesAreStoredBroadcastAndExported) {
    CFindManager manager{FindPasteboard(PasteboardPath())};
    EXPECT_EQ(CFindManager::Shared(), &manager);
    Recorder recorder;
    manager.AddListener(&recorder);
    ASSERT_EQ(manager.SetSearchStrings(CFSTR("needle"), nullptr, kSearchHistoryCurrentMode, true), noErr);
    // The setter answers the option's former value: false on the first call, true on the second.
    EXPECT_FALSE(manager.SetBooleanOption('Case', true));
    EXPECT_TRUE(manager.SetBooleanOption('Case', true));  // no change, no broadcast
    EXPECT_EQ(manager.SetSearchMode(kSearchModeGrep), static_cast<OSType>(kSearchModeLiteral));
    // Four calls give three messages: the strings, the first 'Case' change and the mode.
    ASSERT_EQ(recorder.heard.size(), 3u);
    EXPECT_TRUE(CFEqual(recorder.heard[0].message.Get(), kFindManagerUpdatedSearchState));
    EXPECT_TRUE(CFEqual(recorder.heard[1].message.Get(), kFindManagerChangedSearchOption));
    EXPECT_EQ(recorder.heard[1].keys, 1);
    EXPECT_TRUE(manager.CurrentParameters().caseSensitive);

    // Another process's manager starts with the exported string and case.
    CFindManager other{FindPasteboard(PasteboardPath())};
    CFStringRef search = nullptr, replacement = nullptr;
    OSType mode = 0;
    ASSERT_EQ(other.CopySearchStrings(&search, &replacement, &mode), noErr);
    EXPECT_TRUE(CFEqual(search, CFSTR("needle")));
    // The replacement was passed as null, yet the second manager gives an empty string, so both
    // results can be released below.
    EXPECT_TRUE(CFEqual(replacement, CFSTR("")));
    EXPECT_EQ(mode, static_cast<OSType>(kSearchModeLiteral));  // the mode comes from the preference
    EXPECT_TRUE(other.GetBooleanOption('Case'));
    CFRelease(search);
    CFRelease(replacement);
}

TEST_F(CFindManagerTest, AnUnknownModeIsRefusedAfterTheStrings) {
    CFindManager manager{FindPasteboard(std::string())};
    Recorder recorder;
    manager.AddListener(&recorder);
    // The strings are stored before the mode is judged: the refused call still leaves "a" and "b"
    // in place, and listeners hear nothing of it.
    EXPECT_EQ(manager.SetSearchStrings(CFSTR("a"), CFSTR("b"), 'Zzzz', false), paramErr);
    EXPECT_TRUE(recorder.heard.empty());
    CFStringRef search = nullptr, replacement = nullptr;
    OSType mode = 0;
    ASSERT_EQ(manager.CopySearchStrings(&search, &replacement, &mode), noErr);
    EXPECT_TRUE(CFEqual(search, CFSTR("a")));
    EXPECT_TRUE(CFEqual(replacement, CFSTR("b")));
    CFRelease(search);
    CFRelease(replacement);
}

TEST_F(CFindManagerTest, HistoryTakesTheCurrentMode) {
    CFindManager manager{FindPasteboard(std::string())};
    manager.SetSearchMode(kSearchModeGrep);
    // kSearchHistoryCurrentMode stands for the manager's mode at the time of the call, so the
    // entry is marked as grep because of the line before.
    ASSERT_EQ(manager.AddToSearchHistory(CFSTR("a+"), nullptr, kSearchHistoryCurrentMode), noErr);
    ASSERT_EQ(manager.History().Entries().size(), 1u);
    EXPECT_TRUE(manager.History().Entries().front().grep);
    // A history entry needs a search string; a null one gives paramErr even with a valid mode.
    EXPECT_EQ(manager.AddToSearchHistory(nullptr, nullptr, kSearchModeLiteral), paramErr);
}

TEST(FindCommandForRequestFlags, ExtractOverFindOverReplace) {
    // Extract wins over find, and find with replace makes a combined command. All-matches turns
    // replace into replace-all even when multi-file is set as well. Backwards does not alter the
    // command, and a flag that asks for no action gives kFindCommandNone.
    struct Case {
        UInt32 flags;
        FindCommand command;
    } cases[] = {
        {kFindRequestFind, kFindCommandFind},
        {kFindRequestReplace, kFindCommandReplace},
        {kFindRequestFind | kFindRequestReplace, kFindCommandReplaceAndFind},
        {kFindRequestExtract | kFindRequestFind, kFindCommandExtract},
        {kFindRequestFind | kFindRequestAllMatches, kFindCommandFindAll},
        {kFindRequestReplace | kFindRequestAllMatches | kFindRequestMultiFile, kFindCommandReplaceAll},
        {kFindRequestReplace | kFindRequestMultiFile, kFindCommandMultiFileReplace},
        {kFindRequestExtract | kFindRequestMultiFile, kFindCommandMultiFileExtract},
        {kFindRequestWrapOnlyWhenGiven, kFindCommandNone},
        {kFindRequestFind | kFindRequestBackwards, kFindCommandFind},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindCommandForRequestFlags(c.flags), c.command) << std::hex << c.flags;
}

}  // namespace
