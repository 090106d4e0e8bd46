// The tag entries made of what ctags and readtags print, and the tags index
// over real tags files that the installed ctags writes and readtags reads.

#include "CoreServices/FileErrors.h"
#include "Posix/ChildProcess.h"
#include "foundation/ObjectRef.h"
#include "languages/builtin/CTagManager.h"
#include "languages/builtin/TagEntryParser.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

namespace fs = std::filesystem;

namespace {

using Entry = std::map<std::string, std::string>;

Entry EntryAt(CFArrayRef entries, CFIndex index) {
    Entry out;
    auto entry = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(entries, index));
    const CFIndex count = CFDictionaryGetCount(entry);
    const size_t size = static_cast<size_t>(count);
    std::vector<const void*> keys(size), values(size);
    CFDictionaryGetKeysAndValues(entry, keys.data(), values.data());
    for (CFIndex i = 0; i < count; ++i)
        if (CFGetTypeID(values[size_t(i)]) == CFStringGetTypeID())
            out[CFStringGetUTF8(static_cast<CFStringRef>(keys[size_t(i)]))] =
                CFStringGetUTF8(static_cast<CFStringRef>(values[size_t(i)]));
    return out;
}

ObjectRef<CFArrayRef> Parse(const std::string& lines, const char* tagsFile, bool navigationOnly) {
    auto text = Adopt(CFStringCreateWithUTF8(lines));
    auto url = tagsFile ? Adopt(CFURLCreateFromFileSystemRepresentation(
                              nullptr, reinterpret_cast<const UInt8*>(tagsFile), CFIndex(strlen(tagsFile)), false))
                        : ObjectRef<CFURLRef>();
    return Adopt(static_cast<CFArrayRef>(ParseTagLines(url.Get(), text.Get(), navigationOnly, CompareTagEntries)));
}

std::string Text(CFStringRef text) { return text ? CFStringGetUTF8(text) : std::string("(null)"); }

}  // namespace

