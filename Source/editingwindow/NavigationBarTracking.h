#pragma once
// The rule by which the navigation bar's items follow the window's current
// document: a selected document attaches its view (the document's active
// view, or the window's view for it), a leaving or closing document, a view
// going away and a dead broadcaster detach it, and changes of the document
// redraw. The items ask NavigationBarTrackingStepFor what a message means
// for them and then do it.
//
//   "TolvarEditingWindowDidSelectDocument"  object: the window; parameter:
//                                            the new document (CDocument*) or null
//   "TolvarEditingWindowWillRemoveDocument" parameter: the leaving document
//   "DocumentClosing"                       object: the document
//   "TextViewGoingAway"                     parameter: the view
//   "BroadcasterDied"                       parameter: points at the broadcaster's address
//   "DocContentChanged", "DocStateChanged", "DocumentSaved", "DocumentReverted": redraw

#include "CoreFoundation/CFString.h"

class CTextView;
class TObject;

struct NavigationBarTrackingStep {
    enum Kind { none, attach, detach, redraw } kind = none;
    CTextView* view = nullptr;  // for attach: the view to attach (null: nothing)
};

class CListener;
class CStatusBarItem;

// viewFromWindow: a selected document's view is the window's view for it
// rather than the document's active view.
NavigationBarTrackingStep NavigationBarTrackingStepFor(CFStringRef message, TObject* object, void* param,
                                                       CTextView* attached, bool viewFromWindow);

// Does the step for an item: attach and detach call attach (with the view
// or null), redraw redraws the item. False for a message that is none of
// the rule's (the item then hands it on).
template <class Attach>
bool FollowNavigationBarTracking(const NavigationBarTrackingStep& step, CStatusBarItem* item, Attach attach);

// Starts (on) or stops listening to the view's broadcaster and its document's.
void ListenToViewAndDocument(CListener* listener, CTextView* view, bool on);
// The item asks its bar to redraw it.
void RedrawNavigationBarItem(CStatusBarItem* item);

template <class Attach>
bool FollowNavigationBarTracking(const NavigationBarTrackingStep& step, CStatusBarItem* item, Attach attach) {
    switch (step.kind) {
        case NavigationBarTrackingStep::attach:
        case NavigationBarTrackingStep::detach:
            attach(step.view);
            return true;
        case NavigationBarTrackingStep::redraw:
            RedrawNavigationBarItem(item);
            return true;
        case NavigationBarTrackingStep::none:
            break;
    }
    return false;
}
