/*
 * Exercises process lookups, open-documents events, program starting and the password prompt,
 * replacing the outside world where a test needs fixed answers. Lookups run against a canned
 * application list or a real child process, events travel through the Apple Event machinery to a
 * recording handler, and a spawner hook notes command lines instead of starting programs. The
 * SpawnProcess tests at the lower level do start a real shell and read back what it found.
 * Handlers, preferences and signal dispositions are process-wide state, so tests that change them
 * put them back afterwards.
 */
#include "scripting/ProcessUtilities.h"

#include "AEEventTestSupport.h"
#include "AppleEvents/AETransport.h"

#include "AppKit/PasswordEntry.h"
#include "CoreFoundation/CFPreferences.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <fstream>
#include <iterator>

namespace {

// ---------------------------------------------------------------------------
// Running applications.

TEST(AppIsRunningHelper, CachesUntilTheRunningApplicationsChange) {
    std::vector<RunningApplication> running = {{101, FourCharCodeFromText("ABCD"), "org.example.one"},
                                               {202, FourCharCodeFromText("WXYZ"), "org.example.two"}};
    int listings = 0;
    // Captures by reference, so a later edit of running is what the next listing returns, while
    // listings counts how often the helper really asks.
    XQAppIsRunningHelper helper([&] {
        ++listings;
        return running;
    });

    EXPECT_EQ(helper.PIDForRunningApplicationWithCreatorCode(FourCharCodeFromText("WXYZ")), 202);
    EXPECT_EQ(helper.PIDForRunningApplicationWithCreatorCode(FourCharCodeFromText("WXYZ")), 202);
    EXPECT_EQ(listings, 1) << "a cached answer needs no listing";
    EXPECT_EQ(helper.PIDForRunningApplicationWithCreatorCode(FourCharCodeFromText("NONE")), 0);

    // The application quits and starts again under a new pid.
    running[1].pid = 303;
    // The list already says 303, but the helper still answers 202 from its cache. Only
    // RunningApplicationsChanged makes it list again, so a missed notification leaves a stale pid
    // in use.
    EXPECT_EQ(helper.PIDForRunningApplicationWithCreatorCode(FourCharCodeFromText("WXYZ")), 202);
    helper.RunningApplicationsChanged();
    EXPECT_EQ(helper.PIDForRunningApplicationWithCreatorCode(FourCharCodeFromText("WXYZ")), 303);

    EXPECT_EQ(helper.PIDForRunningApplicationWithBundleIdentifier("org.example.one"), 101);
    EXPECT_EQ(helper.PIDForRunningApplicationWithBundleIdentifier("org.example.none"), 0);
    // An empty identifier matches nothing and gives 0, the same answer as for an application that
    // is not running.
    EXPECT_EQ(helper.PIDForRunningApplicationWithBundleIdentifier(""), 0);
}

TEST(AppIsRunningHelper, OwnCreatorIsThisProcessAndOthersAreNotRunning) {
    EXPECT_EQ(GetPIDForCreatorCode(kQuilletCreatorCode), getpid());
    EXPECT_EQ(GetPIDForCreatorCode(FourCharCodeFromText("MACS")), 0);
    EXPECT_EQ(GetPIDForCreatorCode(0), 0);
    EXPECT_EQ(GetPIDForBundleIdentifier(nullptr), 0);
    EXPECT_EQ(GetPIDForBundleIdentifier(CFSTR("org.example.absent")), 0);
}

TEST(AppIsRunningHelper, OtherAppleEventServersRunByTheSignatureTheyAnnounce) {
    std::string identifier = aetest::UniqueIdentifier("other");
    aetest::ChildProcess other({aetest::TestPeerPath(), "serve", identifier, "Othr"});
    // Waiting for the line that starts with "ready " keeps the lookups from racing the child's
    // start; rfind with position 0 matches only at the beginning of the line.
    ASSERT_EQ(other.waitForLine().rfind("ready ", 0), 0u);
    EXPECT_EQ(GetPIDForCreatorCode(FourCharCodeFromText("Othr")), other.pid());
    CFStringRef bundleID = CFStringCreateWithUTF8(identifier);
    EXPECT_EQ(GetPIDForBundleIdentifier(bundleID), other.pid());
    EXPECT_EQ(GetPIDForCreatorCode(kQuilletCreatorCode), getpid());

    // Killed, it leaves its announcement behind; a process that is gone is not running.
    kill(other.pid(), SIGKILL);
    // A killed child keeps its pid as a zombie until it is reaped, so the lookups for a vanished
    // process have to come after this wait.
    other.waitForExit();
    EXPECT_EQ(GetPIDForCreatorCode(FourCharCodeFromText("Othr")), 0);
    EXPECT_EQ(GetPIDForBundleIdentifier(bundleID), 0);
    CFRelease(bundleID);
    // SIGKILL gives the child no chance to tidy up, so its socket and announcement file are
    // removed here.
    unlink(AEEventSocketPath(identifier).c_str());
    unlink(AEEventAnnouncementPath(identifier).c_str());
}

// ---------------------------------------------------------------------------
// Open documents.

struct ReceivedOpenDocuments {
    int calls = 0;
    std::vector<DescType> types;
    std::vector<std::string> urls;
    // Tells a missing 'Rcnt' parameter from one that is present and false; recents alone is false
    // in both cases.
    bool hasRecents = false;
    Boolean recents = false;
};

// Apple Event handler that copies the direct object's items and the 'Rcnt' flag into the
// ReceivedOpenDocuments passed as refcon. Calls are counted before the list is read, so an event
// without a usable list still shows up in calls.
OSErr RecordOpenDocuments(const AppleEvent* event, AppleEvent*, SRefCon refcon) {
    auto* received = static_cast<ReceivedOpenDocuments*>(const_cast<void*>(static_cast<const void*>(refcon)));
    ++received->calls;
    AEDescList list = {typeNull, nullptr};
    if (AEGetParamDesc(event, keyDirectObject, typeAEList, &list) != noErr)
        return errAEEventFailed;
    long count = 0;
    AECountItems(&list, &count);
    // Descriptor lists count from 1, so the last item is at index count.
    for (long i = 1; i <= count; ++i) {
        DescType type = 0;
        Size size = 0;
        // Each item is read in two steps: first its type and size, then its bytes into a buffer of
        // exactly that size. Asking for the item's own type avoids a coercion, so types holds what
        // the sender put in.
        AESizeOfNthItem(&list, i, &type, &size);
        std::string bytes(static_cast<size_t>(size), '\0');
        AEKeyword keyword = 0;
        AEGetNthPtr(&list, i, type, &keyword, &type, bytes.data(), size, &size);
        received->types.push_back(type);
        received->urls.push_back(bytes);
    }
    AEDisposeDesc(&list);
    DescType actual = 0;
    Size actualSize = 0;
    received->hasRecents = AEGetParamPtr(event, FourCharCodeFromText("Rcnt"), typeBoolean, &actual,
                                         &received->recents, sizeof received->recents, &actualSize) == noErr;
    return noErr;
}

// Routes this process's open-documents events to RecordOpenDocuments for one test. The handler
// table holds the address of fReceived, so the handler must be removed before the fixture is
// destroyed.
class OpenDocumentsEvent : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(AEInstallEventHandler(kCoreEventClass, kAEOpenDocuments, RecordOpenDocuments, &fReceived, false), noErr);
    }
    void TearDown() override { AERemoveEventHandler(kCoreEventClass, kAEOpenDocuments, RecordOpenDocuments, false); }

    ReceivedOpenDocuments fReceived;
};

