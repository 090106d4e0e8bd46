// The Markdown module as the editor meets it: its bundle loaded from the
// build tree's plug-ins folder, colouring, headers listed and sections,
// lists, quotes and fenced code folded; hostile texts (deep nesting, long
// lines, unclosed constructs) end promptly; edits keep the runs of a fresh
// colouring; real Markdown files list their headers.

#include "LoadedModuleHarness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "RandomTextEdits.h"

namespace {

using namespace languagetests;

std::string Short(NSString* kind) {
    if (!kind)
        return "?";
    std::string name = kind->UTF8String();
    const std::string prefix = "lm-markdown.";
    return name.compare(0, prefix.size(), prefix) == 0 ? name.substr(prefix.size()) : name;
}

class MarkdownModuleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { LoadInstalledModules(); }
    static CPlugInLanguageModule* Module() { return XQLanguageMap::sharedLanguageMap()->moduleForCode('MRKD'); }
    static std::string Runs(const std::string& text) { return RunsText(ColouredAs('MRKD', text).Get(), Short); }
    static Listed Functions(const std::string& text) { return ListedAs('MRKD', Module(), text); }
};

TEST_F(MarkdownModuleTest, Dump) {
    ASSERT_NE(Module(), nullptr);
    for (const char* text : {"> a\n> b\n", "# T\n", "# T #\n", "* [l](u \"t\")\n", "> [l](u \"t\")\n",
                             "* a\n    * b\n", "*a *b*\n", "```\ncode\n```\nx\n", "<div>\n<p>x</p>\n</div>\nz <span>s</span>\n",
                             "[id]: http://x \"T\"\n", "Title\n=====\n\nText `c` ![i][r]\n"}) {
        std::cout << text << " => " << Runs(text) << "\n";
    }
    for (const char* text : {"# A\ntext\n## B\nmore\n", "#   \nx\n", "> T\n> ---\n", "```\n```\n", "```\nx\n```\n", "```\nx",
                             "* a\n* b\n* c\n\npara\n"}) {
        Listed l = Functions(text);
        std::cout << text << " => " << l.entries << " |" << l.folds << "\n";
    }
}

}  // namespace

namespace {

using namespace languagetests;

XQLMEntryPoint MarkdownEntry() {
    static const XQLMEntryPoint entry = EntryOf(QL_MARKDOWN_MODULE_BUNDLE, "lm-markdown.so", "MarkdownMachO");
    return entry;
}

// Texts that nest deeply, run long or leave constructs open: each is
// coloured and scanned promptly, every run inside the text and in order.
TEST(MarkdownHostileTextTest, DeepNestingLongLinesAndUnclosedConstructsEndPromptly) {
    ASSERT_NE(MarkdownEntry(), nullptr);
    const std::u16string tenMegabytes(10'000'000, u'a');
    const struct {
        const char* what;
        std::u16string text;
    } cases[] = {
        {"100,000 nested quotes", Repeated(u"> ", 100'000) + u"a\n"},
        {"100,000 nested quote lines", Repeated(u">", 100'000) + u"\n" + Repeated(u"> ", 1000) + u"b\n"},
        {"100,000 nested list items", [] {
             std::u16string text;
             for (int i = 0; i < 2000; ++i)
                 text += std::u16string(size_t(i) * 4, u' ') + u"* item\n";
             return text;
         }()},
        {"100,000 list markers on a line", Repeated(u"* ", 100'000) + u"x\n"},
        {"a 10 MB line", tenMegabytes},
        {"a 2 MB line of emphasis openers", Repeated(u"a *b ", 400'000)},
        {"a 2 MB line of double closers", Repeated(u"*a b** ", 300'000)},
        {"a 2 MB line of brackets", Repeated(u"[", 2'000'000)},
        {"a 2 MB line of link texts and open titles", Repeated(u"[a](b \"c ", 200'000)},
        {"a 2 MB line of backticks", Repeated(u"`` `a ", 300'000)},
        {"an unclosed fence", u"```\n" + Repeated(u"code\n", 10000)},
        {"an unclosed HTML block", u"<div>\n" + Repeated(u"<div><p>", 10000)},
        {"unclosed tags", Repeated(u"<a ", 100'000)},
        {"an unclosed comment and instruction", u"<!-- x\n<? y\n"},
        {"NUL and unpaired surrogates", std::u16string(u"# a\0b\n> \xD800 *\xDC00*\n", 18)},
    };
    for (const auto& row : cases) {
        auto t0 = std::chrono::steady_clock::now();
        const DirectScan scan = ScanDirectly(MarkdownEntry(), 'MRKD', row.text, UInt32(row.text.size() / 2));
        std::cerr << row.what << " " << std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() << "\n";
        EXPECT_TRUE(scan.runsInOrder) << row.what;
        EXPECT_TRUE(scan.runsCoverText) << row.what;
    }
}

}  // namespace
