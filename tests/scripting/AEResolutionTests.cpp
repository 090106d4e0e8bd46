// Resolution of object specifiers against the test object model: key forms,
// rewrites of keys the containers do not know, properties, specifiers made by
// objects themselves, and the bounds of the loops.

#include "AppleEvents/AESend.h"
#include "scripting/AEObjectModelCodes.h"
#include "scripting/AEObjectSpecifierLevel.h"
#include "scripting/AEResolveState.h"
#include "scripting/CAEObjectSpecifier.h"

#include "ScriptingTestSupport.h"
#include "TestObjectModel.h"

#include <new>
#include <set>
#include <string>

namespace {

using namespace scripting_test;
using namespace test_om;

// The number is stringized, so DOC(-1) gives seld:-1. The result is one string literal that can
// stand as the container inside a longer specifier, and its own container 'null'() is where
// ResolveSpecifier stops recursing.
#define DOC(n) "obj{want:type(docu), from:'null'(), form:indx, seld:" #n "}"
// Unlike n, doc is pasted in unchanged and has to be a string literal itself. PARA(3, DOC(1))
// therefore becomes a single literal: paragraph 3 of document 1.
#define PARA(n, doc) "obj{want:type(cpar), from:" doc ", form:indx, seld:" #n "}"

// "docu:Alpha", "cpar:four five", "cwor:three", lists as [a,b], property references as prop.
std::string Describe(AEValue* value) {
    // A null value gets a text of its own, so a table can expect "(none)" for a key that found
    // nothing. An empty list reads "[]" and stays distinguishable from it.
    if (!value)
        return "(none)";
    if (auto* object = dynamic_cast<TestObject*>(value)) {
        std::string label = Code(object->GetClass()) + ":";
        // A document is told by its name, while the other objects are told by their text:
        // "docu:Alpha" but "cwor:three".
        return label + (object->GetClass() == cTestDocument ? object->Name() : object->Text());
    }
    if (auto* list = dynamic_cast<TestElementList*>(value)) {
        std::string text = "[";
        // The text holds only "[" before the first item, so size() > 1 puts the comma before the
        // second and later items. The recursion lets an item be an object, a list or data.
        for (const SmartPtr<AEValue>& item : list->Items())
            text += (text.size() > 1 ? "," : "") + Describe(item.Get());
        return text + "]";
    }
    // What is neither an object nor a list is asked for its data as Unicode text, so a numeric
    // property can be compared as text too: the length 9 reads "data:9". The quiet flags go with
    // the request because a value without such data is an expected case, described as "(other)".
    CAETempDesc data;
    if (value->GetData(data, typeUnicodeText, kAEFlagQuiet | kAEFlagCoercionQuiet, nullptr))
        return "data:" + test_om::TextOf(data);
    return "(other)";
}

// The fixture that the expected values are counted from. Alpha has four paragraphs of 3, 2, 4 and
// 1 words, Beta has one paragraph of five words, and Gamma has no paragraphs and stands for the
// empty container. Changing a text or the order of the documents changes the results in the tables
// below.
class ResolutionTest : public ::testing::Test {
protected:
    void SetUp() override {
        app = TestApplication::New();
        alpha = app->AddDocument("Alpha", {"one two three", "four five", "six seven eight nine", "ten"});
        beta = app->AddDocument("Beta", {"a b c d e"});
        gamma = app->AddDocument("Gamma", {});
    }
    // The application is a static setting of AEValue, not a member of the fixture. It is cleared
    // so that the next test does not start with the application of this one.
    void TearDown() override { AEValue::SetApplication(nullptr); }

    // Resolves a specifier level by level from the application, as the
    // object support library does through the accessors.
    SmartPtr<AEValue> ResolveSpecifier(const AEDesc& specifier, AEFlags flags = 0) {
        // End of the recursion: the outermost container of a specifier is the null descriptor, and
        // it stands for the application.
        if (specifier.descriptorType == typeNull)
            return app.Get();
        CAEObjectSpecifier record(specifier);
        CAETempDesc from;
        // The wild card takes the container as it is, since it may be another specifier or the
        // null descriptor.
        record.GetParamDesc(keyAEContainer, from, typeWildCard, 0);
        // The container is resolved before the key, so the work runs from the outside in. Word 3
        // of paragraph 3 of document 1 goes from the application to Alpha, then to "six seven
        // eight nine", then to "eight".
        SmartPtr<AEValue> container = ResolveSpecifier(from, flags);
        // A container that was not found ends the whole specifier with nothing; there is no object
        // left to ask for the inner key.
        if (!container)
            return nullptr;
        AEObjectSpec key(DescType(0), 0, -1);
        key.SetFromSpecifier(specifier);
        // Set after SetFromSpecifier, so the context is the class of the container actually found,
        // whatever the specifier left in the key.
        key.context = intptr_t(container->GetClass());
        return container->ResolveKey(key, flags);
    }

    // Runs a textual specifier through building, resolving and describing. The smart pointer
    // returned by ResolveSpecifier lives until the end of the full expression, so the plain
    // pointer from Get() stays valid while Describe reads it.
    std::string Resolved(const char* format) {
        CAETempDesc specifier;
        Build(specifier, format);
        return Describe(ResolveSpecifier(specifier).Get());
    }

