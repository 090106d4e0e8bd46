/*
 * Runs the views of one window: their tree, the keyboard-focus chain, drawing, activation and the
 * commands passed to them. A single system view, the container, is embedded in the window's
 * content view; its drawing, bounds, drag and mouse callbacks are forwarded through a back pointer
 * to the manager, which walks the view tree. A content resize travels from the content view to the
 * container's frame and from there to the layout of the views. Views that can take the focus sit
 * in one list and the others in a second, because activation treats the two differently. Attaching
 * creates the container and the event handlers; detaching removes the handlers, deletes the views
 * and clears the back pointer, so a container that outlives the manager does nothing.
 */
#include "windows/CViewManager.h"

#include "CoreFoundation/CFString.h"
#include "CoreFoundation/NSLog.h"
#include "HIToolbox/Drag.h"
#include "HIToolbox/HITheme.h"
#include "HIToolbox/HIViewExtras.h"
#include "HIToolbox/ScreenUpdates.h"
#include "controls/XTHIView.h"
#include "foundation/Exception.h"
#include "foundation/ObjectRef.h"
#include "scripting/AEValue.h"
#include "windows/CWindow.h"

#include <algorithm>

namespace {

// RegisterContainerClass and CreateContainer must use the same identifier, or HIObjectCreate finds
// no class.
#define kContainerClassID CFSTR("com.orvane.CViewManagerContainer")

// The container: the one system view that hosts the views of a window.
class CViewManagerHIView : public XTHIView {
public:
    explicit CViewManagerHIView(HIViewRef view) : XTHIView(view) { EnableFeatures(kFeatureDragAndDrop); }

    // The factory given to RegisterViewSubclass. It cannot know the manager, so the new object
    // starts without one until CreateContainer fills it in.
    static OSStatus Create(HIObjectRef object, XTHIObject** outObject) {
        *outObject = new CViewManagerHIView(reinterpret_cast<HIViewRef>(object));
        return noErr;
    }

    // Null until CreateContainer has finished and again after Detach. The system may call the
    // container at either time, so the overrides that use the manager test this first.
    CViewManager* viewManager = nullptr;

    ControlKind GetKind() override { return {'!Qlt', 'VMgr'}; }
    UInt32 GetControlFeatures() override { return XTHIView::GetControlFeatures() | kControlSupportsEmbedding; }
    void BoundsChanged(UInt32, HIRect, HIRect) override {
        if (viewManager)
            viewManager->LayoutViews();
    }
    void WindowFocusAcquired() override { FocusChanged(true); }
    void WindowFocusRelinquished() override { FocusChanged(false); }
    void Draw(HIShapeRef dirty, CGContextRef context) override {
        if (!viewManager)
            return;
        // ForEachView already logs and absorbs an Exception; this catches whatever else a view or
        // the draw hook throws. By then Draw's guard object has put the previous drawing context
        // back.
        try {
            viewManager->Draw(dirty, context);
        } catch (...) {
            // A view that fails to draw leaves the rest of the window alone.
        }
    }
    // The container answers the same part for any point, so it counts as hit over its whole area
    // and does not tell the views apart here.
    ControlPartCode HitTest(HIPoint) override { return viewManager ? kControlButtonPart : kControlNoPart; }
    // The qualified name calls the CDragManager version directly, without virtual dispatch.
    // Without a manager the drag is refused.
    bool DragEnter(DragRef drag) override { return viewManager && viewManager->CDragManager::DragEnter(drag); }
    void DragWithin(DragRef drag) override {
        if (viewManager)
            viewManager->CDragManager::DragWithin(drag);
    }
    void DragLeave(DragRef drag) override {
        if (viewManager)
            viewManager->CDragManager::DragLeave(drag);
    }
    OSStatus DragReceive(DragRef drag) override {
        return viewManager ? viewManager->CDragManager::Drop(drag) : OSStatus(eventNotHandledErr);
    }
    // Ordinary clicks and contextual clicks share DispatchMouse; the flag alone decides which
    // handler of the manager is called.
    OSStatus HandleOtherControlEvent(EventRef event, ControlPartCode*) override {
        return viewManager ? DispatchMouse(event, false) : eventNotHandledErr;
    }
    OSStatus ContextualMenuClick(EventRef event) override {
        return viewManager ? DispatchMouse(event, true) : eventNotHandledErr;
    }

private:
    // Going through SetActive brings both the unfocusable views and the focus chain up to date;
    // the whole container is then redrawn, since any view may look different when inactive.
    void FocusChanged(bool acquired) {
        if (!viewManager)
            return;
        viewManager->SetActive(acquired);
        Invalidate();
    }

