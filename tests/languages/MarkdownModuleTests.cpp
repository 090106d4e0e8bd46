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

// Colours and scans Markdown texts with the module and compares the results with short strings,
// each run written as kind, start and length. The fixture's Runs and Functions use the modules
// loaded once for the suite, and Short cuts the module's prefix from the kinds, so the tables hold
// names such as Keyword. Two tests take the bundle's entry point and call it directly, which lets
// them pass a language code of their own and check the order and cover of the runs. The edit test
// changes one storage step by step against fresh copies, and the last test collects files from
// disk.
std::string Short(NSString* kind) {
    // A run without a kind prints as "?". No row of the tables contains that, so such a run fails
    // the comparison, and no null reaches the std::string constructor.
    if (!kind)
        return "?";
    std::string name = kind->UTF8String();
    const std::string prefix = "lm-markdown.";
    // The length given to compare limits the test to the start of the name: "lm-markdown.Keyword"
    // becomes "Keyword", while a kind with another prefix stays whole and so stands out in a
    // failed comparison.
    return name.compare(0, prefix.size(), prefix) == 0 ? name.substr(prefix.size()) : name;
}

class MarkdownModuleTest : public ::testing::Test {
protected:
    // GoogleTest calls this once before the suite's first test, so the tests share one loaded
    // language map and must leave it as they found it.
    static void SetUpTestSuite() { LoadInstalledModules(); }
    static CPlugInLanguageModule* Module() { return XQLanguageMap::sharedLanguageMap()->moduleForCode('MRKD'); }
    static std::string Runs(const std::string& text) { return RunsText(ColouredAs('MRKD', text).Get(), Short); }
    static Listed Functions(const std::string& text) { return ListedAs('MRKD', Module(), text); }
};

TEST_F(MarkdownModuleTest, TheBundleIsFoundAndChosenForMarkdownFiles) {
    ASSERT_NE(Module(), nullptr);
    XQLanguageMap* map = XQLanguageMap::sharedLanguageMap();
    for (const char* name : {"README.md", "notes.markdown", "a.mdown", "b.mkd"})
        EXPECT_EQ(map->languageCodeForFileName(NSString::stringWithUTF8String(name)), OSType('MRKD')) << name;
}

