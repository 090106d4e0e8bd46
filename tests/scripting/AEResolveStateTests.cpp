// The resolution state: construction and copying, the value slot, the
// queries every scriptable class asks, and the reply data it builds.

#include "scripting/AEResolveState.h"

#include "scripting/AEObjectModelCodes.h"
#include "scripting/CAEList.h"

#include "ScriptingTestSupport.h"
#include "TestObjectModel.h"

namespace {

using namespace scripting_test;
using namespace test_om;

// The model holds one document of two paragraphs, the first with three words, so a test can name a
// paragraph or word by index and know its text. doc and paragraph are plain pointers into the
// model that app keeps, so tests must not release them.
class ResolveStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        app = TestApplication::New();
        doc = app->AddDocument("Notes", {"one two three", "four"});
        paragraph = doc->Paragraph(1);
    }
    // Runs before the fixture's members are destroyed, so the global application is already
    // cleared when app lets go of the model.
    void TearDown() override { AEValue::SetApplication(nullptr); }

    // Indexes are one-based, as in specifiers, and shifted to the zero-based child vector:
    // Words({1, 3}) picks children 0 and 2, "one" and "three". An index of 0 would wrap to a huge
    // size_t, so callers must start at 1.
    SmartPtr<AEValue> Words(std::initializer_list<long> indexes) {
        SmartPtr<TestElementList> list = TestElementList::New();
        for (long i : indexes)
            list->Append(paragraph->Children()[size_t(i - 1)].Get());
        return list.Get();
    }

    SmartPtr<TestApplication> app;
    TestDocument* doc = nullptr;
    TestParagraph* paragraph = nullptr;
};

TEST_F(ResolveStateTest, ConstructorsCopiesAndReset) {
    // The one-argument constructor sets the baseline that other tests start from: status 7,
    // dispatch result 12, no key form and a count of -1.
    AEResolveState empty(kAEOperationContainerFirst);
    EXPECT_EQ(kAEOperationContainerFirst, empty.operations);
    EXPECT_EQ(7, empty.status);
    EXPECT_EQ(12, empty.dispatchResult);
    EXPECT_EQ(DescType(0), empty.key.keyForm);
    EXPECT_EQ(-1, empty.key.count);
    EXPECT_TRUE(empty.result.IsNull());

    AEObjectSpec key(2, cTestWord, intptr_t(cTestParagraph), 5);
    CAETempDesc result;
    result.SetSInt32(42);
    // Taking a key and a result descriptor gives the state its own contents: the index key arrives
    // as formAbsolutePosition with data 2, and the result reads back as 42.
    AEResolveState keyed(paragraph, key, doc, result.Ptr());
    EXPECT_EQ(kAEOperationReplyData, keyed.operations);
    EXPECT_EQ(paragraph, keyed.container.Get());
    EXPECT_EQ(doc, keyed.resolved.Get());
    EXPECT_EQ(DescType(formAbsolutePosition), keyed.key.keyForm);
    EXPECT_EQ(2, keyed.key.KeyData().GetSInt32());
    EXPECT_EQ(42, keyed.result.GetSInt32());
    // Disposing the caller's key data empties that descriptor, so the next read succeeds only if
    // the state holds a duplicate. A shared handle would now be dangling.
    AEDisposeDesc(&key.keyData);
    EXPECT_EQ(2, keyed.key.KeyData().GetSInt32()) << "key data duplicated: it outlives the given key";

    // The class is given twice here, as the paragraph class and as a non-zero word class that
    // replaces it. Passing a resolved value as well sets the key form to kAEInside; with zero and
    // null in those places, as in plainLookup, the class stays and the form remains 0.
    AEResolveState lookup(doc, cTestParagraph, 0x21, cTestWord, paragraph, nullptr);
    EXPECT_EQ(DescType(cTestWord), lookup.key.desiredClass) << "the override wins";
    EXPECT_EQ(DescType(kAEInside), lookup.key.keyForm) << "a known value is inside its container";
    AEResolveState plainLookup(doc, cTestParagraph, 0, 0, nullptr, nullptr);
    EXPECT_EQ(DescType(0), plainLookup.key.keyForm);

    // These values differ from the constructor defaults 7, 12 and 0, so the checks below can tell
    // a copied field from one that was freshly initialised.
    keyed.status = 3;
    keyed.dispatchResult = 0;
    keyed.kind = 18;
    AEResolveState copy(keyed);
    EXPECT_EQ(paragraph, copy.container.Get());
    EXPECT_EQ(doc, copy.resolved.Get());
    EXPECT_EQ(3, copy.status);
    EXPECT_EQ(0, copy.dispatchResult);
    EXPECT_EQ(0, copy.kind) << "a copy starts without a kind";
    EXPECT_TRUE(copy.result.IsNull()) << "and without a result";

    // Assignment carries more than the copy constructor does: kind 18 and result 42 come along,
    // while the copy above started without them. Code that needs the result in a second state has
    // to assign it.
    AEResolveState assigned(0);
    assigned = keyed;
    EXPECT_EQ(18, assigned.kind);
    EXPECT_EQ(42, assigned.result.GetSInt32());
    // An assignment that disposed its own result before reading the source would lose the 42 here,
    // because source and target are the same object.
    assigned = assigned;
    EXPECT_EQ(42, assigned.result.GetSInt32()) << "self-assignment keeps the result";

    // Reset returns the state to the constructor's defaults, with operations at 0 and the key's
    // data, class and count cleared. The key form is the exception: it stays at
    // formAbsolutePosition although the index it described is gone.
    assigned.Reset();
    EXPECT_EQ(nullptr, assigned.container.Get());
    EXPECT_EQ(nullptr, assigned.resolved.Get());
    EXPECT_EQ(0u, assigned.operations);
    EXPECT_EQ(7, assigned.status);
    EXPECT_EQ(12, assigned.dispatchResult);
    EXPECT_EQ(DescType(formAbsolutePosition), assigned.key.keyForm) << "reset keeps the form";
    EXPECT_TRUE(assigned.key.KeyData().IsNull());
    EXPECT_EQ(DescType(0), assigned.key.desiredClass);
    EXPECT_EQ(-1, assigned.key.count);
    EXPECT_TRUE(assigned.result.IsNull());
}