TEST_F(OpenDocumentsEvent, ReachesTheHandlerWithTheURLsInOrderAndRecents) {
    NSAutoreleasePool pool;
    // The order is deliberately unsorted, with a web URL between two files, so sorting or grouping
    // by kind would fail the comparison.
    NSArray* urls = NSArray::arrayWithObjects(NSURL::fileURLWithPath(NSSTR("/tmp/b.txt")),
                                              NSURL::URLWithString(NSSTR("https://example.org/a")),
                                              NSURL::fileURLWithPath(NSSTR("/tmp/a.txt")));
    for (bool recents : {true, false}) {
        SCOPED_TRACE(recents);
        // Resets the record in place; its address stays valid as the installed refcon.
        fReceived = {};
        ASSERT_EQ(SendOpenDocumentsEventToSelf(urls, recents), noErr);
        ASSERT_EQ(fReceived.calls, 1);
        EXPECT_EQ(fReceived.types, (std::vector<DescType>{typeFileURL, FourCharCodeFromText("url "), typeFileURL}));
        EXPECT_EQ(fReceived.urls,
                  (std::vector<std::string>{"file:///tmp/b.txt", "https://example.org/a", "file:///tmp/a.txt"}));
        // The parameter is expected only when recents is true; for false it is left out rather
        // than sent as false.
        EXPECT_EQ(fReceived.hasRecents, recents);
        EXPECT_EQ(fReceived.recents, recents);
    }
}

