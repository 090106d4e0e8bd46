// CompareItems on files: diff run on the files themselves (plain UTF-8 with
// line feeds) and on copies of their texts (any other form) give the same
// records as CompareTexts on the texts; the same-item and the identical
// answers; neither file is changed.

#include "compare/CompareCommands.h"
#include "documents/TextFileReader.h"
#include "foundation/Exception.h"
#include "foundation/ObjectRef.h"
#include "scripting/CAERecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

class CompareItemsOnFiles : public ::testing::Test {
protected:
    void SetUp() override {
        fRoot = testing::TempDir() + "compare-items-XXXXXX";
        ASSERT_TRUE(::mkdtemp(fRoot.data()));
    }
    void TearDown() override { std::system(("rm -rf '" + fRoot + "'").c_str()); }
    ObjectRef<CFURLRef> File(const std::string& name, const std::string& bytes) {
        const std::string path = fRoot + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return Adopt(CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                                             CFIndex(path.size()), false));
    }
    static std::vector<EditRecord> Records(const EditRecordList& list) {
        std::vector<EditRecord> out;
        for (SInt32 i = 0; i < list.GetCount(); ++i)
            out.push_back(list.GetItemAt(i));
        return out;
    }
    // The records CompareTexts gives for the two files' texts.
    static std::vector<EditRecord> FromTexts(CFURLRef newURL, CFURLRef oldURL) {
        TextFileReadInfo newInfo, oldInfo;
        OSStatus err = noErr;
        size_t capacity = 0;
        TextUnitBlock newText = ReadTextFileBlockFromURLWithDefaults(newURL, &newInfo, 0, &capacity, &err);
        TextUnitBlock oldText = ReadTextFileBlockFromURLWithDefaults(oldURL, &oldInfo, 0, &capacity, &err);
        EditRecordList list;
        EXPECT_EQ(CompareTexts(oldText.get(), oldInfo.length, newText.get(), newInfo.length, CompareOptions{}, list),
                  noErr);
        return Records(list);
    }
    std::string fRoot;
};

bool Same(const std::vector<EditRecord>& a, const std::vector<EditRecord>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const EditRecord& x, const EditRecord& y) {
               return std::memcmp(&x, &y, sizeof x) == 0;
           });
}

TEST_F(CompareItemsOnFiles, EveryFormGivesTheRecordsOfItsText) {
    struct Case {
        const char* what;
        std::string oldBytes, newBytes;
    } cases[] = {
        {"plain UTF-8", "a\nb\nc\n", "a\nB\nc\nd\n"},
        {"UTF-8 beyond ASCII", "gr\xC3\xBC\xC3\x9F\nx\n", "gr\xC3\xBC\xC3\x9F\ny\n"},
        {"CRLF against LF", "a\r\nb\r\nc\r\n", "a\nb\nX\n"},
        {"old Mac line breaks", "a\rb\r", "a\nc\n"},
        {"UTF-16 with a byte-order mark", std::string("\xFF\xFE" "a\0\n\0b\0\n\0", 10), "a\nc\n"},
        {"Latin-1", "caf\xE9\nx\n", "caf\xC3\xA9\ny\n"},
        {"no final line break", "a\nb", "a\nb\n"},
        {"binary bytes", std::string("\0\1\2\n\3\n", 6), std::string("\0\1\2\n\4\n", 6)},
    };
    for (const Case& c : cases) {
        auto oldURL = File("old", c.oldBytes), newURL = File("new", c.newBytes);
        EditRecordList list;
        CompareItems(newURL.Get(), oldURL.Get(), nullptr, false, list);
        EXPECT_FALSE(Records(list).empty()) << c.what;
        EXPECT_TRUE(Same(Records(list), FromTexts(newURL.Get(), oldURL.Get()))) << c.what;
    }
}

TEST_F(CompareItemsOnFiles, OptionsThatChangeNothingAndOptionsThatDo) {
    CAETempRecord options;
    options.PutBoolean(kIgnoreRCSKeywordsKey, true, 0);
    const AEDesc* record = &static_cast<const AEDesc&>(options);
    // No keyword anywhere: diff's view of the files is their own.
    auto oldURL = File("old", "a\nb\n"), newURL = File("new", "a\nc\n");
    EditRecordList list;
    CompareItems(newURL.Get(), oldURL.Get(), record, false, list);
    EXPECT_EQ(list.GetCount(), 1);
    // A keyword whose value alone differs: no difference.
    oldURL = File("old", "a\n$Id: 1 $\nb\n");
    newURL = File("new", "a\n$Id: 2 $\nc\n");
    CompareItems(newURL.Get(), oldURL.Get(), record, false, list);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetItemAt(0).oldFirstLine, 3);
    CompareItems(newURL.Get(), oldURL.Get(), nullptr, false, list);
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetItemAt(0).oldLineCount, 2);
}

TEST_F(CompareItemsOnFiles, IdenticalTextsAndRequiredDifferences) {
    auto oldURL = File("old", "a\r\nb\r\n"), newURL = File("new", "a\nb\n");
    EditRecordList list;
    CompareItems(newURL.Get(), oldURL.Get(), nullptr, false, list);
    EXPECT_EQ(list.GetCount(), 0);
    try {
        CompareItems(newURL.Get(), oldURL.Get(), nullptr, true, list);
        ADD_FAILURE() << "identical texts with differences required";
    } catch (const Exception& e) {
        EXPECT_EQ(e.GetOSStatus(), -128);
    }
    std::ifstream in(fRoot + "/old", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "a\r\nb\r\n");
}

TEST_F(CompareItemsOnFiles, MissingFileRaises) {
    auto oldURL = File("old", "a\n");
    const std::string missing = fRoot + "/missing";
    auto newURL = Adopt(CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(missing.data()),
                                                                CFIndex(missing.size()), false));
    EditRecordList list;
    EXPECT_THROW(CompareItems(newURL.Get(), oldURL.Get(), nullptr, false, list), Exception);
}

TEST(TemporaryCopyName, Names) {
    EXPECT_EQ(TemporaryCopyName("notes.txt", "#OnDisk"), "notes#OnDisk.txt");
    EXPECT_EQ(TemporaryCopyName(".profile", "#OnDisk"), ".profile#OnDisk");
    EXPECT_EQ(TemporaryCopyName("README", "#OnDisk"), "README#OnDisk");
    EXPECT_EQ(TemporaryCopyName("a.tar.gz", "#PreviousVersion"), "a.tar#PreviousVersion.gz");
}

}  // namespace
