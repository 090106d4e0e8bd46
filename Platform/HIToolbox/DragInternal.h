#pragma once
// Inside the platform layer: the drag record behind a DragRef.

#include "HIToolbox/Drag.h"

#include <vector>

struct DragFlavorRecord {
    FlavorType type = 0;
    FlavorFlags flags = 0;
    bool promised = false;  // the send proc gives the bytes
    std::vector<UInt8> data;
};

struct DragItemRecord {
    DragItemRef reference = 0;
    std::vector<DragFlavorRecord> flavors;
};

struct OpaqueDragRef {
    explicit OpaqueDragRef(bool fromThisProcess);
    ~OpaqueDragRef();
    OpaqueDragRef(const OpaqueDragRef&) = delete;
    OpaqueDragRef& operator=(const OpaqueDragRef&) = delete;

    DragItemRecord* FindItem(DragItemRef reference);
    // The flavour as receivers see it (sender-only flavours of a drag from
    // another process are not there); *status says why not.
    DragFlavorRecord* FindFlavor(DragItemRef reference, FlavorType type, OSErr* status);
    bool Visible(const DragFlavorRecord& flavor) const;
    // Asks the send proc for a promised flavour's bytes.
    OSErr KeepPromise(DragItemRef reference, DragFlavorRecord* flavor);
    // The flavour with its bytes: a promise is kept first; null with *status
    // when it cannot be had.
    DragFlavorRecord* FindKeptFlavor(DragItemRef reference, FlavorType type, OSErr* status);
    void InvalidatePasteboard();

    const bool native;  // made by NewDrag in this process
    std::vector<DragItemRecord> items;
    DragSendDataUPP sendProc = nullptr;
    void* sendRefcon = nullptr;
    CGImageRef image = nullptr;  // retained
    HIPoint imageOffset = {0, 0};
    PasteboardRef pasteboard = nullptr;  // made on demand, owned

    // Tracking.
    bool tracking = false;  // TrackDrag runs
    bool finished = false;  // dropped or cancelled
    bool disposeWhenDone = false;
    OSErr dropStatus = noErr;
    DragAttributes attributes = 0;
    HIPoint mouse = {0, 0};  // global
    EventModifiers modifiers = 0;
    EventModifiers mouseDownModifiers = 0;
    EventModifiers mouseUpModifiers = 0;
    DragActions dropAction = kDragActionNothing;
    DragActions allowableActions = kDragActionAll;
    WindowRef senderWindow = nullptr;  // not retained: compared only
    WindowRef overWindow = nullptr;    // retained
    HIViewRef controlTarget = nullptr; // retained
    bool controlTargetLikesDrag = false;
};

// The drag when it is alive, else null.
OpaqueDragRef* LiveDrag(DragRef drag);
// The drag leaves the window it is over (its views and tracking handlers hear of it).
void DragLeaveWindow(DragRef drag);
// "CorePasteboardFlavorType 0x%08X" (+1).
CFStringRef CreatePasteboardFlavorName(FlavorType type);

// The toolkit side (DragToolkit.cpp): runs a drag made here with the
// toolkit's drag and drop, and has a window hand the toolkit's drag events
// (of drags from here or elsewhere) to the tracking above.
OSErr RunToolkitDrag(DragRef drag);
void WatchWindowForToolkitDrags(WindowRef window);
