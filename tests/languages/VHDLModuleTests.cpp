// The VHDL module as the editor meets it: its bundle from the build tree's
// plug-ins folder colours a text storage and lists its design units,
// subprograms, components and types, header by header as the edge cases of
// the scanner give them; through a stand-in host, the statuses of failing
// callbacks, the host's stop, the entry's answers and texts no tokenizer
// should choke on.

#include "HDLModuleHarness.h"
#include "TestSupport.h"

#include <fstream>
#include <sstream>

namespace {

using namespace hdltests;

// Feeds short VHDL texts to the module and compares the answers, written out as strings, with
// expected strings. VHDLModuleTest goes through the shared language map and text storages,
// VHDLEntryTest sends messages to the module's entry and records the callbacks in a StandInHost.
// An entry reads as name, half-open range, selection and its d, k and f numbers, a run as kind,
// start and length, so a shifted offset fails a row just as a wrong name does.
constexpr OSType kVHDL = 'VHDL';

class VHDLModuleTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests below can rely on the
    // module being there.
    void SetUp() override { ASSERT_NE(ModuleFor(kVHDL), nullptr); }
};

TEST_F(VHDLModuleTest, VHDLFilesAreGivenToTheModule) {
    XQLanguageMap* map = XQLanguageMap::sharedLanguageMap();
    EXPECT_EQ(map->languageCodeForFileName(S("counter.vhd")), kVHDL);
    EXPECT_EQ(map->languageCodeForFileName(S("counter.vhdl")), kVHDL);
}

// A unit or type entry runs through its "is", a subprogram or component entry stops after its
// name: "package util is" gives [0,15), and the function on the next line starts at 16 + 2 = 18
// and ends at 31, before its parenthesis. A semicolon alone does not give f1: "procedure reset;"
// with no package before it keeps f0.
TEST_F(VHDLModuleTest, HeadersAreListedByTheirKeywordAndNames) {
    const struct {
        const char* text;
        UInt32 options;
        const char* entries;
    } cases[] = {
        {"entity counter is\n", 7, "entity counter[0,17) sel 0-17 d0 k0 f0; "},
        {"ENTITY Counter IS\n", 7, "ENTITY Counter[0,17) sel 0-17 d0 k0 f0; "},
        {"architecture rtl of counter is\n", 7, "architecture rtl of counter[0,30) sel 0-30 d1 k0 f0; "},
        {"entity\n  wide\nis\n", 7, "entity\n  wide[0,16) sel 0-16 d0 k0 f0; "},
        // A declaration's functions are prototypes; a body's are not.
        {"package util is\n  function max2(a, b : integer) return integer;\nend util;\n", 7,
         "package util[0,15) sel 0-15 d0 k0 f0; function max2[18,31) sel 18-31 d2 k0 f1; "},
        {"package body util is\n  function max2(a, b : integer) return integer is\n", 7,
         "package body util[0,20) sel 0-20 d1 k0 f0; function max2[23,36) sel 23-36 d2 k0 f0; "},
        {"function \"+\" (a, b : vec) return vec;\n", 7, "function \"+\"[0,12) sel 0-12 d2 k0 f0; "},
        {"procedure reset;\n", 7, "procedure reset[0,15) sel 0-15 d2 k0 f0; "},
        {"type state is (idle, run);\nsubtype byte is integer;\n", 7,
         "type state[0,13) sel 0-13 d2 k1 f0; subtype byte[27,42) sel 27-42 d2 k1 f0; "},
        {"architecture a of e is\n  component adder\n", 7,
         "architecture a of e[0,22) sel 0-22 d1 k0 f0; component adder[25,40) sel 25-40 d2 k0 f1; "},
        // Without bit 0 of the options no declaration without a body is listed.
        {"architecture a of e is\n  component adder\n", 6, "architecture a of e[0,22) sel 0-22 d1 k0 f0; "},
        {"package util is\n  function max2 return integer;\n", 6, "package util[0,15) sel 0-15 d0 k0 f0; "},
        // An underscore ends a name, so no "is" follows: the scan ends there.
        {"entity first is\ntype state_t is (idle, run);\nentity late is\n", 7,
         "entity first[0,15) sel 0-15 d0 k0 f0; "},
        {"entity_sig <= '1';\nentity later is\n", 7, ""},
        // Comment lines, indented or not, hold no header.
        {"-- entity a is\n   -- entity b is\nentity c is\n", 7, "entity c[33,44) sel 33-44 d0 k0 f0; "},
        {"entity e", 7, ""},
        {"function \"unclosed", 7, ""},
        {"architecture a off e is\n", 7, ""},
    };
    for (const auto& row : cases)
        EXPECT_EQ(FunctionsOf(row.text, kVHDL, row.options).entries, row.entries) << row.text;
}

