/*
 * A text view serves as field editor and drop target at once, with _highlight tying the drag
 * methods to the drawing. Entering sets the flag if the scheme is acceptable; leaving, preparing
 * and performing the drop clear it. Acceptance on entry is only provisional: performDragOperation
 * makes the stricter test for a valid file URL and then calls _callback with the URL and _client.
 */
#include "windows/XQDroppablePathTextView.h"

#include "AppKit/NSBezierPath.h"
#include "AppKit/NSGraphicsContext.h"
#include "foundation/NSURL-Extensions.h"
#include "scripting/MAEApplication.h"

namespace {

constexpr CGFloat kRingWidth = 5;

}  // namespace

XQDroppablePathTextView::XQDroppablePathTextView(NSTextField* client, Callback callback)
    : NSText(NSZeroRect), _callback(std::move(callback)), _client(client) {
    // As a field editor the text takes Return and Tab as the end of editing, not as characters to
    // insert.
    setFieldEditor(true);
    NSViewRegisterForDraggedURLs(this);
}

XQDroppablePathTextView::~XQDroppablePathTextView() {
    NSViewUnregisterDraggedTypes(this);
    _client = nullptr;
}

void XQDroppablePathTextView::updateTrackingAreas() {
    NSText::updateTrackingAreas();
    NSViewRegisterForDraggedURLs(this);
}

void XQDroppablePathTextView::setHighlight(bool flag) {
    _highlight = flag;
    setNeedsDisplay(true);
}

NSDragOperation XQDroppablePathTextView::draggingEntered(NSDraggingInfo* info) {
    if (!ApplicationHandlesSchemeOf(info->draggedURL()))
        return NSDragOperationNone;
    setHighlight(true);
    return NSDragOperationCopy;
}

void XQDroppablePathTextView::draggingExited(NSDraggingInfo*) { setHighlight(false); }

bool XQDroppablePathTextView::prepareForDragOperation(NSDraggingInfo* info) {
    setHighlight(false);
    return info->draggedURL() != nullptr;
}

bool XQDroppablePathTextView::performDragOperation(NSDraggingInfo* info) {
    setHighlight(false);
    NSURL* url = info->draggedURL();
    // The conversion comes before the validity test, so the URL that is tested is the very one the
    // callback receives. If there is no path form, the dropped URL is tested as it is.
    if (url && url->isFileURL())
        if (NSURL* path = url->filePathURL())
            url = path;
    if (!url || !NSURLExtensions::isValidFileURL(url, nullptr))
        return false;
    // An empty std::function throws when called, hence the test; without a callback a valid drop
    // is still reported as taken.
    if (_callback)
        _callback(url, _client);
    return true;
}

void XQDroppablePathTextView::drawRect(NSRect dirtyRect) {
    NSText::drawRect(dirtyRect);
    // The text is drawn first and the ring over it, so the ring is not covered by the text's own
    // drawing.
    if (!_highlight)
        return;
    NSGraphicsContext::saveGraphicsState();
    NSColor::keyboardFocusIndicatorColor()->set();
    NSBezierPath* ring = NSBezierPath::bezierPathWithRect(dirtyRect);
    ring->setLineWidth(kRingWidth);
    ring->stroke();
    NSGraphicsContext::restoreGraphicsState();
}
