/*
 * Keeps a window's tree of views, mirrors it in Qt widgets and reports changes to the views as
 * control events. A view's superview pointer and its superview's subviews list describe the same
 * link, so Detach undoes both together and HIViewAddSubview sets both together. Geometry goes from
 * HIViewSetFrame into the frame, through UpdateWidget to the widget, and out as a bounds-changed
 * event. Painting comes the other way, from Qt's paint event to a draw event at the view's target.
 * The window also points at views through contentView, focusView and mouseView, which
 * ForgetViewInWindow must clear while the view can still find its window.
 */
#include "HIToolbox/HIView.h"

#include "Graphics/CGContextQt.h"
#include "Graphics/HIShapeQt.h"
#include "HIToolbox/HIViewInternal.h"
#include "HIToolbox/MacWindowInternal.h"

#include <QCursor>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>

// MakeWindowViews gives this ID to the content view, so HIViewFindByID started at the root can
// find it.
const HIViewID kHIViewWindowContentID = {'wind', 1};

namespace {

// One observer for the whole process, created on first use and shared by the widgets of every
// window.
std::function<void()>& FirstPaintObserver() {
    static std::function<void()> observer;
    return observer;
}

// The widget of a view: paints through the view's draw event. Mouse input
// goes to the window, which finds the view by the tree.
class ViewWidget : public QWidget {
public:
    // The widget starts hidden and without a parent; UpdateWidget shows it once the view has a
    // superview with a widget.
    explicit ViewWidget(OpaqueControlRef* view) : fView(view) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }
    // Cuts the link to a view that is going away. The widget itself lives until its deferred
    // deletion, and a paint event arriving in between must not reach the view.
    void Detach() { fView = nullptr; }

protected:
    void paintEvent(QPaintEvent* event) override {
        if (!fView || (fView->features & kHIViewFeatureDoesNotDraw))
            return;
        QPainter painter(this);
        CGContextRef context = CGContextCreateWithQPainter(&painter);
        // The region to repaint is in the widget's own coordinates, so the handlers get the area
        // to draw relative to the view.
        HIShapeRef shape = HIShapeCreateWithQRegion(event->region());
        StEventRef draw(kEventClassControl, kEventControlDraw);
        HIViewRef view = fView;
        SetEventParameter(draw, kEventParamDirectObject, typeControlRef, sizeof view, &view);
        SetEventParameter(draw, kEventParamCGContextRef, typeCGContextRef, sizeof context, &context);
        SetEventParameter(draw, kEventParamShape, typeHIShapeRef, sizeof shape, &shape);
        SetEventParameterValue(draw, kEventParamControlPart, typeControlPartCode, ControlPartCode(kControlEntireControl));
        // Not propagated: a superview has its own widget and paint event, and would otherwise draw
        // itself into this view's context.
        SendEventToEventTargetWithOptions(draw, &fView->target, kEventTargetDontPropagate);
        CFRelease(shape);
        CGContextRelease(context);
        if (FirstPaintObserver()) {
            // Moved out and cleared before the call, so the observer runs once, and one that it
            // installs itself is kept for a later paint.
            std::function<void()> observer = std::move(FirstPaintObserver());
            FirstPaintObserver() = nullptr;
            observer();
        }
    }

private:
    // Not a reference that keeps the view alive; null after Detach.
    OpaqueControlRef* fView;
};

// Follows the superviews to the end. The result is the window's root, or for a tree outside a
// window its topmost view, which may be the view itself.
OpaqueControlRef* TopOf(const OpaqueControlRef* view) {
    auto* top = const_cast<OpaqueControlRef*>(view);
    while (top->superview)
        top = top->superview;
    return top;
}

// HIViewAddSubview relies on this to refuse cycles; with one in the tree, the loops that follow
// superview would not end.
bool IsAncestorOrSelf(const OpaqueControlRef* ancestor, const OpaqueControlRef* view) {
    for (; view; view = view->superview)
        if (view == ancestor)
            return true;
    return false;
}

