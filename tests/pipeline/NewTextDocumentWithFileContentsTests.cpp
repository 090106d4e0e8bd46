// A new document from a file's contents: the text read as the program reads
// text files (a UTF-16 file with its byte-order mark, CRLF breaks made LF),
// named after the file unless a title is given; an empty file makes nothing,
// a missing one fails with the read's status.

#include "transforms/NewTextDocumentWithFileContents.h"

#include "documents/CTextDocument.h"
#include "foundation/CPrefManager.h"

#include "TaskStatusTestSupport.h"

using namespace statustest;

namespace {

struct Made {
    std::string text, title;
};
std::vector<Made>& Documents() {
    static std::vector<Made> made;
    return made;
}

class NewTextDocumentWithFileContentsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!CPrefManager::Shared())
            CPrefManager::MakeShared();
        Documents().clear();
        SetNewTextDocumentMaker([](CFStringRef text, CFStringRef title, OSErr* err) {
            Documents().push_back({UTF8(text), UTF8(title)});
            *err = noErr;
            return SmartPtr<CDocument>(CTextDocument::New().Get());
        });
        folder = testsupport::MakeTemporaryFolder("newdoc");
    }
    void TearDown() override { SetNewTextDocumentMaker(nullptr); }

    FSRef RefOf(const std::filesystem::path& path) {
        FSRef ref = {};
        EXPECT_EQ(noErr, FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr));
        return ref;
    }

    std::filesystem::path folder;
};

TEST_F(NewTextDocumentWithFileContentsTest, TakesTheFilesTextAndNameOrTheGivenTitle) {
    // "héllo\r\nworld" in UTF-16 big-endian with its byte-order mark.
    const std::string bytes("\xFE\xFF\x00h\x00\xE9\x00l\x00l\x00o\x00\r\x00\n\x00w\x00o\x00r\x00l\x00" "d", 26);
    testsupport::WriteFile(folder / "notes.txt", bytes);
    const FSRef ref = RefOf(folder / "notes.txt");
    for (CFStringRef title : {CFStringRef(nullptr), CFSTR("Copy of the notes")}) {
        Documents().clear();
        OSErr err = 1;
        SmartPtr<CDocument> document = NewTextDocumentWithFileContents(&ref, title, &err);
        EXPECT_EQ(err, noErr);
        EXPECT_TRUE(document);
        ASSERT_EQ(Documents().size(), 1u);
        EXPECT_EQ(Documents()[0].text, "héllo\nworld");
        EXPECT_EQ(Documents()[0].title, title ? "Copy of the notes" : "notes.txt");
    }
}

TEST_F(NewTextDocumentWithFileContentsTest, AnEmptyFileMakesNothingAndAGoneOneFails) {
    testsupport::WriteFile(folder / "empty.txt", "");
    testsupport::WriteFile(folder / "gone.txt", "x");
    const FSRef empty = RefOf(folder / "empty.txt");
    const FSRef gone = RefOf(folder / "gone.txt");
    std::filesystem::remove(folder / "gone.txt");
    OSErr err = 1;
    EXPECT_FALSE(NewTextDocumentWithFileContents(&empty, nullptr, &err));
    EXPECT_EQ(err, noErr);
    EXPECT_FALSE(NewTextDocumentWithFileContents(&gone, CFSTR("title"), &err));
    EXPECT_NE(err, noErr);
    EXPECT_TRUE(Documents().empty());
}

}  // namespace
