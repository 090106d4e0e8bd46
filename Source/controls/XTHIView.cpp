/*
 * Connects C++ objects to the Carbon HIObject and HIView event system. ClassHandler builds,
 * initialises and deletes an object as the toolbox creates and destroys its HIObject; the view
 * constructor subscribes ViewHandler to control events and stores the object's pointer as a
 * control property. Events reach DispatchEvent, which sorts them by class; control events go
 * through a table to small functions that read parameters, call the view and write answers back.
 * Help tags take a separate route: a content callback finds the view by its property, and a
 * modifier-key handler drops the tag delay to zero while option is held.
 */
#include "controls/XTHIView.h"

#include "CoreFoundation/CFString.h"
#include "foundation/DrawingUtilities.h"
#include "foundation/ObjectRef.h"
#include "foundation/Rect.h"

#include <cmath>
#include <cstdio>

namespace {

// Creator and tag together form the key under which SetHIViewObject stores the pointer and
// FromHIView looks it up, so both must use the same pair.
constexpr OSType kPropertyCreator = 'Q*lt';
constexpr OSType kPropertyInstance = 'Ins*';
constexpr OSType kKindTag = 'kind';

// Subscribed for each view at construction. A new control event needs an entry here and one in
// kControlEventFunctions; with only one of the two it does not reach a method of the view.
const EventTypeSpec kControlEvents[] = {
    {kEventClassCommand, kEventCommandProcess},
    {kEventClassCommand, kEventCommandUpdateStatus},
    {kEventClassControl, kEventControlInitialize},
    {kEventClassControl, kEventControlDraw},
    {kEventClassControl, kEventControlHitTest},
    {kEventClassControl, kEventControlGetPartRegion},
    {kEventClassControl, kEventControlGetData},
    {kEventClassControl, kEventControlSetData},
    {kEventClassControl, kEventControlGetOptimalBounds},
    {kEventClassControl, kEventControlBoundsChanged},
    {kEventClassControl, kEventControlTrack},
    {kEventClassControl, kEventControlContextualMenuClick},
    {kEventClassControl, kEventControlGetClickActivation},
    {kEventClassControl, kEventControlGetSizeConstraints},
    {kEventClassControl, kEventControlHit},
    {kEventClassControl, kEventControlHiliteChanged},
    {kEventClassControl, kEventControlActivate},
    {kEventClassControl, kEventControlDeactivate},
    {kEventClassControl, kEventControlValueFieldChanged},
    {kEventClassControl, kEventControlTitleChanged},
    {kEventClassControl, kEventControlEnabledStateChanged},
    {kEventClassControl, kEventControlOwningWindowChanged},
    {kEventClassControl, kEventControlVisibilityChanged},
};
const EventTypeSpec kDragEvents[] = {{kEventClassControl, kEventControlDragEnter},
                                     {kEventClassControl, kEventControlDragLeave},
                                     {kEventClassControl, kEventControlDragWithin},
                                     {kEventClassControl, kEventControlDragReceive}};
// Added only through EnableFeatures. The text input event has its own class, and DispatchEvent
// routes it to HandleTextInput, not through the control table.
const EventTypeSpec kFocusEvents[] = {{kEventClassControl, kEventControlSetFocusPart},
                                      {kEventClassControl, kEventControlGetFocusPart},
                                      {kEventClassTextInput, kEventTextInputUnicodeForKeyEvent}};
// Installed on the owning window rather than on the view, so they have to be moved whenever the
// view changes windows.
const EventTypeSpec kWindowEvents[] = {{kEventClassWindow, kEventWindowFocusAcquired},
                                       {kEventClassWindow, kEventWindowFocusRelinquish}};

// Answers whether the parameter was there in the wanted type. Callers that ignore the answer
// preset *out, since a failed read supplies no value.
template <class T> bool Read(EventRef event, EventParamName name, EventParamType type, T* out) {
    return GetEventParameter(event, name, type, nullptr, sizeof(T), nullptr, out) == noErr;
}
template <class T> OSStatus Write(EventRef event, EventParamName name, EventParamType type, const T& value) {
    return SetEventParameter(event, name, type, sizeof(T), &value);
}

// userData changes its meaning with the event: for construct it is the factory given at
// registration, for the later events it is the object that construct wrote back.
OSStatus ClassHandler(EventHandlerCallRef callRef, EventRef event, void* userData) {
    if (GetEventClass(event) != kEventClassHIObject)
        return eventNotHandledErr;
    switch (GetEventKind(event)) {
    case kEventHIObjectConstruct: {
        HIObjectRef object = nullptr;
        if (!Read(event, kEventParamHIObjectInstance, typeHIObjectRef, &object))
            return eventNotHandledErr;
        auto factory = reinterpret_cast<XTHIObject::Factory>(userData);
        XTHIObject* created = nullptr;
        if (OSStatus status = factory(object, &created))
            return status;
        // The toolbox passes this pointer back as userData from now on. It has to be written as an
        // XTHIObject pointer, because the casts below assume exactly that type.
        return Write(event, kEventParamHIObjectInstance, typeVoidPtr, created);
    }
    case kEventHIObjectInitialize: {
        // The base class initialises first; if it fails, its status is returned and the object's
        // own Initialize is not run.
        if (OSStatus status = CallNextEventHandler(callRef, event); status != noErr)
            return status;
        auto* object = static_cast<XTHIObject*>(userData);
        return object ? object->Initialize(event) : noErr;
    }
    case kEventHIObjectDestruct:
        // The HIObject owns the C++ object, so the object's life ends here, together with its
        // HIObject.
        delete static_cast<XTHIObject*>(userData);
        return noErr;
    case kEventHIObjectPrintDebugInfo:
        if (userData)
            static_cast<XTHIObject*>(userData)->Dump();
        return eventNotHandledErr;
    default:
        return eventNotHandledErr;
    }
}

OSStatus ViewHandler(EventHandlerCallRef, EventRef event, void* userData) {
    // userData is the this pointer passed by XTHIView, so the cast restores exactly the type that
    // went in. The same function serves the control handler and the window handler.
    return static_cast<XTHIView*>(userData)->DispatchEvent(event);
}

}  // namespace