// Tells the whole subtree, since its views change window together. A move within one window sends
// nothing.
void SendOwningWindowChanged(OpaqueControlRef* view, WindowRef oldWindow, WindowRef newWindow) {
    if (oldWindow == newWindow)
        return;
    std::vector<OpaqueControlRef*> views;
    // The views are listed before the first event, so a handler that changes the tree does not
    // disturb this loop.
    Collect(view, views);
    for (OpaqueControlRef* v : views)
        SendControlEvent(v, kEventControlOwningWindowChanged, [&](EventRef e) {
            SetEventParameterValue(e, kEventParamControlOriginalOwningWindow, typeWindowRef, oldWindow);
            SetEventParameterValue(e, kEventParamControlCurrentOwningWindow, typeWindowRef, newWindow);
        });
}

// Brings the stacking of the Qt widgets in line with the subviews list; raise puts a widget above
// its siblings.
void Restack(OpaqueControlRef* parent) {
    // Raised back to front, so that the first subview ends in front.
    for (auto it = parent->subviews.rbegin(); it != parent->subviews.rend(); ++it)
        if ((*it)->widget)
            (*it)->widget->raise();
}

// Unlinks the view without touching its reference count, so the tree's reference passes to whoever
// called. Widgets and events are left to the caller, which follows up with UpdateWidget where
// needed.
void Detach(OpaqueControlRef* view) {
    OpaqueControlRef* parent = view->superview;
    if (!parent)
        return;
    // Must come before the unlinking, because the window is found by walking up the superviews.
    // Views below this one leave the window too, so each of them is forgotten.
    if (MacWindow* window = static_cast<MacWindow*>(HIViewGetWindow(view))) {
        std::vector<OpaqueControlRef*> views;
        Collect(view, views);
        for (OpaqueControlRef* v : views)
            ForgetViewInWindow(window, v);
    }
    std::erase(parent->subviews, view);
    view->superview = nullptr;
}

}  // namespace

// One hidden ancestor is enough to hide a view, whatever its own flag says. The enabled and active
// forms below work the same way.
bool EffectivelyVisible(const OpaqueControlRef* view) {
    for (; view; view = view->superview)
        if (!view->visible)
            return false;
    return true;
}
bool EffectivelyEnabled(const OpaqueControlRef* view) {
    for (; view; view = view->superview)
        if (!view->enabled)
            return false;
    return true;
}
bool EffectivelyActive(const OpaqueControlRef* view) {
    for (; view; view = view->superview)
        if (!view->active)
            return false;
    return true;
}

// Sends a control event to the view alone; `answer` reads what the handlers left in it.
OSStatus SendControlEvent(OpaqueControlRef* view, UInt32 kind, const std::function<void(EventRef)>& fill,
                          const std::function<void(EventRef, OSStatus)>& answer) {
    StEventRef event(kEventClassControl, kind);
    HIViewRef ref = view;
    SetEventParameter(event, kEventParamDirectObject, typeControlRef, sizeof ref, &ref);
    if (fill)
        fill(event);
    // The fill callback has run by now, so handlers see its parameters. The answer callback is
    // called even when nobody handled the event, and has to check the status itself.
    const OSStatus status = SendEventToEventTargetWithOptions(event, &view->target, kEventTargetDontPropagate);
    if (answer)
        answer(event, status);
    return status;
}

// The view and everything under it, in tree order (subviews in the order
// they were added: back to front).
void Collect(OpaqueControlRef* view, std::vector<OpaqueControlRef*>& out) {
    // The view comes before its subviews, and out is appended to, not cleared. With subviews A in
    // front and B behind, the order is view, B and its subtree, then A and its subtree.
    out.push_back(view);
    for (auto it = view->subviews.rbegin(); it != view->subviews.rend(); ++it)
        Collect(*it, out);
}

// ---------------------------------------------------------------------------
// The view record

