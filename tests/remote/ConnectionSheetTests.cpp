// The connection sheet, typed into with real key and mouse events on the
// offscreen platform, and Save to Server through it against a real server.

#include "../platform/HIToolboxTestSupport.h"
#include "FTPServer.h"

#include "CoreFoundation/ModalAnswers.h"
#include "documents/CZendrelTextDocument.h"
#include "documents/MAEDocManager.h"
#include "documents/TextFileReader.h"
#include "foundation/ObjectRef.h"
#include "remote/CRemoteTextDocument.h"
#include "remote/FTPConnectionSheetController.h"
#include "remote/RemoteDocuments.h"

#include <ObjectModelSupport.h>
#include <TestSupport.h>
#include <gtest/gtest.h>

#include <optional>

namespace {

using Sheet = FTPConnectionSheetController;
using testsupport::RunMainLoopFor;

ControlRef Control(WindowRef window, SInt32 id) {
    const ControlID controlID = {Sheet::kSignature, id};
    ControlRef found = nullptr;
    GetControlByID(window, &controlID, &found);
    return found;
}

// Clicks into the control as a user would.
void ClickControl(WindowRef window, SInt32 id) {
    QDRect bounds{};
    ASSERT_EQ(GetControlBounds(Control(window, id), &bounds), noErr);
    hitest::Click(window, QPointF((bounds.left + bounds.right) / 2.0, (bounds.top + bounds.bottom) / 2.0));
    RunMainLoopFor(std::chrono::milliseconds(10));
}

// Selects what the field holds and types the text over it, one key at a time.
void TypeInto(WindowRef window, SInt32 id, const std::string& text) {
    ClickControl(window, id);
    hitest::SendKey(window, QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
    hitest::SendKey(window, QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    for (char c : text) {
        const QString key(QChar::fromLatin1(c));
        hitest::SendKey(window, QEvent::KeyPress, key.toUpper().at(0).unicode(), Qt::NoModifier, key);
        hitest::SendKey(window, QEvent::KeyRelease, key.toUpper().at(0).unicode(), Qt::NoModifier, key);
    }
    RunMainLoopFor(std::chrono::milliseconds(20));
}

std::string FieldText(WindowRef window, SInt32 id) {
    CFStringRef text = nullptr;
    GetControlData(Control(window, id), 0, kControlEditTextCFStringTag, sizeof text, &text, nullptr);
    std::string result = text ? CFStringGetUTF8(text) : std::string();
    if (text)
        CFRelease(text);
    return result;
}

// Runs the sheet as a panel; the user acts in it, then presses the button.
std::optional<std::string> RunSheet(CFURLRef initial, const std::function<int(WindowRef)>& act) {
    std::optional<std::string> result;
    StModalResponder responder([&](const ModalQuestion&) { return act(GetUserFocusWindow()); });
    EXPECT_EQ(Sheet::RunConnectionSheet(nullptr, initial, [&](CFURLRef url) {
                  result = url ? CFStringGetUTF8(CFURLGetString(url)) : std::string("<cancelled>");
              }),
              noErr);
    RunMainLoopFor(std::chrono::milliseconds(10));  // the controller goes
    return result;
}

TEST(ConnectionSheet, TypedFieldsMakeOneURLWithThePasswordAndFTPSaysItIsUnencrypted) {
    bool warnedForFTP = false, warnedForSFTP = true, okWithoutHost = true;
    std::string portAfterSwitch;
    const auto result = RunSheet(nullptr, [&](WindowRef window) {
        okWithoutHost = IsControlEnabled(Control(window, Sheet::kConnectButtonID));
        warnedForFTP = IsControlVisible(Control(window, Sheet::kUnencryptedNoteID));
        TypeInto(window, Sheet::kHostID, "files.example.org");
        TypeInto(window, Sheet::kUserID, "ann");
        TypeInto(window, Sheet::kPasswordID, "p@ss:w");
        TypeInto(window, Sheet::kPathID, "/srv/www/");
        ClickControl(window, Sheet::kSFTPID);
        portAfterSwitch = FieldText(window, Sheet::kPortID);
        warnedForSFTP = IsControlVisible(Control(window, Sheet::kUnencryptedNoteID));
        return 0;  // Connect
    });
    EXPECT_FALSE(okWithoutHost);
    EXPECT_TRUE(warnedForFTP);
    EXPECT_FALSE(warnedForSFTP);
    EXPECT_EQ(portAfterSwitch, "22");
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, "sftp://ann:p%40ss%3Aw@files.example.org//srv/www/");

    const auto cancelled = RunSheet(nullptr, [&](WindowRef window) {
        TypeInto(window, Sheet::kHostID, "h");
        return 1;
    });
    EXPECT_EQ(cancelled, std::optional<std::string>("<cancelled>"));
}

TEST(ConnectionSheet, AnInitialLocationFillsTheFieldsAndAnOtherPortIsKept) {
    auto url = Adopt(CFURLCreateWithString(nullptr, CFSTR("ftp://bob@h.example:2121/pub/"), nullptr));
    std::string host, port, user, path;
    const auto result = RunSheet(url.Get(), [&](WindowRef window) {
        host = FieldText(window, Sheet::kHostID);
        user = FieldText(window, Sheet::kUserID);
        path = FieldText(window, Sheet::kPathID);
        ClickControl(window, Sheet::kSFTPID);
        port = FieldText(window, Sheet::kPortID);
        return 0;
    });
    EXPECT_EQ(host, "h.example");
    EXPECT_EQ(user, "bob");
    EXPECT_EQ(path, "pub/");
    EXPECT_EQ(port, "2121");
    EXPECT_EQ(result, std::optional<std::string>("sftp://bob:@h.example:2121/pub/"));
}

// Save to Server of an untitled document: its text goes to the server and
// the document now lives there; a failure leaves it as it was.
TEST(SaveToServer, AnUntitledDocumentMovesToTheServer) {
    if (!FTPServer::IsAvailable())
        GTEST_SKIP() << "vsftpd is not installed (scripts/bootstrap installs it)";
    FTPServer server;
    std::string why;
    ASSERT_TRUE(server.Start(&why)) << why;
    testsupport::MakeObjectAccessorAndPreferences();
    InstallTextStorageFileReader();
    auto manager = std::make_unique<MAEDocManager>();
    manager->RegisterDocumentType(kRemoteTextDocumentClass, 'TxtW', true, MakeRemoteTextDocument);
    SmartPtr<CZendrelTextDocument> untitled = CZendrelTextDocument::New();
    manager->RegisterDocument(untitled.Get());
    const std::vector<UniChar> text{'h', 'i', '\n'};
    ASSERT_EQ(untitled->GetTextStorage()->ReplaceRange(0, 0, text.data(), SInt32(text.size())), noErr);
    untitled->SetDirty(true);

    auto missing = Adopt(CFStringCreateWithUTF8(server.URL("no-such-folder/")));
    auto missingURL = Adopt(CFURLCreateWithString(nullptr, missing.Get(), nullptr));
    EXPECT_THROW(SaveDocumentToServerURL(untitled.Get(), false, missingURL.Get()), Exception);
    EXPECT_TRUE(untitled->IsDirty());
    EXPECT_FALSE(untitled->HasFile());

    std::filesystem::create_directories(server.Root() / "pub");
    auto folder = Adopt(CFStringCreateWithUTF8(server.URL("pub/")));
    auto folderURL = Adopt(CFURLCreateWithString(nullptr, folder.Get(), nullptr));
    auto name = Adopt(untitled->CopyDisplayName());
    ASSERT_EQ(SaveDocumentToServerURL(untitled.Get(), false, folderURL.Get()), noErr);
    const std::filesystem::path uploaded = server.Root() / "pub" / CFStringGetUTF8(name.Get());
    EXPECT_EQ(testsupport::ReadFile(uploaded), "hi\n");
    SmartPtr<CDocument> remote = manager->FindDocument(false, typeWildCard, [](CDocument* document) {
        return dynamic_cast<CRemoteTextDocument*>(document) != nullptr;
    });
    ASSERT_TRUE(remote);
    EXPECT_EQ(manager->CountDocuments(typeWildCard), 1) << "the untitled document went to the server";
    manager->ForEachDocument([&](CDocument* document) {
        manager->CloseDocument(document, kAESaveOptionDontSave, nullptr);
        return true;
    }, typeWildCard);
}

}  // namespace
