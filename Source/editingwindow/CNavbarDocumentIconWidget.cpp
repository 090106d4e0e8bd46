/*
 * Draws the current document's icon in the navigation bar and turns a press on it into a drag, an
 * information display or a reveal. Tracking messages lead to SetTextView, which moves the
 * listening from the old view and document to the new ones and recomputes the visibility. Click
 * first offers the press to the drag code; if no drag starts, the base handles it, and
 * PerformAction reads the modifiers that Click stored in fClickModifiers. Drag errors go to one
 * shared deferred reporter.
 */
#include "editingwindow/CNavbarDocumentIconWidget.h"

#include "HIToolbox/Drag.h"
#include "CoreServices/Events.h"
#include "controls/DragUtilities.h"
#include "documents/CTextDocument.h"
#include "editingwindow/NavigationBarTracking.h"
#include "editingwindow/StatusItemActions.h"
#include "editingwindow/StatusItemDrawing.h"
#include "foundation/AppIdentity.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/ErrorAlerts.h"
#include "foundation/Exception.h"
#include "foundation/ObjectRef.h"
#include "textview/CTextView.h"
#include "windows/CView.h"
#include "windows/CWindow.h"
#include "windows/MStatusBarItemManager.h"
#include "windows/MouseTracking.h"

#include <cmath>
#include <memory>
#include <string>

namespace {

// A failed drag is reported after the drag has ended, from the main loop's
// next turn ('DrgE'); a second failure while one waits keeps the first.
class DeferredDragErrorReport : public CTimerTarget {
public:
    // A live fTimer marks a report as pending, so fError is not overwritten until that report has
    // fired.
    void Report(OSStatus error) {
        if (fTimer)
            return;
        fError = error;
        fTimer.reset(CTimer::NewTimer(this, 'DrgE', nullptr, 0, false));
    }
    void TimerFired(CTimer*, UInt32, void*) override {
        // The error is copied and the timer cleared before the alert, so a failure reported while
        // the alert is up can be scheduled instead of being dropped.
        const OSStatus error = fError;
        fTimer.reset();
        ShowErrorAlert(error);
    }

private:
    std::unique_ptr<CTimer> fTimer;
    OSStatus fError = noErr;
};

DeferredDragErrorReport& DragErrorReport() {
    // The static reporter does not belong to a widget, so a pending report still has its target if
    // the widget goes away first.
    static DeferredDragErrorReport report;
    return report;
}

// The document's icon as the drag's image, its middle under the mouse.
void SetDocumentDragImage(DragRef drag, CDocument* document) {
    if (CGImageRef image = CreateIconImage(document->GetIcon())) {
        const HIPoint offset = {-kDocumentImageWidth / 2, -kDocumentImageWidth / 2};
        SetDragImageWithCGImage(drag, image, &offset, 0);
        CGImageRelease(image);
    }
}

// Drags the document's URL; a drop nobody takes, or a cancelled drag, is
// no error.
OSStatus DragDocumentURL(CTextDocument* document) {
    OSErr err = noErr;
    // Without a URL there is nothing to drag, and the function ends before a drag is created.
    auto url = Adopt(document->CopyFileURL(&err));
    if (!url)
        return noErr;
    DragRef drag = nullptr;
    if (OSErr made = NewDrag(&drag))
        return made;
    // From here on, success and failure both reach DisposeDrag; a failure to add the URL skips the
    // tracking only.
    OSStatus status = AddURLFlavorsToDragItem(drag, 1, url);
    if (status == noErr) {
        SetDocumentDragImage(drag, document);
        EventRecord event{};
        status = TrackDrag(drag, &event, nullptr);
    }
    DisposeDrag(drag);
    return status == dragNotAcceptedErr || status == userCanceledErr ? OSStatus(noErr) : status;
}

}  // namespace

CNavbarDocumentIconWidget::CNavbarDocumentIconWidget(OSStatus* status, MStatusBarItemManager* bar)
    : CStatusBarItem(status, bar, 'DSta', nullptr, true, true, 0) {
    if (CView* host = bar ? bar->GetHostView() : nullptr)
        if (CWindow* window = host->GetWindow())
            window->AddListener(this);
    SetStatusItemHelpText(this, CFSTR("NAVBAR_DOCSTATUS"));
    // Attaching null hides the item until a document's view arrives.
    SetTextView(nullptr);
}