// SetValue answers 1 when it stores a different value, 0 when the value is already there, and 8
// for null. Status and kind are updated under rules of their own, followed here step by step on
// one state.
TEST_F(ResolveStateTest, SetValueAnswers) {
    AEResolveState state(0);
    // Starting at 2 makes the raised bit visible: 2 | 1 is 3. From the default 7 the bit would
    // already be set and nothing would show.
    state.status = 2;
    EXPECT_EQ(1, state.SetValue(doc, 17));
    EXPECT_EQ(3, state.status) << "status raised with bit 1";
    EXPECT_EQ(17, state.kind);
    EXPECT_EQ(0, state.SetValue(doc, 0)) << "the value stored already";
    EXPECT_EQ(3, state.status);
    EXPECT_EQ(17, state.kind) << "kind 0 keeps the kind";
    // With bit 1 raised, 12 would turn into 13. The value is still stored and answered with 1;
    // only the status is left alone.
    state.status = 12;
    EXPECT_EQ(1, state.SetValue(paragraph, 0));
    EXPECT_EQ(12, state.status) << "a final status stays";
    // A null value empties the slot and still records a kind that is not 0.
    EXPECT_EQ(8, state.SetValue(nullptr, 18));
    EXPECT_EQ(nullptr, state.resolved.Get());
    EXPECT_EQ(18, state.kind);
    // Null equals what the slot holds now, yet the answer is 8 and not 0, so the null case has to
    // be decided ahead of the comparison with the stored value.
    EXPECT_EQ(8, state.SetValue(nullptr, 0)) << "null with nothing stored is still no object";
}

TEST_F(ResolveStateTest, PromotionAndQueries) {
    AEResolveState state(doc, cTestParagraph, 0, 0, nullptr, nullptr);
    state.key.SetIndex(cTestParagraph, 1, -1);
    state.SetValue(paragraph, 17);
    // doc is the container, but the key is an index and not 'self', so the container does not
    // count as the target.
    EXPECT_FALSE(state.IsSelfTarget(doc));
    state.status = 15;
    EXPECT_TRUE(state.IsSelfTarget(paragraph)) << "status 15: the resolved value";
    EXPECT_FALSE(state.IsSelfTarget(nullptr));

    // Promotion moves the resolved value into the container and empties the value slot. The key
    // becomes formSelf without data, and its context takes the class the key had, so the state now
    // describes the paragraph itself.
    state.PromoteResolvedValue();
    EXPECT_EQ(paragraph, state.container.Get());
    EXPECT_EQ(nullptr, state.resolved.Get());
    EXPECT_EQ(DescType(formSelf), state.key.keyForm);
    EXPECT_TRUE(state.key.KeyData().IsNull());
    EXPECT_EQ(DescType(cTestParagraph), DescType(state.key.context));
    // At status 7 the answer comes from the container and the 'self' key, no longer from the
    // resolved value as at status 15 above.
    state.status = 7;
    EXPECT_TRUE(state.IsSelfTarget(paragraph));
    EXPECT_EQ(paragraph, state.GetValue(0, true)) << "'self' is the container";
    EXPECT_EQ(DescType(cTestParagraph), state.GetTargetClass());
    EXPECT_EQ(DescType(0), state.GetDataKeyType());

    // GetTargetClass depends on the key data: the desired class, word, is answered while there is
    // no data, and the context class, document, once typed data such as the integer 3 is in the
    // key.
    AEResolveState data(doc, cTestWord, 0, 0, nullptr, nullptr);
    data.key.context = intptr_t(cTestDocument);
    EXPECT_EQ(DescType(cTestWord), data.GetTargetClass());
    data.key.BeginData().SetSInt32(3);
    EXPECT_EQ(typeSInt32, data.GetDataKeyType());
    EXPECT_EQ(DescType(cTestDocument), data.GetTargetClass()) << "typed data: the container class";
    EXPECT_EQ(nullptr, data.GetValue(0, true)) << "plain data names no object";

    struct Every {
        std::function<void(AEObjectSpec&)> key;
        bool every;
    };
    // Two things decide the outcome besides the form. An absolute ordinal counts when its data is
    // kAEAll but not when it is kAELast, and a formTest key counts while it has no test data; with
    // a boolean in it, the same form is no longer an every-element key.
    const Every cases[] = {
        {[](AEObjectSpec& k) { k.SetForm(kAEAll, cTestWord); }, true},
        {[](AEObjectSpec& k) { k.SetAbsoluteOrdinal(cTestWord, kAEAll, -1); }, true},
        {[](AEObjectSpec& k) { k.SetForm(formTest, cTestWord); }, true},
        {[](AEObjectSpec& k) { k.SetAbsoluteOrdinal(cTestWord, kAELast, -1); }, false},
        {[](AEObjectSpec& k) { k.SetIndex(cTestWord, 1, -1); }, false},
        {[](AEObjectSpec& k) {
             k.SetForm(formTest, cTestWord);
             k.KeyData().SetBoolean(true);
         },
         false},
    };
    for (const Every& c : cases) {
        // A fresh state for each case keeps the form and data of the previous key from influencing
        // the next answer.
        AEResolveState s(doc, cTestWord, 0, 0, nullptr, nullptr);
        c.key(s.key);
        EXPECT_EQ(c.every, s.IsEveryElementKey()) << Code(s.key.keyForm);
    }
}

