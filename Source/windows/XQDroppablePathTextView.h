#pragma once
// XQDroppablePathTextView: the field editor of a path field, which also
// takes a dropped file. A drag of a URL whose scheme the application handles
// is accepted (copy) and rings the view in the keyboard-focus colour while it
// is over it; at the drop, a file-reference URL becomes its path's URL and
// the callback gets the URL and the field the editor edits for, when the URL
// is a file URL of an existing item; any other drop is refused.
//
// Life: made (+1) with a zero frame for one field; the field is not retained
// (the dialog that owns both lets the editor go first). The view listens for
// drags from its creation until it goes. Main thread only.

#include "AppKit/NSDragging.h"
#include "AppKit/NSText.h"

#include <functional>

class NSTextField;

class XQDroppablePathTextView : public NSText, public NSDraggingDestination {
public:
    using Callback = std::function<void(NSURL* url, NSTextField* client)>;

    // initWithClient:callback: (+1): a plain-text field editor.
    XQDroppablePathTextView(NSTextField* client, Callback callback);
    const char* className() const override { return "XQDroppablePathTextView"; }

    NSTextField* client() const { return _client; }
    bool isHighlighted() const { return _highlight; }

    NSDragOperation draggingEntered(NSDraggingInfo* info) override;
    void draggingExited(NSDraggingInfo* info) override;
    bool prepareForDragOperation(NSDraggingInfo* info) override;
    bool performDragOperation(NSDraggingInfo* info) override;
    void drawRect(NSRect dirtyRect) override;
    // Listens in the window the view is now in.
    void updateTrackingAreas() override;

protected:
    ~XQDroppablePathTextView() override;

private:
    void setHighlight(bool flag);

    bool _highlight = false;
    Callback _callback;
    NSTextField* _client;  // not retained
};
