/*
 * Keeps the registry of object classes and builds, initializes and tears down their objects.
 * Registration links a class to a base already in the registry; creation follows those links down
 * to a built-in class, makes the base object and puts one layer on it for each subclass. A layer
 * is a class handler carrying that subclass's instance data. Destruction goes through the layers
 * that were built, and the instance counts they hold keep a class from being unregistered while
 * objects use it.
 */
#include "HIToolbox/HIObject.h"

#include "CoreFoundation/CFString.h"
#include "HIToolbox/HIObjectInternal.h"
#include "HIToolbox/HIViewInternal.h"

#include <algorithm>

namespace {

// The two built-in classes are made on the first call, and their order matters: HIViewBaseClass
// takes index 1. They have no proc, so HIObjectUnregisterClass refuses them and the indices hold.
std::vector<OpaqueHIObjectClassRef*>& Classes() {
    static std::vector<OpaqueHIObjectClassRef*> classes = [] {
        auto* object = new OpaqueHIObjectClassRef;
        object->classID = kHIObjectClassID;
        auto* view = new OpaqueHIObjectClassRef;
        view->classID = kHIViewClassID;
        view->base = object;
        view->isView = true;
        return std::vector<OpaqueHIObjectClassRef*>{object, view};
    }();
    return classes;
}

OpaqueHIObjectClassRef* FindClass(CFStringRef classID) {
    for (OpaqueHIObjectClassRef* c : Classes())
        if (CFEqual(c->classID, classID))
            return c;
    return nullptr;
}

// Sends an event to one class handler alone.
OSStatus SendToLayer(const std::shared_ptr<OpaqueEventHandlerRef>& handler, EventRef event) {
    OpaqueEventTargetRef layer;
    layer.classHandlers.push_back(handler);
    return SendEventToEventTargetWithOptions(event, &layer, kEventTargetDontPropagate);
}

// Handlers run front to back, which is most derived first because ConstructLayer inserts at the
// front. An object whose construction failed halfway has only its finished layers here, so only
// those are destructed.
void SendDestruct(OpaqueHIObjectRef* object) {
    for (const auto& handler : object->target.classHandlers) {
        StEventRef destruct(kEventClassHIObject, kEventHIObjectDestruct);
        SendToLayer(handler, destruct);
    }
    // Counts drop after the last destruct handler has run, so a class cannot be unregistered while
    // its destructor is still at work.
    for (OpaqueHIObjectClassRef* c : object->layerClasses)
        --c->instances;
    object->target.classHandlers.clear();
    object->layerClasses.clear();
}

// Constructs one subclass layer; its handler joins the object's class handlers.
OSStatus ConstructLayer(OpaqueHIObjectRef* object, OpaqueHIObjectClassRef* c) {
    StEventRef construct(kEventClassHIObject, kEventHIObjectConstruct);
    HIObjectRef instance = object;
    SetEventParameter(construct, kEventParamHIObjectInstance, typeHIObjectRef, sizeof instance, &instance);
    // There is no instance data yet, so this temporary handler gets the class's construct data.
    // The lasting one below has the same proc and event types but the instance data the
    // constructor answered.
    auto constructor = MakeClassEventHandler(c->proc, c->constructData, c->types.size(), c->types.data());
    const OSStatus status = SendToLayer(constructor, construct);
    // A layer that fails here is neither added nor counted, so its class gets no destruct event.
    if (status != noErr)
        return status;
    void* data = nullptr;
    GetEventParameterValue(construct, kEventParamHIObjectInstance, typeVoidPtr, &data);
    auto layer = MakeClassEventHandler(c->proc, data, c->types.size(), c->types.data());
    object->target.classHandlers.insert(object->target.classHandlers.begin(), layer);
    object->layerClasses.insert(object->layerClasses.begin(), c);
    // An object of a subclass has a layer of every class below it.
    ++c->instances;
    return noErr;
}

}  // namespace

OpaqueHIObjectClassRef* HIViewBaseClass() { return Classes()[1]; }

// ---------------------------------------------------------------------------

OpaqueHIObjectRef::OpaqueHIObjectRef() {
    target.owner = this;
    // The call is virtual, so an override in a derived object answers for it.
    target.standardHandler = [this](EventHandlerCallRef callRef, EventRef event) {
        return HandleStandardEvent(callRef, event);
    };
}

OpaqueHIObjectRef::~OpaqueHIObjectRef() = default;

void OpaqueHIObjectRef::dealloc() const {
    auto* self = const_cast<OpaqueHIObjectRef*>(this);
    // A handler that retains and releases the object while it goes must not
    // start the teardown again.
    if (self->destroying)
        return;
    self->destroying = true;
    self->target.owner = nullptr;
    // PrepareDestroy still finds the class handlers in place; by WillDestroy they are gone.
    self->PrepareDestroy();
    SendDestruct(self);
    self->WillDestroy();
    NSObject::dealloc();
}

