// Descriptors read as the objects they name, through the real accessor.

#include "AppleEvents/AEBuild.h"
#include "scripting/AEValueAccess.h"

#include "ScriptingTestSupport.h"
#include "ServerTestObjects.h"
#include "TestObjectModel.h"

namespace {

using namespace scripting_test;

// The literals join into one nested specifier: document "Alpha" of the null container, then its
// paragraph 2. SetUp gives that document the paragraphs "one two" and "three four", so it names
// "three four". Being plain text, it can also be pasted into a larger AEBuild string.
#define PARAGRAPH_2_OF_ALPHA \
    "obj{want:type(cpar), from:obj{want:type(docu), from:'null'(), form:name, seld:" AE_TEXT("Alpha") "}, " \
    "form:indx, seld:2}"

class ValueAccessTest : public ::testing::Test {
protected:
    void SetUp() override {
        servertest::TestAccessor();
        app = test_om::TestApplication::New();
        app->AddDocument("Alpha", {"one two", "three four"});
        // The application is global to the accessor, so the value it replaces is kept and put back
        // in TearDown. Without that, later tests would resolve against this one.
        previous = AEValue::SetApplication(app);
    }
    void TearDown() override { AEValue::SetApplication(previous); }

    SmartPtr<test_om::TestApplication> app;
    SmartPtr<AEValue> previous;
};

TEST_F(ValueAccessTest, SpecifiersAreAskedForTheirDataAndPlainDataIsCoerced) {
    CAETempDesc specifier;
    ASSERT_EQ(AEBuildDesc(specifier.Ptr(), nullptr, PARAGRAPH_2_OF_ALPHA), noErr);
    CAETempDesc text;
    EXPECT_EQ(AEDescAs(specifier, typeUnicodeText, text), typeUnicodeText);
    EXPECT_EQ(test_om::TextOf(text), "three four");

    CAETempDesc asSpecifier;
    EXPECT_EQ(AEDescAs(specifier, typeObjectSpecifier, asSpecifier), typeObjectSpecifier) << "kept as it is";

    CAETempDesc number, asLong;
    ASSERT_EQ(AEBuildDesc(number.Ptr(), nullptr, AE_TEXT("42")), noErr);
    EXPECT_EQ(AEDescAs(number, typeSInt32, asLong), typeSInt32);
    EXPECT_EQ(asLong.GetSInt32(), 42);
    CAETempDesc word, kept;
    ASSERT_EQ(AEBuildDesc(word.Ptr(), nullptr, AE_TEXT("word")), noErr);
    // "word" is no number, so the answer is the type that was really delivered, not the one asked
    // for. Callers must compare it with their request.
    EXPECT_EQ(AEDescAs(word, typeSInt32, kept), typeChar) << "a failed coercion leaves the copy";
}

TEST_F(ValueAccessTest, ParametersAndMissingObjects) {
    CAETempDesc record;
    ASSERT_EQ(AEBuildDesc(record.Ptr(), nullptr, "{kobj:" PARAGRAPH_2_OF_ALPHA "}"), noErr);
    CAETempDesc out;
    // A parameter that is absent gives type 0 and raises nothing.
    EXPECT_EQ(AEGetParamAs(record, FourCharCodeFromText("none"), typeUnicodeText, out), DescType(0));
    EXPECT_EQ(AEGetParamAs(record, FourCharCodeFromText("kobj"), typeUnicodeText, out), typeUnicodeText);
    EXPECT_TRUE(AEGetParamAsValue(record, FourCharCodeFromText("kobj"), 0));

    CAETempDesc missing;
    ASSERT_EQ(AEBuildDesc(missing.Ptr(), nullptr,
                          "obj{want:type(docu), from:'null'(), form:name, seld:" AE_TEXT("Nowhere") "}"),
              noErr);
    // The same unresolvable specifier raises with no flags, but gives a null value under
    // kAEFlagQuiet.
    EXPECT_EQ(RaisedStatus([&] { AEResolveToValue(missing, 0); }), errAENoSuchObject);
    EXPECT_FALSE(AEResolveToValue(missing, kAEFlagQuiet));
}

}  // namespace