// Three, four and five dashes give com1, com2 and com3, while two or six give lcom. A comment run
// takes its line break along. A line break does not end a string: the unclosed one after "a "
// starts at 2 and takes the remaining 5 characters.
TEST_F(VHDLModuleTest, StringsAndCommentsAreColouredToTheirEnds) {
    const struct {
        const char* text;
        const char* runs;
    } cases[] = {
        {"s <= \"a\"; -- set\n", "code@0+5 str@5+3 code@8+2 lcom@10+7 "},
        {"--- one\n", "com1@0+8 "},
        {"---- two\n", "com2@0+9 "},
        {"----- three\n", "com3@0+12 "},
        {"------ six\n", "lcom@0+11 "},
        {"x := 12 + 3; -- c\ny", "code@0+13 lcom@13+5 code@18+1 "},
        {"a \"bc\nd", "code@0+2 str@2+5 "},
        {"a --b", "code@0+2 lcom@2+3 "},
        {"-x - y", "code@0+6 "},
        {"\"--\" -- c", "str@0+4 code@4+1 lcom@5+4 "},
    };
    for (const auto& row : cases)
        EXPECT_EQ(RunsOf(Coloured(std::string(row.text), kVHDL).Get()), row.runs) << row.text;
}

TEST_F(VHDLModuleTest, RandomEditsKeepTheRunsOfAFreshColouring) {
    std::string text;
    // As strings run on over line breaks, one quote typed or deleted can swap string and code far
    // below the edit; the edit characters therefore include the quote, the dash and the line
    // break.
    for (int i = 0; i < 40; ++i)
        text += "  q" + std::to_string(i) + " <= \"01\" & d; --- note\n  -- plain\n";
    ExpectEditsKeepFreshRuns(text, kVHDL, u"\"-\nx -", 300, 7);
}

TEST_F(VHDLModuleTest, TheSampleDesignListsItsUnitsSubprogramsAndTypes) {
    std::ifstream in(std::string(QL_TEST_FIXTURES_DIR) + "/languages/hdl/uart.vhd");
    std::stringstream text;
    text << in.rdbuf();
    const Listed listed = FunctionsOf(text.str(), kVHDL);
    EXPECT_EQ(listed.status, noErr);
    // The bracket ends the searched name, so a longer name does not match, and the offsets stay
    // unchecked, so lines of the sample may move.
    EXPECT_NE(listed.entries.find("package uartdefs["), std::string::npos) << listed.entries;
    EXPECT_NE(listed.entries.find("function parity["), std::string::npos) << listed.entries;
    EXPECT_NE(listed.entries.find("package body uartdefs["), std::string::npos) << listed.entries;
    EXPECT_NE(listed.entries.find("entity transmitter["), std::string::npos) << listed.entries;
    EXPECT_NE(listed.entries.find("architecture rtl of transmitter["), std::string::npos) << listed.entries;
    EXPECT_NE(listed.entries.find("type phase["), std::string::npos) << listed.entries;
    EXPECT_NE(listed.entries.find("component shifter["), std::string::npos) << listed.entries;
}

// --- Through a stand-in host --------------------------------------------------

class VHDLEntryTest : public ::testing::Test {
protected:
    VHDLEntryTest() : host(QL_VHDL_MODULE_BUNDLE, "lm-vhdl.so", "VHDLMachO") {}
    // The load is checked here and not in the constructor, because the ASSERT macros return from
    // the function and need one that returns void.
    void SetUp() override { ASSERT_TRUE(host.Loaded()); }
    StandInHost host;
};

