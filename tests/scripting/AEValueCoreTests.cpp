// The core-suite handlers of scriptable values: insertion and adoption of new
// elements, deletion, and the dispatch of one operation over every target of
// a resolution state (single objects, lists of objects, lists given as data,
// pairs of targets and locations).

#include "scripting/AEValue.h"

#include "AppleEvents/AEBuild.h"
#include "AppleEvents/AESend.h"
#include "scripting/AEDispatcher.h"
#include "scripting/AEObjectModelCodes.h"
#include "scripting/AEResolveState.h"
#include "scripting/CAEList.h"
#include "scripting/TAEList.h"
#include "scripting/TAEProtoObject.h"
#include "scripting/TAEResultStream.h"
#include "scripting/TAEServerEvent.h"

#include "ScriptingTestSupport.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using scripting_test::Code;
using scripting_test::RaisedStatus;

// The array parameter accepts just four characters and their terminator, so a code of the wrong
// length does not compile.
constexpr FourCharCode C(const char (&text)[5]) { return FourCharCodeFromText(text); }

// A kind combines what a value is with how many it stands for. The dispatch tests below depend on
// the second part: a single value gets one handler call, while a list is walked item by item.
constexpr AEValueKind kOneObject = kAEKindObject | kAEKindSingle;
constexpr AEValueKind kObjectList = kAEKindObject | kAEKindList;
constexpr DescType kThingClass = FourCharCodeFromText("THNG");

// An element of a box; it knows its container without holding it.
class Thing : public AEValue {
public:
    static SmartPtr<Thing> New(std::string name, AEValue* container) {
        return SmartPtr<Thing>(new Thing(std::move(name), container));
    }
    AEValueKind GetKind(AEFlags, DescType) override { return kOneObject; }
    DescType GetClass() override { return kThingClass; }
    // Without a container the base class answers, so that the caller's errIfNone keeps its
    // meaning.
    SmartPtr<AEValue> GetContainer(OSErr errIfNone) override {
        if (!fContainer)
            return AEValue::GetContainer(errIfNone);
        return fContainer;
    }

    const std::string name;
    // A bare pointer, so the container must outlive the thing. Holding it would risk a cycle with
    // containers that hold their elements.
    AEValue* fContainer;

    // Who made the thing, as InitNewElement was told.
    AEValue* creator = nullptr;

protected:
    Thing(std::string name_, AEValue* container) : name(std::move(name_)), fContainer(container) {}
};

// Gives "-" for null as well as for a value that is not a Thing, because dynamic_cast yields null
// in both cases. Handlers can therefore record targets that hold no value.
std::string NameOf(AEValue* value) {
    auto* thing = dynamic_cast<Thing*>(value);
    return thing ? thing->name : std::string("-");
}

// A container of things that can delete them.
class Box : public AEValue {
public:
    static SmartPtr<Box> New() { return SmartPtr<Box>(new Box); }
    AEValueKind GetKind(AEFlags, DescType) override { return kOneObject; }

    // Nothing is really removed. The name goes into a log whose order the tests check, and the
    // flags kept are those of the last call.
    int Delete(AEResolveState& target, AEFlags flags, TAEServerEvent*, AEResolveState*) override {
        deleted.push_back(NameOf(target.resolved.Get()));
        deleteFlags = flags;
        return kAEValueStatusDone;
    }

    std::vector<std::string> deleted;
    AEFlags deleteFlags = 0;
};

// A prototype: it makes a new thing in whatever container asks.
class Maker : public AEValue {
public:
    static SmartPtr<Maker> New(bool makesNothing = false) { return SmartPtr<Maker>(new Maker(makesNothing)); }
    AEValueKind GetKind(AEFlags, DescType) override { return kOneObject; }
    // The class is recorded only when something is made, and it is 0 when no key came along. The
    // new thing normally names the asking container as its own, which is what adoption checks.
    SmartPtr<AEValue> NewElement(AEFlags, AEValue* container, const AEObjectSpec* key) override {
        if (fMakesNothing)
            return nullptr;
        askedClass = key ? key->desiredClass : 0;
        return Thing::New("made", fElsewhere ? fElsewhere : container);
    }
    // Left empty so that creation through this prototype does nothing more to the new element than
    // NewElement did.
    void InitNewElement(AEValue*, AEFlags, AEValue*, const AEObjectSpec*) override {}

    // When set, new things claim this container instead of the one that asked, which is the case
    // adoption has to refuse.
    AEValue* fElsewhere = nullptr;
    DescType askedClass = 0;

private:
    explicit Maker(bool makesNothing) : fMakesNothing(makesNothing) {}
    bool fMakesNothing;
};

// A thing that tells InitNewElement who created it.
class Recorder : public Thing {
public:
    static SmartPtr<Recorder> New(AEValue* container) { return SmartPtr<Recorder>(new Recorder(container)); }
    void InitNewElement(AEValue* creatorValue, AEFlags, AEValue*, const AEObjectSpec*) override {
        creator = creatorValue;
    }

private:
    explicit Recorder(AEValue* container) : Thing("recorded", container) {}
};

// Makes a Recorder, so a test can see from the new element's creator field whether CreateElement
// went on to initialise it, and with whom.
class Duplicator : public AEValue {
public:
    AEValueKind GetKind(AEFlags, DescType) override { return kOneObject; }
    SmartPtr<AEValue> NewElement(AEFlags, AEValue* container, const AEObjectSpec*) override {
        return Recorder::New(container);
    }
};

SmartPtr<TAEValueList> ListOf(const std::vector<SmartPtr<Thing>>& things) {
    SmartPtr<TAEValueList> list = TAEValueList::New();
    // Index -1 appends, so the list keeps the order of the vector. The tests on walking order rest
    // on this.
    for (const auto& thing : things)
        list->SetValueAt(-1, thing.Get());
    return list;
}

// A state that holds its value already: nothing is left to resolve.
void HoldValue(AEResolveState& state, AEValue* container, AEValue* value, AEValueKind kind) {
    // With the status set to done, the dispatch takes the value and kind given here as they are.
    // The key is just a neutral form with the right class, so tests that need an insertion
    // position must set their own key after this call.
    state.container = container;
    state.resolved = value;
    state.kind = kind;
    state.key.SetForm(kAEAll, kThingClass);
    state.status = kAEValueStatusDone;
}

struct Fixture {
    // Declared before the things because they point to it without holding it: members are
    // destroyed in reverse order, so the box goes last.
    SmartPtr<Box> box = Box::New();
    std::vector<SmartPtr<Thing>> things{Thing::New("one", box.Get()), Thing::New("two", box.Get()),
                                        Thing::New("three", box.Get())};
};

