// Files on an SFTP server opened as documents, edited and saved back, against
// a real OpenSSH server on a loopback port.

#include "FTPServer.h"
#include "SSHServer.h"

#include "CoreFoundation/ModalAnswers.h"
#include "documents/AutoSaveReopen.h"
#include "documents/AutoSaveRecovery.h"
#include "documents/MAEDocManager.h"
#include "documents/TextFileReader.h"
#include "foundation/Exception.h"
#include "foundation/ObjectRef.h"
#include "remote/CFTPClient.h"
#include "remote/CRemoteTextDocument.h"
#include "remote/CSFTPClient.h"
#include "remote/RemoteDocuments.h"
#include "remote/RemoteTransfer.h"
#include "windows/XQProgressController.h"
#include "AppKit/ProgressPanel.h"
#include "remote/SFTPCommand.h"
#include "scripting/CAERecord.h"

#include <ObjectModelSupport.h>
#include <TestSupport.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

std::string TextOf(CDocument* document) {
    auto text = Adopt(document->GetTextStorage()->CopyText(nullptr));
    return CFStringGetUTF8(text.Get());
}

void Type(CDocument* document, const char* text) {
    const std::string typed = text;
    const std::vector<UniChar> characters(typed.begin(), typed.end());
    ASSERT_EQ(document->GetTextStorage()->ReplaceRange(0, 0, characters.data(), SInt32(characters.size())), noErr);
    document->SetDirty(true);
    document->SetModified(true);
}

class RemoteDocument : public ::testing::Test {
protected:
    void SetUp() override {
        if (!SSHServer::IsAvailable())
            GTEST_SKIP() << "OpenSSH's sshd is not installed (scripts/bootstrap installs openssh-server)";
        std::string why;
        ASSERT_TRUE(fServer.Start(&why)) << why;
        testsupport::MakeObjectAccessorAndPreferences();
        InstallTextStorageFileReader();
        fManager = std::make_unique<MAEDocManager>();
        fManager->RegisterDocumentType(kRemoteTextDocumentClass, 'TxtW', true, MakeRemoteTextDocument);
        fFiles = testsupport::MakeTemporaryFolder("served");
        testsupport::WriteFile(fFiles / "hello.c", "int main(void) { return 0; }\n");
    }
    void TearDown() override {
        if (fManager)
            fManager->ForEachDocument([&](CDocument* document) {
                fManager->CloseDocument(document, kAESaveOptionDontSave, nullptr);
                return true;
            }, typeWildCard);
        fManager.reset();
    }

    SmartPtr<CDocument> Open(const std::string& path) {
        auto text = Adopt(CFStringCreateWithUTF8(fServer.URL(path)));
        auto url = Adopt(CFURLCreateWithString(nullptr, text.Get(), nullptr));
        return OpenRemoteURLEvent(nullptr, url.Get());
    }

    SSHServer fServer;
    std::unique_ptr<MAEDocManager> fManager;
    std::filesystem::path fFiles;
};

TEST_F(RemoteDocument, OpensEditsAndSavesBackToTheServer) {
    StSSHConfig config(fServer.ClientConfig());
    SmartPtr<CDocument> document = Open((fFiles / "hello.c").string());
    ASSERT_TRUE(document);
    EXPECT_EQ(TextOf(document.Get()), "int main(void) { return 0; }\n");
    auto title = Adopt(document->CopyDisplayName());
    EXPECT_EQ(CFStringGetUTF8(title.Get()), "hello.c");
    // Shown without a password, with the server path after the host's "/".
    EXPECT_EQ(CFStringGetUTF8(document->GetDisplayPath()), "sftp://" + fServer.User() + ":@127.0.0.1:" +
                                                               std::to_string(fServer.Port()) + "/" +
                                                               (fFiles / "hello.c").string());

    CAETempDesc remote;
    document->GetPropertyData('FTP?', remote, typeBoolean, 0, nullptr, nullptr);
    EXPECT_TRUE(remote.GetBoolean());
    CAETempDesc location;
    document->GetPropertyData('FTPp', location, typeAERecord, 0, nullptr, nullptr);
    auto path = Adopt(CAERecord::Over(location).CopyCFString('FTPc', 0));
    EXPECT_EQ(CFStringGetUTF8(path.Get()), (fFiles / "hello.c").string());
    EXPECT_FALSE(CAERecord::Over(location).HasKey('ArGp'));

    Type(document.Get(), "// edited\n");
    ASSERT_EQ(document->SaveToFileRecord(nullptr), noErr);
    EXPECT_EQ(testsupport::ReadFile(fFiles / "hello.c"), "// edited\nint main(void) { return 0; }\n");
    EXPECT_FALSE(document->IsModified());

    EXPECT_EQ(Open((fFiles / "hello.c").string()).Get(), document.Get()) << "the open document is shown again";
}