OpaqueControlRef::OpaqueControlRef() {
    // Worked out at each request instead of stored, so events follow the current tree after a view
    // moves. The chain goes up the superviews, from the root to the window, and ends at the top of
    // a tree outside a window.
    target.parent = [this]() -> EventTargetRef {
        if (superview)
            return &superview->target;
        if (isRoot && window)
            return &window->target;
        return nullptr;
    };
}

OpaqueControlRef* MakeBaseView() {
    auto* view = new OpaqueControlRef;
    view->widget = new ViewWidget(view);
    return view;
}

// Adds up frame origins but leaves out the topmost view's own. A view at 10, 30 in a content view
// at 0, 22 gives 10, 52.
HIPoint OpaqueControlRef::OriginInRoot() const {
    HIPoint origin = {0, 0};
    for (const OpaqueControlRef* v = this; v->superview; v = v->superview) {
        origin.x += v->frame.origin.x;
        origin.y += v->frame.origin.y;
    }
    return origin;
}

void OpaqueControlRef::UpdateWidget() {
    // The root's widget is the window's own, so its place and parent are not set from here.
    if (isRoot || !widget)
        return;
    QWidget* parentWidget = superview ? superview->widget : nullptr;
    // Qt hides a widget when its parent changes; the setVisible at the end shows it again.
    if (widget->parentWidget() != parentWidget)
        widget->setParent(parentWidget);
    HIPoint offset = {0, 0};
    // A direct subview of the root is placed in the window's widget, which leaves out the
    // structure's top part but includes the menu bar. With StructureTop 22 and no menu bar, the
    // content frame's y of 22 becomes 0; with a menu bar of 24 it becomes 24.
    if (superview && superview->isRoot && superview->window)
        offset.y = superview->window->menuBarHeight - superview->window->StructureTop();
    const HIRect r = CGRectStandardize(frame);
    widget->setGeometry(int(std::lround(r.origin.x + offset.x)), int(std::lround(r.origin.y + offset.y)),
                        int(std::lround(r.size.width)), int(std::lround(r.size.height)));
    // Without a parent the widget must stay hidden, as Qt would show it as a window of its own.
    // Only the view's own flag is needed, because Qt hides children along with their parent.
    widget->setVisible(parentWidget && visible);
}

void OpaqueControlRef::PrepareDestroy() { SendControlEvent(this, kEventControlDispose); }

void OpaqueControlRef::WillDestroy() {
    // The tree's references to the subviews go while they are still in the
    // tree (their last events pass up it); each leaves the list as it goes.
    const std::vector<OpaqueControlRef*> subs = subviews;
    // Runs over a copy, since a subview that is destroyed here erases itself from subviews through
    // its own WillDestroy.
    for (OpaqueControlRef* sub : subs)
        sub->release();
    // Subviews that someone else still holds are left without a superview.
    for (OpaqueControlRef* survivor : std::vector<OpaqueControlRef*>(subviews)) {
        Detach(survivor);
        // With no superview left, this takes the survivor's widget out of this view's widget,
        // which would otherwise delete it as a child.
        survivor->UpdateWidget();
    }
    Detach(this);
    if (title)
        CFRelease(title);
    title = nullptr;
    // The root only borrows the window's widget, so it is not deleted here. The cast holds because
    // the other views get a ViewWidget from MakeBaseView.
    if (!isRoot && widget) {
        static_cast<ViewWidget*>(widget)->Detach();
        widget->hide();
        widget->setParent(nullptr);
        // Deferred to the event loop, as the view may be going away while Qt is still delivering
        // an event to the widget.
        widget->deleteLater();
    }
    widget = nullptr;
}

