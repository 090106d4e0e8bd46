// The open-by-name engine over a generated project-sized tree and the system's
// include folder: loose and exact names, folder components, lines and
// columns, literal locations, the ranking, and the index following files
// made and removed while it is watched.

#include "browser/OpenByNameEngine.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Keeps the engine's order, so comparing the returned list checks the ranking as well as the
// names.
std::vector<std::string> Names(const std::vector<OpenByNameResult>& results) {
    std::vector<std::string> names;
    for (const OpenByNameResult& result : results)
        names.push_back(result.leafName);
    return names;
}

// Matches on the whole path, because several files in the tree share a leaf name and a hit
// elsewhere must not count. Each call searches afresh, so the tests can poll it while they wait
// for the index to change.
bool Finds(OpenByNameEngine& engine, const std::string& query, const std::string& path) {
    for (const OpenByNameResult& result : engine.Search(query, true, nullptr, nullptr))
        if (result.path == path)
            return true;
    return false;
}

// Every test gets a new tree and a new fixture object, but the engine is the shared one and
// outlives them. It is therefore flushed on both sides of a test, and its folders are set again
// each time.
class OpenByName : public ::testing::Test {
protected:
    void SetUp() override {
        root = testsupport::MakeTemporaryFolder("ofbn");
        // 40 modules of 60 files each, and a few names to look for.
        for (int module = 0; module < 40; ++module) {
            // Leaf names repeat from module to module: part0.c to part59.c exist 40 times over,
            // which makes 2400 files under src folders.
            const fs::path folder = root / ("module" + std::to_string(module)) / "src";
            fs::create_directories(folder);
            for (int file = 0; file < 60; ++file)
                testsupport::WriteFile(folder / ("part" + std::to_string(file) + ".c"), "");
        }
        fs::create_directories(root / "lib");
        // Holds a third main.c that must never turn up, neither in the index count nor among the
        // results for that name.
        fs::create_directories(root / ".git/objects");
        testsupport::WriteFile(root / "lib/main.c", "");
        testsupport::WriteFile(root / "module3/src/main.c", "");
        testsupport::WriteFile(root / "lib/main_window.cpp", "");
        testsupport::WriteFile(root / "lib/unique_name.h", "");
        testsupport::WriteFile(root / ".git/objects/main.c", "");
        engine.Flush();
        // With no include folders the results come from the generated tree alone, so the exact
        // counts below do not depend on the machine's headers.
        engine.SetIncludeFolders({});
        // Set last, when the whole tree is on disk. A failed assertion here also keeps the test
        // body from running, since gtest skips it after a fatal failure in SetUp.
        ASSERT_TRUE(engine.SetSearchRoot(root.string()));
    }
    void TearDown() override { engine.Flush(); }

    fs::path root;
    OpenByNameEngine& engine = OpenByNameEngine::Shared();
};

}  // namespace

TEST_F(OpenByName, FindsLooseAndExactNamesInAProjectSizedTree) {
    // The four extra files are the two main.c outside .git, main_window.cpp and unique_name.h,
    // 2404 in all. Counting .git/objects/main.c would give 2405.
    EXPECT_EQ(engine.GetRootIndex()->Count(), 40u * 60u + 4u);  // the .git folder is left out
    // Loose: the letters in order; the exact name ranks first.
    const auto loose = engine.Search("main", false, nullptr, nullptr);
    // An assertion rather than an expectation, because the lines after it index into the results.
    ASSERT_GE(loose.size(), 3u);
    EXPECT_EQ(loose[0].leafName, "main.c");
    EXPECT_EQ(loose[1].leafName, "main.c");
    // The letters u, n, q, n, m occur in that order in unique_name.h and in no other name in the
    // tree, so the whole list can be compared.
    EXPECT_EQ(Names(engine.Search("unqnm", false, nullptr, nullptr)), std::vector<std::string>{"unique_name.h"});
    // Exact: only that name; a folder component keeps only files inside such a folder.
    EXPECT_EQ(engine.Search("main.c", true, nullptr, nullptr).size(), 2u);
    // Of the two files named main.c, the one in module3/src drops out because no folder above it
    // is called lib.
    const auto inLib = engine.Search("lib/main.c", true, nullptr, nullptr);
    ASSERT_EQ(inLib.size(), 1u);
    EXPECT_EQ(inLib[0].path, (root / "lib/main.c").string());
    // A folder with no name after it finds nothing, although 2401 files lie in src folders.
    EXPECT_TRUE(engine.Search("src/", false, nullptr, nullptr).empty());
    // One file for a name: none when two have it.
    auto one = Adopt(engine.FindFileForName("unique_name.h", nullptr, nullptr));
    EXPECT_TRUE(one);
    // lib and module3/src both have a main.c, so the name is ambiguous and the answer is null
    // instead of the first match.
    auto two = Adopt(engine.FindFileForName("main.c", nullptr, nullptr));
    EXPECT_FALSE(two);
}

TEST_F(OpenByName, QueriesNameLinesColumnsAndLiteralLocations) {
    SInt32 line = 0, column = 0;
    // The numbers are split off before the name is compared: the exact search still finds
    // unique_name.h, and both variables start at 0, so 12 and 5 must come from the query.
    const auto results = engine.Search("unique_name.h:12:5", true, &line, &column);
    EXPECT_EQ(line, 12);
    EXPECT_EQ(column, 5);
    ASSERT_EQ(results.size(), 1u);
    const std::string absolute = (root / "lib/main.c").string();
    // By name main.c would have two matches, but a full path picks out one file, even in a loose
    // search.
    const auto literal = engine.Search(absolute, false, nullptr, nullptr);
    ASSERT_EQ(literal.size(), 1u);
    EXPECT_TRUE(literal[0].unique);
    // A path to a file that does not exist gives an empty list and does not fall back to similar
    // names.
    EXPECT_TRUE(engine.Search(absolute + ".missing", false, nullptr, nullptr).empty());
    const auto url = engine.Search("file://" + absolute, false, nullptr, nullptr);
    ASSERT_EQ(url.size(), 1u);
    EXPECT_EQ(url[0].path, absolute);
}

