// The application from the outside: the real program runs as a second process
// on the offscreen platform, served under a bundle identifier of this test;
// the test opens files in it, reads and sets properties, saves and closes
// documents, answers its questions by the buttons it names, and checks the
// files on disk byte for byte.

#include "ApplicationTestServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace {

using apptest::ApplicationServer;
using apptest::DocumentAt;
using apptest::DocumentNamed;
using apptest::Every;
using apptest::Folder;
using apptest::Property;
using apptest::Quoted;
using apptest::WindowAt;

constexpr SInt32 kFileNotFound = -43;
constexpr SInt32 kNoSuchObject = -1728;
constexpr SInt32 kUserCanceled = -128;

// The "|"-joined names sorted, so that window order does not matter.
std::string Sorted(const std::string& joined) {
    std::vector<std::string> names;
    std::istringstream in(joined);
    for (std::string name; std::getline(in, name, '|');)
        names.push_back(name);
    std::sort(names.begin(), names.end());
    std::string out;
    for (const std::string& name : names)
        out += (out.empty() ? "" : "|") + name;
    return out;
}

// Reads the server's output up to the line starting with the prefix; "" when it never came.
std::string WaitForLineStarting(ApplicationServer& server, const std::string& prefix) {
    for (int i = 0; i < 20; ++i) {
        std::string line = server.child().waitForLine(5000);
        if (line.empty())
            return {};
        if (line.rfind(prefix, 0) == 0)
            return line;
    }
    return {};
}

TEST(ApplicationEndToEnd, StartsServesTheApplicationAndQuits) {
    ApplicationServer server;
    ASSERT_TRUE(server.ready()) << "the application did not start";
    ASSERT_TRUE(server.connected());
    EXPECT_EQ(server.Get(Property("pnam", "null()")), "Quillet");
    EXPECT_EQ(server.Count("docu"), 0);
    EXPECT_EQ(server.Quit("no  "), 0);
    EXPECT_EQ(server.child().waitForExit(), 0);
}

TEST(ApplicationEndToEnd, MissingFilesAndDocumentsAreErrors) {
    Folder folder;
    ApplicationServer server;
    ASSERT_TRUE(server.connected());
    EXPECT_EQ(server.Open({folder.Path("nowhere.txt")}), kFileNotFound);
    EXPECT_EQ(server.Get(Property("pnam", DocumentNamed("nowhere.txt"))), "errn " + std::to_string(kNoSuchObject));
    EXPECT_EQ(server.Get(Property("pnam", DocumentAt(3))), "errn " + std::to_string(kNoSuchObject));
    EXPECT_EQ(server.Close(DocumentNamed("nowhere.txt"), "no  "), kNoSuchObject);
    // Saving the application itself is no such object either; it serves on.
    EXPECT_EQ(server.Send("core", "save", "")->errorNumber, kNoSuchObject);
    EXPECT_EQ(server.Count("docu"), 0);
}

}  // namespace