// A handler that records the items it sees and answers per item.
struct RecordingHandler {
    std::vector<std::string> seen;
    // By default each item succeeds. Tests replace this function to set a result, return another
    // status or raise for a chosen name.
    std::function<int(const std::string&, AEResolveState&)> answer = [](const std::string&, AEResolveState&) {
        return kAEValueStatusDone;
    };

    AEDispatchProc Proc() {
        // The procedure refers to this handler through a captured pointer, so the handler must
        // outlive the dispatch. The name is recorded before the answer is asked for, which means
        // an item whose answer raises still appears among those seen.
        return [this](AEValue*, AEResolveState& state, AEFlags, TAEServerEvent*, AEResolveState*) {
            std::string name = NameOf(state.resolved.Get());
            seen.push_back(name);
            return answer(name, state);
        };
    }
};

// ---------------------------------------------------------------------------
// Deletion

TEST(AEValueDelete, SingleTargetIsDeletedByItsContainerOnce) {
    Fixture f;
    AEResolveState state;
    HoldValue(state, f.box.Get(), f.things[1].Get(), kOneObject);
    state.operations = kAEOperationDelete;
    EXPECT_EQ(f.box->HandleDelete(state, 0, nullptr, nullptr), kAEValueStatusDone);
    EXPECT_EQ(f.box->deleted, (std::vector<std::string>{"two"}));
    // The call passed flags 0, so the deleting flag was added by HandleDelete itself on the way to
    // the container's Delete.
    EXPECT_TRUE(f.box->deleteFlags & kAEFlagDeleting);
}

TEST(AEValueDelete, ListIsDeletedFromTheLastItemToTheFirst) {
    Fixture f;
    AEResolveState state;
    // The list is a temporary that ends with this statement. From here on it lives through the
    // reference in the state.
    HoldValue(state, f.box.Get(), ListOf(f.things).Get(), kObjectList);
    EXPECT_EQ(f.box->HandleDelete(state, 0, nullptr, nullptr), kAEValueStatusDone);
    // Deleting from the end keeps the positions of the items still to go valid. In the other
    // direction, removing item 1 would turn item 2 into item 1.
    EXPECT_EQ(f.box->deleted, (std::vector<std::string>{"three", "two", "one"}));
    // The operation bits must be gone afterwards, or a loop looking at the same state could carry
    // out the deletion again.
    EXPECT_EQ(state.operations & (kAEOperationDelete | kAEOperationInsert | kAEOperationMove), 0u);
}

TEST(AEValueDelete, BaseValueDoesNotDelete) {
    Fixture f;
    AEResolveState state;
    // The container here is a Thing, which does not override Delete, so the answer comes from the
    // base class.
    HoldValue(state, f.things[0].Get(), f.things[1].Get(), kOneObject);
    EXPECT_EQ(f.things[0]->HandleDelete(state, 0, nullptr, nullptr), kAEValueStatusNotHandled);
}

// ---------------------------------------------------------------------------
// Dispatch over one target and over lists

TEST(AEValueDispatch, TargetWithoutValueOrKindIsNotHandled) {
    Fixture f;
    RecordingHandler handler;
    AEResolveState empty;
    HoldValue(empty, f.box.Get(), nullptr, 0);
    EXPECT_EQ(f.box->DispatchOnTarget(empty, 0, nullptr, nullptr, handler.Proc()), kAEValueStatusNotHandled);

    // Overrides nothing, so its GetKind is that of the base class. Together with kind 0 in the
    // state, neither the state nor the value says what the target is.
    struct NoKind : AEValue {};
    SmartPtr<AEValue> plain(new NoKind);
    AEResolveState kindless;
    HoldValue(kindless, f.box.Get(), plain.Get(), 0);
    EXPECT_EQ(f.box->DispatchOnTarget(kindless, 0, nullptr, nullptr, handler.Proc()), kAEValueStatusNotHandled);
    // Covers both targets above: they are turned away before the handler is called.
    EXPECT_TRUE(handler.seen.empty());
}

TEST(AEValueDispatch, HandlerAnswerAboveSevenEndsTheDispatch) {
    Fixture f;
    RecordingHandler handler;
    // The handler's status must come back unchanged instead of being turned into done or not
    // handled.
    handler.answer = [](const std::string&, AEResolveState&) { return kAEValueStatusCancelled; };
    AEResolveState state;
    HoldValue(state, f.box.Get(), f.things[0].Get(), kOneObject);
    EXPECT_EQ(f.box->DispatchOnTarget(state, 0, nullptr, nullptr, handler.Proc()), kAEValueStatusCancelled);
    EXPECT_EQ(handler.seen, (std::vector<std::string>{"one"}));
}

TEST(AEValueDispatch, ListWalksUpwardsGatheringResultsAndTargets) {
    Fixture f;
    RecordingHandler handler;
    int next = 0;
    handler.answer = [&](const std::string&, AEResolveState& item) {
        // Each item has a state of its own with its own result, here 10, 20 and 30 in walking
        // order. The dispatch has to collect these into the result of the outer state.
        item.result.SetSInt32(++next * 10);
        return kAEValueStatusDone;
    };
    AEResolveState state;
    HoldValue(state, f.box.Get(), ListOf(f.things).Get(), kObjectList);
    EXPECT_EQ(f.box->DispatchOnTarget(state, 0, nullptr, nullptr, handler.Proc()), kAEValueStatusDone);
    EXPECT_EQ(handler.seen, (std::vector<std::string>{"one", "two", "three"}));

    ASSERT_EQ(state.result.GetType(), typeAEList);
    const CAEList& results = CAEList::Over(state.result);
    ASSERT_EQ(results.CountItems(), 3);
    for (long i = 1; i <= 3; ++i) {
        CAETempDesc item;
        results.GetNthDesc(i, item, typeSInt32, 0);
        EXPECT_EQ(item.GetSInt32(), SInt32(i * 10));
    }
    // The targets are gathered as well: the state ends with a list of the items served, in order,
    // whose container is the box. A later step can therefore treat the outcome like any other list
    // of objects.
    ASSERT_NE(state.resolved, nullptr);
    EXPECT_EQ(state.kind, kObjectList);
    EXPECT_EQ(state.resolved->CountItems(), 3);
    EXPECT_EQ(NameOf(state.resolved->GetItem(2, 0, typeWildCard, nullptr).Get()), "two");
    EXPECT_EQ(state.resolved->GetContainer(0).Get(), f.box.Get());
}