TEST_F(OpenByName, TheIndexFollowsFilesMadeAndRemoved) {
    const fs::path made = root / "module7/src/fresh_file.c";
    // Searching before the file exists shows that the later hit comes from the change on disk.
    EXPECT_FALSE(Finds(engine, "fresh_file.c", made.string()));
    testsupport::WriteFile(made, "");
    EXPECT_TRUE(testsupport::RunMainLoopUntil([&] { return Finds(engine, "fresh_file.c", made.string()); }));
    // The index must also take in a folder that was not there when the root was set, with a file
    // two levels down inside it.
    fs::create_directories(root / "newdir/deeper");
    testsupport::WriteFile(root / "newdir/deeper/inner.h", "");
    EXPECT_TRUE(testsupport::RunMainLoopUntil(
        [&] { return Finds(engine, "inner.h", (root / "newdir/deeper/inner.h").string()); }));
    fs::remove(made);
    EXPECT_TRUE(testsupport::RunMainLoopUntil([&] { return !Finds(engine, "fresh_file.c", made.string()); }));
    // The file still exists after the rename, but now under a folder whose name begins with a dot.
    // The check wants no results at all, because looking for the old path would also succeed if
    // inner.h were listed at its new place.
    fs::rename(root / "newdir", root / ".hidden-now");
    EXPECT_TRUE(testsupport::RunMainLoopUntil(
        [&] { return engine.Search("inner.h", true, nullptr, nullptr).empty(); }));
}

TEST_F(OpenByName, FindsAHeaderInTheIncludeFolders) {
    if (!fs::exists("/usr/include/stdio.h"))
        GTEST_SKIP() << "no /usr/include/stdio.h";
    engine.Flush();
    // Replaces the empty list from SetUp, and comes before the header lists are loaded from these
    // folders.
    engine.SetIncludeFolders({"/usr/include"});
    engine.StartLoadingHeaderLists();
    const auto results = engine.Search("stdio.h", true, nullptr, nullptr);
    bool found = false;
    // Subfolders of the include folder may have a stdio.h of their own, so the wanted path only
    // has to be somewhere in the list.
    for (const OpenByNameResult& result : results)
        found = found || result.path == "/usr/include/stdio.h";
    EXPECT_TRUE(found);
    ASSERT_FALSE(results.empty());
    EXPECT_EQ(results[0].cache, 2);
    // Loosely typed letters can fit longer names too, such as cstdio; the name that is exactly
    // stdio before its extension must lead.
    const auto loose = engine.Search("stdio", false, nullptr, nullptr);
    ASSERT_FALSE(loose.empty());
    EXPECT_EQ(loose[0].leafName, "stdio.h");
}

// The window on the offscreen platform, typed into with real keys.
#include "AppKit/NSWindow.h"
#include "HIToolbox/HIViewExtras.h"
#include "ObjectModelSupport.h"
#include "browser/OFBNController.h"
#include "documents/CTextDocument.h"
#include "windows/MAEWindowManager.h"

TEST_F(OpenByName, TheWindowListsWhatIsTypedAndTheArrowsMoveTheSelection) {
    testsupport::ScriptableDocuments scripting([] { return SmartPtr<CDocument>(CTextDocument::New().Get()); });
    MAEWindowManager::Get()->RegisterWindowClass('OFBW', CreateOpenFileByNameWindow, 0);
    OpenFileByNameWindow* window = GetOpenFileByNameWindow();
    ASSERT_TRUE(window);
    OFBNController* controller = window->controller();
    ASSERT_TRUE(controller);
    controller->showWindow(nullptr);
    NSWindow* panel = controller->window();
    // Lets the window come up before the keys are sent to it.
    testsupport::RunMainLoopFor(std::chrono::milliseconds(60));
    // One key event for each character, so the list passes through the shorter queries "m", "ma"
    // and so on before it is read.
    for (char c : std::string("main.c"))
        PlatformDeliverKey(panel->windowRef(), UniChar(c), 0, true);
    testsupport::RunMainLoopFor(std::chrono::milliseconds(60));
    // Loose: the two main.c files first, then main_window.cpp.
    ASSERT_EQ(controller->results().size(), 3u);
    EXPECT_EQ(controller->results()[0].leafName, "main.c");
    EXPECT_EQ(controller->results()[1].leafName, "main.c");
    EXPECT_EQ(controller->results()[2].leafName, "main_window.cpp");
    // The top row is selected without an arrow key, so one press down leads to row 1 and one press
    // up back to row 0.
    EXPECT_EQ(controller->selectedRow(), 0);
    PlatformDeliverKeyCode(panel->windowRef(), 125, 0, 0);  // down arrow
    testsupport::RunMainLoopFor(std::chrono::milliseconds(40));
    EXPECT_EQ(controller->selectedRow(), 1);
    PlatformDeliverKeyCode(panel->windowRef(), 126, 0, 0);  // up arrow
    testsupport::RunMainLoopFor(std::chrono::milliseconds(40));
    EXPECT_EQ(controller->selectedRow(), 0);
    controller->close();
    TObjectRelease(window);
    // Work put off by closing can run here, before TearDown flushes the engine.
    testsupport::RunMainLoopFor(std::chrono::milliseconds(40));
}
