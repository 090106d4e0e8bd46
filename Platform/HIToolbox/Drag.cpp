/*
 * Implements drags as records of items and flavours, and carries them over windows and views. A
 * sender fills a drag and calls TrackDrag, which hands it to the installed driver or the toolkit;
 * these steer it with the DragDriver calls, ending in a drop or a cancel. Each move or drop sends
 * messages to the window handlers and to the tracking view under the mouse, which read the data
 * back through the flavour calls. Handlers are foreign code that may dispose of the drag, so the
 * set of live drags is consulted again after calls to them.
 */
#include "HIToolbox/Drag.h"

#include "HIToolbox/DragInternal.h"
#include "HIToolbox/CarbonEventQueue.h"
#include "HIToolbox/HIView.h"
#include "HIToolbox/HIViewInternal.h"
#include "HIToolbox/MacWindowInternal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

namespace {

// Private markers kept as properties of windows and views.
constexpr PropertyCreator kDragPropertyCreator = 'QDrg';
// Holds a number from WindowToken, against which the handler entries are checked.
constexpr PropertyTag kHandlerTokenTag = 'htok';   // the window's handler token (UInt64)
constexpr PropertyTag kAutoTrackingTag = 'auto';   // automatic control drag tracking (Boolean)
constexpr PropertyTag kViewTrackingTag = 'trak';   // the view tracks drags (Boolean)

// Every drag record enters this set when constructed and leaves it when destroyed. Membership is
// tested by address alone, so a reference can be looked up without reading the memory behind it.
std::set<OpaqueDragRef*>& LiveDrags() {
    static std::set<OpaqueDragRef*> drags;
    return drags;
}

DragTrackingDriver& Driver() {
    static DragTrackingDriver driver;
    return driver;
}

// Cuts the fraction off and limits the value to 16 bits: 40000.7 becomes 32767 and -3.9 becomes
// -3. Infinity and NaN give 0, since converting them to an integer is undefined.
SInt16 ClampToQD(CGFloat value) {
    if (!std::isfinite(value))
        return 0;
    const CGFloat truncated = std::trunc(value);
    return static_cast<SInt16>(std::clamp<CGFloat>(truncated, INT16_MIN, INT16_MAX));
}

// ---------------------------------------------------------------------------
// Handlers of windows. A window's handlers are bound to a token stored in the
// window, so that a later window at the same address does not inherit them.

// One installed handler: for a window (checked by its token) or for all (null).
template <class Handler> struct HandlerEntry {
    Handler handler;
    WindowRef window;
    // 0 for an entry that serves all windows.
    UInt64 token;
    void* refcon;
};
using TrackingEntry = HandlerEntry<DragTrackingHandlerUPP>;
using ReceiveEntry = HandlerEntry<DragReceiveHandlerUPP>;

std::vector<TrackingEntry>& TrackingHandlers() {
    static std::vector<TrackingEntry> handlers;
    return handlers;
}
std::vector<ReceiveEntry>& ReceiveHandlers() {
    static std::vector<ReceiveEntry> handlers;
    return handlers;
}

// Reads the window's token and, if asked, makes one when there is none. 0 stands for no token, as
// the counter hands out its first number as 1. Lookups pass false so that merely checking a window
// does not mark it.
UInt64 WindowToken(WindowRef window, bool make) {
    if (!window)
        return 0;
    UInt64 token = 0;
    ByteCount size = 0;
    if (GetWindowProperty(window, kDragPropertyCreator, kHandlerTokenTag, sizeof token, &size, &token) == noErr &&
        size == sizeof token)
        return token;
    if (!make)
        return 0;
    static UInt64 next = 0;
    token = ++next;
    SetWindowProperty(window, kDragPropertyCreator, kHandlerTokenTag, sizeof token, &token);
    return token;
}

// The entry belongs to the window (a null entry window: to every window).
template <class Entry> bool EntryServes(const Entry& entry, WindowRef window) {
    if (!entry.window)
        return true;
    // The validity test must come before the token is read from the window. If a window with token
    // 1 is gone and another appears at its address, the newcomer has no token or a different one,
    // so the old entry does not serve it.
    return entry.window == window && IsValidWindowPtr(window) && WindowToken(window, false) == entry.token;
}

// Drops the entries whose window is gone or has been replaced at the same address. Entries for all
// windows stay until they are removed by name.
template <class Entry> void PruneDeadEntries(std::vector<Entry>& entries) {
    std::erase_if(entries, [](const Entry& entry) {
        return entry.window && (!IsValidWindowPtr(entry.window) || WindowToken(entry.window, false) != entry.token);
    });
}

// A property that was never set reads as false.
bool WindowFlag(WindowRef window, PropertyTag tag) {
    Boolean flag = false;
    ByteCount size = 0;
    return GetWindowProperty(window, kDragPropertyCreator, tag, sizeof flag, &size, &flag) == noErr && flag;
}

bool ViewTracksDrags(HIViewRef view) {
    Boolean flag = false;
    ByteCount size = 0;
    return GetControlProperty(view, kDragPropertyCreator, kViewTrackingTag, sizeof flag, &size, &flag) == noErr &&
           flag;
}

}  // namespace

// ---------------------------------------------------------------------------
// The drag record