// The second argument is the permission to resolve. Without it GetValue reports just what is
// stored, here null, and leaves the key usable, so the later call with true can still find
// paragraph 2 and bring the status to 0.
TEST_F(ResolveStateTest, GetValueResolvesOnlyWhenAllowed) {
    AEResolveState state(doc, cTestParagraph, 0, 0, nullptr, nullptr);
    state.key.SetIndex(cTestParagraph, 2, -1);
    EXPECT_EQ(nullptr, state.GetValue(0, false));
    AEValue* value = state.GetValue(0, true);
    ASSERT_NE(nullptr, value);
    EXPECT_EQ(doc->Paragraph(2), value);
    EXPECT_EQ(0, state.status);
}

// With neither a value nor a result, the requested type decides the answer: an existence query
// gives false and a size query 0, both successes, while a request for text fails with -1701
// (errAEDescNotFound) and a null reply.
TEST_F(ResolveStateTest, ResultWithoutValueOrResult) {
    struct Case {
        DescType type;
        OSErr answer;
        const char* reply;
    };
    const Case cases[] = {
        {'TEXT', -1701, "'null'()"},
        {'null', 0, "'null'()"},
        {'Xist', 0, "fals"},
        {'Dsiz', 0, "0"},
    };
    for (const Case& c : cases) {
        AEResolveState state(0);
        CAETempDesc out;
        // The output starts with 99, so a call that left the descriptor untouched would be noticed
        // in the printed reply, in the failing case too.
        out.SetSInt32(99);
        EXPECT_EQ(c.answer, state.BuildResult(out, c.type, nullptr, 0, false)) << Code(c.type);
        std::string printed = Print(out);
        EXPECT_NE(std::string::npos, printed.find(c.reply)) << Code(c.type) << ": " << printed;
    }
}

TEST_F(ResolveStateTest, ResultOfOneValueAndInListMode) {
    AEResolveState state(paragraph, cTestWord, 0, 0, nullptr, nullptr);
    // Child 2 is the third word, "three". No result is set, so the reply has to be made from the
    // value's own data.
    state.SetValue(paragraph->Children()[2].Get(), 17);
    CAETempDesc out;
    EXPECT_EQ(0, state.BuildResult(out, typeUnicodeText, nullptr, 0, false));
    EXPECT_EQ("three", TextOf(out));

    CAETempDesc listed;
    // The flag 0x4000 wraps a single value in a list: the same state that gave plain text above
    // now gives a list of one item.
    EXPECT_EQ(0, state.BuildResult(listed, typeUnicodeText, nullptr, 0x4000, false));
    ASSERT_EQ(typeAEList, listed.GetType()) << Print(listed);
    ASSERT_EQ(1, CAEList::Over(listed.fDesc).CountItems());
    CAETempDesc item;
    // Descriptor list indexes are one-based, so 1 is the first item.
    CAEList::Over(listed.fDesc).GetNthDesc(1, item, typeWildCard, 0);
    EXPECT_EQ("three", TextOf(item));
}