// ---------------------------------------------------------------------------
// XTHIObject

OSStatus XTHIObject::Initialize(EventRef) { return noErr; }

void XTHIObject::Dump() {
    std::printf("XTHIObject instance at %p\n", static_cast<void*>(this));
    std::printf("    fObjectRef at %p\n", static_cast<void*>(fObjectRef));
}

OSStatus XTHIObject::RegisterSubclass(CFStringRef classID, CFStringRef baseClassID, Factory factory) {
    static const EventTypeSpec kClassEvents[] = {{kEventClassHIObject, kEventHIObjectConstruct},
                                                 {kEventClassHIObject, kEventHIObjectInitialize},
                                                 {kEventClassHIObject, kEventHIObjectDestruct},
                                                 {kEventClassHIObject, kEventHIObjectPrintDebugInfo}};
    HIObjectClassRef classRef = nullptr;
    // The factory travels as the class's userData and comes back in kEventHIObjectConstruct. The
    // class reference is dropped, so the class stays registered.
    return HIObjectRegisterSubclass(classID, baseClassID, 0, ClassHandler, GetEventTypeCount(kClassEvents),
                                    kClassEvents, reinterpret_cast<void*>(factory), &classRef);
}

OSStatus XTHIObject::RegisterViewSubclass(CFStringRef classID, Factory factory) {
    return RegisterSubclass(classID, kHIViewClassID, factory);
}

EventRef XTHIObject::CreateInitializeEvent() {
    EventRef event = nullptr;
    // On failure event stays null, which is how the caller learns of it. An event that was made
    // belongs to the caller, who must release it.
    CreateEvent(nullptr, kEventClassHIObject, kEventHIObjectInitialize, GetCurrentEventTime(), 0, &event);
    return event;
}

// ---------------------------------------------------------------------------
// XTHIView

XTHIView::XTHIView(HIViewRef view) : XTHIObject(reinterpret_cast<HIObjectRef>(view)) {
    // The handler reference is kept because EnableFeatures adds event types to it later.
    InstallControlEventHandler(view, ViewHandler, GetEventTypeCount(kControlEvents), kControlEvents, this,
                               &fControlHandler);
    HMInstallControlContentCallback(view, HelpContentCallback);
    // The function-local static makes this run once per process, with the first view, since the
    // handler sits on the event dispatcher and serves all views.
    static const bool instantTagsInstalled = [] {
        static const EventTypeSpec kModifiers[] = {{kEventClassKeyboard, kEventRawKeyModifiersChanged}};
        return InstallEventHandler(GetEventDispatcherTarget(), InstantHelpTagHandler, 1, kModifiers, nullptr,
                                   nullptr) == noErr;
    }();
    (void)instantTagsInstalled;
    // A view that is not in a window yet gets its window handler from OwningWindowChanged instead.
    if (WindowRef window = GetControlOwner(view))
        InstallWindowHandler(window);
    // From here on FromHIView finds this object; HelpContentCallback and InstantHelpTagHandler
    // depend on that.
    SetHIViewObject(this, view);
}

XTHIView::~XTHIView() {
    // The window handler holds a raw this pointer and the window can outlive the view, so the
    // handler has to go before the object does.
    RemoveWindowHandler();
    HMInstallControlContentCallback(GetView(), nullptr);
}

void XTHIView::Dump() {
    std::printf("XTHIView instance at %p\n", static_cast<void*>(this));
    std::printf("    fViewRef at %p\n", static_cast<void*>(GetView()));
    XTHIObject::Dump();
}

UInt32 XTHIView::GetControlFeatures() { return kControlSupportsDataAccess | kControlSupportsGetRegion; }

