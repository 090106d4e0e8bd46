// Projects in the real `quillet`: a script makes a new project at a place
// (the event the New Project command sends once its panel has chosen), the
// package appears on disk and shows in a project window; closed and opened
// again, it is the same project. A place that is taken by something that is
// not a project is refused and left as it was. The command itself, on a
// display-less platform where no one can choose a place, sends nothing.

#include "ApplicationTestServer.h"
#include "QuilletProgram.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;
using apptest::Folder;
using apptest::Property;
using apptest::QuilletProgram;
using apptest::WindowAt;

constexpr const char* kProject = "obj {form:indx, want:type(GrpD), seld:1, from:null()}";

using apptest::FileURLText;

std::string FileURLParameter(const std::string& path) { return "kfil:" + FileURLText(path); }

std::set<std::string> MembersOf(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

TEST(NewProjectProgram, AProjectMadeAtAPlaceIsAPackageThereThatOpensAgain) {
    Folder folder;
    const std::string place = folder.Path("Site.xqprojectd");
    QuilletProgram program;
    ASSERT_TRUE(program.WaitUntilServing()) << program.Output();

    auto made = program.Send('core', 'crel', "kocl:type(GrpD), " + FileURLParameter(place));
    ASSERT_EQ(made->errorNumber, 0) << made->errorString << program.Output();
    EXPECT_EQ((std::set<std::string>{"project.xqprojectdata", "Scratchpad.txt", "Unix Worksheet.worksheet"}),
              MembersOf(place));
    EXPECT_NE(Folder::Read(place + "/project.xqprojectdata").find("<key>ProjectItems</key>"), std::string::npos);
    EXPECT_EQ(program.Count("GrpD"), 1);
    EXPECT_EQ(program.Get(Property("pnam", kProject)), "Site.xqprojectd");
    EXPECT_EQ(program.Get(Property("pnam", WindowAt(1))), "Site.xqprojectd");

    ASSERT_EQ(program.Send('core', 'clos', std::string("'----':") + kProject + ", savo:enum('no  ')")->errorNumber, 0);
    EXPECT_EQ(program.Count("GrpD"), 0);
    EXPECT_TRUE(fs::is_directory(place)) << "closing keeps the package";

    auto opened = program.Send('aevt', 'odoc', "'----':[" + FileURLText(place) + "]");
    ASSERT_EQ(opened->errorNumber, 0) << opened->errorString << program.Output();
    EXPECT_EQ(program.Count("GrpD"), 1);
    EXPECT_EQ(program.Get(Property("pnam", kProject)), "Site.xqprojectd");
    program.Send('aevt', 'quit', "savo:enum('no  ')");
}

TEST(NewProjectProgram, APackageOnTheCommandLineOpensAsAProject) {
    Folder folder;
    const std::string place = folder.Path("Given.xqprojectd");
    fs::create_directory(place);
    QuilletProgram program({place});
    ASSERT_TRUE(program.WaitUntilServing()) << program.Output();
    for (int i = 0; i < 50 && program.Count("GrpD") < 1; ++i)
        program.WaitForOutput("\x01", 100);
    EXPECT_EQ(program.Count("GrpD"), 1) << program.Output();
    EXPECT_EQ(program.Get(Property("pnam", WindowAt(1))), "Given.xqprojectd");
    program.Send('aevt', 'quit', "savo:enum('no  ')");
}

TEST(NewProjectProgram, APlaceTakenByAnotherKindOfFileIsRefusedAndKept) {
    Folder folder;
    const std::string place = folder.Write("Taken.xqprojectd", "someone's notes\n");
    QuilletProgram program;
    ASSERT_TRUE(program.WaitUntilServing()) << program.Output();
    auto made = program.Send('core', 'crel', "kocl:type(GrpD), " + FileURLParameter(place));
    EXPECT_EQ(made->errorNumber, 20023) << made->errorString;
    EXPECT_EQ(Folder::Read(place), "someone's notes\n");
    EXPECT_EQ(program.Count("GrpD"), 0);
    program.Send('aevt', 'quit', "savo:enum('no  ')");
}

}  // namespace