TEST_F(ResolveStateTest, ResultOfAListValueAndOfAResultList) {
    AEResolveState state(paragraph, cTestWord, 0, 0, nullptr, nullptr);
    // A value that is itself a list gives a list reply even without the 0x4000 flag, with the
    // items in the order of the value.
    state.SetValue(Words({1, 3}).Get(), 18);
    CAETempDesc out;
    EXPECT_EQ(0, state.BuildResult(out, typeUnicodeText, nullptr, 0, false));
    ASSERT_EQ(typeAEList, out.GetType());
    CAETempDesc first, second;
    CAEList::Over(out.fDesc).GetNthDesc(1, first, typeWildCard, 0);
    CAEList::Over(out.fDesc).GetNthDesc(2, second, typeWildCard, 0);
    EXPECT_EQ("one", TextOf(first));
    EXPECT_EQ("three", TextOf(second));

    // Results win over the values; a 'null' result is filled from the value's item.
    CAEList results;
    results.InitList(CAEList::kInitList);
    CAETempDesc number;
    number.SetSInt32(7);
    // The result list becomes [7, null] beside the values [one, three]. Items are matched by
    // position: 7 replaces "one", and the null in second place is filled from the second value,
    // giving [7, three].
    results.AppendDesc(number);
    results.AppendDesc(AEDesc{typeNull, nullptr});
    state.result.Adopt(results);
    CAETempDesc merged;
    merged.SetEmptyList();
    // Disposing the list leaves a null descriptor, so this call builds its reply from nothing,
    // unlike the merging call below, which is given a live list.
    merged.Dispose();
    EXPECT_EQ(0, state.BuildResult(merged, typeUnicodeText, nullptr, 0, false));
    ASSERT_EQ(2, CAEList::Over(merged.fDesc).CountItems()) << Print(merged);
    CAETempDesc a, b;
    CAEList::Over(merged.fDesc).GetNthDesc(1, a, typeWildCard, 0);
    CAEList::Over(merged.fDesc).GetNthDesc(2, b, typeWildCard, 0);
    EXPECT_EQ("7", TextOf(a));
    EXPECT_EQ("three", TextOf(b));

    // Merging appends to what is there.
    CAETempDesc appended;
    appended.SetEmptyList();
    CAEList::Over(appended.fDesc).AppendDesc(number);
    // The last argument asks for merging: the one item already present is kept and the state's two
    // are added, 1 + 2 = 3.
    EXPECT_EQ(0, state.BuildResult(appended, typeUnicodeText, nullptr, 0, true));
    EXPECT_EQ(3, CAEList::Over(appended.fDesc).CountItems());
}

TEST_F(ResolveStateTest, ResultDescriptorOfTheAcceptableType) {
    // The state has no container and no value, so the text can come only from the result; the
    // wildcard type accepts it as it is.
    AEResolveState state(0);
    SetText(state.result, u"done");
    CAETempDesc out;
    EXPECT_EQ(0, state.BuildResult(out, typeWildCard, nullptr, 0, false));
    EXPECT_EQ("done", TextOf(out));
}

}  // namespace

// ---------------------------------------------------------------------------
// Event delivery

#include "AppleEvents/AEBuild.h"
#include "AppleEvents/AESend.h"
#include "ServerTestObjects.h"
#include "scripting/TAEList.h"
#include "scripting/TAEServerEvent.h"

namespace {

using namespace scripting_test;
using namespace test_om;

constexpr AEEventClass kProbeClass = 'Tres';
constexpr AEEventID kProbeID = 'prob';

// Delivery is observed through hooks: each of these objects appends its name to seen when it is
// offered the event, so seen gives the order of the offers. The documents also write their ID as
// the result, which lets a test tell whose result was kept.
class DispatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        servertest::TestAccessor();  // the accessor the specifiers resolve through
        app = TestApplication::New();
        alpha = app->AddDocument("Alpha", {"one"});
        beta = app->AddDocument("Beta", {"two"});
        gamma = app->AddDocument("Gamma", {"three"});
        // The target address is the current process, given by the special serial number {0,
        // kCurrentProcess}. The event has no parameters, since the tests put their targets into
        // the resolution state directly.
        ProcessSerialNumber self{0, kCurrentProcess};
        ASSERT_EQ(noErr, AEBuildAppleEvent(kProbeClass, kProbeID, typeProcessSerialNumber, &self, sizeof self,
                                           kAutoGenerateReturnID, kAnyTransactionID, appleEvent.Ptr(), nullptr, ""));
        event = TAEServerEvent::New(appleEvent, reply, nullptr);
        // The application offers every event on; documents handle it, or answer as told.
        app->SetEventHook([this](TestObject* self, TAEServerEvent&, AEResolveState&, AEFlags, AEResolveState*) {
            seen.push_back(self->Name());
            // Answering not handled is what lets delivery continue from the container to the
            // resolved value. A test that needs the application to stop the event installs another
            // hook.
            return int(kAEValueStatusNotHandled);
        });
        for (TestDocument* doc : {alpha, beta, gamma})
            doc->SetEventHook([this](TestObject* self, TAEServerEvent&, AEResolveState& target, AEFlags,
                                     AEResolveState*) {
                seen.push_back(self->Name());
                // The result is written before the answer is chosen, so even a document told to
                // refuse has set one. Lists can then show that a refused item's result is left
                // out.
                target.result.SetSInt32(self->ID());
                // answers is looked up at the time of the call, so a test can change a document's
                // answer between two deliveries without a new hook. A document with no entry
                // answers done.
                auto answer = answers.find(self->Name());
                return answer == answers.end() ? int(kAEValueStatusDone) : answer->second;
            });
    }
    void TearDown() override {
        // The event is released while the application is still registered, before the global
        // pointer is cleared.
        event = nullptr;
        AEValue::SetApplication(nullptr);
    }

    // A target state with the application as container and the key from the AEBuild syntax as 'data'.
    void TargetData(AEResolveState& state, const char* format) {
        state.container = app.Get();
        Build(state.key.BeginData(), format);
    }
    // Reads a result list back as integers, asking for each item as typeSInt32, so it can be
    // compared with the document IDs in one expression.
    std::vector<SInt32> ResultLongs(const AEResolveState& state) {
        std::vector<SInt32> longs;
        CAEList results(state.result);
        for (long i = 1; i <= results.CountItems(); ++i) {
            CAETempDesc item;
            results.GetNthDesc(i, item, typeSInt32, 0);
            longs.push_back(item.GetSInt32());
        }
        return longs;
    }

    SmartPtr<TestApplication> app;
    TestDocument* alpha = nullptr;
    TestDocument* beta = nullptr;
    TestDocument* gamma = nullptr;
    CAETempDesc appleEvent;
    CAETempDesc reply;
    SmartPtr<TAEServerEvent> event;
    std::vector<std::string> seen;
    std::map<std::string, int> answers;
};