void XTHIView::OwningWindowChanged(WindowRef, WindowRef current) {
    // fWindowHandler holds one reference, so the old handler must go first; installing over it
    // would lose that reference and leave the old window calling this view. A null current leaves
    // the view with no window handler.
    RemoveWindowHandler();
    if (current)
        InstallWindowHandler(current);
}

void XTHIView::InstallWindowHandler(WindowRef window) {
    InstallWindowEventHandler(window, ViewHandler, GetEventTypeCount(kWindowEvents), kWindowEvents, this,
                              &fWindowHandler);
}

void XTHIView::RemoveWindowHandler() {
    if (fWindowHandler)
        RemoveEventHandler(fWindowHandler);
    // Cleared so that a second call, for example from the destructor after the view has left its
    // window, does nothing.
    fWindowHandler = nullptr;
}

OSStatus XTHIView::GetData(OSType tag, ControlPartCode, Size bufferSize, Size* outSize, void* buffer) {
    // Only the kind tag is answered here; eventNotHandledErr passes other tags on to the toolbox.
    if (tag != kKindTag)
        return eventNotHandledErr;
    *outSize = sizeof(ControlKind);
    // A null buffer asks for the size alone, which has been written already.
    if (!buffer)
        return noErr;
    // The size must match exactly: ControlKind is 8 bytes, so buffers of 4 and of 16 bytes are
    // both refused.
    if (bufferSize != Size(sizeof(ControlKind)))
        return errDataSizeMismatch;
    const ControlKind kind = GetKind();
    *static_cast<ControlKind*>(buffer) = kind;
    return noErr;
}

HIShapeRef XTHIView::CopyPartShape(ControlPartCode part, OSStatus* error) {
    // Both accepted parts get the full bounds. A subclass with a larger structure area, such as
    // XTFileWellView, answers that part itself. The caller owns the returned shape.
    if (part != kControlStructureMetaPart && part != kControlContentMetaPart) {
        *error = errInvalidPartCode;
        return nullptr;
    }
    const HIRect bounds = GetBounds();
    HIShapeRef shape = HIShapeCreateWithRect(&bounds);
    *error = shape ? noErr : memFullErr;
    return shape;
}

OSStatus XTHIView::SetFocusPart(ControlPartCode, bool, ControlPartCode* actual) {
    *actual = kControlFocusNoPart;
    // ControlSetFocusPart writes the part back only on noErr, so by default *actual goes nowhere
    // and the toolbox decides.
    return eventNotHandledErr;
}

bool XTHIView::CopyHelpTagContent(HIPoint, CFStringRef* main, CFStringRef* extended, Rect*, HMTagDisplaySide*) {
    *main = nullptr;
    *extended = nullptr;
    // False tells SupplyHelpContent that there is no tag; an override that answers true hands over
    // +1 strings.
    return false;
}

XTHIView* XTHIView::FromHIView(HIViewRef view) {
    XTHIView* object = nullptr;
    ByteCount size = 0;
    if (!view || GetControlProperty(view, kPropertyCreator, kPropertyInstance, sizeof object, &size, &object) != noErr)
        return nullptr;
    return size == sizeof object ? object : nullptr;
}

OSStatus XTHIView::SetHIViewObject(XTHIView* object, HIViewRef view) {
    return SetControlProperty(view, kPropertyCreator, kPropertyInstance, sizeof object, &object);
}

OSStatus XTHIView::EnableFeatures(int group) {
    // The constructor must have installed the control handler before a group can be added. An
    // unknown group adds nothing and still answers noErr.
    if (group == kFeatureFocusAndText)
        return AddEventTypesToHandler(fControlHandler, GetEventTypeCount(kFocusEvents), kFocusEvents);
    if (group == kFeatureDragAndDrop)
        return AddEventTypesToHandler(fControlHandler, GetEventTypeCount(kDragEvents), kDragEvents);
    return noErr;
}

void XTHIView::Invalidate() {
    WindowAttributes attributes = 0;
    WindowRef window = GetOwnerWindow();
    // Without a window, or when its attributes cannot be read, the view is invalidated as in a
    // compositing window.
    if (window && GetWindowAttributes(window, &attributes) == noErr && !(attributes & kWindowCompositingAttribute)) {
        // Not compositing: the view's area of the window.
        HIRect frame = GetBounds();
        HIViewConvertRect(&frame, GetView(), nullptr);
        HIViewSetNeedsDisplayInRect(HIViewGetRoot(window), &frame, true);
        return;
    }
    HIViewSetNeedsDisplay(GetView(), true);
}

void XTHIView::SetFocusPartAndInvalidate(ControlPartCode part) {
    if (part == fFocusPart)
        return;
    fFocusPart = part;
    Invalidate();
}

bool XTHIView::HasKeyboardFocus() const {
    WindowRef window = GetOwnerWindow();
    ControlRef focus = nullptr;
    // Being the window's focused control is not enough: one of the view's parts must have the
    // focus too, so a focus part of 0 answers false.
    return window && GetKeyboardFocus(window, &focus) == noErr && focus == GetView() && fFocusPart != 0;
}