OSStatus OpaqueControlRef::HandleStandardEvent(EventHandlerCallRef callRef, EventRef event) {
    MacWindow* owner = static_cast<MacWindow*>(HIViewGetWindow(this));
    const EventClass eventClass = GetEventClass(event);
    const UInt32 kind = GetEventKind(event);
    // The present features are offered in the event, and a handler's answer replaces them. The
    // event has room for 32 bits, so the upper half is kept: features 0x100000002 answered with 4
    // become 0x100000004. Without a noErr answer they stay as they are.
    if (eventClass == kEventClassHIObject && kind == kEventHIObjectInitialize) {
        // The view's handlers answer its features.
        SendControlEvent(
            this, kEventControlInitialize,
            [this](EventRef e) { SetEventParameterValue(e, kEventParamControlFeatures, typeUInt32, UInt32(features)); },
            [this](EventRef e, OSStatus status) {
                UInt32 answered;
                if (status == noErr && GetEventParameterValue(e, kEventParamControlFeatures, typeUInt32, &answered))
                    features = (features & ~HIViewFeatures(0xFFFFFFFF)) | answered;
            });
        return noErr;
    }
    // Only the view the mouse went to tracks it, not the superviews it passes up to.
    if (eventClass != kEventClassMouse || isRoot || !owner || owner->mouseView != this)
        return OpaqueHIObjectRef::HandleStandardEvent(callRef, event);
    return HandleViewMouse(this, owner, event);
}

// ---------------------------------------------------------------------------
// Windows' views

void MakeWindowViews(MacWindow* window) {
    OpaqueControlRef* root = MakeBaseView();
    // The root draws into the window's widget, so the one MakeBaseView made is dropped.
    delete root->widget;
    root->widget = window->widget;
    root->isRoot = true;
    root->window = window;
    root->visible = true;
    // The window's views start inactive; SendViewActivation turns them on from the root.
    root->active = false;
    root->objectClass = HIViewBaseClass();
    OpaqueControlRef* content = MakeBaseView();
    content->objectClass = HIViewBaseClass();
    content->visible = true;
    content->controlID = kHIViewWindowContentID;
    window->root = root;
    window->contentView = content;
    const QRect structure = window->Structure();
    root->frame = CGRectMake(0, 0, structure.width(), structure.height());
    // Root and window are linked by now, so the content view finds its window and is told of it.
    // The tree takes over the reference from its creation.
    HIViewAddSubview(root, content);
    content->frame = CGRectMake(0, window->StructureTop(), window->content.width(), window->content.height());
    // HIViewAddSubview placed the widget before the frame was known, so it is placed again.
    // Setting the frame directly sends no bounds-changed event.
    content->UpdateWidget();
}

void WindowViewsFollowContent(MacWindow* window) {
    if (!window->root)
        return;
    const QRect structure = window->Structure();
    const HIRect rootFrame = CGRectMake(0, 0, structure.width(), structure.height());
    // Goes through HIViewSetFrame so that handlers hear of the change; an unchanged frame sends
    // nothing.
    HIViewSetFrame(window->root, &rootFrame);
    // Null once the content view has been taken out of the window, which a handler of the root's
    // event above may also do.
    if (!window->contentView)
        return;
    const HIRect contentFrame =
        CGRectMake(0, window->StructureTop(), window->content.width(), window->content.height());
    HIViewSetFrame(window->contentView, &contentFrame);
}

void SendViewActivation(MacWindow* window, bool active) {
    if (!window->root)
        return;
    // Starting at the root reaches the whole window, since EffectivelyActive needs the flag of
    // every ancestor.
    ChangeInherited(window->root, &OpaqueControlRef::active, active, EffectivelyActive,
                    [](OpaqueControlRef* v, bool now) {
                        SendControlEvent(v, now ? kEventControlActivate : kEventControlDeactivate);
                        if (v->widget)
                            v->widget->update();
                    });
}

void ForgetViewInWindow(MacWindow* window, HIViewRef view) {
    if (window->contentView == view)
        window->contentView = nullptr;
    if (window->focusView == view) {
        window->focusView = nullptr;
        view->focusPart = kControlFocusNoPart;
    }
    if (window->mouseView == view) {
        // The window holds a reference to its mouse view, given back here. The pointer is cleared
        // first so that a view destroyed by the release is not found there and released again.
        window->mouseView = nullptr;
        view->release();
    }
}

HIViewRef DeepestViewAt(MacWindow* window, HIPoint rootPoint) {
    HIViewRef hit = nullptr;
    HIViewGetSubviewHit(window->root, &rootPoint, true, &hit);
    // Empty places belong to the root, so a window that has a root gets an answer for every point.
    return hit ? hit : window->root;
}