// The argument is turned into text and joined with the neighbouring string literals, so DOC(2)
// becomes a specifier with seld:2. The argument must therefore be a literal number: a variable
// would put its name into the format.
#define DOC(n) "obj{want:type(docu), from:'null'(), form:indx, seld:" #n "}"

TEST_F(DispatchTest, TheContainerIsOfferedTheEventBeforeTheResolvedValue) {
    AEResolveState target(kAEOperationContainerFirst);
    target.container = app.Get();
    target.key.SetIndex(cTestDocument, 2, -1);
    EXPECT_EQ(0, target.Dispatch(*event, nullptr));
    EXPECT_EQ((std::vector<std::string>{"Test Application", "Beta"}), seen);
    EXPECT_EQ(0, target.dispatchResult);
    EXPECT_EQ(beta->ID(), target.result.GetSInt32());

    // A container that handles the event keeps it from the value.
    seen.clear();
    app->SetEventHook([this](TestObject* self, TAEServerEvent&, AEResolveState&, AEFlags, AEResolveState*) {
        seen.push_back(self->Name());
        return int(kAEValueStatusDone);
    });
    // This state has no operation bits, unlike the first one with kAEOperationContainerFirst, and
    // the container is still offered the event first.
    AEResolveState again(0);
    again.container = app.Get();
    again.key.SetIndex(cTestDocument, 1, -1);
    EXPECT_EQ(0, again.Dispatch(*event, nullptr));
    EXPECT_EQ((std::vector<std::string>{"Test Application"}), seen);
}

TEST_F(DispatchTest, AnswersOfTheHandlers) {
    struct Case {
        int answer;
        int dispatched;
    };
    // 8 and above end the delivery with that answer.
    for (Case c : {Case{8, 8}, Case{9, 9}, Case{12, 12}, Case{13, 13}}) {
        seen.clear();
        answers["Alpha"] = c.answer;
        AEResolveState target(0);
        target.container = app.Get();
        target.key.SetIndex(cTestDocument, 1, -1);
        EXPECT_EQ(c.dispatched, target.Dispatch(*event, nullptr)) << c.answer;
        // The two entries are the application, which declines, and Alpha, which gives the answer.
        // A third would mean the delivery went on after an answer of 8 or more.
        EXPECT_EQ(2u, seen.size()) << c.answer;
    }
    // Nothing resolved and nobody handling: not handled.
    seen.clear();
    AEResolveState missing(0);
    missing.container = app.Get();
    // There are three documents, so index 9 finds nothing. The application is still offered the
    // event, and as it declines, the delivery ends with 12 instead of raising an error.
    missing.key.SetIndex(cTestDocument, 9, -1);
    EXPECT_EQ(12, missing.Dispatch(*event, nullptr));
    EXPECT_EQ((std::vector<std::string>{"Test Application"}), seen);
}

TEST_F(DispatchTest, AHandlerAnsweringBelowEightSendsTheTargetBackIntoResolution) {
    int calls = 0;
    alpha->SetEventHook([&](TestObject*, TAEServerEvent&, AEResolveState& target, AEFlags, AEResolveState*) {
        ++calls;
        // Redirect to the third document and ask for resolution again.
        target.resolved = nullptr;
        // The old value was cleared together with the change of key; with Alpha still in the slot
        // there would be nothing for the loop to resolve. The loop now looks up index 3 and
        // delivers to Gamma, whose ID ends up as the result.
        target.key.SetIndex(cTestDocument, 3, -1);
        return int(kAEValueStatusResolveKey);
    });
    AEResolveState target(0);
    target.container = app.Get();
    target.key.SetIndex(cTestDocument, 1, -1);
    EXPECT_EQ(0, target.Dispatch(*event, nullptr));
    EXPECT_EQ(1, calls);
    EXPECT_EQ(gamma, target.resolved.Get());
    EXPECT_EQ(gamma->ID(), target.result.GetSInt32());
}

// The answer from the hook sends the loop round again with the same container. Without a memory of
// the first offer, the application would be asked on every turn; one offer followed by Beta's
// answer of 0 shows that it is asked once.
TEST_F(DispatchTest, AContainerThatTakesTheEventOnIsNotOfferedItAgain) {
    int offers = 0;
    app->SetEventHook([&](TestObject*, TAEServerEvent&, AEResolveState&, AEFlags, AEResolveState*) {
        ++offers;
        return int(kAEValueStatusResolveAgain);  // work left to the loop, as the core events do
    });
    AEResolveState target(0);
    target.container = app.Get();
    target.key.SetIndex(cTestDocument, 2, -1);
    EXPECT_EQ(0, target.Dispatch(*event, nullptr));
    EXPECT_EQ(1, offers);
    EXPECT_EQ(beta, target.resolved.Get());
    EXPECT_EQ(0, target.dispatchResult);
}