TEST(AEValueDispatch, ListWithoutResultsClearsTheResult) {
    Fixture f;
    RecordingHandler handler;
    AEResolveState state;
    HoldValue(state, f.box.Get(), ListOf(f.things).Get(), kObjectList);
    EXPECT_EQ(f.box->DispatchOnTarget(state, 0, nullptr, nullptr, handler.Proc()), kAEValueStatusDone);
    // When no item sets a result, the outer result is null and not an empty list, so a reply can
    // tell "no results" from "a list of none". The targets are still gathered.
    EXPECT_TRUE(state.result.IsNull());
    EXPECT_EQ(state.resolved->CountItems(), 3);
}

TEST(AEValueDispatch, NoSuchObjectForTheSecondItemStopsTheWalk) {
    Fixture f;
    RecordingHandler handler;
    handler.answer = [](const std::string& name, AEResolveState&) {
        // A returned status ends the walk here just as a raised error does in the next test:
        // "three" is never reached, and the status becomes that of the whole dispatch.
        return name == "two" ? kAEValueStatusNoSuchObject : kAEValueStatusDone;
    };
    AEResolveState state;
    HoldValue(state, f.box.Get(), ListOf(f.things).Get(), kObjectList);
    EXPECT_EQ(f.box->DispatchOnTarget(state, 0, nullptr, nullptr, handler.Proc()), kAEValueStatusNoSuchObject);
    EXPECT_EQ(handler.seen, (std::vector<std::string>{"one", "two"}));
}

TEST(AEValueDispatch, ExceptionForOneItemEndsTheWalkUnlessContinuingOnError) {
    // The same failure at "two" is run with and without the flag. Without it the error leaves the
    // dispatch after two items. With it the error is swallowed, "three" is still served and the
    // whole dispatch reports done.
    struct Case {
        AEFlags flags;
        OSStatus raised;
        std::vector<std::string> seen;
    };
    const Case cases[] = {
        {0, -1728, {"one", "two"}},
        {kAEFlagContinueOnError, noErr, {"one", "two", "three"}},
    };
    for (const Case& c : cases) {
        Fixture f;
        RecordingHandler handler;
        handler.answer = [](const std::string& name, AEResolveState&) -> int {
            if (name == "two")
                RaiseOSErr(CODE_LOCATION, -1728);
            return kAEValueStatusDone;
        };
        AEResolveState state;
        HoldValue(state, f.box.Get(), ListOf(f.things).Get(), kObjectList);
        // Assigned inside the lambda, so it means something only when nothing was raised. That is
        // why it is checked under a condition below.
        int status = 0;
        EXPECT_EQ(RaisedStatus([&] { status = f.box->DispatchOnTarget(state, c.flags, nullptr, nullptr, handler.Proc()); }),
                  c.raised);
        EXPECT_EQ(handler.seen, c.seen);
        if (!c.raised) {
            EXPECT_EQ(status, kAEValueStatusDone);
        }
    }
}

TEST(AEValueDispatch, DataKeyListGivesEachItemItsOwnKeyData) {
    Fixture f;
    std::vector<SInt32> keys;
    AEDispatchProc proc = [&](AEValue*, AEResolveState& item, AEFlags, TAEServerEvent*, AEResolveState*) {
        // The outer key holds the whole list, but each call sees a key whose data is one number.
        // The keys 5, 6 and 7 give the results 6, 7 and 8.
        keys.push_back(item.key.KeyData().GetSInt32());
        item.result.SetSInt32(item.key.KeyData().GetSInt32() + 1);
        return kAEValueStatusDone;
    };
    AEResolveState state;
    state.container = f.box.Get();
    // No value is set in this state. The objects exist just as a list in the key data, which is
    // what makes the dispatch split the key instead of walking a resolved list.
    CAEList& data = CAEList::Over(state.key.BeginData());
    for (SInt32 value : {5, 6, 7}) {
        CAETempDesc item;
        item.SetSInt32(value);
        data.AppendDesc(item);
    }
    state.status = kAEValueStatusDone;
    EXPECT_EQ(f.box->DispatchOnTarget(state, 0, nullptr, nullptr, proc), kAEValueStatusDone);
    EXPECT_EQ(keys, (std::vector<SInt32>{5, 6, 7}));
    EXPECT_EQ(CAEList::Over(state.result).CountItems(), 3);
    // No item had a value: the state's value is cleared, as data.
    EXPECT_EQ(state.resolved, nullptr);
    EXPECT_EQ(state.kind, kAEKindData);
}

// ---------------------------------------------------------------------------
// Pairs of targets and locations

TEST(AEValueDispatchPair, DataLocationThatIsNoSpecifierCallsTheHandlerAtOnce) {
    Fixture f;
    int calls = 0;
    AEDispatchProc proc = [&](AEValue* value, AEResolveState& target, AEFlags, TAEServerEvent*,
                              AEResolveState* location) {
        ++calls;
        EXPECT_EQ(value, f.box.Get());
        EXPECT_EQ(location->key.KeyData().GetSInt32(), 42);
        // Marks the target as finished from inside the handler, since the dispatch has no value
        // for it and there is nothing to look up.
        target.status = kAEValueStatusDone;
        return kAEValueStatusFinal;
    };
    AEResolveState target;
    HoldValue(target, f.box.Get(), nullptr, 0);
    AEResolveState location;
    // A plain number cannot be resolved to an object, so the pair dispatch hands the location over
    // as data. That is how a command can insert a bare value.
    location.key.BeginData().SetSInt32(42);
    EXPECT_EQ(f.box->DispatchOnTargetPair(target, location, 0, nullptr, proc), kAEValueStatusFinal);
    // One call is enough: a final answer must not lead to another round with the same pair.
    EXPECT_EQ(calls, 1);
}

TEST(AEValueDispatchPair, ListLocationWalksUpwardsOrDownwardsForAMove) {
    struct Case {
        UInt32 operations;
        std::vector<std::string> order;
    };
    // A move takes its objects away from where they are, so its list is walked from the end and
    // the first pair shows "three". A plain insertion keeps the order and begins with "one".
    const Case cases[] = {
        {kAEOperationInsert, {"one", "two", "three"}},
        {kAEOperationInsert | kAEOperationMove, {"three", "two", "one"}},
    };
    for (const Case& c : cases) {
        Fixture f;
        std::vector<std::string> seen;
        AEDispatchProc proc = [&](AEValue*, AEResolveState& target, AEFlags, TAEServerEvent*,
                                  AEResolveState* location) {
            seen.push_back(NameOf(location->resolved.Get()));
            target.result.SetSInt32(SInt32(seen.size()));
            return kAEValueStatusFinal;
        };
        AEResolveState target;
        HoldValue(target, f.box.Get(), nullptr, 0);
        target.operations = c.operations;
        AEResolveState location;
        HoldValue(location, f.box.Get(), ListOf(f.things).Get(), kObjectList);
        // Every pair answers final, which ends the walk at the first pair.
        EXPECT_EQ(f.box->DispatchOnTargetPair(target, location, 0, nullptr, proc), kAEValueStatusFinal);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0], c.order[0]);
        // The insertion and move bits are cleared even though the walk ended early with a final
        // answer.
        EXPECT_EQ(target.operations & (kAEOperationInsert | kAEOperationMove), 0u);
    }
}

