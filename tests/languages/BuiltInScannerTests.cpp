// The built-in run calculators of shell scripts and hash-comment files,
// driven over gapped texts with a host that records the runs.

#include "languages/BuiltInScanners.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The runs of the latest scan as text, "kind@start+length " for each. RunsOf empties it before a
// scan, and the recorder only appends.
std::string gRuns;
int gRunsBeforeStop = -1;  // the host answers false after this many runs (-1: never)

// Keeps what follows the last dot. For a name without one, rfind gives npos and adding 1 wraps to
// 0, so the whole name is kept.
std::string Short(NSString* kind) {
    const std::string name(kind->UTF8String());
    return name.substr(name.rfind('.') + 1);
}

// The host's side of a scan. A run is recorded before the answer is worked out, so the run that
// stops the scan still appears in the text.
bool RecordRun(OSType, NSString* kind, SInt32 start, SInt32 length, bool) {
    gRuns += Short(kind) + "@" + std::to_string(start) + "+" + std::to_string(length) + " ";
    return gRunsBeforeStop < 0 || --gRunsBeforeStop > 0;
}

// Lays the text out as an edit buffer does, with a gap of five units in its middle, and returns
// the runs of one scan. The gap is filled with '#', which opens comments in several of these
// languages, so a scanner that read it would give wrong runs. A text of 12 units has its gap at 6
// and a buffer of 17, while textLength stays 12 and run positions ignore the gap.
std::string RunsOf(bool (*scanner)(const XQLMParamBlock&, const XQLMCallbackBlock&, OSType, SInt32),
                   const std::u16string& text, OSType language, SInt32 start = 0) {
    const size_t gapAt = text.size() / 2;
    std::u16string units = text.substr(0, gapAt) + std::u16string(5, u'#') + text.substr(gapAt);
    XQLMParamBlock block{};
    block.text = reinterpret_cast<const UniChar*>(units.data());
    block.textLength = UInt32(text.size());
    block.gapStart = UInt32(gapAt);
    block.gapLength = 5;
    XQLMCallbackBlock callbacks{};
    callbacks.addRun = RecordRun;
    gRuns.clear();
    EXPECT_TRUE(scanner(block, callbacks, language, start));
    return gRuns;
}

// A '#' behind '$' or "${" is code, and so is an escaped one. A newline inside single quotes is
// part of the string for 'Shel' but ends it for 'ShWk'. A here-document's run starts at "<<" and
// includes the closing line: from 4, the 6, 5 and 4 units of its lines give 15. Without a closing
// line it runs to the end of the text.
TEST(BuiltInScannerTest, ShellCommentsStringsSubstitutionsAndHereDocuments) {
    const struct {
        const char16_t* text;
        OSType language;
        const char* runs;
    } cases[] = {
        {u"echo $# ${#x} # note\n", 'Shel', "code@0+14 line-comment@14+7 "},
        {u"#!/bin/sh\nls", 'Shel', "line-comment@0+10 code@10+2 "},
        {u"a 'b\nc' \"d\" `e`\n", 'Shel', "code@0+2 single-string@2+5 code@7+1 double-string@8+3 code@11+1 backstring@12+3 code@15+1 "},
        {u"a 'b\nc'", 'ShWk', "code@0+2 single-string@2+3 code@5+1 single-string@6+1 "},
        {u"x \\# y", 'Shel', "code@0+6 "},
        {u"cat <<EOF\nline\nEOF\nx\n", 'Shel', "code@0+4 heredoc-string@4+15 code@19+2 "},
        {u"cat <<EOF\nno end\n", 'Shel', "code@0+4 heredoc-string@4+13 "},
    };
    for (const auto& row : cases)
        EXPECT_EQ(RunsOf(CalculateShellRuns, row.text, row.language), row.runs) << std::u16string(row.text).size();
}

// Braces count as a repeat when they hold numbers, so "{x}" stays code. A ']' directly behind "[^"
// is a member of the class, which makes the opening run three units long. A '#' opens a comment
// after (?x) has been switched on, and in "a# b" it is plain code.
TEST(BuiltInScannerTest, GrepPatternsByTheirParts) {
    const struct {
        const char16_t* text;
        const char* runs;
    } cases[] = {
        {u"a{2,3}b", "code@0+1 repeat@1+1 repeat-data@2+3 repeat-end@5+1 code@6+1 "},
        {u"a{x}", "code@0+4 "},
        {u"[^]a]", "charclass@0+3 class-chars@3+1 charclass-end@4+1 "},
        {u"(?x)a\n# note\nb", "metachar@0+4 code@4+2 line-comment@6+7 code@13+1 "},
        {u"a# b", "code@0+4 "},
        {u"\\Qa.b\\E", "escape-sequence@0+2 escape-quote@2+3 escape-sequence@5+2 "},
        {u"\\x{4F}", "escape-sequence@0+6 "},
        {u"\\x4F", "escape-sequence@0+4 "},
        {u"\\d+(?:a)|[[:alpha:]]", "metasequence@0+2 metachar@2+1 metachar@3+3 code@6+1 metachar@7+2 charclass@9+1 posix-name@10+9 "
                                  "charclass-end@19+1 "},
    };
    for (const auto& row : cases)
        EXPECT_EQ(RunsOf(CalculateGrepPatternRuns, row.text, 'GrpS'), row.runs) << std::u16string(row.text).size();
    EXPECT_EQ(RunsOf(CalculateReplacementPatternRuns, u"\\1\\2", 'GrpR'), "escape-sequence@0+2 escape-sequence@2+2 ");
    EXPECT_EQ(RunsOf(CalculateReplacementPatternRuns, u"&", 'GrpR'), "metachar@0+1 ");
}

TEST(BuiltInScannerTest, HashLinesAreCommentsAndTheHostCanStopTheScan) {
    EXPECT_EQ(RunsOf(CalculateHashLineCommentRuns, u"# a\nb # c\n#d", 'GitC'), "line-comment@0+4 code@4+6 line-comment@10+2 ");
    // A scan can begin inside the text. Its run positions still count from the text's start, not
    // from the offset given.
    EXPECT_EQ(RunsOf(CalculateHashLineCommentRuns, u"x\n# a\n", 'GitC', 2), "line-comment@2+4 ");
    // A comment needs its '#' in the first column, so an indented one is code.
    EXPECT_EQ(RunsOf(CalculateHashLineCommentRuns, u"  # a\n", 'GitC'), "code@0+6 ");
    // The recorder answers false at the first run, and the two remaining runs are never reported.
    // The scanner still returns true, as RunsOf checks, so being stopped isn't a failure.
    gRunsBeforeStop = 1;
    EXPECT_EQ(RunsOf(CalculateHashLineCommentRuns, u"# a\nb\n# c\n", 'GitC'), "line-comment@0+4 ");
    // The counter is shared by the whole file and must be back at -1 before another test scans.
    gRunsBeforeStop = -1;
}

}  // namespace
