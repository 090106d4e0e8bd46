// The application's own properties and commands in the real program, sent
// from this process over its socket: the missing value, the scripting
// searcher's settings and strings, the find window as a property, the
// property that always fails, the replacement within a string, the password
// prompt with nobody to answer and the appearance change; lists of text
// ranges, deleting texts, making windows and documents, results from text,
// the text commands, the URL suites, the preferences window and the
// command-line tools this build does not carry.

#include "AEEventTestSupport.h"
#include "ApplicationTestServer.h"
#include "QuilletProgramTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using apptest::Property;
using apptest::Quoted;

const std::string kApplication = "null()";

// The text of a record's item, "(none)" when it has none.
std::string Item(const AEDesc& record, const char* key) { return aetest::TextParam(&record, aetest::CodeOf(key)); }

class ApplicationScriptingProgram : public apptest::QuilletProgramTest {};

TEST_F(ApplicationScriptingProgram, TheSearcherTellsItsSettingsAndTakesNewStrings) {
    auto missing = program.Send('core', 'getd', "'----':" + Property("AGSt", kApplication));
    ASSERT_EQ(missing->errorNumber, 0);
    EXPECT_EQ(aetest::Code(aetest::Scalar<DescType>(&missing->result)), "msng");

    ASSERT_EQ(program.Send('core', 'setd', "'----':" + Property("pcnt", apptest::WindowAt(1)) + ", data:" +
                                               Quoted("one two one"))
                  ->errorNumber,
              0);
    ASSERT_EQ(program.Send('Q*lt', 'Find', "'----':" + Quoted("two"))->errorNumber, 0);
    auto strings = program.Send('core', 'getd', "'----':" + Property("CSSt", kApplication));
    ASSERT_EQ(strings->errorNumber, 0);
    EXPECT_EQ(Item(strings->result, "SPst"), "two");
    EXPECT_EQ(Item(strings->result, "SPrt"), "(none)");
    auto options = program.Send('core', 'getd', "'----':" + Property("CSOp", kApplication));
    ASSERT_EQ(options->errorNumber, 0);
    EXPECT_EQ(Item(options->result, "----"), "two");

    // Written, the strings go to the find manager; a specifier must name something.
    EXPECT_EQ(program.Send('core', 'setd', "'----':" + Property("CSSt", kApplication) + ", data:{SPst:" +
                                               Quoted("new") + ", SPrt:" + Quoted("old") + "}")
                  ->errorNumber,
              0);
    EXPECT_EQ(program.Send('core', 'setd', "'----':" + Property("CSSt", kApplication) + ", data:{SPst:" +
                                               Property("pcnt", apptest::Element("pcli", "indx", "9")) + "}")
                  ->errorNumber,
              -1728);
}

TEST_F(ApplicationScriptingProgram, WindowPropertiesAndTheOneThatAlwaysFails) {
    EXPECT_EQ(program.Get(Property("pnam", Property("FNDW", kApplication))), "Find");
    EXPECT_EQ(program.Get(Property("'!Qlt'", kApplication)), "errn -128");
}

TEST_F(ApplicationScriptingProgram, ReplacingWithinAStringGivesTheNewString) {
    struct Case {
        const char* name;
        std::string params;
        const char* result;  // "errn <n>" for a failure
    };
    const Case cases[] = {
        {"literal", "'----':" + Quoted("cat") + ", Repl:" + Quoted("dog") + ", RplS:" + Quoted("cat and Cat"),
         "dog and dog"},
        {"a backslash and t is a tab", "'----':" + Quoted("\\t") + ", Repl:" + Quoted("-") + ", RplS:" + Quoted("a\tb"),
         "a-b"},
        {"no match leaves the subject as it was, line breaks too",
         "'----':" + Quoted("zz") + ", Repl:" + Quoted("-") + ", RplS:" + Quoted("a\rb\r"), "a\rb\r"},
        {"grep", "'----':" + Quoted("([0-9]+)") + ", Repl:" + Quoted("<\\1>") + ", RplS:" + Quoted("a1 b22") +
                     ", Opts:{SMod:enum(Grep)}",
         "a<1> b<22>"},
        {"a target with a subject is refused",
         "'----':" + Quoted("a") + ", Repl:" + Quoted("b") + ", RplS:" + Quoted("a") + ", FnIn:" + apptest::WindowAt(1),
         "errn 13403"},
    };
    for (const Case& c : cases) {
        auto reply = program.Send('Q*lt', 'Repl', c.params);
        const std::string got = reply->errorNumber ? "errn " + std::to_string(reply->errorNumber)
                                                   : apptest::ApplicationServer::Text(reply->result);
        EXPECT_EQ(got, c.result) << c.name;
    }
}