TEST(AEValueDispatchPair, InsertionOfEveryItemOfAListGathersTheNewElements) {
    Fixture f;
    SmartPtr<Box> destination = Box::New();
    AEResolveState target;
    HoldValue(target, destination.Get(), nullptr, 0);
    target.operations = kAEOperationInsert;
    // Replaces the neutral key from HoldValue. The class in this key is what each prototype is
    // later asked to make.
    target.key.SetForm(kAEEnd, kThingClass);

    // Three prototypes, each making one new thing in the destination.
    SmartPtr<TAEValueList> makers = TAEValueList::New();
    // Keeps the makers within reach, so that the class they were asked for can be read after the
    // dispatch.
    std::vector<SmartPtr<Maker>> held;
    for (int i = 0; i < 3; ++i) {
        held.push_back(Maker::New());
        makers->SetValueAt(-1, held.back().Get());
    }
    AEResolveState location;
    HoldValue(location, f.box.Get(), makers.Get(), kObjectList);

    AEDispatchProc proc = [](AEValue* value, AEResolveState& t, AEFlags flags, TAEServerEvent* event,
                             AEResolveState* l) {
        int status = value->InsertAtLocation(t, *l, flags, event);
        t.status = kAEValueStatusDone;  // the element is known: nothing is left to resolve
        // InsertAtLocation asks for its new key to be resolved next. The element is already at
        // hand here, so the request counts as done and the walk goes on to the next prototype.
        // Other statuses pass through unchanged.
        return status == kAEValueStatusResolveKey ? kAEValueStatusDone : status;
    };
    EXPECT_EQ(destination->DispatchOnTargetPair(target, location, 0, nullptr, proc), kAEValueStatusDone);
    ASSERT_NE(target.resolved, nullptr);
    EXPECT_EQ(target.kind, kObjectList);
    // Each of the three insertions left one element in its own target state, and the outer target
    // ends with all of them as a list in the destination.
    EXPECT_EQ(target.resolved->CountItems(), 3);
    EXPECT_EQ(target.resolved->GetContainer(0).Get(), destination.Get());
    for (long i = 1; i <= 3; ++i)
        EXPECT_EQ(NameOf(target.resolved->GetItem(i, 0, typeWildCard, nullptr).Get()), "made");
    EXPECT_EQ(held[0]->askedClass, kThingClass);
}

// ---------------------------------------------------------------------------
// Insertion, adoption and creation

TEST(AEValueInsertion, NewElementIsAdoptedByItsContainer) {
    Fixture f;
    SmartPtr<Maker> maker = Maker::New();
    AEResolveState target;
    HoldValue(target, nullptr, nullptr, 0);
    // Two operations go in, so that the check on the bits below can tell clearing the insertion
    // from clearing everything.
    target.operations = kAEOperationInsert | kAEOperationReplyData;
    target.key.SetForm(kAEEnd, kThingClass);
    AEResolveState location;
    HoldValue(location, nullptr, maker.Get(), kOneObject);

    // The element is made by asking the location's value for a new element of this box, and is
    // then adopted into the target. The status tells the caller that the target has a new key to
    // resolve.
    EXPECT_EQ(f.box->InsertAtLocation(target, location, 0, nullptr), kAEValueStatusResolveKey);
    EXPECT_EQ(target.container.Get(), f.box.Get());
    EXPECT_EQ(NameOf(target.resolved.Get()), "made");
    EXPECT_EQ(target.kind, kOneObject);
    // The key went in as "at the end" and comes out as "inside": it no longer describes a place
    // for insertion.
    EXPECT_EQ(target.key.keyForm, DescType(kAEInside));
    EXPECT_EQ(target.status, kAEValueStatusResolveKey);
    // The insertion bit has been used up, so the loop will not insert twice. The reply bit stays
    // for the answer that is still to be given.
    EXPECT_EQ(target.operations, UInt32(kAEOperationReplyData));
    EXPECT_EQ(maker->askedClass, kThingClass);
}

TEST(AEValueInsertion, NothingToInsertOrAnElementOfAnotherContainerIsNotHandled) {
    Fixture f;
    SmartPtr<Box> elsewhere = Box::New();
    SmartPtr<Maker> nothing = Maker::New(true);
    SmartPtr<Maker> foreign = Maker::New();
    foreign->fElsewhere = elsewhere.Get();
    // Three ways to end without an element: no source at all, a prototype that makes nothing, and
    // one whose element names another box as its container. In each case the target must stay
    // empty, so that a caller can try something else.
    for (AEValue* source : {static_cast<AEValue*>(nullptr), static_cast<AEValue*>(nothing.Get()),
                            static_cast<AEValue*>(foreign.Get())}) {
        AEResolveState target;
        HoldValue(target, nullptr, nullptr, 0);
        AEResolveState location;
        HoldValue(location, nullptr, source, source ? kOneObject : 0);
        EXPECT_EQ(f.box->InsertAtLocation(target, location, 0, nullptr), kAEValueStatusNotHandled);
        EXPECT_EQ(target.resolved, nullptr);
    }
    AEResolveState target;
    EXPECT_EQ(f.box->AdoptNewElement(target, nullptr, 0, nullptr), kAEValueStatusNotHandled);
}

