#pragma once
// The Carbon Event Manager: events with typed parameters, event targets with
// chains of handlers, and sending. Main thread only, except where a call says
// otherwise.
//
// Sending an event to a target runs, in order: the target's handlers (the
// most recently installed first), its class handlers (views: the most derived
// class first), its standard handler, and then the same on the parent target
// (a view's parent is its superview, the root view's is its window, a
// window's is the application). The first answer other than
// eventNotHandledErr ends the dispatch; a handler may run the rest of the
// chain itself with CallNextEventHandler and then answer what it likes.

#include "AppleEvents/AERegistry.h"
#include "CoreFoundation/CFBase.h"
#include "HIToolbox/CarbonEventLoop.h"
#include "HIToolbox/HIGeometry.h"
#include "HIToolbox/Menus.h"
#include "HIToolbox/WindowProperties.h"

#include <cstddef>

struct OpaqueEventRef;
using EventRef = OpaqueEventRef*;
struct OpaqueEventTargetRef;
using EventTargetRef = OpaqueEventTargetRef*;
struct OpaqueEventHandlerRef;
using EventHandlerRef = OpaqueEventHandlerRef*;
struct OpaqueEventHandlerCallRef;
using EventHandlerCallRef = OpaqueEventHandlerCallRef*;
struct OpaqueControlRef;
using ControlRef = OpaqueControlRef*;
using HIViewRef = ControlRef;
struct OpaqueHIObjectRef;
using HIObjectRef = OpaqueHIObjectRef*;

using EventClass = UInt32;
using EventType = UInt32;
using EventParamName = OSType;
using EventParamType = OSType;
using EventAttributes = UInt32;
using EventPriority = SInt16;
using ItemCount = unsigned long;
using ByteCount = unsigned long;
using OptionBits = UInt32;

struct EventTypeSpec {
    EventClass eventClass;
    UInt32 eventKind;
};

template <size_t N> constexpr ItemCount GetEventTypeCount(const EventTypeSpec (&)[N]) { return N; }

enum : OSStatus {
    eventAlreadyPostedErr = -9860,
    eventClassInvalidErr = -9862,
    eventHandlerNotInstalledErr = -9867,  // ours: a handler reference that is not installed
    eventParameterNotFoundErr = -9870,
    eventNotHandledErr = -9874,
    eventNotInQueueErr = -9877,
    errCoercionFailed = -1700,
};

enum : EventAttributes {
    kEventAttributeNone = 0,
    kEventAttributeUserEvent = 1 << 0,
    kEventAttributeMonitored = 1 << 3,
};

// ---------------------------------------------------------------------------
// Classes and kinds.

enum : EventClass {
    kEventClassMouse = 'mous',
    kEventClassKeyboard = 'keyb',
    kEventClassTextInput = 'text',
    kEventClassApplication = 'appl',
    kEventClassAppleEvent = 'eppc',
    kEventClassMenu = 'menu',
    kEventClassWindow = 'wind',
    kEventClassControl = 'cntl',
    kEventClassCommand = 'cmds',
    kEventClassHIObject = 'hiob',
    kEventClassService = 'serv',
    kEventClassGesture = 'gest',
};

enum : UInt32 {
    kEventMouseDown = 1,
    kEventMouseUp = 2,
    kEventMouseMoved = 5,
    kEventMouseDragged = 6,
    kEventMouseEntered = 8,
    kEventMouseExited = 9,
    kEventMouseWheelMoved = 10,
};

enum : UInt32 {
    kEventRawKeyDown = 1,
    kEventRawKeyRepeat = 2,
    kEventRawKeyUp = 3,
    kEventRawKeyModifiersChanged = 4,
};

enum : UInt32 { kEventTextInputUnicodeForKeyEvent = 2 };

enum : UInt32 {
    kEventCommandProcess = 1,
    kEventCommandUpdateStatus = 2,
};

enum : UInt32 {
    kEventWindowDrawContent = 2,
    kEventWindowActivated = 5,
    kEventWindowDeactivated = 6,
    kEventWindowGetClickActivation = 7,
    kEventWindowBoundsChanged = 27,
    kEventWindowClose = 72,
    kEventWindowFocusAcquired = 200,
    kEventWindowFocusRelinquish = 201,
};

enum : UInt32 {
    kEventHIObjectConstruct = 1,
    kEventHIObjectInitialize = 2,
    kEventHIObjectDestruct = 3,
    kEventHIObjectPrintDebugInfo = 5,
};

