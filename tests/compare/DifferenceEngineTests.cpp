// The difference engine against the real diff: a table of edge cases (the
// records' lines and offsets), the normalising options, line starts, the
// tokenizer, descriptions and ranges, cancelling, and the temporary files.

#include "compare/DifferenceEngine.h"
#include "foundation/CRangeList.h"
#include "foundation/ObjectRef.h"
#include "scripting/CAERecord.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Widens each byte to one UTF-16 unit, so offsets counted in the C string are offsets in the
// result. The cast to unsigned char keeps a byte above 0x7F from being sign-extended into a wrong
// unit. A NUL ends the text, and characters beyond one byte need a u"" literal instead.
std::u16string U(const char* text) {
    std::u16string s;
    for (const char* p = text; *p; ++p)
        s.push_back(char16_t(static_cast<unsigned char>(*p)));
    return s;
}

// The pointer is borrowed from the string and holds only while that string lives unchanged.
// Temporaries passed to Compare last until the call returns, which is long enough.
const UniChar* Chars(const std::u16string& s) { return reinterpret_cast<const UniChar*>(s.data()); }

// Takes the old text first, as CompareTexts does. Without a status pointer an error fails the test
// here; with one the caller must check the status itself, which is how the tests of failures and
// cancelling get at the code.
std::vector<EditRecord> Compare(const std::u16string& oldText, const std::u16string& newText,
                                const CompareOptions& options = {}, OSStatus* status = nullptr) {
    EditRecordList list;
    const OSStatus err = CompareTexts(Chars(oldText), oldText.size(), Chars(newText), newText.size(), options, list);
    if (status)
        *status = err;
    else
        EXPECT_EQ(err, noErr);
    // The records are copied out because the list dies with this function, and a vector gives the
    // tests size() and indexing.
    std::vector<EditRecord> records;
    for (SInt32 i = 0; i < list.GetCount(); ++i)
        records.push_back(list.GetItemAt(i));
    return records;
}

// kind, old first line and count, new first line and count, old range, new range.
struct Expected {
    SInt32 kind, oldFirst, oldCount, newFirst, newCount, oldStart, oldEnd, newStart, newEnd;
};

void ExpectRecord(const EditRecord& r, const Expected& e, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(r.kind, e.kind);
    EXPECT_EQ(r.oldFirstLine, e.oldFirst);
    EXPECT_EQ(r.oldLineCount, e.oldCount);
    EXPECT_EQ(r.newFirstLine, e.newFirst);
    EXPECT_EQ(r.newLineCount, e.newCount);
    EXPECT_EQ(r.oldStart, e.oldStart);
    EXPECT_EQ(r.oldEnd, e.oldEnd);
    EXPECT_EQ(r.newStart, e.newStart);
    EXPECT_EQ(r.newEnd, e.newEnd);
    EXPECT_EQ(r.reserved, 0);
    // The OR is zero only when all four offsets are zero: a record from a line comparison carries
    // no character offsets.
    EXPECT_EQ(r.oldCharStart | r.oldCharEnd | r.newCharStart | r.newCharEnd, 0);
}

// Gives -1 for a folder that cannot be opened, so TearDown's check for 0 also fails when the
// folder itself has gone. Names starting with a dot are skipped, which leaves out "." and "..".
int CountEntries(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return -1;
    int count = 0;
    while (dirent* entry = ::readdir(dir))
        count += entry->d_name[0] != '.';
    ::closedir(dir);
    return count;
}

// Each test runs with TMPDIR pointing at a new folder of its own, so a temporary file the engine
// fails to remove shows up in TearDown. The diff path and the progress maker outlive a single
// test, so TearDown puts both back for the next one.
class DifferenceEngine : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X's in place, so from then on fTemp holds the real folder
        // name.
        fTemp = testing::TempDir() + "diff-engine-XXXXXX";
        ASSERT_TRUE(::mkdtemp(fTemp.data()));
        ::setenv("TMPDIR", fTemp.c_str(), 1);
    }
    void TearDown() override {
        // This has to come before the rmdir, which removes only an empty folder. Tests put their
        // own scripts beside fTemp, not inside it, so that they are not counted here.
        EXPECT_EQ(CountEntries(fTemp), 0) << "temporary files left behind";
        ::unsetenv("TMPDIR");
        SetDiffProgramPath("/usr/bin/diff");
        SetCompareProgressMaker(nullptr);
        ::rmdir(fTemp.c_str());
    }
    std::string fTemp;
};