TEST_F(VHDLEntryTest, TheEntryAnswersOnlyItsMessagesAndChecksTheBlock) {
    const struct {
        UInt16 message;
        OSErr expected;
    } cases[] = {{0, paramErr}, {1, noErr}, {2, noErr}, {4, noErr}, {6, noErr}, {7, noErr},
                 {8, noErr},    {9, paramErr}, {15, paramErr}, {20, paramErr}, {255, paramErr}};
    for (const auto& row : cases)
        EXPECT_EQ(host.Send(row.message, u"entity e is\n"), row.expected) << row.message;
    XQLMParamBlock foreign{};
    foreign.signature = 'XXXX';
    // This message is one the module answers, so paramErr has to come from the check of the block,
    // before the host's list is reset.
    foreign.message = kXQLMMessageScanFunctions;
    EXPECT_EQ(host.Send(foreign), paramErr);
    EXPECT_EQ(host.resets, 0);
}

TEST_F(VHDLEntryTest, AFailingCallbackEndsTheScanWithItsStatusAndTheHostCanStopTheRuns) {
    host.failing = "addEntry";
    // The first addEntry succeeds and the second fails, so "entity a" stays listed, "entity b"
    // ends the scan and "entity c" is not reached.
    host.failAfter = 1;
    EXPECT_EQ(host.Send(kXQLMMessageScanFunctions, u"entity a is\nentity b is\nentity c is\n"), -108);
    EXPECT_EQ(host.EntryNames(), "entity a;");
    StandInHost reset(QL_VHDL_MODULE_BUNDLE, "lm-vhdl.so", "VHDLMachO");
    reset.failing = "resetList";
    EXPECT_EQ(reset.Send(kXQLMMessageScanFunctions, u"entity a is\n"), -108);
    EXPECT_TRUE(reset.entries.empty());
    StandInHost stopped(QL_VHDL_MODULE_BUNDLE, "lm-vhdl.so", "VHDLMachO");
    // A stop by the host is no error: the scan ends after two runs, before the code run at 5, and
    // still answers noErr.
    stopped.runLimit = 2;
    EXPECT_EQ(stopped.Send(kXQLMMessageCalculateRuns, u"a \"b\" -- c\nd \"e\"\n"), noErr);
    EXPECT_EQ(stopped.runs, "code@0+2 str@2+3 ");
}

TEST_F(VHDLEntryTest, ARunStartsNoEarlierThanTheStartOffset) {
    XQLMParamBlock block{};
    const std::u16string text = u"a--b\n";
    block.signature = kXQLMParamBlockSignature;
    block.version = kXQLMParamBlockVersion;
    block.length = kXQLMParamBlockLength;
    block.message = kXQLMMessageCalculateRuns;
    block.text = reinterpret_cast<const UniChar*>(text.data());
    block.textLength = UInt32(text.size());
    // Offset 2 lies between the two dashes. Seen from there a single dash is left, so the last 3
    // characters are code, although a scan from 0 would find a comment at 1.
    block.data.calculateRuns.start = 2;
    host.textLength = SInt32(text.size());
    // Puts the host where it would be after runs up to offset 2, so that the order is judged from
    // the start offset.
    host.runEnd = 2;
    EXPECT_EQ(host.Send(block), noErr);
    EXPECT_EQ(host.runs, "code@2+3 ");
    EXPECT_TRUE(host.runsInOrder);
}

TEST_F(VHDLEntryTest, HostileTextsEndTheScansInsideTheText) {
    std::u16string nested(100000, u'(');
    std::u16string longLine = u"entity " + std::u16string(10 * 1024 * 1024, u'a') + u" is -- x";
    std::u16string quotes(200001, u'"');
    std::u16string dashes(100001, u'-');
    // The quote is never closed, so the dashes, the second NUL and the last unpaired surrogate lie
    // inside a string.
    const std::u16string odd = {u'e', u'n', 0, u'\xD800', u'"', u'\xDC00', u'-', u'-', 0, u'\xDFFF'};
    const std::u16string* const texts[] = {&nested, &longLine, &quotes, &dashes, &odd};
    for (const std::u16string* text : texts) {
        StandInHost one(QL_VHDL_MODULE_BUNDLE, "lm-vhdl.so", "VHDLMachO");
        one.keepsRunText = false;
        EXPECT_EQ(one.Send(kXQLMMessageCalculateRuns, *text), noErr);
        EXPECT_TRUE(one.runsInOrder);
        // Runs that stop short of the text's end, or go past it, fail here even when their order
        // is right.
        EXPECT_EQ(one.runEnd, SInt32(text->size()));
        EXPECT_EQ(one.Send(kXQLMMessageScanFunctions, *text), noErr);
    }
}

}  // namespace
