/*
 * Lets a counted TObject travel as a Cocoa object: init and copy both store it through setObject,
 * which keeps the counts balanced, and the destructor gives back the reference still held.
 */
#include "foundation/ObjectBridge.h"

#include "foundation/SmartPtr.h"

ObjectBridge* ObjectBridge::initWithRefcountedObject(TObject* object) {
    setObject(object);
    return this;
}

ObjectBridge* ObjectBridge::bridgeWithObject(TObject* object) {
    auto* bridge = (new ObjectBridge)->initWithRefcountedObject(object);
    bridge->autorelease();
    return bridge;
}

CFTypeID ObjectBridge::TypeID() {
    static const CFTypeID id = _CFRegisterTypeID("ObjectBridge");
    return id;
}

CFTypeID ObjectBridge::typeID() const { return TypeID(); }

void ObjectBridge::setObject(TObject* object) {
    // Retained before the old one is released, so setting the object already held cannot free it
    // midway.
    TObjectRetain(object);
    TObject* old = fObject;
    fObject = object;
    TObjectRelease(old);
}

ObjectBridge* ObjectBridge::newEmptyInstance() const { return new ObjectBridge; }

NSObject* ObjectBridge::copy() const {
    ObjectBridge* copy = newEmptyInstance();
    copy->setObject(fObject);
    return copy;
}

CFStringRef ObjectBridge::copyDescription() const {
    if (!fObject)
        return NSObject::copyDescription();
    return static_cast<CFStringRef>(CFRetain(fObject->Description()));
}

ObjectBridge::~ObjectBridge() {
    // A destructor is noexcept by default, so an exception escaping here would end the process; it
    // is logged instead.
    try {
        TObjectRelease(fObject);
    } catch (...) {
        LogReleaseFailure("ObjectBridge dealloc");
    }
}
