/*
 * Turns the platform's begin and end calls for single displays into one notice before a change and
 * one after it. Both listener classes count begins up and ends down, and notify when the count
 * leaves zero and when it returns there. The first class guards its callbacks with a locked set of
 * live listeners, so a pointer is checked before it is used. The second keeps a snapshot of the
 * display arrangement, which it refreshes between the last end call and the closing notice.
 */
#include "controls/XQDisplayListener.h"

#include "foundation/NSString-ZendrelCoreGraphicsUtils.h"
#include "foundation/Exception.h"
#include "foundation/ObjectRef.h"
#include "foundation/SynchronizedRegion.h"

#include "CoreFoundation/NSLog.h"

#include <new>
#include <set>

// ---------------------------------------------------------------------------
// XQDisplayListener

namespace {

// The listeners in use; every use runs in a synchronized region on the set.
std::set<const XQDisplayListener*>& KnownListeners() {
    // Never deleted, so the set stays usable during static destruction. Its address also
    // identifies the synchronized region.
    static auto* const listeners = new std::set<const XQDisplayListener*>;
    return *listeners;
}

}  // namespace

XQDisplayListener* XQDisplayListener::createDisplayListener(XQDisplayChangeListener* delegate) {
    auto* listener = new XQDisplayListener(delegate);
    CGError err = CGDisplayRegisterReconfigurationCallback(reconfigurationCallback, listener);
    if (err != kCGErrorSuccess) {
        NSLog(NSSTR("createDisplayListener: CGDisplayRegisterReconfigurationCallback() returned error %ld"),
              static_cast<long>(err));
        return listener;
    }
    // Insertion follows successful registration; a callback arriving between the two finds the
    // listener unknown and is ignored.
    StSynchronizedRegion region(&KnownListeners());
    KnownListeners().insert(listener);
    return listener;
}

void XQDisplayListener::retireDisplayListener(XQDisplayListener* listener) {
    if (!listener) {
        NSLog(NSSTR("retireDisplayListener: someone passed a nil listener instance"));
        return;
    }
    {
        // The region covers both the removal of the callback and the erase, so a callback that
        // waits for it finds the listener gone from the set.
        StSynchronizedRegion region(&KnownListeners());
        if (!KnownListeners().count(listener))
            NSLog(NSSTR("*** retireDisplayListener: the listener %@ was not in our set of known listeners."), listener);
        CGError err = CGDisplayRemoveReconfigurationCallback(reconfigurationCallback, listener);
        if (err != kCGErrorSuccess)
            NSLog(NSSTR("*** retireDisplayListener: CGDisplayRemoveReconfigurationCallback() returned error %ld"),
                  static_cast<long>(err));
        KnownListeners().erase(listener);
    }
    // Releasing comes after the erase, because the callback may use a listener for as long as the
    // set contains it. A listener whose registration had failed is released here too, after the
    // log messages.
    listener->release();
}

void XQDisplayListener::reconfigurationCallback(CGDirectDisplayID display, CGDisplayChangeSummaryFlags flags,
                                                void* userInfo) {
    // The cast alone does not touch the object; nothing may be read through this pointer until the
    // set has confirmed it.
    auto* listener = static_cast<XQDisplayListener*>(userInfo);
    StSynchronizedRegion region(&KnownListeners());
    if (!KnownListeners().count(listener)) {
        // Compared by address only: the listener may be gone.
        NSLog(NSSTR("*** Ignoring display configuration callback for unknown listener: %p"), userInfo);
        return;
    }
    if (flags & kCGDisplayBeginConfigurationFlag)
        listener->didStartConfigChangeForDisplay(display, flags);
    else
        listener->didEndConfigChangeForDisplay(display, flags);
}

