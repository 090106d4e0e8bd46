#pragma once
// Inside the platform layer: what an event target is made of, for the
// objects that own one (application, dispatcher, windows, HIObjects), and
// the event record itself.

#include "HIToolbox/CarbonEvents.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

struct OpaqueEventRef : NSObject {
    struct Parameter {
        EventParamType type = 0;
        std::vector<UInt8> bytes;
    };

    EventClass eventClass = 0;
    UInt32 kind = 0;
    EventTime when = 0;
    EventAttributes attributes = 0;
    std::map<EventParamName, Parameter> parameters;
    // The queue holding the event, if any.
    void* queue = nullptr;

    ~OpaqueEventRef() override;
    const char* className() const override { return "EventRef"; }
};

// One installed handler: a procedure, its user data and the types it takes.
struct OpaqueEventHandlerRef {
    EventTargetRef target = nullptr;
    EventHandlerUPP proc = nullptr;
    void* userData = nullptr;
    std::vector<EventTypeSpec> types;
    bool removed = false;

    bool Takes(EventClass eventClass, UInt32 kind) const;
};

using StandardEventHandler = std::function<OSStatus(EventHandlerCallRef callRef, EventRef event)>;

struct OpaqueEventTargetRef {
    OpaqueEventTargetRef();
    ~OpaqueEventTargetRef();
    OpaqueEventTargetRef(const OpaqueEventTargetRef&) = delete;
    OpaqueEventTargetRef& operator=(const OpaqueEventTargetRef&) = delete;

    // Installed handlers, the most recent first.
    std::vector<std::shared_ptr<OpaqueEventHandlerRef>> handlers;
    // Handlers of the object's classes, the most derived first (HIObjects).
    std::vector<std::shared_ptr<OpaqueEventHandlerRef>> classHandlers;
    // Built-in behaviour after the handlers; may be empty.
    StandardEventHandler standardHandler;
    // The next target of a propagating send; may be empty or answer null.
    std::function<EventTargetRef()> parent;
    // Kept alive while an event is sent through this target (may be null).
    const NSObject* owner = nullptr;
};

// A handler record that is not installed on a target (the class handlers of
// HIObjects); the caller keeps it.
std::shared_ptr<OpaqueEventHandlerRef> MakeClassEventHandler(EventHandlerUPP proc, void* userData,
                                                             ItemCount numTypes, const EventTypeSpec* list);
// The user data of the target's class handler with the proc (the instance
// an HIObject class keeps there); null when it has none.
void* ClassHandlerData(const OpaqueEventTargetRef& target, EventHandlerUPP proc);

// Sets or reads a parameter of a fixed-size type from a value.
template <class T> OSStatus SetEventParameterValue(EventRef event, EventParamName name, EventParamType type, const T& value) {
    return SetEventParameter(event, name, type, sizeof(T), &value);
}
template <class T> bool GetEventParameterValue(EventRef event, EventParamName name, EventParamType type, T* value) {
    return GetEventParameter(event, name, type, nullptr, sizeof(T), nullptr, value) == noErr;
}

// Makes an event (+1 in the holder).
struct StEventRef {
    EventRef event = nullptr;
    StEventRef(EventClass eventClass, UInt32 kind);
    explicit StEventRef(EventRef adopted) : event(adopted) {}
    ~StEventRef();
    StEventRef(const StEventRef&) = delete;
    StEventRef& operator=(const StEventRef&) = delete;
    operator EventRef() const { return event; }
};

// Sends a one-parameter event of a class and kind to a target without
// propagation; answers the dispatch status.
OSStatus SendSimpleEvent(EventTargetRef target, EventClass eventClass, UInt32 kind, bool propagate);

// Notes the state of a user input for GetCurrentEventKeyModifiers and friends.
void NoteInputState(UInt32 modifiers, UInt32 buttons, HIPoint globalMouse, bool hasMouse);

// The dispatcher's standard handler: sends an event on to the target it
// belongs to (CarbonInput.cpp).
OSStatus DispatchToOwningTarget(EventHandlerCallRef callRef, EventRef event);
// The target of keyboard input and commands: the focus view of the user
// focus window, that window, or the application (MacWindows.cpp).
EventTargetRef UserFocusEventTarget();
// The global mouse location of the last user input; false before any.
bool LastInputMouseLocation(HIPoint* outPoint);

// Posts a user-input event (the queue takes its own reference) and, unless a
// nested ReceiveNextEvent reads the queue, dispatches what is queued at once.
void PostInputEvent(EventRef event);
// While one lives (a modal loop), the main loop dispatches queued events even
// inside a ReceiveNextEvent further out.
class StQueueDispatchResumed {
public:
    StQueueDispatchResumed();
    ~StQueueDispatchResumed();
    StQueueDispatchResumed(const StQueueDispatchResumed&) = delete;
    StQueueDispatchResumed& operator=(const StQueueDispatchResumed&) = delete;

private:
    int fSavedDepth;
};
// The modifier keys the toolkit knows to be held now (CarbonInput.cpp).
UInt32 HeldKeyModifiers();
