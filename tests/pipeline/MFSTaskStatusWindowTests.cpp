// The multi-file search status window answering real requests sent through
// the dispatcher: a chain of small stages runs under it, and its report
// fills the reply ('Fnd?', 'MLst', 'MWnd'), opens a search results window
// with the entries, puts extracted text into a new document, shows the
// no-results sheet and posts the notification. A request of this process
// that asks to be waited for is answered after RunUntilDone.

#include "pipeline/CMFSTaskStatusWindow.h"
#include "find/CFindManager.h"

#include "CoreFoundation/ModalAnswers.h"
#include "Foundation/NSValue.h"
#include "find/CResultsWindow.h"
#include "find/CSearchResultsWindow.h"
#include "foundation/VBuffer.h"
#include "transforms/NewTextDocument.h"
#include "TaskStatusTestSupport.h"

#include <vector>

using namespace statustest;

namespace {

std::vector<std::pair<std::string, std::string>>& Notifications() {
    static std::vector<std::pair<std::string, std::string>> posted;
    return posted;
}

struct MadeDocument {
    std::string text, title;
};
std::vector<MadeDocument>& MadeDocuments() {
    static std::vector<MadeDocument> made;
    return made;
}

SmartPtr<CDocument> RecordDocument(CFStringRef text, CFStringRef title, OSErr* err) {
    MadeDocuments().push_back({UTF8(text), UTF8(title)});
    *err = noErr;
    return SmartPtr<CDocument>(CTextDocument::New().Get());
}

std::vector<CResultsWindow*> OpenResultsWindows() {
    std::vector<CResultsWindow*> found;
    for (WindowRef window = GetWindowList(); window; window = GetNextWindow(window)) {
        auto* results = dynamic_cast<CResultsWindow*>(GetCWindowFromWindowRef(window));
        if (results && results->IsOpened())
            found.push_back(results);
    }
    return found;
}

// The reply's direct object as a record.
struct Reply {
    CAETempDesc record;
    bool Has(AEKeyword key) const { return AESizeOfParam(record.Ptr(), key, nullptr, nullptr) == noErr; }
    bool Found() const {
        Boolean found = false;
        AEGetParamPtr(record.Ptr(), 'Fnd?', typeBoolean, nullptr, &found, sizeof found, nullptr);
        return found;
    }
    long CountOf(AEKeyword key) const {
        CAETempDesc list;
        long count = -1;
        if (AEGetParamDesc(record.Ptr(), key, typeAEList, list.Ptr()) == noErr)
            AECountItems(list.Ptr(), &count);
        return count;
    }
};

class MFSTaskStatusWindow : public ::testing::Test {
protected:
    void SetUp() override {
        GateOpen() = true;
        Notifications().clear();
        MadeDocuments().clear();
        SetFindNotifier([](CFStringRef title, CFStringRef text) {
            Notifications().push_back({UTF8(title), UTF8(text)});
        });
        SetNewTextDocumentMaker(&RecordDocument);
    }
    void TearDown() override {
        GateOpen() = true;
        for (CResultsWindow* results : OpenResultsWindows())
            results->Close(kAESaveOptionDontSave, nullptr);
        SetFindNotifier(nullptr);
        SetNewTextDocumentMaker(nullptr);
        testsupport::RunMainLoopFor(std::chrono::milliseconds(20));
    }

    // Sends the request; its handler runs the chain under a new status window
    // (and, when asked, does something to the open window). The reply comes
    // when the window has gone.
    OSErr Request(AEEventID eventID, const std::vector<std::pair<AEKeyword, bool>>& options, ChainRun& run,
                  Reply& reply, bool waitedFor = false,
                  std::function<void(CMFSTaskStatusWindow*)> whileOpen = nullptr) {
        model.application->onRequest = [&](TAEServerEvent& event) {
            if (!waitedFor) {
                // As an event from another process arrives ('esrc' kAELocalProcess).
                const SInt16 source = kAELocalProcess;
                AEPutAttributePtr(const_cast<AppleEvent*>(&event.GetEvent()), keyEventSourceAttr, typeSInt16, &source,
                                  sizeof source);
            }
            SmartPtr<CMFSTaskStatusWindow> window = CMFSTaskStatusWindow::Create(
                run.entries.Get(), run.parameters.Get(), run.terminationQueue, &event);
            suspended = window->IsEventSuspended();
            window->Open(nullptr);
            if (whileOpen)
                whileOpen(window.Get());
            window->RunUntilDone();
            return int(kAEValueStatusDone);
        };
        CAETempDesc event, answer;
        MakeRequest(event, eventID, search, options);
        const OSErr err = waitedFor ? SendAndWait(event, answer) : SendAndCatchTheLaterReply(event, answer);
        AEGetParamDesc(answer.Ptr(), keyDirectObject, typeWildCard, reply.record.Ptr());
        model.application->onRequest = nullptr;
        return err;
    }
    void SetSearch(ChainRun& run, const std::string& text, bool grep = false) {
        search = text;
        CFDictionarySetValue(run.parameters.Get(), CFSTR("SearchString"), String(text).Get());
        CFDictionarySetValue(run.parameters.Get(), CFSTR("UseGrep"), grep ? kCFBooleanTrue : kCFBooleanFalse);
    }