// ---------------------------------------------------------------------------
// Tree

EventTargetRef GetControlEventTarget(ControlRef control) { return control ? &control->target : nullptr; }

HIViewRef HIViewGetRoot(WindowRef window) {
    MacWindow* w = MacWindowOf(window);
    return w ? w->root : nullptr;
}

OSStatus HIViewFindByID(HIViewRef startView, HIViewID id, HIViewRef* outView) {
    if (!startView || !outView)
        return paramErr;
    std::vector<OpaqueControlRef*> views;
    Collect(startView, views);
    // The start view counts too. If several views share an ID, the first in Collect's order wins:
    // the outer before the inner, and the rear sibling before the front one.
    for (OpaqueControlRef* v : views)
        if (v->controlID.signature == id.signature && v->controlID.id == id.id) {
            *outView = v;
            return noErr;
        }
    *outView = nullptr;
    return errUnknownControl;
}

OSStatus GetControlByID(WindowRef window, const ControlID* id, ControlRef* outControl) {
    HIViewRef root = HIViewGetRoot(window);
    if (!root)
        return errInvalidWindowRef;
    if (!id)
        return paramErr;
    return HIViewFindByID(root, *id, outControl);
}

OSStatus HIViewAddSubview(HIViewRef parent, HIViewRef newSubview) {
    if (!parent || !newSubview || newSubview->isRoot || IsAncestorOrSelf(newSubview, parent))
        return paramErr;
    // Read before Detach, after which the view no longer leads to its old window.
    WindowRef oldWindow = HIViewGetWindow(newSubview);
    Detach(newSubview);
    // The front of the list is the frontmost place, so adding a view again to the same superview
    // brings it forward. Nothing is retained: the caller's reference, or the one the old superview
    // held, now belongs to this tree.
    parent->subviews.insert(parent->subviews.begin(), newSubview);
    newSubview->superview = parent;
    newSubview->UpdateWidget();
    Restack(parent);
    // Sent last, so that handlers see the finished tree and the placed widgets.
    SendOwningWindowChanged(newSubview, oldWindow, HIViewGetWindow(newSubview));
    return noErr;
}

OSStatus HIViewRemoveFromSuperview(HIViewRef view) {
    if (!view || !view->superview)
        return paramErr;
    WindowRef oldWindow = HIViewGetWindow(view);
    Detach(view);
    // Without a superview this hides the widget and takes it out of the parent widget.
    view->UpdateWidget();
    SendOwningWindowChanged(view, oldWindow, nullptr);
    return noErr;
}

HIViewRef HIViewGetSuperview(HIViewRef view) { return view ? view->superview : nullptr; }

HIViewRef HIViewGetFirstSubview(HIViewRef view) {
    return view && !view->subviews.empty() ? view->subviews.front() : nullptr;
}

HIViewRef HIViewGetLastSubview(HIViewRef view) {
    return view && !view->subviews.empty() ? view->subviews.back() : nullptr;
}

namespace {
// A step of +1 goes to the view behind, -1 to the one in front. Past either end the answer is
// null: in a list of three, index 2 plus 1 is 3, and index 0 minus 1 is -1.
HIViewRef Sibling(HIViewRef view, int step) {
    if (!view || !view->superview)
        return nullptr;
    auto& siblings = view->superview->subviews;
    auto at = std::find(siblings.begin(), siblings.end(), view) - siblings.begin() + step;
    return at >= 0 && size_t(at) < siblings.size() ? siblings[size_t(at)] : nullptr;
}
}  // namespace

HIViewRef HIViewGetNextView(HIViewRef view) { return Sibling(view, +1); }
HIViewRef HIViewGetPreviousView(HIViewRef view) { return Sibling(view, -1); }

WindowRef HIViewGetWindow(HIViewRef view) {
    if (!view)
        return nullptr;
    OpaqueControlRef* top = TopOf(view);
    // A tree that is not in a window ends at an ordinary view, and the answer is null.
    return top->isRoot ? top->window : nullptr;
}