// Offsets count from the start of the whole text, and the runs of a row leave no gap. Kind names
// stack by container: in "* a\n    * b\n" the outer marker is ListItemMarker@0+2, the content "a",
// its break and the four blanks of the next line make ListContent@2+6, and the inner marker at 8
// becomes ListListItemMarker. A change to how depth is named or where indentation belongs shows up
// here first.
TEST_F(MarkdownModuleTest, BlocksAndInlineMarkupAreColouredByKindAndDepth) {
    const struct {
        const char* text;
        const char* runs;
    } cases[] = {
        // The first ">" of a quote is its marker, later ones punctuation.
        {"> a\n> b\n", "QuotedQuoteMarker@0+1 QuotedContent@1+3 QuotedKeyword@4+1 QuotedContent@5+3 "},
        {"# T\n", "Keyword@0+1 Content@1+3 "},
        {"# T #\n", "Keyword@0+1 Content@1+3 Keyword@4+2 "},
        {"* [l](u \"t\")\n",
         "ListItemMarker@0+2 ListKeyword@2+1 ListInlineLinkText@3+1 ListKeyword@4+1 ListKeyword@5+1 "
         "ListLinkDefUrl@6+1 ListContent@7+1 ListKeyword@8+1 ListLinkDefTitle@9+1 ListKeyword@10+1 "
         "ListKeyword@11+1 ListContent@12+1 "},
        {"> [l](u \"t\")\n",
         "QuotedKeyword@0+1 QuotedContent@1+1 QuotedKeyword@2+1 QuotedInlineLinkText@3+1 QuotedKeyword@4+1 "
         "QuotedKeyword@5+1 QuotedLinkDefUrl@6+1 QuotedContent@7+1 QuotedKeyword@8+1 QuotedLinkDefTitle@9+1 "
         "QuotedKeyword@10+1 QuotedKeyword@11+1 QuotedContent@12+1 "},
        {"* a\n    * b\n", "ListItemMarker@0+2 ListContent@2+6 ListListItemMarker@8+2 ListContent@10+2 "},
        // The asterisk before b follows a space: no closer.
        {"*a *b*\n", "Emph@0+6 Content@6+1 "},
        {"```\ncode\n```\nx\n", "FencedDelim@0+3 Fenced@3+6 FencedDelim@9+3 Content@12+3 "},
        {"```\nopen\n", "FencedDelim@0+3 Fenced@3+6 "},
        {"<div>\n<p>x</p>\n</div>\nz <span>s</span>\n",
         "Html@0+21 Content@21+3 Html@24+6 Content@30+1 Html@31+7 Content@38+1 "},
        {"[id]: http://x \"T\"\n",
         "Keyword@0+1 LinkDefId@1+2 Keyword@3+2 Content@5+1 LinkDefUrl@6+8 Content@14+1 Keyword@15+1 "
         "LinkDefTitle@16+1 Keyword@17+1 Content@18+1 "},
        {"Title\n=====\n\nText `c` ![i][r]\n",
         "Content@0+6 Keyword@6+6 Content@12+6 Keyword@18+1 InlineCode@19+1 Keyword@20+1 Content@21+1 "
         "Keyword@22+2 ImageAltText@24+1 Keyword@25+1 Keyword@26+1 ImageId@27+1 Keyword@28+1 Content@29+1 "},
        // Three asterisks, spaced or not, are a rule; "1)" is no numbered item.
        {"* * *\n***\n1) x\n", "HorizontalRule@0+6 HorizontalRule@6+4 Content@10+5 "},
        {"    code\n", "Pre@0+9 "},
    };
    for (const auto& row : cases)
        EXPECT_EQ(Runs(row.text), row.runs) << row.text;
}

// An entry reads name, range, selected title and kind, the kind being the character '0' plus the
// header level: 49 for "#", 50 for "##". A range ends where the next header starts, or one past
// the text when none follows: the second header of the 14-unit first row has [4,15). Its fold runs
// from the line break at 8 to the last one at 13. The first header gets no fold because no line
// lies between it and the next header. A closed fence folds up to its closing marks, an open one
// to the end of the text.
TEST_F(MarkdownModuleTest, HeadersAreListedAndSectionsListsQuotesAndFencesFolded) {
    const struct {
        const char* text;
        const char* entries;
        const char* folds;
    } cases[] = {
        {"# A\n## B\nmore\n", "A[0,4) sel 2-3 k49; B[4,15) sel 7-8 k50; ", " 8-13k1"},
        // A header of blanks gets no entry but its fold.
        {"#   \nx\n", "", " 1-6k1"},
        {"> T\n> ---\n", "T[2,11) sel 2-3 k50; ", " 3-9k1"},
        {"```\n```\n", "", ""},
        {"```\nx\n```\n", "", " 3-6k1"},
        {"```\nx", "", " 3-5k1"},
        {"* a\n* b\n* c\n\npara\n", "", " 3-14k1"},
    };
    for (const auto& row : cases) {
        const Listed listed = Functions(row.text);
        EXPECT_EQ(listed.entries, row.entries) << row.text;
        EXPECT_EQ(listed.folds, row.folds) << row.text;
    }
    // A title of 300 letters is listed with its first 255.
    const std::string longName = "# " + std::string(300, 'n') + "\n";
    // The bracket follows the name directly in the listing, so this finds a name ending in 255
    // letters. An uncut name of 300 would match too, which is why the next check rules out 256 in
    // a row.
    EXPECT_NE(Functions(longName).entries.find(std::string(255, 'n') + "["), std::string::npos);
    EXPECT_EQ(Functions(longName).entries.find(std::string(256, 'n')), std::string::npos);
}