    // The click's location and modifiers come from the control event, its
    // time from the mouse event it carries.
    OSStatus DispatchMouse(EventRef event, bool contextual) {
        HIPoint where;
        // GetEventParameter returns nonzero on failure. Without a location the click cannot be
        // given to a view, so the event is left to other handlers.
        if (GetEventParameter(event, kEventParamMouseLocation, typeHIPoint, nullptr, sizeof where, nullptr, &where))
            return eventNotHandledErr;
        // Stays null when the control event carries no mouse event; the control event itself then
        // supplies the time and is passed on in its place.
        EventRef mouse = nullptr;
        GetEventParameter(event, kEventParamEventRef, typeEventRef, nullptr, sizeof mouse, nullptr, &mouse);
        UInt32 modifiers = 0;
        // The modifiers are looked up first in the control event and then in the mouse event. If
        // the first lookup fails and the second works, the click goes on; it is declined only when
        // both fail, or when the first fails and there is no mouse event.
        if (GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers, nullptr,
                              &modifiers) &&
            (!mouse || GetEventParameter(mouse, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers,
                                         nullptr, &modifiers)))
            return eventNotHandledErr;
        // The window stays alive while its views handle the click.
        WindowRef window = GetOwnerWindow();
        // Balanced by the release after the handler returns. Nothing after the handler call reads
        // viewManager, which a Detach during the click would have cleared.
        if (window)
            RetainWindow(window);
        const double when = GetEventTime(mouse ? mouse : event);
        const FloatPoint point = FloatPoint::FromCGPoint(where);
        if (contextual)
            viewManager->HandleContextualClick(mouse ? mouse : event, point, modifiers, when);
        else
            viewManager->HandleMouseDown(mouse ? mouse : event, point, modifiers, when);
        if (window)
            ReleaseWindow(window);
        return noErr;
    }
};

// Gives null when the object behind the view is not this container class, so callers test the
// result before using it.
CViewManagerHIView* ContainerObject(HIViewRef view) {
    return dynamic_cast<CViewManagerHIView*>(XTHIView::FromHIView(view));
}

}  // namespace

OSStatus CViewManager::RegisterContainerClass() {
    // The static is initialised on the first call, so the class is registered once for the
    // process. The status is kept too: a failed registration is reported again on later calls and
    // not retried.
    static OSStatus status = XTHIObject::RegisterViewSubclass(kContainerClassID, &CViewManagerHIView::Create);
    return status;
}

// ---------------------------------------------------------------------------
// Lifetime

CViewManager::CViewManager(CWindow* window) : fWindow(window) {}

CViewManager::~CViewManager() = default;

// A Cocoa-controlled window counts as attached without handlers or a container, which is why other
// methods test fContainer for null.
OSStatus CViewManager::AttachToWindow() {
    if (fWindow->IsCocoaControlled()) {
        fAttached = true;
        return noErr;
    }
    WindowRef window = fWindow->GetWindowRef();
    if (!window)
        return paramErr;
    SetWindow(window);
    fAttached = true;
    // WindowEventHandler takes kind 28 as the start of a live resize and the other kind as its
    // end, so both places must change together.
    static const EventTypeSpec kWindowEvents[] = {{kEventClassWindow, 28}, {kEventClassWindow, 29}};
    InstallWindowEventHandler(window, WindowEventHandler, GetEventTypeCount(kWindowEvents), kWindowEvents, this,
                              NewHandlerSlot());
    HIViewRef content = nullptr;
    // A failure from here on returns with fAttached set and the window handler installed; Detach
    // takes both back.
    if (OSStatus status = HIViewFindByID(HIViewGetRoot(window), kHIViewWindowContentID, &content))
        return status;
    if (HIViewGetFirstSubview(content))
        return noErr;  // a window that has its own views gets no container
    if (OSStatus status = CreateContainer(content))
        return status;
    static const EventTypeSpec kBoundsEvents[] = {{kEventClassControl, kEventControlBoundsChanged}};
    // Installed after CreateContainer because the handler resizes fContainer.
    InstallControlEventHandler(content, ContentBoundsHandler, 1, kBoundsEvents, this, NewHandlerSlot());
    static const EventTypeSpec kActivationEvents[] = {{kEventClassControl, kEventControlActivate},
                                                      {kEventClassControl, kEventControlDeactivate}};
    InstallControlEventHandler(fContainer, ContainerActivationHandler, 2, kActivationEvents, this,
                               NewHandlerSlot());
    // A newly created HIView is hidden, so it must be shown explicitly. Doing it last means the
    // handlers are in place before it first appears.
    HIViewSetVisible(fContainer, true);
    return noErr;
}

// Creates the container, fits it to the content view and embeds it. fContainer is set only on
// success, so after an early return the manager has no container.
OSStatus CViewManager::CreateContainer(HIViewRef content) {
    if (OSStatus status = RegisterContainerClass())
        return status;
    HIObjectRef object = nullptr;
    EventRef initialize = XTHIObject::CreateInitializeEvent();
    const OSStatus status = HIObjectCreate(kContainerClassID, initialize, &object);
    // Released before the status is tested, so the success and failure paths both give the event
    // back.
    ReleaseEvent(initialize);
    if (status != noErr)
        return status;
    // Takes over the creation reference, so the early return below releases the new object.
    auto created = Adopt(object);
    auto* view = reinterpret_cast<HIViewRef>(object);
    CViewManagerHIView* container = ContainerObject(view);
    if (!container)
        return paramErr;
    // The container covers the content view, in the content view's own coordinates.
    HIRect frame = {};
    HIViewGetBounds(content, &frame);
    HIViewSetFrame(view, &frame);
    // Drags over the window reach the views through the container.
    SetAutomaticControlDragTrackingEnabledForWindow(HIViewGetWindow(content), true);
    SetControlDragTrackingEnabled(view, true);
    HIViewAddSubview(content, view);
    created.Forget();  // the content view holds the container now
    // Set last: callbacks raised while the frame is set or the view is embedded find a null
    // manager and do nothing.
    container->viewManager = this;
    fContainer = view;
    return noErr;
}

