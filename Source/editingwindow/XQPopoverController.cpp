/*
 * Runs a popover from its showing to the end of its fade. present takes the references and places
 * the panel, close starts the fade, and animationDidEnd undoes what present did. Escape, lost key
 * status and a watched view going away lead there through close by default.
 */
#include "editingwindow/XQPopoverController.h"

#include "foundation/AppIdentity.h"
#include "foundation/BroadcastMessages.h"
#include "textview/CTextView.h"
#include "windows/CWindow.h"

namespace {

constexpr double kFadeSeconds = 0.25;

}  // namespace

NSPoint ContentPointToCocoaScreen(CWindow* window, HIPoint where) {
    QDRect content{};
    if (window && window->GetWindowRef())
        GetWindowBounds(window->GetWindowRef(), kWindowContentRgn, &content);
    return NSPopoverCocoaPointForGlobal(content.left + where.x, content.top + where.y);
}

XQPopoverController::XQPopoverController() : fPanel(Adopt(new NSPopover)) {
    fWatcher.owner = this;
    fPanel->setResignKeyHandler([this] { windowDidResignKey(); });
    fPanel->setCancelHandler([this] { cancel(); });
}

XQPopoverController::~XQPopoverController() {
    // The handlers hold a bare pointer to this object, so they are cleared before it goes.
    fPanel->setResignKeyHandler(nullptr);
    fPanel->setCancelHandler(nullptr);
    watchTextView(nullptr);
}

void XQPopoverController::watchTextView(CTextView* view) {
    if (fWatcher.view)
        fWatcher.view->RemoveListener(&fWatcher);
    fWatcher.view = view;
    if (view)
        view->AddListener(&fWatcher);
}

void XQPopoverController::ViewWatcher::ListenToMessage(CFStringRef message, TObject*, void*) {
    if (message != kMsgTextViewGoingAway)
        return;
    XQPopoverController* controller = owner;
    // The watch ends first, so the subclass hook and the fade run with no listener left on the
    // view.
    controller->watchTextView(nullptr);
    controller->viewWentAway();
    controller->close();
}

void XQPopoverController::present(CWindow* host, HIPoint where) {
    retain();
    fHost = SmartPtr<CWindow>(host);
    positionWindowFor(where);
    fPanel->makeKeyAndOrderFront();
}

void XQPopoverController::positionWindowFor(HIPoint where) {
    const NSPoint anchor = ContentPointToCocoaScreen(fHost.Get(), where);
    const NSPopoverPlacement placement =
        NSPopoverPlacementFor(anchor, fPanel->fittingSize(), NSPopoverScreenFrameFor(anchor));
    fPanel->setCalloutEdge(placement.calloutEdge);
    fPanel->setCalloutOffset(placement.calloutOffset);
    fPanel->setFrame(placement.frame);
}

void XQPopoverController::close() {
    // Keeps a second close from starting another fade, whose end would release the reference from
    // present twice.
    if (!fPanel->isVisible() || fPanel->isFading())
        return;
    fPanel->fadeOut(kFadeSeconds, [this] { animationDidEnd(); });
}

void XQPopoverController::animationDidEnd() {
    // The cleanup still reads fHost, so the host is let go only afterwards. The release is
    // deferred because this runs inside a callback of the panel, which this object owns.
    cleanupAfterPopover();
    fHost = nullptr;
    watchTextView(nullptr);
    autorelease();
}

void XQPopoverController::cleanupAfterPopover() {
    PerformWithScreenUpdatesDisabled([this] {
        fPanel->orderOut();
        WindowRef host = fHost ? fHost->GetWindowRef() : nullptr;
        if (!host)
            return;
        WindowClass windowClass = kDocumentWindowClass;
        if (GetWindowClass(host, &windowClass) != noErr)
            windowClass = kDocumentWindowClass;
        // The host comes forward only if it already leads its class, so another window of that
        // class brought in front meanwhile keeps its place.
        if (GetFrontWindowOfClass(windowClass, true) == host)
            SelectWindow(host);
    });
}