OpaqueDragRef::OpaqueDragRef(bool fromThisProcess) : native(fromThisProcess) { LiveDrags().insert(this); }

// The drag holds one reference to each of these objects, taken when the field was set. Leaving the
// live set first makes LiveDrag refuse this address from here on.
OpaqueDragRef::~OpaqueDragRef() {
    LiveDrags().erase(this);
    if (image)
        CGImageRelease(image);
    if (pasteboard)
        CFRelease(pasteboard);
    if (overWindow)
        ReleaseWindow(overWindow);
    if (controlTarget)
        CFRelease(reinterpret_cast<CFTypeRef>(controlTarget));
}

DragItemRecord* OpaqueDragRef::FindItem(DragItemRef reference) {
    for (DragItemRecord& item : items)
        if (item.reference == reference)
            return &item;
    return nullptr;
}

// Sets the status on every path: badDragItemErr for an unknown item, badDragFlavorErr for a
// flavour that is absent or hidden. Sender-only flavours are hidden when the drag came from
// outside this process. The pointer goes stale when a flavour or item is added.
DragFlavorRecord* OpaqueDragRef::FindFlavor(DragItemRef reference, FlavorType type, OSErr* status) {
    DragItemRecord* item = FindItem(reference);
    if (!item) {
        *status = badDragItemErr;
        return nullptr;
    }
    for (DragFlavorRecord& flavor : item->flavors)
        if (flavor.type == type && (native || !(flavor.flags & flavorSenderOnly))) {
            *status = noErr;
            return &flavor;
        }
    *status = badDragFlavorErr;
    return nullptr;
}

// Has the sender supply the bytes of a promised flavour. The send proc is expected to call
// SetDragItemFlavorData, which clears the promise; if it answers noErr without doing so, the
// result is still cantGetFlavorErr. A flavour that already has its bytes returns at once, so a
// kept promise is not asked for twice.
OSErr OpaqueDragRef::KeepPromise(DragItemRef reference, DragFlavorRecord* flavor) {
    if (!flavor->promised)
        return noErr;
    if (!sendProc)
        return cantGetFlavorErr;
    // Copied before the call, because the send proc may add flavours and so move the record that
    // the pointer names.
    const FlavorType type = flavor->type;
    const OSErr status = sendProc(type, sendRefcon, reference, this);
    // The send proc may have added flavours: look the record up again.
    OSErr found = noErr;
    DragFlavorRecord* kept = FindFlavor(reference, type, &found);
    if (status != noErr)
        return status;
    if (!kept || kept->promised)
        return cantGetFlavorErr;
    return noErr;
}

DragFlavorRecord* OpaqueDragRef::FindKeptFlavor(DragItemRef reference, FlavorType type, OSErr* status) {
    DragFlavorRecord* flavor = FindFlavor(reference, type, status);
    if (!flavor)
        return nullptr;
    if (OSErr kept = KeepPromise(reference, flavor); kept != noErr) {
        *status = kept;
        return nullptr;
    }
    // Looked up afresh, since keeping the promise may have moved the records.
    return FindFlavor(reference, type, status);
}

// The gate of the public calls: gives the drag back while it is alive and null otherwise, null
// input included.
OpaqueDragRef* LiveDrag(DragRef drag) { return drag && LiveDrags().count(drag) ? drag : nullptr; }

// ---------------------------------------------------------------------------
// Making a drag

OSErr NewDrag(DragRef* outDrag) {
    if (!outDrag)
        return paramErr;
    *outDrag = new OpaqueDragRef(true);
    return noErr;
}

OSErr DisposeDrag(DragRef drag) {
    if (!LiveDrag(drag))
        return badDragRefErr;
    // TrackDrag still uses the record after the driver returns, so a handler that disposes of the
    // drag only leaves a mark here.
    if (drag->tracking)  // in the middle of TrackDrag: it goes when that returns
        drag->disposeWhenDone = true;
    else
        delete drag;
    return noErr;
}

// Null data makes a promise, to be kept later through the send proc; the size is then not used. An
// unknown item reference creates the item. A type may occur once in an item, and a second one
// answers duplicateFlavorErr.
OSErr AddDragItemFlavor(DragRef drag, DragItemRef item, FlavorType type, const void* data, Size size,
                        FlavorFlags flags) {
    if (!LiveDrag(drag))
        return badDragRefErr;
    if (size < 0)
        return paramErr;
    DragItemRecord* record = drag->FindItem(item);
    if (!record) {
        // A new item has no flavours, so the duplicate check below cannot fail for it and leave an
        // empty item behind.
        drag->items.push_back(DragItemRecord{item, {}});
        record = &drag->items.back();
    }
    for (const DragFlavorRecord& flavor : record->flavors)
        if (flavor.type == type)
            return duplicateFlavorErr;
    DragFlavorRecord flavor;
    flavor.type = type;
    // Whether a flavour is promised lives in its own field, which changes when the data arrives.
    // The caller's bit is dropped here, and GetFlavorFlags puts it back from the field.
    flavor.flags = flags & ~FlavorFlags(flavorDataPromised);
    flavor.promised = data == nullptr;
    if (data)
        flavor.data.assign(static_cast<const UInt8*>(data), static_cast<const UInt8*>(data) + size);
    record->flavors.push_back(std::move(flavor));
    drag->InvalidatePasteboard();
    return noErr;
}