TEST_F(ApplicationScriptingProgram, APasswordPromptWithNobodyToAnswerGivesNothing) {
    auto reply = program.Send('Q*lt', 'Sudo', "'----':" + Quoted("Password for the server:"));
    EXPECT_EQ(reply->errorNumber, 0);
    EXPECT_EQ(reply->result.descriptorType, typeNull);
    std::cerr << program.Output();
    EXPECT_EQ(program.Send('appr', 'thme', "")->errorNumber, 0);
}

std::string Word(int index, const std::string& of) {
    return apptest::Element("cwor", "indx", std::to_string(index), of);
}
std::string Failure(const AEReplyContents& reply) {
    return reply.errorNumber ? "errn " + std::to_string(reply.errorNumber) : "ok";
}

TEST_F(ApplicationScriptingProgram, AListOfRangesOfOneDocumentIsOneSelection) {
    const std::string front = apptest::WindowAt(1);
    ASSERT_EQ(program.Send('core', 'setd', "'----':" + Property("pcnt", front) + ", data:" + Quoted("one two three"))
                  ->errorNumber,
              0);
    // One document: one text over both ranges; two documents: each its own.
    EXPECT_EQ(program.Get("[" + Word(1, front) + ", " + Word(3, front) + "]"), "one\nthree");
    // A view that wraps its lines takes one range only.
    ASSERT_EQ(program.Send('core', 'setd', "'----':" + Property("SfWr", apptest::WindowAt(1)) + ", data:true()")
                  ->errorNumber,
              0);
    EXPECT_EQ(program.Get("[" + Word(1, front) + ", " + Word(3, front) + "]"), "errn 13203");
    EXPECT_EQ(program.Get("[" + Word(3, front) + "]"), "three");
    ASSERT_EQ(program.Send('core', 'setd', "'----':" + Property("SfWr", apptest::WindowAt(1)) + ", data:fals()")
                  ->errorNumber,
              0);
    ASSERT_EQ(program.Send('core', 'crel', "kocl:type(TxtW)")->errorNumber, 0);
    ASSERT_EQ(program.Send('core', 'setd', "'----':" + Property("pcnt", apptest::WindowAt(1)) + ", data:" +
                                               Quoted("alpha"))
                  ->errorNumber,
              0);
    EXPECT_EQ(program.Get("[" + Word(1, apptest::WindowAt(1)) + ", " + Word(1, apptest::WindowAt(2)) + "]"),
              "alpha|one");

    // Deleting the list deletes exactly the two words, nothing between them.
    const std::string first = apptest::WindowAt(2);
    ASSERT_EQ(program.Get(Property("pcnt", first)), "one two three");
    EXPECT_EQ(program.Send('core', 'delo', "'----':[" + Word(1, first) + ", " + Word(3, first) + "]")->errorNumber, 0);
    EXPECT_EQ(program.Get(Property("pcnt", first)), " two ");
    // A list that names nothing is an error, and deletes nothing.
    EXPECT_EQ(program.Send('core', 'delo', "'----':[" + Word(9, first) + "]")->errorNumber, -1728);
    EXPECT_EQ(program.Get(Property("pcnt", first)), " two ");
}

TEST_F(ApplicationScriptingProgram, NewWindowsOfTheKindsThereAreAndClearRefusalsOfTheOthers) {
    const SInt32 textWindows = program.Count("TxtW");
    auto window = program.Send('core', 'crel', "kocl:type(TxtW)");
    ASSERT_EQ(window->errorNumber, 0) << window->errorString;
    EXPECT_EQ(window->result.descriptorType, typeObjectSpecifier);
    EXPECT_EQ(program.Count("TxtW"), textWindows + 1);

    auto results = program.Send('core', 'crel', "kocl:type(RslW)");
    ASSERT_EQ(results->errorNumber, 0) << results->errorString;
    EXPECT_EQ(results->result.descriptorType, typeObjectSpecifier);
    EXPECT_EQ(program.Count("RslW"), 1);

    // '¶Ref' is given by its bytes as this machine keeps them. A new
    // reference window is empty; it is a text window too.
    const std::string referenceClass = "\xC2\xAB" "666552A6" "\xC2\xBB";
    auto reference = program.Send('core', 'crel', "kocl:type(" + referenceClass + ")");
    ASSERT_EQ(reference->errorNumber, 0) << reference->errorString;
    EXPECT_EQ(reference->result.descriptorType, typeObjectSpecifier);
    EXPECT_EQ(program.Get(Property("pnam", apptest::WindowAt(1))), "Reference: ");
    EXPECT_EQ(program.Count("TxtW"), textWindows + 2);

    struct Case {
        const char* cls;
        const char* named;
    };
    auto browser = program.Send('core', 'crel', "kocl:type(DskB)");
    EXPECT_EQ(browser->errorNumber, 0) << browser->errorString;
    for (const Case& c : {Case{"FTPw", "FTP/SFTP browser"}}) {
        auto refused = program.Send('core', 'crel', std::string("kocl:type(") + c.cls + ")");
        EXPECT_EQ(refused->errorNumber, -10010) << c.cls;
        EXPECT_NE(refused->errorString.find(c.named), std::string::npos) << refused->errorString;
    }
    EXPECT_EQ(program.Count("TxtW"), textWindows + 2);  // nothing was made for them
}