// Deletes a subtree, children before their parent, without notices, unlinking or a new focus. It
// leaves the lists pointing at deleted views, so it fits only Detach, which resets all the list
// heads afterwards; to remove a single view use DeleteView.
void CViewManager::DeleteTree(CView* view) {
    for (CView* child = view->fFirstChild; child;) {
        CView* next = child->fNextSibling;
        DeleteTree(child);
        child = next;
    }
    delete view;
}

// Adds a null entry and hands out its address for an install call to fill in. Pass the pointer
// straight to that call and do not keep it; Detach skips entries that are still null.
EventHandlerRef* CViewManager::NewHandlerSlot() {
    fEventHandlers.push_back(nullptr);
    return &fEventHandlers.back();
}

void CViewManager::Detach() {
    DetachWindow();
    // The Carbon window may outlive this manager (a notice over it holds it):
    // nothing of it may call the manager any more.
    for (EventHandlerRef handler : fEventHandlers)
        if (handler)
            RemoveEventHandler(handler);
    fEventHandlers.clear();
    // The next root is read first, because DeleteTree frees the view that holds the link.
    for (CView* root = fFirstRoot; root;) {
        CView* next = root->fNextSibling;
        DeleteTree(root);
        root = next;
    }
    // The window may still hold the container, so the back pointer is cleared; its later draw,
    // mouse and drag callbacks then return early.
    if (fContainer)
        if (CViewManagerHIView* container = ContainerObject(fContainer))
            container->viewManager = nullptr;
    fAttached = false;
    fContainer = nullptr;
    // The views are gone, so every list head and the current focus must be cleared, or a later
    // walk would follow freed views.
    fFirstRoot = fLastRoot = nullptr;
    fFirstFocus = fLastFocus = fCurrentFocus = nullptr;
    fFirstNonFocusable = fLastNonFocusable = nullptr;
    delete fMenuDispatch;
    fMenuDispatch = nullptr;
    delete fSubmenus;
    fSubmenus = nullptr;
}

// ---------------------------------------------------------------------------
// Handlers

OSStatus CViewManager::WindowEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
    auto* self = static_cast<CViewManager*>(userData);
    WindowAttributes attributes = 0;
    GetWindowAttributes(self->fWindow->GetWindowRef(), &attributes);
    // Views are told only in windows that resize live. Each block call returns true, so the walk
    // reaches all the views, hidden ones included.
    if (attributes & kWindowLiveResizeAttribute) {
        const bool started = GetEventKind(event) == 28;
        self->ForEachView(false, nullptr, [started](CView* view) {
            if (started)
                view->LiveResizeStarted();
            else
                view->LiveResizeCompleted();
            return true;
        });
    }
    return noErr;
}

// Keeps the container as large as the content view. For content bounds at {0, 22} sized 600 by
// 400, the container gets {0, 0} sized 600 by 400.
OSStatus CViewManager::ContentBoundsHandler(EventHandlerCallRef, EventRef event, void* userData) {
    auto* self = static_cast<CViewManager*>(userData);
    HIRect bounds;
    if (GetEventParameter(event, kEventParamControlCurrentBounds, typeHIRect, nullptr, sizeof bounds, nullptr,
                          &bounds) != noErr)
        return eventNotHandledErr;
    // The content view's frame is in root coordinates; the container sits at its top-left.
    bounds.origin = {0, 0};
    if (!self->fContainer || HIViewSetFrame(self->fContainer, &bounds) != noErr)
        return eventNotHandledErr;
    return noErr;
}

OSStatus CViewManager::ContainerActivationHandler(EventHandlerCallRef callRef, EventRef event, void* userData) {
    // The container's own handler (redraw flags) runs as well.
    CallNextEventHandler(callRef, event);
    static_cast<CViewManager*>(userData)->SetActive(GetEventKind(event) == kEventControlActivate);
    return noErr;
}

// ---------------------------------------------------------------------------
// View tree

