// The standard events served by a document: close, save and revert chains.

#include "DocumentsTestSupport.h"
#include "CoreFoundation/ModalAnswers.h"
#include "documents/CZendrelTextDocument.h"
#include "foundation/Exception.h"
#include "scripting/AEDispatcher.h"
#include "scripting/AEResolveState.h"
#include "scripting/AEUtilities.h"
#include "scripting/TAEServerEvent.h"

#include <gtest/gtest.h>

#include <functional>

namespace fs = std::filesystem;
using doctest::ReadFile;
using doctest::URL;
using doctest::WriteFile;

namespace {

// Each test starts with a document opened from a real file that holds "old\n". Serve hands an
// event straight to the document as an already resolved target, so what is tested is the
// document's own handling and not the resolving of an object specifier. The file on disk is read
// back afterwards to tell a save from a close or revert that wrote nothing.
class DocumentEvents : public ::testing::Test {
protected:
    void SetUp() override {
        fFolder = testsupport::MakeTemporaryFolder("events");
        fPath = fFolder / "doc.txt";
        WriteFile(fPath, "old\n");
        fDocument = CZendrelTextDocument::New();
        URL url(fPath);
        AEFileRecord file((NSURL*)(CFURLRef)url);
        fDocument->OpenFromFile(file, nullptr);
    }
    // fEvent starts as a null descriptor, so this is also right for a test that never builds an
    // event.
    void TearDown() override { AEDisposeDesc(&fEvent); }

    void Change() {
        CTextStorage* storage = fDocument->GetTextStorage();
        // The range from end to end is empty, so the text is inserted and nothing is replaced: the
        // 4 units of "old\n" grow to the 8 of "old\nnew\n".
        SInt32 end = storage->GetTextLength();
        storage->ReplaceRange(end, end, reinterpret_cast<const UniChar*>(u"new\n"), 4);
        fDocument->SetDirty(true);
    }

    // Serves the event (format and descriptor arguments as AEBuild takes
    // them) to the document as its resolved target; the status, or the
    // status raised.
    template <class... Args>
    OSStatus Serve(AEEventClass eventClass, AEEventID eventID, const char* format, Args... args) {
        // A test may serve several events, so the previous one is disposed of before fEvent is
        // built again; otherwise it would leak.
        AEDisposeDesc(&fEvent);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot
        // stand in a function that returns a status.
        EXPECT_EQ(noErr, AEBuildSelfEvent(&fEvent, eventClass, eventID, format, args...));
        AppleEvent noReply{typeNull, nullptr};
        SmartPtr<TAEServerEvent> server = TAEServerEvent::New(fEvent, noReply, &fDispatcher);
        AEResolveState target;
        target.resolved = fDocument.Get();
        target.status = kAEValueStatusDeliver;
        try {
            // A handler can report failure by returning a status or by raising; both end up as the
            // return value, so tests compare them in the same way.
            return fDocument->HandleEvent(*server, target, 0, nullptr);
        } catch (const Exception& e) {
            return e.GetError();
        }
    }

    fs::path fFolder;
    fs::path fPath;
    SmartPtr<CZendrelTextDocument> fDocument;
    AEDispatcher fDispatcher;
    AppleEvent fEvent{typeNull, nullptr};
};

}  // namespace

TEST_F(DocumentEvents, CloseWithoutSavingLeavesTheFile) {
    Change();
    EXPECT_EQ(0, Serve('core', 'clos', "'savo':'no  '"));
    EXPECT_FALSE(fDocument->IsOpen());
    EXPECT_EQ("old\n", ReadFile(fPath));
}

TEST_F(DocumentEvents, CloseThatAsksFollowsTheAnswer) {
    Change();
    {
        // The block ends this responder's life before the saving one is made, so each close gets
        // its own answer.
        StModalResponder cancel([](const ModalQuestion& q) { return q.cancelButton; });
        // With no 'savo' parameter a changed document still asks, and the cancel comes back as an
        // error and not as a quiet success.
        EXPECT_EQ(userCanceledErr, Serve('core', 'clos', ""));
        EXPECT_TRUE(fDocument->IsOpen());
        EXPECT_TRUE(fDocument->IsDirty());
    }
    StModalResponder save([](const ModalQuestion&) { return 0; });
    EXPECT_EQ(0, Serve('core', 'clos', "'savo':'ask '"));
    EXPECT_FALSE(fDocument->IsOpen());
    EXPECT_EQ("old\nnew\n", ReadFile(fPath));
}

TEST_F(DocumentEvents, CloseWithSaveSavesWithoutAsking) {
    Change();
    // Any question at all fails the test; the cancel answer only lets the code that asked carry
    // on.
    StModalResponder never([](const ModalQuestion& q) {
        ADD_FAILURE() << "asked: " << q.title;
        return q.cancelButton;
    });
    EXPECT_EQ(0, Serve('core', 'clos', "'savo':'yes '"));
    EXPECT_EQ("old\nnew\n", ReadFile(fPath));
    // An option that is not known is refused and does not fall back to asking or saving.
    EXPECT_EQ(errAEEventFailed, Serve('core', 'clos', "'savo':'mayb'"));
}

