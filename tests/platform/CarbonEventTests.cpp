// Carbon events: typed parameters, handler chains and sending.

#include "HIToolboxTestSupport.h"

#include "CoreFoundation/CFString.h"

#include <gtest/gtest.h>

using namespace hitest;

namespace {

// Must match the class and kind that the fixture gives its event, or the handlers registered with
// it would not be called.
constexpr EventTypeSpec kTestType = {'test', 1};

// Gives each test a fresh event with a single reference and drops that reference afterwards. A
// test that retains the event must release it again itself.
struct Fixture : ::testing::Test {
    EventRef event = nullptr;
    void SetUp() override { ASSERT_EQ(CreateEvent(nullptr, 'test', 1, 0, 0, &event), noErr); }
    void TearDown() override { ReleaseEvent(event); }
};

using EventParameterTest = Fixture;
using EventHandlerChainTest = Fixture;

}  // namespace

TEST_F(EventParameterTest, ClassKindAndTimeOfANewEvent) {
    EXPECT_EQ(GetEventClass(event), 'test');
    EXPECT_EQ(GetEventKind(event), 1u);
    // The fixture passes 0 as the time, which stands for the present moment and is not stored as
    // zero.
    EXPECT_GT(GetEventTime(event), 0);
    EXPECT_LE(GetEventTime(event), GetCurrentEventTime());
    EXPECT_EQ(GetEventRetainCount(event), 1u);
    // CFRetain and ReleaseEvent work on the same count, so the two families of calls can be mixed.
    CFRetain(event);
    EXPECT_EQ(GetEventRetainCount(event), 2u);
    ReleaseEvent(event);
}

TEST_F(EventParameterTest, ValuesComeBackAsStoredAndConvertBetweenIntegerWidthsAndGeometries) {
    const HIPoint point = {12.5, -3};
    ASSERT_EQ(SetEventParameterValue(event, 'mloc', typeHIPoint, point), noErr);
    ASSERT_EQ(SetEventParameterValue(event, 'kmod', typeUInt32, UInt32(0x0900)), noErr);
    // QuickDraw order is top, left, bottom, right. As an HIRect that is x 20, y 10, width 60 - 20
    // = 40 and height 30 - 10 = 20.
    const QDRect rect = {10, 20, 30, 60};
    ASSERT_EQ(SetEventParameterValue(event, 'crct', typeQDRectangle, rect), noErr);

    HIPoint readPoint{};
    EventParamType actualType = 0;
    ByteCount actualSize = 0;
    // The wildcard asks for the value as stored, without conversion; the type and size come back
    // through the out parameters.
    EXPECT_EQ(GetEventParameter(event, 'mloc', typeWildCard, &actualType, sizeof readPoint, &actualSize, &readPoint),
              noErr);
    EXPECT_EQ(actualType, typeHIPoint);
    EXPECT_EQ(actualSize, sizeof(HIPoint));
    EXPECT_EQ(readPoint.x, 12.5);

    // Stored as 32 bits and read as 16; the value fits, so narrowing loses nothing.
    EXPECT_EQ(Parameter<SInt16>(event, 'kmod', typeSInt16), 0x0900);
    const HIRect asHIRect = Parameter<HIRect>(event, 'crct', typeHIRect);
    EXPECT_TRUE(CGRectEqualToRect(asHIRect, CGRectMake(20, 10, 40, 20)));
    // QuickDraw points hold whole numbers, so 12.5 loses its fraction and becomes 12.
    const Point asQDPoint = Parameter<Point>(event, 'mloc', typeQDPoint);
    EXPECT_EQ(asQDPoint.h, 12);
    EXPECT_EQ(asQDPoint.v, -3);
}

TEST_F(EventParameterTest, MissingWrongTypeAndWrongSizeAreErrors) {
    UInt32 value = 0;
    EXPECT_EQ(GetEventParameter(event, 'none', typeUInt32, nullptr, sizeof value, nullptr, &value),
              eventParameterNotFoundErr);
    SetEventParameterValue(event, 'mloc', typeHIPoint, HIPoint{1, 2});
    EXPECT_EQ(GetEventParameter(event, 'mloc', typeWindowRef, nullptr, sizeof(void*), nullptr, &value),
              errCoercionFailed);
    // A pointer type is pointer-sized; a four-byte pointer is refused both ways.
    void* pointer = &value;
    EXPECT_EQ(SetEventParameter(event, 'ptr ', typeVoidPtr, 4, &pointer), paramErr);
    ASSERT_EQ(SetEventParameter(event, 'ptr ', typeVoidPtr, sizeof pointer, &pointer), noErr);
    UInt32 small = 0;
    EXPECT_EQ(GetEventParameter(event, 'ptr ', typeVoidPtr, nullptr, sizeof small, nullptr, &small), paramErr);
    EXPECT_EQ(Parameter<void*>(event, 'ptr ', typeVoidPtr), pointer);
    EXPECT_EQ(SetEventParameter(event, 'mloc', typeHIPoint, 8, &value), paramErr);
    // Null data with a nonzero size is refused and not stored as an empty value.
    EXPECT_EQ(SetEventParameter(event, 'null', typeUInt32, 4, nullptr), paramErr);
}