TEST(AEValueInsertion, CreateElementInitialisesTheNewElementWithItsCreator) {
    Fixture f;
    SmartPtr<Duplicator> duplicator(new Duplicator);
    // The duplicator makes the element through its own NewElement, and the element's
    // InitNewElement is then told who made it. Initialisation runs on the new element, not on its
    // maker.
    SmartPtr<AEValue> made = duplicator->CreateElement(0, f.box.Get(), nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(dynamic_cast<Thing*>(made.Get())->creator, duplicator.Get());
    // A box does not override NewElement, so there is no element to initialise and null comes
    // back.
    EXPECT_EQ(f.box->CreateElement(0, f.box.Get(), nullptr), nullptr);
}

// ---------------------------------------------------------------------------
// Storing values and target lists

class KeyRecorder : public AEValue {
public:
    // Notes the key before passing it on to the base class, which shows what key GetItemInto
    // builds. A null key is legal and leaves the recorded fields as they were.
    int GetElementInto(SmartPtr<AEValue>* out, const AEObjectSpec* key) override {
        if (key) {
            form = key->keyForm;
            cls = key->desiredClass;
            index = key->KeyData().GetSInt32();
        }
        return AEValue::GetElementInto(out, key);
    }
    DescType form = 0, cls = 0;
    SInt32 index = 0;
};

TEST(AEValueStore, ItemsAndElementsAreStoredByTheHeldValue) {
    Fixture f;
    SmartPtr<KeyRecorder> recorder(new KeyRecorder);
    SmartPtr<AEValue> out;
    // An item number is turned into a key by absolute position, here 3 with the class asked for,
    // and goes through the same lookup as other elements. The base class has no elements, hence
    // the status.
    EXPECT_EQ(recorder->GetItemInto(&out, 3, kThingClass), kAEValueStatusNoSuchObject);
    EXPECT_EQ(recorder->form, DescType(formAbsolutePosition));
    EXPECT_EQ(recorder->cls, kThingClass);
    EXPECT_EQ(recorder->index, 3);

    out = f.things[0].Get();
    // A null key asks for no lookup: the value already held in the slot stays there and the call
    // succeeds.
    EXPECT_EQ(recorder->GetElementInto(&out, nullptr), kAEValueStatusDone);
    EXPECT_EQ(out.Get(), f.things[0].Get());
    SmartPtr<AEValue> stored;
    EXPECT_EQ(f.things[1]->StoreInto(&stored), kAEValueStatusDone);
    EXPECT_EQ(stored.Get(), f.things[1].Get());
}

TEST(AEValueStore, TargetListsHaveTheClassAndThisContainer) {
    Fixture f;
    AEObjectSpec key(kThingClass, 0, -1);
    // The three ways to create a list must agree. Each gives an empty list that already knows its
    // class and container, so targets can be added without setting it up further.
    SmartPtr<TAETargetList> lists[] = {f.box->CreateTargetListForKey(&key), f.box->CreateTargetList(kThingClass),
                                       f.box->CreateTargetListFor(nullptr, kThingClass)};
    for (const auto& list : lists) {
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->GetKey().desiredClass, kThingClass);
        EXPECT_EQ(list->GetContainer(0).Get(), f.box.Get());
        EXPECT_EQ(list->CountItems(), 0);
    }
    EXPECT_EQ(f.box->CreateTargetListForKey(nullptr)->GetKey().desiredClass, DescType(0));
}

}  // namespace

// ---------------------------------------------------------------------------
// Events: routing and the core-suite handlers

namespace {

// One incoming event served by a plain dispatcher.
class ServedEvent {
public:
    // Builds an event addressed to the current process and an empty answer for it, then wraps
    // both. A params string that AEBuild cannot parse is reported along with its text, but
    // construction goes on, so the later failures of that test follow from the first one.
    ServedEvent(AEEventClass eventClass, AEEventID eventID, const char* params = "") {
        ProcessSerialNumber self{0, kCurrentProcess};
        AEBuildError error{};
        EXPECT_EQ(AEBuildAppleEvent(eventClass, eventID, typeProcessSerialNumber, &self, sizeof self,
                                    kAutoGenerateReturnID, kAnyTransactionID, &fEvent, &error, params),
                  noErr)
            << params;
        EXPECT_EQ(AEBuildAppleEvent(kCoreEventClass, kAEAnswer, typeProcessSerialNumber, &self, sizeof self,
                                    kAutoGenerateReturnID, kAnyTransactionID, &fReply, &error, ""),
                  noErr);
        fServer = TAEServerEvent::New(fEvent, fReply, &fDispatcher);
    }
    ~ServedEvent() {
        // The server event was made from both descriptors, so it is let go before they are
        // disposed. Left to the member destructors, it would be released after them.
        fServer = nullptr;
        AEDisposeDesc(&fEvent);
        AEDisposeDesc(&fReply);
    }
    // A copy would dispose the same two descriptors a second time.
    ServedEvent(const ServedEvent&) = delete;
    ServedEvent& operator=(const ServedEvent&) = delete;

    TAEServerEvent& operator*() { return *fServer; }
    TAEServerEvent* operator->() { return fServer.Get(); }
    AEResolveState& second() { return fServer->GetSecondState(); }

private:
    AppleEvent fEvent{typeNull, nullptr};
    AppleEvent fReply{typeNull, nullptr};
    // Declared before the server event, which is given its address, so it is destroyed after it.
    AEDispatcher fDispatcher;
    SmartPtr<TAEServerEvent> fServer;
};

// Records which handler the router chose.
class RoutedValue : public AEValue {
public:
    AEValueKind GetKind(AEFlags, DescType) override { return kOneObject; }
    // None of these overrides touches the event or the target. What is recorded therefore depends
    // on the router's choice alone.
    int HandleCoreEvent(TAEServerEvent&, AEResolveState&, AEResolveState*) override { return Took("core"); }
    int HandleSetData(TAEServerEvent&, AEResolveState&) override { return Took("setd"); }
    int HandleBeginTransaction(TAEServerEvent&, AEResolveState&) override { return Took("begin"); }
    int HandleEndTransaction(TAEServerEvent&, AEResolveState&, bool abort) override {
        return Took(abort ? "abort" : "end");
    }
    int HandleSort(TAEServerEvent&, AEResolveState&, AEResolveState*) override { return Took("sort"); }

