// Find and replace driven from another process: the real program, its text
// searched and changed by 'Q*lt'/'Find', 'Repl' and 'GSub' over its socket.

#include "ApplicationTestServer.h"
#include "QuilletProgram.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using apptest::Folder;
using apptest::Property;
using apptest::QuilletProgram;
using apptest::Quoted;

class FindScripting : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string path = folder.Write("notes.txt", "alpha beta\nAlpha gamma alpha\n");
        program = std::make_unique<QuilletProgram>(std::vector<std::string>{path});
        ASSERT_TRUE(program->WaitUntilServing()) << program->Output();
        text = apptest::Element("ctxt", "indx", "1", apptest::WindowAt(1));
    }
    void TearDown() override { program->Send('aevt', 'quit', "savo:enum('no  ')"); }

    std::string Text() { return program->Get(text); }
    // The reply's 'Fnd?', or "errn <n>".
    std::string Find(const std::string& search, const std::string& options) {
        auto reply = program->Send('Q*lt', 'Find', "'----':" + Quoted(search) + ", FnIn:" + text +
                                                       ", SelM:true(), Opts:{" + options + "}");
        if (reply->errorNumber)
            return "errn " + std::to_string(reply->errorNumber);
        AEDesc found{typeNull, nullptr};
        Boolean flag = false;
        if (AEGetKeyPtr(&reply->result, 'Fnd?', typeBoolean, nullptr, &flag, sizeof flag, nullptr) != noErr)
            return "(no Fnd?)";
        AEDisposeDesc(&found);
        return flag ? "found" : "not found";
    }
    // The number of replacements, or "errn <n>".
    std::string Replace(const std::string& search, const std::string& replacement, const std::string& options) {
        auto reply = program->Send('Q*lt', 'Repl', "'----':" + Quoted(search) + ", Repl:" + Quoted(replacement) +
                                                       ", FnIn:" + text + ", Opts:{" + options + "}");
        if (reply->errorNumber)
            return "errn " + std::to_string(reply->errorNumber);
        return apptest::ApplicationServer::Text(reply->result);
    }

    Folder folder;
    std::unique_ptr<QuilletProgram> program;
    std::string text;
};

TEST_F(FindScripting, FindReplaceAllAndExpansionFromAnotherProcess) {
    EXPECT_EQ(Find("gamma", "STop:true()"), "found");
    // The document's text property names the same text.
    auto byDocument = program->Send('Q*lt', 'Find', "'----':" + Quoted("beta") + ", FnIn:" +
                                                        Property("ctxt", apptest::DocumentNamed("notes.txt")));
    EXPECT_EQ(byDocument->errorNumber, 0);
    EXPECT_EQ(Find("delta", "STop:true()"), "not found");
    // A grep find, then the expansion of a template against its match.
    EXPECT_EQ(Find("(?P<first>g)amm(a)", "SMod:enum('Grep'), STop:true()"), "found");
    auto expansion = program->Send('Q*lt', 'GSub', "RplP:" + Quoted("<\\P<first>\\U\\2\\E\\0>"));
    EXPECT_EQ(expansion->errorNumber, 0);
    EXPECT_EQ(apptest::ApplicationServer::Text(expansion->result), "<gAgamma>");

    // Case-insensitive literal replace-all over the whole text, then a grep one.
    EXPECT_EQ(Replace("alpha", "omega", "STop:true()"), "3");
    EXPECT_EQ(Text(), "omega beta\nomega gamma omega\n");
    EXPECT_EQ(Replace("^(\\w+) (\\w+)", "\\2 \\1", "SMod:enum('Grep'), STop:true()"), "2");
    EXPECT_EQ(Text(), "beta omega\ngamma omega omega\n");
}

TEST_F(FindScripting, APatternIsDataAndAFailedReplaceLeavesTheTextAsItWas) {
    // An invalid pattern is refused with its compile status (12300 + PCRE's number).
    const std::string invalid = Replace("a(b", "x", "SMod:enum('Grep'), STop:true()");
    ASSERT_EQ(invalid, "errn 12314");
    EXPECT_EQ(Text(), "alpha beta\nAlpha gamma alpha\n");
    // Shell syntax in a pattern or a replacement is only text.
    EXPECT_EQ(Replace("beta", "$(touch /tmp/x)`id`", "STop:true()"), "1");
    EXPECT_EQ(Text(), "alpha $(touch /tmp/x)`id`\nAlpha gamma alpha\n");
    // A pattern that backtracks without end is stopped and changes nothing.
    const std::string before = std::string(5000, 'a');
    ASSERT_EQ(program->Send('core', 'setd', "'----':" + text + ", data:" + Quoted(before))->errorNumber, 0);
    const std::string stopped = Replace("(a*)*b", "x", "SMod:enum('Grep'), STop:true()");
    EXPECT_EQ(stopped.rfind("errn", 0), 0u) << stopped;
    EXPECT_EQ(Text(), before);
}

// The search and replacement strings may be objects of the program: here
// the text of the front window, which shows another document.
TEST(FindScriptingStrings, ObjectsGiveTheirTextAsSearchAndReplacementStrings) {
    Folder folder;
    const std::string notes = folder.Write("notes.txt", "alpha beta\nAlpha gamma alpha\n");
    const std::string other = folder.Write("other.txt", "gamma");
    QuilletProgram program({notes, other});
    ASSERT_TRUE(program.WaitUntilServing()) << program.Output();
    const std::string target = Property("ctxt", apptest::DocumentNamed("notes.txt"));
    const std::string frontText = apptest::Element("ctxt", "indx", "1", apptest::WindowAt(1));
    ASSERT_EQ(program.Get(frontText), "gamma");

    // "found", "not found" or "errn <n>".
    const auto find = [&](const std::string& search) -> std::string {
        auto reply = program.Send('Q*lt', 'Find', "'----':" + search + ", FnIn:" + target + ", Opts:{STop:true()}");
        if (reply->errorNumber)
            return "errn " + std::to_string(reply->errorNumber);
        Boolean flag = false;
        AEGetKeyPtr(&reply->result, 'Fnd?', typeBoolean, nullptr, &flag, sizeof flag, nullptr);
        return flag ? "found" : "not found";
    };
    EXPECT_EQ(find(frontText), "found");

    ASSERT_EQ(program.Send('core', 'setd', "'----':" + frontText + ", data:" + Quoted("delta"))->errorNumber, 0);
    auto replaced = program.Send('Q*lt', 'Repl', "'----':" + Quoted("gamma") + ", Repl:" + frontText +
                                                     ", FnIn:" + target + ", Opts:{STop:true()}");
    ASSERT_EQ(replaced->errorNumber, 0);
    EXPECT_EQ(apptest::ApplicationServer::Text(replaced->result), "1");
    EXPECT_EQ(find(Quoted("Alpha delta alpha")), "found");
    EXPECT_EQ(find(Quoted("gamma")), "not found");

    // An object that does not exist is no string.
    EXPECT_EQ(find(apptest::Element("ctxt", "indx", "1", apptest::WindowAt(9))), "errn -1728");
    program.Send('aevt', 'quit', "savo:enum('no  ')");
}

}  // namespace
