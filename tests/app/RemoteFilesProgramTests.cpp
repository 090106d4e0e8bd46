// The real `quillet` opening a file on an SFTP server from a 'GURL' event,
// as another program hands it over: the document shows the server file's
// name and text, and saving it writes the file on the server.

#include "../remote/SSHServer.h"
#include "ApplicationTestServer.h"
#include "QuilletProgram.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

namespace {

using apptest::Property;
using apptest::QuilletProgram;

TEST(RemoteFilesProgram, AnSftpURLOpensTheServersFileAndSavingWritesItBack) {
    if (!SSHServer::IsAvailable())
        GTEST_SKIP() << "OpenSSH's sshd is not installed (scripts/bootstrap installs openssh-server)";
    SSHServer server;
    std::string why;
    ASSERT_TRUE(server.Start(&why)) << why;
    StSSHConfig config(server.ClientConfig());
    const std::filesystem::path served = testsupport::MakeTemporaryFolder("served") / "plan.txt";
    testsupport::WriteFile(served, "step one\n");

    QuilletProgram program;
    ASSERT_TRUE(program.WaitUntilServing()) << program.Output();
    auto opened = program.Send('GURL', 'GURL', "'----':" + apptest::Quoted(server.URL(served.string())));
    ASSERT_EQ(opened->errorNumber, 0) << opened->errorString;
    const std::string document = apptest::DocumentNamed("plan.txt");
    EXPECT_EQ(program.Get(Property("pcnt", document)), "step one\n");
    EXPECT_EQ(program.Get(Property("'FTP?'", document)), "true");

    ASSERT_EQ(program.Send('core', 'setd', "'----':" + Property("pcnt", document) + ", data:" +
                                               apptest::Quoted("step one\nstep two\n"))
                  ->errorNumber,
              0);
    auto saved = program.Send('core', 'save', "'----':" + document);
    EXPECT_EQ(saved->errorNumber, 0) << saved->errorString;
    EXPECT_EQ(testsupport::ReadFile(served), "step one\nstep two\n");

    // A host that ssh would read as an option is refused, in words.
    auto refused = program.Send('GURL', 'GURL', "'----':" + apptest::Quoted("sftp://-oProxyCommand=sh/x"));
    EXPECT_NE(refused->errorNumber, 0);
    EXPECT_NE(refused->errorString.find("cannot be used as the name of an SFTP server"), std::string::npos)
        << refused->errorString;
    program.Send('aevt', 'quit', "savo:enum('no  ')");
    EXPECT_EQ(program.WaitForExit(), 0) << program.Output();
}

// A script's 'Arch'/'Stor' uploads a local file to the server item its
// location record names, and 'Arch'/'Ftch' opens that item as a document.
TEST(RemoteFilesProgram, StoreUploadsALocalFileAndFetchOpensIt) {
    if (!SSHServer::IsAvailable())
        GTEST_SKIP() << "OpenSSH's sshd is not installed (scripts/bootstrap installs openssh-server)";
    SSHServer server;
    std::string why;
    ASSERT_TRUE(server.Start(&why)) << why;
    StSSHConfig config(server.ClientConfig());
    const std::filesystem::path folder = testsupport::MakeTemporaryFolder("served");
    const std::filesystem::path local = testsupport::MakeTemporaryFolder("local") / "notes.txt";
    testsupport::WriteFile(local, "stored\n");

    QuilletProgram program;
    ASSERT_TRUE(program.WaitUntilServing()) << program.Output();
    const std::string item = "SFTP:true(), FTPh:" + apptest::Quoted("127.0.0.1") +
                             ", Port:" + std::to_string(server.Port()) + ", ArGU:" + apptest::Quoted(server.User()) +
                             ", FTPc:" + apptest::Quoted((folder / "notes.txt").string());
    auto stored = program.Send('Arch', 'Stor', "'----':" + apptest::FileURLText(local.string()) + ", " + item);
    ASSERT_EQ(stored->errorNumber, 0) << stored->errorString;
    EXPECT_EQ(testsupport::ReadFile(folder / "notes.txt"), "stored\n");

    auto fetched = program.Send('Arch', 'Ftch', item);
    ASSERT_EQ(fetched->errorNumber, 0) << fetched->errorString;
    EXPECT_EQ(program.Get(Property("pcnt", apptest::DocumentNamed("notes.txt"))), "stored\n");
    program.Send('aevt', 'quit', "savo:enum('no  ')");
    EXPECT_EQ(program.WaitForExit(), 0) << program.Output();
}

}  // namespace
