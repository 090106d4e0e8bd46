/*
 * Pairs a C++ object with an HIObject and gives views a set of virtual operations that do little
 * or nothing until overridden. A Factory makes the object on its new HIObject, Initialize receives
 * the creation event, and DispatchEvent later routes events to the virtuals. Calls in the other
 * direction are mostly thin inline wrappers that pass the one stored reference to the toolbox, so
 * frame, value, hilite and visibility are read from there and not cached here. The view adds only
 * two handler references, the redraw mask and the focus part as state of its own.
 */
#pragma once
// XTHIObject / XTHIView: the program's objects behind toolbox objects of its
// own classes. Registering a class gives it a class handler that makes the
// object when the toolbox makes its object (through a factory), initialises
// and deletes it with it. An XTHIView turns each control event of its view
// into a call of one of its virtual operations; the defaults leave every
// event to the toolbox (eventNotHandledErr).

#include "HIToolbox/HIView.h"
#include "HIToolbox/Drag.h"
#include "HIToolbox/HIViewExtras.h"
#include "HIToolbox/HelpTags.h"
#include "HIToolbox/StandardControls.h"

#include <new>

// A forward declaration is enough because Rect appears below only behind a pointer, in
// CopyHelpTagContent.
struct Rect;

class XTHIObject {
public:
    using Factory = OSStatus (*)(HIObjectRef object, XTHIObject** outObject);

    // Stores the reference without a CFRetain, so making the object does not by itself keep the
    // HIObject alive.
    explicit XTHIObject(HIObjectRef object) : fObjectRef(object) {}
    // Releases nothing, to match the constructor. It is virtual so that deleting through an
    // XTHIObject pointer runs the subclass destructors too.
    virtual ~XTHIObject() {}
    // A copy would be a second C++ object claiming the same HIObject.
    XTHIObject(const XTHIObject&) = delete;
    XTHIObject& operator=(const XTHIObject&) = delete;

    virtual OSStatus Initialize(EventRef initEvent);
    virtual void Dump();

    HIObjectRef GetObject() const { return fObjectRef; }
    EventTargetRef GetEventTarget() const { return HIObjectGetEventTarget(fObjectRef); }
    // The count belongs to the toolbox object, not to this one. Since this object is deleted with
    // it, no member may be touched after a Release that could be the last.
    void Retain() { CFRetain(fObjectRef); }
    void Release() { CFRelease(fObjectRef); }
    void PrintDebugInfo() { HIObjectPrintDebugInfo(fObjectRef); }

    // The factory of a class T made on its new HIObject (memFullErr when it cannot be made).
    template <class T> static OSStatus MakeObject(HIObjectRef object, XTHIObject** outObject) {
        // The nothrow form turns a failed allocation into null, so it leaves as a status and
        // outObject stays unwritten. The cast means T must have a constructor that takes an
        // HIViewRef.
        auto* made = new (std::nothrow) T(reinterpret_cast<HIViewRef>(object));
        if (!made)
            return memFullErr;
        *outObject = made;
        return noErr;
    }
    static OSStatus RegisterSubclass(CFStringRef classID, CFStringRef baseClassID, Factory factory);
    static OSStatus RegisterViewSubclass(CFStringRef classID, Factory factory);
    // A new (+1) 'hiob' 2 event for HIObjectCreate.
    static EventRef CreateInitializeEvent();

protected:
    HIObjectRef fObjectRef;
};

class XTHIView : public XTHIObject {
public:
    // Bits of the redraw flags: the state changes that invalidate the view.
    enum : UInt32 {
        // Each value is a separate bit, so they combine with |: hilite and value together are 2 |
        // 8 = 10.
        kRedrawOnActivation = 1,
        kRedrawOnHilite = 2,
        kRedrawOnEnabled = 4,
        kRedrawOnValue = 8,
        kRedrawOnTitle = 0x10,
    };
    enum { kFeatureDragAndDrop = 1, kFeatureFocusAndText = 2 };

    explicit XTHIView(HIViewRef view);
    ~XTHIView() override;

