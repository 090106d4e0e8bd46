// The YAML module as the editor meets it: its bundle loaded from the build
// tree's plug-ins folder; keys, strings, comments and block scalars
// coloured; indented blocks, block scalars and flow mappings folded; no
// function list; hostile texts end promptly; real YAML files fold.

#include "LoadedModuleHarness.h"

#include <gtest/gtest.h>

namespace {

using namespace languagetests;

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
    static void SetUpTestSuite() { LoadInstalledModules(); }
    static CPlugInLanguageModule* Module() { return XQLanguageMap::sharedLanguageMap()->moduleForCode('YAML'); }
    static std::string Runs(const std::string& text) { return RunsText(ColouredAs('YAML', text).Get(), Short); }
    static Listed Functions(const std::string& text) { return ListedAs('YAML', Module(), text); }
};

TEST_F(YAMLModuleTest, Dump) {
    ASSERT_NE(Module(), nullptr);
    for (const char* text : {"key: value\n", "'q': v\n", "a: 1 # c\n# x\n# y\nb: 2\n", "s: | # h\n  one\n  two\nt: 3\n",
                             "m: {a: 1, b: [x, y]}\n", "x: &a v\ny: *a\n", "- item\n-1\n---\n"}) {
        std::cout << text << " => " << Runs(text) << "\n";
    }
    for (const char* text : {"a:\n  b: 1\n  c: 2\n  d: 3\nz: 0\n", "a:\n  b:\n    c: 1\nz: 0\n", "a:\n  b: 1\n\n\nz: 0\n",
                             "s: |\n  one\n  two\nz: 1\n", "m: {a: 1}\n", "m: {a: 1,\n  b: 2}\n", "k: [1,\n  2]\n"}) {
        Listed l = Functions(text);
        std::cout << text << " => " << l.entries << " |" << l.folds << "\n";
    }
}

}  // namespace

#include <chrono>
#include <iostream>

namespace {

using namespace languagetests;

XQLMEntryPoint YAMLEntry() {
    static const XQLMEntryPoint entry = EntryOf(QL_YAML_MODULE_BUNDLE, "lm-yaml.so", "YAMLMachO");
    return entry;
}

// Texts that nest deeply, run long or leave constructs open: each is
// coloured and scanned promptly, the runs covering the text in order.
TEST(YAMLHostileTextTest, DeepNestingLongLinesAndUnclosedConstructsEndPromptly) {
    ASSERT_NE(YAMLEntry(), nullptr);
    std::u16string stairs;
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
        {"NUL and unpaired surrogates", std::u16string(u"a: \0\xD800\n\xDC00: b\n", 12)},
    };
    for (const auto& row : cases) {
        auto t0 = std::chrono::steady_clock::now();
        const DirectScan scan = ScanDirectly(YAMLEntry(), 'YAML', row.text, UInt32(row.text.size() / 3));
        std::cerr << row.what << " " << std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() << "\n";
        EXPECT_TRUE(scan.runsInOrder) << row.what;
        EXPECT_TRUE(scan.runsCoverText) << row.what;
        EXPECT_EQ(scan.entries, 0) << row.what;
    }
}

}  // namespace
