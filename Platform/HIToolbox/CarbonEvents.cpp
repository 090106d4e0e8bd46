/*
 * Stores typed parameters in reference-counted events, keeps handler records on targets, and sends
 * events through them. A send first flattens the target and its parents into a DispatchChain of
 * matching handlers and standard handlers, then RunChain walks the steps until one answers. A
 * handler can re-enter that walk through CallNextEventHandler, which shares the same chain. Three
 * pieces of state outlive a call: the set of installed handlers, the stack of events being sent
 * and the last noted user input. They are function-local statics used without locks, so calls must
 * stay on one thread.
 */
#include "HIToolbox/CarbonEvents.h"
#include "HIToolbox/WindowEvents.h"

#include "HIToolbox/CarbonEventTargets.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <unordered_set>

// ---------------------------------------------------------------------------
// Parameter types: their sizes and which of them hold CF objects.

namespace {

// An empty answer means that the type may have any size. SetEventParameter enforces the sizes
// given here, and the memcpy readers below rely on that, so a type added to IntegerOf or Coerced
// needs its matching size here too.
std::optional<size_t> FixedSizeOf(EventParamType type) {
    switch (type) {
    case typeBoolean:
        return 1;
    case typeSInt16:
    case typeUInt16:
    case typeMouseButton:
    case typeMouseWheelAxis:
    case typeControlPartCode:
    case typeWindowPartCode:
    case typeWindowDefPartCode:
        return 2;
    case typeSInt32:
    case typeUInt32:
    case typeClickActivationResult:
    case typeIEEE32BitFloatingPoint:
    case typeQDPoint:
        return 4;
    case typeSInt64:
    case typeUInt64:
    case typeIEEE64BitFloatingPoint:
    case typeQDRectangle:
        return 8;
    case typeHIPoint:
        return sizeof(HIPoint);
    case typeHISize:
        return sizeof(HISize);
    case typeHIRect:
        return sizeof(HIRect);
    case typeHICommand:
        return sizeof(HICommand);
    case typeWindowRef:
    case typeControlRef:
    case typeEventRef:
    case typeEventTargetRef:
    case typeHIObjectRef:
    case typeCGContextRef:
    case typeHIShapeRef:
    case typeMenuRef:
    case typeVoidPtr:
    case typePtr:
    case typeCFStringRef:
    case typeCFTypeRef:
    case typeCFMutableArrayRef:
        return sizeof(void*);
    default:
        return std::nullopt;
    }
}

// Only these types, and menus separately, are counted by the event. Windows, controls, HIObjects
// and CG contexts are stored as bare pointers, so whoever sets them must keep them alive while the
// event is used.
bool HoldsCFObject(EventParamType type) {
    return type == typeEventRef || type == typeCFStringRef || type == typeCFTypeRef ||
           type == typeCFMutableArrayRef || type == typeHIShapeRef;
}

const void* StoredPointer(const OpaqueEventRef::Parameter& parameter) {
    const void* pointer = nullptr;
    // The bytes are copied out because a byte vector is not a pointer variable; any other length
    // answers null, which the callers treat as nothing to retain or release.
    if (parameter.bytes.size() == sizeof pointer)
        std::memcpy(&pointer, parameter.bytes.data(), sizeof pointer);
    return pointer;
}

// Menus are counted by the Menu Manager (RetainMenu / ReleaseMenu).
MenuRef StoredMenu(const OpaqueEventRef::Parameter& parameter) {
    if (parameter.type != typeMenuRef)
        return nullptr;
    return static_cast<MenuRef>(const_cast<void*>(StoredPointer(parameter)));
}

// Must stay the mirror image of ReleaseHeld: each stored copy of a parameter takes one reference
// here and gives it back when it is replaced, removed or destroyed with its event.
void RetainHeld(const OpaqueEventRef::Parameter& parameter) {
    if (HoldsCFObject(parameter.type))
        if (const void* object = StoredPointer(parameter))
            CFRetain(object);
    if (MenuRef menu = StoredMenu(parameter))
        RetainMenu(menu);
}

void ReleaseHeld(const OpaqueEventRef::Parameter& parameter) {
    if (HoldsCFObject(parameter.type))
        if (const void* object = StoredPointer(parameter))
            CFRelease(object);
    if (MenuRef menu = StoredMenu(parameter))
        ReleaseMenu(menu);
}

// Integers of every width read as one signed 64-bit value.
std::optional<int64_t> IntegerOf(const OpaqueEventRef::Parameter& p) {
    // The argument only selects the width and sign. The bytes FF FF read as SInt16 give -1, but
    // read as UInt16 they give 65535. The vector must hold at least sizeof(T) bytes.
    auto read = [&p]<class T>(T) -> int64_t {
        T value;
        std::memcpy(&value, p.bytes.data(), sizeof value);
        return static_cast<int64_t>(value);
    };
    switch (p.type) {
    case typeBoolean:
        return read(UInt8{});
    case typeSInt16:
    case typeControlPartCode:
    case typeWindowPartCode:
    case typeWindowDefPartCode:
        return read(SInt16{});
    case typeUInt16:
    case typeMouseButton:
    case typeMouseWheelAxis:
        return read(UInt16{});
    case typeSInt32:
        return read(SInt32{});
    case typeUInt32:
    case typeClickActivationResult:
        return read(UInt32{});
    case typeSInt64:
    case typeUInt64:
        // A UInt64 above the signed maximum turns negative here, but the bits survive, so
        // converting it to either 64-bit type gives back the same eight bytes.
        return read(SInt64{});
    default:
        return std::nullopt;
    }
}

// Narrowing keeps the low bits without a range check: 70000 as typeSInt16 becomes 70000 - 65536 =
// 4464. An empty answer means that the wanted type is not an integer type.
std::optional<std::vector<UInt8>> IntegerAs(EventParamType type, int64_t value) {
    auto bytes = []<class T>(T v) {
        std::vector<UInt8> out(sizeof v);
        std::memcpy(out.data(), &v, sizeof v);
        return out;
    };
    switch (type) {
    case typeBoolean:
        // Tests against zero instead of cutting to a byte, since 256 cut to eight bits would read
        // as false.
        return bytes(UInt8(value != 0));
    case typeSInt16:
    case typeControlPartCode:
    case typeWindowPartCode:
    case typeWindowDefPartCode:
        return bytes(SInt16(value));
    case typeUInt16:
    case typeMouseButton:
    case typeMouseWheelAxis:
        return bytes(UInt16(value));
    case typeSInt32:
        return bytes(SInt32(value));
    case typeUInt32:
    case typeClickActivationResult:
        return bytes(UInt32(value));
    case typeSInt64:
    case typeUInt64:
        return bytes(SInt64(value));
    default:
        return std::nullopt;
    }
}

template <class T> T Read(const std::vector<UInt8>& bytes) {
    T value;
    std::memcpy(&value, bytes.data(), sizeof value);
    return value;
}
template <class T> std::vector<UInt8> Bytes(const T& value) {
    std::vector<UInt8> out(sizeof value);
    std::memcpy(out.data(), &value, sizeof value);
    return out;
}

// The stored value as the desired type, when the two convert.
std::optional<std::vector<UInt8>> Coerced(const OpaqueEventRef::Parameter& p, EventParamType desired) {
    // This comes first so that types without a conversion, such as pointers and text, can still be
    // read as themselves.
    if (desired == p.type || desired == typeWildCard)
        return p.bytes;
    // An integer converts to other integer types only, so this answer is final and the geometry
    // cases below are not tried.
    if (auto integer = IntegerOf(p))
        return IntegerAs(desired, *integer);
    if (p.type == typeQDPoint && desired == typeHIPoint) {
        const Point qd = Read<Point>(p.bytes);
        // QuickDraw points list the vertical coordinate first and HI points the horizontal one: v
        // = 10, h = 20 becomes x = 20, y = 10.
        return Bytes(HIPoint{CGFloat(qd.h), CGFloat(qd.v)});
    }
    if (p.type == typeHIPoint && desired == typeQDPoint) {
        const HIPoint hi = Read<HIPoint>(p.bytes);
        // The casts drop the fraction, so x = 20.7, y = 10.2 becomes v = 10, h = 20. Coordinates
        // must fit in 16 bits.
        return Bytes(Point{SInt16(hi.y), SInt16(hi.x)});
    }
    if (p.type == typeQDRectangle && desired == typeHIRect)
        return Bytes(HIRectFromQDRect(Read<QDRect>(p.bytes)));
    if (p.type == typeHIRect && desired == typeQDRectangle)
        return Bytes(QDRectFromHIRect(Read<HIRect>(p.bytes)));
    return std::nullopt;
}

}  // namespace