    ObjectModel model;
    std::string search = "alpha";
    bool suspended = false;
};

TEST_F(MFSTaskStatusWindow, AFindWithResultsOpensAResultsWindowAndAnswersWithIt) {
    ChainRun run = MakeRun(3);
    SetSearch(run, "alpha\tbeta");
    std::string title;
    Reply reply;
    ASSERT_EQ(noErr, Request('Find', {}, run, reply, false, [&](CMFSTaskStatusWindow* window) {
        CFStringRef shown = nullptr;
        CopyWindowTitleAsCFString(window->GetWindowRef(), &shown);
        title = UTF8(Adopt(shown).Get());
    }));
    EXPECT_EQ(title, "Searching for “alpha\\tbeta”") << "the search string escaped for display";
    EXPECT_TRUE(suspended) << "a request that does not wait is answered when the window goes";
    EXPECT_TRUE(reply.Found());
    EXPECT_TRUE(reply.Has('MWnd'));
    EXPECT_FALSE(reply.Has('MLst'));
    std::vector<CResultsWindow*> windows = OpenResultsWindows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_TRUE(windows[0]->IsKindOfClass('SRsl'));
    auto* list = dynamic_cast<CSearchResultsList*>(windows[0]->List());
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->IsFilesOnly()) << "a find lists its matches unless it excludes them";
    const auto entries = windows[0]->Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(UTF8(entries[0]->copyPathStringForExport()), "/tmp/file1.txt");
    ASSERT_EQ(Notifications().size(), 1u);
    EXPECT_EQ(Notifications()[0].first, "Multi-File Search Completed");
    EXPECT_EQ(Notifications()[0].second, "Found 3 matches for “alpha\\tbeta”.");
}

TEST_F(MFSTaskStatusWindow, ReturningTheResultsListsThemInTheReplyWithoutAWindow) {
    ChainRun run = MakeRun(2);
    SetSearch(run, "alpha");
    Reply reply;
    ASSERT_EQ(noErr, Request('Find', {{'Rrsl', true}}, run, reply));
    EXPECT_TRUE(reply.Found());
    EXPECT_EQ(reply.CountOf('MLst'), 2);
    EXPECT_FALSE(reply.Has('MWnd'));
    EXPECT_TRUE(OpenResultsWindows().empty());
}

// A request of this process (which waits for its reply) gets its answer once RunUntilDone returns.
TEST_F(MFSTaskStatusWindow, AWaitingRequestIsAnsweredAfterRunUntilDone) {
    ChainRun run = MakeRun(1);
    SetSearch(run, "alpha");
    Reply reply;
    ASSERT_EQ(noErr, Request('Find', {{'Rrsl', true}}, run, reply, true));
    EXPECT_FALSE(suspended);
    EXPECT_TRUE(reply.Found());
    EXPECT_EQ(reply.CountOf('MLst'), 1);
    ASSERT_EQ(Notifications().size(), 1u);
    EXPECT_EQ(Notifications()[0].second, "Found one match for “alpha”.");
}

