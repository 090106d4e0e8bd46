// The tag entries made of what ctags and readtags print, and the tags index
// over real tags files that the installed ctags writes and readtags reads.

#include "CoreServices/FileErrors.h"
#include "Posix/ChildProcess.h"
#include "foundation/ObjectRef.h"
#include "languages/builtin/CTagManager.h"
#include "languages/builtin/TagEntryParser.h"

#include "BuiltInModuleHarness.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include <fcntl.h>
#include <sys/stat.h>
#include <string>

namespace fs = std::filesystem;

namespace {

using Entry = std::map<std::string, std::string>;

// Copies one dictionary of the parsed array into a map held by value, so checks can compare plain
// strings after the array is gone. Values that are not CFStrings are left out. Callers index the
// temporary map with [], which yields an empty string for an absent key, so a missing key shows up
// as a failed comparison. The index has to be within the array.
Entry EntryAt(CFArrayRef entries, CFIndex index) {
    Entry out;
    auto entry = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(entries, index));
    const CFIndex count = CFDictionaryGetCount(entry);
    const size_t size = static_cast<size_t>(count);
    // Two parallel arrays: keys[i] belongs to values[i]. The dictionary keeps ownership of what
    // they point to, so nothing is released here and the strings are copied out while the entry is
    // alive.
    std::vector<const void*> keys(size), values(size);
    CFDictionaryGetKeysAndValues(entry, keys.data(), values.data());
    for (CFIndex i = 0; i < count; ++i)
        if (CFGetTypeID(values[size_t(i)]) == CFStringGetTypeID())
            out[CFStringGetUTF8(static_cast<CFStringRef>(keys[size_t(i)]))] =
                CFStringGetUTF8(static_cast<CFStringRef>(values[size_t(i)]));
    return out;
}

// Runs the parser with CompareTagEntries, so results come back sorted and not in the order of the
// lines; a test about line order has to call ParseTagLines itself. The returned reference owns the
// array.
ObjectRef<CFArrayRef> Parse(const std::string& lines, const char* tagsFile, bool navigationOnly,
                            OSType language = kAnyTagLanguage) {
    auto text = Adopt(CFStringCreateWithUTF8(lines));
    // The tags file's path is what relative paths in the lines are resolved against: with
    // "/t/tags", "sub/b.c" becomes "/t/sub/b.c". A null tagsFile gives a null URL, and such paths
    // then stay as written. The file itself need not exist.
    auto url = tagsFile ? Adopt(CFURLCreateFromFileSystemRepresentation(
                              nullptr, reinterpret_cast<const UInt8*>(tagsFile), CFIndex(strlen(tagsFile)), false))
                        : ObjectRef<CFURLRef>();
    return Adopt(static_cast<CFArrayRef>(ParseTagLines(url.Get(), text.Get(), language, navigationOnly, CompareTagEntries)));
}

// Turns a null string into "(null)", so a missing result fails a comparison with a readable
// message. The text is copied, which lets callers pass the pointer of a temporary owner that dies
// at the end of the statement.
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
        // An empty map stands for "the line is dropped", which differs from a null array: the
        // parser still has to return an array, with nothing in it.
        if (row.expected.empty()) {
            EXPECT_EQ(CFArrayGetCount(entries.Get()), 0);
            continue;
        }
        ASSERT_EQ(CFArrayGetCount(entries.Get()), 1);
        const Entry entry = EntryAt(entries.Get(), 0);
        // Compares the listed keys alone; the entry may hold others. A row that must prove a key
        // absent therefore needs a check of its own, as below.
        for (const auto& [key, value] : row.expected) {
            auto found = entry.find(key);
            ASSERT_NE(found, entry.end()) << key;
            EXPECT_EQ(found->second, value) << key;
        }
        // A one-level class gives "Outer::inner" and a SortName of "inner". With "Outer::Deep" the
        // menu name stays plain, so no separate sort name may be set.
        if (std::string(row.line).find("Deep") != std::string::npos) {
            EXPECT_EQ(entry.count("SortName"), 0u);
        }
    }
    EXPECT_EQ(Parse("p\tsub/b.c\t4;\"\tkind:v", nullptr, true).Get() != nullptr, true);
    // With no tags file to resolve against, the relative path comes through unchanged.
    EXPECT_EQ(EntryAt(Parse("p\tsub/b.c\t4;\"\tkind:v", nullptr, true).Get(), 0)["FilePath"], "sub/b.c");
}