// ---------------------------------------------------------------------------
// Events

OpaqueEventRef::~OpaqueEventRef() {
    // The map frees only the stored bytes, so the references behind them have to be given back
    // here.
    for (auto& [name, parameter] : parameters)
        ReleaseHeld(parameter);
}

OSStatus CreateEvent(CFAllocatorRef, EventClass eventClass, UInt32 kind, EventTime when, EventAttributes flags,
                     EventRef* outEvent) {
    if (!outEvent)
        return paramErr;
    auto* event = new OpaqueEventRef;
    event->eventClass = eventClass;
    event->kind = kind;
    // Zero is the request for the current time, so an event cannot be created with a literal time
    // of 0; SetEventTime can store one afterwards.
    event->when = when == 0 ? GetCurrentEventTime() : when;
    event->attributes = flags;
    *outEvent = event;
    return noErr;
}

EventRef CopyEvent(EventRef event) {
    if (!event)
        return nullptr;
    // The queue field is left null: the copy belongs to no queue even when the original is waiting
    // in one.
    auto* copy = new OpaqueEventRef;
    copy->eventClass = event->eventClass;
    copy->kind = event->kind;
    copy->when = event->when;
    copy->attributes = event->attributes;
    copy->parameters = event->parameters;
    // Copying the map duplicated the pointers but not their references. Without this step both
    // events would release the same single reference when destroyed.
    for (auto& [name, parameter] : copy->parameters)
        RetainHeld(parameter);
    return copy;
}