    std::string took;

private:
    int Took(const char* what) {
        took = what;
        return kAEValueStatusDone;
    }
};

TEST(AEValueEvents, RoutingByClassAndID) {
    struct Case {
        FourCharCode eventClass;
        FourCharCode eventID;
        const char* handler;  // empty: not handled
    };
    // Class and ID count together: "SORT" is handled in the class "DATA" but not in "misc", and
    // "quit" in "core" belongs to nobody here. The abort row shares its handler with the end of a
    // transaction and differs just in the flag passed.
    const Case cases[] = {
        {C("core"), C("clon"), "core"}, {C("core"), C("cnte"), "core"}, {C("core"), C("crel"), "core"}, {C("core"), C("delo"), "core"},
        {C("core"), C("doex"), "core"}, {C("core"), C("dsiz"), "core"}, {C("core"), C("getd"), "core"}, {C("core"), C("move"), "core"},
        {C("core"), C("setd"), "setd"}, {C("misc"), C("begi"), "begin"}, {C("misc"), C("endt"), "end"},  {C("DATA"), C("ABRT"), "abort"},
        {C("DATA"), C("SORT"), "sort"}, {C("core"), C("quit"), ""},     {C("misc"), C("SORT"), ""},      {C("aevt"), C("odoc"), ""},
    };
    for (const Case& c : cases) {
        ServedEvent event(c.eventClass, c.eventID);
        SmartPtr<RoutedValue> value(new RoutedValue);
        AEResolveState target;
        int status = value->HandleEvent(*event, target, 0, &event.second());
        EXPECT_EQ(value->took, c.handler) << Code(c.eventClass) << "/" << Code(c.eventID);
        // With no handler chosen the router must say so, which leaves the event free for somebody
        // else.
        EXPECT_EQ(status, *c.handler ? kAEValueStatusDone : kAEValueStatusNotHandled) << Code(c.eventID);
    }
}

// A thing of a box as the target of an event: the box is the container.
struct EventFixture : Fixture {
    AEResolveState target;
    explicit EventFixture(bool withContainer = true) {
        // Without a container in the state, the thing still knows the box as its own. That is what
        // lets an object find where to hand its event.
        HoldValue(target, withContainer ? box.Get() : nullptr, things[0].Get(), kOneObject);
    }
};

TEST(AEValueCoreEvents, ObjectHandsTheEventToItsContainer) {
    EventFixture f(false);
    ServedEvent event(kAECoreSuite, C("getd"));
    // The thing is asked although it is no container of the target. It looks up its own container,
    // enters it in the target and lets it handle the event, so the box shows up in the target
    // below.
    EXPECT_EQ(f.things[0]->HandleEvent(*event, f.target, 0, &event.second()), kAEValueStatusDone);
    EXPECT_EQ(f.target.container.Get(), f.box.Get());
    EXPECT_EQ(event->GetReplyType(), DescType(typeWildCard));
    EXPECT_EQ(event->GetResolutionFlags() & 0x80, 0x80u);
    // Setting a null stream serves to read back the one that was there: a non-null answer shows
    // that the handler had installed one.
    EXPECT_NE(event->SetResultStream(nullptr), nullptr);
    EXPECT_EQ(f.target.resolved.Get(), f.things[0].Get());

    // An object without a container leaves the event to others.
    SmartPtr<Thing> orphan = Thing::New("orphan", nullptr);
    AEResolveState target;
    HoldValue(target, nullptr, orphan.Get(), kOneObject);
    ServedEvent again(kAECoreSuite, C("getd"));
    EXPECT_EQ(orphan->HandleEvent(*again, target, 0, &again.second()), kAEValueStatusNotHandled);

    // An object that is its own container is a fault of the target.
    HoldValue(target, orphan.Get(), orphan.Get(), kOneObject);
    // Handing over to itself would never end, so this case raises instead of answering not
    // handled.
    EXPECT_EQ(RaisedStatus([&] { orphan->HandleCoreEvent(*again, target, &again.second()); }), -10000);
}

TEST(AEValueCoreEvents, OnlyTheContainerHandlesCoreEvents) {
    EventFixture f;
    SmartPtr<Box> stranger = Box::New();
    ServedEvent event(kAECoreSuite, C("delo"));
    // The target names the fixture's box as its container. Another box must refuse the event and
    // leave the operations alone, or a deletion could be marked by a value that does not own the
    // object.
    EXPECT_EQ(stranger->HandleCoreEvent(*event, f.target, &event.second()), kAEValueStatusNotHandled);
    EXPECT_EQ(f.target.operations, 0u);
}

// A container that records the operations the resolution loop carries out on it.
class OperationRecorder : public Box {
public:
    int ResolveKeyForm(AEResolveState&, AEFlags, AEResolveState*, TAEServerEvent*) override {
        return kAEValueStatusDone;  // the key needs no resolving
    }
    int HandleDelete(AEResolveState& target, AEFlags, TAEServerEvent*, AEResolveState*) override {
        return Record("delete", target);
    }
    int HandleInsertion(AEResolveState& target, AEResolveState&, AEFlags, TAEServerEvent*) override {
        return Record("insert", target);
    }

