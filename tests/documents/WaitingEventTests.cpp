// Open requests: those that wait for their document are held while it is
// open and answered when it closes (sent through the real Apple-event path to
// this process); a property record given with one is applied.

#include "DocumentsTestSupport.h"
#include "foundation/Exception.h"
#include "AppleEvents/AEEventHandlers.h"
#include "AppleEvents/AESend.h"
#include "Dispatch/Dispatch.h"
#include "documents/CZendrelTextDocument.h"
#include "scripting/AEDispatcher.h"
#include "scripting/AEUtilities.h"
#include "AppleEvents/AEBuild.h"
#include "scripting/TAEDescriptor.h"
#include "scripting/TAEServerEvent.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using doctest::URL;
using doctest::WriteFile;

namespace {

// Sends an Apple event from this process to itself and watches when the answer comes back, then
// checks how a property record changes a document. In the first test AESend reaches ServeOpen
// through the installed handler, and a Served on the test's stack, passed as the refcon, carries
// what happened back to the test. ServeOpen offers the event to the document and queues the close,
// so a held request is still waiting in AESend when the document closes.
constexpr AEEventClass kTestClass = 'DwTs';
constexpr AEEventID kTestID = 'Open';

struct Served {
    CDocument* document = nullptr;
    AEDispatcher* dispatcher = nullptr;
    bool closeLater = false;
    bool closedBeforeReply = false;
    int heldCount = 0;
    bool sawReplyPort = false;
};

OSErr ServeOpen(const AppleEvent* event, AppleEvent* reply, SRefCon refcon) {
    Served* served = reinterpret_cast<Served*>(refcon);
    DescType type = 0;
    Size size = 0;
    // Only the presence of the attribute matters, so its type and size are asked for and its data
    // is not read.
    served->sawReplyPort = AESizeOfAttribute(event, 'repp', &type, &size) == noErr;
    SmartPtr<TAEServerEvent> server = TAEServerEvent::New(*event, *reply, served->dispatcher);
    served->document->AddWaitingEvent(server.Get());
    // The count read back from the document tells whether the request was held; it stays 0 when
    // the document did not take it.
    served->heldCount = served->document->CountWaitingEvents();
    if (served->closeLater && served->heldCount > 0) {
        // The close is queued so that this handler can return first with the request still
        // unanswered. The block keeps a bare pointer to the case's Served, so it has to run before
        // that case ends, which the wait in AESend provides.
        dispatch_async(dispatch_get_main_queue(), [served] {
            served->document->Close(kAESaveOptionDontSave, nullptr);
            served->closedBeforeReply = !served->document->IsOpen();
        });
    }
    return noErr;
}

}  // namespace

TEST(WaitingEvents, AnOpenRequestThatWaitsIsAnsweredWhenItsDocumentCloses) {
    fs::path folder = testsupport::MakeTemporaryFolder("waiting");
    WriteFile(folder / "w.txt", "text\n");
    AEDispatcher dispatcher;
    struct Case {
        const char* label;
        bool wait;
        bool replyPort;
        int held;
    };
    // Holding needs both the wait flag and a reply port: the second and third rows each drop one
    // of the two, and their held count is 0.
    const Case cases[] = {
        {"wait with a reply port", true, true, 1},
        {"wait without a reply port", true, false, 0},
        {"reply port without wait", false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SmartPtr<CZendrelTextDocument> document = CZendrelTextDocument::New();
        URL url(folder / "w.txt");
        AEFileRecord file((NSURL*)(CFURLRef)url);
        document->OpenFromFile(file, nullptr);
        // The close is asked for in all three cases, but ServeOpen queues it only when something
        // was held, so the other two documents stay open.
        Served served{document.Get(), &dispatcher, true};
        // The refcon points at this pass's Served, so the handler is installed anew for each case
        // and removed at the end of it.
        ASSERT_EQ(noErr, AEInstallEventHandler(kTestClass, kTestID, ServeOpen, SRefCon(&served), false));

        AppleEvent event{typeNull, nullptr};
        Boolean wait = c.wait;
        ASSERT_EQ(noErr, AEBuildSelfEvent(&event, kTestClass, kTestID, "Wait:bool(@)", sizeof(Boolean), &wait));
        if (c.replyPort) {
            // The number itself is not used here, as ServeOpen only looks whether the attribute
            // exists.
            SInt32 port = 1234;
            ASSERT_EQ(noErr, AEPutAttributePtr(&event, 'repp', 'port', &port, sizeof port));
        }
        AppleEvent reply{typeNull, nullptr};
        EXPECT_EQ(noErr, AESend(&event, &reply, kAEWaitReply, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr));
        EXPECT_EQ(c.replyPort, served.sawReplyPort);
        EXPECT_EQ(c.held, served.heldCount);
        // A held request comes back only after the close; the others at once, the document still open.
        EXPECT_EQ(c.held == 1, served.closedBeforeReply);
        EXPECT_EQ(c.held == 0, document->IsOpen());
        // Zero in all cases: the close let go of the held request, and the others were not taken
        // on.
        EXPECT_EQ(0, document->CountWaitingEvents());
        AEDisposeDesc(&reply);
        AEDisposeDesc(&event);
        AERemoveEventHandler(kTestClass, kTestID, ServeOpen, false);
    }
}

TEST(OpenProperties, ARecordGivenWithTheOpenRequestIsApplied) {
    SmartPtr<CZendrelTextDocument> document = CZendrelTextDocument::New();
    EXPECT_FALSE(document->ApplyPropertyRecord(nullptr));

    SInt32 encoding = 0x0500;  // Windows Latin 1
    AEDesc record{typeNull, nullptr};
    ASSERT_EQ(noErr, AEBuildDesc(&record, nullptr, "{ptxe:long(@), LinB:enum('CRLF')}", sizeof encoding, &encoding));
    SmartPtr<TAEDescriptor> properties = TAEDescriptor::New(&record, false, kAEFlagFromScript);
    AEDisposeDesc(&record);
    // Catching the exception puts its status in the failure message and lets the checks below
    // still run.
    try {
        EXPECT_TRUE(document->ApplyPropertyRecord(properties.Get()));
    } catch (const Exception& e) {
        ADD_FAILURE() << "raised " << e.GetOSStatus();
    }
    EXPECT_EQ(UInt32(0x0500), document->GetTextEncoding());
    EXPECT_EQ(2, document->GetLineBreakStyle());

    // A plain number in place of a record is refused with false, and the line break style stays at
    // the 2 set above.
    SInt32 number = 7;
    AEDesc notARecord{typeNull, nullptr};
    ASSERT_EQ(noErr, AECreateDesc(typeSInt32, &number, sizeof number, &notARecord));
    SmartPtr<TAEDescriptor> other = TAEDescriptor::New(&notARecord, false, kAEFlagFromScript);
    AEDisposeDesc(&notARecord);
    EXPECT_FALSE(document->ApplyPropertyRecord(other.Get()));
    EXPECT_EQ(2, document->GetLineBreakStyle());
}