EventRef RetainEvent(EventRef event) {
    if (event)
        event->retain();
    return event;
}

void ReleaseEvent(EventRef event) {
    if (event)
        event->release();
}

// These readers accept a null event and answer 0 for it, so a 0 may also mean that there was no
// event.
ItemCount GetEventRetainCount(EventRef event) { return event ? ItemCount(event->retainCount()) : 0; }
EventClass GetEventClass(EventRef event) { return event ? event->eventClass : 0; }
UInt32 GetEventKind(EventRef event) { return event ? event->kind : 0; }
EventTime GetEventTime(EventRef event) { return event ? event->when : 0; }
EventAttributes GetEventAttributes(EventRef event) { return event ? event->attributes : 0; }

OSStatus SetEventTime(EventRef event, EventTime when) {
    if (!event)
        return paramErr;
    event->when = when;
    return noErr;
}

OSStatus SetEventParameter(EventRef event, EventParamName name, EventParamType type, ByteCount size,
                           const void* data) {
    if (!event || (!data && size > 0))
        return paramErr;
    // Rejecting a wrong size here is what lets the conversions read the bytes later without
    // checking the length again.
    if (auto fixed = FixedSizeOf(type); fixed && *fixed != size)
        return paramErr;
    const auto* bytes = static_cast<const UInt8*>(data);
    OpaqueEventRef::Parameter parameter{type, std::vector<UInt8>(bytes, bytes + size)};
    // The new value is retained before the old one is released. If the same object is set again
    // and the event holds its last reference, the count goes 1, 2, 1 instead of reaching 0 in
    // between.
    RetainHeld(parameter);
    auto found = event->parameters.find(name);
    if (found != event->parameters.end()) {
        ReleaseHeld(found->second);
        found->second = std::move(parameter);
    } else {
        event->parameters.emplace(name, std::move(parameter));
    }
    return noErr;
}