TEST(TagEntries, EntriesSortByFileNameThenPathThenLineNumber) {
    auto entries = Parse("a\t/y/B.c\t10;\"\tk:v\n"
                         "a\t/x/b.c\t10;\"\tk:v\n"
                         "a\t/x/b.c\t9;\"\tk:v\n"
                         "a\t/z/a.c\t50;\"\tk:v\n",
                         nullptr, true);
    ASSERT_EQ(CFArrayGetCount(entries.Get()), 4);
    // The file name is compared without regard to case: a.c precedes both b.c and B.c, which tie,
    // and then /x goes before /y. Within one path the line numbers compare as numbers, since as
    // text "10" would precede "9".
    const char* expected[][2] = {{"/z/a.c", "50"}, {"/x/b.c", "9"}, {"/x/b.c", "10"}, {"/y/B.c", "10"}};
    for (CFIndex i = 0; i < 4; ++i) {
        EXPECT_EQ(EntryAt(entries.Get(), i)["FilePath"], expected[i][0]) << i;
        EXPECT_EQ(EntryAt(entries.Get(), i)["LineNumber"], expected[i][1]) << i;
    }
}

TEST(TagEntries, SignaturesAndOptionalArguments) {
    // The outer flag decides whether the enclosing parentheses stay. Without it just the arguments
    // remain, and the trailing "const" goes too. White space is squeezed to one space, and removed
    // altogether after a comma, "<" or ">", while a space before a comma or ">" is kept.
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
    // Argument n sets bit n-1, so "(2,3)" is 2 + 4 = 6. Numbering starts at 1, hence the 0 in
    // "(0,1)" adds nothing and the mask is 1. A star sets all 32 bits, and a list without
    // parentheses counts as none.
    const std::pair<const char*, uint32_t> masks[] = {{"(2,3)", 6u}, {"(*)", 0xFFFFFFFFu}, {"(-)", 0u},
                                                      {"2,3", 0u},  {"(0,1)", 1u}};
    for (const auto& [text, mask] : masks)
        EXPECT_EQ(ParseOptionalArgumentsMask(Adopt(CFStringCreateWithUTF8(text)).Get()), mask) << text;
    EXPECT_EQ(ParseOptionalArgumentsMask(nullptr), 0u);
    // An unknown kind and a null one both fall back to the identifier run kind, so callers get a
    // usable string either way.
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
    // For functions ctags by default writes a search pattern as the address; --fields=+n adds the
    // line number that the titles and locations below depend on. Passing the folder as an absolute
    // path makes the recorded file paths absolute as well.
    const ChildProcessResult made = ChildProcess({tags->CtagsPath(), "-R", "--fields=+n", "-f",
                                                  (folder / "tags").string(), folder.string()})
                                        .Run();
    ASSERT_TRUE(made.ExitedWithStatusZero()) << made.standardError;
    // The sub folder has no tags file of its own, so the search has to climb one level to find
    // this one.
    EXPECT_EQ(tags->FindTagsFilesForPath((folder / "sub" / "main.c").string()),
              std::vector<std::string>{(folder / "tags").string()});

    testsupport::FileURL document(folder / "sub" / "main.c");
    OSErr err = noErr;
    // '****' asks for tags of whatever language. The result is owned by the caller, hence the
    // Adopt.
    auto found = Adopt(tags->FindDefinitions(document, '****', CFSTR("shared"), false, &err));
    EXPECT_EQ(err, noErr);
    ASSERT_TRUE(found);
    ASSERT_EQ(CFArrayGetCount(found.Get()), 2);
    // Titles run parallel to the definitions: title i describes entry i, in the form "file:line -
    // folder".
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
    // The file and pattern come back owned by the caller. They are adopted before the same
    // variables are passed to the next call, so overwriting the variables could not lose the
    // references.
    auto keptFile = Adopt(file);
    auto keptPattern = Adopt(pattern);
    EXPECT_EQ(line, 2);
    // Two definitions have indexes 0 and 1; index 2 is just past the end and is reported as not
    // found.
    EXPECT_EQ(CTagManager::GetDefinitionLocation(found.Get(), 2, &file, &line, &pattern), fnfErr);

    // A name with no definition is not a failure: the result is null while the error stays noErr.
    // Callers have to test both.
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

    // Neither line has a number, so the location can only give a pattern. "/^int p;$/" loses its
    // slashes and anchors and becomes "int p;", while "?q?" is handed back unchanged.
    auto entries = Parse("p\t/s/b.c\t/^int p;$/;\"\tkind:v\nq\t/s/b.c\t?q?;\"\tkind:v", nullptr, true);
    CFURLRef file = nullptr;
    SInt32 line = 0;
    CFStringRef pattern = nullptr;
    ASSERT_EQ(CTagManager::GetDefinitionLocation(entries.Get(), 0, &file, &line, &pattern), noErr);
    // A temporary owner releases the file reference at once, before the next call stores another
    // in the same variable.
    Adopt(file);
    EXPECT_EQ(Text(Adopt(pattern).Get()), "int p;");
    ASSERT_EQ(CTagManager::GetDefinitionLocation(entries.Get(), 1, &file, &line, &pattern), noErr);
    Adopt(file);
    EXPECT_EQ(Text(Adopt(pattern).Get()), "?q?");
}