    std::vector<std::string> calls;

private:
    // The operation bits are left as they are, so their clearing at the end of the next test is
    // the work of the loop and not of these overrides.
    int Record(const char* what, AEResolveState&) {
        calls.push_back(what);
        return kAEValueStatusDone;
    }
};

// Each event is run twice. First HandleEvent is called alone, to show that it only marks the
// target and prepares the second state. Then Dispatch runs the whole loop, to show in which order
// the marks become calls on the container and the source.
TEST(AEValueCoreEvents, LoopOperationsAreMarkedAndTheDeliveryLoopCarriesThemOut) {
    constexpr UInt32 kReply = kAEOperationReplyData | kAEOperationReplyObject;
    struct Case {
        FourCharCode eventID;
        const char* params;
        DescType keyForm;
        // The bits build on each other: replacing adds 0x02 and moving adds 0x08, so a clone at
        // the end has 0x34, in place of an object 0x36, a move 0x3C, and a move in place of an
        // object 0x3E.
        UInt32 marked;                         // the target's bits when the handler answers
        std::vector<std::string> calls;        // then carried out on the container...
        std::vector<std::string> sourceCalls;  // ...and on the second state's container
        DescType replyType;
        AEFlags replyFlags;
    };
    const Case cases[] = {
        // Deleting answers nothing: the reply bits are cleared.
        {C("delo"), "", kAEAll, kAEOperationDelete, {"delete"}, {}, typeNull, 0},
        {C("clon"), "'----':long(4)", kAEEnd, 0x34, {"insert"}, {}, typeObjectSpecifier, 0},
        // In the place of an object: the old one is deleted first.
        {C("clon"), "'----':long(4)", kAEReplace, 0x36, {"delete", "insert"}, {}, typeObjectSpecifier, 0},
        // A move deletes its objects where they were once they are inserted.
        {C("move"), "'----':long(4)", kAEBefore, 0x3C, {"insert"}, {"delete"}, typeObjectSpecifier, 0},
        {C("move"), "'----':long(4)", kAEReplace, 0x3E, {"delete", "insert"}, {"delete"}, typeObjectSpecifier, 0},
        {C("crel"), "kocl:type(THNG), prdt:{pnam:\xE2\x80\x9Cnew\xE2\x80\x9D}", kAEEnd, 0x34, {"insert"}, {},
         typeObjectSpecifier, 0x800},
        {C("crel"), "kocl:type(THNG)", kAEReplace, 0x36, {"delete", "insert"}, {}, typeObjectSpecifier, 0x800},
    };
    for (const Case& c : cases) {
        SmartPtr<OperationRecorder> container(new OperationRecorder);
        SmartPtr<OperationRecorder> source(new OperationRecorder);
        // Both runs need a fresh target because the handler changes the one it gets. The reply
        // bits are set beforehand, which makes their clearing by a deletion visible.
        auto makeTarget = [&](AEResolveState& target) {
            target.container = container.Get();
            target.key.SetForm(c.keyForm, kThingClass);
            target.operations = kReply;
            target.status = kAEValueStatusDone;
        };

        // The handler marks the target and leaves the work to the loop.
        AEResolveState target;
        makeTarget(target);
        ServedEvent event(kAECoreSuite, c.eventID, c.params);
        // This status sends the caller back into its loop, where the marked operations are carried
        // out. No call may have reached the container yet.
        EXPECT_EQ(container->HandleEvent(*event, target, 0, &event.second()), kAEValueStatusResolveAgain)
            << Code(c.eventID);
        EXPECT_EQ(target.operations, c.marked) << Code(c.eventID) << " " << Code(c.keyForm);
        EXPECT_EQ(event->GetReplyType(), c.replyType);
        EXPECT_EQ(event->GetReplyFlags(), c.replyFlags);
        EXPECT_TRUE(container->calls.empty());
        AEResolveState& second = event.second();
        if (c.eventID == C("clon") || c.eventID == C("move")) {
            // The direct parameter becomes a key holding data in the second state. It is not
            // resolved here, so a specifier in that place would still be looked up later.
            EXPECT_EQ(second.key.keyForm, DescType(formData));
            EXPECT_EQ(second.key.KeyData().GetSInt32(), 4);
        }
        if (c.eventID == C("crel")) {
            EXPECT_EQ(event->GetResolutionFlags() & 0x200, 0x200u);
            // For a creation the second state holds a prototype of the class in "kocl", already
            // resolved. The insertion then asks it for the new element, just as it asks the source
            // of a clone.
            auto* prototype = dynamic_cast<TAEProtoObject*>(second.resolved.Get());
            ASSERT_NE(prototype, nullptr);
            EXPECT_EQ(prototype->GetClass(), kThingClass);
            EXPECT_EQ(second.kind, kOneObject);
            EXPECT_EQ(second.key.desiredClass, kThingClass);
        }

        // Delivered for real, the event is taken by the container once and carried out.
        AEResolveState delivered;
        makeTarget(delivered);
        delivered.operations |= kAEOperationContainerFirst;
        ServedEvent again(kAECoreSuite, c.eventID, c.params);
        // A container of its own for the source keeps the two deletions of a move apart: the
        // object being replaced is deleted in the target's container, the moved object in this
        // one.
        again.second().container = source.Get();
        EXPECT_EQ(delivered.Dispatch(*again, &again.second()), kAEValueStatusDone) << Code(c.eventID);
        EXPECT_EQ(container->calls, c.calls) << Code(c.eventID) << " " << Code(c.keyForm);
        EXPECT_EQ(source->calls, c.sourceCalls) << Code(c.eventID) << " " << Code(c.keyForm);
        // None of the three bits may outlive the loop, as a bit still set would ask for the same
        // operation once more.
        EXPECT_EQ(delivered.operations & (kAEOperationDelete | kAEOperationInsert | kAEOperationMove), 0u);
    }
}

TEST(AEValueCoreEvents, CloneWithoutObjectsAndCountWithoutClassAreMissingParameters) {
    // A clone and a move need the direct parameter, and a count needs the class to be counted. The
    // events are built without parameters, so each raises before anything is done to the target.
    for (FourCharCode id : {C("clon"), C("move"), C("cnte")}) {
        EventFixture f;
        ServedEvent event(kAECoreSuite, id);
        EXPECT_EQ(RaisedStatus([&] { f.box->HandleEvent(*event, f.target, 0, &event.second()); }), -1701)
            << Code(id);
    }
}

// Inquiries have nothing to leave to the loop: the handler answers done straight away and keeps
// the resolved value in the target. The flags are compared as a whole, so an additional bit fails
// the row too.
TEST(AEValueCoreEvents, InquiriesResolveTheTargetAtOnce) {
    struct Case {
        FourCharCode eventID;
        const char* params;
        DescType replyType;
        AEFlags resolutionFlags;
        bool stream;
    };
    const Case cases[] = {
        {C("cnte"), "kocl:type(THNG)", typeSInt32, 0xC0, true},
        {C("dsiz"), "", typeWildCard, 0xC0, false},
        {C("getd"), "", typeWildCard, 0x80, true},
    };
    for (const Case& c : cases) {
        EventFixture f;
        ServedEvent event(kAECoreSuite, c.eventID, c.params);
        EXPECT_EQ(f.box->HandleEvent(*event, f.target, 0, &event.second()), kAEValueStatusDone);
        EXPECT_EQ(event->GetReplyType(), c.replyType) << Code(c.eventID);
        EXPECT_EQ(event->GetResolutionFlags(), c.resolutionFlags) << Code(c.eventID);
        // A data size is answered without a stream, while counting and getting each install one.
        EXPECT_EQ(event->SetResultStream(nullptr) != nullptr, c.stream) << Code(c.eventID);
        EXPECT_EQ(f.target.resolved.Get(), f.things[0].Get());
    }
}

TEST(AEValueCoreEvents, SeveralObjectsGivenAsDataAreLeftToBeServedOneByOne) {
    for (FourCharCode id : {C("getd"), C("dsiz")}) {
        Fixture f;
        AEResolveState target;
        target.container = f.box.Get();
        // Two objects as a list in the key data, with no resolved value. Refusing such a target
        // lets the dispatch split the list and offer the event again for each item.
        CAEList& objects = CAEList::Over(target.key.BeginData());
        for (SInt32 i : {1, 2}) {
            CAETempDesc item;
            item.SetSInt32(i);
            objects.AppendDesc(item);
        }
        target.status = kAEValueStatusDone;
        ServedEvent event(kAECoreSuite, id);
        EXPECT_EQ(f.box->HandleEvent(*event, target, 0, &event.second()), kAEValueStatusNotHandled) << Code(id);
    }
}

// A box whose elements cannot be found, or whose lookup fails.
class EmptyBox : public Box {
public:
    explicit EmptyBox(bool raises) : fRaises(raises) {}
    // Offers both ways a lookup can fail, a status and a raised error, because the existence test
    // treats them differently.
    int ResolveKeyForm(AEResolveState&, AEFlags, AEResolveState*, TAEServerEvent*) override {
        if (fRaises)
            RaiseOSErr(CODE_LOCATION, -1719);
        return kAEValueStatusNoSuchObject;
    }
    // Refuses to express the key in another form, so the failed lookup stands and is not tried
    // again by a different route.
    int RewriteKeyForm(AEResolveState&, bool, AEFlags) override { return kAEValueStatusNotHandled; }

private:
    bool fRaises;
};

// Also checks the type, so a missing result is reported as such and is not just read as false.
bool ExistsResult(AEResolveState& target) {
    EXPECT_EQ(target.result.GetType(), typeBoolean);
    return target.result.GetBoolean();
}

TEST(AEValueCoreEvents, ExistsAnswersWithoutErrors) {
    // An existing element: true, and no value is left in the target.
    {
        EventFixture f;
        ServedEvent event(kAECoreSuite, C("doex"));
        EXPECT_EQ(f.box->HandleEvent(*event, f.target, 0, &event.second()), kAEValueStatusDone);
        EXPECT_TRUE(ExistsResult(f.target));
        // The answer is the boolean in the result. A value left here could be taken for the thing
        // to reply with.
        EXPECT_EQ(f.target.resolved, nullptr);
        EXPECT_EQ(event->GetReplyType(), DescType(typeBoolean));
    }
    struct Case {
        bool raises;
        int status;
    };
    // In both cases the result is false and no error gets out. The status differs: "no such
    // object" is a complete answer and counts as done, while a raised error comes back as not
    // handled.
    for (Case c : {Case{false, kAEValueStatusDone}, Case{true, kAEValueStatusNotHandled}}) {
        SmartPtr<EmptyBox> box(new EmptyBox(c.raises));
        AEResolveState target;
        target.container = box.Get();
        target.key.SetIndex(kThingClass, 5, -1);
        ServedEvent event(kAECoreSuite, C("doex"));
        EXPECT_EQ(box->HandleEvent(*event, target, 0, &event.second()), c.status);
        EXPECT_FALSE(ExistsResult(target));
    }
}

// Setters that agree or refuse, and remember what they were given.
class Settable : public Thing {
public:
    static SmartPtr<Settable> New(bool agrees) { return SmartPtr<Settable>(new Settable(agrees)); }
    // Each setter writes a different prefix, so one string tells both which setter was chosen and
    // which property or name it was given.
    bool SetProperty(DescType prop, const AEDesc& value, AEFlags flags, void*) override {
        return Took("prop " + Code(prop), value, flags);
    }
    bool SetData(const AEDesc& value, AEFlags flags) override { return Took("self", value, flags); }
    bool SetUserProperty(const AEDesc& name, const AEDesc& value, AEFlags flags) override {
        return Took("usrp " + Text(name), value, flags);
    }