OSStatus GetEventParameter(EventRef event, EventParamName name, EventParamType desiredType,
                           EventParamType* outActualType, ByteCount bufferSize, ByteCount* outActualSize,
                           void* outData) {
    if (!event)
        return paramErr;
    auto found = event->parameters.find(name);
    if (found == event->parameters.end())
        return eventParameterNotFoundErr;
    // A pointer read this way is not retained for the caller. It is borrowed from the event and
    // may go away once the parameter is replaced or removed or the event is destroyed.
    const auto value = Coerced(found->second, desiredType);
    if (!value)
        return errCoercionFailed;
    // Only types of fixed size demand a full buffer. For other types and typeWildCard the size
    // counts as 0 here and the copy below is cut short instead: 10 stored bytes read into a 4-byte
    // buffer copy 4 and report 10. A null outData skips the check, so a caller can ask for the
    // size first.
    if (outData && FixedSizeOf(desiredType).value_or(0) > bufferSize)
        return paramErr;
    if (outActualType)
        *outActualType = desiredType == typeWildCard ? found->second.type : desiredType;
    if (outActualSize)
        *outActualSize = value->size();
    if (outData)
        std::memcpy(outData, value->data(), std::min<size_t>(bufferSize, value->size()));
    return noErr;
}

OSStatus RemoveEventParameter(EventRef event, EventParamName name) {
    if (!event)
        return paramErr;
    auto found = event->parameters.find(name);
    if (found == event->parameters.end())
        return eventParameterNotFoundErr;
    // Release before the erase, because afterwards the stored pointer is gone.
    ReleaseHeld(found->second);
    event->parameters.erase(found);
    return noErr;
}

// The zero time stamps the event with the current time. The holder owns the one reference, which
// its destructor releases, so code that keeps the event longer must retain it.
StEventRef::StEventRef(EventClass eventClass, UInt32 kind) { CreateEvent(nullptr, eventClass, kind, 0, 0, &event); }
StEventRef::~StEventRef() { ReleaseEvent(event); }

// ---------------------------------------------------------------------------
// Handlers

namespace {

// Every installed handler, so that a stale reference is refused.
std::unordered_set<const OpaqueEventHandlerRef*>& InstalledHandlers() {
    static std::unordered_set<const OpaqueEventHandlerRef*> handlers;
    return handlers;
}

// Compares addresses without reading through the handler, so a reference to a record that has
// already been freed can be tested.
bool IsInstalled(EventHandlerRef handler) { return handler && InstalledHandlers().count(handler) != 0; }

// Repeated types are kept. They do not make a handler run twice, since Takes only asks whether
// some entry matches.
void AddTypes(OpaqueEventHandlerRef& handler, ItemCount numTypes, const EventTypeSpec* list) {
    for (ItemCount i = 0; i < numTypes; ++i)
        handler.types.push_back(list[i]);
}

}  // namespace

// Class and kind must both be equal; there is no wildcard, and a handler with an empty list takes
// nothing.
bool OpaqueEventHandlerRef::Takes(EventClass eventClass, UInt32 kind) const {
    return std::any_of(types.begin(), types.end(),
                       [&](const EventTypeSpec& t) { return t.eventClass == eventClass && t.eventKind == kind; });
}

OpaqueEventTargetRef::OpaqueEventTargetRef() = default;

OpaqueEventTargetRef::~OpaqueEventTargetRef() {
    // A dispatch in progress may still hold these records. The flag makes it skip them, and
    // leaving the set makes a later RemoveEventHandler answer an error instead of reaching for the
    // destroyed target. Class handlers were never entered in the set.
    for (auto& handler : handlers) {
        handler->removed = true;
        InstalledHandlers().erase(handler.get());
    }
}

