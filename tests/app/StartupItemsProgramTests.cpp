// The real `quillet` with items in its support folder: the start-up items run
// or open once when it has launched, and stationery opens as a new untitled
// document while the stationery file stays as it was.

#include "ApplicationTestServer.h"
#include "QuilletProgram.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using apptest::Folder;
using apptest::Property;
using apptest::QuilletProgram;

fs::path SupportFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    return fs::path(data ? data : "") / "quillet/Quillet";
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteProgram(const fs::path& path, const std::string& body, fs::perms perms = fs::perms::owner_all) {
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(path, perms);
}

std::string FileURLOf(const fs::path& path) { return apptest::FileURLText(path.string()); }

bool WaitFor(QuilletProgram& program, const std::function<bool()>& done) {
    for (int i = 0; i < 100 && !done(); ++i)
        program.WaitForOutput("\x01", 100);
    return done();
}

// Programs run by their paths, links for what they name, a text file opens
// as a document, a folder's contents are not run; an item others may change
// is skipped. Everything happens once, though the launch has several events.
TEST(StartupItemsProgram, TheStartupItemsRunOnceWhenTheProgramHasLaunched) {
    Folder folder;
    const fs::path items = SupportFolder() / "Startup Items";
    fs::create_directories(items);
    const std::string marker = folder.Write("marker", "");
    WriteProgram(items / "a.sh", "echo a >> '" + marker + "'");
    const std::string outside = folder.Path("outside.sh");
    WriteProgram(outside, "echo linked >> '" + marker + "'");
    fs::create_symlink(outside, items / "b-link");
    WriteProgram(items / "c-open.sh", "echo shared >> '" + marker + "'",
                 fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all);
    std::ofstream(items / "d-notes.txt") << "notes for the day\n";
    fs::create_directories(items / "e-folder");
    WriteProgram(items / "e-folder/inside.sh", "echo inside >> '" + marker + "'");

    QuilletProgram program;
    ASSERT_TRUE(program.WaitUntilServing()) << program.Output();
    EXPECT_TRUE(WaitFor(program, [&] { return ReadAll(marker).size() >= 9; })) << ReadAll(marker);
    EXPECT_TRUE(WaitFor(program, [&] { return program.Get(Property("pnam", apptest::DocumentNamed("d-notes.txt"))) ==
                                              "d-notes.txt"; }))
        << program.Output();
    // More events, and more time: nothing runs again.
    program.Count("TxtD");
    program.WaitForOutput("\x01", 500);
    std::string ran = ReadAll(marker);
    EXPECT_NE(ran.find("a\n"), std::string::npos) << ran;
    EXPECT_NE(ran.find("linked\n"), std::string::npos) << ran;
    EXPECT_EQ(ran.size(), std::string("a\nlinked\n").size()) << ran;  // once each, not the shared one
    EXPECT_NE(program.Output().find("c-open.sh was skipped: others may change it"), std::string::npos)
        << program.Output();
    program.Send('aevt', 'quit', "savo:enum('no  ')");
    EXPECT_EQ(program.WaitForExit(), 0) << program.Output();
    std::error_code ignored;
    fs::remove_all(items, ignored);
}

// An item runs only when it, and every folder on its way from the support
// folder, is the user's own and no one else may write to it: a link that
// another user plants, or a folder left open to others, runs nothing.
TEST(StartupItemsProgram, AnItemThatAnotherUserCouldHavePlacedDoesNotRun) {
    const bool root = geteuid() == 0;
    const fs::path support = SupportFolder();
    const fs::path items = support / "Startup Items";
    const fs::perms supportPerms = (fs::create_directories(support), fs::status(support).permissions());
    const fs::perms open = fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all;
    const struct {
        const char* what;
        bool needsRoot;
        std::function<void(const fs::path& link)> spoil;
        std::string logged;
    } cases[] = {
        {"a link of another user", true,
         [](const fs::path& link) { ASSERT_EQ(lchown(link.c_str(), 65534, 65534), 0); }, "b-link was skipped: it is not yours"},
        {"a folder others may write to", false, [&](const fs::path&) { fs::permissions(items, open); },
         "may be changed by others"},
        {"a folder of another user", true, [&](const fs::path&) { ASSERT_EQ(chown(items.c_str(), 65534, 65534), 0); },
         "Startup Items is not yours"},
        {"a support folder others may write to", false, [&](const fs::path&) { fs::permissions(support, open); },
         "Quillet may be changed by others"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsRoot && !root)
            continue;  // a file of another user cannot be made
        Folder folder;
        fs::create_directories(items);
        const std::string marker = folder.Write("marker", "");
        const std::string outside = folder.Path("outside.sh");
        WriteProgram(outside, "echo linked >> '" + marker + "'");
        fs::create_symlink(outside, items / "b-link");
        c.spoil(items / "b-link");

        QuilletProgram program;
        ASSERT_TRUE(program.WaitUntilServing()) << program.Output();
        EXPECT_TRUE(program.WaitForOutput(c.logged)) << program.Output();
        program.Count("TxtD");
        program.WaitForOutput("\x01", 500);
        EXPECT_EQ(ReadAll(marker), "");
        program.Send('aevt', 'quit', "savo:enum('no  ')");
        EXPECT_EQ(program.WaitForExit(), 0) << program.Output();
        fs::permissions(support, supportPerms);
        std::error_code ignored;
        fs::remove_all(items, ignored);
    }
}

TEST(StartupItemsProgram, StationeryOpensAsANewUntitledDocument) {
    Folder folder;
    const fs::path stationery = SupportFolder() / "Stationery";
    fs::create_directories(stationery);
    std::ofstream(stationery / "Letter.txt") << "Dear reader,\n\n";
    QuilletProgram program;
    ASSERT_TRUE(program.WaitUntilServing()) << program.Output();
    WaitFor(program, [&] { return program.Count("TxtD") >= 1; });
    const SInt32 before = program.Count("TxtD");
    auto reply = program.Send('aevt', 'odoc',
                              "'----':[" + FileURLOf(stationery / "Letter.txt") + "], 'OSta':true()");
    EXPECT_EQ(reply->errorNumber, 0) << reply->errorString;
    EXPECT_EQ(program.Count("TxtD"), before + 1);
    const std::string made = apptest::DocumentAt(1);
    EXPECT_EQ(program.Get(Property("pcnt", apptest::WindowAt(1))), "Dear reader,\n\n");
    EXPECT_EQ(program.Get(Property("file", made)).rfind("errn", 0), 0u);  // untitled: no file
    EXPECT_NE(program.Get(Property("pnam", made)), "Letter.txt");
    // Typing into it leaves the stationery as it was.
    EXPECT_EQ(program.Send('core', 'setd', "'----':" + Property("pcnt", apptest::WindowAt(1)) + ", data:" +
                                               apptest::Quoted("changed"))
                  ->errorNumber,
              0);
    EXPECT_EQ(ReadAll(stationery / "Letter.txt"), "Dear reader,\n\n");
    program.Send('aevt', 'quit', "savo:enum('no  ')");
    std::error_code ignored;
    fs::remove_all(stationery, ignored);
}

}  // namespace