TEST_F(OpenDocumentsEvent, FromFileReferences) {
    NSAutoreleasePool pool;
    const std::filesystem::path folder = testsupport::MakeTemporaryFolder("odoc");
    std::vector<FSRef> refs(2);
    const std::string names[] = {"one.txt", "two.txt"};
    for (int i = 0; i < 2; ++i) {
        const std::string path = (folder / names[i]).string();
        // An FSRef refers to an existing file, so the file is written first; the temporary stream
        // closes at the end of the statement.
        std::ofstream(path) << "x";
        ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &refs[i], nullptr), noErr);
    }
    AppleEvent event = {typeNull, nullptr};
    ASSERT_EQ(CreateOpenDocumentsEvent(2, refs.data(), &event), noErr);
    AppleEvent reply = {typeNull, nullptr};
    // Waiting for the reply means the handler has finished before fReceived is examined.
    ASSERT_EQ(AESend(&event, &reply, kAEWaitReply, kAENormalPriority, kNoTimeOut, nullptr, nullptr), noErr);
    AEDisposeDesc(&reply);
    AEDisposeDesc(&event);
    ASSERT_EQ(fReceived.urls.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(fReceived.types[i], typeFileURL);
        EXPECT_NE(fReceived.urls[i].find(names[i]), std::string::npos) << fReceived.urls[i];
    }
    EXPECT_FALSE(fReceived.hasRecents);
    // A count of 1 with no array is refused. The event was disposed above, so the variable can be
    // reused here.
    EXPECT_EQ(CreateOpenDocumentsEvent(1, nullptr, &event), paramErr);
}

// ---------------------------------------------------------------------------
// Starting programs.

struct SpawnRecord {
    std::vector<std::string> argv;
    std::string workingDirectory;
};

// Catches program starts in fSpawned. A program named in fMissing fails with
// kLSApplicationNotFoundErr and leaves no record, so fSpawned lists successful starts only.
class SpawnerTest : public ::testing::Test {
protected:
    // Programs that "do not exist" for the spawner.
    std::set<std::string> fMissing;
    std::vector<SpawnRecord> fSpawned;
    // Declared after fMissing and fSpawned, which the lambda uses, so it is destroyed before them.
    StProcessSpawner fSpawner{[this](const std::vector<std::string>& argv, const std::string& folder) -> OSStatus {
        if (fMissing.count(argv.at(0)))
            return kLSApplicationNotFoundErr;
        fSpawned.push_back({argv, folder});
        return noErr;
    }};
    std::filesystem::path fFolder = testsupport::MakeTemporaryFolder("spawn");

    // A null value removes the preference, which is how TearDown keeps one test's terminal from
    // reaching the next.
    void SetTerminalPreference(CFStringRef value) {
        CFPreferencesSetAppValue(CFSTR("TerminalBundleID"), value, kCFPreferencesCurrentApplication);
    }
    void TearDown() override { SetTerminalPreference(nullptr); }
    NSURL* URLOf(const std::filesystem::path& path) {
        return NSURL::fileURLWithPath(NSString::stringWithUTF8String(path.c_str()));
    }
};