// The language filter: a tag serves a request when its file's language is
// in the requested one's group (Rez asks for the C family).
TEST(TagEntries, TheLanguageFilterKeepsTheRequestedGroup) {
    // The relation is not symmetric, so the order of the two codes matters: a Rez request keeps C
    // files, but a C++ request drops Rez files, and Rez does not keep even its own. A file
    // language of 0 is not kept for a Python request.
    const struct {
        OSType requested, file;
        bool kept;
    } cases[] = {
        {'C++ ', 'Rez ', false}, {'C++ ', 'ObjC', true},  {'Rez ', 'C   ', true},  {'Rez ', 'Rez ', false},
        {'HTML', 'PHP ', true},  {'Ruby', 'JScr', true},  {'Perl', 'Perl', true},  {'Perl', 'Pyth', false},
        {'****', 'Rez ', true},  {'Pyth', 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TagLanguageMatches(c.requested, c.file), c.kept) << std::hex << c.requested << " " << c.file;

    // The lines carry no language field, so the filter has just the file names res.r, view.m and
    // main.c to go by. The languages are loaded before the parse that needs them.
    LoadBuiltInLanguages();
    const std::string lines = "a\t/s/res.r\t1;\"\tkind:f\nb\t/s/view.m\t2;\"\tkind:f\nc\t/s/main.c\t3;\"\tkind:f\n";
    auto forCpp = Parse(lines, nullptr, false, 'C++ ');
    ASSERT_TRUE(forCpp);
    ASSERT_EQ(CFArrayGetCount(forCpp.Get()), 2);
    EXPECT_EQ(EntryAt(forCpp.Get(), 0)["MenuName"], "c");  // sorted by file name: main.c, view.m
    EXPECT_EQ(EntryAt(forCpp.Get(), 1)["MenuName"], "b");
    // The same lines without a language keep the Rez entry as well, which shows that the filter
    // alone removed it above.
    EXPECT_EQ(CFArrayGetCount(Parse(lines, nullptr, false).Get()), 3);
}

// Many lines, parsed on several workers, keep every entry and, without a
// comparator, the lines' order.
TEST(TagEntries, ManyLinesParsedAtOnceKeepTheirOrder) {
    std::string lines;
    // Line i carries the number i + 1, so an entry's place in the result can be checked from its
    // own content.
    for (int i = 0; i < 5000; ++i)
        lines += "name" + std::to_string(i) + "\t/s/f.c\t" + std::to_string(i + 1) + ";\"\tkind:v\n";
    auto text = Adopt(CFStringCreateWithUTF8(lines));
    // Called directly with a null comparator, because the Parse helper sorts and would hide
    // entries that came back out of order.
    auto entries = Adopt(static_cast<CFArrayRef>(ParseTagLines(nullptr, text.Get(), kAnyTagLanguage, false, nullptr)));
    ASSERT_EQ(CFArrayGetCount(entries.Get()), 5000);
    // Samples indexes 0, 499, 998 and so on up to 4990; entry 499, for example, must carry line
    // number 500.
    for (CFIndex i = 0; i < 5000; i += 499)
        EXPECT_EQ(EntryAt(entries.Get(), i)["LineNumber"], std::to_string(i + 1));
}

namespace {

// ctags' tags file for the sources of a folder, written into it.
void WriteTagsFile(CTagManager& tags, const fs::path& folder, std::vector<std::string> sources) {
    std::vector<std::string> arguments = {tags.CtagsPath(), "--fields=+n", "-f", (folder / "tags").string()};
    arguments.insert(arguments.end(), sources.begin(), sources.end());
    const ChildProcessResult made = ChildProcess(arguments).Run();
    // A failed ASSERT leaves this helper only, not the test that called it; the caller goes on and
    // fails at its own checks.
    ASSERT_TRUE(made.ExitedWithStatusZero()) << made.standardError;
}

}  // namespace

// Known tags files come first: a document below a known one uses it alone,
// even when a nearer tags file is there; without a known one the walk finds
// every tags file above, nearest first, and keeps them in the known list.
TEST(TagManager, KnownTagsFilesShortCutTheWalkAndTheWalkAddsToThem) {
    const fs::path folder = testsupport::MakeTemporaryFolder("known");
    fs::create_directories(folder / "a" / "b");
    for (const fs::path& tags : {folder / "tags", folder / "a" / "tags", folder / "a" / "b" / "tags"})
        testsupport::WriteFile(tags, "x\tx.c\t1;\"\tkind:v\n");
    // The "list" folder is not made beforehand, so saving the known list has to create it. A list
    // path inside the temporary folder also keeps these managers apart from the shared one.
    const fs::path list = folder / "list" / "known.plist";
    const std::string document = (folder / "a" / "b" / "doc.c").string();

    CTagManager walker(list.string());
    const std::vector<std::string> walked = walker.FindTagsFilesForPath(document);
    // Nearest first: a/b, then a, then the top folder. The order is part of the comparison.
    EXPECT_EQ(walked, (std::vector<std::string>{(folder / "a" / "b" / "tags").string(), (folder / "a" / "tags").string(),
                                                (folder / "tags").string()}));
    // Another manager reads the list the walk wrote.
    EXPECT_EQ(CTagManager(list.string()).KnownTagsFiles().size(), 3u);

    // Replaces the saved list with one that names only the outermost tags file, as a file URL in a
    // property list array.
    const std::string only = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><array><string>file://" +
                             (folder / "tags").string() + "</string></array></plist>\n";
    testsupport::WriteFile(list, only);
    // A new manager is made so that the rewritten list is read. Although a/b/tags lies beside the
    // document, the known file above it is the whole answer.
    CTagManager known(list.string());
    EXPECT_EQ(known.FindTagsFilesForPath(document), std::vector<std::string>{(folder / "tags").string()});
}

// Completions of a prefix from every tags file of the document at once,
// keeping the tags of the requested language's group.
TEST(TagManager, CompletionsComeFromEveryTagsFileForTheLanguage) {
    LoadBuiltInLanguages();
    const fs::path folder = testsupport::MakeTemporaryFolder("complete");
    fs::create_directories(folder / "sub");
    testsupport::WriteFile(folder / "lib.c", "int alpha_one(int a) { return a; }\n");
    testsupport::WriteFile(folder / "tool.pl", "sub alpha_perl { return 1; }\n");
    testsupport::WriteFile(folder / "sub" / "more.c", "int alpha_two(void) { return 2; }\n");
    CTagManager tags((folder / "known.plist").string());
    if (tags.CtagsPath().empty() || tags.ReadtagsPath().empty())
        GTEST_SKIP() << "ctags and readtags are not installed";
    // Sources are named one by one instead of recursively, so more.c is listed only in the inner
    // tags file and alpha_two can be found only if both files are searched.
    WriteTagsFile(tags, folder, {(folder / "lib.c").string(), (folder / "tool.pl").string()});
    WriteTagsFile(tags, folder / "sub", {(folder / "sub" / "more.c").string()});
    testsupport::FileURL document(folder / "sub" / "main.c");
    // Gives the completions of "alpha" for one language. The loop tolerates a null array, and the
    // names are sorted because the order of completions is not what is being checked.
    const auto names = [&](OSType language) {
        bool found = false;
        OSErr err = noErr;
        auto entries = Adopt(tags.FindCompletions(document, language, CFSTR("alpha"), &found, &err));
        EXPECT_TRUE(found);
        EXPECT_EQ(err, noErr);
        std::vector<std::string> out;
        for (CFIndex i = 0; entries && i < CFArrayGetCount(entries.Get()); ++i)
            out.push_back(EntryAt(entries.Get(), i)["MenuName"]);
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(names('C   '), (std::vector<std::string>{"alpha_one", "alpha_two"}));
    EXPECT_EQ(names('Perl'), std::vector<std::string>{"alpha_perl"});
    EXPECT_EQ(names(kAnyTagLanguage), (std::vector<std::string>{"alpha_one", "alpha_perl", "alpha_two"}));
}

namespace {

// A set has no order, so the names are sorted by character code: "!" comes before capitals and
// capitals before small letters, as in the expected lists below. A null set gives no names. The
// set must stay alive during the call, since its values are borrowed.
std::vector<std::string> SortedNames(CFSetRef set) {
    std::vector<std::string> names;
    const CFIndex count = set ? CFSetGetCount(set) : 0;
    std::vector<const void*> values(static_cast<size_t>(count));
    if (count)
        CFSetGetValues(set, values.data());
    for (const void* value : values)
        names.push_back(CFStringGetUTF8(static_cast<CFStringRef>(value)));
    std::sort(names.begin(), names.end());
    return names;
}

void SetModificationTime(const fs::path& path, time_t seconds) {
    // The first element is the access time, the second the modification time. Fixed dates make
    // "later" certain, where two quick writes could otherwise fall too close together to tell
    // apart.
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

}  // namespace

// The names of the tags files: one file's own set, a union shared by the
// documents that have the same tags files, and a file rewritten read again
// (its date is later), which drops the unions over its folder.
TEST(TagManager, TagNameSetsAreSharedAndFollowTheirFiles) {
    const fs::path folder = testsupport::MakeTemporaryFolder("names");
    fs::create_directories(folder / "sub");
    // The header line's first field counts as a name like the others, while a line without a tab
    // yields none.
    testsupport::WriteFile(folder / "tags", "!_TAG_FILE_FORMAT\t2\t/x/\nTop\tt.c\t1;\"\nno tab here\r\n");
    // A lone carriage return ends a line too, so this holds two names that differ only in case.
    testsupport::WriteFile(folder / "sub" / "tags", "inner\ti.c\t1;\"\rINNER\ti.c\t2;\"\n");
    SetModificationTime(folder / "tags", 1000000);
    CTagManager tags((folder / "known.plist").string());
    OSErr err = noErr;

    // The walk from the deeper folder makes both tags files known.
    testsupport::FileURL first(folder / "sub" / "a.c"), second(folder / "sub" / "b.c");
    // True asks for names that differ in case to be kept apart. Holding this reference matters for
    // the pointer comparisons below: a released set's address could be reused and look like the
    // same union.
    auto sensitive = Adopt(tags.CopyUnifiedTagsSet(first, true, &err));
    EXPECT_EQ(SortedNames(sensitive.Get()), (std::vector<std::string>{"!_TAG_FILE_FORMAT", "INNER", "Top", "inner"}));
    EXPECT_EQ(Adopt(tags.CopyUnifiedTagsSet(second, true, &err)).Get(), sensitive.Get());
    auto insensitive = Adopt(tags.CopyUnifiedTagsSet(first, false, &err));
    EXPECT_EQ(SortedNames(insensitive.Get()).size(), 3u);  // inner and INNER are one name
    testsupport::FileURL top(folder / "top.c");
    // top.c has just one tags file above it, as the inner one lies in a folder below.
    auto own = Adopt(tags.CopyTagsSetForFile((folder / "tags").string(), true, &err));
    auto alone = Adopt(tags.CopyUnifiedTagsSet(top, true, &err));
    EXPECT_EQ(alone.Get(), own.Get());  // one tags file: its own set
    EXPECT_EQ(SortedNames(own.Get()), (std::vector<std::string>{"!_TAG_FILE_FORMAT", "Top"}));

    testsupport::WriteFile(folder / "tags", "Renamed\tt.c\t1;\"\n");
    // Set after the write, which would otherwise stamp the current time. The date moves from
    // 1000000 to 2000000.
    SetModificationTime(folder / "tags", 2000000);
    testsupport::RunMainLoopFor(std::chrono::milliseconds(300));  // the watcher tells of the write
    auto again = Adopt(tags.CopyUnifiedTagsSet(second, true, &err));
    EXPECT_NE(again.Get(), sensitive.Get());
    EXPECT_EQ(SortedNames(again.Get()), (std::vector<std::string>{"INNER", "Renamed", "inner"}));
    // A tags file that is not there gives a null set and fnfErr, unlike a name that is not found,
    // which leaves noErr.
    EXPECT_FALSE(Adopt(tags.CopyTagsSetForFile((folder / "none").string(), true, &err)));
    EXPECT_EQ(err, fnfErr);

    // Watched: a write the date does not show (the old time put back) drops
    // the union over the folder; a change of attributes alone drops nothing.
    ::chmod((folder / "sub" / "tags").c_str(), 0640);
    testsupport::RunMainLoopFor(std::chrono::milliseconds(300));
    EXPECT_EQ(Adopt(tags.CopyUnifiedTagsSet(second, true, &err)).Get(), again.Get());
    testsupport::WriteFile(folder / "sub" / "tags", "outer\ti.c\t1;\"\n");
    // This date lies before the one the file got when it was first written, so a test for a later
    // date would not notice the new content; the watcher has to.
    SetModificationTime(folder / "sub" / "tags", 1000000);
    // Asks again while the main loop delivers events, and stops as soon as a different union
    // appears or three seconds pass. "again" still owns the old set, so a different pointer really
    // means a new one.
    testsupport::RunMainLoopUntil([&] {
        return Adopt(tags.CopyUnifiedTagsSet(second, true, &err)).Get() != again.Get();
    }, std::chrono::seconds(3));
    EXPECT_EQ(SortedNames(Adopt(tags.CopyUnifiedTagsSet(second, true, &err)).Get()),
              (std::vector<std::string>{"Renamed", "outer"}));
}

// The optional-argument mask covers the first 32 arguments; past them an
// argument is optional only when all are.
TEST(TagArgumentPlaceholders, ArgumentsPastTheMasksThirtyTwoAreOptionalOnlyWhenAllAre) {
    // Builds "(a0, a1, ..., a33)", 34 arguments, two more than a 32-bit mask has bits.
    std::string signature = "(";
    for (int i = 0; i < 34; ++i)
        signature += (i ? ", a" : "a") + std::to_string(i);
    signature += ")";
    auto text = Adopt(CFStringCreateWithUTF8(signature));
    // Mask 1 has only bit 0 set, so a0 alone is optional and gets the star.
    auto some = Adopt(MakeArgumentPlaceholders(text.Get(), 1u));
    auto all = Adopt(MakeArgumentPlaceholders(text.Get(), 0xFFFFFFFFu));
    const std::string someText = CFStringGetUTF8(some.Get()), allText = CFStringGetUTF8(all.Get());
    // Searching backwards from position 1 and expecting 1 means the placeholder starts right after
    // the opening parenthesis.
    EXPECT_EQ(someText.rfind("<#*a0#>", 1), 1u) << someText;
    // a32 and a33 have no bit of their own. If the shift count wrapped from 32 to 0, a32 would
    // pick up a0's bit and be starred by mistake.
    EXPECT_NE(someText.find("<#a32#>, <#a33#>"), std::string::npos) << someText;
    EXPECT_NE(allText.find("<#*a32#>, <#*a33#>"), std::string::npos) << allText;
}