void* ClassHandlerData(const OpaqueEventTargetRef& target, EventHandlerUPP proc) {
    // The first match wins, which is the most derived class when a proc occurs more than once.
    // Null can also mean that the handler was found with null user data.
    for (const auto& handler : target.classHandlers)
        if (handler->proc == proc)
            return handler->userData;
    return nullptr;
}

std::shared_ptr<OpaqueEventHandlerRef> MakeClassEventHandler(EventHandlerUPP proc, void* userData,
                                                             ItemCount numTypes, const EventTypeSpec* list) {
    // The record gets no target and is not entered in the installed set, so the reference-taking
    // calls below refuse it until InstallEventHandler adds both.
    auto handler = std::make_shared<OpaqueEventHandlerRef>();
    handler->proc = proc;
    handler->userData = userData;
    AddTypes(*handler, numTypes, list);
    return handler;
}

OSStatus InstallEventHandler(EventTargetRef target, EventHandlerUPP proc, ItemCount numTypes,
                             const EventTypeSpec* list, void* userData, EventHandlerRef* outRef) {
    if (!target || !proc || (numTypes > 0 && !list))
        return paramErr;
    auto handler = MakeClassEventHandler(proc, userData, numTypes, list);
    handler->target = target;
    // Inserting at the front keeps the newest handler first. A send already under way does not see
    // it, because its chain was built earlier.
    target->handlers.insert(target->handlers.begin(), handler);
    InstalledHandlers().insert(handler.get());
    if (outRef)
        *outRef = handler.get();
    return noErr;
}

OSStatus RemoveEventHandler(EventHandlerRef handlerRef) {
    if (!IsInstalled(handlerRef))
        return eventHandlerNotInstalledErr;
    InstalledHandlers().erase(handlerRef);
    // The flag and the target are used before the erase, since the erase may drop the last
    // reference and free the record.
    handlerRef->removed = true;
    auto& handlers = handlerRef->target->handlers;
    // The record itself lives on while a dispatch in progress still holds it.
    std::erase_if(handlers, [handlerRef](const auto& h) { return h.get() == handlerRef; });
    return noErr;
}

OSStatus AddEventTypesToHandler(EventHandlerRef handlerRef, ItemCount numTypes, const EventTypeSpec* list) {
    if (!IsInstalled(handlerRef))
        return eventHandlerNotInstalledErr;
    if (numTypes > 0 && !list)
        return paramErr;
    AddTypes(*handlerRef, numTypes, list);
    return noErr;
}

OSStatus RemoveEventTypesFromHandler(EventHandlerRef handlerRef, ItemCount numTypes, const EventTypeSpec* list) {
    if (!IsInstalled(handlerRef))
        return eventHandlerNotInstalledErr;
    if (numTypes > 0 && !list)
        return paramErr;
    // Removes every equal entry, so one call undoes repeated additions of a type. A type that is
    // not in the list is ignored.
    for (ItemCount i = 0; i < numTypes; ++i)
        std::erase_if(handlerRef->types, [&](const EventTypeSpec& t) {
            return t.eventClass == list[i].eventClass && t.eventKind == list[i].eventKind;
        });
    return noErr;
}

EventTargetRef GetEventHandlerTarget(EventHandlerRef handlerRef) {
    return IsInstalled(handlerRef) ? handlerRef->target : nullptr;
}

// ---------------------------------------------------------------------------
// Dispatch: the chain of steps an event goes through, flattened when it is sent.

namespace {

// Holds its own shared reference to the record or its own copy of the function, so handlers may be
// installed or removed during the dispatch without disturbing the list being walked.
struct DispatchStep {
    std::shared_ptr<OpaqueEventHandlerRef> handler;  // or, when null:
    StandardEventHandler standard;
};

struct DispatchChain {
    std::vector<DispatchStep> steps;
    std::vector<const NSObject*> owners;  // retained for the dispatch
    bool toAll = false;

    // Balances the retains in AppendTarget; an owner that a handler let go of in the middle of the
    // dispatch may be destroyed here.
    ~DispatchChain() {
        for (const NSObject* owner : owners)
            owner->release();
    }
};

// A stack, because a handler may send further events before it returns; the innermost event is
// last.
std::vector<EventRef>& CurrentEvents() {
    static std::vector<EventRef> events;
    return events;
}

}  // namespace

