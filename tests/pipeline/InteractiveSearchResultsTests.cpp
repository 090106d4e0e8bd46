// The interactive search results window over the real scanner, reader and
// searcher on a real folder tree: it fills while the search runs (a gate
// stage holds the chain part-way, so the window is seen filling before the
// end), the Stop button clicked with the mouse, Escape, or a close ends the
// search and keeps what was found; the end is announced; nothing found shows
// the sheet whose answer closes the window.

#include "pipeline/InteractiveSearchResultsWindow.h"

#include "CoreFoundation/CFData.h"
#include "CoreFoundation/ModalAnswers.h"
#include "CoreServices/Files.h"
#include "HIToolbox/HIView.h"
#include "HIToolbox/HIViewExtras.h"
#include "find/CFindManager.h"
#include "find/CResultsList.h"
#include "pipeline/CMFSTaskStatusWindow.h"
#include "pipeline/FSRefFolderScanner.h"
#include "pipeline/MPTextFileReader.h"
#include "pipeline/MPTextFileSearcher.h"
#include "scripting/CAERecord.h"
#include "windows/CButton.h"
#include "TaskStatusTestSupport.h"

#include <atomic>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;
using namespace statustest;

namespace {

// One static list serves the whole test program, so SetUp empties it before each test; the
// notifier pushes title first and text second.
std::vector<std::pair<std::string, std::string>>& Notifications() {
    static std::vector<std::pair<std::string, std::string>> posted;
    return posted;
}

// Holds every record after the first `free` ones until opened or the run is stopped.
struct Gate {
    // Atomic because the test opens the gate from the main thread while the stage polls it from
    // its own.
    std::atomic<bool> open{false};
    // Counts records let through, not matches; a record waiting at the gate is not in it yet.
    std::atomic<int> passed{0};
    // With 2, the records that see a count of 0 and 1 go straight on; the third sees 2 and waits.
    // Two files of two matching lines give the four entries the tests wait for.
    int free = 2;
};
// Global because the stage is made through a plain factory whose arguments have no room for test
// state.
Gate gGate;


class GateStage : public MPTransformTask {
public:
    using MPTransformTask::MPTransformTask;
    // A call without a record is neither held nor counted, only passed on.
    void ProcessRecord(CFDictionaryRef parameters, CFDictionaryRef, CFDictionaryRef record) override {
        // The count is read before this record is added to it. The cancel check lets a stopped
        // chain drain: tests that stop the search never open the gate first, so without it they
        // would wait until their timeout.
        if (record && gGate.passed.load() >= gGate.free)
            while (!gGate.open.load() && !IsCancelled())
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (record)
            ++gGate.passed;
        // Reached after a cancel too, so a held record is still handed on rather than dropped.
        PassOn(parameters, record);
    }
    static MPTransformTask* Create(CFDictionaryRef arguments, CFStringRef uniqueID, MPQueueID statusQueue,
                                   MPQueueID terminationQueue, SInt32 taskFlags, volatile UInt8* cancelFlag) {
        return new GateStage(arguments, uniqueID, statusQueue, terminationQueue, taskFlags, cancelFlag);
    }
};

ObjectRef<CFStringRef> Str(const std::string& text) { return Adopt(CFStringCreateWithUTF8(text)); }

class InteractiveSearchResults : public ::testing::Test {
protected:
    void SetUp() override {
        Notifications().clear();
        // The strings are copied out as UTF-8 at once, so nothing here depends on how long the two
        // references live.
        SetFindNotifier([](CFStringRef title, CFStringRef text) {
            Notifications().push_back({UTF8(title), UTF8(text)});
        });
        // The gate starts closed; a test that wants a free run opens it after SetUp and before
        // Start.
        gGate.open = false;
        gGate.passed = 0;
        // The canonical path has its symbolic links resolved, so the scan starts from the real
        // folder.
        root = fs::canonical(testsupport::MakeTemporaryFolder("interactive"));
        // Two of the three lines match "needle", so six files hold 12 matches in all.
        for (int i = 0; i < 6; ++i)
            testsupport::WriteFile(root / ("f" + std::to_string(i) + ".txt"),
                                   "a needle here\nno match\nneedle again\n");
    }
    void TearDown() override {
        // Opened first, so that a chain still held when a test fails early can run out instead of
        // using up the wait below.
        gGate.open = true;
        // Null when Start failed before it made the window.
        if (window) {
            testsupport::RunMainLoopUntil([&] { return window->IsSearchFinished(); }, std::chrono::seconds(10));
            if (window->IsOpened())
                window->Close(kAESaveOptionDontSave, nullptr);
        }
        // Dropped before the loop runs once more, so work left over from the window is handled
        // while the notifier is still in place.
        window = nullptr;
        testsupport::RunMainLoopFor(std::chrono::milliseconds(50));
        SetFindNotifier(nullptr);
    }

