// The YAML module as the editor meets it: its bundle loaded from the build
// tree's plug-ins folder; keys, strings, comments and block scalars
// coloured; indented blocks, block scalars and flow mappings folded; no
// function list; hostile texts end promptly; real YAML files fold.

#include "LoadedModuleHarness.h"

#include <gtest/gtest.h>

namespace {

using namespace languagetests;

// Checks the YAML module's runs, folds and answers as compact strings, through the language map or
// by calling its entry directly. Short turns a run kind into the word used in the expected
// strings; a null or unlisted kind becomes "?", so an unexpected kind shows as a mismatch. The
// fixture loads the modules once, and its helpers colour or scan a text afresh on each call. Later
// tests compare edited with fresh colouring and try long, broken and real texts.
std::string Short(NSString* kind) {
    static const std::pair<const char*, const char*> kNames[] = {
        {"com.orvane.xqlm.code", "code"},          {"lm-yaml.key", "key"},
        {"com.orvane.xqlm.single-string", "str1"}, {"com.orvane.xqlm.double-string", "str2"},
        {"com.orvane.xqlm.line-comment", "com"},   {"com.orvane.xqlm.string", "block"},
    };
    for (const auto& [name, shortName] : kNames)
        if (kind && kind->isEqualToString(NSString::stringWithUTF8String(name)))
            return shortName;
    return "?";
}

class YAMLModuleTest : public ::testing::Test {
protected:
    // Runs once before the suite's first test. Nothing is asserted here, so the first test checks
    // that Module() finds something.
    static void SetUpTestSuite() { LoadInstalledModules(); }
    static CPlugInLanguageModule* Module() { return XQLanguageMap::sharedLanguageMap()->moduleForCode('YAML'); }
    static std::string Runs(const std::string& text) { return RunsText(ColouredAs('YAML', text).Get(), Short); }
    static Listed Functions(const std::string& text) { return ListedAs('YAML', Module(), text); }
};

TEST_F(YAMLModuleTest, TheBundleIsFoundAndChosenForYAMLFiles) {
    ASSERT_NE(Module(), nullptr);
    XQLanguageMap* map = XQLanguageMap::sharedLanguageMap();
    for (const char* name : {"config.yml", "ci.yaml"})
        EXPECT_EQ(map->languageCodeForFileName(NSString::stringWithUTF8String(name)), OSType('YAML')) << name;
}

// The colon belongs to the code after a key, and the header of a block scalar is coloured as a
// key. Comment lines that follow one another make one run: "# x" and "# y" with their breaks give
// 8 characters at 14. After a block scalar header the comment takes the space before it along, 5
// characters at 4, while after a plain value that space stays code.
TEST_F(YAMLModuleTest, KeysStringsCommentsAndBlockScalarsAreColoured) {
    const struct {
        const char* text;
        const char* runs;
    } cases[] = {
        {"key: value\n", "key@0+3 code@3+8 "},
        // A quoted key keeps its string run.
        {"'q': v\n", "str1@0+3 code@3+4 "},
        {"\"q\": v\n", "str2@0+3 code@3+4 "},
        {"a: 1 # c\nb: 2\n# x\n# y\nc: 3\n", "key@0+1 code@1+4 com@5+4 key@9+1 code@10+4 com@14+8 key@22+1 code@23+4 "},
        {"s: | # h\n  one\n  two\nt: 3\n", "key@0+1 code@1+2 key@3+1 com@4+5 block@9+12 key@21+1 code@22+4 "},
        {"s: >-\n  folded\n", "key@0+1 code@1+2 key@3+2 com@5+1 block@6+9 "},
        // Keys inside flow mappings, commas on their own.
        {"m: {a: 1, b: [x, y]}\n",
         "key@0+1 code@1+3 key@4+1 code@5+3 code@8+1 code@9+1 key@10+1 code@11+4 code@15+1 code@16+5 "},
        // Anchors and aliases stay code; "a:b" is one scalar.
        {"x: &a v\ny: *a\nu:v\n", "key@0+1 code@1+7 key@8+1 code@9+9 "},
        {"- item\n-1\n---\n", "code@0+14 "},
    };
    for (const auto& row : cases)
        EXPECT_EQ(Runs(row.text), row.runs) << row.text;
}

// A fold of an indented block starts after the colon and ends before the last line's break: in the
// first row 2 to 23, with the break at 23. Nested blocks may end at the same place, as 2-16 and
// 7-16 do. Flow folds lie between the brackets, from 4 to the brace at 16, and a flow mapping on a
// single line has none.
TEST_F(YAMLModuleTest, IndentedBlocksBlockScalarsAndFlowMappingsFoldAndNothingIsListed) {
    const struct {
        const char* text;
        const char* folds;
    } cases[] = {
        {"a:\n  b: 1\n  c: 2\n  d: 3\nz: 0\n", " 2-23k1"},
        {"a:\n  b:\n    c: 1\nz: 0\n", " 2-16k1 7-16k1"},
        // Blank lines at the end stay out, comment lines stay in.
        {"a:\n  b: 1\n\n\nz: 0\n", " 2-9k1"},
        {"a:\n  b: 1\n# c\nz: 0\n", " 2-13k1"},
        {"s: |\n  one\n  two\nz: 1\n", " 4-16k7"},
        {"m: {a: 1}\n", ""},
        {"m: {a: 1,\n  b: 2}\n", " 4-16k1"},
        {"m: {a: [1,\n  2], b: 3}\n", " 4-21k1 8-14k1"},
    };
    for (const auto& row : cases) {
        const Listed listed = Functions(row.text);
        EXPECT_EQ(listed.folds, row.folds) << row.text;
        EXPECT_EQ(listed.count, 0) << row.text;
    }
}

// Message 18 calls keys and code "code", nothing else; message 9 claims no
// file; message 20 leaves every run to the spell checker.
TEST_F(YAMLModuleTest, KeysCountAsCodeAndTheModuleGuessesNoFile) {
    XQLMEntryPoint entry = EntryOf(QL_YAML_MODULE_BUNDLE, "lm-yaml.so", "YAMLMachO");
    ASSERT_NE(entry, nullptr);
    std::vector<UniChar> none(1, 0);
    const struct {
        const char* kind;
        UInt8 answer;
    } cases[] = {{"lm-yaml.key", 1}, {"com.orvane.xqlm.code", 1}, {"com.orvane.xqlm.line-comment", 7}};
    for (const auto& row : cases) {
        XQLMParamBlock block = BlockFor(kXQLMMessageRunKindIsCompletable, 'YAML', none, 0, 0);
        auto kind = Adopt(CFStringCreateWithUTF8(row.kind));
        block.data.runKindIsCompletable.run.kind = const_cast<NSString*>(kind.Get());
        // Neither 0 nor 1, so that a 7 coming back shows the field was left alone: for a comment
        // the module answers noErr but writes nothing.
        block.data.runKindIsCompletable.completable = 7;
        EXPECT_EQ(entry(&block, XQLMHostCallbacks(), nullptr), noErr);
        EXPECT_EQ(block.data.runKindIsCompletable.completable, row.answer) << row.kind;
    }
    XQLMParamBlock guess = BlockFor(kXQLMMessageGuessLanguage, 'YAML', none, 0, 0);
    EXPECT_EQ(entry(&guess, XQLMHostCallbacks(), nullptr), paramErr);
    XQLMParamBlock spell = BlockFor(kXQLMMessageCompletionContext, 'YAML', none, 0, 0);
    // Set beforehand and expected back unchanged, which shows that the module clears no flag.
    spell.data.completionContext.flags = 0x2F;
    EXPECT_EQ(entry(&spell, XQLMHostCallbacks(), nullptr), noErr);
    EXPECT_EQ(UInt32(spell.data.completionContext.flags), 0x2Fu);
}

}  // namespace


