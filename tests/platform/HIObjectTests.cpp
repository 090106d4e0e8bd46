// HIObject subclasses: construction, initialisation through the base, destruction.

#include "HIToolboxTestSupport.h"

#include "CoreFoundation/CFString.h"

#include <gtest/gtest.h>

using namespace hitest;

namespace {

// The order of calls as ClassHandler saw them. It is shared by all the classes and emptied before
// each test.
std::vector<std::string> gLog;

// Per-class data: its name and whether construction should fail.
struct ClassInfo {
    std::string name;
    OSStatus constructAnswer = noErr;
};

// One layer's data within one object. ClassHandler allocates it at construction and deletes it at
// destruction, so an object of a derived class has one for each of its test classes.
struct Instance {
    std::string name;
};

// Serves every test class. The meaning of userData depends on the event: at construction it is the
// ClassInfo given at registration, afterwards the Instance that construction answered. The
// construct event must therefore be dealt with before the cast to Instance.
OSStatus ClassHandler(EventHandlerCallRef call, EventRef event, void* userData) {
    if (GetEventClass(event) == kEventClassHIObject && GetEventKind(event) == kEventHIObjectConstruct) {
        auto* info = static_cast<ClassInfo*>(userData);
        gLog.push_back("construct " + info->name);
        // Leaves before anything is allocated, so a failed layer has nothing to free.
        if (info->constructAnswer != noErr)
            return info->constructAnswer;
        EXPECT_NE(Parameter<HIObjectRef>(event, kEventParamHIObjectInstance, typeHIObjectRef), nullptr);
        auto* instance = new Instance{info->name};
        // The same parameter carries the new object in and this layer's own pointer out; the
        // pointer then comes back as userData in later events.
        SetEventParameterValue(event, kEventParamHIObjectInstance, typeVoidPtr, static_cast<void*>(instance));
        return noErr;
    }
    auto* instance = static_cast<Instance*>(userData);
    // Event kinds are numbered within their class, so events of other classes become 0 here and go
    // on to the check below the switch.
    switch (GetEventClass(event) == kEventClassHIObject ? GetEventKind(event) : 0) {
    case kEventHIObjectInitialize: {
        gLog.push_back("initialize " + instance->name + " begins");
        // Passes the event to the base class between the two log entries, which is why the base's
        // entries appear nested inside the derived ones.
        const OSStatus status = CallNextEventHandler(call, event);
        gLog.push_back("initialize " + instance->name + " ends");
        return status;
    }
    case kEventHIObjectDestruct:
        gLog.push_back("destruct " + instance->name);
        delete instance;
        return noErr;
    default:
        break;
    }
    if (GetEventClass(event) == kEventClassControl && GetEventKind(event) == kEventControlInitialize) {
        gLog.push_back("control initialize " + instance->name);
        // Returning noErr without calling the next handler ends the event here, so for a derived
        // object the base layer doesn't log a control initialize of its own.
        SetEventParameterValue(event, kEventParamControlFeatures, typeUInt32, UInt32(kControlSupportsFocus));
        return noErr;
    }
    return eventNotHandledErr;
}

const EventTypeSpec kClassEvents[] = {{kEventClassHIObject, kEventHIObjectConstruct},
                                      {kEventClassHIObject, kEventHIObjectInitialize},
                                      {kEventClassHIObject, kEventHIObjectDestruct},
                                      {kEventClassControl, kEventControlInitialize}};

// The class records are static because registration keeps their addresses as user data, and the
// handler reads them whenever an object is constructed.
struct HIObjectTest : ::testing::Test {
    static inline ClassInfo base{"base"};
    static inline ClassInfo derived{"derived"};
    static inline ClassInfo failing{"failing", -77};
    // Registers once for the whole suite, since registering an identifier again is an error. The
    // base view comes first because the other two name it as their parent.
    static void SetUpTestSuite() {
        ASSERT_EQ(HIObjectRegisterSubclass(CFSTR("com.test.BaseView"), kHIViewClassID, 0, ClassHandler, 4, kClassEvents,
                                           &base, nullptr),
                  noErr);
        ASSERT_EQ(HIObjectRegisterSubclass(CFSTR("com.test.DerivedView"), CFSTR("com.test.BaseView"), 0, ClassHandler,
                                           4, kClassEvents, &derived, nullptr),
                  noErr);
        ASSERT_EQ(HIObjectRegisterSubclass(CFSTR("com.test.FailingView"), CFSTR("com.test.BaseView"), 0,
                                           ClassHandler, 4, kClassEvents, &failing, nullptr),
                  noErr);
    }
    void SetUp() override { gLog.clear(); }
};

}  // namespace