    // The scanner over the tree, the reader, the searcher for the text, the
    // gate, the terminal; the window made, opened and started.
    void Start(const std::string& search) {
        auto parameters = Adopt(
            CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
        // Kept in the fixture as well as in the parameters, so the array outlives Start.
        results = Adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
        CFDictionarySetValue(parameters, kPipelineResultsKey, results.Get());
        CFDictionarySetValue(parameters, CFSTR("SearchString"), Str(search).Get());
        FSRef ref;
        ASSERT_EQ(_FSPathMakeRef(root.string(), 0, &ref, nullptr), noErr);
        auto data = Adopt(CreateDataFromFSRef(&ref));
        auto source = Adopt(
            CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
        CFDictionarySetValue(source, kSourceDataTypeKey, kSourceTypeFSRef);
        CFDictionarySetValue(source, kSourceDataRefKey, data.Get());
        // The array's callbacks retain the source, so the local references may go when Start
        // returns.
        const void* one[] = {source.Get()};
        auto sources = Adopt(CFArrayCreate(nullptr, one, 1, &kCFTypeArrayCallBacks));
        CFDictionarySetValue(parameters, kScannerSourcesKey, sources.Get());
        auto searchArguments = Adopt(
            CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
        // The search string goes in twice: at the top level, and in a dictionary under "search",
        // the same word as the searcher's stage id.
        CFDictionarySetValue(searchArguments, CFSTR("SearchString"), Str(search).Get());
        CFDictionarySetValue(parameters, CFSTR("search"), searchArguments.Get());

        // The window and the terminal stage share this queue; the other stages get none, so the
        // end is signalled from the last stage.
        MPQueueID completion = nullptr;
        ASSERT_EQ(MPCreateQueue(&completion), noErr);
        auto stages = Adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
        // The order of the calls is the order of the stages in the array.
        auto add = [&](StageFactory factory, CFStringRef id, MPQueueID termination, SInt32 flags) {
            auto entry = Adopt(MakeEngineMapEntry(factory, nullptr, id, termination, flags));
            CFArrayAppendValue(stages, entry.Get());
        };
        add(FSRefFolderScanner::Create, CFSTR("scanner"), nullptr, kTaskFlagOneShot);
        add(MPTextFileReader::Create, CFSTR("reader"), nullptr, 0);
        // Between reader and searcher, so a held file has been read but not yet searched, and none
        // of its matches can be listed.
        add(GateStage::Create, CFSTR("gate"), nullptr, 0);
        add(MPTextFileSearcher::Create, CFSTR("search"), nullptr, 0);
        add(MPTerminalTask::Create, CFSTR("terminal"), completion, 0);

        CAETempRecord settings;
        MakeFindSettings(parameters, settings);
        window = InteractiveSearchResultsWindow::Create(stages, parameters, completion, *settings.Ptr(),
                                                        CFSTR("Search Results"), false);
        // Opened and shown before the search starts, so the first entries already have a window to
        // appear in.
        ASSERT_TRUE(window->Open(nullptr));
        window->Show();
        SelectWindow(window->GetWindowRef());
        ASSERT_EQ(window->StartSearch(), noErr);
    }
    size_t ListedEntries() { return window->Entries().size(); }
    void ClickStop() {
        ControlRef stop = window->GetProgressView()->GetStopButton()->GetControl();
        HIRect frame = {};
        // The frame is in the coordinates of the button's superview, hence the conversion from
        // there to the content view before the click.
        HIViewGetFrame(stop, &frame);
        HIViewRef content = nullptr;
        HIViewFindByID(HIViewGetRoot(window->GetWindowRef()), kHIViewWindowContentID, &content);
        HIPoint where = {frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2};
        HIViewConvertPoint(&where, HIViewGetSuperview(stop), content);
        WindowRef ref = window->GetWindowRef();
        // The release is scheduled before the press is sent, because tracking a pressed button can
        // keep that call from returning until the mouse goes up.
        testsupport::Later(0.02, [ref, where] { PlatformDeliverMouse(ref, kPlatformMouseRelease, where, 1, 0); });
        PlatformDeliverMouse(ref, kPlatformMousePress, where, 1, 0);
        // Longer than the 20 ms delay of the release, so it is delivered even if the press
        // returned at once.
        testsupport::RunMainLoopFor(std::chrono::milliseconds(60));
    }

    // Declared first, so it is destroyed after the other members.
    ObjectModel model;
    fs::path root;
    ObjectRef<CFMutableArrayRef> results;
    SmartPtr<InteractiveSearchResultsWindow> window;
};

}  // namespace

TEST_F(InteractiveSearchResults, TheWindowFillsWhileTheSearchRunsAndStopKeepsWhatWasFound) {
    Start("needle");
    // Two files pass the gate: their four matches show while the search still runs.
    ASSERT_TRUE(testsupport::RunMainLoopUntil([&] { return ListedEntries() >= 4; }, std::chrono::seconds(10)));
    // Cannot have ended by itself: the third file is still held at the gate.
    EXPECT_FALSE(window->IsSearchFinished());
    EXPECT_TRUE(window->GetProgressView()->ShowsSearchRunning());
    EXPECT_TRUE(window->GetProgressView()->GetStopButton()->IsVisible());

    ClickStop();
    EXPECT_TRUE(window->IsStopRequested());
    ASSERT_TRUE(testsupport::RunMainLoopUntil([&] { return !window->GetProgressView()->ShowsSearchRunning(); },
                                              std::chrono::seconds(10)));
    const size_t kept = ListedEntries();
    // A range and not exactly 4, since the gate passes its held record on once the run is
    // cancelled.
    EXPECT_GE(kept, 4u);
    EXPECT_LT(kept, 12u) << "the files held at the gate were never searched to the end";
    EXPECT_FALSE(window->GetProgressView()->GetStopButton()->IsVisible());
    EXPECT_TRUE(window->IsOpened()) << "a stopped search keeps its window and its results";
    // A stopped search that found something is still announced, once.
    ASSERT_EQ(Notifications().size(), 1u);
    EXPECT_EQ(Notifications()[0].first, "Multi-File Search Completed");
}

TEST_F(InteractiveSearchResults, ARunToTheEndListsEveryMatchAndEscapeAfterwardsChangesNothing) {
    gGate.open = true;
    Start("needle");
    ASSERT_TRUE(testsupport::RunMainLoopUntil([&] { return !window->GetProgressView()->ShowsSearchRunning(); },
                                              std::chrono::seconds(10)));
    EXPECT_EQ(ListedEntries(), 12u);
    EXPECT_FALSE(window->IsStopRequested());
    // 27 is the character code of Escape.
    PlatformDeliverKey(window->GetWindowRef(), 27, 0, true);
    // Gives the key time to act; without it the checks below would pass before anything could
    // change.
    testsupport::RunMainLoopFor(std::chrono::milliseconds(60));
    EXPECT_FALSE(window->IsStopRequested());
    EXPECT_EQ(ListedEntries(), 12u);
}

TEST_F(InteractiveSearchResults, EscapeStopsTheSearch) {
    Start("needle");
    ASSERT_TRUE(testsupport::RunMainLoopUntil([&] { return ListedEntries() >= 4; }, std::chrono::seconds(10)));
    PlatformDeliverKey(window->GetWindowRef(), 27, 0, true);
    // The gate stays closed here, so only the cancel can bring the end.
    ASSERT_TRUE(testsupport::RunMainLoopUntil([&] { return window->IsSearchFinished(); }, std::chrono::seconds(10)));
    EXPECT_TRUE(window->IsStopRequested());
    EXPECT_TRUE(testsupport::RunMainLoopUntil([&] { return !window->GetProgressView()->ShowsSearchRunning(); },
                                              std::chrono::seconds(10)));
    EXPECT_GE(ListedEntries(), 4u);
}

TEST_F(InteractiveSearchResults, ClosingDuringTheSearchStopsItAndClosesOnceItHasEnded) {
    Start("needle");
    ASSERT_TRUE(testsupport::RunMainLoopUntil([&] { return ListedEntries() >= 4; }, std::chrono::seconds(10)));
    window->SendCloseEvent(0);
    // The close asks for a stop first; the window goes only when the search has ended, which the
    // next wait checks.
    testsupport::RunMainLoopFor(std::chrono::milliseconds(20));
    EXPECT_TRUE(window->IsStopRequested());
    ASSERT_TRUE(testsupport::RunMainLoopUntil([&] { return !window->IsOpened(); }, std::chrono::seconds(10)));
    EXPECT_TRUE(window->IsSearchFinished());
    EXPECT_TRUE(Notifications().empty()) << "a window closed during its search announces nothing";
}

TEST_F(InteractiveSearchResults, NothingFoundShowsTheSheetWhoseAnswerClosesTheWindow) {
    gGate.open = true;
    std::string asked;
    // In place before Start, because the sheet comes up while the main loop runs below.
    StModalResponder responder([&](const ModalQuestion& question) {
        asked = question.title + " / " + question.informativeText;
        return 0;
    });
    Start("haystack");
    // The answer to the sheet closes the window, so the question has been recorded by the time
    // this wait ends.
    ASSERT_TRUE(testsupport::RunMainLoopUntil([&] { return !window->IsOpened(); }, std::chrono::seconds(10)));
    EXPECT_NE(asked.find("haystack"), std::string::npos) << asked;
    ASSERT_EQ(Notifications().size(), 1u);
    EXPECT_NE(Notifications()[0].second.find("haystack"), std::string::npos);
    // The fixture's reference keeps the closed window's object alive to be asked.
    EXPECT_EQ(window->Entries().size(), 0u);
}
