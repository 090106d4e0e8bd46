// The dictionary compiler: what it writes, and the faults in a source that
// it refuses with the line they are on.

#include "TerminologyTestSupport.h"

#include <gtest/gtest.h>

using termtest::Compile;

namespace {

TEST(DictionaryCompiler, WritesTheClassicLayoutBigEndian) {
    std::string bytes = termtest::CompileOrFail(R"(
dictionary version 1.0 language 0 script 0
suite "Abc" 'abcd' level 1 version 2   # a comment
    description "Café"
end
)");
    // Header, then the suite: names without a pad between them, a pad to an
    // even offset, the ID, level and version, and four empty lists.
    const std::string expected = std::string("\x01\x00\x00\x00\x00\x00\x00\x01", 8) + "\x03" "Abc" "\x04" "Caf\x8E" +
                                 std::string(1, '\0') + "abcd" + std::string("\x00\x01\x00\x02", 4) +
                                 std::string(8, '\0');
    EXPECT_EQ(bytes, expected);
}

TEST(DictionaryCompiler, RefusesFaultySourcesNamingTheLine) {
    struct Case {
        const char* what;
        std::string source;
        const char* message;
    };
    const Case cases[] = {
        {"unknown statement", "suite \"S\" 'suit'\n  bogus\nend\n", ":2: error: unknown statement"},
        {"missing end", "suite \"S\" 'suit'\n  class \"c\" 'clss'\n", "missing \"end\""},
        {"short code", "suite \"S\" 'sui'\nend\n", ":1: error: the suite ID must be four characters"},
        {"unclosed text", "suite \"S 'suit'\nend\n", ":1: error: a text without its closing quote"},
        {"unknown flag", "suite \"S\" 'suit'\n class \"c\" 'clss'\n  property \"p\" 'prop' 'long' \"d\" writable\n end\nend\n",
         ":3: error: unknown flag"},
        {"reserved code", "suite \"S\" 'suit'\n class \"c\" 'clss'\n  property \"p\" 'c@#^' 'cobj'\n end\nend\n",
         ":3: error: this code is reserved"},
        {"no Mac OS Roman form", "suite \"S\xE2\x98\x83\" 'suit'\nend\n", ":1: error:"},
        {"text too long", "suite \"" + std::string(256, 'x') + "\" 'suit'\nend\n", "longer than 255 bytes"},
        {"statement outside a suite", "class \"c\" 'clss'\nend\n", ":1: error: expected \"suite\""},
    };
    for (const Case& c : cases) {
        termtest::CompileResult result = Compile(c.source);
        EXPECT_EQ(result.status, 1) << c.what;
        EXPECT_NE(result.errors.find(c.message), std::string::npos) << c.what << ": " << result.errors;
        EXPECT_TRUE(result.bytes.empty()) << c.what;
    }
}

TEST(DictionaryCompiler, WritesAPluralAsASecondClassRecord) {
    std::string bytes = termtest::CompileOrFail(R"(
suite "S" 'suit'
    class "thing" 'thng' plural "things"
    end
end
)");
    // The class count is 2, and the second record's one property is 'c@#!'
    // of type 'type' with the plural flag.
    EXPECT_NE(bytes.find(std::string("\x00\x02\x05thing", 8)), std::string::npos);
    EXPECT_NE(bytes.find(std::string("\x06things", 7)), std::string::npos);
    EXPECT_NE(bytes.find(std::string("c@#!type\x00\x00\x00\x01", 12)), std::string::npos);
}

}  // namespace