// Ends the chain for the initialize event: a subclass that passes it on gets noErr back from here.
OSStatus OpaqueHIObjectRef::HandleStandardEvent(EventHandlerCallRef, EventRef event) {
    if (GetEventClass(event) == kEventClassHIObject && GetEventKind(event) == kEventHIObjectInitialize)
        return noErr;
    return eventNotHandledErr;
}

OSStatus HIObjectRegisterSubclass(CFStringRef classID, CFStringRef baseClassID, OptionBits, EventHandlerUPP constructProc,
                                  ItemCount numEvents, const EventTypeSpec* eventList, void* constructData,
                                  HIObjectClassRef* outClassRef) {
    if (!classID || !constructProc || (numEvents > 0 && !eventList))
        return paramErr;
    if (FindClass(classID))
        return hiObjectClassExistsErr;
    OpaqueHIObjectClassRef* base = FindClass(baseClassID ? baseClassID : kHIObjectClassID);
    if (!base)
        return paramErr;
    auto* c = new OpaqueHIObjectClassRef;
    // The registry holds its own copy, released when the class is unregistered.
    c->classID = CFStringCreateCopy(nullptr, classID);
    c->base = base;
    c->proc = constructProc;
    c->types.assign(eventList, eventList + numEvents);
    c->constructData = constructData;
    // Inherited, so HIObjectCreate can choose the base object without walking the chain.
    c->isView = base->isView;
    Classes().push_back(c);
    if (outClassRef)
        *outClassRef = c;
    return noErr;
}

OSStatus HIObjectUnregisterClass(HIObjectClassRef classRef) {
    auto& classes = Classes();
    auto found = std::find(classes.begin(), classes.end(), classRef);
    if (!classRef || found == classes.end() || !classRef->proc)
        return paramErr;
    if (classRef->instances > 0)
        return hiObjectClassHasInstancesErr;
    // Looking at direct bases is enough, as a deeper subclass needs a registered class in between,
    // which names this one.
    for (OpaqueHIObjectClassRef* c : classes)
        if (c->base == classRef)
            return hiObjectClassHasInstancesErr;
    classes.erase(found);
    CFRelease(classRef->classID);
    delete classRef;
    return noErr;
}

OSStatus HIObjectCreate(CFStringRef classID, EventRef initEvent, HIObjectRef* outObject) {
    if (!classID || !outObject)
        return paramErr;
    *outObject = nullptr;
    OpaqueHIObjectClassRef* objectClass = FindClass(classID);
    if (!objectClass)
        return paramErr;
    std::vector<OpaqueHIObjectClassRef*> subclasses;  // base-most first
    // Stops at the first class without a proc, a built-in one. For C based on B based on the view
    // class this gives B, C.
    for (OpaqueHIObjectClassRef* c = objectClass; c && c->proc; c = c->base)
        subclasses.insert(subclasses.begin(), c);

    OpaqueHIObjectRef* object = objectClass->isView ? MakeBaseView() : new OpaqueHIObjectRef;
    object->objectClass = objectClass;
    for (OpaqueHIObjectClassRef* c : subclasses) {
        if (OSStatus status = ConstructLayer(object, c); status != noErr) {
            // Releasing destructs the layers already built: if C fails after B, only B hears of
            // it.
            object->release();
            return status;
        }
    }
    // Holds the initialize event made here when the caller passes none; the caller's own event is
    // not put in it.
    StEventRef ownInit(static_cast<EventRef>(nullptr));
    if (!initEvent) {
        CreateEvent(nullptr, kEventClassHIObject, kEventHIObjectInitialize, 0, 0, &ownInit.event);
        initEvent = ownInit.event;
    }
    const OSStatus status = SendEventToEventTargetWithOptions(initEvent, &object->target, kEventTargetDontPropagate);
    // An initialize event that nobody handles is no failure.
    if (status != noErr && status != eventNotHandledErr) {
        object->release();
        return status;
    }
    *outObject = object;
    return noErr;
}

CFStringRef HIObjectCopyClassID(HIObjectRef object) {
    if (!object || !object->objectClass)
        return nullptr;
    // Retains the class's own string instead of copying it, which still gives the caller a
    // reference to release.
    return static_cast<CFStringRef>(CFRetain(object->objectClass->classID));
}

Boolean HIObjectIsOfClass(HIObjectRef object, CFStringRef classID) {
    if (!object || !classID)
        return false;
    // Bases count too, so an object of a view subclass also matches kHIViewClassID and
    // kHIObjectClassID.
    for (OpaqueHIObjectClassRef* c = object->objectClass; c; c = c->base)
        if (CFEqual(c->classID, classID))
            return true;
    return false;
}

void HIObjectPrintDebugInfo(HIObjectRef object) {
    if (object)
        SendSimpleEvent(&object->target, kEventClassHIObject, kEventHIObjectPrintDebugInfo, false);
}

// The target is a member of the object, so the pointer is good only while the object lives.
EventTargetRef HIObjectGetEventTarget(HIObjectRef object) { return object ? &object->target : nullptr; }