bool XTHIView::HasFocusInFocusWindow() const { return HasKeyboardFocus() && GetOwnerWindow() == GetUserFocusWindow(); }

HIRect XTHIView::GetFrame() const {
    HIRect frame = {};
    HIViewGetFrame(GetView(), &frame);
    return frame;
}

HIRect XTHIView::GetBounds() const {
    HIRect bounds = {};
    HIViewGetBounds(GetView(), &bounds);
    return bounds;
}

float XTHIView::GetBestSize(float* out) {
    // The current frame is the starting value for GetBestControlRect. out needs room for two
    // floats: a best rectangle from left 10, top 5 to right 110, bottom 27 gives 100 and 22, and
    // the width 100 is also returned.
    QDRect rect = QDRectFromHIRect(GetFrame());
    SInt16 baseline = 0;
    GetBestControlRect(GetView(), &rect, &baseline);
    out[0] = float(rect.right - rect.left);
    out[1] = float(rect.bottom - rect.top);
    return out[0];
}

// ---------------------------------------------------------------------------
// Dispatch

namespace {

// Holds the owning window for the length of a call.
class StWindowHold {
public:
    // Null is allowed, for a view without a window; retain and release are then both skipped.
    explicit StWindowHold(WindowRef window) : fWindow(window) {
        if (fWindow)
            RetainWindow(fWindow);
    }
    ~StWindowHold() {
        if (fWindow)
            ReleaseWindow(fWindow);
    }
    StWindowHold(const StWindowHold&) = delete;
    StWindowHold& operator=(const StWindowHold&) = delete;

private:
    WindowRef fWindow;
};

// One function per event kind; each reads the event's parameters, calls the
// view's operation and writes back what the operation answers.

void InvalidateIfRedrawnOn(XTHIView& view, UInt32 flag) {
    if (view.GetRedrawFlags() & flag)
        view.Invalidate();
}

OSStatus ControlHit(XTHIView& view, EventRef event) {
    ControlPartCode part = kControlNoPart;
    UInt32 modifiers = 0;
    if (!Read(event, kEventParamControlPart, typeControlPartCode, &part) ||
        !Read(event, kEventParamKeyModifiers, typeUInt32, &modifiers))
        return eventNotHandledErr;
    return view.Hit(part, modifiers);
}

OSStatus ControlHitTest(XTHIView& view, EventRef event) {
    HIPoint where;
    if (!Read(event, kEventParamMouseLocation, typeHIPoint, &where))
        return eventNotHandledErr;
    const ControlPartCode part = view.HitTest(where);
    Write(event, kEventParamControlPart, typeControlPartCode, part);
    return noErr;
}

OSStatus ControlDraw(XTHIView& view, EventRef event) {
    CGContextRef context = nullptr;
    if (!Read(event, kEventParamCGContextRef, typeCGContextRef, &context) || !context)
        return eventNotHandledErr;
    HIShapeRef shape = nullptr;
    // The shape is optional: Draw gets null when the event has none, so overrides must accept
    // that.
    Read(event, kEventParamShape, typeHIShapeRef, &shape);
    // Saved and restored around Draw so that the view's changes to clip, colours or line width do
    // not leak to whoever uses the context next.
    CGContextSaveGState(context);
    view.Draw(shape, context);
    CGContextRestoreGState(context);
    return noErr;
}

OSStatus ControlSetFocusPart(XTHIView& view, EventRef event) {
    ControlPartCode part = kControlNoPart;
    Boolean everything = false;
    if (!Read(event, kEventParamControlPart, typeControlPartCode, &part))
        return eventNotHandledErr;
    Read(event, kEventParamControlFocusEverything, typeBoolean, &everything);
    ControlPartCode actual = kControlFocusNoPart;
    const OSStatus status = view.SetFocusPart(part, everything, &actual);
    // SetFocusPart may settle on another part than the one asked for, and the toolbox learns of it
    // through this parameter.
    if (status == noErr)
        Write(event, kEventParamControlPart, typeControlPartCode, actual);
    return status;
}

OSStatus ControlGetFocusPart(XTHIView& view, EventRef event) {
    Write(event, kEventParamControlPart, typeControlPartCode, view.GetFocusPart());
    return noErr;
}

OSStatus ControlActivateChanged(XTHIView& view, EventRef) {
    view.ActivateChanged();
    InvalidateIfRedrawnOn(view, XTHIView::kRedrawOnActivation);
    return noErr;
}

OSStatus ControlContextualMenuClick(XTHIView& view, EventRef event) { return view.ContextualMenuClick(event); }

OSStatus ControlGetClickActivation(XTHIView& view, EventRef event) {
    ClickActivationResult result = kActivateAndIgnoreClick;
    const OSStatus status = view.GetClickActivation(event, &result);
    if (status == noErr)
        Write(event, kEventParamClickActivation, typeClickActivationResult, result);
    return status;
}

// The drag a drag event is about; null when the event names none.
DragRef DragOf(EventRef event) {
    DragRef drag = nullptr;
    Read(event, kEventParamDragRef, typeDragRef, &drag);
    return drag;
}

OSStatus ControlDragEnter(XTHIView& view, EventRef event) {
    DragRef drag = DragOf(event);
    // A refusal leaves kEventParamControlWouldAcceptDrop unwritten and the event unhandled, so the
    // view makes no claim to the drag.
    if (!drag || !view.DragEnter(drag))
        return eventNotHandledErr;
    const Boolean accept = true;
    return Write(event, kEventParamControlWouldAcceptDrop, typeBoolean, accept);
}

OSStatus ControlDragWithin(XTHIView& view, EventRef event) {
    DragRef drag = DragOf(event);
    if (!drag)
        return eventNotHandledErr;
    view.DragWithin(drag);
    return noErr;
}

OSStatus ControlDragLeave(XTHIView& view, EventRef event) {
    DragRef drag = DragOf(event);
    if (!drag)
        return eventNotHandledErr;
    view.DragLeave(drag);
    return noErr;
}

OSStatus ControlDragReceive(XTHIView& view, EventRef event) {
    DragRef drag = DragOf(event);
    if (!drag)
        return eventNotHandledErr;
    return view.DragReceive(drag);
}

OSStatus ControlTrack(XTHIView& view, EventRef event) {
    ControlPartCode part = kControlNoPart;
    Read(event, kEventParamControlPart, typeControlPartCode, &part);
    // part goes in as the event's part, or kControlNoPart when it names none, and comes out as the
    // view's answer, written back only on noErr.
    const OSStatus status = view.HandleOtherControlEvent(event, &part);
    if (status == noErr)
        Write(event, kEventParamControlPart, typeControlPartCode, part);
    return status;
}

// Supplies the part's shape when the caller prefers one, and leaves the
// event to the toolbox either way.
OSStatus ControlGetPartRegion(XTHIView& view, EventRef event) {
    Boolean prefersShape = false;
    if (!Read(event, kEventParamControlPrefersShape, typeBoolean, &prefersShape) || !prefersShape)
        return eventNotHandledErr;
    ControlPartCode part = kControlNoPart;
    if (!Read(event, kEventParamControlPart, typeControlPartCode, &part))
        return eventNotHandledErr;
    OSStatus error = noErr;
    // Adopt takes over the +1 shape and releases it at the end of the statement. A null shape, as
    // for a part the view does not know, writes nothing.
    if (auto shape = Adopt(view.CopyPartShape(part, &error)))
        Write(event, kEventParamShape, typeHIShapeRef, shape.Get());
    return eventNotHandledErr;
}

OSStatus ControlSetData(XTHIView& view, EventRef event) {
    ControlPartCode part = kControlNoPart;
    OSType tag = 0;
    SInt32 size = 0;
    void* buffer = nullptr;
    // All four are required here, unlike in ControlGetData, where a missing buffer is a size
    // query.
    if (!Read(event, kEventParamControlPart, typeControlPartCode, &part) ||
        !Read(event, kEventParamControlDataTag, typeEnumeration, &tag) ||
        !Read(event, kEventParamControlDataBufferSize, typeSInt32, &size) ||
        !Read(event, kEventParamControlDataBuffer, typePtr, &buffer))
        return eventNotHandledErr;
    return view.SetData(tag, part, size, buffer);
}

OSStatus ControlGetData(XTHIView& view, EventRef event) {
    ControlPartCode part = kControlNoPart;
    OSType tag = 0;
    SInt32 size = 0;
    void* buffer = nullptr;
    if (!Read(event, kEventParamControlPart, typeControlPartCode, &part) ||
        !Read(event, kEventParamControlDataTag, typeEnumeration, &tag) ||
        !Read(event, kEventParamControlDataBufferSize, typeSInt32, &size))
        return eventNotHandledErr;
    // A missing buffer is valid and leaves null, which GetData reads as a request for the size.
    Read(event, kEventParamControlDataBuffer, typePtr, &buffer);
    Size outSize = 0;
    const OSStatus status = view.GetData(tag, part, size, &outSize, buffer);
    // The actual size replaces the buffer size in the event, so a kind query without a buffer
    // reports 8.
    if (status == noErr)
        Write(event, kEventParamControlDataBufferSize, typeSInt32, SInt32(outSize));
    return status;
}

OSStatus ControlGetSizeConstraints(XTHIView& view, EventRef event) {
    HISize minimum = {}, maximum = {};
    const OSStatus status = view.GetSizeConstraints(&minimum, &maximum);
    if (status == noErr) {
        Write(event, kEventParamMinimumSize, typeHISize, minimum);
        Write(event, kEventParamMaximumSize, typeHISize, maximum);
    }
    return status;
}

OSStatus ControlValueFieldChanged(XTHIView& view, EventRef) {
    view.ValueFieldChanged();
    InvalidateIfRedrawnOn(view, XTHIView::kRedrawOnValue);
    return noErr;
}

OSStatus ControlBoundsChanged(XTHIView& view, EventRef event) {
    UInt32 attributes = 0;
    HIRect previous, current;
    if (!Read(event, kEventParamAttributes, typeUInt32, &attributes) ||
        !Read(event, kEventParamControlOriginalBounds, typeHIRect, &previous) ||
        !Read(event, kEventParamControlCurrentBounds, typeHIRect, &current))
        return eventNotHandledErr;
    view.BoundsChanged(attributes, previous, current);
    return noErr;
}

OSStatus ControlVisibilityChanged(XTHIView& view, EventRef) {
    view.VisibilityChanged();
    return noErr;
}

OSStatus ControlTitleChanged(XTHIView& view, EventRef) {
    view.TitleChanged();
    InvalidateIfRedrawnOn(view, XTHIView::kRedrawOnTitle);
    return noErr;
}

OSStatus ControlOwningWindowChanged(XTHIView& view, EventRef event) {
    WindowRef previous = nullptr, current = nullptr;
    // Either window can be missing, for instance the previous one when the view is first placed,
    // or the current one when it is taken out.
    Read(event, kEventParamControlOriginalOwningWindow, typeWindowRef, &previous);
    Read(event, kEventParamControlCurrentOwningWindow, typeWindowRef, &current);
    view.OwningWindowChanged(previous, current);
    return noErr;
}

OSStatus ControlHiliteChanged(XTHIView& view, EventRef event) {
    ControlPartCode previous = 0, current = 0;
    if (!Read(event, kEventParamControlPreviousPart, typeControlPartCode, &previous) ||
        !Read(event, kEventParamControlCurrentPart, typeControlPartCode, &current))
        return eventNotHandledErr;
    view.HiliteChanged(previous, current);
    InvalidateIfRedrawnOn(view, XTHIView::kRedrawOnHilite);
    return noErr;
}

OSStatus ControlEnabledStateChanged(XTHIView& view, EventRef) {
    view.EnabledStateChanged();
    InvalidateIfRedrawnOn(view, XTHIView::kRedrawOnEnabled);
    return noErr;
}

OSStatus ControlInitialize(XTHIView& view, EventRef event) {
    // Asked when this event arrives, once the object is fully built; in the XTHIView constructor
    // the virtual call would not reach an override such as XTFileWellView's.
    const UInt32 features = view.GetControlFeatures();
    return Write(event, kEventParamControlFeatures, typeUInt32, features) == noErr ? OSStatus(noErr)
                                                                                   : OSStatus(eventNotHandledErr);
}

// Answers the optimal size the view gives, and leaves the event to the
// toolbox either way.
OSStatus ControlGetOptimalBounds(XTHIView& view, EventRef event) {
    HISize size = {};
    float baseline = 0;
    if (view.GetOptimalBounds(&size, &baseline) == noErr) {
        QDRect bounds = {};
        GetControlBounds(view.GetView(), &bounds);
        // The optimal size is laid out from the control's current top left, and fractions are cut
        // off: top 20, left 30 and a size 100 wide and 22.5 high give bottom 42 and right 130.
        bounds.bottom = SInt16(bounds.top + size.height);
        bounds.right = SInt16(bounds.left + size.width);
        Write(event, kEventParamControlOptimalBounds, typeQDRectangle, bounds);
        Write(event, kEventParamControlOptimalBaselineOffset, typeSInt16, SInt16(baseline));
    }
    return eventNotHandledErr;
}

using ControlEventFunction = OSStatus (*)(XTHIView& view, EventRef event);

struct ControlEventEntry {
    UInt32 kind;
    ControlEventFunction function;
};

// Activate and deactivate share one function, so ActivateChanged is not told which of the two
// happened.
const ControlEventEntry kControlEventFunctions[] = {
    {kEventControlHit, ControlHit},
    {kEventControlHitTest, ControlHitTest},
    {kEventControlDraw, ControlDraw},
    {kEventControlSetFocusPart, ControlSetFocusPart},
    {kEventControlGetFocusPart, ControlGetFocusPart},
    {kEventControlActivate, ControlActivateChanged},
    {kEventControlDeactivate, ControlActivateChanged},
    {kEventControlContextualMenuClick, ControlContextualMenuClick},
    {kEventControlGetClickActivation, ControlGetClickActivation},
    {kEventControlDragEnter, ControlDragEnter},
    {kEventControlDragWithin, ControlDragWithin},
    {kEventControlDragLeave, ControlDragLeave},
    {kEventControlDragReceive, ControlDragReceive},
    {kEventControlTrack, ControlTrack},
    {kEventControlGetPartRegion, ControlGetPartRegion},
    {kEventControlSetData, ControlSetData},
    {kEventControlGetData, ControlGetData},
    {kEventControlGetSizeConstraints, ControlGetSizeConstraints},
    {kEventControlValueFieldChanged, ControlValueFieldChanged},
    {kEventControlBoundsChanged, ControlBoundsChanged},
    {kEventControlVisibilityChanged, ControlVisibilityChanged},
    {kEventControlTitleChanged, ControlTitleChanged},
    {kEventControlOwningWindowChanged, ControlOwningWindowChanged},
    {kEventControlHiliteChanged, ControlHiliteChanged},
    {kEventControlEnabledStateChanged, ControlEnabledStateChanged},
    {kEventControlInitialize, ControlInitialize},
    {kEventControlGetOptimalBounds, ControlGetOptimalBounds},
};

OSStatus DispatchControlEvent(XTHIView& view, EventRef event) {
    const UInt32 kind = GetEventKind(event);
    for (const ControlEventEntry& entry : kControlEventFunctions)
        if (entry.kind == kind)
            return entry.function(view, event);
    return eventNotHandledErr;
}

OSStatus DispatchCommandEvent(XTHIView& view, EventRef event) {
    HICommand command;
    if (!Read(event, kEventParamDirectObject, typeHICommand, &command))
        return eventNotHandledErr;
    // Only the two command kinds in kControlEvents are subscribed, so anything but process is
    // taken as a status update.
    return GetEventKind(event) == kEventCommandProcess ? view.ProcessCommand(command)
                                                       : view.UpdateCommandStatus(command);
}

// The owning window gained or lost the focus; the toolbox goes on with the event.
OSStatus DispatchWindowEvent(XTHIView& view, EventRef event) {
    if (GetEventKind(event) == kEventWindowFocusAcquired)
        view.WindowFocusAcquired();
    else
        view.WindowFocusRelinquished();
    InvalidateIfRedrawnOn(view, XTHIView::kRedrawOnActivation);
    return eventNotHandledErr;
}

}  // namespace

