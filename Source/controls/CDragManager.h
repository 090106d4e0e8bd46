#pragma once
// Drag and drop between the views of a window.
//
// CDragger: a mix-in for anything that starts drags (a drag source) or takes
// drops (a drop target) inside a window. It registers with its window's drag
// manager when it is made and unregisters when it goes.
//
// CDragManager: the tracker of one window (every view manager is one). It
// keeps the registered draggers in construction order, picks the drop target
// under the mouse (the first dragger whose point test and then acceptance test
// pass), tells it of enter, within, leave and drop, shows and hides its drop
// highlight, and runs a 1/60-second timer while a drag is over the window so
// that the target can auto-scroll even when the mouse rests.
//
// A drop that fails is reported after the drag, by the drop-status report
// (DropStatusReport.h); userCanceledErr and dragNotAcceptedErr are never reported. Main thread only.

#include "Graphics/HIShape.h"
#include "HIToolbox/CarbonEventLoop.h"
#include "HIToolbox/Drag.h"
#include "HIToolbox/MacWindows.h"
#include "controls/FloatPoint.h"
#include "foundation/ObjectRef.h"

class CDragManager;

class CDragger {
public:
    explicit CDragger(CDragManager* manager);
    virtual ~CDragger();
    CDragger(const CDragger&) = delete;
    CDragger& operator=(const CDragger&) = delete;

    // Adds the drag items and their flavours to a new drag.
    virtual OSErr AddDragFlavors(DragRef drag) = 0;
    // The bytes of a promised flavour (SetDragItemFlavorData); the default
    // keeps no promises (cantGetFlavorErr).
    virtual OSErr SendDragData(DragRef drag, DragItemRef item, FlavorType flavor);
    // Deletes the dragged content after a drop on the Trash.
    virtual OSErr DeleteDragSource(DragRef drag) = 0;
    // Whether a drag may start at the point (window content coordinates):
    // the default asks CopyDragSourceShape.
    virtual bool ContainsPoint(FloatPoint where);
    // The default does nothing (noErr); the result is ignored.
    virtual OSErr SetDragImage(DragRef drag);
    // The draggable content; the default is none.
    virtual ObjectRef<HIShapeRef> CopyDragSourceShape();
    // A hit test in window content coordinates, for drop targeting and for
    // finding the drag source of a click.
    virtual bool ContainsDropPoint(Point where) = 0;
    virtual bool CanAcceptDrag(DragRef drag) = 0;
    // The area to highlight while this is the drop target.
    virtual ObjectRef<HIShapeRef> CopyDragHiliteShape() = 0;
    virtual void DragEnter(DragRef drag) = 0;
    virtual void DragLeave(DragRef drag) = 0;
    // On every move, and every 1/60 second while the drag is over the window.
    virtual void DragWithin(DragRef drag) = 0;
    virtual OSErr ReceiveDrop(DragRef drag, bool fromDragSource, bool optionKeyAtMouseUp) = 0;
    // At the end of every drag StartDrag ran (drag null when none was made).
    virtual void DragFinished(DragRef drag, OSErr status);

    // Runs a drag from a mouse-down at `where` (window content coordinates).
    // False, with *status 0, when no drag began (outside the source shape, or
    // released before the drag threshold); true when one was run, whatever
    // its outcome, with the last status in *status.
    bool StartDrag(FloatPoint where, EventModifiers modifiers, OSStatus* status);

    CDragManager* GetManager() const { return manager; }
    // The dragger whose StartDrag runs a drag now, or null.
    static CDragger* GetDragSource() { return sDragSource; }

private:
    friend class CDragManager;
    static OSErr SendProc(FlavorType flavor, void* refcon, DragItemRef item, DragRef drag);
    OSStatus RunDrag(const EventRecord& event, DragRef drag);

    CDragManager* const manager;
    CDragger* next = nullptr;

    static CDragger* sDragSource;
};

class CDragManager {
public:
    CDragManager() = default;
    virtual ~CDragManager();
    CDragManager(const CDragManager&) = delete;
    CDragManager& operator=(const CDragManager&) = delete;

    // Draws (show) or erases the drop highlight of the shape.
    virtual void ShowDragHilite(HIShapeRef shape, bool show) = 0;

    void SetWindow(WindowRef theWindow) { window = theWindow; }
    // Clears the window and the current target.
    void DetachWindow();
    WindowRef GetWindow() const { return window; }

    void AddDragger(CDragger* dragger);
    // Nothing when the dragger is not registered.
    void RemoveDragger(CDragger* dragger);
    // Shows or hides the dragger's highlight (when it has a shape).
    void ShowDraggerHilite(CDragger* dragger, bool show);
    // The drag source of a click: the first registered dragger whose
    // ContainsDropPoint holds the point (window content coordinates), or null.
    CDragger* FindDragSourceAt(Point where) const;

    // The platform's drag events over the window. DragEnter always answers
    // true; Drop answers the drop's status (userCanceledErr without a target).
    bool DragEnter(DragRef drag);
    void DragWithin(DragRef drag);
    void DragLeave(DragRef drag);
    OSStatus Drop(DragRef drag);

    CDragger* GetCurrentTarget() const { return currentTarget; }
    DragRef GetCurrentDrag() const { return currentDrag; }
    bool IsAutoScrollTimerInstalled() const { return autoScrollTimer != nullptr; }

private:
    struct DragPosition {
        DragAttributes attributes = 0;
        Point mouse = {0, 0};
        Point pinnedMouse = {0, 0};
    };
    DragPosition ReadDragPosition(DragRef drag) const;
    CDragger* FindDropTarget(Point where, DragRef drag) const;
    void ShowTargetHilite(CDragger* target, DragAttributes attributes);
    void HideDragHilite(DragRef drag);
    void InstallAutoScrollTimer();
    void RemoveAutoScrollTimer();
    static void AutoScrollTimerFired(EventLoopTimerRef timer, void* userData);

    CDragger* first = nullptr;
    CDragger* last = nullptr;
    WindowRef window = nullptr;
    DragRef currentDrag = nullptr;
    CDragger* currentTarget = nullptr;
    EventLoopTimerRef autoScrollTimer = nullptr;
};
