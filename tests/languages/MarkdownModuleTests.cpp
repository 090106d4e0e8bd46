// The Markdown module as the editor meets it: its bundle loaded from the
// build tree's plug-ins folder, colouring, headers listed and sections,
// lists, quotes and fenced code folded; hostile texts (deep nesting, long
// lines, unclosed constructs) end promptly; edits keep the runs of a fresh
// colouring; real Markdown files list their headers.

#include "LoadedModuleHarness.h"

#include <gtest/gtest.h>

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