OSStatus XTHIView::DispatchEvent(EventRef event) {
    // Retains the window that owns the view now until the dispatch ends, because a handler may
    // close that window or move the view to another one.
    StWindowHold hold(GetOwnerWindow());
    switch (GetEventClass(event)) {
    case kEventClassCommand:
        return DispatchCommandEvent(*this, event);
    case kEventClassTextInput:
        return HandleTextInput(event);
    case kEventClassWindow:
        return DispatchWindowEvent(*this, event);
    case kEventClassControl:
        return DispatchControlEvent(*this, event);
    default:
        return eventNotHandledErr;
    }
}

// ---------------------------------------------------------------------------
// Help tags

namespace {

Duration gSavedTagDelay = 0;  // the delay while the option key shows tags at once; 0 when none is saved

// Floor of the top-left, ceiling of the bottom-right where they differ.
void RoundOutward(double* top, double* left, double* bottom, double* right) {
    // Equal edges are left alone, so an empty extent at 10.5 stays empty instead of growing to one
    // unit, while 10.4 to 20.2 becomes 10 to 21.
    if (*top != *bottom) {
        *top = std::floor(*top);
        *bottom = std::ceil(*bottom);
    }
    if (*left != *right) {
        *left = std::floor(*left);
        *right = std::ceil(*right);
    }
}

QDRect GlobalHotRect(WindowRef window, const Rect& hot) {
    double top = hot.top, left = hot.left, bottom = hot.bottom, right = hot.right;
    // Infinities and NaN have no 16-bit value for the QDRect, so they give an empty rectangle.
    if (!std::isfinite(top) || !std::isfinite(left) || !std::isfinite(bottom) || !std::isfinite(right))
        return QDRect{0, 0, 0, 0};
    RoundOutward(&top, &left, &bottom, &right);
    const HIPoint topLeft = ConvertContentPointToScreen(window, CGPointMake(left, top));
    const HIPoint bottomRight = ConvertContentPointToScreen(window, CGPointMake(right, bottom));
    top = topLeft.y;
    left = topLeft.x;
    bottom = bottomRight.y;
    right = bottomRight.x;
    // Rounded again because the conversion to screen coordinates can bring fractions back.
    RoundOutward(&top, &left, &bottom, &right);
    return QDRectFromHIRect(CGRectMake(left, top, right - left, bottom - top));
}

void PutString(HMHelpContent* slot, CFStringRef text) {
    // The slot takes over the caller's reference. The content type later tells the dispose branch
    // whether there is a string to release.
    slot->contentType = text ? kHMCFStringContent : kHMNoContent;
    slot->tagCFString = text;
}

}  // namespace