    std::string took;
    SInt32 value = 0;
    AEFlags flags = 0;

private:
    explicit Settable(bool agrees) : Thing("settable", nullptr), fAgrees(agrees) {}
    static std::string Text(const AEDesc& desc) { return scripting_test::Utf8(CAEDesc::Over(desc).CopyCFString(0)); }
    // The call is recorded before the answer is given, so a refusal can be checked for its
    // arguments as well. The data is read as an integer, which means the events must send numbers.
    bool Took(std::string what, const AEDesc& data, AEFlags f) {
        took = std::move(what);
        value = CAEDesc::Over(data).GetSInt32();
        flags = f;
        return fAgrees;
    }
    bool fAgrees;
};

TEST(AEValueSetData, KeyFormChoosesTheSetter) {
    struct Case {
        DescType form;
        // Left empty for the value itself, whose key needs no data. The test then leaves the key
        // data untouched.
        const char* keyData;  // AEBuild
        const char* took;
    };
    const Case cases[] = {
        {formPropertyID, "type(pnam)", "prop pnam"},
        {formSelf, "", "self"},
        {C("usrp"), "\xE2\x80\x9C" "colour" "\xE2\x80\x9D", "usrp colour"},
    };
    for (bool agrees : {true, false}) {
        for (const Case& c : cases) {
            SmartPtr<Settable> value = Settable::New(agrees);
            AEResolveState target;
            // The value under test is the container: for these three forms the setter is called on
            // the container itself and no element is looked up.
            target.container = value.Get();
            target.key.SetForm(c.form, 0);
            if (*c.keyData)
                scripting_test::Build(target.key.KeyData(), c.keyData);
            ServedEvent event(kAECoreSuite, C("setd"), "data:long(17)");
            int status = -1;
            // A setter reports refusal by returning false, and the handler turns this into a
            // raised error. The expectations on name, value and flags hold either way, because the
            // setter has run by then.
            OSStatus raised = RaisedStatus([&] { status = value->HandleEvent(*event, target, 0, &event.second()); });
            EXPECT_EQ(value->took, c.took);
            EXPECT_EQ(value->value, 17);
            // Compared for equality: the setter learns that the change comes from a script, and no
            // other flag is mixed in.
            EXPECT_EQ(value->flags, AEFlags(kAEFlagFromScript));
            if (agrees) {
                EXPECT_EQ(raised, noErr) << c.took;
                EXPECT_EQ(status, kAEValueStatusDone);
            } else {
                EXPECT_EQ(raised, -10000) << c.took;
            }
        }
    }
}

TEST(AEValueSetData, OtherKeyFormsGoToTheResolvedValue) {
    // This element would agree to a change and record it, so an empty record below proves that no
    // setter was reached.
    SmartPtr<Settable> element = Settable::New(true);
    SmartPtr<Box> box = Box::New();
    ServedEvent event(kAECoreSuite, C("setd"), "data:long(3)");

    AEResolveState target;
    target.container = box.Get();
    target.key.SetIndex(kThingClass, 1, -1);
    // The container passes it to the element, which has no data of its own to set.
    target.resolved = element.Get();
    EXPECT_EQ(box->HandleSetData(*event, target), kAEValueStatusNoSuchObject);
    EXPECT_TRUE(element->took.empty());

    // Nothing resolved is a fault of the caller.
    target.resolved = nullptr;
    // Unlike an element that cannot be set, which gives a status, a target with neither a fitting
    // key form nor a value raises.
    EXPECT_EQ(RaisedStatus([&] { box->HandleSetData(*event, target); }), 10003);
}

}  // namespace

namespace {

TEST(AEValueDispatch, ListThatIsTheContainerItselfIsWalkedItemByItem) {
    Fixture f;
    SmartPtr<TAEValueList> list = ListOf(f.things);
    RecordingHandler handler;
    AEResolveState state;
    // The list stands in the place of the container and the key means "itself", so no value is
    // given. The dispatch has to find the list through the container and still walk its items,
    // where it might have made one call for the list as a whole.
    state.container = list.Get();
    state.key.SetSelf(kThingClass);
    state.status = kAEValueStatusDone;
    EXPECT_EQ(f.box->DispatchOnTarget(state, 0, nullptr, nullptr, handler.Proc()), kAEValueStatusDone);
    EXPECT_EQ(handler.seen, (std::vector<std::string>{"one", "two", "three"}));
}

}  // namespace
