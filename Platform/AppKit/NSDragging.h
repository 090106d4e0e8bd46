#pragma once
// Cocoa drag destinations over the toolbox's drags (HIToolbox/Drag.h): a
// view registered for dragged URLs hears the drags that move over it in any
// window of the program, whether they come from the toolkit or are driven
// by hand. As the mouse enters the registered view under it, the view gets
// draggingEntered (its answer says whether it would take the drop), as it
// leaves draggingExited; a drop on it runs prepareForDragOperation, then
// performDragOperation when that agreed.
//
// Only URLs are offered here: a drag's URL is the first 'furl' or 'url '
// flavour of its items. A registered view must unregister before it goes
// (its destructor). Main thread only.

#include "AppKit/NSView.h"
#include "CoreFoundation/CFURL.h"
#include "HIToolbox/Drag.h"

using NSDragOperation = NSUInteger;
enum : NSDragOperation {
    NSDragOperationNone = 0,
    NSDragOperationCopy = 1,
    NSDragOperationLink = 2,
    NSDragOperationGeneric = 4,
};

// What a destination is told about the drag (valid during the call).
class NSDraggingInfo : public NSObject {
public:
    NSDraggingInfo(DragRef drag, NSWindow* window, NSPoint location)
        : fDrag(drag), fWindow(window), fLocation(location) {}
    const char* className() const override { return "NSDraggingInfo"; }
    // URLFromPasteboard: the drag's URL (autoreleased), or nil.
    NSURL* draggedURL() const;
    // The mouse in the destination window's content (y down).
    NSPoint draggingLocation() const { return fLocation; }
    NSWindow* draggingDestinationWindow() const { return fWindow; }
    DragRef drag() const { return fDrag; }

private:
    DragRef fDrag;
    NSWindow* fWindow;
    NSPoint fLocation;
};

class NSDraggingDestination {
public:
    virtual NSDragOperation draggingEntered(NSDraggingInfo* info) = 0;
    virtual void draggingExited(NSDraggingInfo*) {}
    virtual bool prepareForDragOperation(NSDraggingInfo*) { return true; }
    virtual bool performDragOperation(NSDraggingInfo* info) = 0;

protected:
    ~NSDraggingDestination() = default;
};

// registerForDraggedTypes: with the URL type, for a view that is an
// NSDraggingDestination (others are ignored); and unregisterDraggedTypes.
// Drags are heard in the windows the view was in when it registered: a view
// registers again when it moves into a window (its updateTrackingAreas).
void NSViewRegisterForDraggedURLs(NSView* view);
void NSViewUnregisterDraggedTypes(NSView* view);