void XQDisplayListener::didStartConfigChangeForDisplay(CGDirectDisplayID, CGDisplayChangeSummaryFlags) {
    // For two displays the calls begin, begin, end, end take the count through 1, 2, 1, 0, and the
    // delegate hears the first and the last. The count is raised even without a delegate.
    if (_changeCount++ == 0 && _delegate)
        _delegate->displaysWillChangeConfiguration();
}

void XQDisplayListener::didEndConfigChangeForDisplay(CGDirectDisplayID, CGDisplayChangeSummaryFlags) {
    if (_changeCount == 0)
        return;  // the end of a change that began before the listener existed
    // The count is already 0 when the delegate is called, so changeCount() reports no change in
    // progress from there.
    if (_changeCount-- == 1 && _delegate)
        _delegate->displaysDidChangeConfiguration();
}

// ---------------------------------------------------------------------------
// CGDisplayConfigurationListener

CGDisplayConfigurationListener::CGDisplayConfigurationListener() {
    // Taken before registering, so that the first notice already has an arrangement to pass on.
    SnapshotDisplays();
    CGDisplayRegisterReconfigurationCallback(ReconfigurationCallback, this);
}

CGDisplayConfigurationListener::~CGDisplayConfigurationListener() {
    CGDisplayRemoveReconfigurationCallback(ReconfigurationCallback, this);
}

void CGDisplayConfigurationListener::SnapshotDisplays() {
    uint32_t count = 0;
    // With a null list this call just asks for the number of active displays, to size the buffer.
    if (CGGetActiveDisplayList(UINT32_MAX, nullptr, &count) != kCGErrorSuccess)
        return;
    std::vector<CGDirectDisplayID> list;
    try {
        list.resize(count);
    } catch (const std::bad_alloc&) {
        return;
    }
    if (CGGetActiveDisplayList(count, list.data(), &count) != kCGErrorSuccess)
        return;
    // The second call sets count to the number it filled in. If 3 displays were announced and 2
    // remain, the list is cut to 2.
    list.resize(count);
    CFStringRef text = CFStringCreateWithDisplayList(kCFAllocatorDefault, count, list.data());
    if (!text)
        return;
    // The members are replaced together, after every step that can return early, so the list,
    // count and text describe the same arrangement.
    displays = std::move(list);
    displayCount = count;
    displayListString = Adopt(const_cast<NSString*>(text));
}

void CGDisplayConfigurationListener::ReconfigurationCallback(CGDirectDisplayID, CGDisplayChangeSummaryFlags flags,
                                                             void* object) {
    if (!object)
        return;
    auto* listener = static_cast<CGDisplayConfigurationListener*>(object);
    // An Exception thrown by a client is logged here and does not unwind into the platform code
    // that made the call.
    try {
        listener->HandleReconfiguration(flags);
    } catch (const Exception& e) {
        NSLog(NSSTR("A client of CGDisplayConfigurationListener threw an exception."));
        e.Log(true);
    }
}

void CGDisplayConfigurationListener::HandleReconfiguration(CGDisplayChangeSummaryFlags flags) {
    if (flags & kCGDisplayBeginConfigurationFlag) {
        // The count changes before the client is called, so an exception from the client leaves
        // the nesting correct for the following calls.
        if (nesting++ == 0) {
            desktopShapeChanged = false;
            DisplayWillReconfigure(displayCount, displays.data(), displayListString);
        }
        return;
    }
    if (nesting == 0)
        return;  // the end of a change that began before the listener existed
    // One end call with this flag is enough: the result is held until the last end call, even if
    // later displays do not carry the flag.
    if (flags & kCGDisplayDesktopShapeChangedFlag)
        desktopShapeChanged = true;
    if (nesting-- == 1) {
        // If the snapshot fails, the notice below passes the previous arrangement.
        SnapshotDisplays();
        // Copied and cleared before the notice, so the member is already reset if the client
        // throws.
        bool shapeChanged = desktopShapeChanged;
        desktopShapeChanged = false;
        DisplayDidReconfigure(shapeChanged, displayCount, displays.data(), displayListString);
    }
}
