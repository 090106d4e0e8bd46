// The Setext module as the editor meets it: its bundle from the build tree's
// plug-ins folder lists the headings of a text storage and folds their
// sections; through a stand-in host, the edge cases of the heading scan with
// carriage-return lines, the text with a gap it refuses, failing callbacks
// and texts no scanner should choke on.

#include "HDLModuleHarness.h"
#include "TestSupport.h"

#include <fstream>
#include <sstream>

namespace {

using namespace hdltests;

// Runs the Setext module in two ways. The first tests load its bundle into a StandInHost, send it
// messages with a text and compare the entries and folds it reports, written out as strings. That
// host can also be told to fail a named callback or to present a text with a gap. The later tests
// take the module from the language map and scan real text storages, first a fixture file and then
// a text under random edits.
constexpr OSType kSetext = 'Stxt';

// Puts all entries in one string so that a mismatch shows the whole list. Ranges are half open,
// sel is the selected title, d the depth, and names are cut to 8 characters to keep long titles
// readable.
std::string Entries(const StandInHost& host) {
    std::string out;
    for (const XQLMProcInfo& entry : host.entries) {
        const std::u16string& name = host.names.at(entry.nameOffset);
        out += std::string(name.begin(), name.end()).substr(0, 8) + "[" + std::to_string(entry.start) + "," +
               std::to_string(entry.end) + ") sel " + std::to_string(entry.selectionStart) + "-" +
               std::to_string(entry.selectionEnd) + " d" + std::to_string(entry.depth) + "; ";
    }
    return out;
}

// Each test gets a newly loaded host. The assertion in SetUp keeps the test body from running when
// the bundle did not load.
class SetextEntryTest : public ::testing::Test {
protected:
    SetextEntryTest() : host(QL_Setext_MODULE_BUNDLE, "lm-setext.so", "SetextMachO") {}
    void SetUp() override { ASSERT_TRUE(host.Loaded()); }
    StandInHost host;
};

TEST_F(SetextEntryTest, HeadingsAreTitlesUnderlinedByEqualLengthLines) {
    // Lines count only up to 255 characters: 300 letters over 255 signs and "xyz" still make a
    // heading, and its entry ends at 255.
    const std::u16string longTitle(300, u'T');
    // A "=" entry covers its title alone, a "-" entry its section. In "a\r-\rbbbb\r\rc\r-\r" the
    // second heading starts at 10, so the first entry ends at 9 and its fold one earlier: start 4,
    // length 4, kind 1. A section without a body gets no fold. A "-" heading has depth 0 until a
    // "=" heading has come before it, then depth 1.
    const struct {
        std::u16string text;
        const char* entries;
        const char* folds;
    } cases[] = {
        {u"Title\r=====\r", "Title[0,5) sel 0-5 d0; ", ""},
        {u"Title\r-----\r", "Title[0,12) sel 0-5 d0; ", ""},
        {u"Title\r====\r", "", ""},
        {u"a\r-\rbbbb\r\rc\r-\r", "a[0,9) sel 0-1 d0; c[10,14) sel 10-11 d0; ", " 4+4k1"},
        {u"a\r=\rbbbb\r\rc\r=\r", "a[0,1) sel 0-1 d0; c[10,11) sel 10-11 d0; ", ""},
        // The document's own line feeds end lines as carriage returns do.
        {u"a\n-\nbbbb\n\nc\n-\n", "a[0,9) sel 0-1 d0; c[10,14) sel 10-11 d0; ", " 4+4k1"},
        // After a first "=" heading, "-" headings nest and close at the next heading.
        {u"A\r=\rb\r-\rtext\rC\r=\r", "A[0,1) sel 0-1 d0; b[4,12) sel 4-5 d1; C[13,14) sel 13-14 d0; ", " 8+3k1"},
        // An underline can be the title of the next one.
        {u"a\r-\r-\r", "a[0,1) sel 0-1 d0; -[2,6) sel 2-3 d0; ", ""},
        {longTitle + u"\r" + std::u16string(255, u'=') + u"xyz\r", "TTTTTTTT[0,255) sel 0-255 d0; ", ""},
        {u"", "", ""},
        {u"\r\r\r", "", ""},
    };
    for (const auto& row : cases) {
        // A host of its own for each row keeps the entries and folds of one text out of the next
        // comparison.
        StandInHost one(QL_Setext_MODULE_BUNDLE, "lm-setext.so", "SetextMachO");
        EXPECT_EQ(one.Send(kXQLMMessageScanFunctions, row.text), noErr);
        EXPECT_EQ(Entries(one), row.entries) << std::string(row.text.begin(), row.text.end());
        EXPECT_EQ(one.folds, row.folds) << std::string(row.text.begin(), row.text.end());
    }
    StandInHost named(QL_Setext_MODULE_BUNDLE, "lm-setext.so", "SetextMachO");
    // Here the underline is as long as the title, yet the name handed to the host is still cut to
    // 255 characters.
    named.Send(kXQLMMessageScanFunctions, longTitle + u"\r" + std::u16string(300, u'-') + u"\r");
    ASSERT_EQ(named.names.size(), 1u);
    EXPECT_EQ(named.names[0], std::u16string(255, u'T'));
}

TEST_F(SetextEntryTest, ATextWithAGapIsRefusedUntouchedAndOtherMessagesAreNotAnswered) {
    // The last two arguments give the text a gap. The refusal must come before the token reset, so
    // that a list the host already has is not lost.
    EXPECT_EQ(host.Send(kXQLMMessageScanFunctions, u"Title\r=====\r", 3, 2), paramErr);
    EXPECT_EQ(host.resets, 0);
    EXPECT_TRUE(host.entries.empty());
    // Messages 1 and 2 succeed without a scan, 4, 5 and 8 report a cancel, and the other numbers
    // tried here are parameter errors.
    const struct {
        UInt16 message;
        OSErr expected;
    } cases[] = {{0, paramErr}, {1, noErr}, {2, noErr}, {4, userCanceledErr}, {5, userCanceledErr},
                 {8, userCanceledErr}, {9, paramErr}, {17, paramErr}, {255, paramErr}};
    for (const auto& row : cases)
        EXPECT_EQ(host.Send(row.message, u"Title\r=====\r"), row.expected) << row.message;
    // Signature, length and message are right and only the version is old, so the error can be put
    // down to the version check or to the fields left at zero.
    XQLMParamBlock old{};
    old.signature = kXQLMParamBlockSignature;
    old.version = 1;
    old.length = kXQLMParamBlockLength;
    old.message = kXQLMMessageScanFunctions;
    EXPECT_EQ(host.Send(old), paramErr);
}

TEST_F(SetextEntryTest, AFailingCallbackEndsTheScanAndTheLastHeadingIsStillClosed) {
    // The first addEntry succeeds and the second fails, and its error becomes the result of the
    // scan. The open heading is then closed at the end of the text, 14, not at 9 before the second
    // heading, and its fold grows to 4 + 9.
    host.failing = "addEntry";
    host.failAfter = 1;
    EXPECT_EQ(host.Send(kXQLMMessageScanFunctions, u"a\r-\rbbbb\r\rc\r-\r"), -108);
    EXPECT_EQ(Entries(host), "a[0,14) sel 0-1 d0; ");
    EXPECT_EQ(host.folds, " 4+9k1");
    StandInHost reset(QL_Setext_MODULE_BUNDLE, "lm-setext.so", "SetextMachO");
    // When the reset itself fails the scan must not start, so no entry is added.
    reset.failing = "resetTokens";
    EXPECT_EQ(reset.Send(kXQLMMessageScanFunctions, u"a\r-\r"), -108);
    EXPECT_TRUE(reset.entries.empty());
}

TEST_F(SetextEntryTest, HostileTextsEndTheScanInsideTheText) {
    // Every line here can be the title of the next and the underline of the one before, which
    // gives the scan as many candidate headings as there are lines.
    std::u16string underlines;
    for (int i = 0; i < 100000; ++i)
        underlines += u"==\r";
    // A line of ten million characters, then a last line with no line end, where a scan for the
    // end must stop at the text's length.
    const std::u16string longLine = std::u16string(10 * 1024 * 1024, u'=') + u"\r" + std::u16string(300, u'=');
    // Null characters and unpaired surrogates are ordinary characters to the scan: a null must not
    // end the text.
    const std::u16string odd = {u'a', 0, u'\xD800', u'\r', u'=', u'\xDC00', u'=', u'\r', 0, u'\xDFFF'};
    const std::u16string* const texts[] = {&underlines, &longLine, &odd};
    for (const std::u16string* text : texts) {
        StandInHost one(QL_Setext_MODULE_BUNDLE, "lm-setext.so", "SetextMachO");
        EXPECT_EQ(one.Send(kXQLMMessageScanFunctions, *text), noErr);
        for (const XQLMProcInfo& entry : one.entries)
            EXPECT_LE(entry.end, text->size());
    }
}

// --- Through the host ---------------------------------------------------------

TEST(SetextModuleTest, SetextFilesAreListedAndTheirSectionsFolded) {
    ASSERT_NE(ModuleFor(kSetext), nullptr);
    XQLanguageMap* map = XQLanguageMap::sharedLanguageMap();
    EXPECT_EQ(map->languageCodeForFileName(S("notes.etx")), kSetext);
    EXPECT_EQ(map->languageCodeForEmacsModeName(S("setext")), kSetext);
    std::ifstream in(std::string(QL_TEST_FIXTURES_DIR) + "/languages/hdl/notes.etx");
    std::stringstream text;
    text << in.rdbuf();
    const Listed listed = FunctionsOf(text.str(), kSetext);
    EXPECT_EQ(listed.status, noErr);
    EXPECT_EQ(listed.entries,
              "Release Notes[0,13) sel 0-13 d0 k0 f0; Editing[80,194) sel 80-87 d1 k0 f0; "
              "Printing[195,270) sel 195-203 d1 k0 f0; Known Problems[271,285) sel 271-285 d0 k0 f0; "
              "Reporting[334,394) sel 334-343 d1 k0 f0; ");
    EXPECT_EQ(listed.folds, " 96-193k1 213-269k1 354-393k1");
}

// Edits anywhere keep every entry and fold inside the text.
TEST(SetextModuleTest, RandomEditsKeepTheListInsideTheText) {
    std::string text;
    // The remainder keeps the number to one digit, so every "Part N" has six characters and
    // matches its six dashes.
    for (int i = 0; i < 30; ++i)
        text += "Part " + std::to_string(i % 10) + "\n------\n\nbody\n\n";
    SmartPtr<CTextStorage> storage = Coloured(text, kSetext);
    std::mt19937 random(3);
    for (int step = 0; step < 200; ++step) {
        // The edits draw on "=", "-", line feeds and a letter, so they keep making and breaking
        // underlines and changing title lengths.
        ASSERT_GE(MakeRandomEdit(storage.Get(), random, u"=-\nx"), 0);
        // New lists for each step, so the checks below see only what this scan reported.
        VArray<XQLMProcInfo> functions;
        XQLMTokenBuffer tokens;
        CFoldList folds;
        ASSERT_EQ(ModuleFor(kSetext)->ScanFunctions(storage.Get(), 7, &functions, &tokens, &folds), noErr);
        for (SInt32 i = 0; i < functions.GetCount(); ++i) {
            XQLMProcInfo entry{};
            functions.FetchItemAt(i, &entry);
            ASSERT_LE(entry.selectionEnd, entry.end);
            ASSERT_LE(entry.end, UInt32(storage->GetTextLength()));
        }
        for (SInt32 i = 0; i < folds.Count(); ++i) {
            SInt32 start = 0, end = 0;
            UInt32 kind = 0;
            ASSERT_TRUE(folds.GetFold(i, &start, &end, &kind));
            ASSERT_LE(end, storage->GetTextLength());
        }
        // The token buffer is released by an explicit call, once per step, because each step fills
        // a new one.
        XQLMTokenBufferDispose(&tokens);
    }
}

}  // namespace