// The handler asks for resolution without changing the key, so each turn leads back to Alpha.
// Dispatch has to give up at some point and raise errAEEventFailed, or this test would not end.
TEST_F(DispatchTest, AHandlerThatAlwaysAsksForResolutionEndsWithAnError) {
    alpha->SetEventHook([](TestObject*, TAEServerEvent&, AEResolveState&, AEFlags, AEResolveState*) {
        return int(kAEValueStatusResolveKey);
    });
    AEResolveState target(0);
    target.container = app.Get();
    target.key.SetIndex(cTestDocument, 1, -1);
    EXPECT_EQ(errAEEventFailed, RaisedStatus([&] { target.Dispatch(*event, nullptr); }));
}

// Each specifier in the list is resolved and delivered separately. The results are gathered in a
// list in item order, and the values into a TAEValueList that replaces the single resolved value.
TEST_F(DispatchTest, AListOfSpecifiersIsDeliveredItemByItem) {
    AEResolveState target(kAEOperationContainerFirst);
    TargetData(target, "[" DOC(1) "," DOC(2) "," DOC(3) "]");
    EXPECT_EQ(0, target.Dispatch(*event, nullptr));
    EXPECT_EQ((std::vector<SInt32>{alpha->ID(), beta->ID(), gamma->ID()}), ResultLongs(target));
    auto* values = dynamic_cast<TAEValueList*>(target.resolved.Get());
    ASSERT_NE(nullptr, values);
    EXPECT_EQ(3, values->CountItems());
    EXPECT_EQ(0, target.dispatchResult);

    // The reply data is the list of the items' results.
    CAETempDesc out;
    EXPECT_EQ(0, target.BuildResult(out, typeSInt32, nullptr, 0, false));
    EXPECT_EQ(3, CAEList::Over(out.fDesc).CountItems()) << Print(out);
}

// Two refusals have different effects. An answer of no such object at Beta ends the list with 8
// before Gamma is reached; a cancelled Beta is skipped, Gamma still gets the event, and its 0 is
// the answer of the whole. In both cases the ID that Beta wrote is missing from the results.
TEST_F(DispatchTest, AnItemWithNoObjectStopsTheListAndOneCancelledDoesNot) {
    answers["Beta"] = kAEValueStatusNoSuchObject;
    AEResolveState stopped(0);
    TargetData(stopped, "[" DOC(1) "," DOC(2) "," DOC(3) "]");
    EXPECT_EQ(8, stopped.Dispatch(*event, nullptr));
    EXPECT_EQ((std::vector<SInt32>{alpha->ID()}), ResultLongs(stopped));
    EXPECT_EQ(8, stopped.dispatchResult);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "Gamma"), 0);

    seen.clear();
    answers["Beta"] = kAEValueStatusCancelled;
    AEResolveState cancelled(0);
    TargetData(cancelled, "[" DOC(1) "," DOC(2) "," DOC(3) "]");
    EXPECT_EQ(0, cancelled.Dispatch(*event, nullptr)) << "the last item's answer";
    EXPECT_EQ((std::vector<SInt32>{alpha->ID(), gamma->ID()}), ResultLongs(cancelled));
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "Gamma"), 1);
}

// Document 7 does not exist, which raises an error, unlike a handler's answer of 8, which Dispatch
// returns. The result and value of document 1 are stored in the target before the error leaves, so
// a caller that catches it can still use them.
TEST_F(DispatchTest, AnItemThatCannotBeResolvedRaisesAfterTheResultsSoFarAreStored) {
    AEResolveState target(0);
    TargetData(target, "[" DOC(1) "," DOC(7) "," DOC(3) "]");
    EXPECT_EQ(errAENoSuchObject, RaisedStatus([&] { target.Dispatch(*event, nullptr); }));
    EXPECT_EQ((std::vector<SInt32>{alpha->ID()}), ResultLongs(target));
    ASSERT_NE(nullptr, target.resolved.Get());
    EXPECT_EQ(1, target.resolved->CountItems());
}

TEST_F(DispatchTest, AnEmptyListIsDeliveredToNobody) {
    AEResolveState target(0);
    TargetData(target, "[]");
    EXPECT_EQ(0, target.Dispatch(*event, nullptr));
    EXPECT_TRUE(target.result.IsNull());
    EXPECT_EQ(nullptr, target.resolved.Get());
    // The application is the container and is offered the event once as usual; with no items there
    // is nothing to deliver after that, and the answer is 0 with no result and no value.
    EXPECT_EQ((std::vector<std::string>{"Test Application"}), seen);
}

