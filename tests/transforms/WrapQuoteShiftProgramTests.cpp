// Shift, Hard Wrap, Rewrap, line breaks and quote levels in the real program,
// sent from this process over its socket: on strings (the application
// answers), on a document's text and on the selection of a window (the text
// object answers), each change one undo step.

#include "ApplicationTestServer.h"
#include "QuilletProgramTest.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using apptest::Property;
using apptest::Quoted;

// The tests drive the running program only through events. Run sends the command under test and
// turns its reply into a string that can be compared, SetContents and Contents write and read the
// text of document 1 through its contents property, and Undo takes back one step.
class WrapQuoteShiftProgram : public apptest::QuilletProgramTest {
protected:
    void SetUp() override {
        QuilletProgramTest::SetUp();
        // Polls up to 200 times at 20 ms, about four seconds, because the program may be up before
        // its document is. Exactly one document is then required, since the tests address it as
        // number 1.
        for (int tries = 0; tries < 200 && program.Count("docu") < 1; ++tries)
            usleep(20000);
        ASSERT_EQ(1, program.Count("docu")) << program.Output();
    }
    // The reply's text, "errn <n>", or "(none)" without one.
    std::string Run(AEEventID id, const std::string& params) {
        auto reply = program.Send('Q*lt', id, params);
        // The error is looked at before the result, so a refused command gives a string such as
        // "errn -1708" and can stand in the same table column as ordinary replies.
        if (reply->errorNumber)
            return "errn " + std::to_string(reply->errorNumber);
        return reply->result.descriptorType == typeNull ? "(none)" : apptest::ApplicationServer::Text(reply->result);
    }
    std::string Contents() { return program.Get(Property("pcnt", apptest::DocumentAt(1))); }
    void SetContents(const std::string& text) {
        // A failed assertion returns from this helper only, so the calling test is marked as
        // failed but goes on.
        ASSERT_EQ(program.Send('core', 'setd', "'----':" + Property("pcnt", apptest::DocumentAt(1)) + ", data:" +
                                                   Quoted(text))
                      ->errorNumber,
                  0);
    }
    void Undo() { ASSERT_EQ(program.Send('misc', 'undo', "")->errorNumber, 0); }
};

// The direct parameter is a string here, so the changed text comes back in the reply. In the
// rewrap case the quote prefix counts towards the width: "> a b" takes 5 of 6 columns, and " c"
// would make it 7.
TEST_F(WrapQuoteShiftProgram, TheApplicationAnswersForStrings) {
    const struct {
        const char* name;
        AEEventID id;
        std::string params;
        const char* result;
    } cases[] = {
        {"shift right", 'Shft', "'----':" + Quoted("  a\nb") + ", ShDr:enum('rght')", "\t  a\n\tb"},
        {"shift left by a space", 'Shft', "'----':" + Quoted("  a") + ", SfSp:true()", " a"},
        {"wrap", 'Wrap', "'----':" + Quoted("aaaa bbbb cccc") + ", Wdth:10", "aaaa bbbb\ncccc"},
        {"wrap with fill", 'Wrap', "'----':" + Quoted("one\ntwo\n\nthree") + ", PgFl:true()", "one two\n\nthree"},
        {"rewrap", 'Rwrp', "'----':" + Quoted("> a b c d\n") + ", Wdth:6, PgFl:true()", "> a b\n> c d\n"},
        {"remove line breaks", 'RHLB', "'----':" + Quoted("a \n\tb\n\nc"), "a b\n\nc"},
        {"quote without a prefix", 'IQuo', "'----':" + Quoted("a\nb"), ">a\n>b"},
        {"quote", 'IQuo', "'----':" + Quoted("a") + ", Qstr:" + Quoted("| "), "| a"},
        {"unquote", 'RQuo', "'----':" + Quoted("> > a"), "> a"},
        {"strip", 'SQuo', "'----':" + Quoted("   > a"), "a"},
        {"add line breaks needs a view", 'IHLB', "'----':" + Quoted("a"), "errn -1708"},
        {"no text", 'Shft', "", "errn -1701"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Run(c.id, c.params), c.result) << c.name;
}

TEST_F(WrapQuoteShiftProgram, TheTextObjectChangesTheDocumentAsOneUndoStep) {
    const std::string front = apptest::DocumentAt(1);
    SetContents("  one\n  two\n");
    EXPECT_EQ(Run('Shft', "'----':" + front + ", ShDr:enum('rght')"), "(none)");
    EXPECT_EQ(Contents(), "\t  one\n\t  two\n");
    // Both lines were shifted, and one undo has to restore both.
    Undo();
    EXPECT_EQ(Contents(), "  one\n  two\n");

    SetContents("aaaa bbbb cccc dddd\n");
    EXPECT_EQ(Run('Wrap', "'----':" + front + ", Wdth:10"), "(none)");
    EXPECT_EQ(Contents(), "aaaa bbbb\ncccc dddd\n");
    EXPECT_EQ(Run('RHLB', "'----':" + front), "(none)");
    EXPECT_EQ(Contents(), "aaaa bbbb cccc dddd\n");
    // One undo brings back the wrapped text, not the single long line, so the wrap and the removal
    // of its breaks are separate steps.
    Undo();
    EXPECT_EQ(Contents(), "aaaa bbbb\ncccc dddd\n");

    SetContents("> one two three\n> four\n");
    EXPECT_EQ(Run('Rwrp', "'----':" + front + ", Wdth:12, PgFl:true()"), "(none)");
    // With a width of 12, "> one two" is 9 wide and " three" would make it 15, so the word moves
    // down. "> three four" is exactly 12 and still fits.
    EXPECT_EQ(Contents(), "> one two\n> three four\n");
    Undo();
    EXPECT_EQ(Contents(), "> one two three\n> four\n");
}

TEST_F(WrapQuoteShiftProgram, ALineOfAWindowIsQuotedAndStripped) {
    SetContents("one\ntwo\n");
    const std::string secondLine = apptest::Element("clin", "indx", "2", apptest::WindowAt(1));
    EXPECT_EQ(Run('IQuo', "'----':" + secondLine + ", Qstr:" + Quoted("> ")), "(none)");
    EXPECT_EQ(Contents(), "one\n> two\n");
    const std::string whole = apptest::DocumentAt(1);
    // Strips the whole document: the unquoted first line must come through as it is.
    EXPECT_EQ(Run('SQuo', "'----':" + whole), "(none)");
    EXPECT_EQ(Contents(), "one\ntwo\n");
}

}  // namespace
