#pragma once
// Inside the platform layer: HIObjects, their classes and layers.

#include "HIToolbox/CarbonEventTargets.h"
#include "HIToolbox/HIObject.h"

#include <memory>
#include <vector>

struct OpaqueHIObjectClassRef {
    CFStringRef classID = nullptr;  // retained
    OpaqueHIObjectClassRef* base = nullptr;
    EventHandlerUPP proc = nullptr;  // null for the built-in classes
    std::vector<EventTypeSpec> types;
    void* constructData = nullptr;
    int instances = 0;
    bool isView = false;
};

struct OpaqueHIObjectRef : NSObject {
    OpaqueEventTargetRef target;
    OpaqueHIObjectClassRef* objectClass = nullptr;
    // One handler a subclass, the most derived first, sharing the target's
    // class handlers; each with its instance data as user data.
    std::vector<OpaqueHIObjectClassRef*> layerClasses;
    bool destroying = false;

    OpaqueHIObjectRef();
    ~OpaqueHIObjectRef() override;
    const char* className() const override { return "HIObject"; }

protected:
    void dealloc() const override;
    // What the base object does before the destruct events, and after them.
    virtual void PrepareDestroy() {}
    virtual void WillDestroy() {}
    // The standard behaviour of the object after its handlers.
    virtual OSStatus HandleStandardEvent(EventHandlerCallRef callRef, EventRef event);

    friend OSStatus HIObjectCreate(CFStringRef, EventRef, HIObjectRef*);
};

// The built-in class of views ("com.apple.hiview").
OpaqueHIObjectClassRef* HIViewBaseClass();