// Lives on the stack of RunChain for one handler call, so a handler must not keep the reference
// after it returns.
struct OpaqueEventHandlerCallRef {
    DispatchChain* chain;
    size_t next;
    bool chainConsumed = false;
};

namespace {

// Runs the steps from the given index. CallNextEventHandler calls it again with a later index
// while the outer loop is still waiting for its handler.
OSStatus RunChain(DispatchChain& chain, size_t from, EventRef event) {
    OSStatus result = eventNotHandledErr;
    for (size_t i = from; i < chain.steps.size(); ++i) {
        DispatchStep& step = chain.steps[i];
        OpaqueEventHandlerCallRef call{&chain, i + 1};
        OSStatus status;
        if (step.handler) {
            // Tested at call time rather than when the chain is built, so a handler removed by an
            // earlier step no longer runs.
            if (step.handler->removed)
                continue;
            status = step.handler->proc(&call, event, step.handler->userData);
        } else {
            status = step.standard(&call, event);
        }
        // When sending to all, an answer does not stop the walk and the last one other than
        // eventNotHandledErr is kept: noErr, paramErr, eventNotHandledErr gives paramErr.
        if (chain.toAll) {
            if (status != eventNotHandledErr)
                result = status;
            if (call.chainConsumed)
                return result;
            continue;
        }
        // A handler that ran the rest itself has the final word, even with eventNotHandledErr.
        // With steps A, B and C, where A calls the next handler and then declines, going on would
        // run B and C a second time.
        if (status != eventNotHandledErr || call.chainConsumed)
            return status;
    }
    return result;
}

void AppendTarget(DispatchChain& chain, EventTargetRef target, EventRef event) {
    // Retained before any handler runs, since a handler may drop the last outside reference to the
    // object whose target is being used.
    if (target->owner) {
        target->owner->retain();
        chain.owners.push_back(target->owner);
    }
    // The types are matched now, so types added or removed during the dispatch count only from the
    // next send on.
    for (const auto& list : {&target->handlers, &target->classHandlers})
        for (const auto& handler : *list)
            if (handler->Takes(event->eventClass, event->kind))
                chain.steps.push_back({handler, {}});
    // The standard handler is not filtered by type and has to decline what it does not want. An
    // empty function must stay out, because RunChain calls the step without testing it.
    if (target->standardHandler)
        chain.steps.push_back({nullptr, target->standardHandler});
}

}  // namespace

OSStatus SendEventToEventTargetWithOptions(EventRef event, EventTargetRef target, OptionBits options) {
    if (!event || !target)
        return paramErr;
    DispatchChain chain;
    chain.toAll = (options & kEventTargetSendToAllHandlers) != 0;
    // Bounded: a target chain is a path up a tree, never a cycle.
    for (int depth = 0; target && depth < 1000; ++depth) {
        AppendTarget(chain, target, event);
        if (options & kEventTargetDontPropagate)
            break;
        // The whole path is collected before the first handler runs, so a handler that moves its
        // view or window does not change where this event goes.
        target = target->parent ? target->parent() : nullptr;
    }
    // The event is current (and kept) while it is sent, however the send ends.
    struct StCurrentEvent {
        EventRef event;
        explicit StCurrentEvent(EventRef e) : event(RetainEvent(e)) { CurrentEvents().push_back(e); }
        ~StCurrentEvent() {
            CurrentEvents().pop_back();
            ReleaseEvent(event);
        }
    } current(event);
    return RunChain(chain, 0, event);
}

OSStatus SendEventToEventTarget(EventRef event, EventTargetRef target) {
    return SendEventToEventTargetWithOptions(event, target, 0);
}

