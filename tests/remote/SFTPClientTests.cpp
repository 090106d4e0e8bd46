// The SFTP client against a real OpenSSH server on a loopback port.

#include "SSHServer.h"

#include "remote/CSFTPClient.h"
#include "remote/SFTPCommand.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

namespace {

class SFTPClient : public ::testing::Test {
protected:
    void SetUp() override {
        if (!SSHServer::IsAvailable())
            GTEST_SKIP() << "OpenSSH's sshd is not installed (scripts/bootstrap installs openssh-server)";
        std::string why;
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
    ASSERT_EQ(client->GetFile(local, fFiles.string(), "notes.txt", 3), noErr);
    EXPECT_EQ(testsupport::ReadFile(local), "first version\n");  // the expected size does not cut it short

    testsupport::WriteFile(local, "second version\n");
    ASSERT_EQ(client->PutFile(local, fFiles.string() + "/", "notes.txt"), noErr);
    EXPECT_EQ(testsupport::ReadFile(fFiles / "notes.txt"), "second version\n");
    struct stat info {};
    ASSERT_EQ(::stat((fFiles / "notes.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(fFiles))
        ++entries;
    EXPECT_EQ(entries, 2u) << "no upload leftovers beside the file";

    std::vector<FTPItemRecord> items;
    ASSERT_EQ(client->ListDirectory(fFiles.string(), false, &items), noErr);
    ASSERT_EQ(items.size(), 2u);
    for (const FTPItemRecord& item : items)
        EXPECT_EQ(item.kind, FTPItemRecord::kFile);
}

TEST_F(SFTPClient, CountsItsUsesAndAnswersTheHomeFolder) {
    StSSHConfig config(fServer.ClientConfig());
    SmartPtr<CSFTPClient> client = CSFTPClient::New();
    ASSERT_EQ(Connect(client.Get()), noErr) << client->GetFailureText();
    EXPECT_EQ(Connect(client.Get()), noErr);
    EXPECT_EQ(client->GetUseCount(), 2);
    client->Disconnect();
    EXPECT_TRUE(client->IsConnected());
    std::string home;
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
    EXPECT_EQ(client->GetFile(local, fFiles.string(), "missing.txt", -1), kSFTPServerStatusBase + 2);
    EXPECT_EQ(client->PutFile(local, (fFiles / "no-such-folder").string(), "x.txt"), kSFTPServerStatusBase + 2);
    EXPECT_EQ(client->Rename("a", "/etc/passwd"), kSFTPBadRenameTargetErr);
}

TEST_F(SFTPClient, ARefusedLoginEndsTheConnectionWithSshsWords) {
    StSSHConfig config(fServer.StrangerConfig());
    SmartPtr<CSFTPClient> client = CSFTPClient::New();
    EXPECT_EQ(Connect(client.Get()), kSFTPConnectionLostErr);
    EXPECT_NE(client->GetFailureText().find("Permission denied"), std::string::npos) << client->GetFailureText();
    EXPECT_FALSE(client->IsConnected());
}

TEST_F(SFTPClient, AChangedHostKeyIsRefused) {
    StSSHConfig config(fServer.WrongHostKeyConfig());
    SmartPtr<CSFTPClient> client = CSFTPClient::New();
    EXPECT_EQ(Connect(client.Get()), kSFTPHostKeyChangedErr) << client->GetFailureText();
}

TEST_F(SFTPClient, AnUnknownHostKeyIsNeverAcceptedUnasked) {
    // ssh asks the askpass helper whether to go on; the connection refuses.
    ::setenv("QUILLET_HELPERS_DIR", QL_ASKPASS_HELPER_DIR, 1);
    StSSHConfig config(fServer.UnknownHostConfig());
    SmartPtr<CSFTPClient> client = CSFTPClient::New();
    EXPECT_EQ(Connect(client.Get()), kSFTPConnectionLostErr);
    EXPECT_NE(client->GetFailureText().find("Host key verification failed"), std::string::npos)
        << client->GetFailureText();
    EXPECT_EQ(testsupport::ReadFile(fServer.Folder() / "no_known_hosts"), "");
    ::unsetenv("QUILLET_HELPERS_DIR");
}

TEST(SSHArguments, HostAndUserAreSeparateArgumentsAndNeverOptions) {
    std::vector<std::string> arguments;
    ASSERT_EQ(MakeSSHArguments("example.org", 22, "u", false, &arguments), noErr);
    EXPECT_EQ(arguments, (std::vector<std::string>{"ssh", "-s", "-oFallBackToRsh=no", "-oCompression=no", "-l", "u",
                                                   "--", "example.org", "sftp"}));
    ASSERT_EQ(MakeSSHArguments("example.org", 2222, "", true, &arguments), noErr);
    EXPECT_EQ(arguments, (std::vector<std::string>{"ssh", "-p", "2222", "-s", "-oFallBackToRsh=no",
                                                   "-oCompression=yes", "--", "example.org", "sftp"}));
    struct Refused {
        const char* host;
        const char* user;
    };
    for (const Refused& refused : {Refused{"-oProxyCommand=touch /tmp/x", "u"}, Refused{"", "u"},
                                   Refused{"a b", "u"}, Refused{"h@x", "u"}, Refused{"h", "-oProxyCommand=x"},
                                   Refused{"h\n", "u"}, Refused{"h", "u v"}})
        EXPECT_EQ(MakeSSHArguments(refused.host, 0, refused.user, false, &arguments), paramErr) << refused.host;
}

}  // namespace