void CNavbarDocumentIconWidget::SetTextView(CTextView* view) {
    // The old view must be left while fView still names it; after the assignment the old listening
    // could no longer be undone.
    ListenToViewAndDocument(this, fView, false);
    fView = view;
    SetVisible(fView && GetManager()->GetItemVisibility('DSta'));
    ListenToViewAndDocument(this, fView, true);
    GetManager()->RedrawItem(this);
}

void CNavbarDocumentIconWidget::ListenToMessage(CFStringRef message, TObject* object, void* param) {
    const NavigationBarTrackingStep step = NavigationBarTrackingStepFor(message, object, param, fView, false);
    if (!FollowNavigationBarTracking(step, this, [this](CTextView* view) { SetTextView(view); }))
        CStatusBarItem::ListenToMessage(message, object, param);
}

bool CNavbarDocumentIconWidget::ShowsModified() const {
    CTextDocument* document = fView ? fView->GetDocument() : nullptr;
    return document && document->IsDirty();
}

float CNavbarDocumentIconWidget::GetContentWidth() { return kDocumentImageWidth + 10; }

void CNavbarDocumentIconWidget::Draw(Rect rect, bool pressed, CGContextRef context) {
    if (!(rect.right > rect.left))
        return;
    const bool active = GetManager()->GetActiveState() != 0;
    // Rounding keeps the centred image on whole coordinates when the spare room is odd.
    const float left = std::round((rect.left + rect.right - kDocumentImageWidth) / 2);
    const float top = std::round((rect.top + rect.bottom - kDocumentImageWidth) / 2);
    // A press draws the darkened image at full strength even in an inactive bar. Unsaved changes
    // use the same image, but with the strength that the bar's active state gives.
    if (pressed)
        DrawDocumentImage(left, top, StatusImageState::pressed, 1.0f, nullptr, context);
    else
        DrawDocumentImage(left, top, ShowsModified() ? StatusImageState::pressed : StatusImageState::normal,
                          StatusImageFraction(active), nullptr, context);
}

void CNavbarDocumentIconWidget::Click(Rect rect, FloatPoint where, UInt32 modifiers) {
    // PerformAction receives no modifiers, so they are kept here before the base handles the
    // click.
    fClickModifiers = modifiers;
    CTextDocument* document = fView ? fView->GetDocument() : nullptr;
    // Only a document with a file waits for a drag. Once one starts, the click is used up, whether
    // or not the drag succeeds, and does not reach the base.
    if (document && document->HasFile() && WaitForDragStart(where.v, where.h)) {
        if (OSStatus err = DragDocumentURL(document))
            DragErrorReport().Report(err);
        return;
    }
    CStatusBarItem::Click(rect, where, modifiers);
}

OSStatus CNavbarDocumentIconWidget::PerformAction() {
    const Rect rect = GetManager()->GetItemRect(this);
    if (!(rect.right > rect.left))
        return noErr;
    CTextDocument* document = fView ? fView->GetDocument() : nullptr;
    if (!document) {
        PlayAlertSound();
        return noErr;
    }
    const std::string path = DocumentFilePath(fView);
    // An item from 100 to 120 with its bottom at 16 gives the point (110, 16).
    const HIPoint bottomMiddle = CGPointMake((rect.left + rect.right) / 2, rect.bottom);
    // Revealing needs both a path and an installed handler; if either is lacking, the alert sounds
    // and the information is not shown instead.
    if (fClickModifiers & cmdKey) {
        if (path.empty() || !DocumentFileRevealer())
            PlayAlertSound();
        else
            DocumentFileRevealer()(fView, path.c_str(), bottomMiddle);
        return noErr;
    }
    // The path may be empty here, as for a document not yet saved; the presenter is still called.
    if (DocumentInfoPresenter())
        DocumentInfoPresenter()(fView, path.c_str(), bottomMiddle, 2);
    return noErr;
}
