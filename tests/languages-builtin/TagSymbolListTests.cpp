// A document's symbol list from the installed ctags, for a saved document,
// one with unsaved changes and an untitled one; and the remote-volume switch
// of the tags-file search.

#include "CoreServices/Files.h"
#include "documents/CTextDocument.h"
#include "foundation/CPrefManager.h"
#include "foundation/FileUtilities.h"
#include "foundation/ObjectRef.h"
#include "languages/builtin/CTagManager.h"
#include "languages/builtin/TagEntryParser.h"
#include "textengine/CTextStorage.h"

#include "BuiltInModuleHarness.h"

#include <DocumentFile.h>
#include <TestSupport.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// What the tests keep of a DocumentSymbol, copied into plain values so that a check can compare
// and print them. The type is the run kind that the manager derived from the ctags kind, not the
// ctags letter itself.
struct Symbol {
    SInt32 line;
    std::string type;
};

// Indexes the symbols by display name, so a test doesn't depend on the order in which they are
// listed. When two symbols share a name the later one replaces the earlier, so the sample texts
// give every symbol a name of its own.
std::map<std::string, Symbol> ByName(const std::vector<DocumentSymbol>& symbols) {
    std::map<std::string, Symbol> out;
    for (const DocumentSymbol& symbol : symbols)
        out[CFStringGetUTF8(symbol.displayName.Get())] = {symbol.lineNumber,
                                                           CFStringGetUTF8(symbol.completionType.Get())};
    return out;
}

// Sends a ctags kind letter through the same conversion that the expected symbols need. The table
// of a test can then say "f" or "s" and needn't repeat the run kind's full name.
std::string RunKindOf(const char* kind) {
    auto text = Adopt(CFStringCreateWithUTF8(kind));
    return CFStringGetUTF8(TagKindToRunKind(text.Get()));
}

std::string Contents(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The temporary folder's files with the extension.
size_t TemporaryFilesEndingIn(const std::string& extension) {
    FSRef folder;
    UInt8 path[4096];
    // A temporary folder that can't be found counts as holding no files.
    if (GetTemporaryFolder(&folder) != noErr || FSRefMakePath(&folder, path, sizeof path) != noErr)
        return 0;
    size_t count = 0;
    std::error_code error;
    // With the error code given, a folder that can't be opened yields an empty iteration instead
    // of an exception. The extension is compared with its dot, so callers pass ".c" and not "c".
    for (const auto& item : fs::directory_iterator(reinterpret_cast<const char*>(path), error))
        count += item.path().extension() == extension;
    return count;
}

class TagSymbolList : public ::testing::Test {
protected:
    // The languages are loaded before the manager is asked for ctags. GTEST_SKIP returns from here
    // and keeps the test body from running, so on a machine without ctags no folder is made and
    // fFolder stays empty.
    void SetUp() override {
        LoadBuiltInLanguages();
        if (CTagManager::GetShared()->CtagsPath().empty())
            GTEST_SKIP() << "ctags is not installed";
        fFolder = testsupport::MakeTemporaryFolder("symbols");
    }
    fs::path fFolder;
};

}  // namespace

// Each declaration stands on its own line, so the expected line number also tells which one was
// found: area on 1, square on 2, count on 3.
TEST_F(TagSymbolList, ASavedDocumentsSymbolsComeFromItsFile) {
    testsupport::WriteFile(fFolder / "shapes.c", "int area(int side) { return side * side; }\n"
                                                  "struct square { int side; };\n"
                                                  "static int count;\n");
    SmartPtr<CTextDocument> document = OpenDocumentAt<CTextDocument>(fFolder / "shapes.c");
    const auto symbols = CTagManager::GetShared()->CopyDocumentSymbols(document.Get());
    ASSERT_TRUE(symbols);
    const auto named = ByName(*symbols);
    const struct {
        const char* name;
        SInt32 line;
        const char* kind;
    } expected[] = {{"area", 1, "f"}, {"square", 2, "s"}, {"count", 3, "v"}};
    for (const auto& want : expected) {
        // Stops here when the name is missing, because at() below would throw instead of naming
        // the absent symbol.
        ASSERT_TRUE(named.count(want.name)) << want.name;
        EXPECT_EQ(named.at(want.name).line, want.line) << want.name;
        EXPECT_EQ(named.at(want.name).type, RunKindOf(want.kind)) << want.name;
    }
}