OSStatus CallNextEventHandler(EventHandlerCallRef callRef, EventRef event) {
    if (!callRef || !event)
        return paramErr;
    // Tells the waiting RunChain not to run the remaining steps again. The event passed on may
    // differ from the one sent, but the steps remain those chosen for the original.
    callRef->chainConsumed = true;
    return RunChain(*callRef->chain, callRef->next, event);
}

OSStatus SendSimpleEvent(EventTargetRef target, EventClass eventClass, UInt32 kind, bool propagate) {
    // The event carries no parameters. A null target is turned down by the send below, and the
    // holder still releases the event.
    StEventRef event(eventClass, kind);
    return SendEventToEventTargetWithOptions(event, target, propagate ? OptionBits(0) : OptionBits(kEventTargetDontPropagate));
}

EventTargetRef GetApplicationEventTarget() {
    static OpaqueEventTargetRef application;
    return &application;
}

EventTargetRef GetEventDispatcherTarget() {
    static OpaqueEventTargetRef* dispatcher = [] {
        // Built on first use and not deleted here, so pointers to it stay valid while the program
        // runs.
        auto* target = new OpaqueEventTargetRef;
        target->standardHandler = &DispatchToOwningTarget;
        return target;
    }();
    return dispatcher;
}

// ---------------------------------------------------------------------------
// Commands

OSStatus ProcessHICommand(const HICommand* command) {
    if (!command)
        return paramErr;
    StEventRef event(kEventClassCommand, kEventCommandProcess);
    // The event keeps a byte copy of the command, so the caller's may go away. The menu pointer
    // inside it is not retained, because typeHICommand is not among the counted types.
    SetEventParameter(event, kEventParamDirectObject, typeHICommand, sizeof *command, command);
    return SendEventToEventTarget(event, UserFocusEventTarget());
}

// ---------------------------------------------------------------------------
// Input state

namespace {
struct InputState {
    UInt32 modifiers = 0;
    UInt32 buttons = 0;
    HIPoint mouse = {0, 0};
    bool hasMouse = false;
    bool hasInput = false;
};
InputState& State() {
    static InputState state;
    return state;
}
}  // namespace

void NoteInputState(UInt32 modifiers, UInt32 buttons, HIPoint globalMouse, bool hasMouse) {
    InputState& state = State();
    state.modifiers = modifiers;
    state.buttons = buttons;
    state.hasInput = true;
    // Input without a position, such as a key press, keeps the earlier mouse location, while
    // modifiers and buttons are replaced each time.
    if (hasMouse) {
        state.mouse = globalMouse;
        state.hasMouse = true;
    }
    PlatformNoteUserInput();
}

EventRef GetCurrentEvent() { return CurrentEvents().empty() ? nullptr : CurrentEvents().back(); }

EventRef GetCurrentInputEvent() {
    const std::vector<EventRef>& events = CurrentEvents();
    // Searches from the innermost event outwards. While a mouse event's handler sends a command,
    // GetCurrentEvent answers the command and this still answers the mouse event. The result is
    // not retained.
    for (auto event = events.rbegin(); event != events.rend(); ++event) {
        const EventClass eventClass = GetEventClass(*event);
        if (eventClass == kEventClassMouse || eventClass == kEventClassKeyboard)
            return *event;
    }
    return nullptr;
}
// Before any input the stand-in saw, the keys the toolkit knows to be held.
UInt32 GetCurrentEventKeyModifiers() { return State().hasInput ? State().modifiers : HeldKeyModifiers(); }
// Gives the same answer as the event variant, so a key change not yet noted through NoteInputState
// does not show once there has been input.
UInt32 GetCurrentKeyModifiers() { return GetCurrentEventKeyModifiers(); }
// Unlike the modifiers, the buttons have no fallback and read 0 until the first input is noted.
UInt32 GetCurrentEventButtonState() { return State().buttons; }
UInt32 GetCurrentButtonState() { return State().buttons; }

bool LastInputMouseLocation(HIPoint* outPoint) {
    *outPoint = State().mouse;
    // The point has been written even when this is false, and is then (0, 0), so callers must test
    // the result. The pointer must not be null.
    return State().hasMouse;
}
