// Edit notifiers: the notices a document's client gets, sent as Apple events
// to this process through the main loop, and what happens when the client
// is not running.

#include "AEEventTestSupport.h"
#include "DocumentsTestSupport.h"
#include "AppleEvents/AEDataModel.h"
#include "AppleEvents/AEEventHandlers.h"
#include "AppleEvents/AETransport.h"
#include "documents/CEditNotifier.h"
#include "documents/CZendrelTextDocument.h"
#include "foundation/CFStringUtilities.h"
#include "scripting/CAEDesc.h"
#include "scripting/ProcessUtilities.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using doctest::OpenDocumentAt;
using doctest::URL;
using doctest::WriteFile;

namespace {

struct Notice {
    std::string event;  // class and ID, eight characters
    SInt32 token = 0;   // 0 when absent
    int moved = -1;     // 'New?': -1 absent
    std::string file;   // the direct object's URL bytes; empty when absent
};

std::vector<Notice> gNotices;

std::string Code(OSType code) {
    char text[4] = {char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
    return std::string(text, 4);
}

OSErr RecordNotice(const AppleEvent* event, AppleEvent*, SRefCon) {
    Notice notice;
    DescType type;
    Size size = 0;
    OSType eventClass = 0, eventID = 0;
    AEGetAttributePtr(event, keyEventClassAttr, typeType, &type, &eventClass, sizeof eventClass, &size);
    AEGetAttributePtr(event, keyEventIDAttr, typeType, &type, &eventID, sizeof eventID, &size);
    notice.event = Code(eventClass) + Code(eventID);
    AEGetParamPtr(event, 'Tokn', typeSInt32, &type, &notice.token, sizeof notice.token, &size);
    Boolean moved = false;
    if (AEGetParamPtr(event, 'New?', typeBoolean, &type, &moved, sizeof moved, &size) == noErr)
        notice.moved = moved ? 1 : 0;
    char url[1024];
    if (AEGetParamPtr(event, keyDirectObject, typeFileURL, &type, url, sizeof url, &size) == noErr)
        notice.file.assign(url, size_t(size));
    gNotices.push_back(notice);
    return noErr;
}

class EditNotifiers : public ::testing::Test {
protected:
    void SetUp() override {
        gNotices.clear();
        fFolder = testsupport::MakeTemporaryFolder("notify");
        for (auto [cls, id] : kNotices)
            ASSERT_EQ(noErr, AEInstallEventHandler(cls, id, RecordNotice, 0, false));
    }
    void TearDown() override {
        for (auto [cls, id] : kNotices)
            AERemoveEventHandler(cls, id, RecordNotice, false);
    }
    static bool WaitForNotices(size_t count) {
        return testsupport::RunMainLoopUntil([count] { return gNotices.size() >= count; });
    }
    SmartPtr<CZendrelTextDocument> Open(const fs::path& path) { return OpenDocumentAt<CZendrelTextDocument>(path); }
    static void Edit(CTextDocument* document) {
        const UniChar x = 'x';
        ASSERT_EQ(noErr, document->GetTextStorage()->ReplaceRange(0, 0, &x, 1));
        document->SetDirty(true);
    }

    static constexpr std::pair<AEEventClass, AEEventID> kNotices[] = {
        {'MMPR', 'SMod'}, {'Q*lt', 'FMod'}, {'Q*lt', 'FCls'}};
    fs::path fFolder;
};

}  // namespace

TEST_F(EditNotifiers, TheClientIsToldOfChangesSavesAndTheCloseWithItsToken) {
    fs::path path = fFolder / "edited.txt";
    WriteFile(path, "text\n");
    SmartPtr<CZendrelTextDocument> document = Open(path);
    SInt32 token = 4711;
    AEDesc tokenDesc;
    ASSERT_EQ(noErr, AECreateDesc(typeSInt32, &token, sizeof token, &tokenDesc));
    CEditNotifier* notifier = AttachEditNotifier(
        document.Get(), kEditNotifyModification | kEditNotifySave | kEditNotifyClose, kQuilletCreatorCode, &tokenDesc);
    AEDisposeDesc(&tokenDesc);
    ASSERT_NE(nullptr, notifier);

    Edit(document.Get());
    Edit(document.Get());  // still changed: no second notice
    ASSERT_EQ(noErr, document->SaveToFileRecord(nullptr));
    ASSERT_TRUE(document->Close(kAESaveOptionDontSave, nullptr));
    ASSERT_TRUE(WaitForNotices(3));
    testsupport::RunMainLoopFor(std::chrono::milliseconds(20));

    ASSERT_EQ(3u, gNotices.size());
    EXPECT_EQ("MMPRSMod", gNotices[0].event);
    EXPECT_EQ("Q*ltFMod", gNotices[1].event);
    EXPECT_EQ(0, gNotices[1].moved);
    EXPECT_EQ("Q*ltFCls", gNotices[2].event);
    for (const Notice& notice : gNotices) {
        EXPECT_EQ(4711, notice.token);
        EXPECT_NE(std::string::npos, notice.file.find("edited.txt")) << notice.file;
    }
    EXPECT_EQ(noErr, notifier->GetLastSendStatus());
}

TEST_F(EditNotifiers, ASaveElsewhereIsToldAsMovedAndCanBecomeTheDisplayPath) {
    fs::path path = fFolder / "first.txt";
    fs::path moved = fFolder / "second.txt";
    WriteFile(path, "text\n");
    SmartPtr<CZendrelTextDocument> document = Open(path);
    AttachEditNotifier(document.Get(), kEditNotifySave | kEditNotifyDisplayNewLocation, kQuilletCreatorCode, nullptr);
    // 'DPth' as a script sets and reads it: UTF-8 text.
    const char remote[] = "ftp://example.invalid/f\xC3\xBCrst.txt";
    AEDesc pathDesc;
    ASSERT_EQ(noErr, AECreateDesc(typeUTF8Text, remote, Size(sizeof remote - 1), &pathDesc));
    EXPECT_TRUE(document->SetProperty('DPth', pathDesc, 0, nullptr));
    AEDisposeDesc(&pathDesc);
    CAETempDesc shownDesc;
    EXPECT_EQ(DescType(typeUTF8Text), document->GetPropertyData('DPth', shownDesc, typeWildCard, 0, nullptr, nullptr));
    CFStringRef shownText = shownDesc.CopyCFString(0);
    EXPECT_EQ(remote, CFStringGetUTF8(shownText));
    CFRelease(shownText);

    Edit(document.Get());
    URL url(moved);
    AEFileRecord target((NSURL*)(CFURLRef)url);
    ASSERT_EQ(noErr, document->SaveToFileRecord(&target));
    ASSERT_TRUE(WaitForNotices(1));
    EXPECT_EQ("Q*ltFMod", gNotices[0].event);
    EXPECT_EQ(1, gNotices[0].moved);
    EXPECT_EQ(0, gNotices[0].token);
    EXPECT_NE(std::string::npos, gNotices[0].file.find("second.txt"));
    CFStringRef shown = document->CopyDisplayPath(-1, nullptr);
    EXPECT_EQ(moved.string(), CFStringGetUTF8(shown));
    CFRelease(shown);
}

TEST_F(EditNotifiers, AClientThatIsNotRunningGetsNothingAndTheStatusSaysSo) {
    fs::path path = fFolder / "alone.txt";
    WriteFile(path, "text\n");
    SmartPtr<CZendrelTextDocument> document = Open(path);
    CEditNotifier* notifier = AttachEditNotifier(document.Get(), kEditNotifyModification | kEditNotifyClose,
                                                 'Nn?!', nullptr);
    Edit(document.Get());
    EXPECT_EQ(procNotFound, notifier->GetLastSendStatus());
    EXPECT_EQ(procNotFound, notifier->SendNotice('Q*lt', 'FCls', nullptr));
    testsupport::RunMainLoopFor(std::chrono::milliseconds(20));
    EXPECT_TRUE(gNotices.empty());
    EXPECT_EQ(nullptr, AttachEditNotifier(nullptr, 1, kQuilletCreatorCode, nullptr));
}

TEST_F(EditNotifiers, AClientInAnotherProcessIsFoundByItsSignatureUntilItIsGone) {
    std::string identifier = aetest::UniqueIdentifier("editor");
    aetest::ChildProcess editor({aetest::TestPeerPath(), "serve", identifier, "Edtr"});
    ASSERT_EQ(editor.waitForLine().rfind("ready ", 0), 0u);
    fs::path path = fFolder / "elsewhere.txt";
    WriteFile(path, "text\n");
    SmartPtr<CZendrelTextDocument> document = Open(path);
    const SInt32 token = 77;
    CAETempDesc tokenDesc;
    ASSERT_EQ(noErr, AECreateDesc(typeSInt32, &token, sizeof token, tokenDesc.Ptr()));
    CEditNotifier* notifier = AttachEditNotifier(document.Get(), kEditNotifyClose, 'Edtr', tokenDesc.Ptr());
    EXPECT_EQ(noErr, notifier->SendNotice('Q*lt', 'FCls', nullptr));
    EXPECT_EQ(editor.waitForLine(), "notice Q*ltFCls token 77");
    EXPECT_TRUE(gNotices.empty()) << "the notice went to the other process, not to this one";

    // The editor dies without cleaning up: its announcement is stale.
    kill(editor.pid(), SIGKILL);
    editor.waitForExit();
    EXPECT_EQ(procNotFound, notifier->SendNotice('Q*lt', 'FCls', nullptr));
    unlink(AEEventSocketPath(identifier).c_str());
    unlink(AEEventAnnouncementPath(identifier).c_str());
}
