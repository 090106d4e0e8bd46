#pragma once
// CViewManager: the views of one window. It hosts them in one system view
// (the container, an HIView of the class "com.orvane.CViewManagerContainer"
// filling the window's content), keeps their tree, the keyboard-focus chain
// and the current focus, draws them in two passes (the views, then their
// borders and the focus ring), turns invalidation into the window's dirty
// region, and hands them mouse, key and contextual-menu events and commands.

#include "HIToolbox/CarbonEvents.h"
#include "HIToolbox/HIView.h"
#include "HIToolbox/Menus.h"
#include "controls/CDragManager.h"
#include "foundation/CBroadcaster.h"
#include "foundation/CTimer.h"
#include "foundation/ObjectRef.h"
#include "foundation/Rect.h"
#include "windows/CView.h"

#include <functional>
#include <deque>
#include <vector>

class CWindow;

class CViewManager : public CDragManager, public CBroadcaster, public CTimerTarget {
public:
    using DrawBlock = std::function<void(HIShapeRef shape, CGContextRef context)>;
    using ViewBlock = std::function<bool(CView* view)>;

    // One command item of the contextual menu being built.
    struct CMMDispatchInfo {
        MenuID menuID;
        MenuItemIndex item;
        UInt32 command;
        bool isApplicationCommand;
    };

    static constexpr MenuID kContextualMenuID = 20000;
    static constexpr MenuID kFirstContextualSubmenuID = 20001;

    explicit CViewManager(CWindow* window);
    ~CViewManager() override;

    // Registers the container class (once per process; later calls answer 0).
    static OSStatus RegisterContainerClass();

    OSStatus AttachToWindow();
    void Detach();
    bool IsAttached() const { return fAttached; }
    HIViewRef GetContainer() const { return fContainer; }
    CWindow* GetOwner() const { return fWindow; }

    // View tree.
    void AddView(CView* view, CView* parent, void* unused, bool focusable);
    void DeleteView(CView* view);
    bool ForEachView(bool depthFirst, CView* start, const ViewBlock& block);
    CView* GetFirstRoot() const { return fFirstRoot; }

    // Focus.
    bool EnsureFocus();
    void SetFocus(CFocus* focus, bool notify);
    CFocus* GetCurrentFocus() const { return fCurrentFocus; }
    CView* GetFocusView() const;
    void FocusNextAvailable();
    void AdvanceFocus(bool forward);
    bool IsOnlyFocusCandidate(CFocus* focus);
    void SetAlwaysShowsFocusRing(int value);
    void DrawFocusRingFor(CView* view, CGContextRef context);
    // 1 while the focus moves forward, 2 backward, 0 otherwise.
    int GetFocusDirection() const { return fFocusDirection; }

    // Drawing and invalidation.
    void InvalidateRect(const Rect& rect, bool renderNow);
    void InvalidateShape(HIShapeRef shape, bool renderNow);
    void RenderNow();
    void RedrawShapeWithBlock(HIShapeRef shape, const DrawBlock& block);
    void Draw(HIShapeRef dirty, CGContextRef context);
    void ShowDragHilite(HIShapeRef shape, bool show) override;
    void LayoutViews();
    // The shape being drawn in the pass in progress, else null.
    HIShapeRef GetDrawingShape() const { return fDrawingShape; }
    CGContextRef GetDrawingContext() const { return fDrawingContext; }

    // Activation.
    void SetActive(bool windowActive);
    void UpdateFocusActivation(bool focusActive);
    void ActivateFocus() { UpdateFocusActivation(true); }
    void DeactivateFocus() { UpdateFocusActivation(false); }

    // Requests passed to the views.
    bool ObeyCommand(UInt32 command, int* result);
    OSStatus GetCommandStatus(const HICommandExtended* command, UInt32 modifiers);
    // The focus view's selection object, or null without a focus.
    virtual SmartPtr<AEValue> CopyFocusSelectionObject();
    virtual bool SetFocusSelectionData(const AEDesc& data);

    // Debugging dumps to the system log.
    void DumpViewTree();
    void DumpHIViewTree();

    // System controls.
    bool SetControlActive(ControlRef control, bool active);
    bool SetControlVisible(ControlRef control, bool visible);
    void SetControlFrame(ControlRef control, const Rect& frame);
    void DrawControl(ControlRef) {}
    void SetControlValue(ControlRef control, SInt32 value);
    SInt32 GetControlValue(ControlRef control);
    void SetControlMaximum(ControlRef control, SInt32 maximum);
    SInt32 GetControlMaximum(ControlRef control);
    void SetControlViewSize(ControlRef control, SInt32 size);
    Rect GetControlFrame(ControlRef control);
    void SetControlFocus(ControlRef control, HIViewPartCode part);
    void DisposeControl(ControlRef control);

