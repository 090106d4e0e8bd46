// The text commands of the application's suite in the real program, sent
// from this process over its socket: on strings, on the text of a document,
// and on one line of a window's text, each change one undo step.

#include "AEEventTestSupport.h"
#include "ApplicationTestServer.h"
#include "QuilletProgramTest.h"

#include <gtest/gtest.h>

namespace {

using apptest::Property;
using apptest::Quoted;

class TextCommandsScriptingProgram : public apptest::QuilletProgramTest {
protected:
    // The reply's text, or "errn <n>".
    std::string Run(AEEventID id, const std::string& params) {
        auto reply = program.Send('Q*lt', id, params);
        return reply->errorNumber ? "errn " + std::to_string(reply->errorNumber)
                                  : apptest::ApplicationServer::Text(reply->result);
    }
};

TEST_F(TextCommandsScriptingProgram, CommandsOnStrings) {
    struct Case {
        const char* name;
        AEEventID id;
        std::string params;
        const char* result;
    } cases[] = {
        {"words", 'Case', "'----':" + Quoted("hello WORLD") + ", Cact:enum('CapW')", "Hello World"},
        {"old code", 'Case', "'----':" + Quoted("x") + ", Cact:enum('FrmS')", "errn -1708"},
        {"entab", 'Entb', "'----':" + Quoted("a    b") + ", TabW:4", "a\t b"},
        {"detab without a width", 'Detb', "'----':" + Quoted("\tb"), "errn -10000"},
        {"zap to ASCII", 'ZapG',
         "'----':" + Quoted("caf\xC3\xA9 \xE2\x80\x93 x\r") + ", Z8ch:true(), Zasc:true(), ZAct:enum('Zrcd')",
         "cafe - x\r"},
        {"prefix, CR kept", 'Apfx', "'----':" + Quoted("a\rb") + ", pfxS:" + Quoted("> "), "> a\r> b"},
        {"numbers", 'AdLn', "'----':" + Quoted("a\nb\n") + ", StNm:9, AdSp:true(), Jstf:true()", " 9 a\n10 b\n"},
        {"ASCII", '2asc', "'----':" + Quoted("\xE2\x82\xAC" "5 \xE2\x84\xA2"), "[euro]5 (TM)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run(c.id, c.params), c.result) << c.name;
}

TEST_F(TextCommandsScriptingProgram, ADocumentsWholeTextAndOneLineOfAWindow) {
    ASSERT_EQ(program.Send('core', 'crel', "kocl:type(TxtW)")->errorNumber, 0);
    const std::string front = apptest::DocumentAt(1);
    ASSERT_EQ(program.Send('core', 'setd', "'----':" + Property("pcnt", front) + ", data:" + Quoted("one\n\ttwo\n"))
                  ->errorNumber,
              0);
    EXPECT_EQ(Run('Detb', "'----':" + front + ", TabW:2"), "one\n  two\n");
    EXPECT_EQ(program.Get(Property("pcnt", front)), "one\n  two\n");
    const std::string secondLine = apptest::Element("clin", "indx", "2", apptest::WindowAt(1));
    EXPECT_EQ(Run('Apsx', "'----':" + secondLine + ", pfxS:" + Quoted("[") + ", sfxS:" + Quoted("]")),
              "[  two]");
    EXPECT_EQ(program.Get(Property("pcnt", front)), "one\n[  two]\n");
    // Each command was one step: two undos bring the tab back.
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(program.Send('misc', 'undo', "")->errorNumber, 0);
    EXPECT_EQ(program.Get(Property("pcnt", front)), "one\n\ttwo\n");
}

}  // namespace