// Writes bytes at an offset into an existing flavour and marks its promise as kept. Null data with
// size 0 is allowed and keeps a promise with no bytes.
OSErr SetDragItemFlavorData(DragRef drag, DragItemRef item, FlavorType type, const void* data, Size size,
                            UInt32 dataOffset) {
    if (!LiveDrag(drag))
        return badDragRefErr;
    if (size < 0 || (!data && size > 0))
        return paramErr;
    OSErr status = noErr;
    DragFlavorRecord* flavor = drag->FindFlavor(item, type, &status);
    if (!flavor)
        return status;
    // The data grows to fit but never shrinks: with 4 bytes present, writing 5 at offset 2 gives
    // an end of 7, so the buffer is resized to 7. A gap before the offset is filled with zeros.
    const size_t end = size_t(dataOffset) + size_t(size);
    if (flavor->data.size() < end)
        flavor->data.resize(end);
    if (size > 0)
        std::memcpy(flavor->data.data() + dataOffset, data, size_t(size));
    flavor->promised = false;
    drag->InvalidatePasteboard();
    return noErr;
}

OSErr SetDragSendProc(DragRef drag, DragSendDataUPP proc, void* refcon) {
    if (!LiveDrag(drag))
        return badDragRefErr;
    drag->sendProc = proc;
    drag->sendRefcon = refcon;
    return noErr;
}

OSStatus SetDragImageWithCGImage(DragRef drag, CGImageRef image, const HIPoint* imageOffset, DragImageFlags) {
    if (!LiveDrag(drag))
        return badDragRefErr;
    if (!image)
        return paramErr;
    // Retained before the old image is released, so that setting the same image again does not
    // free it.
    CGImageRetain(image);
    if (drag->image)
        CGImageRelease(drag->image);
    drag->image = image;
    drag->imageOffset = imageOffset ? *imageOffset : HIPoint{0, 0};
    return noErr;
}

// The image returned is the drag's own reference; a caller that keeps it longer must retain it.
CGImageRef GetDragImage(DragRef drag, HIPoint* imageOffset) {
    if (!LiveDrag(drag))
        return nullptr;
    if (imageOffset)
        *imageOffset = drag->imageOffset;
    return drag->image;
}

void SetDragTrackingDriver(DragTrackingDriver driver) { Driver() = std::move(driver); }

// Runs the whole drag and returns only when it is over. A foreign drag, one already being tracked
// and one that has finished are refused, so a record can be tracked once. The result is the
// driver's error if it gave one, otherwise the status stored by the drop or cancel.
OSErr TrackDrag(DragRef drag, const EventRecord* theEvent, RgnHandle) {
    if (!LiveDrag(drag))
        return badDragRefErr;
    if (!theEvent)
        return paramErr;
    if (!drag->native || drag->tracking || drag->finished)
        return paramErr;
    drag->tracking = true;
    drag->mouseDownModifiers = theEvent->modifiers;
    drag->modifiers = theEvent->modifiers;
    drag->mouse = {CGFloat(theEvent->where.h), CGFloat(theEvent->where.v)};
    const HIPoint where = drag->mouse;
    // The window under the mouse-down counts as the sender, and UpdateAttributes compares later
    // windows with it.
    WindowRef sender = nullptr;
    HIWindowFindAtLocation(&where, kHICoordSpace72DPIGlobal, nullptr, 0, &sender, nullptr, nullptr);
    drag->senderWindow = sender;

    OSErr status = noErr;
    if (Driver())
        status = Driver()(drag);
    else
        status = RunToolkitDrag(drag);
    // A driver that returned without ending the drag cancelled it.
    if (!drag->finished) {
        // Cancelling also sends the leave messages that the window under the mouse is still owed.
        DragDriverCancel(drag);
        if (status == noErr)
            status = userCanceledErr;
    }
    if (status == noErr)
        status = drag->dropStatus;
    // Cleared before the postponed disposal is carried out. The status was copied out of the
    // record above, so it can still be returned after the delete.
    drag->tracking = false;
    if (drag->disposeWhenDone)
        delete drag;
    return status;
}

// ---------------------------------------------------------------------------
// Reading a drag

OSErr CountDragItems(DragRef drag, UInt16* outNumItems) {
    if (!LiveDrag(drag))
        return badDragRefErr;
    if (!outNumItems)
        return paramErr;
    *outNumItems = static_cast<UInt16>(std::min<size_t>(drag->items.size(), UINT16_MAX));
    return noErr;
}

// The index counts from 1, in the order in which the items were added.
OSErr GetDragItemReferenceNumber(DragRef drag, UInt16 index, DragItemRef* outItem) {
    if (!LiveDrag(drag))
        return badDragRefErr;
    if (!outItem)
        return paramErr;
    if (index < 1 || index > drag->items.size())
        return badDragItemErr;
    *outItem = drag->items[index - 1].reference;
    return noErr;
}