    // Event dispatch.
    CView* FindViewAt(FloatPoint where) const;
    bool HandleMouseDown(EventRef event, FloatPoint where, UInt32 modifiers, double when);
    OSStatus HandleClickThrough(EventRef event, FloatPoint where, UInt32 modifiers, double when,
                                bool fromClickActivation, bool* handled);
    void HandleContextualClick(EventRef event, FloatPoint where, UInt32 modifiers, double when);
    bool HandleKeyDown(EventRef event);
    CView* FindHelpTagView(FloatPoint where);
    // The deepest view's cursor at the point (+1, may be nil); the arrow
    // where no view is.
    NSCursor* CopyCursorAt(FloatPoint where, UInt32 modifiers);
    EventRef GetCurrentEvent() const { return fCurrentEvent; }
    bool IsInMouseHandling() const { return fInMouseHandling; }
    CView* GetContextualView() const { return fContextualView; }

    // Building the contextual menu (from CView::AddContextualMenuItems).
    OSStatus AddContextualMenuCommand(MenuRef menu, CFStringRef key, CFStringRef table, MenuItemAttributes attributes,
                                      UInt8 modifiers, UInt32 command, bool isApplicationCommand,
                                      MenuItemIndex* outItem);
    OSStatus AddContextualMenuDispatch(MenuID menuID, MenuItemIndex item, UInt32 command, bool isApplicationCommand);
    OSStatus AddContextualMenuSeparator(MenuRef menu);
    OSStatus AddContextualSubmenu(MenuRef menu, CFStringRef key, CFStringRef table, MenuRef* outSubmenu);

private:
    static OSStatus WindowEventHandler(EventHandlerCallRef, EventRef event, void* userData);
    static OSStatus ContentBoundsHandler(EventHandlerCallRef, EventRef event, void* userData);
    static OSStatus ContainerActivationHandler(EventHandlerCallRef, EventRef event, void* userData);
    OSStatus CreateContainer(HIViewRef content);
    // A place for the handler about to be installed; Detach removes them all.
    EventHandlerRef* NewHandlerSlot();
    void UnlinkView(CView* view);
    void DeleteTree(CView* view);
    CFocus* FirstAvailableFrom(CFocus* start);
    void RunContextualMenu(CView* view, FloatPoint where);
    void DispatchContextualChoice(CView* view, const AEDesc* selection, MenuID menuID, MenuItemIndex item);

    bool fAttached = false;
    CWindow* fWindow;
    HIViewRef fContainer = nullptr;
    int fAlwaysShowsFocusRing = 0;
    CView* fFirstRoot = nullptr;
    CView* fLastRoot = nullptr;
    CFocus* fFirstFocus = nullptr;
    CFocus* fLastFocus = nullptr;
    CFocus* fCurrentFocus = nullptr;
    CView* fFirstNonFocusable = nullptr;
    CView* fLastNonFocusable = nullptr;
    CView* fContextualView = nullptr;
    std::vector<CMMDispatchInfo>* fMenuDispatch = nullptr;
    std::vector<MenuRef>* fSubmenus = nullptr;
    MenuID fNextSubmenuID = kFirstContextualSubmenuID;
    int fFocusDirection = 0;
    bool fInMouseHandling = false;
    CGContextRef fDrawingContext = nullptr;
    DrawBlock fDrawHook;
    ObjectRef<HIShapeRef> fDrawHookShape;
    HIShapeRef fDrawingShape = nullptr;
    ObjectRef<HIShapeRef> fDragHilite;
    EventRef fCurrentEvent = nullptr;
    std::deque<EventHandlerRef> fEventHandlers;  // stable addresses while installing
};

// The key code, modifiers, first UTF-16 unit of the characters and time of a
// key event, handed to the block; its status is the answer. paramErr for a
// null event or block; a missing parameter is answered without the call.
OSStatus ReadKeyEvent(EventRef event,
                      const std::function<OSStatus(UniChar character, UInt32 keyCode, UInt32 modifiers, double when)>&
                          block);
// Tells a script recorder that the window was selected ('misc'/'slct',
// sent without being executed); failures are logged.
void RecordWindowSelection(CWindow* window);
// The mouse location in the view's coordinates as a QuickDraw point.
void GetMousePositionInView(HIViewRef view, Point* out);