enum : UInt32 {
    kEventControlHit = 1,
    kEventControlHitTest = 3,
    kEventControlDraw = 4,
    kEventControlSetFocusPart = 7,
    kEventControlGetFocusPart = 8,
    kEventControlActivate = 9,
    kEventControlDeactivate = 10,
    kEventControlContextualMenuClick = 12,
    kEventControlGetClickActivation = 17,
    kEventControlTrack = 51,
    kEventControlGetPartRegion = 101,
    kEventControlSetData = 103,
    kEventControlGetData = 104,
    kEventControlGetSizeConstraints = 105,
    kEventControlValueFieldChanged = 151,
    kEventControlBoundsChanged = 154,
    kEventControlVisibilityChanged = 157,
    kEventControlTitleChanged = 158,
    kEventControlOwningWindowChanged = 159,
    kEventControlHiliteChanged = 160,
    kEventControlEnabledStateChanged = 161,
    kEventControlInitialize = 1000,
    kEventControlDispose = 1001,
    kEventControlGetOptimalBounds = 1003,
};

// ---------------------------------------------------------------------------
// Parameter names and types.

enum : EventParamName {
    kEventParamDirectObject = '----',
    kEventParamWindowRef = 'wind',
    kEventParamControlRef = 'ctrl',
    kEventParamEventRef = 'evnt',
    kEventParamMouseLocation = 'mloc',
    kEventParamWindowMouseLocation = 'wmou',
    kEventParamMouseButton = 'mbtn',
    kEventParamClickCount = 'ccnt',
    kEventParamMouseChord = 'chor',
    kEventParamMouseDelta = 'mdta',
    kEventParamMouseWheelAxis = 'mwax',
    kEventParamMouseWheelDelta = 'mwdl',
    kEventParamKeyModifiers = 'kmod',
    kEventParamKeyCode = 'kcod',
    kEventParamKeyMacCharCodes = 'kchr',
    kEventParamKeyUnicodes = 'kuni',
    kEventParamKeyboardType = 'kbdt',
    kEventParamTextInputSendText = 'tstx',
    kEventParamTextInputSendKeyboardEvent = 'tske',
    kEventParamAttributes = 'attr',
    kEventParamOriginalBounds = 'oldb',
    kEventParamPreviousBounds = 'prvb',
    kEventParamCurrentBounds = 'crct',
    kEventParamWindowPartCode = 'wpar',
    kEventParamWindowDefPart = 'wdpc',
    kEventParamClickActivation = 'clac',
    kEventParamCGContextRef = 'cntx',
    kEventParamShape = 'shap',
    kEventParamControlPart = 'cprt',
    kEventParamControlPrefersShape = 'cpsh',
    kEventParamControlFocusEverything = 'cfev',
    kEventParamControlFeatures = 'cftr',
    kEventParamControlOriginalBounds = 'ocrt',
    kEventParamControlCurrentBounds = 'ccrt',
    kEventParamControlOriginalOwningWindow = 'coow',
    kEventParamControlCurrentOwningWindow = 'ccow',
    kEventParamControlPreviousPart = 'copc',
    kEventParamControlCurrentPart = 'cnpc',
    kEventParamHIObjectInstance = 'hioi',
    kEventParamControlDataTag = 'cdtg',
    kEventParamControlDataBufferSize = 'cdsz',
    kEventParamControlDataBuffer = 'cdbf',
    kEventParamMinimumSize = 'mnsz',
    kEventParamMaximumSize = 'mxsz',
    kEventParamControlOptimalBounds = 'cobn',
    kEventParamControlOptimalBaselineOffset = 'cobo',
};

enum : EventParamType {
    typeWindowRef = 'wind',
    typeControlRef = 'ctrl',
    typeEventRef = 'evnt',
    typeEventTargetRef = 'etrg',
    typeHIObjectRef = 'hiob',
    typeHICommand = 'hcmd',
    typeHIPoint = 'hipt',
    typeCGFloat = 'cgfl',
    typeHISize = 'hisz',
    typeHIRect = 'hir ',
    typeMouseButton = 'mbtn',
    typeMouseWheelAxis = 'mwax',
    typeCGContextRef = 'cntx',
    typeHIShapeRef = 'shap',
    typeControlPartCode = 'cprt',
    typeWindowPartCode = 'wpar',
    typeWindowDefPartCode = 'wdpt',
    typeClickActivationResult = 'clac',
    typeMenuRef = 'menu',
    typeVoidPtr = 'void',
    typePtr = 'ptr ',
    typeCFStringRef = 'cfst',
    typeCFTypeRef = 'cfty',
    typeCFMutableArrayRef = 'cfma',
};