OSErr CountDragItemFlavors(DragRef drag, DragItemRef item, UInt16* outNumFlavors) {
    if (!LiveDrag(drag))
        return badDragRefErr;
    if (!outNumFlavors)
        return paramErr;
    DragItemRecord* record = drag->FindItem(item);
    if (!record)
        return badDragItemErr;
    *outNumFlavors = static_cast<UInt16>(std::count_if(record->flavors.begin(), record->flavors.end(),
                                                       [&](const DragFlavorRecord& f) { return drag->Visible(f); }));
    return noErr;
}

// The index counts from 1 and passes over hidden flavours, to agree with CountDragItemFlavors. In
// a foreign drag whose first flavour is sender-only, index 1 gives the second flavour. Index 0
// matches nothing and answers badDragFlavorErr.
OSErr GetFlavorType(DragRef drag, DragItemRef item, UInt16 index, FlavorType* outType) {
    if (!LiveDrag(drag))
        return badDragRefErr;
    if (!outType)
        return paramErr;
    DragItemRecord* record = drag->FindItem(item);
    if (!record)
        return badDragItemErr;
    UInt16 seen = 0;
    for (const DragFlavorRecord& flavor : record->flavors)
        if (drag->Visible(flavor) && ++seen == index) {
            *outType = flavor.type;
            return noErr;
        }
    return badDragFlavorErr;
}

OSErr GetFlavorFlags(DragRef drag, DragItemRef item, FlavorType type, FlavorFlags* outFlags) {
    if (!LiveDrag(drag))
        return badDragRefErr;
    if (!outFlags)
        return paramErr;
    OSErr status = noErr;
    DragFlavorRecord* flavor = drag->FindFlavor(item, type, &status);
    if (!flavor)
        return status;
    *outFlags = flavor->flags | (flavor->promised ? FlavorFlags(flavorDataPromised) : 0u);
    return noErr;
}

// The size of a promise is known only once it is kept, so asking for it may run the send proc.
OSErr GetFlavorDataSize(DragRef drag, DragItemRef item, FlavorType type, Size* outSize) {
    if (!LiveDrag(drag))
        return badDragRefErr;
    if (!outSize)
        return paramErr;
    OSErr status = noErr;
    DragFlavorRecord* flavor = drag->FindKeptFlavor(item, type, &status);
    if (!flavor)
        return status;
    *outSize = static_cast<Size>(flavor->data.size());
    return noErr;
}

// Copies at most *ioSize bytes from the offset on and stores the number copied in *ioSize. A null
// buffer is accepted only with size 0.
OSErr GetFlavorData(DragRef drag, DragItemRef item, FlavorType type, void* buffer, Size* ioSize, UInt32 dataOffset) {
    if (!LiveDrag(drag))
        return badDragRefErr;
    if (!ioSize || *ioSize < 0 || (!buffer && *ioSize > 0))
        return paramErr;
    OSErr status = noErr;
    DragFlavorRecord* flavor = drag->FindKeptFlavor(item, type, &status);
    if (!flavor)
        return status;
    // With 10 bytes of data, offset 6 and room for 8, 4 bytes are available and copied. An offset
    // at or past the end copies nothing and still answers noErr.
    const size_t available = dataOffset < flavor->data.size() ? flavor->data.size() - dataOffset : 0;
    const size_t count = std::min(available, size_t(*ioSize));
    if (count > 0)
        std::memcpy(buffer, flavor->data.data() + dataOffset, count);
    *ioSize = static_cast<Size>(count);
    return noErr;
}

OSErr GetDragAttributes(DragRef drag, DragAttributes* outFlags) {
    if (!LiveDrag(drag))
        return badDragRefErr;
    if (!outFlags)
        return paramErr;
    *outFlags = drag->attributes;
    return noErr;
}

OSErr GetDragMouse(DragRef drag, Point* outMouse, Point* outGlobalPinnedMouse) {
    if (!LiveDrag(drag))
        return badDragRefErr;
    // A Point holds the vertical coordinate first, hence y before x.
    const Point mouse = {ClampToQD(drag->mouse.y), ClampToQD(drag->mouse.x)};
    if (outMouse)
        *outMouse = mouse;
    if (outGlobalPinnedMouse)
        *outGlobalPinnedMouse = mouse;  // nothing pins the mouse here
    return noErr;
}

OSErr GetDragModifiers(DragRef drag, SInt16* outModifiers, SInt16* outMouseDownModifiers,
                       SInt16* outMouseUpModifiers) {
    if (!LiveDrag(drag))
        return badDragRefErr;
    if (outModifiers)
        *outModifiers = static_cast<SInt16>(drag->modifiers);
    if (outMouseDownModifiers)
        *outMouseDownModifiers = static_cast<SInt16>(drag->mouseDownModifiers);
    if (outMouseUpModifiers)
        *outMouseUpModifiers = static_cast<SInt16>(drag->mouseUpModifiers);
    return noErr;
}

OSStatus GetDragDropAction(DragRef drag, DragActions* outAction) {
    if (!LiveDrag(drag))
        return badDragRefErr;
    if (!outAction)
        return paramErr;
    *outAction = drag->dropAction;
    return noErr;
}

OSStatus SetDragDropAction(DragRef drag, DragActions action) {
    if (!LiveDrag(drag))
        return badDragRefErr;
    drag->dropAction = action;
    return noErr;
}