TEST_F(TagSymbolList, UnsavedChangesAreListedFromAPrivateCopyThatGoesAway) {
    const std::string onDisk = "int before(void) { return 0; }\n";
    testsupport::WriteFile(fFolder / "edit.c", onDisk);
    SmartPtr<CTextDocument> document = OpenDocumentAt<CTextDocument>(fFolder / "edit.c");
    auto text = Adopt(CFStringCreateWithUTF8("\n\nint after(int x) { return x; }\n"));
    ASSERT_EQ(document->GetTextStorage()->SetText(text.Get()), noErr);
    document->SetDirty(true);
    // Files that other programs left in the folder are in this count too. Comparing it with the
    // count after the call leaves them out of the result.
    const size_t copiesBefore = TemporaryFilesEndingIn(".c");
    const auto symbols = CTagManager::GetShared()->CopyDocumentSymbols(document.Get());
    ASSERT_TRUE(symbols);
    const auto named = ByName(*symbols);
    // The file on disk still declares this function, so finding it would mean that ctags had read
    // the saved file and not the text in memory.
    EXPECT_FALSE(named.count("before"));
    ASSERT_TRUE(named.count("after"));
    EXPECT_EQ(named.at("after").line, 3);
    EXPECT_EQ(TemporaryFilesEndingIn(".c"), copiesBefore);
    // Listing mustn't save as a side effect: the file keeps its old text and the document stays
    // dirty.
    EXPECT_EQ(Contents(fFolder / "edit.c"), onDisk);
    EXPECT_TRUE(document->IsDirty());
}

// The text holds a declaration, so the missing list isn't due to an empty document. A null
// document gives the same answer as one that can't be listed.
TEST_F(TagSymbolList, AnUntitledDocumentWithoutAnExtensionHasNoList) {
    SmartPtr<CTextDocument> document = CTextDocument::New();
    auto text = Adopt(CFStringCreateWithUTF8("int lonely(void);\n"));
    ASSERT_EQ(document->GetTextStorage()->SetText(text.Get()), noErr);
    document->SetDirty(true);
    EXPECT_FALSE(CTagManager::GetShared()->CopyDocumentSymbols(document.Get()));
    EXPECT_FALSE(CTagManager::GetShared()->CopyDocumentSymbols(nullptr));
}

// FUSE types are judged by their full name with the subtype, and numbered forms such as nfs4 and
// smb3 count as network volumes.
TEST(TagScanVolumes, NetworkAndStrongfuseVolumesAreExcluded) {
    const struct {
        const char* type;
        bool excluded;
    } cases[] = {
        {"ext4", false}, {"tmpfs", false},        {"btrfs", false},         {"nfs4", true},
        {"cifs", true},  {"fuse.sshfs", true},    {"fuse.strongfuse", true}, {"smb3", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CTagManager::IsTagScanExcludedFileSystem(c.type), c.excluded) << c.type;
}

TEST(TagScanVolumes, TheSwitchLeavesLocalFoldersSearched) {
    // The preferences are one object for the whole process, which an earlier test may already have
    // made.
    if (!CPrefManager::Shared())
        CPrefManager::MakeShared();
    const fs::path folder = testsupport::MakeTemporaryFolder("localtags");
    // One entry in the tags format: name, file and address parted by tabs, then the kind field.
    testsupport::WriteFile(folder / "tags", "name\t/s/a.c\t1;\"\tkind:f\n");
    CTagManager tags("");
    CPrefManager::Shared()->SetBoolean(CFSTR("DisableCtagsScanOnRemoteVolumes"), true);
    EXPECT_FALSE(CTagManager::IsTagScanDisabledForPath((folder / "a.c").string()));
    // The search returns the path with symbolic links resolved, so the expected folder is made
    // canonical as well. Otherwise a linked temporary folder would fail the comparison.
    EXPECT_EQ(tags.FindTagsFilesForPath((folder / "a.c").string()),
              std::vector<std::string>{(fs::canonical(folder) / "tags").string()});
    // Removed again because later tests in this process share the preferences. The checks above
    // are EXPECTs, which don't leave the test when they fail, so this line is still reached.
    CPrefManager::Shared()->RemovePref(CFSTR("DisableCtagsScanOnRemoteVolumes"));
}
