// The FTP client against a real vsftpd on a loopback port.

#include "FTPServer.h"

#include "remote/CFTPClient.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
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

// A scripted server on a loopback port: it greets with a multi-line reply
// that never ends, as fast as the client reads.
TEST(FTPScriptedServer, AnEndlessGreetingIsRefusedPastTheBound) {
    StFileDescriptor listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    ASSERT_TRUE(listener.IsOpen());
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener.Get(), 1), 0);
    ASSERT_EQ(::getsockname(listener.Get(), reinterpret_cast<sockaddr*>(&address), &length), 0);
    std::thread server([&] {
        StFileDescriptor connection(::accept(listener.Get(), nullptr, nullptr));
        const std::string line = "220-" + std::string(200, 'w') + "\r\n";
        while (connection.IsOpen() && ::send(connection.Get(), line.data(), line.size(), MSG_NOSIGNAL) > 0) {
        }
    });
    SmartPtr<CFTPClient> client = CFTPClient::New();
    EXPECT_EQ(client->Connect("127.0.0.1", ntohs(address.sin_port), "", ""), kFileTransferTooLargeErr);
    EXPECT_NE(client->GetFailureText().find("larger than"), std::string::npos) << client->GetFailureText();
    EXPECT_FALSE(client->IsConnected());
    client = nullptr;  // closes the connection: the server's send fails
    server.join();
}

// Replies of every shape read by the one reader: multi-line ones whole,
// lines that start no reply refused, passive ports only when they are ports.
TEST(FTPReplies, MultiLineRepliesAndPassivePortsAreReadWithinTheirBounds) {
    const auto read = [](std::vector<std::string> lines, FTPReply* reply) {
        size_t next = 0;
        return ReadFTPReply([&](std::string* line) -> OSStatus {
            if (next == lines.size())
                return kFTPConnectionLostErr;
            *line = lines[next++];
            return noErr;
        }, reply);
    };
    FTPReply reply;
    ASSERT_EQ(read({"230-Welcome", "230-more", "230 done"}, &reply), noErr);
    EXPECT_EQ(reply.code, 230);
    EXPECT_EQ(reply.text, "230-Welcome\n230-more\n230 done");
    EXPECT_EQ(read({"hello"}, &reply), kFTPConnectionLostErr);
    EXPECT_EQ(read({"2"}, &reply), kFTPConnectionLostErr);
    std::vector<std::string> endless(2000, "220-" + std::string(100, 'x'));
    EXPECT_EQ(read(endless, &reply), kFileTransferTooLargeErr);
    struct Port {
        int code;
        const char* text;
        unsigned port;
    } ports[] = {{227, "227 Entering (127,0,0,1,4,1)", 1025}, {227, "227 (1,2,3,4,999,1)", 0},
                 {229, "229 Extended (|||50001|)", 50001}, {229, "229 (|||99999|)", 0},
                 {229, "229 (|||-5|)", 0}, {227, "227 no parenthesis", 0},
                 {227, "227 (1,2,3,4,2147483647,2147483647)", 0}};
    for (const Port& p : ports)
        EXPECT_EQ(FTPPassivePort(p.code, p.text), p.port) << p.text;
    // A listed name that would point into another folder is no item of this one.
    const auto items = ParseFTPListing("-rw-r--r-- 1 u g 12 Jan 1 2020 a/b\r\n-rw-r--r-- 1 u g 3 Jan 1 2020 ok\r\n",
                                       true, true);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].name, "ok");
    EXPECT_EQ(FTPQuotedDirectory("257 \"/a \"\"b\"\"\" is here"), "/a \"b\"");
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