// ---------------------------------------------------------------------------
// Events. An event belongs to the CF family: CFRetain/CFRelease work as
// RetainEvent/ReleaseEvent. Parameters of the types typeEventRef,
// typeCFStringRef, typeCFTypeRef, typeCFMutableArrayRef, typeHIShapeRef and
// typeMenuRef are retained by the event while it holds them.

// A new event (+1). A when of 0 stamps it with the current event time.
OSStatus CreateEvent(CFAllocatorRef allocator, EventClass eventClass, UInt32 kind, EventTime when,
                     EventAttributes flags, EventRef* outEvent);
EventRef CopyEvent(EventRef event);
EventRef RetainEvent(EventRef event);
void ReleaseEvent(EventRef event);
ItemCount GetEventRetainCount(EventRef event);
EventClass GetEventClass(EventRef event);
UInt32 GetEventKind(EventRef event);
EventTime GetEventTime(EventRef event);
OSStatus SetEventTime(EventRef event, EventTime when);
EventAttributes GetEventAttributes(EventRef event);

// Stores a copy of size bytes. paramErr for a null event, null data with a size,
// or a size that does not match a type of fixed size (a pointer type is
// sizeof(void*) bytes).
OSStatus SetEventParameter(EventRef event, EventParamName name, EventParamType type, ByteCount size,
                           const void* data);
// Reads a parameter as desiredType (typeWildCard: as stored). Integers of
// every width, points and rectangles (QuickDraw and HI) convert into each
// other; any other type must match (errCoercionFailed). At most bufferSize
// bytes are copied and outActualSize gets the value's size; a buffer smaller
// than a fixed-size type is paramErr. eventParameterNotFoundErr when absent.
OSStatus GetEventParameter(EventRef event, EventParamName name, EventParamType desiredType,
                           EventParamType* outActualType, ByteCount bufferSize, ByteCount* outActualSize,
                           void* outData);
OSStatus RemoveEventParameter(EventRef event, EventParamName name);

// ---------------------------------------------------------------------------
// Handlers and targets.

using EventHandlerProcPtr = OSStatus (*)(EventHandlerCallRef callRef, EventRef event, void* userData);
using EventHandlerUPP = EventHandlerProcPtr;
inline EventHandlerUPP NewEventHandlerUPP(EventHandlerProcPtr proc) { return proc; }
inline void DisposeEventHandlerUPP(EventHandlerUPP) {}

EventTargetRef GetApplicationEventTarget();
// The target every input event is first sent to; its standard handler sends
// each on to the view, window or focus it belongs to.
EventTargetRef GetEventDispatcherTarget();
// The focus view of the user focus window, that window, or the application.
EventTargetRef GetUserFocusEventTarget();
EventTargetRef GetWindowEventTarget(WindowRef window);
EventTargetRef GetControlEventTarget(ControlRef control);
EventTargetRef HIObjectGetEventTarget(HIObjectRef object);

// paramErr for a null target or procedure, or types missing while a count is given.
OSStatus InstallEventHandler(EventTargetRef target, EventHandlerUPP handler, ItemCount numTypes,
                             const EventTypeSpec* list, void* userData, EventHandlerRef* outRef);
// eventHandlerNotInstalledErr for a handler that is not (or no longer) installed.
OSStatus RemoveEventHandler(EventHandlerRef handlerRef);
OSStatus AddEventTypesToHandler(EventHandlerRef handlerRef, ItemCount numTypes, const EventTypeSpec* list);
OSStatus RemoveEventTypesFromHandler(EventHandlerRef handlerRef, ItemCount numTypes, const EventTypeSpec* list);
EventTargetRef GetEventHandlerTarget(EventHandlerRef handlerRef);

