// The application's own properties and commands in the real program, sent
// from this process over its socket: the missing value, the scripting
// searcher's settings and strings, the find window as a property, the
// property that always fails, the replacement within a string, the password
// prompt with nobody to answer and the appearance change.

#include "AEEventTestSupport.h"
#include "ApplicationTestServer.h"
#include "QuilletProgram.h"

#include <gtest/gtest.h>

namespace {

using apptest::Property;
using apptest::QuilletProgram;
using apptest::Quoted;

const std::string kApplication = "null()";

// The text of a record's item, "(none)" when it has none.
std::string Item(const AEDesc& record, const char* key) { return aetest::TextParam(&record, aetest::CodeOf(key)); }

class ApplicationScriptingProgram : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(program.WaitUntilServing()) << program.Output(); }
    void TearDown() override {
        program.Send('aevt', 'quit', "savo:enum('no  ')");
        EXPECT_EQ(program.WaitForExit(), 0) << program.Output();
    }
    QuilletProgram program;
};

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

}  // namespace