TEST_F(ApplicationScriptingProgram, TextCommandsOnStringsAndOnTheTextOfADocument) {
    struct Case {
        const char* name;
        AEEventID id;
        std::string params;
        const char* result;
    };
    const Case cases[] = {
        {"line endings", 'NLE ', "'----':" + Quoted("a\rb\r\nc\n"), "a\nb\nc\n"},
        {"educate", 'EduQ', "'----':" + Quoted("say \"hi\" isn't"), "say \xE2\x80\x9Chi\xE2\x80\x9D isn\xE2\x80\x99t"},
        {"straighten", 'DumQ', "'----':" + Quoted("\xE2\x80\x98x\xE2\x80\x99"), "'x'"},
        {"nothing to change", 'NLE ', "'----':" + Quoted("plain"), "plain"},
        {"sorted", 'SrtL', "'----':" + Quoted("b\na\n"), "a\nb\n"},
        {"no text at all", 'NLE ', "", "errn -1701"},
    };
    for (const Case& c : cases) {
        auto reply = program.Send('Q*lt', c.id, c.params);
        const std::string got = reply->errorNumber ? "errn " + std::to_string(reply->errorNumber)
                                                   : apptest::ApplicationServer::Text(reply->result);
        EXPECT_EQ(got, c.result) << c.name;
    }

    // The text of a document: quotes change it only when asked to; line endings always.
    // (The launch's untitled document comes once the launch has gone on.)
    for (int tries = 0; tries < 200 && program.Count("docu") < 1; ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::string front = apptest::DocumentAt(1);
    ASSERT_EQ(program.Send('core', 'setd', "'----':" + Property("pcnt", front) + ", data:" + Quoted("\"q\" end"))
                  ->errorNumber,
              0);
    EXPECT_EQ(Failure(*program.Send('Q*lt', 'EduQ', "'----':" + front)), "ok");
    EXPECT_EQ(program.Get(Property("pcnt", front)), "\"q\" end");
    const std::string wholeText = apptest::Element("ctxt", "indx", "1", apptest::WindowAt(1));
    EXPECT_EQ(Failure(*program.Send('Q*lt', 'EduQ', "'----':" + wholeText + ", RSel:true()")), "ok");
    EXPECT_EQ(program.Get(Property("pcnt", front)), "\xE2\x80\x9Cq\xE2\x80\x9D end");
}

TEST_F(ApplicationScriptingProgram, ResultsFromTextURLSuitesPreferencesAndTools) {
    apptest::Folder folder;
    folder.Write("a.c", "int main;\n");
    auto shown = program.Send('Q*lt', 'shwR', "'----':" + Quoted("a.c:1: error: no\nnoise\n") +
                                                  ", 'CWD ':" + Quoted(folder.Path("")));
    EXPECT_EQ(shown->errorNumber, 0) << shown->errorString;
    EXPECT_EQ(program.Count("RslW"), 1);
    EXPECT_NE(program.Send('Q*lt', 'shwR', "'----':" + Quoted("x") + ", Npat:" + Quoted("(unclosed"))->errorNumber, 0);

    // 'GURL' and 'Arch' with any event ID open URLs; an unknown scheme says so.
    for (AEEventID suite : {AEEventID('GURL'), AEEventID('Arch')}) {
        auto refused = program.Send(suite, 'xxxx', "'----':" + Quoted("gopher://example/"));
        EXPECT_EQ(refused->errorNumber, -10000);
        EXPECT_NE(refused->errorString.find("gopher"), std::string::npos) << refused->errorString;
    }
    EXPECT_EQ(program.Send('KAHL', 'MOD ', "")->errorNumber, 0);

    // Both tools are built beside the program: the request is asked and answered without an error.
    auto tools = program.Send('Q*lt', 'CmdT', "");
    EXPECT_EQ(tools->errorNumber, 0) << tools->errorString;
    // The preferences window opens, and a second request brings it to the front.
    EXPECT_EQ(program.Send('aevt', 'pref', "")->errorNumber, 0);
    EXPECT_EQ(program.Send('aevt', 'pref', "")->errorNumber, 0);
}

}  // namespace
