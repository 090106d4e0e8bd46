// The FTP client against a real vsftpd on a loopback port.

#include "FTPServer.h"

#include "remote/CFTPClient.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>

namespace {

class FTPClient : public ::testing::Test {
protected:
    void SetUp() override {
        if (!FTPServer::IsAvailable())
            GTEST_SKIP() << "vsftpd is not installed (scripts/bootstrap installs it)";
        std::string why;
        ASSERT_TRUE(fServer.Start(&why)) << why;
        std::filesystem::create_directories(fServer.Root() / "pub");
        testsupport::WriteFile(fServer.Root() / "pub" / "notes.txt", "first version\n");
        ::chmod((fServer.Root() / "pub" / "notes.txt").c_str(), 0640);
        fLocal = testsupport::MakeTemporaryFolder("local") / "copy.txt";
        testsupport::WriteFile(fLocal, "");
        fClient = CFTPClient::New();
    }

    FTPServer fServer;
    std::filesystem::path fLocal;
    SmartPtr<CFTPClient> fClient;
};

// vsftpd refuses SITE CHMOD to anonymous users: the new file is renamed over
// the old one all the same (never written in place), so it is whole at every
// moment, and takes the server's own permissions.
TEST_F(FTPClient, DownloadsAndUploadsOverAReplacedFileEvenWhereChmodIsRefused) {
    ASSERT_EQ(fClient->Connect("127.0.0.1", fServer.Port(), "", ""), noErr) << fClient->GetFailureText();
    std::string home;
    ASSERT_EQ(fClient->GetCurrentDirectory(&home, false), noErr);
    EXPECT_EQ(home, fServer.Root().string());

    ASSERT_EQ(fClient->GetFile(fLocal, "", "pub/notes.txt", 2), noErr) << fClient->GetFailureText();
    EXPECT_EQ(testsupport::ReadFile(fLocal), "first version\n");
    testsupport::WriteFile(fLocal, "second version\n");
    ASSERT_EQ(fClient->PutFile(fLocal, home + "/pub/", "notes.txt"), noErr) << fClient->GetFailureText();
    EXPECT_EQ(testsupport::ReadFile(fServer.Root() / "pub" / "notes.txt"), "second version\n");
    struct stat info {};
    ASSERT_EQ(::stat((fServer.Root() / "pub" / "notes.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);  // the server's anon_umask

    ASSERT_EQ(fClient->PutFile(fLocal, "pub", "new.txt"), noErr) << fClient->GetFailureText();
    EXPECT_EQ(testsupport::ReadFile(fServer.Root() / "pub" / "new.txt"), "second version\n");

    std::vector<FTPItemRecord> items;
    ASSERT_EQ(fClient->ListDirectory(home + "/pub", false, &items), noErr);
    ASSERT_EQ(items.size(), 2u) << "no upload leftovers beside the files";
    std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    items.erase(items.begin());
    EXPECT_EQ(items[0].name, "notes.txt");
    EXPECT_EQ(items[0].kind, FTPItemRecord::kFile);
    EXPECT_EQ(items[0].size, 15);
    EXPECT_EQ(items[0].permissions, 0644);
    fClient->Disconnect();
    EXPECT_FALSE(fClient->IsConnected());
}

TEST_F(FTPClient, ADownloadPastTheLimitIsRefusedWithAMessage) {
    testsupport::WriteFile(fServer.Root() / "pub" / "big.txt", std::string(100000, 'x'));
    ASSERT_EQ(fClient->Connect("127.0.0.1", fServer.Port(), "", ""), noErr) << fClient->GetFailureText();
    fClient->SetDownloadLimit(4096);
    EXPECT_EQ(fClient->GetFile(fLocal, "", "pub/big.txt", -1), kFileTransferTooLargeErr);
    EXPECT_NE(fClient->GetFailureText().find("larger than"), std::string::npos) << fClient->GetFailureText();
    fClient->SetDownloadLimit(kDefaultDownloadLimit);
    // The connection is opened again for the next operation.
    ASSERT_EQ(fClient->GetFile(fLocal, "", "pub/notes.txt", -1), noErr) << fClient->GetFailureText();
    EXPECT_EQ(testsupport::ReadFile(fLocal), "first version\n");
}

TEST_F(FTPClient, AWrongPathIsTheServersRefusalAndLineBreaksNeverReachIt) {
    ASSERT_EQ(fClient->Connect("127.0.0.1", fServer.Port(), "anonymous", ""), noErr) << fClient->GetFailureText();
    EXPECT_EQ(fClient->GetFile(fLocal, "", "pub/missing.txt", -1), kFTPReplyStatusBase + 550);
    EXPECT_NE(fClient->GetFailureText().find("550"), std::string::npos) << fClient->GetFailureText();
    EXPECT_EQ(fClient->GetFile(fLocal, "", "pub/x\r\nDELE pub/notes.txt", -1), paramErr);
    EXPECT_EQ(fClient->DeleteFile("pub/notes.txt\nx"), paramErr);
    EXPECT_TRUE(std::filesystem::exists(fServer.Root() / "pub" / "notes.txt"));
}

TEST_F(FTPClient, ARefusedLoginSaysWhy) {
    EXPECT_EQ(fClient->Connect("127.0.0.1", fServer.Port(), "someone", "secret"), kFTPReplyStatusBase + 530);
    EXPECT_NE(fClient->GetFailureText().find("anonymous only"), std::string::npos) << fClient->GetFailureText();
    EXPECT_EQ(fClient->GetFailureText().find("secret"), std::string::npos);
    EXPECT_FALSE(fClient->IsConnected());
}

TEST_F(FTPClient, AConnectionTheServerClosedIsOpenedAgainInTheSameFolder) {
    ASSERT_EQ(fClient->Connect("127.0.0.1", fServer.Port(), "", ""), noErr) << fClient->GetFailureText();
    ASSERT_EQ(fClient->ChangeDirectory("pub"), noErr);
    fServer.Stop();
    std::string why;
    ASSERT_TRUE(fServer.Start(&why)) << why;
    ASSERT_EQ(fClient->GetFile(fLocal, "", "notes.txt", -1), noErr) << fClient->GetFailureText();
    EXPECT_EQ(testsupport::ReadFile(fLocal), "first version\n");
    EXPECT_EQ(fClient->GetUseCount(), 1);
}

TEST(FTPListing, UnixLinesBecomeItemsAndHiddenOnesStayOut) {
    const std::string listing =
        "total 12\r\n"
        "drwxr-xr-x    2 0        0            4096 Dec 20 06:57 .\r\n"
        "drwxr-xr-x    3 0        0            4096 Dec 20 06:57 ..\r\n"
        "-rw-r--r--    1 0        0               4 Jan  2  2024 a b.txt\r\n"
        "lrwxrwxrwx    1 0        0               5 Dec 20 06:57 link -> a b.txt\r\n"
        "-rw-------    1 0        0               9 Dec 20 06:57 .profile\r\n"
        "drwx------    1 0        0               9 Dec 20 06:57 site.xqproject\r\n";
    const std::vector<FTPItemRecord> items = ParseFTPListing(listing, false, false);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].name, "a b.txt");
    EXPECT_EQ(items[0].permissions, 0644);
    EXPECT_EQ(items[0].size, 4);
    EXPECT_DOUBLE_EQ(items[0].date, 1704153600.0 - 978307200.0);
    EXPECT_EQ(items[1].name, "link");
    EXPECT_EQ(items[1].kind, FTPItemRecord::kSymbolicLink);
    EXPECT_EQ(ParseFTPListing(listing, true, true).size(), 5u);
}

}  // namespace