void CViewManager::AddView(CView* view, CView* parent, void*, bool focusable) {
    // The view must not be in a tree or list already: its old links are overwritten, not undone.
    // New views go to the end of their lists, so walks and focus changes follow the order of
    // adding.
    view->fParent = parent;
    view->fNextSibling = nullptr;
    if (!parent) {
        if (fLastRoot)
            fLastRoot->fNextSibling = view;
        else
            fFirstRoot = view;
        fLastRoot = view;
    } else {
        // link points at the pointer to be filled, so an empty child list and a longer one need no
        // separate cases.
        CView** link = &parent->fFirstChild;
        while (*link)
            link = &(*link)->fNextSibling;
        *link = view;
    }
    // A view joins exactly one of the two lists. SetActive gives unfocusable views the window's
    // state, while in the focus chain at most the current focus is made active.
    if (focusable) {
        view->fPrevious = fLastFocus;
        view->fNext = nullptr;
        if (fLastFocus)
            fLastFocus->fNext = view;
        else
            fFirstFocus = view;
        fLastFocus = view;
    } else {
        view->fNextNonFocusable = nullptr;
        if (fLastNonFocusable)
            fLastNonFocusable->fNextNonFocusable = view;
        else
            fFirstNonFocusable = view;
        fLastNonFocusable = view;
    }
    const bool windowActive = fWindow->IsActive();
    // fActive starts out false, so a view added to an active window is activated here, and one
    // added to an inactive window needs no call.
    if (view->fActive != windowActive)
        view->SetActive(windowActive);
    // A view starts with fVisible true, so one added under a hidden parent learns at once that it
    // is not showing.
    if (parent && parent->IsVisible() != view->fVisible)
        view->AncestorVisibilityChanged();
    // Comes last, so the view is already linked, listed and has its active state when it is
    // notified.
    view->AddedToViewManager();
}

// Takes the view out of the focus chain or the unfocusable list, and out of its sibling list. It
// neither deletes nor notifies the view, and leaves fParent and the children as they are.
void CViewManager::UnlinkView(CView* view) {
    CFocus* focus = view;
    // A sole member of the chain has no neighbours, so two null links do not prove that the view
    // is outside it; the comparison with fFirstFocus catches that case.
    const bool inChain = focus->fPrevious || focus->fNext || fFirstFocus == focus;
    if (inChain) {
        if (focus->fPrevious)
            focus->fPrevious->fNext = focus->fNext;
        else
            fFirstFocus = focus->fNext;
        if (focus->fNext)
            focus->fNext->fPrevious = focus->fPrevious;
        else
            fLastFocus = focus->fPrevious;
        focus->fPrevious = focus->fNext = nullptr;
    }
    // Cleared without LoseFocus, since the view is on its way out. DeleteView calls EnsureFocus
    // next to choose a successor.
    if (fCurrentFocus == focus)
        fCurrentFocus = nullptr;
    CView* previous = nullptr;
    // The list is singly linked, so previous is carried along; it is null when the view is the
    // first, and then the list head is changed instead.
    for (CView* v = fFirstNonFocusable; v; previous = v, v = v->fNextNonFocusable) {
        if (v != view)
            continue;
        (previous ? previous->fNextNonFocusable : fFirstNonFocusable) = v->fNextNonFocusable;
        if (fLastNonFocusable == v)
            fLastNonFocusable = previous;
        break;
    }
    // Root views have no parent, and their sibling list starts at fFirstRoot.
    CView** link = view->fParent ? &view->fParent->fFirstChild : &fFirstRoot;
    CView* before = nullptr;
    while (*link && *link != view) {
        before = *link;
        link = &(*link)->fNextSibling;
    }
    if (*link)
        *link = view->fNextSibling;
    // before is the sibling ahead of the view. With roots A, B, C, removing C makes B the last
    // root; removing a sole root leaves null, so the next AddView starts the list afresh.
    if (!view->fParent && fLastRoot == view)
        fLastRoot = before;
    view->fNextSibling = nullptr;
}

// Removes a view and its subtree with full bookkeeping: each view is notified, unlinked, its area
// invalidated, and only then deleted. Passing null is logged and otherwise ignored.
void CViewManager::DeleteView(CView* view) {
    if (!view) {
        NSLog(const_cast<NSString*>(CFSTR("Someone passed a NULL view to CViewManager::DeleteView")));
        return;
    }
    // The children first: all after the first, in order, then the first.
    if (CView* first = view->fFirstChild) {
        // Children A, B, C are deleted in the order B, C, A. The next link is read before the
        // call, which clears it and frees the child.
        for (CView* child = first->fNextSibling; child;) {
            CView* next = child->fNextSibling;
            DeleteView(child);
            child = next;
        }
        DeleteView(first);
    }
    view->fFirstChild = nullptr;
    // Sent while the view is still linked to its parent and listed, but after its children have
    // been deleted.
    view->RemovingFromViewManager();
    UnlinkView(view);
    // Must follow UnlinkView, or the view being deleted could be chosen again. While children are
    // deleted, the focus may pass to their parent; the parent's own removal then chooses once
    // more.
    EnsureFocus();
    // Needs fFrame, so it precedes the delete. The area is only marked, not rendered at once.
    InvalidateRect(view->fFrame, false);
    delete view;
}

