/*
 * One flag, _highlight, follows a drag through its stages: entering with an acceptable scheme sets
 * it, leaving or preparing the drop clears it, and drawRect adds the ring while it is set. The
 * drop then reads the URL afresh and writes it to the delegate under _URLPropertyID. The drop and
 * the double click each find their receiver by a dynamic_cast of the same _delegate, so a delegate
 * that supports only one of the two is simply passed over for the other.
 */
#include "windows/XQDroppableFileView.h"

#include "AppKit/NSBezierPath.h"
#include "AppKit/NSGraphicsContext.h"
#include "CoreFoundation/CFDate.h"
#include "HIToolbox/CarbonEventQueue.h"
#include "scripting/MAEApplication.h"

namespace {

constexpr CGFloat kRingWidth = 5;
constexpr CGFloat kRingRadius = 3;

}  // namespace

XQDroppableFileView::XQDroppableFileView(NSRect frame) : NSImageView(frame) { NSViewRegisterForDraggedURLs(this); }

XQDroppableFileView::~XQDroppableFileView() { NSViewUnregisterDraggedTypes(this); }

void XQDroppableFileView::updateTrackingAreas() {
    NSImageView::updateTrackingAreas();
    NSViewRegisterForDraggedURLs(this);
}

void XQDroppableFileView::setHighlight(bool flag) {
    _highlight = flag;
    setNeedsDisplay(true);
}

NSDragOperation XQDroppableFileView::draggingEntered(NSDraggingInfo* info) {
    if (!ApplicationHandlesSchemeOf(info->draggedURL()))
        return NSDragOperationNone;
    setHighlight(true);
    return NSDragOperationCopy;
}

void XQDroppableFileView::draggingExited(NSDraggingInfo*) { setHighlight(false); }

bool XQDroppableFileView::prepareForDragOperation(NSDraggingInfo* info) {
    // Cleared before the URL is looked at, so a refused drop does not leave the ring behind.
    setHighlight(false);
    return info->draggedURL() != nullptr;
}

bool XQDroppableFileView::performDragOperation(NSDraggingInfo* info) {
    NSURL* url = info->draggedURL();
    if (!url)
        return false;
    // A file-reference URL names a file by identity; the delegate gets the path form when there is
    // one, otherwise the URL as dropped. URLs of other schemes pass unchanged.
    if (url->isFileURL())
        if (NSURL* path = url->filePathURL())
            url = path;
    // Without a suitable delegate or a key nothing is stored, yet the drop still counts as taken.
    if (auto* delegate = dynamic_cast<XQDroppableFileViewDelegate*>(_delegate); delegate && _URLPropertyID)
        delegate->setValueForKey(url, _URLPropertyID.Get());
    return true;
}

void XQDroppableFileView::drawRect(NSRect dirtyRect) {
    NSImageView::drawRect(dirtyRect);
    if (!_highlight)
        return;
    NSGraphicsContext::saveGraphicsState();
    NSColor::keyboardFocusIndicatorColor()->set();
    // A stroke is centred on its path, so the inset of half the width keeps it inside the view:
    // with bounds 100 wide the path runs from 2.5 to 97.5 and the ring covers 0 to 5 and 95 to
    // 100.
    NSBezierPath* ring =
        NSBezierPath::bezierPathWithRoundedRect(CGRectInset(bounds(), kRingWidth / 2, kRingWidth / 2), kRingRadius,
                                                kRingRadius);
    ring->setLineWidth(kRingWidth);
    ring->stroke();
    NSGraphicsContext::restoreGraphicsState();
}

// A second press within the double-click interval sends the action; the
// image view's own mouse handling never sees the press.
void XQDroppableFileView::mouseDown(NSEvent*) {
    // _lastClick starts at 0 and this clock counts seconds from 2001, so the very first press is
    // far outside the interval and only sets the time.
    const double now = CFAbsoluteTimeGetCurrent();
    if (now - _lastClick <= PlatformDoubleClickInterval())
        if (auto* target = dynamic_cast<NSActionTarget*>(_delegate); target && action())
            target->performAction(action(), this);
    _lastClick = now;
}
