/*
 * Decides what a broadcast message means for a navigation bar item: attach a view, detach, redraw
 * or nothing. NavigationBarTrackingStepFor only works out the step and changes nothing itself.
 * What object and param point at depends on the message, so the message is compared before either
 * is cast.
 */
#include "editingwindow/NavigationBarTracking.h"

#include "documents/CTextDocument.h"
#include "documents/DocumentTextView.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/CBroadcaster.h"
#include "textview/CTextView.h"
#include "windows/CStatusBarItem.h"
#include "windows/CWindow.h"
#include "windows/MStatusBarItemManager.h"

namespace {

// A null string equals nothing, not even another null, so a null message leads to no step.
bool Same(CFStringRef a, CFStringRef b) { return a && b && CFStringCompare(a, b, 0) == kCFCompareEqualTo; }

CTextView* ActiveViewOf(CDocument* document) {
    auto* text = dynamic_cast<CTextDocument*>(document);
    return text ? dynamic_cast<CTextView*>(text->GetActiveView()) : nullptr;
}

CTextView* SelectedView(TObject* object, CDocument* document, bool viewFromWindow) {
    if (!document)
        return nullptr;
    // If object is not a window, the document's active view is used after all.
    if (viewFromWindow)
        if (auto* window = dynamic_cast<CWindow*>(object))
            return dynamic_cast<CTextView*>(window->GetTextViewForDocument(document));
    return ActiveViewOf(document);
}

}  // namespace

NavigationBarTrackingStep NavigationBarTrackingStepFor(CFStringRef message, TObject* object, void* param,
                                                       CTextView* attached, bool viewFromWindow) {
    using Step = NavigationBarTrackingStep;
    // Tested before the check for an attached view, because an item without one must still be able
    // to attach. A null document gives an attach step with a null view.
    if (Same(message, kMsgTolvarEditingWindowDidSelectDocument))
        return Step{Step::attach, SelectedView(object, static_cast<CDocument*>(param), viewFromWindow)};
    if (!attached)
        return Step{};
    CDocument* attachedDocument = attached->GetDocument();
    if (Same(message, kMsgTolvarEditingWindowWillRemoveDocument))
        return param && static_cast<CDocument*>(param) == attachedDocument ? Step{Step::detach} : Step{};
    if (Same(message, kMsgDocumentClosing))
        return attachedDocument && dynamic_cast<CDocument*>(object) == attachedDocument &&
                       ActiveViewOf(attachedDocument) == attached
                   ? Step{Step::detach}
                   : Step{};
    if (Same(message, kMsgTextViewGoingAway))
        return param == attached ? Step{Step::detach} : Step{};
    // Only addresses are compared, as the broadcaster is dead. The cast matters: a base class part
    // may lie at another address than the view itself.
    if (Same(message, kMsgBroadcasterDied))
        return param && *static_cast<CBroadcaster* const*>(param) == static_cast<CBroadcaster*>(attached)
                   ? Step{Step::detach}
                   : Step{};
    if (Same(message, kMsgDocContentChanged) || Same(message, kMsgDocStateChanged) ||
        Same(message, kMsgDocumentSaved) || Same(message, kMsgDocumentReverted))
        return Step{Step::redraw};
    return Step{};
}

void ListenToViewAndDocument(CListener* listener, CTextView* view, bool on) {
    if (!view)
        return;
    // The document is looked up at each call, so stopping must happen while the view still has the
    // document it had at the start; otherwise the listener stays on the old one.
    CTextDocument* document = view->GetDocument();
    if (on) {
        view->AddListener(listener);
        if (document)
            document->AddListener(listener);
    } else {
        view->RemoveListener(listener);
        if (document)
            document->RemoveListener(listener);
    }
}

void RedrawNavigationBarItem(CStatusBarItem* item) { item->GetManager()->RedrawItem(item); }