TEST_F(EventParameterTest, VariableSizedTextIsCutToTheBufferAndReportsItsSize) {
    const std::u16string text = u"héllo";
    // Sizes are in bytes: five UTF-16 units make 10.
    ASSERT_EQ(SetEventParameter(event, 'kuni', typeUnicodeText, text.size() * 2, text.data()), noErr);
    char16_t buffer[2] = {};
    ByteCount size = 0;
    // Four bytes hold just the first two units. The call still succeeds, and the reported size
    // stays the full 10, which is how a caller learns that the text was cut and how large a buffer
    // to bring.
    EXPECT_EQ(GetEventParameter(event, 'kuni', typeUnicodeText, nullptr, sizeof buffer, &size, buffer), noErr);
    EXPECT_EQ(size, text.size() * 2);
    EXPECT_EQ(buffer[1], u'é');
    EXPECT_EQ(RemoveEventParameter(event, 'kuni'), noErr);
    EXPECT_EQ(RemoveEventParameter(event, 'kuni'), eventParameterNotFoundErr);
}

TEST_F(EventParameterTest, ObjectParametersAreRetainedWhileTheEventHoldsThem) {
    CFStringRef string = CFStringCreateWithCString(nullptr, "held", kCFStringEncodingUTF8);
    SetEventParameter(event, 'str ', typeCFStringRef, sizeof string, &string);
    // One reference belongs to this test and one to the event.
    EXPECT_EQ(CFGetRetainCount(string), 2);
    // The copy takes a reference of its own, so either event can be released first without leaving
    // the other with a dead string.
    EventRef copy = CopyEvent(event);
    EXPECT_EQ(CFGetRetainCount(string), 3);
    ReleaseEvent(copy);
    SetEventParameter(event, 'str ', typeUInt32, 4, &string);  // replaced: no longer held
    EXPECT_EQ(CFGetRetainCount(string), 1);
    CFRelease(string);
}

TEST_F(EventHandlerChainTest, HandlersRunMostRecentFirstThenTheParentTargets) {
    StWindow window(Bounds(100, 100, 300, 400));
    std::vector<std::string> order;
    // Builds a handler that logs its name and gives a fixed answer. The inner lambda copies the
    // name and answer because the parameters of the outer one are gone by the time an event
    // arrives; the log itself is shared by reference.
    auto logging = [&order](std::string name, OSStatus answer) {
        return [&order, name, answer](EventHandlerCallRef, EventRef) {
            order.push_back(name);
            return answer;
        };
    };
    StHandler app(GetApplicationEventTarget(), {kTestType}, logging("app", noErr));
    // Installed before window-2 on the same target and therefore called after it.
    StHandler windowFirst(GetWindowEventTarget(window), {kTestType}, logging("window-1", eventNotHandledErr));
    StHandler windowSecond(GetWindowEventTarget(window), {kTestType}, logging("window-2", eventNotHandledErr));
    StHandler content(GetControlEventTarget(window.content()), {kTestType}, logging("content", eventNotHandledErr));
    // Sits on the same target but is registered for kind 2, so its name must not appear in the
    // log.
    StHandler other(GetControlEventTarget(window.content()), {{'test', 2}}, logging("other kind", noErr));

    // Each eventNotHandledErr passes the event on, from the content view to the window and then to
    // the application, whose noErr ends the walk and becomes the result.
    EXPECT_EQ(SendEventToEventTarget(event, GetControlEventTarget(window.content())), noErr);
    EXPECT_EQ(order, (std::vector<std::string>{"content", "window-2", "window-1", "app"}));

    order.clear();
    // Stays on the window's own target. The application handler is not reached, so nobody takes
    // the event and the result says so.
    EXPECT_EQ(SendEventToEventTargetWithOptions(event, GetWindowEventTarget(window), kEventTargetDontPropagate),
              eventNotHandledErr);
    EXPECT_EQ(order, (std::vector<std::string>{"window-2", "window-1"}));
}

