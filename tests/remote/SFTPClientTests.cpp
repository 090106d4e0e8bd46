// The SFTP client against a real OpenSSH server on a loopback port.

#include "SSHServer.h"

#include "remote/CSFTPClient.h"
#include "remote/SFTPCommand.h"

#include "AppKit/PasswordEntry.h"
#include "CoreFoundation/ModalAnswers.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <thread>
#include <sys/stat.h>

namespace {

// GoogleTest builds a new fixture for each test, so each has its own daemon, keys, port and served
// folder. A test must also create an StSSHConfig before it connects: that object names the ssh
// configuration, and with it the key and the known hosts, that the login uses.
class SFTPClient : public ::testing::Test {
protected:
    void SetUp() override {
        if (!SSHServer::IsAvailable())
            GTEST_SKIP() << "OpenSSH's sshd is not installed (scripts/bootstrap installs openssh-server)";
        std::string why;
        // An ASSERT in SetUp keeps the test body from running, so no test connects to a daemon
        // that did not start.
        ASSERT_TRUE(fServer.Start(&why)) << why;
        fFiles = testsupport::MakeTemporaryFolder("served");
    }

    OSStatus Connect(CSFTPClient* client) {
        return client->Connect("127.0.0.1", fServer.Port(), fServer.User(), "");
    }