OSStatus GetDragAllowableActions(DragRef drag, DragActions* outActions) {
    if (!LiveDrag(drag))
        return badDragRefErr;
    if (!outActions)
        return paramErr;
    *outActions = drag->allowableActions;
    return noErr;
}

OSStatus SetDragAllowableActions(DragRef drag, DragActions actions, Boolean) {
    if (!LiveDrag(drag))
        return badDragRefErr;
    drag->allowableActions = actions;
    return noErr;
}

// Called whenever a flavour is added or its data changes, so that the next GetDragPasteboard
// builds a new pasteboard from the current records.
void OpaqueDragRef::InvalidatePasteboard() {
    if (pasteboard) {
        CFRelease(pasteboard);
        pasteboard = nullptr;
    }
}

bool OpaqueDragRef::Visible(const DragFlavorRecord& flavor) const {
    return native || !(flavor.flags & flavorSenderOnly);
}

// Puts the type into the name as eight hexadecimal digits, so 'text' gives
// "CorePasteboardFlavorType 0x74657874". The caller releases the string.
CFStringRef CreatePasteboardFlavorName(FlavorType type) {
    char name[48];
    std::snprintf(name, sizeof name, "CorePasteboardFlavorType 0x%08X", static_cast<unsigned>(type));
    return CFStringCreateWithUTF8(name);
}

// Builds the pasteboard at the first request and hands out the same one until the drag's data
// changes. The drag keeps ownership; the caller gets no reference of its own.
OSStatus GetDragPasteboard(DragRef drag, PasteboardRef* outPasteboard) {
    if (!LiveDrag(drag))
        return badDragRefErr;
    if (!outPasteboard)
        return paramErr;
    if (!drag->pasteboard) {
        PasteboardRef pasteboard = nullptr;
        if (OSStatus made = PasteboardCreate(kPasteboardUniqueName, &pasteboard); made != noErr)
            return made;
        PasteboardClear(pasteboard);
        // Promises are kept now: a pasteboard holds bytes. A promise that is
        // not kept leaves its flavour out.
        const std::vector<DragItemRecord> snapshot = drag->items;
        // Walks a copy, because keeping a promise runs the send proc, which may add to the drag's
        // own lists and invalidate iterators over them.
        for (const DragItemRecord& item : snapshot)
            for (const DragFlavorRecord& listed : item.flavors) {
                if (!drag->Visible(listed))
                    continue;
                OSErr status = noErr;
                DragFlavorRecord* flavor = drag->FindFlavor(item.reference, listed.type, &status);
                if (!flavor || drag->KeepPromise(item.reference, flavor) != noErr)
                    continue;
                // The send proc may have moved the record, so the pointer from before the call is
                // not used again.
                flavor = drag->FindFlavor(item.reference, listed.type, &status);
                CFDataRef data =
                    CFDataCreate(nullptr, flavor->data.data(), static_cast<CFIndex>(flavor->data.size()));
                CFStringRef name = CreatePasteboardFlavorName(flavor->type);
                const PasteboardFlavorFlags flags =
                    (flavor->flags & flavorSenderOnly) ? PasteboardFlavorFlags(kPasteboardFlavorSenderOnly) : 0u;
                PasteboardPutItemFlavor(pasteboard, reinterpret_cast<PasteboardItemID>(item.reference), name, data,
                                        flags);
                CFRelease(name);
                CFRelease(data);
            }
        // Stored only after the loop. Promises kept during the loop invalidate the drag's
        // pasteboard, and while the field is null that does nothing to the one being built.
        drag->pasteboard = pasteboard;
    }
    *outPasteboard = drag->pasteboard;
    return noErr;
}

// ---------------------------------------------------------------------------
// Handlers

namespace {

template <class Handler>
OSErr InstallHandlerEntry(std::vector<HandlerEntry<Handler>>& handlers, Handler handler, WindowRef window,
                          void* refcon) {
    // A null window is valid and means all windows; only a window that is given has to exist.
    if (!handler || (window && !IsValidWindowPtr(window)))
        return paramErr;
    // Must come before the duplicate check, or an entry left by a dead window could make a new
    // window at the same address look served already.
    PruneDeadEntries(handlers);
    const UInt64 token = WindowToken(window, true);
    // The pair of handler and window must be unique. The same handler may be installed both for
    // one window and for all; these are two entries, and both are called.
    for (const auto& entry : handlers)
        if (entry.handler == handler && entry.window == window)
            return duplicateHandlerErr;
    handlers.push_back(HandlerEntry<Handler>{handler, window, token, refcon});
    if (window)
        WatchWindowForToolkitDrags(window);
    return noErr;
}

// Handler and window must match the installation: passing null removes the entry for all windows
// and leaves those for single windows in place.
template <class Handler>
OSErr RemoveHandlerEntry(std::vector<HandlerEntry<Handler>>& handlers, Handler handler, WindowRef window) {
    PruneDeadEntries(handlers);
    const auto removed =
        std::erase_if(handlers, [&](const auto& e) { return e.handler == handler && e.window == window; });
    return removed ? OSErr(noErr) : OSErr(handlerNotFoundErr);
}

}  // namespace

OSErr InstallTrackingHandler(DragTrackingHandlerUPP handler, WindowRef window, void* refcon) {
    return InstallHandlerEntry(TrackingHandlers(), handler, window, refcon);
}