TEST_F(DifferenceEngine, EdgeCasesOfLinesAndOffsets) {
    struct Case {
        const char* what;
        const char* oldText;
        const char* newText;
        std::vector<Expected> records;
    } cases[] = {
        {"identical", "a\nb\n", "a\nb\n", {}},
        {"both empty", "", "", {}},
        {"deletion in the middle", "a\nb\nc\n", "a\nc\n", {{2, 2, 1, 2, 0, 2, 4, 2, 2}}},
        {"insertion at the start", "a\n", "x\na\n", {{1, 1, 0, 1, 1, 0, 0, 0, 2}}},
        {"insertion at the end", "a\n", "a\nb\nc\n", {{1, 2, 0, 2, 2, 2, 2, 2, 6}}},
        {"deletion at the start", "x\na\n", "a\n", {{2, 1, 1, 1, 0, 0, 2, 0, 0}}},
        {"deletion at the end", "a\nz\n", "a\n", {{2, 2, 1, 2, 0, 2, 4, 2, 2}}},
        {"one line into three", "a\nb\nc\n", "a\nx\ny\nz\nc\n", {{3, 2, 1, 2, 3, 2, 4, 2, 8}}},
        {"no final line break on the old side", "a\nb", "a\nb\n", {{3, 2, 1, 2, 1, 2, 3, 2, 4}}},
        {"no final line break on either side", "a\nb", "a\nc", {{3, 2, 1, 2, 1, 2, 3, 2, 3}}},
        {"from nothing", "", "a\nb\n", {{1, 1, 0, 1, 2, 0, 0, 0, 4}}},
        {"to nothing", "a\n", "", {{2, 1, 1, 1, 0, 0, 2, 0, 0}}},
        {"carriage returns stay in their line", "a\rb\n", "a\rc\n", {{3, 1, 1, 1, 1, 0, 4, 0, 4}}},
        {"two changes", "a\nb\nc\nd\n", "A\nb\nc\nD\n",
         {{3, 1, 1, 1, 1, 0, 2, 0, 2}, {3, 4, 1, 4, 1, 6, 8, 6, 8}}},
    };
    for (const Case& c : cases) {
        const std::vector<EditRecord> records = Compare(U(c.oldText), U(c.newText));
        // Must be an ASSERT: the loop below indexes the expected records by the actual count.
        ASSERT_EQ(records.size(), c.records.size()) << c.what;
        for (size_t i = 0; i < records.size(); ++i)
            ExpectRecord(records[i], c.records[i], c.what);
    }
}