    SSHServer fServer;
    std::filesystem::path fFiles;
};

TEST_F(SFTPClient, DownloadsAndUploadsOverAReplacedFileThatKeepsItsPermissions) {
    StSSHConfig config(fServer.ClientConfig());
    testsupport::WriteFile(fFiles / "notes.txt", "first version\n");
    ::chmod((fFiles / "notes.txt").c_str(), 0640);
    SmartPtr<CSFTPClient> client = CSFTPClient::New();
    ASSERT_EQ(Connect(client.Get()), noErr) << client->GetFailureText();

    const std::filesystem::path local = fFiles / "copy.txt";
    testsupport::WriteFile(local, "");
    // The file is 14 bytes long and the size passed is 3, yet all 14 bytes must arrive.
    ASSERT_EQ(client->GetFile(local, fFiles.string(), "notes.txt", 3), noErr);
    EXPECT_EQ(testsupport::ReadFile(local), "first version\n");  // the expected size does not cut it short

    testsupport::WriteFile(local, "second version\n");
    // The folder is given with a trailing slash here and without one in the download above; both
    // must lead to the same file.
    ASSERT_EQ(client->PutFile(local, fFiles.string() + "/", "notes.txt"), noErr);
    EXPECT_EQ(testsupport::ReadFile(fFiles / "notes.txt"), "second version\n");
    struct stat info {};
    ASSERT_EQ(::stat((fFiles / "notes.txt").c_str(), &info), 0);
    // The mask drops the file type bits. A file newly created under the common umask 022 would
    // show 0644, so 0640 means that the old file's permissions were carried over to the new one.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(fFiles))
        ++entries;
    // The two entries are notes.txt and copy.txt; a partial upload left behind would make a third.
    EXPECT_EQ(entries, 2u) << "no upload leftovers beside the file";

    std::vector<FTPItemRecord> items;
    ASSERT_EQ(client->ListDirectory(fFiles.string(), false, &items), noErr);
    ASSERT_EQ(items.size(), 2u);
    for (const FTPItemRecord& item : items)
        EXPECT_EQ(item.kind, FTPItemRecord::kFile);
}

// The partial uploads beside a file (".<name>.quillet-...").
size_t LeftoversBeside(const std::filesystem::path& folder) {
    size_t count = 0;
    // Adds 1 for a match and 0 otherwise. Only the last path component is searched, so the
    // folder's own name cannot count.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        count += entry.path().filename().string().find(".quillet-") != std::string::npos;
    return count;
}

// A server that cannot replace a file by renaming gets the old file moved
// aside, the new one renamed and the old one removed: never a write in place.
TEST(SFTPClientWithoutPosixRename, ReplacesTheFileWholeAndKeepsItsPermissions) {
    if (!SSHServer::IsAvailable())
        GTEST_SKIP() << "OpenSSH's sshd is not installed";
    SSHServer server;
    // Must come before Start, which writes the options into sshd_config. The -P option makes the
    // SFTP server refuse the named request.
    server.SetSFTPOptions("-P posix-rename");
    std::string why;
    ASSERT_TRUE(server.Start(&why)) << why;
    StSSHConfig config(server.ClientConfig());
    const std::filesystem::path files = testsupport::MakeTemporaryFolder("served");
    testsupport::WriteFile(files / "notes.txt", "first version\n");
    ::chmod((files / "notes.txt").c_str(), 0640);
    SmartPtr<CSFTPClient> client = CSFTPClient::New();
    ASSERT_EQ(client->Connect("127.0.0.1", server.Port(), server.User(), ""), noErr) << client->GetFailureText();
    testsupport::WriteFile(files / "local.txt", "second version\n");
    ASSERT_EQ(client->PutFile(files / "local.txt", files.string(), "notes.txt"), noErr) << client->GetFailureText();
    EXPECT_EQ(testsupport::ReadFile(files / "notes.txt"), "second version\n");
    struct stat info {};
    ASSERT_EQ(::stat((files / "notes.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    // With no fresh.txt on the server there is no old file to move aside, so this covers the same
    // upload without the replacing steps.
    ASSERT_EQ(client->PutFile(files / "local.txt", files.string(), "fresh.txt"), noErr);
    EXPECT_EQ(testsupport::ReadFile(files / "fresh.txt"), "second version\n");
    // Covers both uploads: neither the old file moved aside nor a partial copy may remain.
    EXPECT_EQ(LeftoversBeside(files), 0u);
}

// Stopped half way (as a broken connection would end it), an upload leaves
// the old file whole; its partial copy goes at the next connection.
TEST_F(SFTPClient, AStoppedUploadLeavesTheOldFileWholeAndNoPartialCopy) {
    StSSHConfig config(fServer.ClientConfig());
    testsupport::WriteFile(fFiles / "notes.txt", "first version\n");
    // The source lies outside the served folder, so the listing and the count of leftovers see
    // only what the upload put there.
    const std::filesystem::path big = testsupport::MakeTemporaryFolder("local") / "big.txt";
    testsupport::WriteFile(big, "");
    // Makes a file of 200 * 1,048,576 = 209,715,200 bytes without writing its contents, long
    // enough for the stop to land while data is still moving.
    std::filesystem::resize_file(big, 200u << 20);
    SmartPtr<CSFTPClient> client = CSFTPClient::New();
    ASSERT_EQ(Connect(client.Get()), noErr) << client->GetFailureText();
    // PutFile blocks this thread, so the stop has to come from another one. Waiting for the first
    // bytes puts it in the middle of the transfer rather than before its start.
    std::thread stopper([&] {
        while (client->BytesMoved() == 0)
            std::this_thread::yield();
        client->RequestStop();
    });
    const OSStatus status = client->PutFile(big, fFiles.string(), "notes.txt");
    // The thread uses the client by reference and must have ended before the test goes on; a
    // failed ASSERT with it still joinable would end the whole program.
    stopper.join();
    EXPECT_EQ(status, userCanceledErr);
    EXPECT_EQ(testsupport::ReadFile(fFiles / "notes.txt"), "first version\n");
    // The stop request is withdrawn before the client is used again. The test makes no new Connect
    // call: the listing itself has to succeed, and by its end the partial copy must be gone.
    client->ClearStop();
    std::vector<FTPItemRecord> items;
    ASSERT_EQ(client->ListDirectory(fFiles.string(), true, &items), noErr) << client->GetFailureText();
    EXPECT_EQ(LeftoversBeside(fFiles), 0u);
}

TEST_F(SFTPClient, ADownloadPastTheLimitIsRefusedWithAMessage) {
    StSSHConfig config(fServer.ClientConfig());
    testsupport::WriteFile(fFiles / "big.txt", std::string(200000, 'x'));
    testsupport::WriteFile(fFiles / "copy.txt", "");
    SmartPtr<CSFTPClient> client = CSFTPClient::New();
    ASSERT_EQ(Connect(client.Get()), noErr) << client->GetFailureText();
    client->SetDownloadLimit(50000);
    EXPECT_EQ(client->GetFile(fFiles / "copy.txt", fFiles.string(), "big.txt", -1), kFileTransferTooLargeErr);
    EXPECT_NE(client->GetFailureText().find("larger than"), std::string::npos);
    // The limit may be overrun by one read of at most 32,768 bytes: the copy may reach 82,768
    // bytes but never the full 200,000.
    EXPECT_LE(std::filesystem::file_size(fFiles / "copy.txt"), 50000u + 32768u);
}

TEST_F(SFTPClient, CountsItsUsesAndAnswersTheHomeFolder) {
    StSSHConfig config(fServer.ClientConfig());
    SmartPtr<CSFTPClient> client = CSFTPClient::New();
    ASSERT_EQ(Connect(client.Get()), noErr) << client->GetFailureText();
    // A second Connect on an open client adds a use to the same connection, and each Disconnect
    // gives one back. The count goes 1, 2, 1, 0, and only the last step closes the connection.
    EXPECT_EQ(Connect(client.Get()), noErr);
    EXPECT_EQ(client->GetUseCount(), 2);
    client->Disconnect();
    EXPECT_TRUE(client->IsConnected());
    std::string home;
    // Asked after the first Disconnect, so the answer also shows that the remaining use still has
    // a working connection.
    ASSERT_EQ(client->GetCurrentDirectory(&home, true), noErr);
    EXPECT_EQ(home.front(), '/');
    client->Disconnect();
    EXPECT_FALSE(client->IsConnected());
}

TEST_F(SFTPClient, AMissingFileIsTheServersNoSuchFile) {
    StSSHConfig config(fServer.ClientConfig());
    SmartPtr<CSFTPClient> client = CSFTPClient::New();
    ASSERT_EQ(Connect(client.Get()), noErr) << client->GetFailureText();
    const std::filesystem::path local = fFiles / "copy.txt";
    testsupport::WriteFile(local, "kept?");
    // Status 2 is SFTP's "no such file"; the client reports server statuses as the base plus the
    // number, which keeps them apart from its own error codes.
    EXPECT_EQ(client->GetFile(local, fFiles.string(), "missing.txt", -1), kSFTPServerStatusBase + 2);
    EXPECT_EQ(client->PutFile(local, (fFiles / "no-such-folder").string(), "x.txt"), kSFTPServerStatusBase + 2);
    // The target is refused with the client's own code, not a server status, although the source
    // "a" does not exist either.
    EXPECT_EQ(client->Rename("a", "/etc/passwd"), kSFTPBadRenameTargetErr);
}

TEST_F(SFTPClient, ARefusedLoginEndsTheConnectionWithSshsWords) {
    // The stranger's key is missing from authorized_keys and the configuration turns password
    // logins off, so ssh has nothing else to try and gives up without a question.
    StSSHConfig config(fServer.StrangerConfig());
    SmartPtr<CSFTPClient> client = CSFTPClient::New();
    EXPECT_EQ(Connect(client.Get()), kSFTPConnectionLostErr);
    EXPECT_NE(client->GetFailureText().find("Permission denied"), std::string::npos) << client->GetFailureText();
    EXPECT_FALSE(client->IsConnected());
}

TEST_F(SFTPClient, AChangedHostKeyIsRefused) {
    // The known_hosts file of this configuration lists a different key for the same address and
    // port, which ssh treats as a changed key and not as an unknown host.
    StSSHConfig config(fServer.WrongHostKeyConfig());
    std::vector<ModalQuestion> asked;
    // Records the question and cancels it, so that no editor is opened by the test.
    ModalResponder previous = SetModalResponder([&](const ModalQuestion& question) {
        asked.push_back(question);
        return question.cancelButton;
    });
    SmartPtr<CSFTPClient> client = CSFTPClient::New();
    EXPECT_EQ(Connect(client.Get()), kSFTPHostKeyChangedErr) << client->GetFailureText();
    // The user is offered the known_hosts file to mend.
    EXPECT_TRUE(testsupport::RunMainLoopUntil([&] { return !asked.empty(); }));
    // The responder refers to the local list of questions, so the earlier one goes back before an
    // ASSERT can leave the function.
    SetModalResponder(previous);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, "Host key verification failed");
    EXPECT_EQ(asked[0].buttons.front(), "Edit");
}

// ssh asks the askpass helper whether to go on; the question, with the key's
// fingerprint, reaches the user, and only an OK accepts the key.
TEST_F(SFTPClient, AnUnknownHostKeyIsAcceptedOnlyWhenTheUserSaysSo) {
    ::setenv("QUILLET_HELPERS_DIR", QL_ASKPASS_HELPER_DIR, 1);
    StSSHConfig config(fServer.UnknownHostConfig());
    // The order matters. Both refusals must leave no_known_hosts empty, so that the next round is
    // asked again; OK comes last because ssh then stores the key and would ask no more.
    for (const int answer : {-1, 1, 0}) {  // nobody there, Cancel, OK
        std::vector<ModalQuestion> asked;
        ModalResponder previous = SetModalResponder([&](const ModalQuestion& question) {
            asked.push_back(question);
            return answer;
        });
        SmartPtr<CSFTPClient> client = CSFTPClient::New();
        const OSStatus status = Connect(client.Get());
        SetModalResponder(previous);
        // Unlike the changed key's question, this one has been asked by the time Connect returns,
        // because ssh waits for the answer; the main loop need not run.
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].title, "Continue Connecting?");
        EXPECT_NE(asked[0].informativeText.find("SHA256:"), std::string::npos) << asked[0].informativeText;
        if (answer == 0) {
            EXPECT_EQ(status, noErr) << client->GetFailureText();
            // ssh itself writes the accepted key into the configured known_hosts file, which
            // started out empty.
            EXPECT_NE(testsupport::ReadFile(fServer.Folder() / "no_known_hosts"), "");
        } else {
            EXPECT_EQ(status, userCanceledErr);
            EXPECT_EQ(testsupport::ReadFile(fServer.Folder() / "no_known_hosts"), "");
        }
    }
    ::unsetenv("QUILLET_HELPERS_DIR");
}

// ssh's question for the key's passphrase reaches the password dialog; a
// cancelled dialog ends the connection as cancelled.
TEST_F(SFTPClient, APassphraseQuestionReachesThePasswordDialog) {
    ::setenv("QUILLET_HELPERS_DIR", QL_ASKPASS_HELPER_DIR, 1);
    StSSHConfig config(fServer.LockedKeyConfig());
    // The first round cancels the dialog by returning no value, the second types the right
    // passphrase. A cancelled round changes nothing on disk, so the second starts from the same
    // state.
    for (const bool typed : {false, true}) {
        std::vector<std::string> prompts;
        StPasswordResponder responder([&](const PasswordQuestion& question) -> std::optional<std::string> {
            prompts.push_back(question.prompt);
            if (!typed)
                return std::nullopt;
            return std::string(SSHServer::kKeyPassphrase);
        });
        SmartPtr<CSFTPClient> client = CSFTPClient::New();
        const OSStatus status = Connect(client.Get());
        // Exactly one question in either round: a cancelled dialog must not be followed by another
        // try.
        ASSERT_EQ(prompts.size(), 1u);
        EXPECT_NE(prompts[0].find("passphrase"), std::string::npos) << prompts[0];
        EXPECT_EQ(status, typed ? noErr : userCanceledErr) << client->GetFailureText();
    }
    ::unsetenv("QUILLET_HELPERS_DIR");
}

TEST(SSHArguments, HostAndUserAreSeparateArgumentsAndNeverOptions) {
    std::vector<std::string> arguments;
    // Port 22 is ssh's default and adds no -p. With -s the final "sftp" names a subsystem rather
    // than a command, and "--" ends the options, so the host after it cannot be read as one.
    ASSERT_EQ(MakeSSHArguments("example.org", 22, "u", false, &arguments), noErr);
    EXPECT_EQ(arguments, (std::vector<std::string>{"ssh", "-s", "-oFallBackToRsh=no", "-oCompression=no", "-l", "u",
                                                   "--", "example.org", "sftp"}));
    // The same vector is passed again and must hold only the new list, not the old one with more
    // added. An empty user leaves out -l altogether, so ssh chooses the name.
    ASSERT_EQ(MakeSSHArguments("example.org", 2222, "", true, &arguments), noErr);
    EXPECT_EQ(arguments, (std::vector<std::string>{"ssh", "-p", "2222", "-s", "-oFallBackToRsh=no",
                                                   "-oCompression=yes", "--", "example.org", "sftp"}));
    struct Refused {
        const char* host;
        const char* user;
    };
    // Covers a leading dash in either field, an empty host, spaces, a newline, and an "@" that
    // would bring a second user name into the host.
    for (const Refused& refused : {Refused{"-oProxyCommand=touch /tmp/x", "u"}, Refused{"", "u"},
                                   Refused{"a b", "u"}, Refused{"h@x", "u"}, Refused{"h", "-oProxyCommand=x"},
                                   Refused{"h\n", "u"}, Refused{"h", "u v"}})
        EXPECT_EQ(MakeSSHArguments(refused.host, 0, refused.user, false, &arguments), paramErr) << refused.host;
}

}  // namespace