    // Only the application is held by a smart pointer. The three document pointers are plain and
    // keep nothing alive, so they are to be used only while app is set.
    SmartPtr<TestApplication> app;
    TestDocument* alpha = nullptr;
    TestDocument* beta = nullptr;
    TestDocument* gamma = nullptr;
};

// One row of a specifier table. The specifier is a literal joined at compile time from the macros
// above, and what is printed when the row fails, since the rows share one assertion.
struct SpecifierCase {
    const char* what;
    const char* specifier;
    const char* expected;
};

TEST_F(ResolutionTest, NestedSpecifiersResolveThroughEveryKeyForm) {
    // Some rows depend on counting. Word 5 of Alpha is "five" because the first paragraph supplies
    // three words and the count goes on into the second. The middle of four paragraphs is the
    // second, and the middle of five words is the third. Of the words beginning with "t", "two"
    // and "ten" have three letters and fail the length test, which leaves "three".
    const SpecifierCase cases[] = {
        {"index", DOC(1), "docu:Alpha"},
        {"negative index", DOC(-1), "docu:Gamma"},
        {"nested index", "obj{want:type(cwor), from:" PARA(3, DOC(1)) ", form:indx, seld:3}", "cwor:eight"},
        {"negative nested index", "obj{want:type(cwor), from:" PARA(1, DOC(1)) ", form:indx, seld:-1}",
         "cwor:three"},
        {"words of a document across paragraphs", "obj{want:type(cwor), from:" DOC(1) ", form:indx, seld:5}",
         "cwor:five"},
        {"first as ordinal", "obj{want:type(docu), from:'null'(), form:indx, seld:abso('firs')}", "docu:Alpha"},
        {"last as ordinal", "obj{want:type(cpar), from:" DOC(1) ", form:indx, seld:abso('last')}", "cpar:ten"},
        {"middle of four", "obj{want:type(cpar), from:" DOC(1) ", form:indx, seld:abso('midd')}",
         "cpar:four five"},
        {"middle of five", "obj{want:type(cwor), from:" PARA(1, DOC(2)) ", form:indx, seld:abso('midd')}",
         "cwor:c"},
        {"first as form", "obj{want:type(cpar), from:" DOC(1) ", form:firs, seld:'null'()}", "cpar:one two three"},
        {"last as form", "obj{want:type(cpar), from:" DOC(1) ", form:last, seld:'null'()}", "cpar:ten"},
        {"middle as form (rewritten)", "obj{want:type(cwor), from:" PARA(1, DOC(2)) ", form:midd, seld:'null'()}",
         "cwor:c"},
        {"text as index", "obj{want:type(cpar), from:" DOC(1) ", form:indx, seld:" AE_TEXT("3") "}",
         "cpar:six seven eight nine"},
        {"name", "obj{want:type(docu), from:'null'(), form:name, seld:" AE_TEXT("Beta") "}", "docu:Beta"},
        {"name in another case", "obj{want:type(docu), from:'null'(), form:name, seld:" AE_TEXT("gAMMA") "}", "docu:Gamma"},
        {"every element", "obj{want:type(cwor), from:" PARA(1, DOC(1)) ", form:indx, seld:abso('all ')}",
         "[cwor:one,cwor:two,cwor:three]"},
        {"range", "obj{want:type(cpar), from:" DOC(1) ", form:rang, seld:rang{"
                  "star:obj{want:type(cpar), from:'ccnt'(), form:indx, seld:2},"
                  "stop:obj{want:type(cpar), from:'ccnt'(), form:indx, seld:3}}}",
         "[cpar:four five,cpar:six seven eight nine]"},
        {"relative after", "obj{want:type(cpar), from:" PARA(1, DOC(1)) ", form:rele, seld:next}",
         "cpar:four five"},
        {"relative before", "obj{want:type(cpar), from:" PARA(4, DOC(1)) ", form:rele, seld:prev}",
         "cpar:six seven eight nine"},
        {"whose test", "obj{want:type(cpar), from:" DOC(1) ", form:test, seld:cmpd{relo:cont, "
                       "obj1:obj{want:type(prop), from:exmn(), form:prop, seld:type(pcnt)}, obj2:" AE_TEXT("o") "}}",
         "[cpar:one two three,cpar:four five]"},
        {"whose test with logical terms", "obj{want:type(cwor), from:" DOC(1) ", form:test, seld:logi{logc:'AND ', "
                                          "term:[cmpd{relo:bgwt, obj1:exmn(), obj2:" AE_TEXT("t") "},"
                                          "cmpd{relo:'>   ', obj1:obj{want:type(prop), from:exmn(), form:prop, "
                                          "seld:type(leng)}, obj2:3}]}}",
         "[cwor:three]"},
        {"old whose key becomes a test",
         "obj{want:type(cpar), from:" DOC(1) ", form:whos, seld:whos{kidx:abso('all '), ktst:cmpd{relo:'=   ', "
         "obj1:obj{want:type(prop), from:exmn(), form:prop, seld:type(pcnt)}, obj2:" AE_TEXT("ten") "}}}",
         "[cpar:ten]"},
        {"property", "obj{want:type(prop), from:" DOC(2) ", form:prop, seld:type(pnam)}", "data:Beta"},
        {"property of a nested object", "obj{want:type(prop), from:" PARA(2, DOC(1)) ", form:prop, seld:type(leng)}",
         "data:9"},
    };
    for (const SpecifierCase& c : cases)
        EXPECT_EQ(c.expected, Resolved(c.specifier)) << c.what;
}

// A missing object is an ordinary result here, not an error: ResolveSpecifier has to return null,
// and an exception would fail the test.
TEST_F(ResolutionTest, KeysThatNameNothingResolveToNothingWithoutRaising) {
    // With three documents the usable indexes are 1 to 3 and -1 to -3, so 0, 4 and -4 are the
    // nearest values outside on each side. Gamma supplies the empty container for the ordinals
    // that have to choose one element.
    const SpecifierCase cases[] = {
        {"index 0", DOC(0), "(none)"},
        {"index past the end", DOC(4), "(none)"},
        {"negative index past the start", DOC(-4), "(none)"},
        {"middle of no elements", "obj{want:type(cpar), from:" DOC(3) ", form:indx, seld:abso('midd')}", "(none)"},
        {"any of no elements", "obj{want:type(cpar), from:" DOC(3) ", form:indx, seld:abso('any ')}", "(none)"},
        {"unknown name", "obj{want:type(docu), from:'null'(), form:name, seld:" AE_TEXT("Delta") "}", "(none)"},
        {"relative past the end", "obj{want:type(cpar), from:" PARA(4, DOC(1)) ", form:rele, seld:next}", "(none)"},
        {"class the container does not have", "obj{want:type(cwor), from:'null'(), form:indx, seld:1}", "(none)"},
        {"text that is no number", "obj{want:type(cpar), from:" DOC(1) ", form:indx, seld:" AE_TEXT("three") "}", "(none)"},
    };
    for (const SpecifierCase& c : cases)
        EXPECT_EQ(c.expected, Resolved(c.specifier)) << c.what;
}

TEST_F(ResolutionTest, AnyPicksEachElementAndOnlyElements) {
    std::set<std::string> seen;
    // The choice varies, so it is repeated until three different results have been seen. The limit
    // of 200 ends the loop if one of the documents never turns up. A "(none)" among the first
    // three different results would fail the comparison below.
    for (int i = 0; i < 200 && seen.size() < 3; ++i)
        seen.insert(Resolved("obj{want:type(docu), from:'null'(), form:indx, seld:abso('any ')}"));
    EXPECT_EQ((std::set<std::string>{"docu:Alpha", "docu:Beta", "docu:Gamma"}), seen);
}

TEST_F(ResolutionTest, IdKeyIsRewrittenIntoAWhoseTestOnTheIdProperty) {
    // The id is known only at run time, so it is written into the specifier as a decimal number.
    std::string spec = "obj{want:type(docu), from:'null'(), form:'ID  ', seld:" + std::to_string(beta->ID()) + "}";
    EXPECT_EQ("docu:Beta", Resolved(spec.c_str()));

    // The rewrite itself: a test on 'ID  ' of the examined object, kind one object.
    AEResolveState state(app.Get(), cTestDocument, 0, 0, nullptr, nullptr);
    state.key.keyForm = formUniqueID;
    state.key.KeyData().SetSInt32(beta->ID());
    // A single rewriting step, without the loop around it. It replaces the form and the data in
    // the state and reports that the key has to be resolved again; it does not look for the
    // document.
    EXPECT_EQ(kAEValueStatusResolveAgain, app->RewriteKeyForm(state, false, 0));
    EXPECT_EQ(DescType(formTest), state.key.keyForm);
    // The kind stays that of one object although the key is now a test, whose own kind would be
    // several objects (18 in KindsOfKeys). An id designates at most one document.
    EXPECT_EQ(kAEKindObject | kAEKindSingle, state.kind);
    EXPECT_NE(std::string::npos, Print(state.key.keyData).find("seld:type(ID)")) << Print(state.key.keyData);
}

// The loop itself on one state: statuses and kinds it ends with.
TEST_F(ResolutionTest, ResolvedStatesEndFinishedWithTheKindOfWhatTheyHold) {
    // One row: key fills in the key of a fresh state, and the other members are what Resolve has
    // to leave behind. Status 0 is finished and 8 is no such object. Kind 17 is one object, 18
    // several objects and 5 a single data value.
    struct Case {
        const char* what;
        std::function<void(AEObjectSpec&)> key;
        int status;
        AEValueKind kind;
        const char* value;
    };
    const Case cases[] = {
        {"index", [](AEObjectSpec& k) { k.SetIndex(cTestParagraph, 2, -1); }, 0, 17, "cpar:four five"},
        {"every element", [](AEObjectSpec& k) { k.SetAbsoluteOrdinal(cTestParagraph, kAEAll, -1); }, 0, 18,
         "[cpar:one two three,cpar:four five,cpar:six seven eight nine,cpar:ten]"},
        {"index 0", [](AEObjectSpec& k) { k.SetIndex(cTestParagraph, 0, -1); }, 8, 17, "(none)"},
        {"name", [](AEObjectSpec& k) {
             k.SetForm(formName, cTestParagraph);
             SetText(k.KeyData(), u"ten");
         },
         8, 17, "(none)"},  // paragraphs have no names
        {"property", [](AEObjectSpec& k) {
             k.SetForm(formPropertyID, cProperty);
             k.KeyData().SetFourCharCode(pName, typeType);
         },
         0, 5, "data:Alpha"},
    };
    for (const Case& c : cases) {
        // Each row gets its own state, because resolving writes the status, the kind, the value
        // and possibly the key into it.
        AEResolveState state(alpha, cTestParagraph, 0, 0, nullptr, nullptr);
        c.key(state.key);
        // Set after the row's function, so the context is that of Alpha however the function
        // filled in the key.
        state.key.context = intptr_t(cTestDocument);
        // The return value and the status member have to agree, since callers can read either one.
        // A failed row still has kind 17: the kind tells what the key asked for, not that
        // something was found.
        EXPECT_EQ(c.status, state.Resolve(0, nullptr, nullptr)) << c.what;
        EXPECT_EQ(c.status, state.status) << c.what;
        EXPECT_EQ(c.kind, state.kind) << c.what;
        EXPECT_EQ(c.value, Describe(state.GetValue(0, false))) << c.what;
    }
}

TEST_F(ResolutionTest, CountForMiddleIsAskedOnceAndCachedInTheKey) {
    AEResolveState state(alpha, cTestParagraph, 0, 0, nullptr, nullptr);
    state.key.SetAbsoluteOrdinal(cTestParagraph, kAEMiddle, -1);
    EXPECT_EQ(0, state.Resolve(0, nullptr, nullptr));
    EXPECT_EQ("cpar:four five", Describe(state.resolved.Get()));
    // The paragraphs had to be counted to find the middle one, and the number remains in the key,
    // where -1 marks a count that is not known yet.
    EXPECT_EQ(4, state.key.count);
    // The rewrite reuses a cached count instead of counting again.
    AEResolveState rewritten(alpha, cTestParagraph, 0, 0, nullptr, nullptr);
    rewritten.key.SetForm(kAEMiddle, cTestParagraph);
    // The 7 is deliberately not the real number of paragraphs. The middle of 7 is 4, while
    // counting Alpha's four paragraphs again would give 2, so the result shows which count was
    // used.
    rewritten.key.count = 7;
    EXPECT_EQ(kAEValueStatusResolveAgain, alpha->RewriteKeyForm(rewritten, false, 0));
    EXPECT_EQ(4, AEKeyForm::ResolveOrdinal(rewritten.key, 0));
}

TEST_F(ResolutionTest, RewritesOfTheBase) {
    struct Case {
        const char* what;
        std::function<void(AEObjectSpec&)> key;
        int status;
        DescType form;
        AEValueKind kind;
    };
    // Makes the function for a row that only sets a form. The inner lambda captures the form by
    // value, so it remains usable after the outer call has returned.
    auto form = [](DescType f) { return [f](AEObjectSpec& k) { k.SetForm(f, cTestParagraph); }; };
    // Status 2 asks for another round with the changed key, 8 says there is nothing to be found,
    // and 12 comes back for forms the base leaves to others, with the form unchanged. The steps
    // can follow each other: an ordinal under formAbsolutePosition becomes the form kAELast, that
    // becomes formAbsolutePosition again with kind 17, and an index that is already a long ends
    // with 8.
    const Case cases[] = {
        {"firs", form(kAEFirst), 2, formAbsolutePosition, 17},
        {"last", form(kAELast), 2, formAbsolutePosition, 17},
        {"midd of 4", form(kAEMiddle), 2, formAbsolutePosition, 17},
        {"any rewritten picks the middle", form(kAEAny), 2, formAbsolutePosition, 17},
        {"indx long: nothing left", [](AEObjectSpec& k) { k.SetIndex(cTestParagraph, 9, -1); }, 8,
         formAbsolutePosition, 17},
        {"indx ordinal becomes the ordinal form",
         [](AEObjectSpec& k) { k.SetAbsoluteOrdinal(cTestParagraph, kAELast, -1); }, 2, kAELast, 0},
        {"indx text becomes a long", [](AEObjectSpec& k) {
             k.SetForm(formAbsolutePosition, cTestParagraph);
             k.KeyData().SetData("2", 1, typeChar);
         },
         2, formAbsolutePosition, 17},
        {"insertion position", form(kAEBefore), 12, kAEBefore, 16},
        {"data", form(formData), 12, formData, 0},
        {"self", form(formSelf), 12, formSelf, 0},
        {"every element without a value", form(kAEAll), 8, kAEAll, 18},
        {"test with data", [](AEObjectSpec& k) {
             k.SetForm(formTest, cTestParagraph);
             k.KeyData().SetBoolean(true);
         },
         8, formTest, 0},
        {"unknown form", form('zzzz'), 8, 'zzzz', 0},
    };
    for (const Case& c : cases) {
        AEResolveState state(alpha, cTestParagraph, 0, 0, nullptr, nullptr);
        c.key(state.key);
        // RewriteKeyForm is called directly and makes one step only, so each row shows an
        // intermediate key that a complete Resolve would already have passed.
        EXPECT_EQ(c.status, alpha->RewriteKeyForm(state, false, 0)) << c.what;
        EXPECT_EQ(c.form, state.key.keyForm) << c.what;
        EXPECT_EQ(c.kind, state.kind) << c.what;
    }
    // The index a text key was rewritten into.
    AEResolveState text(alpha, cTestParagraph, 0, 0, nullptr, nullptr);
    text.key.SetForm(formAbsolutePosition, cTestParagraph);
    text.key.KeyData().SetData("2", 1, typeChar);
    alpha->RewriteKeyForm(text, false, 0);
    // The type is checked as well as the value, so a key that still held the text "2" would be
    // noticed even if reading it as a number coerced it.
    EXPECT_EQ(typeSInt32, text.key.keyData.descriptorType);
    EXPECT_EQ(2, text.key.KeyData().GetSInt32());
}

TEST_F(ResolutionTest, MiddleOfNothingIsNoObjectAndRewritingFullyLeavesTheStateAlone) {
    AEResolveState empty(gamma, cTestParagraph, 0, 0, nullptr, nullptr);
    empty.key.SetForm(kAEMiddle, cTestParagraph);
    EXPECT_EQ(kAEValueStatusNoSuchObject, gamma->RewriteKeyForm(empty, false, 0));
    // The count is kept in the key even though the rewrite failed. Zero means counted and empty,
    // which is not the same as the -1 of an unknown count.
    EXPECT_EQ(0, empty.key.count);

    AEResolveState named(app.Get(), cTestDocument, 0, 0, nullptr, nullptr);
    named.key.SetForm(formName, cTestDocument);
    SetText(named.key.KeyData(), u"Beta");
    // name -> test on 'pnam' -> a test with data, which has no further rewrite.
    EXPECT_EQ(kAEValueStatusNoSuchObject, app->RewriteKeyFormFully(named, false, 0));
    // The form is still the name and the kind is still 0, although the first step of the chain
    // succeeded. A chain that does not reach its end must not leave the half-rewritten test key in
    // the caller's state.
    EXPECT_EQ(DescType(formName), named.key.keyForm);
    EXPECT_EQ(0, named.kind);
}

// A container that understands no key and rewrites every key into itself.
class EndlessRewriter : public AEValue {
public:
    AEValueKind GetKind(AEFlags, DescType) override { return kAEKindObject | kAEKindSingle; }
    // Refusing the key sends Resolve on to the rewrite, and the rewrite below asks for another
    // round without changing anything. The two answers together would keep the loop going forever;
    // the counter shows how often it came round.
    int ResolveKeyForm(AEResolveState&, AEFlags, AEResolveState*, TAEServerEvent*) override {
        ++keyRequests;
        return kAEValueStatusNoSuchObject;
    }
    int RewriteKeyForm(AEResolveState&, bool, AEFlags) override { return kAEValueStatusResolveAgain; }
    int keyRequests = 0;
};

TEST_F(ResolutionTest, AKeyThatIsRewrittenForeverEndsWithAnError) {
    SmartPtr<EndlessRewriter> container(new (std::nothrow) EndlessRewriter());
    AEResolveState state(container.Get(), cTestParagraph, 0, 0, nullptr, nullptr);
    state.key.SetIndex(cTestParagraph, 1, -1);
    // The loop has to give up by itself, and it does so by raising an error instead of returning
    // the status for a missing object.
    EXPECT_EQ(errAEEventFailed, RaisedStatus([&] { state.Resolve(0, nullptr, nullptr); }));
    // More than one request shows that the key really was tried again. The upper limit only
    // requires that the loop is bounded and leaves the exact number of rounds open.
    EXPECT_GT(container->keyRequests, 1);
    EXPECT_LE(container->keyRequests, 1000);
    // Rewriting fully repeats the rewrite as well and needs its own end, so it is tried separately
    // on the same container.
    EXPECT_EQ(errAEEventFailed, RaisedStatus([&] { container->RewriteKeyFormFully(state, false, 0); }));
}

TEST_F(ResolutionTest, AKeyNobodyHandlesAndNobodyRewritesIsNotFound) {
    // 'in  ' is no object of its own: the key step answers 8, the rewrite 12, the loop 8.
    AEResolveState state(alpha, cTestParagraph, 0, 0, nullptr, nullptr);
    state.key.SetForm(kAEInside, cTestParagraph);
    EXPECT_EQ(kAEValueStatusNoSuchObject, state.Resolve(0, nullptr, nullptr));
    EXPECT_EQ(nullptr, state.resolved.Get());
}

TEST_F(ResolutionTest, DataKeysAndSelfKeysFinishAtTheRightObject) {
    // 'self' designates the container.
    AEResolveState self(alpha, cTestDocument, 0, 0, nullptr, nullptr);
    self.key.SetSelfForm();
    EXPECT_EQ(0, self.Resolve(0, nullptr, nullptr));
    // The pointer is compared, not the text: a self key has to give back the container itself.
    EXPECT_EQ(alpha, self.GetValue(0, false));
    // 'data' holding plain data: the default target is its own container; anything else is not.
    AEValue::SetDefaultTarget(beta);
    AEResolveState data(beta, cTestDocument, 0, 0, nullptr, nullptr);
    data.key.BeginData().SetSInt32(5);
    // The same state is handed to two documents, so only the object that is asked differs. Beta is
    // the default target and accepts the plain number, while Alpha answers 8.
    EXPECT_EQ(0, beta->ResolveKeyForm(data, 0, nullptr, nullptr));
    EXPECT_EQ(8, alpha->ResolveKeyForm(data, 0, nullptr, nullptr));
    // TearDown of this fixture clears only the application, so the default target is cleared here.
    // Left set, it would remain for the tests that follow.
    AEValue::SetDefaultTarget(nullptr);
    EXPECT_EQ(nullptr, data.GetValue(0, true));
}

TEST_F(ResolutionTest, KindsOfKeys) {
    struct Case {
        const char* what;
        std::function<void(AEObjectSpec&)> key;
        AEValueKind kind;
        bool multiple;
    };
    // The name, relative, range, whose and test keys carry no data, so their kind has to come from
    // the form alone. For a data key the data decides: a number gives 5 and a list gives 7, even
    // an empty one.
    const Case cases[] = {
        {"index", [](AEObjectSpec& k) { k.SetIndex(cTestParagraph, 2, -1); }, 17, false},
        {"first ordinal", [](AEObjectSpec& k) { k.SetAbsoluteOrdinal(cTestParagraph, kAEFirst, -1); }, 17, false},
        {"every ordinal", [](AEObjectSpec& k) { k.SetAbsoluteOrdinal(cTestParagraph, kAEAll, -1); }, 18, true},
        {"name", [](AEObjectSpec& k) { k.SetForm(formName, cTestParagraph); }, 17, false},
        {"relative", [](AEObjectSpec& k) { k.SetForm(formRelativePosition, cTestParagraph); }, 17, false},
        {"range", [](AEObjectSpec& k) { k.SetForm(formRange, cTestParagraph); }, 18, false},
        {"whose", [](AEObjectSpec& k) { k.SetForm(formWhose, cTestParagraph); }, 18, true},
        {"test", [](AEObjectSpec& k) { k.SetForm(formTest, cTestParagraph); }, 18, true},
        {"data", [](AEObjectSpec& k) { k.BeginData().SetSInt32(1); }, 5, false},
        {"data list", [](AEObjectSpec& k) { k.BeginData().SetEmptyList(); }, 7, false},
        {"property", [](AEObjectSpec& k) {
             k.SetForm(formPropertyID, cProperty);
             k.KeyData().SetFourCharCode(pTestModified, typeType);
         },
         5, false},
        {"self", [](AEObjectSpec& k) { k.SetSelfForm(); }, 17, false},
        {"position", [](AEObjectSpec& k) { k.SetForm(kAEBefore, cTestParagraph); }, 0, false},
    };
    // The keys are only classified, not resolved. The two questions are independent: a range has
    // kind 18 for several objects and yet is not a multiple element key, while whose, test and the
    // ordinal "every" are both. The position form has kind 0 here, although RewriteKeyForm leaves
    // 16 in the state for it.
    for (const Case& c : cases) {
        AEObjectSpec key(DescType(0), 0, -1);
        c.key(key);
        EXPECT_EQ(c.kind, alpha->GetKeyFormKind(key, 0, cTestParagraph)) << c.what;
        EXPECT_EQ(c.multiple, alpha->IsMultipleElementKey(key)) << c.what;
    }
}

TEST_F(ResolutionTest, SelfKeysAndKeysOfExistingElementsAreNotSelf) {
    AEObjectSpec self(DescType(0), 0, -1);
    self.SetSelfForm();
    EXPECT_TRUE(alpha->IsSelfKey(self, 0));
    // A key that finds an existing element is not a self key of the container; the application
    // finds Alpha by name, and Alpha is not the application.
    AEObjectSpec named(DescType(0), 0, -1);
    named.SetForm(formName, cTestDocument);
    SetText(named.KeyData(), u"Alpha");
    EXPECT_FALSE(app->IsSelfKey(named, 0));
    // Index 12 of three documents finds nothing, and a key without a result must not count as self
    // either.
    AEObjectSpec missing(12, cTestDocument, 0, -1);
    EXPECT_FALSE(app->IsSelfKey(missing, 0));
}

TEST_F(ResolutionTest, ObjectsMakeTheirOwnSpecifiers) {
    CAEObjectSpecifier spec;
    // Paragraph() counts from 1 and Children() from 0, so this is the second word of the second
    // paragraph, "five".
    ASSERT_TRUE(alpha->Paragraph(2)->Children()[1]->MakeSpecifier(spec, 0, nullptr, nullptr));
    spec.ApplyCoercion();
    // The document names itself by name, the paragraph and the word by their position. The same
    // specifier is then resolved and has to lead back to the word it was made from.
    EXPECT_EQ("obj{want:type(cwor), from:obj{want:type(cpar), from:obj{want:type(docu), from:'null'(), form:name, "
              "seld:utxt(" AE_TEXT("Alpha") ")}, form:indx, seld:2}, form:indx, seld:2}",
              Print(spec));
    EXPECT_EQ("cwor:five", Describe(ResolveSpecifier(spec).Get()));

    CAEObjectSpecifier property;
    ASSERT_TRUE(beta->MakePropertySpecifier(pName, property, 0, nullptr, nullptr));
    property.ApplyCoercion();
    EXPECT_EQ("data:Beta", Describe(ResolveSpecifier(property).Get()));

    CAEObjectSpecifier item;
    ASSERT_TRUE(alpha->MakeItemSpecifier(3, item, 0, nullptr, nullptr));
    item.ApplyCoercion();
    // An item specifier uses the general class cobj instead of cpar, so only that part of the text
    // is looked for.
    EXPECT_NE(std::string::npos, Print(item).find("want:type(cobj)")) << Print(item);

    EXPECT_TRUE(alpha->CanMakeSpecifier(nullptr));
    // A detached paragraph has no container and therefore no specifier.
    SmartPtr<TestParagraph> loose = TestParagraph::New("loose words");
    EXPECT_FALSE(loose->CanMakeSpecifier(nullptr));
}

TEST_F(ResolutionTest, ElementLookupsOfTheBaseFindTheElementSet) {
    // Index keys go through the set of every element of the class.
    int before = alpha->elementSetRequests;
    // Index -2 of four paragraphs is the third. The context is given in the constructor here,
    // since ResolveKey is called without the helper of the fixture.
    AEObjectSpec key(-2, cTestParagraph, intptr_t(cTestDocument), -1);
    EXPECT_EQ("cpar:six seven eight nine", Describe(alpha->ResolveKey(key, 0).Get()));
    EXPECT_EQ(before + 1, alpha->elementSetRequests);
}

}  // namespace