inline OSStatus InstallApplicationEventHandler(EventHandlerUPP handler, ItemCount numTypes,
                                               const EventTypeSpec* list, void* userData, EventHandlerRef* outRef) {
    return InstallEventHandler(GetApplicationEventTarget(), handler, numTypes, list, userData, outRef);
}
inline OSStatus InstallWindowEventHandler(WindowRef window, EventHandlerUPP handler, ItemCount numTypes,
                                          const EventTypeSpec* list, void* userData, EventHandlerRef* outRef) {
    return InstallEventHandler(GetWindowEventTarget(window), handler, numTypes, list, userData, outRef);
}
inline OSStatus InstallControlEventHandler(ControlRef control, EventHandlerUPP handler, ItemCount numTypes,
                                           const EventTypeSpec* list, void* userData, EventHandlerRef* outRef) {
    return InstallEventHandler(GetControlEventTarget(control), handler, numTypes, list, userData, outRef);
}
inline OSStatus InstallHIObjectEventHandler(HIObjectRef object, EventHandlerUPP handler, ItemCount numTypes,
                                            const EventTypeSpec* list, void* userData, EventHandlerRef* outRef) {
    return InstallEventHandler(HIObjectGetEventTarget(object), handler, numTypes, list, userData, outRef);
}

// Runs the rest of the chain after the calling handler (eventNotHandledErr
// when nothing further handles the event).
OSStatus CallNextEventHandler(EventHandlerCallRef callRef, EventRef event);

enum : OptionBits {
    kEventTargetDontPropagate = 1 << 0,   // the target alone, not its parents
    kEventTargetSendToAllHandlers = 1 << 1,
};
// paramErr for a null event or target.
OSStatus SendEventToEventTarget(EventRef event, EventTargetRef target);
OSStatus SendEventToEventTargetWithOptions(EventRef event, EventTargetRef target, OptionBits options);
inline OSStatus SendEventToApplication(EventRef event) {
    return SendEventToEventTarget(event, GetApplicationEventTarget());
}

// ---------------------------------------------------------------------------
// Commands.

using MenuCommand = UInt32;
using MenuItemIndex = UInt16;

enum : UInt32 {
    kHICommandFromMenu = 1 << 0,
    kHICommandFromControl = 1 << 1,
    kHICommandFromWindow = 1 << 2,
};

enum : MenuCommand {
    kHICommandOK = 'ok  ',
    kHICommandCancel = 'not!',
    kHICommandQuit = 'quit',
    kHICommandClose = 'clos',
    kHICommandSave = 'save',
    kHICommandAppHelp = 'ahlp',  // the Help menu's item for the application's own help
};

struct HICommand {
    UInt32 attributes = 0;
    UInt32 commandID = 0;
    struct {
        MenuRef menuRef = nullptr;
        MenuItemIndex menuItemIndex = 0;
    } menu;
};

struct HICommandExtended {
    UInt32 attributes = 0;
    UInt32 commandID = 0;
    union {
        ControlRef control;
        WindowRef window;
        HIObjectRef hiObject;
        struct {
            MenuRef menuRef;
            MenuItemIndex menuItemIndex;
        } menu;
    } source = {};
};
static_assert(sizeof(HICommand) == sizeof(HICommandExtended));

// Sends 'cmds' 1 with the command to the user focus (the focus view of the
// focus window, else that window, else the application).
OSStatus ProcessHICommand(const HICommand* command);

// ---------------------------------------------------------------------------
// The state of input.

// The event being handled (innermost), or null.
EventRef GetCurrentEvent();
// The modifiers of the last user input (cmdKey ... of Events.h).
UInt32 GetCurrentEventKeyModifiers();
UInt32 GetCurrentKeyModifiers();
// The mouse buttons held at the last user input (bit 0 primary, 1 secondary, 2 tertiary).
UInt32 GetCurrentEventButtonState();
UInt32 GetCurrentButtonState();

// True for a press that asks for a contextual menu: the secondary button,
// or the primary one with the Control key.
Boolean IsShowContextualMenuEvent(EventRef event);

// The mouse location of the last user input, in the given space (the object
// is the window or view of kHICoordSpaceWindow / kHICoordSpaceView).
HIPoint* HIGetMousePosition(HICoordinateSpace space, void* object, HIPoint* outPoint);

// Trackpad gestures (class 'gest'): the start and end of a gesture, and its
// magnification (typeCGFloat 'magn', a fraction), swipe (typeHIPoint 'swip',
// -1, 0 or 1 on each axis) and rotation (typeCGFloat 'rota', degrees).
enum : UInt32 {
    kEventGestureStarted = 1,
    kEventGestureEnded = 2,
    kEventGestureMagnify = 4,
    kEventGestureSwipe = 5,
    kEventGestureRotate = 6,
};
enum : EventParamName {
    kEventParamMagnificationAmount = 'magn',
    kEventParamSwipeDirection = 'swip',
    kEventParamRotationAmount = 'rota',
};