OSStatus XTHIView::HelpContentCallback(ControlRef control, Point globalMouse, HMContentRequest request,
                                       HMContentProvidedType* outProvided, HMHelpContentRec* ioContent) {
    // Disposal works from ioContent alone and never looks up the view, so it does not depend on
    // the view still being there.
    if (request == kHMDisposeContent) {
        for (HMHelpContent& slot : ioContent->content)
            if (slot.contentType == kHMCFStringContent) {
                if (slot.tagCFString)
                    CFRelease(slot.tagCFString);
                // Cleared so that a second disposal of the same record finds no string to release.
                slot.tagCFString = nullptr;
                slot.contentType = kHMNoContent;
            }
        return noErr;
    }
    *outProvided = kHMContentNotProvided;
    XTHIView* view = FromHIView(control);
    return view ? view->SupplyHelpContent(globalMouse, outProvided, ioContent) : OSStatus(noErr);
}

OSStatus XTHIView::SupplyHelpContent(Point globalMouse, HMContentProvidedType* outProvided, HMHelpContentRec* content) {
    WindowRef window = GetOwnerWindow();
    // The DontPropagate answer ends the search here; plain kHMContentNotProvided would let the
    // enclosing views be asked.
    if (window && !IsWindowActive(window) && !ShowsHelpTagsWhenInactive()) {
        *outProvided = kHMContentNotProvidedDontPropagate;
        return noErr;
    }
    // The hot rectangle starts as the view's area in the window's content.
    HIRect frame = GetBounds();
    HIViewRef contentView = nullptr;
    if (window && HIViewFindByID(HIViewGetRoot(window), kHIViewWindowContentID, &contentView) == noErr)
        HIViewConvertRect(&frame, GetView(), contentView);
    // Rect takes top, left, bottom, right: a frame at x 20, y 30 that is 100 wide and 16 high
    // becomes 30, 20, 46, 120.
    Rect hot(float(frame.origin.y), float(frame.origin.x), float(frame.origin.y + frame.size.height),
             float(frame.origin.x + frame.size.width));
    HIPoint where = ConvertScreenPointToContent(window, CGPointMake(globalMouse.h, globalMouse.v));
    where = {std::trunc(where.x), std::trunc(where.y)};
    CFStringRef main = nullptr, extended = nullptr;
    HMTagDisplaySide side = kHMDefaultSide;
    // hot and side go in as defaults that the view may replace. On false, *outProvided keeps the
    // not-provided value set by HelpContentCallback.
    if (!CopyHelpTagContent(where, &main, &extended, &hot, &side))
        return noErr;
    content->version = kMacHelpVersion;
    content->tagSide = side;
    content->absHotRect = GlobalHotRect(window, hot);
    // An extended text alone also serves as the main one. It is copied because each slot releases
    // its own string on disposal.
    if (!main && extended)
        main = CFStringCreateCopy(nullptr, extended);
    PutString(&content->content[kHMMinimumContentIndex], main);
    PutString(&content->content[kHMMaximumContentIndex], extended);
    if (main)
        *outProvided = kHMContentProvided;
    return noErr;
}

