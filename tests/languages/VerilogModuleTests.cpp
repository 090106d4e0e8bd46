// The Verilog module as the editor meets it: its bundle from the build
// tree's plug-ins folder colours a text storage and lists its modules, their
// tasks and functions and the include directives, as the edge cases of the
// scanner give them; through a stand-in host, the statuses of failing
// callbacks and texts no tokenizer should choke on.

#include "HDLModuleHarness.h"
#include "TestSupport.h"

#include <fstream>
#include <sstream>

namespace {

using namespace hdltests;

// Runs Verilog texts through the module by two routes: VerilogModuleTest by way of the language
// map and text storages, VerilogEntryTest by messages to the entry with a StandInHost taking the
// callbacks. Results are compared as strings of names, offsets and kinds. A module entry has two
// different ranges, the whole module and the selected header, so a row can tell a wrong end from a
// wrong name.
constexpr OSType kVerilog = 'Vlog';

class VerilogModuleTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(ModuleFor(kVerilog), nullptr); }
};

TEST_F(VerilogModuleTest, VerilogFilesAreGivenToTheModule) {
    XQLanguageMap* map = XQLanguageMap::sharedLanguageMap();
    EXPECT_EQ(map->languageCodeForFileName(S("uart.v")), kVerilog);
    EXPECT_EQ(map->languageCodeForFileName(S("defs.vh")), kVerilog);
}

// A module's range reaches through its "endmodule" while its selection stops after the name: the
// first row gives 37 characters of header line plus 9, so [0,46), and selects 0-14. Tasks and
// functions cover just their header, and a function needs its semicolon but no "endfunction" to be
// listed. An underscore ends a name, so "do_it" is listed as "do". Keywords are case-sensitive,
// and an include is listed by its file name with the range of the whole directive.
TEST_F(VerilogModuleTest, ModulesTasksFunctionsAndIncludesAreListed) {
    const struct {
        const char* text;
        const char* entries;
    } cases[] = {
        {"module counter(input clk, output q);\nendmodule\n", "module counter[0,46) sel 0-14 d0 k0 f0; "},
        // Without "endmodule": the end of the text after a line break, else the end of the name.
        {"module m;\n", "module m[0,10) sel 0-8 d0 k0 f0; "},
        {"module m;", "module m[0,8) sel 0-8 d0 k0 f0; "},
        {"module m;\ntask do_it;\nendtask\nendmodule",
         "module m[0,39) sel 0-8 d0 k0 f0; task do[10,17) sel 10-17 d1 k0 f0; "},
        {"module m;\nfunction [7:0] sum;\nendfunction\nendmodule\n",
         "module m[0,51) sel 0-8 d0 k0 f0; function [7:0] sum[10,28) sel 10-28 d1 k0 f0; "},
        {"module m;\nfunction a;\nendmodule", "module m[0,31) sel 0-8 d0 k0 f0; function a[10,20) sel 10-20 d1 k0 f0; "},
        {"`include \"defs.vh\"\n", "defs.vh[0,17) sel 0-17 d0 k3 f0; "},
        {"Module m;\nendmodule\n", ""},
        {"endmodule\nmodule n;", "module n[10,18) sel 10-18 d0 k0 f0; "},
        // Comments hide what they hold, also after a comment or an indent.
        {"// module a;\n  /* module b; */ // module c;\nmodule d;",
         "module d[44,52) sel 44-52 d0 k0 f0; "},
        // "endmodule" ends the module; its "module" starts none.
        {"module a; endmodule\nmodule b; endmodule\n",
         "module a[0,19) sel 0-8 d0 k0 f0; module b[20,39) sel 20-28 d0 k0 f0; "},
        {"module m; /* endmodule", "module m[0,8) sel 0-8 d0 k0 f0; "},
        {"module m;\nfunction f(", "module m[0,8) sel 0-8 d0 k0 f0; "},
        {"`include", ""},
    };
    for (const auto& row : cases)
        EXPECT_EQ(FunctionsOf(row.text, kVerilog).entries, row.entries) << row.text;
}

TEST_F(VerilogModuleTest, CommentsAndTypedIdentifiersAreColoured) {
    const struct {
        const char* text;
        const char* runs;
    } cases[] = {
        {"r_data <= 1;\n", "reg@0+6 code@6+7 "},
        {"xr_data", "code@0+7 "},
        {"i_a o_b w_c", "in@0+3 code@3+1 out@4+3 code@7+1 wire@8+3 "},
        {"r_w_x", "reg@0+3 code@3+2 "},
        {"/// c\n", "com1@0+6 "},
        {"//// c\n", "com2@0+7 "},
        {"///// c\n", "com3@0+8 "},
        {"////// c\n", "lcom@0+9 "},
        {"x // c\ny", "code@0+2 lcom@2+5 code@7+1 "},
        {"a /* open", "code@0+2 bcom@2+7 "},
        {"/*/ x", "bcom@0+3 code@3+2 "},
        {"/* a *//x", "bcom@0+7 code@7+2 "},
        {"/* a */*x", "bcom@0+7 code@7+2 "},
    };
    for (const auto& row : cases)
        EXPECT_EQ(RunsOf(Coloured(std::string(row.text), kVerilog).Get()), row.runs) << row.text;
}