// Calls the block for each view until it returns false. The walk covers start, its later siblings
// and all their descendants; a null start means all the roots. If A contains B, B contains C, and
// D is a second root, depth first gives A, B, C, D and breadth first gives A, D, B, C. The result
// is true only if no block stopped the walk and no Exception ended it.
bool CViewManager::ForEachView(bool depthFirst, CView* start, const ViewBlock& block) {
    try {
        if (depthFirst) {
            std::function<bool(CView*)> walk = [&](CView* first) {
                for (CView* view = first; view;) {
                    // Both links are read before the block runs, so changes the block makes to
                    // them do not redirect the walk.
                    CView* next = view->fNextSibling;
                    CView* child = view->fFirstChild;
                    if (!block(view))
                        return false;
                    if (child && !walk(child))
                        return false;
                    view = next;
                }
                return true;
            };
            return walk(start ? start : fFirstRoot);
        }
        std::vector<CView*> lists = {start ? start : fFirstRoot};
        while (!lists.empty()) {
            // Collects the first children of this level, which become the lists of the next one.
            std::vector<CView*> next;
            for (CView* first : lists)
                for (CView* view = first; view; view = view->fNextSibling) {
                    if (!block(view))
                        return false;
                    // Here the links are read after the block returns, so the block must not
                    // delete the view it is given.
                    if (view->fFirstChild)
                        next.push_back(view->fFirstChild);
                }
            lists.swap(next);
        }
        return true;
    } catch (Exception& e) {
        // The exception is logged and goes no further; the caller sees the same false as for a
        // block that stopped the walk.
        e.Log(false);
        return false;
    }
}

// ---------------------------------------------------------------------------
// Focus

CView* CViewManager::GetFocusView() const { return fCurrentFocus ? fCurrentFocus->GetView() : nullptr; }

// Tests start itself first, then only later members, without wrapping to the front. A null start
// gives null.
CFocus* CViewManager::FirstAvailableFrom(CFocus* start) {
    for (CFocus* f = start; f; f = f->fNext)
        if (f->CanTakeFocus())
            return f;
    return nullptr;
}

// Fills an empty focus with the first chain member able to take it, and leaves an existing focus
// alone even if it could no longer take one. The result is false when the chain is empty or no
// member accepts.
bool CViewManager::EnsureFocus() {
    if (!fFirstFocus)
        return false;
    if (!fCurrentFocus)
        if (CFocus* first = FirstAvailableFrom(fFirstFocus))
            SetFocus(first, false);
    return fCurrentFocus != nullptr;
}

// Moves the focus to the given member or, failing that, to the nearest one that accepts: later
// members first, then earlier ones. In a chain A, B, C, D where C and D refuse, asking for C tries
// C, D, then B, then A. Null asks for the first member that accepts. The choice may be null.
void CViewManager::SetFocus(CFocus* focus, bool notify) {
    if (focus && focus == fCurrentFocus)
        return;
    if (!focus && !fCurrentFocus && !fFirstFocus)
        return;
    if (fCurrentFocus) {
        CFocus* losing = fCurrentFocus;
        // Cleared before LoseFocus, so a call back into the manager from there sees no current
        // focus and cannot make the same view lose it twice.
        fCurrentFocus = nullptr;
        losing->LoseFocus();
    }
    CFocus* chosen = nullptr;
    if (!focus) {
        chosen = FirstAvailableFrom(fFirstFocus);
    } else {
        chosen = FirstAvailableFrom(focus);
        for (CFocus* f = focus->fPrevious; !chosen && f; f = f->fPrevious)
            if (f->CanTakeFocus())
                chosen = f;
    }
    fCurrentFocus = chosen;
    // The choice is remembered in any case, but the view is told to take the focus only while the
    // window is opening or is the key window.
    if (chosen && (fWindow->IsOpening() || fWindow->IsKeyWindow()))
        chosen->TakeFocus();
    if (notify) {
        if (CViewManagerHIView* container = fContainer ? ContainerObject(fContainer) : nullptr)
            container->Invalidate();
        RenderNow();
    }
}

void CViewManager::FocusNextAvailable() {
    CFocus* candidate = nullptr;
    // Looks for a visible member after the current focus. Without one, the null candidate makes
    // SetFocus start from the front of the chain: with the focus on C, the last of A, B, C, the
    // search begins again at A.
    if (fCurrentFocus && (fCurrentFocus->fNext || fCurrentFocus->fPrevious)) {
        for (CFocus* f = fCurrentFocus->fNext; f; f = f->fNext)
            if (CView* view = f->GetView(); view && view->IsVisible()) {
                candidate = f;
                break;
            }
    }
    SetFocus(candidate, false);
}

void CViewManager::AdvanceFocus(bool forward) {
    if (!fCurrentFocus)
        return;
    const int savedDirection = fFocusDirection;
    // Holds 1 for forward and 2 for backward only during this move. The old value is put back
    // rather than a constant, so nested moves restore correctly.
    fFocusDirection = forward ? 1 : 2;
    CFocus* f = fCurrentFocus;
    do {
        // Wraps at both ends: in A, B, C, forward from C gives A and backward from A gives C. The
        // step comes before the test because f starts out equal to the current focus. If nobody
        // else accepts, f returns to it and SetFocus does nothing.
        f = forward ? (f->fNext ? f->fNext : fFirstFocus) : (f->fPrevious ? f->fPrevious : fLastFocus);
    } while (f != fCurrentFocus && !f->CanTakeFocus());
    SetFocus(f, true);
    fFocusDirection = savedDirection;
}