OSErr RemoveTrackingHandler(DragTrackingHandlerUPP handler, WindowRef window) {
    return RemoveHandlerEntry(TrackingHandlers(), handler, window);
}

OSErr InstallReceiveHandler(DragReceiveHandlerUPP handler, WindowRef window, void* refcon) {
    return InstallHandlerEntry(ReceiveHandlers(), handler, window, refcon);
}

OSErr RemoveReceiveHandler(DragReceiveHandlerUPP handler, WindowRef window) {
    return RemoveHandlerEntry(ReceiveHandlers(), handler, window);
}

// Switches on the search for tracking views in this window. Views are still passed over until
// SetControlDragTrackingEnabled marks them as well.
OSStatus SetAutomaticControlDragTrackingEnabledForWindow(WindowRef window, Boolean enabled) {
    if (!IsValidWindowPtr(window))
        return errInvalidWindowRef;
    const Boolean flag = enabled ? 1 : 0;
    const OSStatus status = SetWindowProperty(window, kDragPropertyCreator, kAutoTrackingTag, sizeof flag, &flag);
    if (status == noErr && enabled)
        WatchWindowForToolkitDrags(window);
    return status;
}

OSStatus IsAutomaticControlDragTrackingEnabledForWindow(WindowRef window, Boolean* outEnabled) {
    if (!IsValidWindowPtr(window))
        return errInvalidWindowRef;
    if (!outEnabled)
        return paramErr;
    *outEnabled = WindowFlag(window, kAutoTrackingTag);
    return noErr;
}

OSStatus SetControlDragTrackingEnabled(ControlRef control, Boolean enabled) {
    if (!control)
        return paramErr;
    const Boolean flag = enabled ? 1 : 0;
    return SetControlProperty(control, kDragPropertyCreator, kViewTrackingTag, sizeof flag, &flag);
}

OSStatus IsControlDragTrackingEnabled(ControlRef control, Boolean* outEnabled) {
    if (!control || !outEnabled)
        return paramErr;
    *outEnabled = ViewTracksDrags(control);
    return noErr;
}

// ---------------------------------------------------------------------------
// Tracking over windows

namespace {

// Calls the handlers in the order of their installation. Both conditions are tested again before
// every call, as an earlier handler may have disposed of the drag or closed the window.
void SendTracking(DragRef drag, WindowRef window, DragTrackingMessage message) {
    // Copy first: a handler may install or remove handlers.
    const std::vector<TrackingEntry> handlers = TrackingHandlers();
    for (const TrackingEntry& entry : handlers)
        if (LiveDrag(drag) && EntryServes(entry, window))
            entry.handler(message, window, entry.refcon, drag);
}

// Takes the new reference before dropping the old one, so that a view replaced by itself stays
// alive.
void SetControlTarget(DragRef drag, HIViewRef view) {
    if (view)
        CFRetain(reinterpret_cast<CFTypeRef>(view));
    if (drag->controlTarget)
        CFRelease(reinterpret_cast<CFTypeRef>(drag->controlTarget));
    drag->controlTarget = view;
}

OSStatus SendControlDragEvent(HIViewRef view, UInt32 kind, DragRef drag, bool* outLikesDrag = nullptr) {
    return SendControlEvent(
        view, kind,
        [&](EventRef event) { SetEventParameter(event, kEventParamDragRef, typeDragRef, sizeof drag, &drag); },
        [&](EventRef event, OSStatus) {
            if (!outLikesDrag)
                return;
            // Starts as false, so a view that leaves the parameter unset counts as declining the
            // drag.
            Boolean likes = false;
            GetEventParameter(event, kEventParamControlWouldAcceptDrop, typeBoolean, nullptr, sizeof likes, nullptr,
                              &likes);
            *outLikesDrag = likes;
        });
}

// The deepest view under the mouse that tracks drags, in a window with
// automatic control drag tracking; null when none.
HIViewRef ControlTrackingViewAt(WindowRef window, HIPoint global) {
    MacWindow* w = MacWindowOf(window);
    if (!w || !WindowFlag(window, kAutoTrackingTag))
        return nullptr;
    const QRect structure = w->Structure();
    // Moves the point from screen to window coordinates: with the structure at (100, 50), a mouse
    // at (130, 90) becomes (30, 40).
    const HIPoint rootPoint = {global.x - structure.left(), global.y - structure.top()};
    // Climbs from the deepest view towards the root, so a plain view inside a tracking one hands
    // the drag to its ancestor.
    for (HIViewRef view = DeepestViewAt(w, rootPoint); view; view = HIViewGetSuperview(view))
        if (ViewTracksDrags(view) && HIViewIsVisible(view))
            return view;
    return nullptr;
}

// Only a view that accepted the drag on entry is told that it leaves. The target is cleared in
// either case.
void LeaveControlTarget(DragRef drag) {
    if (drag->controlTarget && drag->controlTargetLikesDrag)
        SendControlDragEvent(drag->controlTarget, kEventControlDragLeave, drag);
    SetControlTarget(drag, nullptr);
    drag->controlTargetLikesDrag = false;
}

// Keeps the target view in step with the mouse. A new view gets an enter event, and its answer
// decides whether it hears more. A view that declined stays the target, so it is not asked again
// until the mouse has been over something else.
void TrackControls(DragRef drag, WindowRef window) {
    HIViewRef view = ControlTrackingViewAt(window, drag->mouse);
    if (view != drag->controlTarget) {
        LeaveControlTarget(drag);
        if (view && LiveDrag(drag)) {
            SetControlTarget(drag, view);
            bool likes = false;
            SendControlDragEvent(view, kEventControlDragEnter, drag, &likes);
            drag->controlTargetLikesDrag = likes;
        }
    } else if (view && drag->controlTargetLikesDrag) {
        SendControlDragEvent(view, kEventControlDragWithin, drag);
    }
}

// Recomputes the attributes from the current window. Only the mark of having left the sender
// window survives from before: once set, it stays even if the mouse returns. Foreign drags never
// gain a flag here, as they have no sender in this process.
void UpdateAttributes(DragRef drag) {
    DragAttributes attributes = drag->attributes & kDragHasLeftSenderWindow;
    if (drag->native && drag->overWindow)
        attributes |= kDragInsideSenderApplication;
    if (drag->native && drag->overWindow && drag->overWindow == drag->senderWindow)
        attributes |= kDragInsideSenderWindow;
    else if (drag->native)
        attributes |= kDragHasLeftSenderWindow;
    drag->attributes = attributes;
}

// Undoes the entry in reverse order: first the view, then the leave-window message, then
// leave-handler. The window stays in the record until the handlers have been called, and its
// reference is released last.
void LeaveWindow(DragRef drag) {
    WindowRef window = drag->overWindow;
    if (!window)
        return;
    LeaveControlTarget(drag);
    if (LiveDrag(drag))
        SendTracking(drag, window, kDragTrackingLeaveWindow);
    if (LiveDrag(drag))
        SendTracking(drag, window, kDragTrackingLeaveHandler);
    // A handler may have moved the drag on in the meantime, in which case that reference is no
    // longer this call's to release.
    if (LiveDrag(drag) && drag->overWindow == window) {
        drag->overWindow = nullptr;
        ReleaseWindow(window);
    }
}

}  // namespace

