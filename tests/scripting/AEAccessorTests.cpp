// The object accessor: specifiers resolved into tokens, tokens checked
// against the token table, duplicates, file specifiers, the main-thread rule,
// errors carried out of the callbacks and the object-access log.

#include "scripting/AEAccessor.h"

#include "ServerTestObjects.h"

#include <thread>

using namespace servertest;
using scripting_test::Code;

namespace {

// Taking an array of five chars admits only a four-character literal with its terminator, so a
// code of the wrong length does not compile.
constexpr DescType C(const char (&text)[5]) { return FourCharCodeFromText(text); }
constexpr DescType typeObjectToken = FourCharCodeFromText("objR");
constexpr DescType typeMarkToken = FourCharCodeFromText("objM");

// The data of an object or mark token as the tests read and forge it: four 32-bit fields, 16
// bytes, in this order. DataOf checks that size, so a change to the token layout shows up there
// first.
struct TokenData {
    UInt32 signature;
    UInt32 accessor;
    UInt32 slot;
    UInt32 generation;
};

// Answers "-" for null as well as for a value that is no TestObject, since the cast gives null in
// both cases.
std::string NameOf(AEValue* value) {
    auto* object = dynamic_cast<TestObject*>(value);
    return object ? object->name : std::string("-");
}

// Keeps two failures apart: "(no accessor)" when the descriptor belongs to no accessor, "-" when
// the accessor knows it but yields no test object. The lookup is quiet, so an unresolvable token
// gives "-" instead of raising.
std::string NameOfToken(const AEDesc& token) {
    AEAccessor* accessor = AEAccessor::ForToken(&token);
    return accessor ? NameOf(accessor->ValueFromToken(&token, true)) : std::string("(no accessor)");
}

// The size check does not stop the caller. With a shorter token the fields that were not filled
// stay zero, because data is cleared first.
TokenData DataOf(const AEDesc& token) {
    TokenData data{};
    EXPECT_EQ(Size(sizeof data), AEGetDescDataSize(&token));
    AEGetDescData(&token, &data, sizeof data);
    return data;
}

// The old content is disposed first because AECreateDesc overwrites the descriptor without
// releasing what it held. The result goes through a parameter since ASSERT_EQ can be used only in
// a function returning void.
void MakeTokenDesc(CAEDesc& out, DescType type, const TokenData& data) {
    out.Dispose();
    ASSERT_EQ(noErr, AECreateDesc(type, &data, sizeof data, out.Ptr()));
}

class AccessorTest : public ServerTest {
protected:
    // A failed assertion leaves only this helper, not the test that called it; the test then goes
    // on with a token that was not resolved.
    void Resolve(const char* name, CAEDesc& token) {
        CAETempDesc specifier;
        NamedSpecifier(specifier, name);
        ASSERT_TRUE(AEResolveObjectSpecifier(specifier, token));
    }
};

// Resolves "c" inside "a", two levels deep, so that the container is an element and not the
// application. The token must answer its value, its container and its class without the specifier
// being looked at again.
TEST_F(AccessorTest, SpecifierResolvesToATokenOfTheElement) {
    app->children[0]->Add("c");
    CAETempDesc inner, outer, token;
    NamedSpecifier(inner, "a");
    BuildDesc(outer, "obj{want:type(TObj),from:@,form:name,seld:" AE_TEXT("c") "}", inner.Ptr());
    ASSERT_TRUE(AEResolveObjectSpecifier(outer, token));
    EXPECT_EQ(Code(typeObjectToken), Code(token.GetType()));
    EXPECT_EQ(C("AccS"), DataOf(token).signature);
    AEAccessor* accessor = AEAccessor::ForToken(token.Ptr());
    ASSERT_NE(nullptr, accessor);
    EXPECT_EQ("c", NameOf(accessor->ValueFromToken(token.Ptr(), false)));
    EXPECT_EQ("a", NameOf(accessor->ContainerFromToken(token.Ptr(), false)));
    EXPECT_EQ(Code(kTestObjectClass), Code(accessor->GetTokenClass(token.Ptr())));
    EXPECT_TRUE(accessor->IsKnownToken(token.Ptr()));
}

// A null descriptor stands for the application and is accepted as it is, with its type still
// typeNull. An integer is neither a specifier nor a token, so the answer is false and nothing is
// raised.
TEST_F(AccessorTest, ObjectFormsOtherThanSpecifiersAreCopied) {
    CAETempDesc application, notObject, token;
    EXPECT_TRUE(AEResolveObjectSpecifier(application, token));
    EXPECT_EQ(typeNull, token.GetType());
    EXPECT_EQ("app", NameOfToken(token));
    notObject.SetSInt32(3);
    EXPECT_FALSE(AEResolveObjectSpecifier(notObject, token));
}

// The element "fail" raises 12001 while the specifier is being resolved. Both the number and the
// text have to reach the caller, and the token must stay null.
TEST_F(AccessorTest, ErrorsRaisedInsideTheAccessorAreCarriedOut) {
    CAETempDesc specifier, token;
    NamedSpecifier(specifier, "fail");
    auto raised = scripting_test::Raised([&] { AEResolveObjectSpecifier(specifier, token); });
    ASSERT_TRUE(raised);
    EXPECT_EQ(12001, raised->GetError());
    EXPECT_EQ("the element refuses", scripting_test::Utf8(raised->CopyErrorString()));
    EXPECT_TRUE(token.IsNull());
}

TEST_F(AccessorTest, ResolvingSpecifierIsTheOutermostOne) {
    CAETempDesc seen;
    bool had = false;
    // The hook runs in the middle of the resolution, the only time at which the specifier can be
    // asked for. Once the call has returned, the same question is answered with false.
    app->onResolveKey = [&] { had = AEGetResolvingSpecifier(seen); };
    CAETempDesc specifier, token;
    NamedSpecifier(specifier, "b");
    ASSERT_TRUE(AEResolveObjectSpecifier(specifier, token));
    EXPECT_TRUE(had);
    EXPECT_EQ(scripting_test::Print(specifier), scripting_test::Print(seen));
    CAETempDesc afterwards;
    EXPECT_FALSE(AEGetResolvingSpecifier(afterwards));
}

// Resolving into a state keeps the container and the element side by side and makes no token.
TEST_F(AccessorTest, SpecifierIntoState) {
    CAETempDesc specifier;
    NamedSpecifier(specifier, "b");
    AEResolveState state;
    ASSERT_TRUE(AEResolveSpecifierIntoState(specifier, state));
    EXPECT_EQ("app", NameOf(state.container));
    EXPECT_EQ("b", NameOf(state.resolved));
    EXPECT_EQ(kAEValueStatusDeliver, state.status);

    // A null specifier leaves the application as the container with nothing resolved in it. The
    // key form is then formSelf and the status still asks for the key to be resolved, unlike the
    // Deliver status of a found element.
    AEResolveState top;
    ASSERT_TRUE(AEResolveSpecifierIntoState(CAETempDesc(), top));
    EXPECT_EQ("app", NameOf(top.container));
    EXPECT_EQ("-", NameOf(top.resolved));
    EXPECT_EQ(Code(formSelf), Code(top.key.keyForm));
    EXPECT_EQ(kAEValueStatusResolveKey, top.status);
}

// When every accessor declines, the object is not there: -1728 naming the specifier, not "unhandled".
TEST_F(AccessorTest, SpecifierThatNamesNothingIsNotFound) {
    CAETempDesc specifier, token;
    NamedSpecifier(specifier, "zzz");
    auto raised = scripting_test::Raised([&] { AEResolveObjectSpecifier(specifier, token); });
    ASSERT_TRUE(raised);
    EXPECT_EQ(-1728, raised->GetError());
    // The error record carries the specifier that failed. It is compared in printed form, because
    // two descriptors with equal content are still separate objects.
    CAETempDesc offending;
    AEGetParamDesc(&raised->GetErrorRecord(), kAEErrorOffendingObject, typeWildCard, offending.Ptr());
    EXPECT_EQ(scripting_test::Print(specifier), scripting_test::Print(offending));
}

// Descriptors that look like tokens but name no live slot of this accessor are refused.
TEST_F(AccessorTest, ForgedTokensAreRefused) {
    // One live token for "b" supplies good values, and the cases below bend them. It stays alive
    // through the loop so that each round can check that it still resolves.
    CAETempDesc real;
    Resolve("b", real);
    const TokenData good = DataOf(real);
    struct Case {
        const char* label;
        DescType type;
        TokenData data;
    };
    // The object token cases change one field each, so a refusal can be traced to that field. For
    // example, a slot raised by 100000 keeps the right signature, accessor and generation. The
    // last case leaves the data intact and changes only the descriptor type.
    const Case cases[] = {
        {"slot out of range", typeObjectToken, {good.signature, good.accessor, good.slot + 100000, good.generation}},
        {"stale generation", typeObjectToken, {good.signature, good.accessor, good.slot, good.generation + 1}},
        {"unknown accessor", typeObjectToken, {good.signature, 999, good.slot, good.generation}},
        {"no signature", typeObjectToken, {C("XXXX"), good.accessor, good.slot, good.generation}},
        {"mark type, stale", typeMarkToken, {good.signature, good.accessor, good.slot, good.generation + 7}},
        {"other type with a live handle", typeChar, good},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CAETempDesc forged;
        MakeTokenDesc(forged, c.type, c.data);
        // Refusal shows in two ways: no accessor claims the descriptor, and a quiet lookup gives
        // null without raising.
        EXPECT_EQ(nullptr, AEAccessor::ForToken(forged.Ptr()));
        EXPECT_EQ(nullptr, TestAccessor().ValueFromToken(forged.Ptr(), true).Get());
        // The character descriptor is left out here, since it does not have a token type. Only for
        // the two token types does the loud lookup have to raise -1728.
        if (c.type == typeObjectToken || c.type == typeMarkToken) {
            EXPECT_EQ(-1728, RaisedAny([&] { TestAccessor().ValueFromToken(forged.Ptr(), false); }));
            EXPECT_FALSE(TestAccessor().IsKnownToken(forged.Ptr()));
        }
        forged.Dispose();  // goes nowhere near the real token's slot
        EXPECT_EQ("b", NameOfToken(real));
    }
    // Eight bytes hold just the first two fields of the sixteen. The type and the signature are
    // right, yet the descriptor must be refused for its length.
    CAETempDesc shortToken;
    ASSERT_EQ(noErr, AECreateDesc(typeObjectToken, &good, 8, shortToken.Ptr()));
    EXPECT_EQ(nullptr, AEAccessor::ForToken(shortToken.Ptr()));
}

// Retain counts are compared with each other and not with fixed numbers, so the test does not
// depend on how many references the fixture or a token holds.
TEST_F(AccessorTest, DuplicateHasItsOwnReferences) {
    TestObject* b = app->children[1].Get();
    const SInt32 baseline = b->GetRetainCount();
    CAETempDesc token;
    Resolve("b", token);
    const SInt32 withOne = b->GetRetainCount();
    EXPECT_GT(withOne, baseline);
    {
        CAETempDesc copy;
        CAEDesc::DuplicateDesc(token, copy);
        EXPECT_EQ(Code(typeObjectToken), Code(copy.GetType()));
        // A copy takes a slot of its own. If both shared one, disposing the copy at the end of
        // this block would take the object away from the first token.
        EXPECT_NE(DataOf(token).slot, DataOf(copy).slot);
        EXPECT_GT(b->GetRetainCount(), withOne);
        EXPECT_EQ("b", NameOfToken(copy));
    }
    // Leaving the block disposed the copy, and exactly the references it had added are gone. After
    // the last token is disposed the count is back at the baseline.
    EXPECT_EQ(withOne, b->GetRetainCount());
    EXPECT_EQ("b", NameOfToken(token));
    token.Dispose();
    EXPECT_EQ(baseline, b->GetRetainCount());
}

TEST_F(AccessorTest, DuplicatingAMarkTokenGivesAnObjectToken) {
    CAETempDesc token;
    Resolve("a", token);
    CAETempDesc mark;
    // There is no call here that makes a mark, so the test writes the data of a live object token
    // under the mark type. Both descriptors then name the same slot.
    MakeTokenDesc(mark, typeMarkToken, DataOf(token));
    AEDisposeDesc(token.Ptr());  // the descriptor only: the mark stands for the slot from now on
    CAETempDesc copy;
    CAEDesc::DuplicateDesc(mark, copy);
    EXPECT_EQ(Code(typeObjectToken), Code(copy.GetType()));
    // Disposing the copy must not touch the slot behind the mark, which still has to resolve to
    // "a" afterwards.
    copy.Dispose();
    EXPECT_EQ("a", NameOfToken(mark));
    EXPECT_TRUE(TestAccessor().IsMarkToken(mark.Ptr()));
}

// Three steps show who keeps the object alive: the token is made, the application drops its child,
// then the token is disposed. The flag is set only by the last one.
TEST_F(AccessorTest, DisposedObjectIsReleased) {
    bool destroyed = false;
    TestObject* child = app->Add("short-lived");
    child->destroyed = &destroyed;
    CAETempDesc token;
    Resolve("short-lived", token);
    // The new child was added last, so pop_back removes it and leaves "a" and "b" in place.
    app->children.pop_back();
    EXPECT_FALSE(destroyed);  // the token keeps it
    token.Dispose();
    EXPECT_TRUE(destroyed);
}

// The list holds a good token and a specifier that names nothing. Asked quietly, the accessor
// answers a list of the one value it found; asked loudly, the missing item makes the whole lookup
// raise.
TEST_F(AccessorTest, ListTokenQuietSkipsWhatDoesNotResolve) {
    CAETempDesc token, missing, list;
    Resolve("a", token);
    NamedSpecifier(missing, "zzz");
    BuildDesc(list, "[@,@]", token.Ptr(), missing.Ptr());
    SmartPtr<AEValue> targets = TestAccessor().ValueFromToken(list.Ptr(), true);
    ASSERT_TRUE(targets);
    EXPECT_EQ(1, targets->CountItems());
    EXPECT_EQ(errAEEventNotHandled, RaisedAny([&] { TestAccessor().ValueFromToken(list.Ptr(), false); }));
}

// The first operand answers when it can; otherwise the second, told that it is on the right.
TEST_F(AccessorTest, CompareAsksTheOtherSideWithTheRelationUnchanged) {
    struct Seen {
        DescType op = 0;
        bool swapped = false;
        bool withValue = false;
    };
    Seen seenA, seenB;
    // Builds a comparison hook that notes how it was called and then either answers or declines.
    // The record is captured by reference and has to outlive the hook, while the two flags are
    // copied. The result is left alone when the hook declines.
    auto hook = [](Seen& seen, bool handles, bool answer) {
        return [&seen, handles, answer](bool* result, DescType op, bool swapped, bool withValue) {
            seen = {op, swapped, withValue};
            if (handles)
                *result = answer;
            return handles;
        };
    };
    CAETempDesc a, b, text;
    Resolve("a", a);
    Resolve("b", b);
    text.SetCFString(CFSTR("m"));
    const DescType lessThan = FourCharCodeFromText("<   ");

    // "a" declines and "b" answers, so both are asked. "b" is told that it is on the right, and
    // the operator stays "less than": it is not turned into "greater than" for it.
    app->children[0]->onCompare = hook(seenA, false, false);
    app->children[1]->onCompare = hook(seenB, true, true);
    Boolean result = false;
    EXPECT_TRUE(TestAccessor().Compare(lessThan, a.Ptr(), b.Ptr(), &result));
    EXPECT_TRUE(result);
    EXPECT_FALSE(seenA.swapped);
    EXPECT_TRUE(seenA.withValue);
    EXPECT_TRUE(seenB.swapped);
    EXPECT_EQ(lessThan, seenB.op);

    // The left side is now plain text, which has no object to ask, so the question goes directly
    // to "b". It sees no value for the other side, because text does not resolve to one.
    seenB = {};
    result = true;
    EXPECT_TRUE(TestAccessor().Compare(lessThan, text.Ptr(), b.Ptr(), &result) && result);
    EXPECT_TRUE(seenB.swapped);
    EXPECT_FALSE(seenB.withValue);

    // Now the only object asked declines and the text cannot answer, so the comparison as a whole
    // is reported as not handled.
    app->children[1]->onCompare = hook(seenB, false, false);
    EXPECT_FALSE(TestAccessor().Compare(lessThan, a.Ptr(), text.Ptr(), &result));
}

TEST_F(AccessorTest, DeeplyNestedListsAreBounded) {
    CAETempDesc list, token;
    Resolve("a", token);
    // Starts from a copy, so the token keeps its own reference while the list is wrapped again and
    // again.
    CAEDesc::AssignCopy(token, list);
    // Each round puts the current list into a new one of a single item, and Adopt hands that over
    // to list. After 200 rounds the token lies 200 lists deep.
    for (int depth = 0; depth < 200; ++depth) {
        CAETempDesc outer;
        BuildDesc(outer, "[@]", list.Ptr());
        list.Adopt(outer);
    }
    // The loud lookup has to give up with an error at that depth. The quiet one must come back
    // without raising, whatever it found.
    EXPECT_NE(noErr, RaisedAny([&] { TestAccessor().ValueFromToken(list.Ptr(), false); }));
    EXPECT_EQ(noErr, RaisedAny([&] { TestAccessor().ValueFromToken(list.Ptr(), true); }));
}

TEST_F(AccessorTest, CountsTheElementsOfTheContainer) {
    CAETempDesc application;
    // The null descriptor stands for the application, whose test elements at this point are "a"
    // and "b".
    EXPECT_EQ(2, TestAccessor().Count(kTestObjectClass, cApplicationClass, application.Ptr()));
}

// File specifiers become file URLs without the library: also off the main thread.
TEST_F(AccessorTest, FileSpecifierAnswersFileURLOffTheMainThread) {
    CAETempDesc specifier;
    BuildDesc(specifier, "obj{want:type(file),from:null(),form:name,seld:" AE_TEXT("/tmp/some/file.txt") "}");
    std::string url;
    DescType type = 0;
    OSStatus err = noErr;
    // An exception that leaves a thread function ends the process, so the worker catches it and
    // passes the code on in err. The main thread reads the three results only after join, which
    // makes them visible without a lock.
    std::thread worker([&] {
        NSAutoreleasePool pool;
        try {
            CAETempDesc token;
            if (AEResolveObjectSpecifier(specifier, token)) {
                type = token.GetType();
                // The URL data carries its length in the descriptor, so the string is sized from
                // that before the bytes are copied into it.
                url.resize(size_t(AEGetDescDataSize(token.Ptr())));
                AEGetDescData(token.Ptr(), url.data(), Size(url.size()));
            }
        } catch (const Exception& e) {
            err = e.GetError();
        }
    });
    worker.join();
    EXPECT_EQ(noErr, err);
    EXPECT_EQ(Code(typeFileURL), Code(type));
    EXPECT_EQ("file:///tmp/some/file.txt", url);
}

// The counterpart of the file specifier test: an ordinary element needs the object model, so off
// the main thread the same call fails with kNotOnMainThreadErr.
TEST_F(AccessorTest, ResolvingOffTheMainThreadIsRefused) {
    CAETempDesc specifier;
    NamedSpecifier(specifier, "b");
    OSStatus err = noErr;
    std::thread worker([&] {
        NSAutoreleasePool pool;
        CAETempDesc token;
        err = RaisedAny([&] { AEResolveObjectSpecifier(specifier, token); });
    });
    worker.join();
    EXPECT_EQ(kNotOnMainThreadErr, err);
}

TEST_F(AccessorTest, ObjectAccessLogLines) {
    const bool previous = AEAccessor::SetDebugLogging(true);
    std::string log;
    {
        // The capture covers one specifier that resolves, one that names nothing and one whose
        // element raises. The last two go through RaisedAny, which keeps their errors from ending
        // the test before the log is read.
        StCaptureLog capture;
        CAETempDesc found, missing, failing, token;
        NamedSpecifier(found, "b");
        NamedSpecifier(missing, "zzz");
        NamedSpecifier(failing, "fail");
        AEResolveObjectSpecifier(found, token);
        RaisedAny([&] { AEResolveObjectSpecifier(missing, token); });
        RaisedAny([&] { AEResolveObjectSpecifier(failing, token); });
        log = capture.Text();
    }
    // Logging is a setting of the accessor class and outlives the test, so the earlier state is
    // put back.
    AEAccessor::SetDebugLogging(previous);
    // Looks for fragments only, without regard to their order or to what stands between them.
    for (const char* line : {"Accessing: 'TObj' from 'null'", "     form: 'name' seld: ", "    token: ",
                             "   result: ", "delegated...", "    error: 12001"})
        EXPECT_NE(std::string::npos, log.find(line)) << line << "\n" << log;
}

}  // namespace