namespace {

using namespace languagetests;

XQLMEntryPoint YAMLEntry() {
    // The entry is looked up on the first call and the result kept, even a null one, so the test
    // asserts it before use.
    static const XQLMEntryPoint entry = EntryOf(QL_YAML_MODULE_BUNDLE, "lm-yaml.so", "YAMLMachO");
    return entry;
}

// Texts that nest deeply, run long or leave constructs open: each is
// coloured and scanned promptly, the runs covering the text in order.
TEST(YAMLHostileTextTest, DeepNestingLongLinesAndUnclosedConstructsEndPromptly) {
    ASSERT_NE(YAMLEntry(), nullptr);
    std::u16string stairs;
    // Every line is one space deeper than the one before, about 4.5 million characters in all;
    // "back" at column 0 then closes the 3,000 blocks in one step.
    for (int i = 0; i < 3000; ++i)
        stairs += std::u16string(size_t(i), u' ') + u"k:\n";
    stairs += u"back: 0\n";
    const struct {
        const char* what;
        std::u16string text;
    } cases[] = {
        {"3,000 nested blocks closing at once", stairs},
        {"100,000 nested flow mappings", Repeated(u"{a: ", 100'000)},
        {"100,000 nested flow sequences", u"k: " + Repeated(u"[", 100'000) + Repeated(u"]", 100'000)},
        {"100,000 sequence entries on a line", Repeated(u"- ", 100'000) + u"x\n"},
        {"a 10 MB line", std::u16string(10'000'000, u'a')},
        {"a 10 MB plain scalar with colons", Repeated(u"a:b ", 2'500'000)},
        {"an unclosed double-quoted string", u"k: \"" + Repeated(u"text \\\" ", 10000)},
        {"an unclosed single-quoted string", u"k: '" + Repeated(u"it''s\n", 10000)},
        {"a block scalar to the end", u"k: |\n" + Repeated(u"  line\n", 10000)},
        {"a block scalar header at the end", u"k: >-2"},
        {"a flow mapping left open", u"m: {a: 1,\n  b: [2,\n"},
        {"NUL and unpaired surrogates", [] {
             static const char16_t text[] = u"a: \0\xD800\n\xDC00: b\n";
             // The size is passed because the text holds a NUL, at which a construction from the
             // pointer alone would stop; the 1 taken off is the literal's terminator.
             return std::u16string(text, std::size(text) - 1);
         }()},
    };
    for (const auto& row : cases) {
        const DirectScan scan = ScanDirectly(YAMLEntry(), 'YAML', row.text, UInt32(row.text.size() / 3));
        EXPECT_TRUE(scan.runsInOrder) << row.what;
        // Order alone would not notice runs that end before the text does.
        EXPECT_TRUE(scan.runsCoverText) << row.what;
        EXPECT_EQ(scan.entries, 0) << row.what;
    }
}

}  // namespace

#include "RandomTextEdits.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace {

using namespace languagetests;

// Random edits keep the runs equal to colouring the edited text afresh.
TEST_F(YAMLModuleTest, RandomEditsKeepTheRunsOfAFreshColouring) {
    std::string text;
    for (int i = 0; i < 20; ++i)
        text += "key" + std::to_string(i) + ":\n  name: 'x'  # note\n  list: [a, {b: c}]\n  text: |\n    body\n"
                "  \"q\": &a v\n---\n";
    SmartPtr<CTextStorage> storage = ColouredAs('YAML', text);
    // A fixed seed gives the same sequence of numbers in each run, so a failing step can be
    // reached again.
    std::mt19937 random(40);
    for (int step = 0; step < 200; ++step) {
        const SInt32 at = MakeRandomEdit(storage.Get(), random, u":-#'\"[]{}|> \n,");
        ASSERT_GE(at, 0);
        SmartPtr<CTextStorage> fresh = FreshCopy(storage.Get(), 'YAML');
        const std::string edited = RunsText(storage.Get(), Short), afresh = RunsText(fresh.Get(), Short);
        // Stops at the first difference, since later edits would build on runs that are already
        // wrong.
        ASSERT_EQ(edited, afresh) << "step " << step << " at " << at << FirstDifference(edited, afresh);
    }
}

// YAML files on the machine and in the project: each colours and folds
// without trouble, keys are found, and files with nested mappings fold.
TEST_F(YAMLModuleTest, RealFilesColourTheirKeysAndFoldTheirBlocks) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    // The limit of 40 files holds for the roots together, so a later root adds files only while
    // the earlier ones have given fewer.
    for (const char* root : {"/usr/share/doc", "/usr/share", "/etc", QL_PROJECT_SOURCE_DIR}) {
        // With an error code the walk reports trouble instead of throwing; a root that does not
        // exist gives an iterator equal to the end, and the loop is skipped.
        std::error_code error;
        for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error), end;
             it != end && files.size() < 40; it.increment(error)) {
            if (error)
                break;
            const fs::path& path = it->path();
            const std::string name = path.filename().string();
            // Build and repository folders are not entered: the call below cancels the descent
            // that the next increment would make. The rfind from 0 tests for a prefix.
            if (it->is_directory(error) && (name == "build" || name.rfind("build-", 0) == 0 || name == ".git"))
                it.disable_recursion_pending();
            else if (it->is_regular_file(error) && (path.extension() == ".yml" || path.extension() == ".yaml") &&
                     it->file_size(error) < 2'000'000)
                files.push_back(path);
        }
    }
    // Without files both shares below would compare 0 with 0 and pass.
    ASSERT_FALSE(files.empty());
    SInt32 withKeys = 0, nested = 0, folded = 0;
    for (const fs::path& path : files) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        const std::string text = content.str();
        const std::string runs = Runs(text);
        withKeys += runs.find("key@") != std::string::npos ? 1 : 0;
        // A rough sign of nesting, a colon at the line's end before an indent of two spaces; it
        // may also match inside a block scalar.
        const bool hasNesting = text.find(":\n  ") != std::string::npos;
        nested += hasNesting ? 1 : 0;
        folded += hasNesting && !Functions(text).folds.empty() ? 1 : 0;
        EXPECT_EQ(Functions(text).count, 0) << path;
    }
    // At least 8 in 10, multiplied out to stay in whole numbers: of 40 files 32 must show a key.
    EXPECT_GE(withKeys * 10, SInt32(files.size()) * 8) << withKeys << " of " << files.size();
    // Folds are counted just for files with the nesting sign, so this share is taken of those and
    // not of all files.
    EXPECT_GE(folded * 10, nested * 8) << folded << " of " << nested;
}

}  // namespace