// Leaves the window without finishing the drag, so a later DragDriverMoveTo may enter it again.
void DragLeaveWindow(DragRef drag) {
    if (LiveDrag(drag))
        LeaveWindow(drag);
}

// One step of the mouse. A change of window first leaves the old one and then enters the new one;
// every step over a window ends with an in-window message and an update of the tracking view. If a
// handler disposes of the drag on the way, the step stops and answers noErr.
OSErr DragDriverMoveTo(DragRef drag, HIPoint globalMouse, EventModifiers modifiers) {
    if (!LiveDrag(drag))
        return badDragRefErr;
    if (drag->finished)
        return paramErr;
    drag->mouse = globalMouse;
    drag->modifiers = modifiers;
    WindowRef window = nullptr;
    HIWindowFindAtLocation(&globalMouse, kHICoordSpace72DPIGlobal, nullptr, 0, &window, nullptr, nullptr);
    if (window != drag->overWindow) {
        LeaveWindow(drag);
        if (!LiveDrag(drag))
            return noErr;
        if (window) {
            RetainWindow(window);
            drag->overWindow = window;
        }
        // Done before the enter messages, so that the handlers already read the attributes for the
        // new window.
        UpdateAttributes(drag);
        if (window) {
            SendTracking(drag, window, kDragTrackingEnterHandler);
            if (LiveDrag(drag))
                SendTracking(drag, window, kDragTrackingEnterWindow);
        }
    }
    // Also needed when the window did not change: a drag whose first step is over no window skips
    // the block above, yet has to be marked as having left its sender.
    UpdateAttributes(drag);
    if (window && LiveDrag(drag)) {
        SendTracking(drag, window, kDragTrackingInWindow);
        if (LiveDrag(drag) && drag->overWindow == window)
            TrackControls(drag, window);
    }
    return noErr;
}

// Offers the drop first to the accepting view and then to the receive handlers, and finishes the
// drag with the outcome. Over no window, or when nobody takes it, the status remains
// dragNotAcceptedErr unless a view or handler gave another error.
OSErr DragDriverDrop(DragRef drag, EventModifiers mouseUpModifiers) {
    if (!LiveDrag(drag))
        return badDragRefErr;
    if (drag->finished)
        return paramErr;
    drag->mouseUpModifiers = mouseUpModifiers;
    drag->modifiers = mouseUpModifiers;
    WindowRef window = drag->overWindow;
    OSErr status = dragNotAcceptedErr;
    if (window) {
        // A second reference for this function, so the window outlasts handlers that close it. It
        // is released separately from the one held by the record.
        RetainWindow(window);
        if (drag->controlTarget && drag->controlTargetLikesDrag) {
            HIViewRef view = drag->controlTarget;
            CFRetain(reinterpret_cast<CFTypeRef>(view));
            status = SendControlDragEvent(view, kEventControlDragReceive, drag);
            // An event nobody handled is a refusal in terms of drags, and the receive handlers
            // then get their turn.
            if (status == eventNotHandledErr)
                status = dragNotAcceptedErr;
            CFRelease(reinterpret_cast<CFTypeRef>(view));
            if (LiveDrag(drag))
                LeaveControlTarget(drag);
        }
        if (LiveDrag(drag))
            SendTracking(drag, window, kDragTrackingLeaveWindow);
        if (status != noErr && LiveDrag(drag)) {
            const std::vector<ReceiveEntry> handlers = ReceiveHandlers();
            // Runs from the newest handler to the oldest and stops at the first that answers
            // noErr. If all refuse, the status of the last one tried remains.
            for (auto it = handlers.rbegin(); it != handlers.rend() && LiveDrag(drag); ++it) {
                if (!EntryServes(*it, window))
                    continue;
                status = it->handler(window, it->refcon, drag);
                if (status == noErr)
                    break;
            }
        }
        if (LiveDrag(drag))
            SendTracking(drag, window, kDragTrackingLeaveHandler);
        if (LiveDrag(drag) && drag->overWindow == window) {
            drag->overWindow = nullptr;
            ReleaseWindow(window);
        }
        ReleaseWindow(window);
    }
    if (!LiveDrag(drag))
        return status;
    drag->finished = true;
    drag->dropStatus = status;
    return status;
}