TEST_F(SpawnerTest, TerminalStartsInTheFolderWithThePreferredCommand) {
    NSAutoreleasePool pool;
    const std::filesystem::path file = fFolder / "notes.txt";
    std::ofstream(file) << "x";
    // Both sides are compared in canonical form, so a symbolic link in the temporary path makes no
    // difference.
    const std::string folder = std::filesystem::canonical(fFolder).string();

    ASSERT_EQ(OpenTerminalAtItem(URLOf(file)), noErr);
    ASSERT_EQ(OpenTerminalAtItem(URLOf(fFolder)), noErr);
    ASSERT_EQ(fSpawned.size(), 2u);
    // The file and its folder must give the same start: a file stands for the folder that contains
    // it.
    for (const SpawnRecord& record : fSpawned) {
        EXPECT_EQ(record.argv, std::vector<std::string>{kDefaultTerminalCommand});
        EXPECT_EQ(std::filesystem::canonical(record.workingDirectory).string(), folder);
    }

    fSpawned.clear();
    SetTerminalPreference(CFSTR("my-term; rm -rf ~"));
    ASSERT_EQ(OpenFolderInTerminal(URLOf(fFolder)), noErr);
    ASSERT_EQ(fSpawned.size(), 1u);
    EXPECT_EQ(fSpawned[0].argv, std::vector<std::string>{"my-term; rm -rf ~"}) << "one argv word, no shell";
}

TEST_F(SpawnerTest, TerminalFallsBackToTheDefaultAndReportsMissingOnes) {
    NSAutoreleasePool pool;
    SetTerminalPreference(CFSTR("not-installed-term"));
    fMissing = {"not-installed-term"};
    ASSERT_EQ(OpenFolderInTerminal(URLOf(fFolder)), noErr);
    // One record, because the preferred command was refused before the default was tried.
    ASSERT_EQ(fSpawned.size(), 1u);
    EXPECT_EQ(fSpawned[0].argv, std::vector<std::string>{kDefaultTerminalCommand});

    fMissing.insert(kDefaultTerminalCommand);
    EXPECT_EQ(OpenFolderInTerminal(URLOf(fFolder)), kLSApplicationNotFoundErr);
    // Both commands are still missing here, yet the answer is fnfErr: an unusable folder takes
    // precedence over a missing program. A web URL and a null URL count as unusable folders too.
    EXPECT_EQ(OpenFolderInTerminal(URLOf(fFolder / "absent")), fnfErr);
    EXPECT_EQ(OpenFolderInTerminal(NSURL::URLWithString(NSSTR("https://example.org/"))), fnfErr);
    EXPECT_EQ(OpenFolderInTerminal(nullptr), fnfErr);
}

TEST_F(SpawnerTest, RevealOpensEachParentFolderOnce) {
    NSAutoreleasePool pool;
    // Three items in two folders give two starts, in order of first appearance. None of the files
    // is created, so revealing does not depend on their existence.
    NSArray* urls = NSArray::arrayWithObjects(URLOf(fFolder / "a.txt"), URLOf(fFolder / "b.txt"),
                                              URLOf("/tmp/other/c.txt"));
    ASSERT_EQ(RevealURLsInFileBrowser(urls), noErr);
    ASSERT_EQ(fSpawned.size(), 2u);
    EXPECT_EQ(fSpawned[0].argv, (std::vector<std::string>{"xdg-open", fFolder.string()}));
    EXPECT_EQ(fSpawned[1].argv, (std::vector<std::string>{"xdg-open", "/tmp/other"}));

    fSpawned.clear();
    // A null array is acceptable only with a count of 0.
    EXPECT_EQ(RevealFSRefsInFileBrowser(0, nullptr), noErr);
    EXPECT_EQ(RevealFSRefsInFileBrowser(1, nullptr), paramErr);
    EXPECT_EQ(RevealURLsInFileBrowser(NSArray::array()), noErr);
    EXPECT_TRUE(fSpawned.empty());

    fMissing = {"xdg-open"};
    // The spawner's kLSApplicationNotFoundErr reaches the caller as procNotFound.
    EXPECT_EQ(RevealURLsInFileBrowser(urls), procNotFound);
}