OSStatus XTHIView::InstantHelpTagHandler(EventHandlerCallRef, EventRef event, void*) {
    UInt32 modifiers = 0;
    // If this read fails, modifiers stays 0 and the option key counts as up.
    GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers, nullptr, &modifiers);
    if (!(modifiers & optionKey)) {
        // A saved delay means that option was down before; putting the delay back and clearing the
        // variable ends the instant mode.
        if (gSavedTagDelay != 0) {
            HMSetTagDelay(gSavedTagDelay);
            gSavedTagDelay = 0;
        }
        return eventNotHandledErr;
    }
    // Instant mode is already on, so a further modifier change with option still held has nothing
    // to do.
    if (gSavedTagDelay != 0)
        return eventNotHandledErr;
    if (!ActiveNonFloatingWindow() && !GetFrontWindowOfClass(kFloatingWindowClass, true))
        return eventNotHandledErr;
    HIPoint mouse = {};
    HIGetMousePosition(kHICoordSpace72DPIGlobal, nullptr, &mouse);
    WindowRef window = nullptr;
    WindowPartCode part = inNoWindow;
    HIPoint inWindow = {};
    if (HIWindowFindAtLocation(&mouse, kHICoordSpace72DPIGlobal, nullptr, 0, &window, &part, &inWindow) != noErr ||
        !window || part != inContent)
        return eventNotHandledErr;
    HIViewRef root = HIViewGetRoot(window);
    HIViewRef hit = nullptr;
    if (HIViewGetSubviewHit(root, &inWindow, true, &hit) != noErr || !hit)
        return eventNotHandledErr;
    XTHIView* view = FromHIView(hit);
    if (!view)
        return eventNotHandledErr;
    HIPoint local = inWindow;
    HIViewConvertPoint(&local, root, hit);
    // Point lists vertical before horizontal, so y comes first: x 12.7 and y 5.2 become {5, 12}.
    if (view->WantsInstantHelpTag(Point{SInt16(local.y), SInt16(local.x)})) {
        Duration delay = 0;
        HMGetTagDelay(&delay);
        // Zero doubles as the mark for nothing saved, so a delay that is already 0 is not stored
        // and releasing option changes nothing. A delay of 500 is saved, drops to 0 and comes back
        // as 500 on release.
        if (delay != 0)
            gSavedTagDelay = delay;
        HMSetTagDelay(0);
    }
    // Unhandled on every path, so the key change still reaches the other handlers.
    return eventNotHandledErr;
}