// Escape typed while the requester waits stops the run; the Stop button is
// off meanwhile, and the requester gets what was found.
TEST_F(MFSTaskStatusWindow, EscapeDuringAWaitStopsTheRun) {
    GateOpen() = false;
    ChainRun run = MakeRun(2);
    SetSearch(run, "alpha");
    bool stopEnabled = true;
    SmartPtr<CMFSTaskStatusWindow> held;
    Reply reply;
    ASSERT_EQ(noErr, Request('Find', {{'Rrsl', true}}, run, reply, true, [&](CMFSTaskStatusWindow* window) {
        held = SmartPtr<CMFSTaskStatusWindow>(window);
        ControlRef stop = window->GetStatusView()->GetStopButton()->GetControl();
        WindowRef ref = window->GetWindowRef();
        testsupport::Later(0.1, [&stopEnabled, stop, ref] {
            stopEnabled = IsControlEnabled(stop);
            PlatformDeliverKey(ref, 27, 0, true);
        });
    }));
    EXPECT_FALSE(stopEnabled);
    ASSERT_TRUE(held);
    EXPECT_TRUE(held->IsCancelled());
    EXPECT_FALSE(held->IsOpened());
    EXPECT_TRUE(reply.Found());
    EXPECT_EQ(reply.CountOf('MLst'), 2);
}

// Nothing found: the sheet on the status window, in the wording of the
// search's kind, and the same text as the notification; dismissing the
// sheet closes the window, and the reply says nothing was found.
TEST_F(MFSTaskStatusWindow, NothingFoundShowsTheNoResultsSheetAndNotifies) {
    struct Case {
        bool grep;
        const char* text;
    };
    const Case cases[] = {
        {false, "The text “beta” was not found in any of the files searched."},
        {true, "The pattern “beta” matched nothing in any of the files searched."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grep);
        Notifications().clear();
        ChainRun run = MakeRun(0);
        SetSearch(run, "beta", c.grep);
        std::vector<ModalQuestion> asked;
        StModalResponder responder([&](const ModalQuestion& question) {
            asked.push_back(question);
            return question.defaultButton;
        });
        Reply reply;
        ASSERT_EQ(noErr, Request('Find', {}, run, reply));
        EXPECT_FALSE(reply.Found());
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].title, "No matches were found.");
        EXPECT_EQ(asked[0].informativeText, c.text);
        ASSERT_EQ(Notifications().size(), 1u);
        EXPECT_EQ(Notifications()[0].second, c.text);
        EXPECT_TRUE(OpenResultsWindows().empty());
    }
}

// Stopped before anything was found: no sheet and no notification.
TEST_F(MFSTaskStatusWindow, ACancelledRunWithoutResultsStaysQuiet) {
    GateOpen() = false;
    ChainRun run = MakeRun(4, true);
    SetSearch(run, "alpha");
    int asked = 0;
    StModalResponder responder([&](const ModalQuestion& question) {
        ++asked;
        return question.defaultButton;
    });
    Reply reply;
    ASSERT_EQ(noErr, Request('Find', {}, run, reply, false, [](CMFSTaskStatusWindow* window) {
        WindowRef ref = window->GetWindowRef();
        testsupport::Later(0.05, [ref] { PlatformDeliverKey(ref, 27, 0, true); });
    }));
    EXPECT_FALSE(reply.Found());
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(Notifications().empty());
}

// An extract's text opens in a new document titled after the request, and
// no results window; asked to return the results, the text is the reply.
TEST_F(MFSTaskStatusWindow, ExtractedTextGoesToANewDocumentOrIntoTheReply) {
    for (bool returned : {false, true}) {
        SCOPED_TRACE(returned);
        MadeDocuments().clear();
        Notifications().clear();
        ChainRun run = MakeRun(2);
        SetSearch(run, "alpha");
        VBuffer extracted;
        extracted.AppendCFString(CFSTR("alpha\nalpha\n"));
        CFDictionarySetValue(run.parameters.Get(), CFSTR("AccumulatedText"), NSValue::valueWithPointer(&extracted));
        Reply reply;
        if (returned)
            ASSERT_EQ(noErr, Request('Extr', {{'Rrsl', true}}, run, reply));
        else
            ASSERT_EQ(noErr, Request('Extr', {}, run, reply));
        EXPECT_EQ(extracted.GetLength(), 0u) << "the text is taken out of the buffer";
        if (returned) {
            EXPECT_TRUE(MadeDocuments().empty());
            EXPECT_EQ(reply.record.Ptr()->descriptorType, typeUnicodeText);
            EXPECT_EQ(UTF8(Adopt(reply.record.CopyCFString(kAEFlagQuiet)).Get()), "alpha\nalpha\n");
        } else {
            ASSERT_EQ(MadeDocuments().size(), 1u);
            EXPECT_EQ(MadeDocuments()[0].text, "alpha\nalpha\n");
            EXPECT_EQ(MadeDocuments()[0].title, "Extracted: alpha");
            EXPECT_TRUE(reply.Found());
            EXPECT_FALSE(reply.Has('MWnd'));
        }
        EXPECT_TRUE(OpenResultsWindows().empty());
        ASSERT_EQ(Notifications().size(), 1u);
        EXPECT_EQ(Notifications().back().first, "Multi-File Replace Completed") << "an extract is titled so too";
    }
}