// True when this member can take the focus and no other chain member can.
bool CViewManager::IsOnlyFocusCandidate(CFocus* focus) {
    if (!focus || !focus->CanTakeFocus())
        return false;
    for (CFocus* f = fFirstFocus; f; f = f->fNext)
        if (f != focus && f->CanTakeFocus())
            return false;
    return true;
}

void CViewManager::SetAlwaysShowsFocusRing(int value) {
    if (value == fAlwaysShowsFocusRing)
        return;
    fAlwaysShowsFocusRing = value;
    // The ring lies outside the frame, so the invalidated area reaches 5 units beyond it, the same
    // margin Draw erases around the focus view.
    if (CView* view = GetFocusView())
        view->InvalidateRect(OutsetRect(RoundRectOutward(view->GetFrame()), 5));
}

void CViewManager::DrawFocusRingFor(CView* view, CGContextRef context) {
    // Unless the setting forces it, a ring appears only when the current focus has a neighbour in
    // the chain; a sole member needs no ring to be told apart.
    const bool showsRing =
        fAlwaysShowsFocusRing || (fCurrentFocus && (fCurrentFocus->fPrevious || fCurrentFocus->fNext));
    if (!showsRing || !context || GetFocusView() != view)
        return;
    CGContextSaveGState(context);
    view->DrawFocusRing(context);
    CGContextRestoreGState(context);
}

// ---------------------------------------------------------------------------
// Drawing and invalidation

void CViewManager::InvalidateRect(const Rect& rect, bool renderNow) {
    InvalidateShape(Adopt(CreateShapeWithRect(rect)), renderNow);
}

void CViewManager::InvalidateShape(HIShapeRef shape, bool renderNow) {
    // The shape is in the content view's coordinates. Without a content view nothing is marked,
    // and a null shape skips the marking and asks for a render instead.
    if (shape)
        if (HIViewRef content = fWindow->GetContentHIView())
            HIViewSetNeedsDisplayInShape(content, shape, true);
    if (renderNow || !shape)
        RenderNow();
}

void CViewManager::RenderNow() {
    if (fContainer)
        HIViewRender(fContainer);
    // Rendering fills the window's buffer and the flush shows it. While screen updates are
    // disabled the flush is left out, so the change does not appear early.
    if (_ScreenUpdatesDisabledDepth() == 0 && fWindow->GetWindowRef())
        HIWindowFlush(fWindow->GetWindowRef());
}

void CViewManager::RedrawShapeWithBlock(HIShapeRef shape, const DrawBlock& block) {
    if (!block || !shape) {
        RenderNow();
        return;
    }
    // The previous hook and its shape are moved aside and put back at the end, so a redraw started
    // from inside another one does not lose the outer hook.
    DrawBlock savedHook = std::move(fDrawHook);
    ObjectRef<HIShapeRef> savedShape = std::move(fDrawHookShape);
    fDrawHook = block;
    // A private copy, so that the area stays fixed if the caller's shape changes while the hook is
    // installed.
    fDrawHookShape = Adopt(HIShapeCreateCopy(shape));
    InvalidateShape(fDrawHookShape, false);
    // The render happens here and now, calling Draw while the hook is still in place; restoring
    // the old hook earlier would keep the block from running.
    RenderNow();
    fDrawHook = std::move(savedHook);
    fDrawHookShape = std::move(savedShape);
}

