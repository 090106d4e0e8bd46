// The items of an open project asked for by a script from this process, over
// the real program's socket: by index from either end, by name anywhere below
// (case ignored, the first in order), by ID; their properties; and the error
// for an item that is not there.

#include "ApplicationTestServer.h"
#include "QuilletProgram.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

using apptest::Element;
using apptest::Folder;
using apptest::Property;
using apptest::Quoted;

std::string Locator(const std::string& url) {
    return "<dict><key>TypeID</key><string>_CFileLocator</string><key>Version</key><integer>1</integer>"
           "<key>FileURL</key><string>" + url + "</string></dict>";
}

// A folder "src", then the collection "Docs" holding the file "README".
std::string ProjectData(const Folder& home) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>com.orvane.DocumentFormatVersion</key><integer>5</integer><key>ProjectItems</key><dict>"
           "<key>F1</key><dict><key>ItemType</key><string>FolderReference</string><key>ItemName</key>"
           "<string>src</string><key>ItemData</key>" + Locator("file://" + home.Path("work/src/")) + "</dict>"
           "<key>C1</key><dict><key>ItemType</key><string>StaticCollection</string><key>ItemName</key>"
           "<string>Docs</string><key>ItemData</key><array/></dict>"
           "<key>R1</key><dict><key>ItemType</key><string>FileReference</string><key>ItemName</key>"
           "<string>README</string><key>ItemData</key>" + Locator("file://" + home.Path("work/README")) + "</dict>"
           "</dict><key>HierarchyData</key><array><string>F1</string><dict><key>CollectionID</key>"
           "<string>C1</string><key>CollectionItems</key><array><string>R1</string></array></dict></array>"
           "</dict></plist>\n";
}

std::string Project() { return Element("GrpD", "indx", "1"); }
std::string Item(const std::string& form, const std::string& key, const std::string& from = Project()) {
    return Element("GrpI", form, key, from);
}

}  // namespace

TEST(ProjectScriptingProgram, ItemsAreFoundByIndexNameAndIDWithTheirProperties) {
    Folder home;
    std::filesystem::create_directories(home.Path("work/src"));
    std::filesystem::create_directories(home.Path("work/Site.xqprojectd"));
    home.Write("work/src/main.c", "int main;\n");
    home.Write("work/README", "read me\n");
    home.Write("work/Site.xqprojectd/project.xqprojectdata", ProjectData(home));
    apptest::QuilletProgram program({home.Path("work/Site.xqprojectd")});
    ASSERT_TRUE(program.WaitUntilServing()) << program.Output();
    for (int tries = 0; tries < 200 && program.Count("GrpD") < 1; ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(1, program.Count("GrpD")) << program.Output();

    EXPECT_EQ("src", program.Get(Property("pnam", Item("indx", "1"))));
    EXPECT_EQ("Docs", program.Get(Property("pnam", Item("indx", "-1"))));
    EXPECT_EQ("F1", program.Get(Property("ID  ", Item("indx", "1"))));
    EXPECT_EQ("errn -1728", program.Get(Property("pnam", Item("indx", "3"))));
    // By name anywhere below the project, case ignored; then inside the collection by index.
    EXPECT_EQ("R1", program.Get(Property("ID  ", Item("name", Quoted("readme")))));
    EXPECT_EQ("README", program.Get(Property("pnam", Item("indx", "1", Item("name", Quoted("Docs"))))));
    EXPECT_EQ("Docs", program.Get(Property("pnam", Item("ID  ", Quoted("c1")))));
    EXPECT_EQ("false", program.Get(Property("pexp", Item("indx", "1"))));
    auto url = program.Send('core', 'getd', "'----':" + Property("pURL", Item("ID  ", Quoted("R1"))) +
                                                ", rtyp:type(TEXT)");
    ASSERT_EQ(0, url->errorNumber);
    EXPECT_EQ("file://" + home.Path("work/README"), apptest::ApplicationServer::Text(url->result));

    program.Send('aevt', 'quit', "savo:enum('no  ')");
    EXPECT_EQ(program.WaitForExit(), 0) << program.Output();
}
