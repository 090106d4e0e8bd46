#pragma once
// ObjectBridge: a Cocoa object that holds one counted reference to a TObject,
// so that Cocoa controllers and collections can carry model objects.

#include "CoreFoundation/CFString.h"
#include "foundation/TObject.h"

class ObjectBridge : public NSObject {
public:
    // Plain init: an empty bridge.
    ObjectBridge() = default;
    // Stores the object and retains it when not null; answers the bridge.
    ObjectBridge* initWithRefcountedObject(TObject* object);
    // A new autoreleased bridge holding the object.
    static ObjectBridge* bridgeWithObject(TObject* object);

    static CFTypeID TypeID();
    CFTypeID typeID() const override;
    const char* className() const override { return "ObjectBridge"; }

    // The held object (not retained for the caller).
    TObject* object() const { return fObject; }
    // Retains the new object, releases the old one, stores the new one.
    void setObject(TObject* object);

    // A new bridge of the receiver's class holding its own reference to the same object.
    NSObject* copy() const override;
    // The held object's Description; NSObject's when the bridge is empty.
    CFStringRef copyDescription() const override;

protected:
    ~ObjectBridge() override;
    // A new, empty instance of the receiver's class (subclasses answer their own).
    virtual ObjectBridge* newEmptyInstance() const;

private:
    TObject* fObject = nullptr;
};