TEST_F(MFSTaskStatusWindow, AReplaceNotifiesWithBothStringsAndItsOwnTitle) {
    struct Case {
        SInt32 entries;
        const char* text;
    };
    const Case cases[] = {
        {1, "Replaced “alpha” with “beta” in one place."},
        {3, "Replaced “alpha” with “beta” in 3 places."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries);
        Notifications().clear();
        ChainRun run = MakeRun(c.entries);
        SetSearch(run, "alpha");
        CFDictionarySetValue(run.parameters.Get(), CFSTR("ReplaceString"), CFSTR("beta"));
        Reply reply;
        ASSERT_EQ(noErr, Request('Repl', {}, run, reply));
        EXPECT_TRUE(reply.Has('MWnd'));
        std::vector<CResultsWindow*> windows = OpenResultsWindows();
        ASSERT_EQ(windows.size(), 1u);
        auto* list = dynamic_cast<CSearchResultsList*>(windows[0]->List());
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(list->IsFilesOnly()) << "a replace lists the files it changed";
        ASSERT_EQ(Notifications().size(), 1u);
        EXPECT_EQ(Notifications()[0].first, "Multi-File Replace Completed");
        EXPECT_EQ(Notifications()[0].second, c.text);
        for (CResultsWindow* results : OpenResultsWindows())
            results->Close(kAESaveOptionDontSave, nullptr);
    }
}

// The run as the multi-file search command starts it: what the parameters
// point into stays until the window has gone, after the request's handler
// has returned.
TEST_F(MFSTaskStatusWindow, TheRequestsRunKeepsItsResourcesUntilTheWindowGoes) {
    GateOpen() = false;
    ChainRun run = MakeRun(2);
    SetSearch(run, "alpha");
    auto released = std::make_shared<bool>(false);
    bool releasedWhenHandled = true;
    model.application->onRequest = [&](TAEServerEvent& event) {
        const SInt16 source = kAELocalProcess;  // as from another process: the reply waits for the window
        AEPutAttributePtr(const_cast<AppleEvent*>(&event.GetEvent()), keyEventSourceAttr, typeSInt16, &source,
                          sizeof source);
        auto buffer = std::shared_ptr<VBuffer>(new VBuffer, [released](VBuffer* gone) {
            *released = true;
            delete gone;
        });
        RunMultiFileSearchUnderStatusWindow(run.entries.Get(), run.parameters.Get(), run.terminationQueue, &event,
                                            std::move(buffer));
        releasedWhenHandled = *released;
        testsupport::Later(0.05, [] { GateOpen() = true; });
        return int(kAEValueStatusDone);
    };
    CAETempDesc event, answer;
    MakeRequest(event, 'Find', "alpha", {{'Rrsl', true}});
    ASSERT_EQ(noErr, SendAndCatchTheLaterReply(event, answer));
    model.application->onRequest = nullptr;
    EXPECT_FALSE(releasedWhenHandled);
    EXPECT_TRUE(*released);
    Reply reply;
    AEGetParamDesc(answer.Ptr(), keyDirectObject, typeWildCard, reply.record.Ptr());
    EXPECT_EQ(reply.CountOf('MLst'), 2);
}

// Without a results array the report fails (-4960, shown to the user); the
// window still goes and the request is answered, with nothing found in it.
TEST_F(MFSTaskStatusWindow, AMissingResultsArrayFailsTheReportButTheWindowStillCloses) {
    ChainRun run = MakeRun(0);
    CFDictionaryRemoveValue(run.parameters.Get(), kPipelineResultsKey);
    Reply reply;
    ASSERT_EQ(noErr, Request('Find', {}, run, reply));
    EXPECT_FALSE(reply.Has('Fnd?'));
    EXPECT_TRUE(Notifications().empty());
}

}  // namespace