    void Dump() override;
    // Pure, so a view class cannot be instantiated until it names its kind.
    virtual ControlKind GetKind() = 0;
    virtual UInt32 GetControlFeatures();
    virtual void ActivateChanged() {}
    virtual void BoundsChanged(UInt32, HIRect, HIRect) {}
    virtual void EnabledStateChanged() {}
    virtual void HiliteChanged(ControlPartCode, ControlPartCode) {}
    // The base body is defined out of line, unlike the empty ones around it; an override that does
    // not call it drops whatever the base does.
    virtual void OwningWindowChanged(WindowRef previous, WindowRef current);
    virtual void VisibilityChanged() {}
    virtual void TitleChanged() {}
    virtual void ValueFieldChanged() {}
    virtual void WindowFocusAcquired() {}
    virtual void WindowFocusRelinquished() {}
    virtual OSStatus GetData(OSType tag, ControlPartCode part, Size bufferSize, Size* outSize, void* buffer);
    // An override should return this same code for tags it does not know, so that they still reach
    // the toolbox.
    virtual OSStatus SetData(OSType, ControlPartCode, Size, void*) { return eventNotHandledErr; }
    virtual OSStatus Hit(ControlPartCode, UInt32) { return eventNotHandledErr; }
    virtual void Draw(HIShapeRef, CGContextRef) {}
    virtual HIShapeRef CopyPartShape(ControlPartCode part, OSStatus* error);
    // Names no part for any point; a subclass with parts has to map the point to one of them.
    virtual ControlPartCode HitTest(HIPoint) { return kControlNoPart; }
    virtual OSStatus SetFocusPart(ControlPartCode, bool, ControlPartCode* actual);
    virtual OSStatus HandleTextInput(EventRef) { return eventNotHandledErr; }
    virtual OSStatus HandleOtherControlEvent(EventRef, ControlPartCode*) { return eventNotHandledErr; }
    virtual OSStatus ContextualMenuClick(EventRef) { return eventNotHandledErr; }
    virtual OSStatus GetClickActivation(EventRef, ClickActivationResult*) { return eventNotHandledErr; }
    virtual OSStatus GetSizeConstraints(HISize*, HISize*) { return eventNotHandledErr; }
    virtual OSStatus GetOptimalBounds(HISize*, float*) { return eventNotHandledErr; }
    // False declines the drag. A view that takes drops overrides this together with DragReceive,
    // whose default declines as well.
    virtual bool DragEnter(DragRef) { return false; }
    virtual void DragWithin(DragRef) {}
    virtual void DragLeave(DragRef) {}
    virtual OSStatus DragReceive(DragRef) { return eventNotHandledErr; }
    virtual OSStatus ProcessCommand(const HICommand&) { return eventNotHandledErr; }
    virtual OSStatus UpdateCommandStatus(const HICommand&) { return eventNotHandledErr; }
    virtual bool CopyHelpTagContent(HIPoint where, CFStringRef* main, CFStringRef* extended, Rect* hotRect,
                                    HMTagDisplaySide* side);
    virtual bool WantsInstantHelpTag(Point) { return false; }
    virtual bool ShowsHelpTagsWhenInactive() { return false; }

    static XTHIView* FromHIView(HIViewRef view);
    static OSStatus SetHIViewObject(XTHIView* object, HIViewRef view);

    OSStatus EnableFeatures(int group);
    // Applies set before clear, so a bit given in both ends up off. From 3, setting 8 and clearing
    // 1 gives (3 | 8) & ~1 = 10. This changes the mask alone and does not redraw anything.
    void SetRedrawFlags(UInt32 set, UInt32 clear) { fRedrawFlags = (fRedrawFlags | set) & ~clear; }
    UInt32 GetRedrawFlags() const { return fRedrawFlags; }
    void Invalidate();
    void SetFocusPartAndInvalidate(ControlPartCode part);
    ControlPartCode GetFocusPart() const { return fFocusPart; }
    bool HasKeyboardFocus() const;
    bool HasFocusInFocusWindow() const;

    // The two reference types are unrelated to the compiler, so the cast goes through void*; the
    // pointer itself is unchanged. It is valid only when the HIObject really is a view.
    HIViewRef GetView() const { return static_cast<HIViewRef>(static_cast<void*>(fObjectRef)); }
    void SetFrame(HIRect frame) { HIViewSetFrame(GetView(), &frame); }
    HIRect GetFrame() const;
    HIRect GetBounds() const;
    float GetBestSize(float* out);
    void Show() { HIViewSetVisible(GetView(), true); }
    void Hide() { HIViewSetVisible(GetView(), false); }
    bool IsVisible() const { return IsControlVisible(GetView()); }
    bool IsEnabled() const { return IsControlEnabled(GetView()); }
    bool IsActive() const { return IsControlActive(GetView()); }
    WindowRef GetOwnerWindow() const { return GetControlOwner(GetView()); }
    // The subview must not be null, because its GetView runs before the toolbox sees the call.
    OSStatus AddSubview(XTHIView* subview) { return HIViewAddSubview(GetView(), subview->GetView()); }
    OSStatus RemoveFromSuperview() { return HIViewRemoveFromSuperview(GetView()); }
    void Hilite(ControlPartCode part) { HiliteControl(GetView(), part); }
    ControlPartCode GetHilite() const { return GetControlHilite(GetView()); }
    // The value, minimum and maximum accessors use the 32-bit calls, so numbers above 32767 are
    // not cut to 16 bits.
    SInt32 GetValue() const { return GetControl32BitValue(GetView()); }
    void SetValue(SInt32 value) { SetControl32BitValue(GetView(), value); }
    SInt32 GetMinimum() const { return GetControl32BitMinimum(GetView()); }
    void SetMinimum(SInt32 value) { SetControl32BitMinimum(GetView(), value); }
    SInt32 GetMaximum() const { return GetControl32BitMaximum(GetView()); }
    void SetMaximum(SInt32 value) { SetControl32BitMaximum(GetView(), value); }

    // Runs one control, command, text or window event through the operations.
    OSStatus DispatchEvent(EventRef event);

private:
    // Static because the toolbox calls it as a plain function without a this; the view has to be
    // found from control before the member SupplyHelpContent can run.
    static OSStatus HelpContentCallback(ControlRef control, Point globalMouse, HMContentRequest request,
                                        HMContentProvidedType* outProvided, HMHelpContentRec* ioContent);
    static OSStatus InstantHelpTagHandler(EventHandlerCallRef, EventRef event, void*);
    OSStatus SupplyHelpContent(Point globalMouse, HMContentProvidedType* outProvided, HMHelpContentRec* content);
    void InstallWindowHandler(WindowRef window);
    void RemoveWindowHandler();

    EventHandlerRef fControlHandler = nullptr;
    // There is room for one window handler, so the old one must be removed before another is
    // stored or its reference is lost.
    EventHandlerRef fWindowHandler = nullptr;
    UInt32 fRedrawFlags = 0;
    // GetFocusPart answers from this copy without asking the toolbox; 0 is the toolbox's value for
    // no part.
    ControlPartCode fFocusPart = 0;
};