WindowRef GetControlOwner(ControlRef control) { return HIViewGetWindow(control); }

void DisposeControl(ControlRef control) {
    // The root belongs to the window and is not disposed of from here.
    if (!control || control->isRoot)
        return;
    if (control->superview)
        HIViewRemoveFromSuperview(control);
    // Removal came first and handed back the tree's reference, so the view was alive for its
    // window-changed event. If someone else holds it too, it lives on outside the window.
    control->release();
}

// ---------------------------------------------------------------------------
// Hit tests and coordinates

OSStatus HIViewGetSubviewHit(HIViewRef view, const HIPoint* point, Boolean deep, HIViewRef* outView) {
    if (!view || !point || !outView)
        return paramErr;
    *outView = nullptr;
    HIPoint local = *point;
    for (OpaqueControlRef* parent = view; parent;) {
        OpaqueControlRef* hit = nullptr;
        // The list runs front to back, so the first match is the frontmost. Views behind it are
        // not tried, even if the match has no subview at the point.
        for (OpaqueControlRef* sub : parent->subviews)
            if (sub->visible && CGRectContainsPoint(sub->frame, local)) {
                hit = sub;
                break;
            }
        if (!hit)
            break;
        *outView = hit;
        // Moves the point into the hit view's coordinates for the next level. From the root, 15,
        // 60 becomes 15, 38 in a content view at 0, 22, then 5, 8 in a view at 10, 30.
        local = {local.x - hit->frame.origin.x, local.y - hit->frame.origin.y};
        parent = deep ? hit : nullptr;
    }
    return noErr;
}

OSStatus HIViewGetPartHit(HIViewRef view, const HIPoint* point, HIViewPartCode* outPart) {
    if (!view || !point || !outPart)
        return paramErr;
    *outPart = kControlNoPart;
    StEventRef test(kEventClassControl, kEventControlHitTest);
    SetEventParameter(test, kEventParamDirectObject, typeControlRef, sizeof view, &view);
    SetEventParameterValue(test, kEventParamMouseLocation, typeHIPoint, *point);
    // A view that does not answer with noErr leaves kControlNoPart, and the call still succeeds.
    if (SendEventToEventTargetWithOptions(test, &view->target, kEventTargetDontPropagate) == noErr)
        GetEventParameterValue(test, kEventParamControlPart, typeControlPartCode, outPart);
    return noErr;
}

OSStatus HIViewConvertPoint(HIPoint* ioPoint, HIViewRef sourceView, HIViewRef destinationView) {
    if (!ioPoint || (!sourceView && !destinationView))
        return paramErr;
    // A null view stands for the top of the other's tree, which is why at least one must be given.
    OpaqueControlRef* source = sourceView ? sourceView : TopOf(destinationView);
    OpaqueControlRef* destination = destinationView ? destinationView : TopOf(sourceView);
    if (TopOf(source) != TopOf(destination))
        return paramErr;
    const HIPoint from = source->OriginInRoot();
    const HIPoint to = destination->OriginInRoot();
    // Goes by way of the root. The point 15, 38 in a view whose origin there is 0, 22 becomes 5, 8
    // in one at 10, 52.
    ioPoint->x += from.x - to.x;
    ioPoint->y += from.y - to.y;
    return noErr;
}

OSStatus HIViewConvertRect(HIRect* ioRect, HIViewRef sourceView, HIViewRef destinationView) {
    if (!ioRect)
        return paramErr;
    // Views differ only by an offset, so the size needs no conversion.
    return HIViewConvertPoint(&ioRect->origin, sourceView, destinationView);
}