// Messages 3, 4 and 5 do nothing for another language of the module; the
// block-tag set comes from the bundle's property list.
TEST_F(MarkdownModuleTest, AnotherLanguageGetsNothingAndTheBundleTagsMakeHTMLBlocks) {
    XQLMEntryPoint entry = EntryOf(QL_MARKDOWN_MODULE_BUNDLE, "lm-markdown.so", "MarkdownMachO");
    ASSERT_NE(entry, nullptr);
    const std::u16string text = u"# Title\n\n* item\n";
    // The same text goes through the same entry point twice and only the language code differs, so
    // the zeros below come from the code and not from a text without markup.
    DirectScan plain = ScanDirectly(entry, 'TEXT', text);
    EXPECT_EQ(plain.runs, 0);
    EXPECT_EQ(plain.entries, 0);
    DirectScan markdown = ScanDirectly(entry, 'MRKD', text);
    EXPECT_GT(markdown.runs, 0);
    // The header makes the single entry; the list item makes none.
    EXPECT_EQ(markdown.entries, 1);
    // A block tag takes everything up to its closing tag as one run, the inner <b> included: 10 +
    // 9 + 10 units give Html@0+29. Without a block tag, as in the next check, the tags and the
    // text between them are separate runs.
    EXPECT_EQ(Runs("<section>\n<b>x</b>\n</section>\n"), "Html@0+29 Content@29+1 ");
    EXPECT_EQ(Runs("<b>x</b>\n"), "Html@0+3 Content@3+1 Html@4+4 Content@8+1 ");
}

}  // namespace

namespace {

using namespace languagetests;

XQLMEntryPoint MarkdownEntry() {
    // The static is set on the first call and kept, so the lookup in the bundle happens once
    // however many rows are scanned.
    static const XQLMEntryPoint entry = EntryOf(QL_MARKDOWN_MODULE_BUNDLE, "lm-markdown.so", "MarkdownMachO");
    return entry;
}

// Texts that nest deeply, run long or leave constructs open: each is
// coloured and scanned promptly, every run inside the text and in order.
TEST(MarkdownHostileTextTest, DeepNestingLongLinesAndUnclosedConstructsEndPromptly) {
    ASSERT_NE(MarkdownEntry(), nullptr);
    // Built once and copied into its row; at two bytes a unit each copy takes 20 MB.
    const std::u16string tenMegabytes(10'000'000, u'a');
    // The repeat counts bring several rows to about two million units, for example 5 units times
    // 400,000, where work that grows with the square of the length would be plain to see. The list
    // row indents each of its 2000 lines four blanks deeper than the one before. The last row
    // passes an explicit length, since a string built from the bare pointer would stop at the NUL.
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
        {"NUL and unpaired surrogates", [] {
             static const char16_t text[] = u"# a\0b\n> \xD800 *\xDC00*\n";
             return std::u16string(text, std::size(text) - 1);
         }()},
    };
    // No time is measured: a scan that hangs or slows down shows in the running time of the test.
    // The checks do not stop the loop, so one run reports all the failing rows by name.
    for (const auto& row : cases) {
        const DirectScan scan = ScanDirectly(MarkdownEntry(), 'MRKD', row.text, UInt32(row.text.size() / 2));
        EXPECT_TRUE(scan.runsInOrder) << row.what;
        EXPECT_TRUE(scan.runsCoverText) << row.what;
    }
}

}  // namespace