TEST_F(DifferenceEngine, OptionsTable) {
    // Builds the options through a record and ReadCompareOptions rather than by setting fields, so
    // each row tests the key as well as the comparison. An empty list gives the defaults.
    auto options = [](std::initializer_list<std::pair<AEKeyword, bool>> entries) {
        CAETempRecord record;
        for (auto [key, value] : entries)
            record.PutBoolean(key, value, 0);
        return ReadCompareOptions(&static_cast<const AEDesc&>(record));
    };
    struct Case {
        const char* what;
        const char* oldText;
        const char* newText;
        CompareOptions options;
        // How many differences are left under the options; 0 means the two texts count as equal.
        size_t records;
    } cases[] = {
        {"case matters by default", "Foo\n", "foo\n", options({}), 1},
        {"'Case' false ignores case", "Foo\n", "foo\n", options({{kCaseSensitiveKey, false}}), 0},
        {"extra space", "a  b\n", "a b\n", options({{kIgnoreExtraSpaceKey, true}}), 0},
        {"extra space keeps words apart", "ab\n", "a b\n", options({{kIgnoreExtraSpaceKey, true}}), 1},
        {"all space through -w", "a  b\n", "ab\n", options({{kIgnoreAllSpaceKey, true}}), 0},
        {"-w turns off the line switches", "  a\n", "a\n",
         options({{kIgnoreAllSpaceKey, true}, {kIgnoreLeadingSpaceKey, true}}), 0},
        {"leading space", " \ta\n", "a\n", options({{kIgnoreLeadingSpaceKey, true}}), 0},
        {"leading space only", "a \n", "a\n", options({{kIgnoreLeadingSpaceKey, true}}), 1},
        {"trailing space without a line feed", "abc  ", "abc", options({{kIgnoreTrailingSpaceKey, true}}), 0},
        {"trailing space and CRLF", "abc \r\n", "abc\n", options({{kIgnoreTrailingSpaceKey, true}}), 0},
        {"blank lines through -B", "a\n\n\nb\n", "a\nb\n", options({{kIgnoreBlankLinesKey, true}}), 0},
        {"blank lines count by default", "a\n\nb\n", "a\nb\n", options({}), 1},
        {"RCS keyword value", "$Id: x.c 1.4 $\n", "$Id: x.c 1.5 $\n", options({{kIgnoreRCSKeywordsKey, true}}), 0},
        {"RCS keyword without a value", "$Id$\n", "$Id: 3 $\n", options({{kIgnoreRCSKeywordsKey, true}}), 0},
        {"RCS longer keyword", "$DateTime: 1 $\n", "$DateTime: 2 $\n", options({{kIgnoreRCSKeywordsKey, true}}),
         0},
        {"RCS off", "$Id: 1 $\n", "$Id: 2 $\n", options({}), 1},
        {"not a keyword", "$Idx: 1 $\n", "$Idx: 2 $\n", options({{kIgnoreRCSKeywordsKey, true}}), 1},
        {"a non-boolean reads as the default", "Foo\n", "foo\n", [] {
             CAETempRecord record;
             // An integer 0 under a key that expects a boolean. Were it taken as false, case would
             // be ignored and "Foo" would match "foo" with 0 records; the expected 1 shows that
             // case still matters.
             record.PutSInt32(kCaseSensitiveKey, 0, 0);
             return ReadCompareOptions(&static_cast<const AEDesc&>(record));
         }(), 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Compare(U(c.oldText), U(c.newText), c.options).size(), c.records) << c.what;

    // Curly quotes, beyond ASCII.
    const std::u16string curly = u"\u201Cq\u201D \u2018s\u2019\n", straight = u"\"q\" 's'\n";
    // Both kinds of curly quote must fold to their straight forms for this to reach 0; the next
    // line shows that the same pair differs without the option.
    EXPECT_EQ(Compare(curly, straight, options({{kIgnoreCurlyQuotesKey, true}})).size(), 0u);
    EXPECT_EQ(Compare(curly, straight).size(), 1u);
}

TEST_F(DifferenceEngine, NormalisedLinesKeepTheGivenTextsOffsets) {
    // The leading spaces are gone from what diff sees, but the record points into the given text.
    CompareOptions options;
    options.ignoreLeadingSpace = true;
    // Each old line is 4 spaces, a letter and a break, 6 units, so the second one spans 6 to 12.
    // Offsets taken from the stripped text would say 2 to 4. Without the option both lines would
    // differ, not just the second.
    const auto records = Compare(U("    a\n    b\n"), U("a\nc\n"), options);
    ASSERT_EQ(records.size(), 1u);
    ExpectRecord(records[0], {3, 2, 1, 2, 1, 6, 12, 2, 4}, "leading space");
}

TEST_F(DifferenceEngine, CopyTextForComparisonNormalisesEveryLine) {
    CompareOptions options;
    options.ignoreExtraSpace = true;
    options.ignoreCase = true;
    // Starts as something other than noErr, so the check below passes only if the call writes the
    // status.
    OSStatus status = 1;
    const std::u16string text = U("  A \t B  \nC\t\n\nD  ");
    const std::vector<UniChar> copy = CopyTextForComparison(Chars(text), text.size(), options, &status);
    EXPECT_EQ(status, noErr);
    // A run of spaces and tabs becomes one space, also at the start of a line, while a run at the
    // end disappears, even on a last line without a break. The empty line stays, so the line count
    // is unchanged.
    EXPECT_EQ(std::u16string(copy.begin(), copy.end()), U(" a b\nc\n\nd"));
    // A null text with a nonzero length is an error and gives an empty result.
    EXPECT_TRUE(CopyTextForComparison(nullptr, 3, options, &status).empty());
    EXPECT_EQ(status, kCompareParamErr);
    const std::vector<UniChar> plain = CopyTextForComparison(Chars(text), text.size(), CompareOptions{}, &status);
    EXPECT_EQ(std::u16string(plain.begin(), plain.end()), text);
}

TEST_F(DifferenceEngine, LineStarts) {
    auto starts = [](const char* text) {
        const std::u16string s = U(text);
        return CollectLineStarts(Chars(s), s.size());
    };
    // The list ends with the text's length, so line i runs from entry i to entry i + 1 whether or
    // not the last line has a break. An empty text gives the single entry 0.
    EXPECT_EQ(starts("a\nb\n"), (std::vector<SInt32>{0, 2, 4}));
    EXPECT_EQ(starts("a\nb"), (std::vector<SInt32>{0, 2, 3}));
    EXPECT_EQ(starts(""), (std::vector<SInt32>{0}));
    // A carriage return does not end a line, so all 5 units are one line.
    EXPECT_EQ(starts("a\r\rb\n"), (std::vector<SInt32>{0, 5}));
}

TEST_F(DifferenceEngine, TokenizerGivesOneTokenALine) {
    const std::u16string text = U("a, b");
    std::vector<TokenRange> ranges;
    OSStatus status = 1;
    auto tokens = Adopt(CopyTokenizedText(Chars(text), text.size(), ranges, &status));
    ASSERT_EQ(status, noErr);
    std::u16string out(size_t(CFStringGetLength(tokens.Get())), u'\0');
    // CFStringGetCharacters fills a buffer it does not size, so the string is given its full
    // length first.
    CFStringGetCharacters(tokens.Get(), CFRangeMake(0, CFIndex(out.size())), reinterpret_cast<UniChar*>(out.data()));
    EXPECT_EQ(out, U("a\n,\n\n \n\nb\n"));
    // Range i belongs to line i of the token text, which lets a line number from diff lead back to
    // characters. The space at offset 2 has an empty token on either side, (2,0) and (3,0). The
    // six lines have seven ranges: the last, (4,0), is an empty one at the end of the text.
    const std::vector<std::pair<SInt32, SInt32>> expected{{0, 1}, {1, 1}, {2, 0}, {2, 1}, {3, 0}, {3, 1}, {4, 0}};
    ASSERT_EQ(ranges.size(), expected.size());
    for (size_t i = 0; i < ranges.size(); ++i)
        EXPECT_EQ(std::make_pair(ranges[i].location, ranges[i].length), expected[i]) << i;

    const std::u16string breaks = U("x\n\r");
    auto lines = Adopt(CopyTokenizedText(Chars(breaks), breaks.size(), ranges, &status));
    // A line break that is itself a token is spelled as a marker word, since a raw line feed would
    // split its line and put the lines out of step with the ranges.
    EXPECT_EQ(CFStringCompare(lines.Get(), CFSTR("x\n__FileMerge_LF__\n\n__FileMerge_CR__\n"), 0), kCFCompareEqualTo);
}

TEST_F(DifferenceEngine, RangesAndDescriptions) {
    EditRecord insertion{};
    insertion.kind = kEditInsertion;
    insertion.oldFirstLine = 0;
    insertion.newFirstLine = 1;
    insertion.newStart = 3;
    insertion.newEnd = 9;
    SInt32 start = 0, end = 0;
    GetEditRecordRange(insertion, false, &start, &end);
    EXPECT_EQ(start, INT_MAX);
    EXPECT_EQ(end, INT_MAX);
    GetEditRecordRange(insertion, true, &start, &end);
    EXPECT_EQ(std::make_pair(start, end), std::make_pair(3, 9));
    EditRecord characters{};
    characters.kind = kEditCharacterChange;
    characters.newCharStart = 4;
    characters.newCharEnd = 7;
    characters.oldCharStart = 1;
    characters.oldCharEnd = 2;
    // For a character change the range comes from the character offsets; newStart and newEnd are
    // still 0 here.
    GetEditRecordRange(characters, true, &start, &end);
    EXPECT_EQ(std::make_pair(start, end), std::make_pair(4, 7));

    EditRecordList list;
    list.AppendItem(insertion);
    list.AppendItem(characters);
    CRangeList newRanges, oldRanges;
    ASSERT_EQ(CollectEditRecordRanges(list, newRanges, oldRanges), noErr);
    // With merging off, ranges that touch or overlap stay separate, so range i still belongs to
    // record i.
    EXPECT_FALSE(newRanges.GetMerge());
    ASSERT_EQ(newRanges.GetCount(), 2);
    ASSERT_EQ(oldRanges.GetCount(), 2);
    oldRanges.GetRange(1, &start, &end);
    EXPECT_EQ(std::make_pair(start, end), std::make_pair(1, 2));

    OSStatus status = 1;
    auto text = Adopt(CopyEditRecordDescription(characters, CFSTR("new"), CFSTR("old"), &status));
    EXPECT_EQ(status, noErr);
    // The description gives the last character, not the end offset: 4 to 7 reads 4:6, and 1 to 2
    // reads 1:1. The new side comes first.
    EXPECT_EQ(CFStringCompare(text.Get(), CFSTR("characters 4:6; characters 1:1"), 0), kCFCompareEqualTo);
    EditRecord unknown{};
    unknown.kind = 9;
    EXPECT_EQ(CopyEditRecordDescription(unknown, CFSTR("new"), CFSTR("old"), &status), nullptr);
    EXPECT_EQ(status, kCompareParamErr);
    EditRecord change{};
    change.kind = kEditChange;
    change.newFirstLine = 2;
    change.newLineCount = 3;
    change.oldFirstLine = 5;
    change.oldLineCount = 1;
    auto words = Adopt(CopyEditRecordDescription(change, CFSTR("b.txt"), CFSTR("a.txt"), &status));
    ASSERT_TRUE(words);
    EXPECT_NE(CFStringFind(words.Get(), CFSTR("2:4"), 0).location, kCFNotFound);
    EXPECT_NE(CFStringFind(words.Get(), CFSTR("a.txt"), 0).location, kCFNotFound);
}

TEST_F(DifferenceEngine, BadInputAndDiffTrouble) {
    EditRecordList list;
    EXPECT_EQ(CompareTexts(nullptr, 4, nullptr, 0, CompareOptions{}, list), kCompareParamErr);
    // Binary content (NUL and high bytes) is compared as text.
    std::u16string binary = u"\u0000\u00FF\u0001\n";
    binary[0] = 0;
    EXPECT_EQ(Compare(binary, u"\u00FF\n").size(), 1u);
    // A lone surrogate is written in a form diff can read; lines stay lines.
    EXPECT_EQ(Compare(u"\xD800x\n", u"\xD800x\n").size(), 0u);
    // A diff that reports trouble.
    SetDiffProgramPath("/bin/false");
    OSStatus status = noErr;
    const auto none = Compare(U("a\n"), U("b\n"), {}, &status);
    // By diff's convention exit status 1 means that differences were found, so alone it is not an
    // error.
    EXPECT_EQ(status, noErr) << "exit 1 with no output: no records";
    SetDiffProgramPath("/no/such/diff");
    Compare(U("a\n"), U("b\n"), {}, &status);
    // A program that cannot be started is reported as an error, unlike one that runs and prints
    // nothing.
    EXPECT_EQ(status, kCompareCannotBeMadeErr);
}

// Says it is cancelled from the first time it is asked, so the test does not depend on timing.
class CancellingProgress : public CompareProgress {
public:
    void Begin(CFStringRef) override {}
    bool IsCancelled() override { return true; }
    void End() override {}
};

TEST_F(DifferenceEngine, CancelEndsDiffAndLeavesNoFiles) {
    // A "diff" that never ends by itself.
    const std::string script = fTemp + "-slow-diff";
    {
        // The inner block closes the file before it is run; until then its text may still be in
        // the buffer.
        std::ofstream out(script);
        // exec puts sleep in the shell's own process, so ending that process ends the sleep too
        // and leaves no child behind.
        out << "#!/bin/sh\nexec sleep 60\n";
    }
    ::chmod(script.c_str(), 0700);
    SetDiffProgramPath(script);
    SetCompareProgressMaker([]() -> std::unique_ptr<CompareProgress> { return std::make_unique<CancellingProgress>(); });
    OSStatus status = noErr;
    // The other half of the check is in TearDown, which finds any copies left in the folder after
    // the cancel.
    EXPECT_TRUE(Compare(U("a\n"), U("b\n"), {}, &status).empty());
    EXPECT_EQ(status, kCompareCancelledErr);
    ::unlink(script.c_str());
}

TEST_F(DifferenceEngine, TemporaryCopiesArePrivate) {
    // A "diff" that reports the modes of its folder and files.
    const std::string script = fTemp + "-mode-diff";
    // Kept outside fTemp, as the script is, or TearDown would count it as a leftover.
    const std::string report = fTemp + "-modes";
    {
        std::ofstream out(script);
        // Only arguments that start with a slash are looked at, which passes over diff's switches.
        // For each path the folder's mode is printed, then the file's. The script's exit 0 tells
        // the engine there are no differences, so Compare sees no error.
        out << "#!/bin/sh\nfor a; do case $a in /*) stat -c %a \"$(dirname \"$a\")\" \"$a\";; esac; done > " << report
            << "\nexit 0\n";
    }
    ::chmod(script.c_str(), 0700);
    SetDiffProgramPath(script);
    Compare(U("a\n"), U("b\n"));
    std::ifstream in(report);
    // The extra parentheses keep this from being parsed as a function declaration.
    std::string modes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Two copies, each a file only its owner can read and write, in a folder only its owner can
    // enter.
    EXPECT_EQ(modes, "700\n600\n700\n600\n");
    ::unlink(script.c_str());
    ::unlink(report.c_str());
}

}  // namespace