void CViewManager::Draw(HIShapeRef dirty, CGContextRef context) {
    ObjectRef<HIShapeRef> heldDirty(dirty);
    // Draw can be entered again while a view or hook is drawing, so the outer context and shape
    // are kept and restored by the guard below, on early returns and exceptions as well.
    CGContextRef savedContext = fDrawingContext;
    HIShapeRef savedShape = fDrawingShape;
    fDrawingContext = context;
    fDrawingShape = dirty;
    // Declared before the guard on purpose: locals are destroyed in reverse order, so
    // fDrawingShape is restored before the shape it may point to is released.
    ObjectRef<HIShapeRef> remainder;
    struct Restore {
        CViewManager* self;
        CGContextRef context;
        HIShapeRef shape;
        ~Restore() {
            self->fDrawingContext = context;
            self->fDrawingShape = shape;
        }
    } restore{this, savedContext, savedShape};

    // The hook draws its own shape in place of the views. If the dirty area is 100 wide and the
    // hook covers the left 50, the right 50 remains for the views. If nothing remains, or there is
    // no dirty shape, drawing ends with the hook.
    if (fDrawHook && fDrawHookShape) {
        fDrawHook(fDrawHookShape, context);
        remainder = Adopt(dirty ? HIShapeCreateDifference(dirty, fDrawHookShape) : nullptr);
        if (!remainder || HIShapeIsEmpty(remainder))
            return;
        fDrawingShape = remainder;
    }

    // A view is drawn when it is visible, has a frame that is not empty, and that frame meets the
    // dirty shape. A null dirty shape lets every visible frame through.
    auto drawable = [dirty](CView* view) {
        if (!view->IsVisible() || view->GetFrame().IsEmpty())
            return false;
        const CGRect frame = view->GetFrame().ToCGRect();
        return !dirty || HIShapeIntersectsRect(dirty, &frame);
    };
    UInt32 borders = 0;
    // Breadth first, so a parent is erased and drawn before its children and cannot paint over
    // them.
    ForEachView(false, nullptr, [&](CView* view) {
        if (!drawable(view))
            return true;
        CGContextSaveGState(context);
        Rect erase = view->GetFrame();
        // The focus view is erased 5 units beyond its frame, to clear the old ring as well.
        // GetClipRect lets the view limit that area.
        if (view->DrawsFocusRingFlag() && view == GetFocusView())
            erase = OutsetRect(erase, 5);
        CView::EraseRect(view, context, view->GetClipRect(erase));
        view->Draw(context);
        borders |= view->GetBorderFlags();
        CGContextRestoreGState(context);
        return true;
    });
    if (borders != 0) {
        // Borders get a pass of their own, after all contents, so that a child's drawing cannot
        // cover its parent's border.
        ForEachView(false, nullptr, [&](CView* view) {
            if (!drawable(view))
                return true;
            CGContextSaveGState(context);
            CGContextSetRGBStrokeColor(context, 0.8, 0.8, 0.8, 1);
            StrokeRectSides(context, view->GetFrame(), view->GetBorderFlags());
            DrawFocusRingFor(view, context);
            CGContextRestoreGState(context);
            return true;
        });
    }
    if (fDragHilite) {
        CGRect bounds;
        HIShapeGetBounds(fDragHilite, &bounds);
        CGContextSaveGState(context);
        HIThemeSetStroke(kThemeBrushDragHilite, nullptr, context, kHIThemeOrientationNormal);
        CGContextSetLineWidth(context, 3);
        CGContextStrokeRect(context, CGRectInset(bounds, 2, 2));
        CGContextRestoreGState(context);
        fDragHilite.Reset();
    }
}

void CViewManager::ShowDragHilite(HIShapeRef shape, bool show) {
    if (!shape || HIShapeIsEmpty(shape))
        return;
    if (!show) {
        fDragHilite.Reset();
    } else {
        // An empty difference means the new shape lies wholly inside the highlight already set, so
        // there is nothing to redraw.
        if (fDragHilite) {
            auto added = Adopt(HIShapeCreateDifference(shape, fDragHilite));
            if (!added || HIShapeIsEmpty(added))
                return;
        }
        fDragHilite = Adopt(HIShapeCreateCopy(shape));
    }
    ObjectRef<HIShapeRef> area;
    if (HIShapeIsRectangular(shape)) {
        CGRect bounds;
        HIShapeGetBounds(shape, &bounds);
        // For a rectangle only the outline is invalidated: 100 by 60 leaves out an inner 92 by 52,
        // so the views in the middle are not redrawn for a change at the edge.
        const CGRect inner = CGRectInset(bounds, 4, 4);
        area = Adopt(HIShapeCreateDifference(shape, Adopt(HIShapeCreateWithRect(&inner))));
    } else {
        area = Adopt(HIShapeCreateCopy(shape));
    }
    // Showing renders at once, so the highlight keeps up with the drag; hiding waits for the next
    // update.
    InvalidateShape(area, show);
}

void CViewManager::LayoutViews() {
    // Depth first, so a parent lays out before its children, and frames it gives them are in place
    // when their own turn comes. Hidden views are skipped, but the walk goes on.
    ForEachView(true, nullptr, [](CView* view) {
        if (view->IsVisible())
            view->Layout();
        return true;
    });
}

// ---------------------------------------------------------------------------
// Activation

void CViewManager::SetActive(bool windowActive) {
    // Unfocusable views follow the window. In a window that is active but not key, they are active
    // while the focus view is not.
    for (CView* view = fFirstNonFocusable; view; view = view->fNextNonFocusable)
        view->SetActive(windowActive);
    UpdateFocusActivation(windowActive && fWindow->IsKeyWindow());
}

void CViewManager::UpdateFocusActivation(bool focusActive) {
    // Done first, so that a window without a focus has one chosen before the chain is gone
    // through.
    EnsureFocus();
    CView* focusView = GetFocusView();
    // At most one chain member ends up active: the focus view, and only when focusActive is true.
    for (CFocus* f = fFirstFocus; f; f = f->fNext)
        if (CView* view = f->GetView())
            view->SetActive(view == focusView && focusActive);
    if (focusView)
        focusView->InvalidateFocusRing(focusView->GetFrame());
}

// ---------------------------------------------------------------------------
// Requests passed to the views

bool CViewManager::ObeyCommand(UInt32 command, int* result) {
    *result = 0;
    // The focus view gets the first chance and is asked without a visibility test; the others are
    // asked only if visible.
    CView* focus = GetFocusView();
    if (focus && focus->ObeyCommand(command, result))
        return true;
    bool handled = false;
    ForEachView(false, nullptr, [&](CView* view) {
        if (view != focus && view->IsVisible() && view->ObeyCommand(command, result))
            handled = true;
        // Returning false ends the walk as soon as one view has obeyed, so a command is not
        // carried out twice.
        return !handled;
    });
    return handled;
}