TEST_F(RemoteDocument, AFailedUploadKeepsTheDocumentChangedAndItsCopy) {
    StSSHConfig config(fServer.ClientConfig());
    SmartPtr<CDocument> document = Open((fFiles / "hello.c").string());
    ASSERT_TRUE(document);
    const std::string copy = static_cast<CRemoteTextDocument*>(document.Get())->GetCopyPath();
    std::filesystem::remove_all(fFiles);
    Type(document.Get(), "// edited\n");
    try {
        document->SaveToFileRecord(nullptr);
        ADD_FAILURE() << "the save succeeded";
    } catch (const Exception& e) {
        EXPECT_EQ(e.GetOSStatus(), kSFTPServerStatusBase + 2);
    }
    EXPECT_TRUE(document->IsModified());
    EXPECT_EQ(testsupport::ReadFile(copy), "// edited\nint main(void) { return 0; }\n");

    // The server is back: the next save goes through without asking whether
    // another program changed the copy (it was this document's own write).
    std::vector<std::string> asked;
    ModalResponder previous = SetModalResponder([&](const ModalQuestion& question) {
        asked.push_back(question.title);
        return question.cancelButton;
    });
    std::filesystem::create_directories(fFiles);
    Type(document.Get(), "// again\n");
    EXPECT_EQ(document->SaveToFileRecord(nullptr), noErr);
    SetModalResponder(previous);
    EXPECT_TRUE(asked.empty()) << asked.front();
    EXPECT_EQ(testsupport::ReadFile(fFiles / "hello.c"), "// again\n// edited\nint main(void) { return 0; }\n");
    EXPECT_FALSE(document->IsModified());
}

// The download runs on a worker while the main loop goes on; the progress
// window's Stop, clicked once bytes have come, ends it and opens nothing.
TEST_F(RemoteDocument, StopEndsA100MegabyteDownloadAndOpensNothing) {
    StSSHConfig config(fServer.ClientConfig());
    XQProgressController::setDisplayDelay(0);
    testsupport::WriteFile(fFiles / "big.txt", "");
    std::filesystem::resize_file(fFiles / "big.txt", 100u << 20);
    bool clicked = false, loopRan = false, over = false;
    int pending = 0;  // looks scheduled and not yet run
    std::function<void()> watch = [&] {
        --pending;
        loopRan = true;
        XQProgressController* progress = CurrentRemoteOperationProgress();
        if (progress && progress->progressBarCurrentValue() > 0) {
            progress->progressPanel().ClickCancelButton();
            clicked = true;
        } else if (!over) {
            ++pending;
            testsupport::Later(0.01, watch);
        }
    };
    ++pending;
    testsupport::Later(0.01, watch);
    try {
        Open((fFiles / "big.txt").string());
        ADD_FAILURE() << "the download was not stopped";
    } catch (const Exception& e) {
        EXPECT_EQ(e.GetOSStatus(), userCanceledErr);
    }
    over = true;
    testsupport::RunMainLoopUntil([&] { return pending == 0; });  // no look left to run after the test
    XQProgressController::setDisplayDelay(2);
    EXPECT_TRUE(loopRan) << "the main loop waited for the network";
    EXPECT_TRUE(clicked);
    EXPECT_EQ(fManager->CountDocuments(typeWildCard), 0);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(FTPTemporaryFolder()))
        EXPECT_NE(entry.path().filename().string().rfind("big", 0), 0u) << "the stopped download left its copy";
}

