// Decoding create-element events: class, insertion place, data, properties.

#include "scripting/AECreateInfo.h"

#include "AppleEvents/AEBuild.h"
#include "scripting/AEObjectModelCodes.h"

#include "ScriptingTestSupport.h"

#include <string>

using namespace scripting_test;

namespace {

// String literals in AEBuild syntax, to be joined with the neighbouring text by the compiler.
// WORD2 contains DOC1 as its container, so a test can expect exactly DOC1 when WORD2 is split.
#define DOC1 "obj{want:type(docu), form:indx, seld:1, from:null()}"
#define WORD2 "obj{want:type(cwor), form:indx, seld:2, from:" DOC1 "}"

// Builds a create-element event from AEBuild parameters and disposes it at the end of the scope.
// The constructor can only use EXPECT, because ASSERT returns from the function, which a
// constructor does not allow.
struct StEvent {
    AppleEvent event{typeNull, nullptr};
    explicit StEvent(const char* params) {
        AEBuildError error{};
        const OSStatus err = AEBuildAppleEvent(kAECoreSuite, kAECreateElement, typeNull, nullptr, 0,
                                               kAutoGenerateReturnID, kAnyTransactionID, &event, &error, params);
        EXPECT_EQ(err, noErr) << params;
    }
    ~StEvent() { AEDisposeDesc(&event); }
};

// Sends the expected text through the builder and the printer, so it is compared in the same form
// as the actual descriptor and spacing in the text does not matter.
std::string Printed(const char* text) {
    AEDesc desc{typeNull, nullptr};
    AEBuildError error{};
    EXPECT_EQ(AEBuildDesc(&desc, &error, text), noErr) << text;
    std::string printed = Print(desc);
    AEDisposeDesc(&desc);
    return printed;
}

TEST(AECreateInfoTest, InsertionPlacesSplitIntoContainerPositionAndReference) {
    struct Case {
        const char* params;
        DescType position;
        const char* container;  // AEBuild text, or null for 'null'
        const char* reference;
    };
    // End, beginning and a bare object put the new element inside the object named, so there is no
    // reference. Before, after and replace name a neighbour: the container is then taken from the
    // neighbour's own specifier. For WORD2 that is DOC1, and for DOC1 it is the application,
    // null().
    const Case cases[] = {
        {"kocl:type(cwor)", 0, nullptr, nullptr},
        {"kocl:type(cwor), insh:insl{kobj:" DOC1 ", kpos:end }", kAEEnd, DOC1, nullptr},
        {"kocl:type(cwor), insh:insl{kobj:" DOC1 ", kpos:bgng}", kAEBeginning, DOC1, nullptr},
        {"kocl:type(cwor), insh:" DOC1, kAEInside, DOC1, nullptr},
        {"kocl:type(cwor), insh:insl{kobj:" WORD2 ", kpos:befo}", kAEBefore, DOC1, WORD2},
        {"kocl:type(cwor), insh:insl{kobj:" WORD2 ", kpos:rplc}", kAEReplace, DOC1, WORD2},
        {"kocl:type(docu), insh:insl{kobj:" DOC1 ", kpos:afte}", kAEAfter, "null()", DOC1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        StEvent event(c.params);
        AECreateInfo info(event.event);
        EXPECT_EQ(Code(info.position), Code(c.position));
        EXPECT_EQ(Print(info.container), c.container ? Printed(c.container) : Printed("null()"));
        EXPECT_EQ(Print(info.referenceObject), c.reference ? Printed(c.reference) : Printed("null()"));
    }
}

TEST(AECreateInfoTest, ClassDataAndPropertiesAreRead) {
    StEvent full("kocl:type(docu), data:" AE_TEXT("hello") ", prdt:{pnam:" AE_TEXT("A") "}");
    AECreateInfo info(full.event);
    EXPECT_EQ(Code(info.classToCreate), "docu");
    EXPECT_EQ(Print(info.data), Printed(AE_TEXT("hello")));
    EXPECT_EQ(Print(info.properties), Printed("{pnam:" AE_TEXT("A") "}"));

    // With only the class given, the data stays null but the properties are an empty record and
    // not null, so they can be counted and read without a special case.
    StEvent bare("kocl:type(docu)");
    AECreateInfo defaults(bare.event);
    EXPECT_EQ(Code(defaults.data.descriptorType), Code(typeNull));
    EXPECT_EQ(Code(defaults.properties.descriptorType), Code(typeAERecord));
    long count = -1;
    EXPECT_EQ(AECountItems(&defaults.properties, &count), noErr);
    EXPECT_EQ(count, 0);
}

// The class is required. Leaving it out and giving it as text are told apart by their errors: not
// found for the first, a failed coercion for the second.
TEST(AECreateInfoTest, MissingOrMistypedClassIsRaised) {
    StEvent missing("data:" AE_TEXT("x"));
    EXPECT_EQ(RaisedStatus([&] { AECreateInfo info(missing.event); }), errAEDescNotFound);
    StEvent mistyped("kocl:" AE_TEXT("not a class name"));
    EXPECT_EQ(RaisedStatus([&] { AECreateInfo info(mistyped.event); }), errAECoercionFail);
}

}  // namespace