// Any answer from the focus view other than eventNotHandledErr is final, errors included.
OSStatus CViewManager::GetCommandStatus(const HICommandExtended* command, UInt32 modifiers) {
    OSStatus status = eventNotHandledErr;
    CView* focus = GetFocusView();
    if (focus)
        status = focus->GetCommandStatus(command, modifiers, GetUserFocusWindow() == fWindow->GetWindowRef());
    if (status != eventNotHandledErr)
        return status;
    // Among the other views only noErr stops the search. An error from one is overwritten by the
    // next view's answer, so without a noErr the result is that of the last view asked.
    ForEachView(true, nullptr, [&](CView* view) {
        if (view == focus)
            return true;
        status = view->GetCommandStatus(command, modifiers, false);
        return status != noErr;
    });
    return status;
}

SmartPtr<AEValue> CViewManager::CopyFocusSelectionObject() {
    CView* focus = GetFocusView();
    return focus ? focus->CopySelectionObject() : SmartPtr<AEValue>();
}

bool CViewManager::SetFocusSelectionData(const AEDesc& data) {
    CView* focus = GetFocusView();
    return focus ? focus->SetSelectionData(data) : false;
}

// ---------------------------------------------------------------------------
// Dumps

void CViewManager::DumpViewTree() {
    ForEachView(true, fFirstRoot, [](CView* view) {
        auto description = Adopt(view->CopyDebugDescription());
        NSLog(const_cast<NSString*>(CFSTR("%@")), description.Get());
        return true;
    });
}

void CViewManager::DumpHIViewTree() {
    WindowRef window = fWindow->GetWindowRef();
    if (!window)
        return;
    // A std::function captured by reference, so that the lambda can call itself for the subviews.
    std::function<void(HIViewRef, int)> dump = [&](HIViewRef view, int depth) {
        // The indentation is bounded; deeper views are shown at the last level.
        const std::string tabs(size_t(std::min(depth, 32)), '\t');
        HIRect frame = {};
        HIViewGetFrame(view, &frame);
        // Both calls return copies, which Adopt releases at the end of each visit. A missing title
        // is printed as (null) by %@.
        auto classID = Adopt(HIObjectCopyClassID(reinterpret_cast<HIObjectRef>(view)));
        auto text = Adopt(HIViewCopyText(view));
        NSLog(const_cast<NSString*>(CFSTR("%s%p: class: %@ V: %d LV: %d frame: {{%g, %g}, {%g, %g}} title: %@")),
              tabs.c_str(), static_cast<void*>(view), classID.Get(), int(HIViewIsVisible(view)),
              int(HIViewIsLatentlyVisible(view)), double(frame.origin.x), double(frame.origin.y),
              double(frame.size.width), double(frame.size.height), text.Get());
        for (HIViewRef child = HIViewGetFirstSubview(view); child; child = HIViewGetNextView(child))
            dump(child, depth + 1);
    };
    dump(HIViewGetRoot(window), 0);
}

// ---------------------------------------------------------------------------
// System controls

bool CViewManager::SetControlActive(ControlRef control, bool active) {
    // The result tells whether the state changed; a control already in the wanted state is left
    // alone.
    if (bool(HIViewIsActive(control, nullptr)) == active)
        return false;
    HIViewSetActivated(control, active);
    return true;
}

bool CViewManager::SetControlVisible(ControlRef control, bool visible) {
    // Compares the control's own setting, whatever its parents show. With HIViewIsVisible, a
    // control under a hidden parent would already read as hidden, and a request to hide it would
    // be dropped.
    if (bool(HIViewIsLatentlyVisible(control)) == visible)
        return false;
    HIViewSetVisible(control, visible);
    return true;
}

void CViewManager::SetControlFrame(ControlRef control, const Rect& frame) {
    const HIRect rect = frame.ToCGRect();
    HIViewSetFrame(control, &rect);
}

void CViewManager::SetControlValue(ControlRef control, SInt32 value) { SetControl32BitValue(control, value); }
SInt32 CViewManager::GetControlValue(ControlRef control) { return GetControl32BitValue(control); }
void CViewManager::SetControlMaximum(ControlRef control, SInt32 maximum) { SetControl32BitMaximum(control, maximum); }
SInt32 CViewManager::GetControlMaximum(ControlRef control) { return GetControl32BitMaximum(control); }
// The leading :: is needed: the member has the same name and would otherwise hide the system call.
void CViewManager::SetControlViewSize(ControlRef control, SInt32 size) { ::SetControlViewSize(control, size); }

Rect CViewManager::GetControlFrame(ControlRef control) {
    HIRect frame = {};
    HIViewGetFrame(control, &frame);
    return Rect(frame);
}

void CViewManager::SetControlFocus(ControlRef control, HIViewPartCode part) {
    // A control that is in no window has no owner, and the request is then ignored.
    if (WindowRef window = GetControlOwner(control))
        SetKeyboardFocus(window, control, part);
}

void CViewManager::DisposeControl(ControlRef control) {
    if (control)
        ::DisposeControl(control);
}