TEST_F(HIObjectTest, LayersAreBuiltBaseFirstInitialisedThroughTheBaseAndDestroyedDerivedFirst) {
    HIObjectRef object = nullptr;
    ASSERT_EQ(HIObjectCreate(CFSTR("com.test.DerivedView"), nullptr, &object), noErr);
    // Construction runs from the base up, while initialisation enters at the derived class and
    // reaches the base through CallNextEventHandler. The control event arrives while the base is
    // still initialising.
    EXPECT_EQ(gLog, (std::vector<std::string>{"construct base", "construct derived", "initialize derived begins",
                                              "initialize base begins", "control initialize derived",
                                              "initialize base ends", "initialize derived ends"}));
    // The view answered its features when the base initialised it.
    HIViewFeatures features = 0;
    HIViewGetFeatures(static_cast<HIViewRef>(object), &features);
    EXPECT_EQ(features, HIViewFeatures(kControlSupportsFocus));

    // A view converts to and from its object by a plain cast, as callers do.
    EXPECT_EQ(reinterpret_cast<HIViewRef>(object), static_cast<HIViewRef>(object));
    CFStringRef classID = HIObjectCopyClassID(object);
    EXPECT_TRUE(CFEqual(classID, CFSTR("com.test.DerivedView")));
    CFRelease(classID);
    EXPECT_TRUE(HIObjectIsOfClass(object, CFSTR("com.test.BaseView")));
    EXPECT_TRUE(HIObjectIsOfClass(object, kHIViewClassID));
    EXPECT_FALSE(HIObjectIsOfClass(object, CFSTR("com.test.FailingView")));

    gLog.clear();
    CFRelease(object);
    // Destruction runs in the opposite order to construction, so the derived layer goes while its
    // base still exists.
    EXPECT_EQ(gLog, (std::vector<std::string>{"destruct derived", "destruct base"}));
}

TEST_F(HIObjectTest, AFailedConstructionIsAnsweredAndUndoesTheLayersBuilt) {
    // Starts as a non-null value to show that a failed create sets the result to null.
    HIObjectRef object = reinterpret_cast<HIObjectRef>(1);
    EXPECT_EQ(HIObjectCreate(CFSTR("com.test.FailingView"), nullptr, &object), -77);
    EXPECT_EQ(object, nullptr);
    // The base layer had been built and is destroyed again. The failing layer never made an
    // Instance, so it gets no destruct event.
    EXPECT_EQ(gLog, (std::vector<std::string>{"construct base", "construct failing", "destruct base"}));
    EXPECT_EQ(HIObjectCreate(CFSTR("com.test.Unknown"), nullptr, &object), paramErr);
}

TEST_F(HIObjectTest, ClassesAreRegisteredOnceAndStayWhileInUse) {
    HIObjectClassRef classRef = nullptr;
    EXPECT_EQ(HIObjectRegisterSubclass(CFSTR("com.test.BaseView"), kHIViewClassID, 0, ClassHandler, 4, kClassEvents,
                                       &base, nullptr),
              hiObjectClassExistsErr);
    // Uses a class of its own, so that unregistering it doesn't affect the classes the other tests
    // share.
    ASSERT_EQ(HIObjectRegisterSubclass(CFSTR("com.test.Transient"), kHIViewClassID, 0, ClassHandler, 4, kClassEvents,
                                       &base, &classRef),
              noErr);
    HIObjectRef object = nullptr;
    ASSERT_EQ(HIObjectCreate(CFSTR("com.test.Transient"), nullptr, &object), noErr);
    // A live object keeps its class registered. Once it is released the same call succeeds, and
    // the identifier is then unknown to HIObjectCreate.
    EXPECT_EQ(HIObjectUnregisterClass(classRef), hiObjectClassHasInstancesErr);
    CFRelease(object);
    EXPECT_EQ(HIObjectUnregisterClass(classRef), noErr);
    EXPECT_EQ(HIObjectCreate(CFSTR("com.test.Transient"), nullptr, &object), paramErr);
}