TEST_F(DispatchTest, ASpecifierInADataKeyIsResolvedThroughTheAccessors) {
    AEResolveState target(0);
    TargetData(target, DOC(2));
    // Resolving replaces the data key with the specifier's own: the form read afterwards is the
    // absolute position from DOC(2), no longer that of plain data.
    EXPECT_EQ(beta, target.GetValue(0, true));
    EXPECT_EQ(DescType(formAbsolutePosition), target.key.keyForm);

    AEResolveState dispatched(0);
    // Paragraph 1 of document 3 has a container of its own, so Gamma takes the application's place
    // in the state. That is why the application does not appear in seen.
    TargetData(dispatched, "obj{want:type(cpar), from:" DOC(3) ", form:indx, seld:1}");
    dispatched.key.context = intptr_t(cTestApplication);
    // The specifier's own container, the document, is offered the event first.
    answers["Gamma"] = kAEValueStatusNotHandled;
    int paragraphCalls = 0;
    // This hook counts calls and does not add to seen, so the paragraph's turn shows in
    // paragraphCalls alone.
    gamma->Paragraph(1)->SetEventHook([&](TestObject*, TAEServerEvent&, AEResolveState&, AEFlags, AEResolveState*) {
        ++paragraphCalls;
        return int(kAEValueStatusNotHandled);
    });
    EXPECT_EQ(12, dispatched.Dispatch(*event, nullptr)) << "nobody takes the event";
    EXPECT_EQ(gamma, dispatched.container.Get());
    EXPECT_EQ(gamma->Paragraph(1), dispatched.resolved.Get());
    EXPECT_EQ((std::vector<std::string>{"Gamma"}), seen);
    EXPECT_EQ(1, paragraphCalls);
}

}  // namespace

// ---------------------------------------------------------------------------
// Core events served against the model: the container takes the event on once.

namespace {

using namespace scripting_test;
using namespace test_om;

// Sends complete core events built from text and checks both the model afterwards and the reply.
// Element counts are compared exactly, since a container that handled an event twice would insert
// or delete once too often.
class CoreEventTest : public ::testing::Test {
protected:
    void SetUp() override {
        servertest::TestAccessor();
        app = TestApplication::New();
        notes = app->AddDocument("Notes", {"one two", "three"});
    }
    void TearDown() override { AEValue::SetApplication(nullptr); }

    // Serves the event, then answers its reply's error (0) and puts its result into result.
    OSStatus Serve(AEEventID id, const char* params, CAEDesc* result = nullptr) {
        CAETempDesc event;
        ProcessSerialNumber self{0, kCurrentProcess};
        OSStatus err = AEBuildAppleEvent(kAECoreSuite, id, typeProcessSerialNumber, &self, sizeof self,
                                         kAutoGenerateReturnID, kAnyTransactionID, event.Ptr(), nullptr, params);
        // A mistake in the parameter text shows up here as the builder's own error, before
        // anything is served.
        if (err)
            return err;
        CAETempDesc reply;
        AEBuildAppleEvent('aevt', 'ansr', typeNull, nullptr, 0, kAutoGenerateReturnID, kAnyTransactionID, reply.Ptr(),
                          nullptr, "");
        // The served event is given the address of the fixture's dispatcher, which outlives it,
        // and the reply that Finish must have completed before the result is read.
        SmartPtr<TAEServerEvent> served = TAEServerEvent::New(event, reply, &dispatcher);
        try {
            served->Serve();
            served->Finish();
        } catch (const Exception& e) {
            // A raised error becomes a plain status, so tests compare failures the same way
            // whether they were raised or recorded in the event.
            return e.GetError();
        }
        if (result)
            AEGetParamDesc(reply.Ptr(), keyDirectObject, typeWildCard, result->Ptr());
        return served->GetErrorCode();
    }

    AEDispatcher dispatcher;
    SmartPtr<TestApplication> app;
    TestDocument* notes = nullptr;
};

// The document is named by name and not by index, so the specifier in a reply shows the same name
// form for the container.
#define NOTES "obj{want:type(docu), from:'null'(), form:name, seld:" AE_TEXT("Notes") "}"

TEST_F(CoreEventTest, MakeInsertsOneElementAndAnswersItsSpecifier) {
    CAETempDesc made;
    // The insertion location is the end of a document with two paragraphs, so the new one is child
    // 2 in the vector and seld:3 in the answered specifier, which counts from 1.
    ASSERT_EQ(noErr, Serve(kAECreateElement,
                           "kocl:type(cpar), insh:insl{kobj:" NOTES ", kpos:enum('end ')}, data:" AE_TEXT("four"),
                           &made));
    ASSERT_EQ(3u, notes->Children().size());
    EXPECT_EQ("four", notes->Children()[2]->Text());
    EXPECT_EQ("obj{want:type(cpar), from:obj{want:type(docu), from:'null'(), form:name, seld:utxt(" AE_TEXT("Notes")
              ")}, form:indx, seld:3}",
              Print(made));

    // Here the location is relative to an element: before paragraph 1, which puts the new
    // paragraph at child 0 and moves the others up.
    ASSERT_EQ(noErr, Serve(kAECreateElement,
                           "kocl:type(cpar), insh:insl{kobj:obj{want:type(cpar), from:" NOTES
                           ", form:indx, seld:1}, kpos:enum('befo')}, data:" AE_TEXT("zero")));
    ASSERT_EQ(4u, notes->Children().size());
    EXPECT_EQ("zero", notes->Children()[0]->Text());
}

TEST_F(CoreEventTest, DeleteRemovesEveryElementItNames) {
    ASSERT_EQ(noErr, Serve('delo', "'----':obj{want:type(cpar), from:" NOTES ", form:indx, seld:1}"));
    ASSERT_EQ(1u, notes->Children().size());
    EXPECT_EQ("three", notes->Children()[0]->Text());
    // One paragraph is left, so index 4 names nothing: the event fails, and the unchanged count
    // shows that a failed deletion removes nothing.
    EXPECT_EQ(errAENoSuchObject, Serve('delo', "'----':obj{want:type(cpar), from:" NOTES ", form:indx, seld:4}"));
    EXPECT_EQ(1u, notes->Children().size());
}

TEST_F(CoreEventTest, GetDataOfElementsAndProperties) {
    CAETempDesc names;
    // The words are asked of the document, not of a paragraph, so the request runs across both
    // paragraphs and the contents come back as one list in document order.
    ASSERT_EQ(noErr, Serve('getd', "'----':obj{want:type(prop), from:obj{want:type(cwor), from:" NOTES
                                   ", form:indx, seld:abso('all ')}, form:prop, seld:type(pcnt)}",
                           &names));
    EXPECT_EQ("[utxt(" AE_TEXT("one") "), utxt(" AE_TEXT("two") "), utxt(" AE_TEXT("three") ")]", Print(names));
}

}  // namespace