// Ends the drag as a success without asking any receive handler. The sender learns what happened
// from the drop action, which becomes kDragActionDelete.
OSErr DragDriverDropOnTrash(DragRef drag, EventModifiers mouseUpModifiers) {
    if (!LiveDrag(drag))
        return badDragRefErr;
    if (drag->finished)
        return paramErr;
    LeaveWindow(drag);
    if (!LiveDrag(drag))
        return noErr;
    drag->mouseUpModifiers = mouseUpModifiers;
    drag->dropAction = kDragActionDelete;
    drag->finished = true;
    drag->dropStatus = noErr;
    return noErr;
}

// Drives a drag from the program's own mouse events until the button is released. Each event is
// taken off the queue and becomes one move; a mouse-up also moves first, so that the drop happens
// at the place of release.
OSErr DragDriverFollowMouse(DragRef drag) {
    static const EventTypeSpec kMouseTypes[] = {{kEventClassMouse, kEventMouseDragged},
                                                {kEventClassMouse, kEventMouseMoved},
                                                {kEventClassMouse, kEventMouseUp}};
    constexpr EventTimeout kPollInterval = 0.25;
    while (LiveDrag(drag) && !drag->finished) {
        EventRef event = nullptr;
        const OSStatus status =
            ReceiveNextEvent(GetEventTypeCount(kMouseTypes), kMouseTypes, kPollInterval, true, &event);
        if (status == eventLoopTimedOutErr) {
            // If a quarter of a second passes without an event and no button is down, the mouse-up
            // went elsewhere, and waiting on would never end the drag.
            if (GetCurrentButtonState() == 0)
                return DragDriverCancel(drag);
            continue;
        }
        if (status != noErr || !event)
            return DragDriverCancel(drag);
        // Filled with the last known values, so an event that lacks a parameter repeats the
        // previous position or modifiers.
        HIPoint where = drag->mouse;
        UInt32 modifiers = drag->modifiers;
        GetEventParameter(event, kEventParamMouseLocation, typeHIPoint, nullptr, sizeof where, nullptr, &where);
        GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers, nullptr, &modifiers);
        const bool up = GetEventKind(event) == kEventMouseUp;
        ReleaseEvent(event);
        if (OSErr err = DragDriverMoveTo(drag, where, EventModifiers(modifiers)))
            return err;
        if (up && LiveDrag(drag) && !drag->finished)
            return DragDriverDrop(drag, EventModifiers(modifiers));
    }
    return noErr;
}

// The window and view get their leave messages, but no receive handler is called. TrackDrag passes
// the stored userCanceledErr on to the sender.
OSErr DragDriverCancel(DragRef drag) {
    if (!LiveDrag(drag))
        return badDragRefErr;
    if (drag->finished)
        return paramErr;
    LeaveWindow(drag);
    if (!LiveDrag(drag))
        return noErr;
    drag->finished = true;
    drag->dropStatus = userCanceledErr;
    return noErr;
}

// Makes a drag for data from outside this process, with items numbered 1, 2 and so on. The bytes
// are copied, so the given data may be released afterwards; null data gives an empty flavour. The
// new record belongs to the caller, who ends it with DisposeDrag.
OSErr NewForeignDrag(const std::vector<std::vector<ForeignDragFlavor>>& items, DragRef* outDrag) {
    if (!outDrag)
        return paramErr;
    auto* drag = new OpaqueDragRef(false);
    DragItemRef reference = 1;
    for (const auto& flavors : items) {
        DragItemRecord item{reference++, {}};
        for (const ForeignDragFlavor& given : flavors) {
            // Types are unique within an item; of two flavours with the same type the first is
            // kept.
            if (std::any_of(item.flavors.begin(), item.flavors.end(),
                            [&](const DragFlavorRecord& f) { return f.type == given.type; }))
                continue;
            DragFlavorRecord flavor;
            flavor.type = given.type;
            if (given.data)
                flavor.data.assign(CFDataGetBytePtr(given.data),
                                   CFDataGetBytePtr(given.data) + CFDataGetLength(given.data));
            item.flavors.push_back(std::move(flavor));
        }
        drag->items.push_back(std::move(item));
    }
    *outDrag = drag;
    return noErr;
}