// A recovery copy of a remote document names its server file, and comes
// back bound to it: saving the recovered document uploads again.
TEST_F(RemoteDocument, ARecoveredDocumentKeepsItsServerFile) {
    StSSHConfig config(fServer.ClientConfig());
    SetAutoSaveRemoteDocumentMaker(MakeRecoveredRemoteDocument);
    SmartPtr<CDocument> document = Open((fFiles / "hello.c").string());
    ASSERT_TRUE(document);
    Type(document.Get(), "// unsaved\n");
    ASSERT_EQ(document->AutoSave(), noErr);
    NSURL* recovery = AutoSaveFileURLForDocumentID(document->GetIdentifier());
    ASSERT_TRUE(recovery);
    const std::filesystem::path kept = testsupport::MakeTemporaryFolder("recovery") / "copy.autosave";
    std::filesystem::copy_file(_CFURLGetFileSystemPath((CFURLRef)recovery), kept);
    fManager->CloseDocument(document.Get(), kAESaveOptionDontSave, nullptr);
    document = nullptr;

    testsupport::FileURL copy(kept);
    SmartPtr<CDocument> recovered = ReopenAutoSaveRecoveryFile(copy);
    SetAutoSaveRemoteDocumentMaker(nullptr);
    auto* remote = dynamic_cast<CRemoteTextDocument*>(recovered.Get());
    ASSERT_TRUE(remote) << "the recovered document lost its server";
    EXPECT_EQ(remote->GetLocation().path, (fFiles / "hello.c").string());
    EXPECT_TRUE(recovered->IsDirty());
    ASSERT_EQ(recovered->SaveToFileRecord(nullptr), noErr);
    EXPECT_EQ(testsupport::ReadFile(fFiles / "hello.c"), "// unsaved\nint main(void) { return 0; }\n");
}

TEST_F(RemoteDocument, AMissingFileAndARefusedLoginOpenNothing) {
    {
        StSSHConfig config(fServer.ClientConfig());
        try {
            Open((fFiles / "missing.c").string());
            ADD_FAILURE() << "a missing file opened";
        } catch (const Exception& e) {
            EXPECT_EQ(e.GetOSStatus(), kSFTPServerStatusBase + 2);
        }
    }
    StSSHConfig config(fServer.StrangerConfig());
    try {
        Open((fFiles / "hello.c").string());
        ADD_FAILURE() << "a refused login opened the file";
    } catch (const Exception& e) {
        EXPECT_EQ(e.GetOSStatus(), kSFTPConnectionLostErr);
        auto message = Adopt(e.CopyErrorString());
        EXPECT_NE(CFStringGetUTF8(message.Get()).find("Permission denied"), std::string::npos);
    }
    EXPECT_EQ(fManager->CountDocuments(typeWildCard), 0);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(FTPTemporaryFolder()))
        EXPECT_NE(entry.path().filename().string().rfind("missing", 0), 0u) << "a failed download left its copy";
}

TEST(FTPDocument, OpensFromAnAnonymousServerAndSavesBack) {
    if (!FTPServer::IsAvailable())
        GTEST_SKIP() << "vsftpd is not installed (scripts/bootstrap installs it)";
    FTPServer server;
    std::string why;
    ASSERT_TRUE(server.Start(&why)) << why;
    testsupport::WriteFile(server.Root() / "readme.txt", "hello\n");
    testsupport::MakeObjectAccessorAndPreferences();
    InstallTextStorageFileReader();
    MAEDocManager manager;
    manager.RegisterDocumentType(kRemoteTextDocumentClass, 'TxtW', true, MakeRemoteTextDocument);
    auto text = Adopt(CFStringCreateWithUTF8(server.URL("readme.txt")));
    auto url = Adopt(CFURLCreateWithString(nullptr, text.Get(), nullptr));
    SmartPtr<CDocument> document = OpenRemoteURLEvent(nullptr, url.Get());
    ASSERT_TRUE(document);
    EXPECT_EQ(TextOf(document.Get()), "hello\n");
    Type(document.Get(), "well, ");
    ASSERT_EQ(document->SaveToFileRecord(nullptr), noErr);
    EXPECT_EQ(testsupport::ReadFile(server.Root() / "readme.txt"), "well, hello\n");

    auto missing = Adopt(CFURLCreateWithString(nullptr, CFSTR("ftp://127.0.0.1:1/x.txt"), nullptr));
    try {
        OpenRemoteURLEvent(nullptr, missing.Get());
        ADD_FAILURE() << "a server that is not there opened a document";
    } catch (const Exception& e) {
        EXPECT_EQ(e.GetOSStatus(), kFTPConnectionLostErr);
    }
    manager.CloseDocument(document.Get(), kAESaveOptionDontSave, nullptr);
}

}  // namespace