TEST_F(EventHandlerChainTest, CallNextEventHandlerRunsTheRestOnceAndTheCallerDecides) {
    std::vector<std::string> order;
    // Bare targets stand in for a window and its parent here. The parent is declared first, so it
    // is destroyed last and outlives the target that refers to it.
    OpaqueEventTargetRef parent;
    OpaqueEventTargetRef target;
    target.parent = [&parent] { return &parent; };
    // Comes after the handlers installed on this target and before the parent's, as the expected
    // order below shows.
    target.standardHandler = [&order](EventHandlerCallRef, EventRef) {
        order.push_back("standard");
        return eventNotHandledErr;
    };
    // Answers with a status that no other handler here uses, so it can be recognised when it comes
    // back through CallNextEventHandler.
    StHandler inParent(&parent, {kTestType}, [&](EventHandlerCallRef, EventRef) {
        order.push_back("parent");
        return OSStatus(-42);
    });
    StHandler older(&target, {kTestType}, [&](EventHandlerCallRef, EventRef) {
        order.push_back("older");
        return eventNotHandledErr;
    });
    // Installed last, so it is called first. CallNextEventHandler runs older, standard and parent
    // before it returns, and its result is the parent's -42.
    StHandler newer(&target, {kTestType}, [&](EventHandlerCallRef call, EventRef e) {
        order.push_back("newer before");
        EXPECT_EQ(CallNextEventHandler(call, e), -42);
        order.push_back("newer after");
        return eventNotHandledErr;  // the rest already ran: nothing runs twice
    });
    // The sender gets what newer returned, not the -42 it saw from the rest.
    EXPECT_EQ(SendEventToEventTarget(event, &target), eventNotHandledErr);
    EXPECT_EQ(order,
              (std::vector<std::string>{"newer before", "older", "standard", "parent", "newer after"}));
}

TEST_F(EventHandlerChainTest, TypesAddedAndRemovedAndHandlersRemovedWhileRunning) {
    OpaqueEventTargetRef target;
    int calls = 0;
    std::unique_ptr<StHandler> second;
    // Installed with no types, so no event reaches it until some are added.
    StHandler first(&target, {}, [&](EventHandlerCallRef, EventRef) {
        ++calls;
        return eventNotHandledErr;
    });
    EXPECT_EQ(SendEventToEventTarget(event, &target), eventNotHandledErr);
    EXPECT_EQ(calls, 0);
    ASSERT_EQ(AddEventTypesToHandler(first.ref(), 1, &kTestType), noErr);
    SendEventToEventTarget(event, &target);
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(RemoveEventTypesFromHandler(first.ref(), 1, &kTestType), noErr);
    SendEventToEventTarget(event, &target);
    EXPECT_EQ(calls, 1);

    // A handler that removes the next one: the removed one does not run.
    AddEventTypesToHandler(first.ref(), 1, &kTestType);
    // Installed after first and so called before it. The removal happens in the middle of the
    // dispatch, which must notice it and not call a handler that is gone.
    StHandler remover(&target, {kTestType}, [&](EventHandlerCallRef, EventRef) {
        RemoveEventHandler(first.ref());
        return eventNotHandledErr;
    });
    SendEventToEventTarget(event, &target);
    EXPECT_EQ(calls, 1);
    // The handler was already removed during the dispatch, so a second removal is reported as an
    // error.
    EXPECT_EQ(RemoveEventHandler(first.ref()), eventHandlerNotInstalledErr);
    EXPECT_EQ(InstallEventHandler(nullptr, nullptr, 0, nullptr, nullptr, nullptr), paramErr);
}

TEST_F(EventHandlerChainTest, TheCurrentEventIsTheOneBeingHandled) {
    OpaqueEventTargetRef target;
    EventRef seen = nullptr;
    StHandler handler(&target, {kTestType}, [&](EventHandlerCallRef, EventRef e) {
        // The current event is set just for the time of the dispatch; the checks around the send
        // expect null before and after.
        seen = GetCurrentEvent();
        EXPECT_EQ(seen, e);
        return noErr;
    });
    EXPECT_EQ(GetCurrentEvent(), nullptr);
    SendEventToEventTarget(event, &target);
    EXPECT_EQ(seen, event);
    EXPECT_EQ(GetCurrentEvent(), nullptr);
}

TEST(HICommandTest, ACommandGoesToTheUserFocusAndUpToTheApplication) {
    HICommand received;
    int calls = 0;
    // The handler sits on the application target, the end of the chain, so one call shows that the
    // command travelled all the way.
    StHandler app(GetApplicationEventTarget(), {{kEventClassCommand, kEventCommandProcess}},
                  [&](EventHandlerCallRef, EventRef e) {
                      ++calls;
                      // Copies the command out by value, so it can be checked after the event is
                      // gone.
                      received = Parameter<HICommand>(e, kEventParamDirectObject, typeHICommand);
                      return noErr;
                  });
    HICommand command;
    command.attributes = kHICommandFromMenu;
    command.commandID = 'abcd';
    EXPECT_EQ(ProcessHICommand(&command), noErr);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(received.commandID, UInt32('abcd'));
    EXPECT_EQ(received.attributes, UInt32(kHICommandFromMenu));
    EXPECT_EQ(ProcessHICommand(nullptr), paramErr);
}