TEST_F(DocumentEvents, SaveToAFileSavesThereWithoutAPanel) {
    Change();
    fs::path other = fFolder / "other.txt";
    URL url(other);
    CAETempDesc file;
    file.SetCFURL(url, typeWildCard);
    // The @ in the format takes a descriptor pointer from the arguments, which is why the address
    // is passed.
    EXPECT_EQ(0, Serve('core', 'save', "'kfil':@", file.Ptr()));
    EXPECT_EQ("old\nnew\n", ReadFile(other));
    // The original file keeps its old text, yet the document counts as unchanged because its text
    // is now on disk in the other file.
    EXPECT_EQ("old\n", ReadFile(fPath));
    EXPECT_FALSE(fDocument->IsDirty());
}

TEST_F(DocumentEvents, SaveWithoutAFileSavesATitledDocumentInPlace) {
    Change();
    StModalResponder never([](const ModalQuestion& q) {
        ADD_FAILURE() << "asked: " << q.title;
        return q.cancelButton;
    });
    EXPECT_EQ(0, Serve('core', 'save', ""));
    EXPECT_EQ("old\nnew\n", ReadFile(fPath));
    EXPECT_FALSE(fDocument->IsDirty());
}

TEST_F(DocumentEvents, RevertWithoutAskingOrRefusedForABadOption) {
    Change();
    EXPECT_EQ(errAEEventFailed, Serve('misc', 'rvrt', "'revo':'no  '"));
    EXPECT_TRUE(fDocument->IsDirty());
    EXPECT_EQ(0, Serve('misc', 'rvrt', ""));
    EXPECT_FALSE(fDocument->IsDirty());
    // 4 is the length of "old\n"; with the change still in place it would be 8.
    EXPECT_EQ(4, fDocument->GetTextStorage()->GetTextLength());
}

TEST_F(DocumentEvents, EventsForAnotherObjectAreLeftToIt) {
    AEDisposeDesc(&fEvent);
    // The event is built by hand because Serve always names fDocument as the target.
    ASSERT_EQ(noErr, AEBuildSelfEvent(&fEvent, 'core', 'clos', ""));
    AppleEvent noReply{typeNull, nullptr};
    SmartPtr<TAEServerEvent> server = TAEServerEvent::New(fEvent, noReply, &fDispatcher);
    SmartPtr<CZendrelTextDocument> other = CZendrelTextDocument::New();
    AEResolveState target;
    target.resolved = other.Get();
    target.status = kAEValueStatusDeliver;
    EXPECT_EQ(kAEValueStatusNotHandled, fDocument->HandleEvent(*server, target, 0, nullptr));
    EXPECT_TRUE(fDocument->IsOpen());
}

TEST_F(DocumentEvents, ASecondSavePanelWhileOneIsUpIsRefused) {
    SmartPtr<CZendrelTextDocument> untitled = CZendrelTextDocument::New();
    OSStatus nested = noErr;
    // The responder runs while the first panel waits for its answer, so the call inside it is a
    // second panel. The exception is caught here so that it does not pass through the outer panel,
    // and its code is kept for the check below.
    StModalResponder answer([&](const ModalQuestion& q) {
        AEFileRecord inner;
        try {
            untitled->RunModalSavePanel(nullptr, inner);
        } catch (const Exception& e) {
            nested = e.GetError();
        }
        return q.cancelButton;
    });
    AEFileRecord file;
    EXPECT_EQ(kAEAnswerCancel, untitled->RunModalSavePanel(nullptr, file));
    EXPECT_EQ(kAESavePanelBusyErr, nested);
    EXPECT_FALSE(untitled->IsSavePanelUp());
}

TEST_F(DocumentEvents, ClosingAnUntitledDocumentThatIsSavedAsksWhereToAndSavesThere) {
    // Takes the place of the fixture's document, which has a file; Serve uses fDocument, so the
    // event goes to this one.
    fDocument = CZendrelTextDocument::New();
    CTextStorage* storage = fDocument->GetTextStorage();
    // 18 units: 13 for "close-draft 7", 1 for the newline and 4 for "body". The first line is
    // expected to become the name of the file.
    storage->ReplaceRange(0, 0, reinterpret_cast<const UniChar*>(u"close-draft 7\nbody"), 18);
    fDocument->SetDirty(true);
    std::vector<ModalQuestion::Kind> kinds;
    StModalResponder save([&](const ModalQuestion& q) {
        kinds.push_back(q.kind);
        return 0;
    });
    EXPECT_EQ(0, Serve('core', 'clos', "'savo':'ask '"));
    // Fatal on a wrong count, since the next two lines index the vector.
    ASSERT_EQ(2u, kinds.size());
    EXPECT_EQ(ModalQuestion::Kind::sheet, kinds[0]);  // save the changes?
    EXPECT_EQ(ModalQuestion::Kind::panel, kinds[1]);  // where?
    fs::path saved = testsupport::TemporaryHome() / "close-draft 7";
    if (fs::exists(testsupport::TemporaryHome() / "Documents"))
        saved = testsupport::TemporaryHome() / "Documents" / "close-draft 7";
    EXPECT_EQ("close-draft 7\nbody", ReadFile(saved));
    EXPECT_FALSE(fDocument->IsOpen());
    fs::remove(saved);
}

TEST_F(DocumentEvents, UnsavedChangesOfADocumentAreItsOwn) {
    EXPECT_FALSE(fDocument->HasUnsavedChanges());
    Change();
    EXPECT_TRUE(fDocument->HasUnsavedChanges());
    // No window was ever made for the document, so the count is 0 and asking for the first one
    // gives null.
    EXPECT_EQ(0, fDocument->CountWindows('cwin'));
    EXPECT_FALSE(fDocument->GetNthWindow('cwin', 1));
}