TEST_F(VerilogModuleTest, RandomEditsKeepTheRunsOfAFreshColouring) {
    std::string text;
    // A slash and a star that meet through an edit open a comment reaching to the next close,
    // lines below if need be, and an edit at an underscore makes or breaks a typed identifier.
    for (int i = 0; i < 40; ++i)
        text += "  assign w_" + std::to_string(i) + " = r_a /* b */ + i_c; /// note\n";
    ExpectEditsKeepFreshRuns(text, kVerilog, u"/*_r\nx w", 300, 11);
}

TEST_F(VerilogModuleTest, TheSampleDesignListsItsModulesTasksFunctionsAndInclude) {
    std::ifstream in(std::string(QL_TEST_FIXTURES_DIR) + "/languages/hdl/uart.v");
    std::stringstream text;
    text << in.rdbuf();
    const Listed listed = FunctionsOf(text.str(), kVerilog);
    EXPECT_EQ(listed.status, noErr);
    std::string names;
    for (size_t at = 0; at < listed.entries.size();) {
        // A name may hold a bracket of its own, so the search goes back from ") sel " to the
        // nearest one: in "function [7:0] sum[10,28) sel" it lands on "[10,28" and not on "[7:0]".
        const size_t end = listed.entries.rfind('[', listed.entries.find(") sel ", at));
        names += listed.entries.substr(at, end - at) + "|";
        at = listed.entries.find("; ", end) + 2;
    }
    // The entries come in text order, an include by its bare file name, and a range such as [3:0]
    // stays part of the function's name.
    EXPECT_EQ(names, "uartdefs.vh|module transmitter|function parity|function [3:0] frame|module testbench|task expect|");
}

// --- Through a stand-in host --------------------------------------------------

class VerilogEntryTest : public ::testing::Test {
protected:
    VerilogEntryTest() : host(QL_Verilog_MODULE_BUNDLE, "lm-verilog.so", "VerilogMachO") {}
    void SetUp() override { ASSERT_TRUE(host.Loaded()); }
    StandInHost host;
};

TEST_F(VerilogEntryTest, TheEntryAnswersOnlyItsMessages) {
    const struct {
        UInt16 message;
        OSErr expected;
    } cases[] = {{0, paramErr}, {1, noErr}, {4, noErr}, {8, noErr}, {9, paramErr}, {21, paramErr}};
    for (const auto& row : cases)
        EXPECT_EQ(host.Send(row.message, u"module m;\n"), row.expected) << row.message;
}

TEST_F(VerilogEntryTest, AFailingCallbackEndsTheScanWithItsStatus) {
    host.failing = "addName";
    // The name of "module a" is taken and that of "task t" fails, so the scan ends before "module
    // b".
    host.failAfter = 1;
    EXPECT_EQ(host.Send(kXQLMMessageScanFunctions, u"module a;\ntask t;\nendtask\nendmodule\nmodule b;\n"), -108);
    EXPECT_EQ(host.EntryNames(), "module a;");
    StandInHost reset(QL_Verilog_MODULE_BUNDLE, "lm-verilog.so", "VerilogMachO");
    reset.failing = "resetTokens";
    EXPECT_EQ(reset.Send(kXQLMMessageScanFunctions, u"module a;\n"), -108);
    // The tokens are reset before the list: when that first step fails, the list reset is not
    // reached.
    EXPECT_EQ(reset.resets, 0);
}

TEST_F(VerilogEntryTest, HostileTextsEndTheScansInsideTheText) {
    std::u16string nested = u"module m;\n";
    for (int i = 0; i < 100000; ++i)
        nested += u"begin ";
    // Declarations that share one far ";" each read it once.
    std::u16string functions = u"module m;\n";
    // At 13 characters a piece this makes 1.3 million. Looking for the semicolon anew from every
    // "function" would read some 65 billion characters, so a scan that does so shows up as a test
    // that hardly ends.
    for (int i = 0; i < 100000; ++i)
        functions += u"function b a ";
    functions += u";";
    const std::u16string longLine = u"module " + std::u16string(10 * 1024 * 1024, u'a') + u" // r_x";
    const std::u16string comments = std::u16string(100001, u'/') + u"*" + std::u16string(100001, u'*');
    // The block comment opened here is never closed and holds a NUL, an unpaired surrogate and a
    // backtick up to the end of the text.
    const std::u16string odd = {u'm', u'o', 0, u'\xD800', u'r', u'_', u'\xDC00', u'/', u'*', 0, u'\xDFFF', u'`'};
    const std::u16string* const texts[] = {&nested, &functions, &longLine, &comments, &odd};
    for (const std::u16string* text : texts) {
        StandInHost one(QL_Verilog_MODULE_BUNDLE, "lm-verilog.so", "VerilogMachO");
        one.keepsRunText = false;
        EXPECT_EQ(one.Send(kXQLMMessageCalculateRuns, *text), noErr);
        EXPECT_TRUE(one.runsInOrder);
        EXPECT_EQ(one.runEnd, SInt32(text->size()));
        EXPECT_EQ(one.Send(kXQLMMessageScanFunctions, *text), noErr);
        // With no "endmodule" a module's end is derived from the text, so each end is held against
        // the text's size.
        for (const XQLMProcInfo& entry : one.entries)
            EXPECT_LE(entry.end, text->size());
    }
}

}  // namespace