// ---------------------------------------------------------------------------
// Pending operations carried out by the resolution loop

namespace {

// A container that records the deletions and insertions it is asked for.
class OperationRecorder : public AEValue {
public:
    // Together with the next method this keeps key resolution out of the way: the recorder calls
    // itself a single object and answers done for any key, so what remains to observe is the
    // handling of the pending operations.
    AEValueKind GetKind(AEFlags, DescType) override { return kAEKindObject | kAEKindSingle; }
    int ResolveKeyForm(AEResolveState&, AEFlags, AEResolveState*, TAEServerEvent*) override {
        return kAEValueStatusDone;
    }
    int HandleDelete(AEResolveState& target, AEFlags, TAEServerEvent*, AEResolveState* location) override {
        // The text records two facts about the call: " alone" when no location was passed, and "
        // marked" when the delete bit is still set in the state the handler gets.
        calls.push_back(std::string("delete") + (location ? "" : " alone") +
                        ((target.operations & kAEOperationDelete) ? " marked" : ""));
        return deleteAnswer;
    }
    int HandleInsertion(AEResolveState&, AEResolveState&, AEFlags, TAEServerEvent*) override {
        calls.push_back("insert");
        return insertAnswer;
    }
    std::vector<std::string> calls;
    int deleteAnswer = kAEValueStatusDone;
    int insertAnswer = kAEValueStatusDone;
};

TEST(ResolvePendingOperations, EachPendingOperationRunsOnceInItsOrder) {
    struct Case {
        const char* what;
        UInt32 bits;
        bool withLocation;
        int insertAnswer;
        int status;
        std::vector<std::string> target;
        std::vector<std::string> source;
        UInt32 bitsLeft;
    };
    // The plain delete is recorded without " marked", so its bit is gone before the handler runs.
    // In a move the source's deletion is marked, as the location's state carries the delete bit at
    // that time. An insertion without a location gives 12 and still drops its bit, while a move
    // whose insertion answers 2 keeps both bits, so it can be taken up again and the source is not
    // yet deleted.
    const Case cases[] = {
        {"delete", kAEOperationDelete, false, 0, 0, {"delete alone"}, {}, 0},
        {"insert", kAEOperationInsert, true, 0, 0, {"insert"}, {}, 0},
        {"insert without a location", kAEOperationInsert, false, 0, 12, {}, {}, 0},
        {"move: insert, then the source deleted", kAEOperationInsert | kAEOperationMove, true, 0, 0, {"insert"},
         {"delete alone marked"}, 0},
        {"move whose insertion asks for more stops at once", kAEOperationInsert | kAEOperationMove, true, 2, 2,
         {"insert"}, {}, kAEOperationInsert | kAEOperationMove},
        {"delete, then insert", kAEOperationDelete | kAEOperationInsert, true, 0, 0, {"delete", "insert"}, {}, 0},
    };
    for (const Case& c : cases) {
        SmartPtr<OperationRecorder> container(new (std::nothrow) OperationRecorder());
        SmartPtr<OperationRecorder> source(new (std::nothrow) OperationRecorder());
        container->insertAnswer = c.insertAnswer;
        // The source recorder is the container of the location, so the second half of a move shows
        // up in its calls and not in those of the target's container.
        AEResolveState location(source.Get(), cTestWord, 0, 0, nullptr, nullptr);
        AEResolveState target(container.Get(), cTestWord, c.bits, 0, nullptr, nullptr);
        // With the 'self' form the container is itself the target, so no element has to be found
        // before the operations run.
        target.key.SetSelfForm();
        EXPECT_EQ(c.status, target.Resolve(0, nullptr, c.withLocation ? &location : nullptr)) << c.what;
        EXPECT_EQ(c.target, container->calls) << c.what;
        EXPECT_EQ(c.source, source->calls) << c.what;
        // The mask limits the comparison to the three operations under test; other bits in
        // operations do not affect the outcome.
        EXPECT_EQ(c.bitsLeft, target.operations & (kAEOperationDelete | kAEOperationInsert | kAEOperationMove))
            << c.what;
    }
}

}  // namespace