namespace {

using namespace languagetests;

// The blank lines matter: "---" right below a line of text would underline it as a header, while
// after a blank line it is a rule.
const char* const kMarkdownSample =
    "Title\n=====\n\n"
    "Some *emphasis* and **strong** text with `code` and a [link](http://x.org \"T\").\n\n"
    "# Section one\n\n"
    "* item one\n* item two with ![img][ref]\n    * nested item\n\n"
    "> a quote\n> over two lines\n\n"
    "```\nfenced code\n```\n\n"
    "    indented code\n\n"
    "<div>\n<p>html</p>\n</div>\n\n"
    "[ref]: http://example.org/img.png \"Image\"\n\n"
    "## Section two\n\n1. first\n2. second\n\n---\n\n";

// Random edits (markup characters, line breaks, deletions) keep the runs
// equal to colouring the edited text from scratch.
TEST_F(MarkdownModuleTest, RandomEditsKeepTheRunsOfAFreshColouring) {
    std::string text;
    for (int i = 0; i < 8; ++i)
        text += kMarkdownSample;
    // This storage lives through all the steps, so each edit meets the runs left by the edits
    // before it.
    SmartPtr<CTextStorage> storage = ColouredAs('MRKD', text);
    // The fixed seed gives the same sequence in each run, so a failing step number can be
    // reproduced.
    std::mt19937 random(30);
    for (int step = 0; step < 300; ++step) {
        const SInt32 at = MakeRandomEdit(storage.Get(), random, u"*_`#>-[]()!<\n 1.");
        ASSERT_GE(at, 0);
        SmartPtr<CTextStorage> fresh = FreshCopy(storage.Get(), 'MRKD');
        const std::string edited = RunsText(storage.Get(), Short), afresh = RunsText(fresh.Get(), Short);
        // Stops at the first difference, because later steps would start from runs that are
        // already wrong.
        ASSERT_EQ(edited, afresh) << "step " << step << " at " << at << FirstDifference(edited, afresh);
    }
}

// Markdown files on the machine and in the project: each colours and lists
// without trouble, and a file with "#" headers lists some of them.
TEST_F(MarkdownModuleTest, RealFilesAreListedByTheirHeaders) {
    namespace fs = std::filesystem;
    // The limit of 60 files is shared by both roots, so a full first root leaves no room for the
    // second.
    std::vector<fs::path> files;
    for (const char* root : {"/usr/share/doc", QL_PROJECT_SOURCE_DIR}) {
        // With an error code the iterator does not throw: a root that cannot be opened gives the
        // end iterator and adds no files.
        std::error_code error;
        for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error), end;
             it != end && files.size() < 60; it.increment(error)) {
            if (error)
                break;
            const fs::path& path = it->path();
            // Build folders and the repository's data are not entered. The call has to come before
            // the next increment, which is where the iterator would descend.
            if (it->is_directory(error) && (path.filename() == "build" || path.filename().string().rfind("build-", 0) == 0 ||
                                            path.filename() == ".git"))
                it.disable_recursion_pending();
            else if (it->is_regular_file(error) && path.extension() == ".md" && it->file_size(error) < 2'000'000)
                files.push_back(path);
        }
    }
    ASSERT_FALSE(files.empty());
    SInt32 withHeaders = 0, listed = 0;
    for (const fs::path& path : files) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        const std::string text = content.str();
        const Listed functions = Functions(text);
        // A plain text search, which also matches a "# " line inside fenced code, such as a shell
        // comment. A file can therefore count as having headers while the module rightly lists
        // none.
        const bool hasHeader = text.rfind("# ", 0) == 0 || text.find("\n# ") != std::string::npos ||
                               text.find("\n## ") != std::string::npos;
        withHeaders += hasHeader ? 1 : 0;
        listed += hasHeader && functions.count > 0 ? 1 : 0;
        // Every entry is a header level.
        for (UInt32 kind : functions.kinds)
            EXPECT_TRUE(kind > '0' && kind <= '0' + 100) << path << " " << kind;
    }
    // Without this the next check would pass as 0 >= 0 when no file has a header.
    EXPECT_GT(withHeaders, 0);
    // At least 80 percent in whole numbers: of 10 files with headers 8 suffice (80 >= 80), while 7
    // fail (70 < 80).
    EXPECT_GE(listed * 10, withHeaders * 8) << listed << " of " << withHeaders << " files with headers listed them";
}

}  // namespace
