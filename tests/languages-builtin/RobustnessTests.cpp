// Every built-in language over hostile text: random bytes, a 10 MB line, a
// construct left open at the end. No crash, no hang, runs that cover the text.

#include "BuiltInModuleHarness.h"

#include <gtest/gtest.h>

#include <random>

namespace {

const OSType kLanguages[] = {'C   ', 'C++ ', 'ObjC', 'ObC+', 'Rez ', 'Pasc', 'VScr', 'Fort', 'F90 ', 'Tcl ',
                             'Perl', 'P4  ', 'HTML', 'XML ', 'JSP ', 'RHTM', 'PHTM', 'PHP ', 'VBSc'};

std::u16string RandomText(std::mt19937& random, size_t length) {
    // Mostly the characters the scanners stop at, some line feeds, a few wide units.
    static const char16_t kAlphabet[] = u"<>?%&!-/*\\\"'`#$@{}()[];:=.,0123456789xXeEabcqsmty_ \t\n\r";
    std::u16string text;
    for (size_t i = 0; i < length; ++i) {
        const unsigned pick = random() % 100;
        text += pick < 90 ? kAlphabet[random() % (sizeof kAlphabet / 2 - 1)] : char16_t(random() % 0xD7FF);
    }
    return text;
}

// Regions handed to languages without a module here (JavaScript, Java, Ruby,
// CSS) may be left without runs: then the runs need only be in order,
// without overlap, inside the text.
bool CoversOrIsEmpty(OSType language, const std::vector<HarnessRun>& runs, SInt32 length) {
    const bool embeds = language == 'HTML' || language == 'XML ' || language == 'JSP ' || language == 'RHTM' ||
                        language == 'PHTM' || language == 'PHP ' || language == 'VBSc';
    if (!embeds)
        return RunsCoverText(runs, length);
    SInt32 at = 0;
    for (const HarnessRun& run : runs) {
        if (run.start < at || run.length < 0 || run.start + run.length > length)
            return false;
        at = run.start + run.length;
    }
    return true;
}

TEST(Robustness, RandomTextInEveryLanguage) {
    std::mt19937 random(20261219);
    for (int round = 0; round < 40; ++round) {
        const std::u16string text = RandomText(random, 2000);
        for (OSType language : kLanguages) {
            OSErr result = 1;
            const auto runs = ColourText(language, text, &result);
            EXPECT_EQ(result, noErr);
            EXPECT_TRUE(CoversOrIsEmpty(language, runs, SInt32(text.size())))
                << std::string(reinterpret_cast<const char*>(&language), 4) << " round " << round;
            const HarnessScan scan = ScanText(language, U8(text));
            EXPECT_TRUE(scan.result == noErr || scan.result == userCanceledErr) << scan.result;
            for (const HarnessEntry& e : scan.entries)
                EXPECT_LE(e.start, text.size());
        }
    }
}

TEST(Robustness, ATenMegabyteLine) {
    std::string line;
    line.reserve(10 << 20);
    while (line.size() < (10u << 20))
        line += "x = a + 1.5 * \"s\" /* c */ <b> &amp; ";
    for (OSType language : {OSType('C   '), OSType('HTML'), OSType('Pasc'), OSType('Tcl '), OSType('Perl')}) {
        const auto runs = ColourText(language, line);
        EXPECT_TRUE(RunsCoverText(runs, SInt32(line.size())));
    }
    EXPECT_EQ(ScanText('C   ', line).result, noErr);
}

TEST(Robustness, ConstructsOpenAtTheEnd) {
    for (const char* text : {"/* open", "\"open", "'o", "#include <x", "<!-- open", "<a href=\"x", "<![CDATA[",
                             "{ open", "(* open", "q{open", "<<EOT\nbody", "!", "end x!", "x\nC", "a *"}) {
        for (OSType language : kLanguages) {
            const auto runs = ColourText(language, std::string(text));
            EXPECT_TRUE(CoversOrIsEmpty(language, runs, SInt32(U16(text).size()))) << text << Describe(runs);
            EXPECT_EQ(ScanText(language, text).result, noErr);
        }
    }
}

}  // namespace