TEST(TagEntries, LinesBecomeEntriesWithTheirNamesAndLocations) {
    struct Row {
        const char* line;
        bool navigationOnly;
        Entry expected;  // the keys checked; empty: no entry
    } rows[] = {
        {"add\t/s/a.c\t12;\"\tkind:f", true,
         {{"FilePath", "/s/a.c"}, {"LineNumber", "12"}, {"SymbolType", "com.orvane.xqlm.function"}, {"kind", "f"},
          {"MenuName", "add"}, {"DisplayString", "add"}, {"CompletionText", "add"}}},
        {"add\t/s/a.c\t12;\"", true, {}},
        {"inner\t/s/a.c\t3;\"\tclass:Outer", true, {{"MenuName", "Outer::inner"}, {"SortName", "inner"}}},
        {"inner\t/s/a.c\t3;\"\tclass:Outer::Deep", true, {{"MenuName", "inner"}}},
        {"f\t/s/a.c\t5;\"\tsignature:(int a,  char *b)\toptional_args:(2)", true,
         {{"signature", "(int a, char *b)"}, {"DisplayString", "f(int a, char *b)"},
          {"CompletionText", "f(<#int a#>, <#*char *b#>)"}}},
        {"f\t/s/a.c\t5;\"\tsignature:(void)", true, {{"CompletionText", "f()"}}},
        {"f\t/s/a.c\t5;\"\tsignature:(...)", true, {{"CompletionText", "f(<#...#>)"}}},
        {"w\t*.c\t5;\"\tkind:v", true, {}},
        {"w\t*.c\t5;\"\tkind:v", false, {{"FilePath", "/t/*.c"}}},
        {"w\t/s/a.c\t0;\"\tkind:v", true, {}},
        {"w\t/s/a.c\t0;\"\tkind:v", false, {{"LineNumber", "0"}}},
        {"p\tsub/b.c\t/^int p;$/;\"\tkind:v", true, {{"FilePath", "/t/sub/b.c"}, {"SearchPattern", "/^int p;$/"}}},
        {"p\t/s/b.c\tfoo;\"\tkind:v", true, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        auto entries = Parse(row.line, "/t/tags", row.navigationOnly);
        ASSERT_TRUE(entries);
        if (row.expected.empty()) {
            EXPECT_EQ(CFArrayGetCount(entries.Get()), 0);
            continue;
        }
        ASSERT_EQ(CFArrayGetCount(entries.Get()), 1);
        const Entry entry = EntryAt(entries.Get(), 0);
        for (const auto& [key, value] : row.expected) {
            auto found = entry.find(key);
            ASSERT_NE(found, entry.end()) << key;
            EXPECT_EQ(found->second, value) << key;
        }
        if (std::string(row.line).find("Deep") != std::string::npos)
            EXPECT_EQ(entry.count("SortName"), 0u);
    }
    EXPECT_EQ(Parse("p\tsub/b.c\t4;\"\tkind:v", nullptr, true).Get() != nullptr, true);
    EXPECT_EQ(EntryAt(Parse("p\tsub/b.c\t4;\"\tkind:v", nullptr, true).Get(), 0)["FilePath"], "sub/b.c");
}

TEST(TagEntries, EntriesSortByFileNameThenPathThenLineNumber) {
    auto entries = Parse("a\t/y/B.c\t10;\"\tk:v\n"
                         "a\t/x/b.c\t10;\"\tk:v\n"
                         "a\t/x/b.c\t9;\"\tk:v\n"
                         "a\t/z/a.c\t50;\"\tk:v\n",
                         nullptr, true);
    ASSERT_EQ(CFArrayGetCount(entries.Get()), 4);
    const char* expected[][2] = {{"/z/a.c", "50"}, {"/x/b.c", "9"}, {"/x/b.c", "10"}, {"/y/B.c", "10"}};
    for (CFIndex i = 0; i < 4; ++i) {
        EXPECT_EQ(EntryAt(entries.Get(), i)["FilePath"], expected[i][0]) << i;
        EXPECT_EQ(EntryAt(entries.Get(), i)["LineNumber"], expected[i][1]) << i;
    }
}

TEST(TagEntries, SignaturesAndOptionalArguments) {
    struct Row {
        const char* signature;
        bool outer;
        const char* expected;
    } rows[] = {
        {"( int a ,\n  int  b )", true, "( int a ,int b )"},
        {"(int a, int b) const", false, "int a,int b"},
        {"(std::vector< int > v)", true, "(std::vector<int >v)"},
    };
    for (const Row& row : rows) {
        auto text = Adopt(CFStringCreateWithUTF8(row.signature));
        EXPECT_EQ(Text(Adopt(NormalizeTagSignature(text.Get(), row.outer)).Get()), row.expected) << row.signature;
    }
    const std::pair<const char*, uint32_t> masks[] = {{"(2,3)", 6u}, {"(*)", 0xFFFFFFFFu}, {"(-)", 0u},
                                                      {"2,3", 0u},  {"(0,1)", 1u}};
    for (const auto& [text, mask] : masks)
        EXPECT_EQ(ParseOptionalArgumentsMask(Adopt(CFStringCreateWithUTF8(text)).Get()), mask) << text;
    EXPECT_EQ(ParseOptionalArgumentsMask(nullptr), 0u);
    EXPECT_EQ(Text(TagKindToRunKind(CFSTR("zz"))), "com.orvane.xqlm.identifier");
    EXPECT_EQ(Text(TagKindToRunKind(nullptr)), "com.orvane.xqlm.identifier");
}

// A folder with a tags file that ctags wrote: the definitions of a name in
// the document's folder and above it, their titles and their places.
TEST(TagManager, FindsDefinitionsInTheTagsFilesAboveTheDocument) {
    CTagManager* tags = CTagManager::GetShared();
    if (tags->CtagsPath().empty() || tags->ReadtagsPath().empty())
        GTEST_SKIP() << "ctags and readtags are not installed";
    const fs::path folder = testsupport::MakeTemporaryFolder("tags");
    fs::create_directories(folder / "sub");
    testsupport::WriteFile(folder / "one.c", "int shared(void) { return 1; }\n");
    testsupport::WriteFile(folder / "sub" / "two.c", "\nint shared(void) { return 2; }\n");
    testsupport::WriteFile(folder / "sub" / "main.c", "int main(void) { return shared(); }\n");
    const ChildProcessResult made = ChildProcess({tags->CtagsPath(), "-R", "--fields=+n", "-f",
                                                  (folder / "tags").string(), folder.string()})
                                        .Run();
    ASSERT_TRUE(made.ExitedWithStatusZero()) << made.standardError;
    EXPECT_EQ(CTagManager::FindTagsFilesForPath((folder / "sub" / "main.c").string()),
              std::vector<std::string>{(folder / "tags").string()});

    testsupport::FileURL document(folder / "sub" / "main.c");
    OSErr err = noErr;
    auto found = Adopt(tags->FindDefinitions(document, '****', CFSTR("shared"), false, &err));
    EXPECT_EQ(err, noErr);
    ASSERT_TRUE(found);
    ASSERT_EQ(CFArrayGetCount(found.Get()), 2);
    auto titles = Adopt(CTagManager::CopyDefinitionMenuTitles(found.Get(), &err));
    ASSERT_TRUE(titles);
    ASSERT_EQ(CFArrayGetCount(titles.Get()), 2);
    EXPECT_EQ(Text(static_cast<CFStringRef>(CFArrayGetValueAtIndex(titles.Get(), 0))), "one.c:1 - " + folder.string());
    EXPECT_EQ(Text(static_cast<CFStringRef>(CFArrayGetValueAtIndex(titles.Get(), 1))),
              "two.c:2 - " + (folder / "sub").string());
    CFURLRef file = nullptr;
    SInt32 line = 0;
    CFStringRef pattern = nullptr;
    ASSERT_EQ(CTagManager::GetDefinitionLocation(found.Get(), 1, &file, &line, &pattern), noErr);
    auto keptFile = Adopt(file);
    auto keptPattern = Adopt(pattern);
    EXPECT_EQ(line, 2);
    EXPECT_EQ(CTagManager::GetDefinitionLocation(found.Get(), 2, &file, &line, &pattern), fnfErr);

    EXPECT_FALSE(Adopt(tags->FindDefinitions(document, '****', CFSTR("nowhere"), false, &err)));
    EXPECT_EQ(err, noErr);
    // A name that reads as an option is looked up as a name, never taken as one.
    EXPECT_FALSE(Adopt(tags->FindDefinitions(document, '****', CFSTR("-x"), false, &err)));
}

// Without a tags file the document's own definitions are found, by ctags
// run on the file; a pattern-only entry gives the text it looks for.
TEST(TagManager, WithoutATagsFileTheDocumentsOwnDefinitionsAreFound) {
    CTagManager* tags = CTagManager::GetShared();
    if (tags->CtagsPath().empty())
        GTEST_SKIP() << "ctags is not installed";
    const fs::path folder = testsupport::MakeTemporaryFolder("notags");
    testsupport::WriteFile(folder / "solo.c", "static int helper(int a);\n\nstatic int helper(int a) { return a; }\n");
    testsupport::FileURL document(folder / "solo.c");
    OSErr err = noErr;
    auto found = Adopt(tags->FindDefinitions(document, '****', CFSTR("helper"), false, &err));
    ASSERT_TRUE(found);
    ASSERT_GE(CFArrayGetCount(found.Get()), 1);
    EXPECT_EQ(EntryAt(found.Get(), CFArrayGetCount(found.Get()) - 1)["LineNumber"], "3");

    auto entries = Parse("p\t/s/b.c\t/^int p;$/;\"\tkind:v\nq\t/s/b.c\t?q?;\"\tkind:v", nullptr, true);
    CFURLRef file = nullptr;
    SInt32 line = 0;
    CFStringRef pattern = nullptr;
    ASSERT_EQ(CTagManager::GetDefinitionLocation(entries.Get(), 0, &file, &line, &pattern), noErr);
    Adopt(file);
    EXPECT_EQ(Text(Adopt(pattern).Get()), "int p;");
    ASSERT_EQ(CTagManager::GetDefinitionLocation(entries.Get(), 1, &file, &line, &pattern), noErr);
    Adopt(file);
    EXPECT_EQ(Text(Adopt(pattern).Get()), "?q?");
}