namespace {

using namespace scripting_test;
using namespace test_om;

// A container that knows test keys only, and remembers the forms it was asked.
class TestKeysOnly : public AEValue {
public:
    AEValueKind GetKind(AEFlags, DescType) override { return kAEKindObject | kAEKindSingle; }
    // The container stands for itself whatever class is asked for, so the tests need no real
    // elements.
    SmartPtr<AEValue> GetValueForClass(DescType, AEValueKind, AEFlags) override { return this; }
    int ResolveKeyForm(AEResolveState& state, AEFlags flags, AEResolveState* location,
                       TAEServerEvent* event) override {
        // Recorded before the key is handled, so the list also contains forms that are not
        // answered and shows the order of the attempts.
        forms.push_back(state.key.keyForm);
        // A test key is finished at once with the container as its value. Reaching this branch
        // shows that the rewriting arrived at a test; the test itself is not evaluated.
        if (state.key.keyForm == formTest)
            return state.SetValue(this, kAEKindObject | kAEKindSingle);
        return AEValue::ResolveKeyForm(state, flags, location, event);
    }
    std::vector<DescType> forms;
};

TEST(ResolutionRewrites, WhoseKeyBecomesATestKeyBeforeItIsResolved) {
    SmartPtr<TestKeysOnly> container(new (std::nothrow) TestKeysOnly());
    AEResolveState state(container.Get(), cTestParagraph, 0, 0, nullptr, nullptr);
    state.key.SetForm(formWhose, cTestParagraph);
    Build(state.key.KeyData(), "whos{kidx:abso('all '), ktst:cmpd{relo:'=   ', obj1:exmn(), obj2:1}}");
    EXPECT_EQ(0, state.Resolve(0, nullptr, nullptr));
    EXPECT_EQ(container.Get(), state.resolved.Get());
    // The container sees the whose key first. Only after it has failed to answer is the key
    // rewritten and offered again as a test.
    EXPECT_EQ((std::vector<DescType>{formWhose, formTest}), container->forms);
    // Of the whose record only the comparison from ktst is left as the key data; the index "every"
    // is already expressed by the test form.
    EXPECT_EQ(typeCompDescriptor, state.key.keyData.descriptorType);

    // A whose key for one element has no test form: not found.
    AEResolveState one(container.Get(), cTestParagraph, 0, 0, nullptr, nullptr);
    one.key.SetForm(formWhose, cTestParagraph);
    Build(one.key.KeyData(), "whos{kidx:1, ktst:cmpd{relo:'=   ', obj1:exmn(), obj2:1}}");
    // With kidx:1 the key asks for one of the matching elements. A test key stands for the matches
    // as a whole and cannot express that, so the result is status 8.
    EXPECT_EQ(8, one.Resolve(0, nullptr, nullptr));
}

TEST(ResolutionRewrites, NameKeyIsResolvedAgainAsATestOnTheName) {
    SmartPtr<TestKeysOnly> container(new (std::nothrow) TestKeysOnly());
    AEResolveState state(container.Get(), cTestDocument, 0, 0, nullptr, nullptr);
    state.key.SetForm(formName, cTestDocument);
    SetText(state.key.KeyData(), u"Notes");
    EXPECT_EQ(0, state.Resolve(0, nullptr, nullptr));
    // No documents exist here, so the name itself cannot be found. The result comes solely from
    // the second attempt with the rewritten key.
    EXPECT_EQ((std::vector<DescType>{formName, formTest}), container->forms);
    EXPECT_NE(std::string::npos, Print(state.key.keyData).find("seld:type(pnam)")) << Print(state.key.keyData);
    EXPECT_EQ(kAEKindObject | kAEKindSingle, state.kind);
}

TEST(ResolutionRewrites, RangeAndWhoseRecordsWithoutTheirFieldsAreRefused) {
    SmartPtr<TestKeysOnly> container(new (std::nothrow) TestKeysOnly());
    struct Case {
        DescType form;
        const char* data;
        OSStatus error;
    };
    // The range has no stop, the whose record has no ktst, and the number 3 cannot be read as a
    // record. These are malformed keys, so they raise an error, unlike a well-formed key that
    // finds nothing and ends with status 8.
    const Case cases[] = {
        {formRange, "rang{star:1}", errAEDescNotFound},
        {formWhose, "whos{kidx:abso('all ')}", errAEDescNotFound},
        {formRange, "3", errAECoercionFail},
    };
    for (const Case& c : cases) {
        AEResolveState state(container.Get(), cTestParagraph, 0, 0, nullptr, nullptr);
        state.key.SetForm(c.form, cTestParagraph);
        Build(state.key.KeyData(), c.data);
        EXPECT_EQ(c.error, RaisedStatus([&] { state.Resolve(0, nullptr, nullptr); })) << c.data;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Through the accessors, and transactions

#include "AppleEvents/AEBuild.h"
#include "ServerTestObjects.h"
#include "scripting/AEAccessor.h"
#include "scripting/AEDispatcher.h"
#include "scripting/TAEServerEvent.h"
#include "scripting/TAEValueProxy.h"

namespace {

using namespace scripting_test;
using namespace test_om;

// The fixture for lookups that start from descriptors and tokens. These use the static application
// and default target of AEValue, so TearDown clears both.
class AccessorResolutionTest : public ::testing::Test {
protected:
    void SetUp() override {
        servertest::TestAccessor();
        app = TestApplication::New();
        notes = app->AddDocument("Notes", {"alpha beta", "gamma"});
    }
    void TearDown() override {
        AEValue::SetDefaultTarget(nullptr);
        AEValue::SetApplication(nullptr);
    }
    SmartPtr<TestApplication> app;
    TestDocument* notes = nullptr;
};

TEST_F(AccessorResolutionTest, SpecifiersAndDescriptorsGiveTheirValues) {
    CAETempDesc specifier;
    Build(specifier, "obj{want:type(cwor), from:obj{want:type(cpar), from:obj{want:type(docu), from:'null'(), "
                     "form:name, seld:" AE_TEXT("Notes") "}, form:indx, seld:1}, form:indx, seld:-1}");
    SmartPtr<AEValue> word = AEValueFromSpecifier(specifier);
    ASSERT_NE(nullptr, word.Get());
    EXPECT_EQ("beta", static_cast<TestObject*>(word.Get())->Text());
    // Both ways have to give the very same object, not an equal one.
    EXPECT_EQ(word.Get(), AEValueFromDesc(specifier, 0).Get());

    // 'null' is the default target, else the application.
    AEDesc null{typeNull, nullptr};
    EXPECT_EQ(app.Get(), AEValueFromDesc(null, 0).Get());
    AEValue::SetDefaultTarget(notes);
    EXPECT_EQ(notes, AEValueFromDesc(null, 0).Get());

    // A specifier of nothing: empty from the specifier lookup, raised by the token resolution.
    CAETempDesc missing;
    Build(missing, "obj{want:type(docu), from:'null'(), form:indx, seld:5}");
    // The two ways differ on purpose: this one reports a missing object by an empty pointer, while
    // the token resolution below raises errAENoSuchObject, as it has no token to return.
    EXPECT_EQ(nullptr, AEValueFromSpecifier(missing).Get());
    CAETempDesc token;
    EXPECT_EQ(errAENoSuchObject, RaisedStatus([&] { AEResolveObjectSpecifier(missing, token); }));
    AEObjectSpec key(5, cTestDocument, 0, -1);
    EXPECT_EQ(errAENoSuchObject, RaisedStatus([&] { app->ResolveKeyToToken(token, key); }));
    // Plain data is no object.
    CAETempDesc number;
    number.SetSInt32(3);
    EXPECT_EQ(nullptr, AEValueFromDesc(number, kAEFlagQuiet).Get());
}

TEST_F(AccessorResolutionTest, TokensCarryTheResolvedState) {
    // Paragraph 2 with the document as context; the final -1 leaves the count unknown.
    AEObjectSpec key(2, cTestParagraph, intptr_t(cTestDocument), -1);
    CAETempDesc token;
    ASSERT_TRUE(notes->ResolveKeyToToken(token, key));
    EXPECT_EQ(DescType('objR'), token.GetType());
    EXPECT_EQ(notes->Paragraph(2), AEValueFromDesc(token, 0).Get());

    // Starts empty, so the container and the resolved object checked below can only have come from
    // the token.
    AEResolveState loaded(0);
    ASSERT_TRUE(AEAccessor::ForToken(token.Ptr())->ResolveTokenIntoState(token.Ptr(), loaded));
    EXPECT_EQ(notes, loaded.container.Get());
    EXPECT_EQ(notes->Paragraph(2), loaded.resolved.Get());

    // A token for the unresolved key: the target spec stands for it.
    CAETempDesc pending;
    // This state is never resolved. Its token can therefore carry only the container and the key,
    // and reading it back gives a target spec instead of a paragraph.
    AEResolveState state(notes, key, nullptr, nullptr);
    notes->MakeTokenForSpecifier(pending, state);
    SmartPtr<AEValue> spec = AEValueFromDesc(pending, 0);
    // The plain pointer refers to the object held by spec, which has to stay alive as long as
    // target is used.
    auto* target = dynamic_cast<TAETargetSpec*>(spec.Get());
    ASSERT_NE(nullptr, target);
    EXPECT_EQ(notes, target->GetContainer(0).Get());
    EXPECT_EQ(DescType(cTestParagraph), target->GetClass());
}

// A server event of a transaction (0: none).
SmartPtr<TAEServerEvent> TransactionEvent(CAETempDesc& appleEvent, AEEventID id, SInt32 transaction) {
    ProcessSerialNumber self{0, kCurrentProcess};
    // Releases what the descriptor held before it is filled again. The event is built in the
    // caller's descriptor, so each event that is still needed must have a descriptor of its own.
    appleEvent.Dispose();
    OSStatus err = AEBuildAppleEvent('misc', id, typeProcessSerialNumber, &self, sizeof self, kAutoGenerateReturnID,
                                     transaction, appleEvent.Ptr(), nullptr, "");
    if (err)
        RaiseOSErr(CODE_LOCATION, err);
    // Static, so the one reply descriptor shared by these events outlives them.
    static CAETempDesc reply;
    return TAEServerEvent::New(appleEvent, reply, nullptr);
}

TEST_F(AccessorResolutionTest, TransactionsBeginOnceAndEndWithTheirOwnId) {
    // One descriptor for each event: TransactionEvent disposes the one it is given, and sharing
    // would destroy the data of an earlier event.
    CAETempDesc firstEvent, secondEvent, staleEvent, endEvent;
    AEResolveState first(0), second(0), stale(0), end(0);
    SmartPtr<TAEServerEvent> begin = TransactionEvent(firstEvent, 'begi', 0);
    ASSERT_EQ(0, app->HandleBeginTransaction(*begin, first));
    // The application chooses the id and returns it as the result of the event. It must not be 0,
    // because 0 in an event means that it belongs to no transaction.
    SInt32 id = first.result.GetSInt32();
    EXPECT_NE(0, id);
    EXPECT_TRUE(app->IsInTransaction(id));

    // A second client is refused while the first transaction is open.
    SmartPtr<TAEServerEvent> again = TransactionEvent(secondEvent, 'begi', 0);
    EXPECT_EQ(-10011, RaisedStatus([&] { app->HandleBeginTransaction(*again, second); }));
    // The refusal must not hand the second client an id, neither a new one nor that of the open
    // transaction.
    EXPECT_TRUE(second.result.IsNull());

    // Ending with another id is refused; with its own id it closes.
    SmartPtr<TAEServerEvent> wrong = TransactionEvent(staleEvent, 'endt', id + 1000);
    EXPECT_EQ(errAEEventFailed, RaisedStatus([&] { app->HandleEndTransaction(*wrong, stale, false); }));
    // The refused end must leave the transaction open, otherwise a stranger's event could close
    // it.
    EXPECT_TRUE(app->IsInTransaction(id));
    SmartPtr<TAEServerEvent> close = TransactionEvent(endEvent, 'endt', id);
    EXPECT_EQ(0, app->HandleEndTransaction(*close, end, false));
    EXPECT_FALSE(app->IsInTransaction(id));
    // The closed id is stale now.
    EXPECT_EQ(errAEEventFailed, RaisedStatus([&] { app->HandleEndTransaction(*close, end, true); }));
}

}  // namespace
