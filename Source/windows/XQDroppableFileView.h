#pragma once
// XQDroppableFileView: an image view that takes one dropped URL of a scheme
// the application handles and hands it to its delegate under a key (what
// key-value coding's setValue:forKey: does), and sends its action to the
// delegate on a double click. While an acceptable drag is over it the view
// strokes a rounded ring in the keyboard-focus colour.
//
// The delegate is not retained; the view listens for drags from its
// creation until it goes. Main thread only.

#include "AppKit/NSDragging.h"
#include "AppKit/NSImageView.h"
#include "AppKit/NSMenu.h"
#include "foundation/ObjectRef.h"

// What the delegate answers: the value for the key.
class XQDroppableFileViewDelegate {
public:
    virtual void setValueForKey(NSObject* value, NSString* key) = 0;

protected:
    ~XQDroppableFileViewDelegate() = default;
};

class XQDroppableFileView : public NSImageView, public NSDraggingDestination {
public:
    // (+1) registered for dragged URLs.
    explicit XQDroppableFileView(NSRect frame);
    const char* className() const override { return "XQDroppableFileView"; }

    NSString* URLPropertyID() const { return _URLPropertyID.Get(); }
    void setURLPropertyID(NSString* key) { _URLPropertyID = key; }
    NSObject* delegate() const { return _delegate; }
    void setDelegate(NSObject* delegate) { _delegate = delegate; }
    // The action sent to the delegate (an NSActionTarget) on a double click.
    SEL action() const { return cell()->action(); }
    void setAction(SEL action) { cell()->setAction(action); }
    bool isHighlighted() const { return _highlight; }

    NSDragOperation draggingEntered(NSDraggingInfo* info) override;
    void draggingExited(NSDraggingInfo* info) override;
    bool prepareForDragOperation(NSDraggingInfo* info) override;
    bool performDragOperation(NSDraggingInfo* info) override;
    void drawRect(NSRect dirtyRect) override;
    void mouseDown(NSEvent* event) override;
    // Listens in the window the view is now in.
    void updateTrackingAreas() override;

protected:
    ~XQDroppableFileView() override;

private:
    void setHighlight(bool flag);

    bool _highlight = false;
    double _lastClick = 0;
    ObjectRef<NSString*> _URLPropertyID;
    NSObject* _delegate = nullptr;
};
