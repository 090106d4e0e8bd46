// The line commands in the real program, through scripting from this
// process over its socket: a document's text sorted, cleaned of duplicates
// and of the lines containing a string, with undo, the clipboard and new
// windows, and the report of Process Lines Containing.

#include "ApplicationTestServer.h"
#include "QuilletProgramTest.h"

#include "AppleEvents/AEDataModel.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using apptest::Element;
using apptest::Property;
using apptest::QuilletProgram;
using apptest::Quoted;
using apptest::WindowAt;

const std::string kCurrentClipboard = Property("pcnt", Property("ACli", "null()"));

std::string Contents(QuilletProgram& program) { return program.Get(Property("pcnt", apptest::DocumentAt(1))); }

void SetContents(QuilletProgram& program, const std::string& text) {
    ASSERT_EQ(0, program.Send('core', 'setd', "'----':" + Property("pcnt", apptest::DocumentAt(1)) + ", data:" + Quoted(text))
                     ->errorNumber);
}

std::string ReplyItem(const AEReplyContents& reply, AEKeyword key) {
    AEDesc item{typeNull, nullptr};
    if (AEGetKeyDesc(&reply.result, key, typeWildCard, &item) != noErr)
        return "(none)";
    std::string text = apptest::ApplicationServer::Text(item);
    AEDisposeDesc(&item);
    return text;
}

// The program with the untitled document its launch opens.
class LineCommandsProgram : public apptest::QuilletProgramTest {
protected:
    void SetUp() override {
        QuilletProgramTest::SetUp();
        for (int tries = 0; tries < 200 && program.Count("docu") < 1; ++tries)
            usleep(20000);
        ASSERT_EQ(1, program.Count("docu")) << program.Output();
    }
};

TEST_F(LineCommandsProgram, SortLinesReplacesTheDocumentsTextAsOneUndoStep) {
    SetContents(program, "pear\napple\nfig");
    auto reply = program.Send('Q*lt', 'SrtL', "'----':" + apptest::DocumentAt(1) + ", SlOO:{RSel:true()}");
    ASSERT_EQ(0, reply->errorNumber) << reply->errorString;
    EXPECT_EQ("apple\nfig\npear\n", apptest::ApplicationServer::Text(reply->result));
    EXPECT_EQ("apple\nfig\npear\n", Contents(program));
    ASSERT_EQ(0, program.Send('misc', 'undo', "")->errorNumber);
    EXPECT_EQ("pear\napple\nfig", Contents(program));

    // A single line: the reply has it with a line feed, the document is not touched.
    SetContents(program, "only");
    reply = program.Send('Q*lt', 'SrtL', "'----':" + apptest::DocumentAt(1) + ", SlOO:{RSel:true()}");
    EXPECT_EQ("only\n", apptest::ApplicationServer::Text(reply->result));
    EXPECT_EQ("only", Contents(program));
}

TEST_F(LineCommandsProgram, SortedLinesGoToTheClipboardAndANewWindowTitledFromTheSource) {
    SetContents(program, "2\n10\n1");
    const std::string sourceName = program.Get(Property("pnam", apptest::DocumentAt(1)));
    auto reply = program.Send('Q*lt', 'SrtL',
                              "'----':" + apptest::DocumentAt(1) + ", SlSO:{SDNu:true()}, SlOO:{SlPc:true(), SlNw:true()}");
    ASSERT_EQ(0, reply->errorNumber) << reply->errorString;
    EXPECT_EQ("1\n2\n10\n", program.Get(kCurrentClipboard));
    EXPECT_EQ("1\n2\n10\n", Contents(program));  // the new window is in front
    EXPECT_EQ("Sorted lines of " + sourceName, program.Get(Property("pnam", apptest::DocumentAt(1))));
    EXPECT_EQ("2\n10\n1", program.Get(Property("pcnt", apptest::DocumentAt(2))));  // the source is unchanged
}

TEST_F(LineCommandsProgram, ProcessDuplicateLinesDeletesThemAndOpensEitherHalf) {
    SetContents(program, "a\nb\na");
    auto reply = program.Send('Q*lt', 'PDuL', "'----':" + apptest::DocumentAt(1) + ", SlOO:{DlDP:true()}");
    ASSERT_EQ(0, reply->errorNumber) << reply->errorString;
    EXPECT_EQ("a\n", ReplyItem(*reply, 'DLin'));
    EXPECT_EQ("a\nb\n", Contents(program));
    ASSERT_EQ(0, program.Send('misc', 'undo', "")->errorNumber);
    EXPECT_EQ("a\nb\na", Contents(program));

    // Refused before anything happens: both clipboards.
    reply = program.Send('Q*lt', 'PDuL', "'----':" + apptest::DocumentAt(1) + ", SlOO:{DlDP:true(), SlMc:true(), SlRc:true()}");
    EXPECT_EQ(errAEEventNotHandled, reply->errorNumber);
    EXPECT_EQ("a\nb\na", Contents(program));

    const SInt32 documents = program.Count("docu");
    const std::string sourceName = program.Get(Property("pnam", apptest::DocumentAt(1)));
    reply = program.Send('Q*lt', 'PDuL',
                         "'----':" + apptest::DocumentAt(1) + ", PdDO:{MMod:enum(MAll)}, SlOO:{SlMw:true(), SlRw:true()}");
    ASSERT_EQ(0, reply->errorNumber) << reply->errorString;
    EXPECT_EQ(documents + 2, program.Count("docu"));
    // Both titled from the source, the remainder opened last.
    EXPECT_EQ("b\n", Contents(program));
    EXPECT_EQ("Unique lines of " + sourceName, program.Get(Property("pnam", apptest::DocumentAt(1))));
    EXPECT_EQ("a\na\n", program.Get(Property("pcnt", apptest::DocumentAt(2))));
    EXPECT_EQ("Duplicate lines of " + sourceName, program.Get(Property("pnam", apptest::DocumentAt(2))));
}

TEST_F(LineCommandsProgram, CutLinesContainingActsOnTheTargetOnlyAndReports) {
    SetContents(program, "foo 1\nfoo 2\nbar");
    const std::string secondLine = Element("clin", "indx", "2", WindowAt(1));
    auto reply = program.Send('Q*lt', 'CutC', "'----':" + secondLine + ", CntS:" + Quoted("foo"));
    ASSERT_EQ(0, reply->errorNumber) << reply->errorString;
    // A line's text object ends before its line break, which stays.
    EXPECT_EQ("foo 1\n\nbar", Contents(program));
    EXPECT_EQ("foo 2\n", program.Get(kCurrentClipboard));
    ASSERT_EQ(0, program.Send('misc', 'undo', "")->errorNumber);
    EXPECT_EQ("foo 1\nfoo 2\nbar", Contents(program));

    // Keep only the matching lines, and say how many there were.
    reply = program.Send('Q*lt', 'ProC',
                         "'----':" + apptest::DocumentAt(1) + ", CntS:" + Quoted("^foo \\d$") +
                             ", LCGp:true(), SlOO:{KeMT:true(), LCRp:true()}");
    ASSERT_EQ(0, reply->errorNumber) << reply->errorString;
    EXPECT_EQ("foo 1\nfoo 2\n", Contents(program));
    EXPECT_TRUE(program.WaitForOutput("2 lines contained the search string.")) << program.Output();
}

}  // namespace