TEST(SpawnProcess, MissingProgramIsNotFound) {
    EXPECT_EQ(SpawnProcess({"/nonexistent/program-that-is-not-there"}, {}), kLSApplicationNotFoundErr);
    EXPECT_EQ(SpawnProcess({}, {}), paramErr);
}

// The application ignores SIGPIPE; a program it starts (a terminal and the
// shells in it) must not inherit that, nor any descriptor of the application.
TEST(SpawnProcess, StartsInTheFolderWithADefaultSigPipeAndNoDescriptorOfOurs) {
    // An ignored signal stays ignored across exec, so the child has the default only if the
    // spawning code restores it.
    const sighandler_t previous = signal(SIGPIPE, SIG_IGN);
    // Opened without O_CLOEXEC, so the descriptor would survive exec unless the spawning code
    // deals with it.
    const int stray = open("/dev/null", O_RDONLY);
    ASSERT_GE(stray, 0);
    const std::filesystem::path folder = testsupport::MakeTemporaryFolder("spawned");
    // The shell looks for the stray descriptor's number among its own and prints its
    // ignored-signal mask. Writing to found.tmp and renaming it means that found never appears
    // half written.
    const std::string script = "{ test -e /proc/self/fd/" + std::to_string(stray) +
                               " && echo leaked; grep SigIgn /proc/self/status; } > found.tmp; mv found.tmp found";
    EXPECT_EQ(SpawnProcess({"sh", "-c", script}, folder.string()), noErr);
    // Polls for at most 1000 × 10 ms, about ten seconds, since SpawnProcess may return before the
    // script is done.
    for (int i = 0; i < 1000 && !std::filesystem::exists(folder / "found"); ++i)
        usleep(10000);
    signal(SIGPIPE, previous);
    close(stray);
    std::ifstream in(folder / "found");
    const std::string found((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(found.find("leaked"), std::string::npos);
    const size_t mask = found.find("SigIgn:");
    ASSERT_NE(mask, std::string::npos) << found;
    // Skips the 7 characters of "SigIgn:" and reads the hexadecimal mask, where signal n is bit n
    // - 1. With SIGPIPE as 13, a mask of 1000 shifted right by 12 gives 1, meaning still ignored.
    const unsigned long long ignored = std::stoull(found.substr(mask + 7), nullptr, 16);
    EXPECT_EQ((ignored >> (SIGPIPE - 1)) & 1, 0u) << found;
}

// ---------------------------------------------------------------------------
// Password prompt.

TEST(AskUserForPassword, AnswersTheTextOrCancelled) {
    std::string seenPrompt;
    // The accented letter is two UTF-8 bytes, so the answer also checks the conversion to a
    // CFString and back.
    std::optional<std::string> answer = "s3cr\xC3\xA9t";
    StPasswordResponder responder([&](const PasswordQuestion& question) {
        seenPrompt = question.prompt;
        return answer;
    });
    // Starts at a value other than noErr, so success has to be written by the call.
    OSStatus err = 1;
    CFStringRef password = AskUserForPassword(CFSTR("Password for sftp:"), &err);
    ASSERT_NE(password, nullptr);
    EXPECT_EQ(err, noErr);
    EXPECT_EQ(CFStringGetUTF8(password), *answer);
    EXPECT_EQ(seenPrompt, "Password for sftp:");
    CFRelease(password);

    // The responder captured answer by reference, so emptying it turns the next question into a
    // cancellation.
    answer.reset();
    EXPECT_EQ(AskUserForPassword(CFSTR("again"), &err), nullptr);
    EXPECT_EQ(err, userCanceledErr);
}

TEST(AskUserForPassword, WithoutADisplayIsCancelled) {
    // Starts at noErr, so the cancelled status must come from the call itself.
    OSStatus err = 0;
    EXPECT_EQ(AskUserForPassword(CFSTR("nobody answers"), &err), nullptr);
    EXPECT_EQ(err, userCanceledErr);
}

}  // namespace