HIPoint* HIGetMousePosition(HICoordinateSpace space, void* object, HIPoint* outPoint) {
    if (!outPoint)
        return nullptr;
    HIPoint global;
    // The location of the last input event is preferred; the cursor's present place serves when
    // there is none.
    if (!LastInputMouseLocation(&global)) {
        const QPoint cursor = QCursor::pos();
        global = {CGFloat(cursor.x()), CGFloat(cursor.y())};
    }
    *outPoint = global;
    // Measured from the window's structure, not its content. If the window cannot be found, the
    // global position stays in outPoint, and the same goes for a view outside a window.
    if (space == kHICoordSpaceWindow) {
        if (MacWindow* w = MacWindowOf(static_cast<WindowRef>(object))) {
            const QRect structure = w->Structure();
            *outPoint = {global.x - structure.left(), global.y - structure.top()};
        }
    } else if (space == kHICoordSpaceView && object) {
        auto* view = static_cast<HIViewRef>(object);
        if (MacWindow* w = static_cast<MacWindow*>(HIViewGetWindow(view))) {
            const QRect structure = w->Structure();
            const HIPoint origin = view->OriginInRoot();
            *outPoint = {global.x - structure.left() - origin.x, global.y - structure.top() - origin.y};
        }
    }
    return outPoint;
}

// ---------------------------------------------------------------------------
// Geometry

OSStatus HIViewSetFrame(HIViewRef view, const HIRect* frame) {
    if (!view || !frame)
        return paramErr;
    const HIRect old = view->frame;
    // Turns negative sizes around: 50, 0 with size -20 by 10 becomes 30, 0 with size 20 by 10.
    const HIRect now = CGRectStandardize(*frame);
    if (CGRectEqualToRect(old, now))
        return noErr;
    view->frame = now;
    // The widget follows before the event, so handlers find both frame and widget in the new
    // place.
    view->UpdateWidget();
    UInt32 attributes = 0;
    if (!CGSizeEqualToSize(old.size, now.size))
        attributes |= kControlBoundsChangeSizeChanged;
    if (!CGPointEqualToPoint(old.origin, now.origin))
        attributes |= kControlBoundsChangePositionChanged;
    // A move together with a resize sets both bits, 4 and 8, giving 12.
    SendControlEvent(view, kEventControlBoundsChanged, [&](EventRef e) {
        SetEventParameterValue(e, kEventParamAttributes, typeUInt32, attributes);
        SetEventParameterValue(e, kEventParamControlOriginalBounds, typeHIRect, old);
        SetEventParameterValue(e, kEventParamControlCurrentBounds, typeHIRect, now);
    });
    return noErr;
}

OSStatus HIViewGetFrame(HIViewRef view, HIRect* outFrame) {
    if (!view || !outFrame)
        return paramErr;
    *outFrame = view->frame;
    return noErr;
}

OSStatus HIViewGetBounds(HIViewRef view, HIRect* outBounds) {
    if (!view || !outBounds)
        return paramErr;
    *outBounds = CGRectMake(0, 0, view->frame.size.width, view->frame.size.height);
    return noErr;
}

// Replaces an observer still waiting; an empty function removes it. It is called after the next
// paint of a view that draws.
void HIViewSetFirstPaintObserver(std::function<void()> observer) { FirstPaintObserver() = std::move(observer); }

namespace {

class WidgetOverHost : public QObject {
public:
    WidgetOverHost(QWidget* host, QWidget* widget, std::function<void(QWidget*)> fitted)
        : QObject(widget), fWidget(widget), fFitted(std::move(fitted)) {
        host->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) {
            auto* host = static_cast<QWidget*>(watched);
            // By the time of the resize event the host already has its new size. The rectangle
            // starts at 0, 0, so it fits a widget that is a direct child of the host.
            fWidget->setGeometry(host->rect());
            if (fFitted)
                fFitted(host);
        }
        // The event goes on to the host, which still handles its own resize.
        return false;
    }

private:
    QWidget* fWidget;
    std::function<void(QWidget*)> fFitted;
};

}  // namespace

void KeepWidgetOverHost(QWidget* host, QWidget* widget, std::function<void(QWidget* host)> fitted) {
    // Not kept in a variable because the widget owns it. The widget is first fitted at the host's
    // next resize, not by this call.
    if (host && widget)
        new WidgetOverHost(host, widget, std::move(fitted));
}
