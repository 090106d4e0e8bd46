// The editing window's making, its view tree, opening, the swipe between
// documents and its size limits.

#include "editingwindow/CTolvarEditingWindow.h"

#include "HIToolbox/CarbonEvents.h"
#include "HIToolbox/HIGeometry.h"
#include "HIToolbox/MacWindows.h"
#include "documents/CTextDocument.h"
#include "editingwindow/CEditingTextView.h"
#include "editingwindow/CEditorPlaceholderView.h"
#include "editingwindow/CNavbarView.h"
#include "editingwindow/CTextStatusItemBar.h"
#include "editingwindow/NavigationBarItems.h"
#include "editingwindow/QuickFindView.h"
#include "foundation/PreferenceQueries.h"
#include "foundation/Exception.h"
#include "scripting/CAERecord.h"
#include "scripting/TAEServerEvent.h"
#include "windows/CTextContainerView.h"
#include "windows/CViewManager.h"
#include "windows/CViewResizer.h"

#include <algorithm>
#include <memory>

namespace {

constexpr float kQuickFindBarHeight = 30;
constexpr short kQuickFindMinimumWidth = 460;
constexpr WindowAttributes kWindowToolbarButtonAttribute = 1u << 6;

}  // namespace

SmartPtr<CWindow> CTolvarEditingWindow::New(NSObject*) {
    // The smart pointer holds the window before its status is read, so raising the error also
    // releases it.
    SmartPtr<CWindow> window(new CTolvarEditingWindow);
    if (OSStatus status = window->GetCreationStatus())
        RaiseOSErr(CODE_LOCATION, status);
    return window;
}

// The four display preferences are read once per window, as it is made.
CTolvarEditingWindow::CTolvarEditingWindow()
    : CTextWindow(false, true),
      fShowLineNumbers(GetDiagnosticPreference(CFSTR("EditingWindowShowLineNumbers"))),
      fShowGutter(GetDiagnosticPreference(CFSTR("EditingWindowShowGutter"))),
      fShowTabStops(GetDiagnosticPreference(CFSTR("EditingWindowShowTabStops"))),
      fShowPageGuide(GetDiagnosticPreference(CFSTR("EditingWindowShowPageGuide"))) {
    SetSharedWindow(true);
}

// Finalize releases the menu too; this call covers a window destroyed without it, so the release
// has to bear being called twice.
CTolvarEditingWindow::~CTolvarEditingWindow() { ReleaseDocumentsMenu(); }

// --- The view tree ---------------------------------------------------------------------------

// The navigation bar: made here, once, at the top of the window.
CView* CTolvarEditingWindow::MakeNavigationBarView() { return new CNavbarView(this); }

// Its items, which ask the window for its documents.
void CTolvarEditingWindow::AddNavigationBarItems() {
    // Needs fNavigationBar to be set already and to be a CNavbarView; FinishCreate stores it just
    // before calling this.
    auto* bar = static_cast<CNavbarView*>(fNavigationBar);
    SetNavigationBarView(bar);
    ::AddNavigationBarItems(bar, this);
}

// The quick-find bar: made here, once, above the navigation bar, hidden.
CView* CTolvarEditingWindow::MakeQuickFindBarView() { return new QuickFindView(this, this); }

// The status-bar items of one document's view; the view keeps its status
// strip for them (CTextView::GetStatusBarRect).
void CTolvarEditingWindow::AddStatusBarItems(CEditingTextView* view) {
    // The bar joins the list only when its items are complete. If making one raises, the local
    // pointer destroys the bar, whose destructor takes it out of the view again.
    auto bar = std::make_unique<CTextStatusItemBar>(view);
    bar->AddStatusBarItems();
    fStatusBars.push_back(std::move(bar));
}

void CTolvarEditingWindow::RemoveStatusBarOf(CEditingTextView* view) {
    // Bars whose view has already gone are swept out along with the one asked for.
    std::erase_if(fStatusBars, [view](const auto& bar) { return !bar->GetTextView() || bar->GetTextView() == view; });
}

// The order matters: the text container is handed to AddView for both bars and so comes before
// them, the navigation items need their bar, and LayoutViews comes last because it places what was
// made here and applies fNavigationBarVisible.
void CTolvarEditingWindow::FinishCreate() {
    CViewManager* views = GetViewManager();
    fSideLayout = CreateSideLayout();
    if (fSideLayout)
        views->AddView(fSideLayout, nullptr, nullptr, false);
    fTextContainer = new CTextContainerView(this);
    views->AddView(fTextContainer, nullptr, nullptr, false);
    fNavigationBar = MakeNavigationBarView();
    views->AddView(fNavigationBar, fTextContainer, nullptr, false);
    AddNavigationBarItems();
    fNavigationBarVisible = IsNavigationBarWanted();
    fQuickFindBar = MakeQuickFindBarView();
    views->AddView(fQuickFindBar, fTextContainer, nullptr, false);
    AttachQuickFindView(static_cast<QuickFindView*>(fQuickFindBar));
    fPlaceholder = new CEditorPlaceholderView(this);
    views->AddView(fPlaceholder, nullptr, nullptr, false);
    CTextWindow::FinishCreate();
    // The second argument names the attributes to set and the third those to clear, so the
    // window's other attributes stay as they are.
    if (WindowRef window = GetWindowRef())
        ChangeWindowAttributes(window, kWindowToolbarButtonAttribute, 0);
    LayoutViews();
}

void CTolvarEditingWindow::Finalize() {
    fTitleTimer.reset();
    ReleaseDocumentsMenu();
    // Done before the base class finalizes, because a bar's destructor calls its view if it still
    // has one.
    fStatusBars.clear();
    for (const MDInfo& record : fDocuments)
        ForgetActiveView(record);
    fDocuments.clear();
    // The views go with the view manager; nothing may reach the bar after that.
    SetNavigationBarView(nullptr);
    AttachQuickFindView(nullptr);
    // LayoutViews, GetTextAreaBounds and GetMinimumSize test these pointers, so a late call skips
    // the bars instead of reaching deleted views.
    fNavigationBar = nullptr;
    fQuickFindBar = nullptr;
    CTextWindow::Finalize();
}

// --- Geometry ----------------------------------------------------------------------------------

Rect CTolvarEditingWindow::GetTextAreaBounds() {
    Rect area = GetContentBounds();
    // Each inset is clamped to the opposite edge, so a small window gives an empty area and not an
    // inverted one: with a content height of 20, the quick-find bar's 30 moves the top to 20.
    area.left = std::min(area.right, area.left + GetSidebarWidth());
    if (fNavigationBar && fNavigationBar->IsOwnVisible())
        area.top = std::min(area.bottom, area.top + kNavigationBarHeight);
    if (fQuickFindBar && fQuickFindBar->IsOwnVisible())
        area.top = std::min(area.bottom, area.top + kQuickFindBarHeight);
    return area;
}

void CTolvarEditingWindow::LayoutViews() {
    // The quick-find bar at the top, the navigation bar right below it.
    Rect content = GetContentBounds();
    content.left = std::min(content.right, content.left + GetSidebarWidth());
    float top = content.top;
    if (fQuickFindBar) {
        Rect bar = content;
        bar.bottom = std::min(content.bottom, content.top + kQuickFindBarHeight);
        fQuickFindBar->SetFrame(bar);
        // The quick-find bar gets its frame even while hidden, but only a visible one pushes the
        // navigation bar down: with the content top at 0, that bar starts at 30 or at 0.
        if (fQuickFindBar->IsOwnVisible())
            top = bar.bottom;
    }
    if (fNavigationBar) {
        // Set before the base class lays out, as GetTextAreaBounds leaves room for the navigation
        // bar according to its visibility.
        fNavigationBar->SetVisible(fNavigationBarVisible);
        Rect bar = content;
        bar.top = top;
        bar.bottom = std::min(content.bottom, top + kNavigationBarHeight);
        fNavigationBar->SetFrame(bar);
    }
    CTextWindow::LayoutViews();
}

void CTolvarEditingWindow::GetMinimumSize(short* width, short* height) {
    CTextWindow::GetMinimumSize(width, height);
    // Only raises the base class's width, and only while the quick-find bar shows: 300 becomes
    // 460, 500 stays. Width may be null; the height is left as the base class gave it.
    if (width && fQuickFindBar && fQuickFindBar->IsOwnVisible())
        *width = std::max(*width, kQuickFindMinimumWidth);
}

void CTolvarEditingWindow::GetMaximumSize(short* width, short* height) { CTextWindow::GetMaximumSize(width, height); }

// --- Views of documents ----------------------------------------------------------------------

CEditingTextView* CTolvarEditingWindow::NewTextView(OSErr* error, CDocument* document) {
    *error = noErr;
    // A document that is not a text document is raised to the caller, unlike a failure in making
    // the view, which is returned through error.
    auto* text = dynamic_cast<CTextDocument*>(document);
    if (!text)
        RaiseOSErr(CODE_LOCATION, errAEWrongDataType);
    if (!text->GetTextStorage())
        TObject::NilObjectReference();
    // An Exception in here becomes an error code with a null result, and the unique_ptr frees a
    // view whose setup failed halfway. On success the caller takes over the view.
    try {
        auto view = std::make_unique<CEditingTextView>(this, text);
        view->SetFrame(GetTextAreaBounds());
        view->InitPEView();
        return view.release();
    } catch (const Exception& e) {
        *error = OSErr(e.GetError());
        return nullptr;
    }
}

// --- Opening -------------------------------------------------------------------------------------

bool CTolvarEditingWindow::Open(TAEServerEvent* event) {
    // A second Open only brings the window forward; the event is not read and no document-list
    // message is sent.
    if (IsOpened()) {
        if (IsNotFloating())
            Select();
        return true;
    }
    if (!IsNotFloating())
        return true;
    const bool result = CTextWindow::Open(event);
    // Comes after the base class has opened the window, so the flag also clears a dirty mark set
    // during opening. Without an event the document's state is left alone.
    if (event && CAERecord::Over(event->GetEvent()).GetBoolean('ACln', false, kAEFlagQuiet | kAEFlagCoercionQuiet))
        if (SmartPtr<CDocument> current = GetCurrentDocumentRef())
            current->SetDirty(false);
    NoteDocumentListChanged();
    BroadcastDocumentListMessage(GetCurrentDocumentRef().Get());
    return result;
}

// --- The swipe -----------------------------------------------------------------------------------

OSStatus CTolvarEditingWindow::HandleGesture(EventRef event) {
    // eventNotHandledErr lets the event go on to other handlers, so gestures other than swipes are
    // passed along.
    if (!event || GetEventClass(event) != kEventClassGesture || GetEventKind(event) != kEventGestureSwipe)
        return eventNotHandledErr;
    // With the preference off the swipe still counts as handled, since noErr is returned, and goes
    // no further.
    if (!GetDiagnosticPreference(CFSTR("SwipeToNavigateBetweenDocuments")))
        return noErr;
    HIPoint direction{};
    if (GetEventParameter(event, kEventParamSwipeDirection, typeHIPoint, nullptr, sizeof direction, nullptr,
                          &direction) != noErr)
        return eventNotHandledErr;
    int step = 0;
    // Positive values are tested first, so they win in a mixed direction: x -1 with y 1 gives step
    // 1. A direction of zero leaves step at 0 and moves nowhere.
    if (direction.x > 0 || direction.y > 0)
        step = 1;
    else if (direction.x < 0 || direction.y < 0)
        step = -1;
    // Reverses the sense after the direction is settled: a swipe with x 1 goes to the next
    // document, or to the previous one with this preference on.
    if (GetDiagnosticPreference(CFSTR("ReverseSwipeNavigationSense")))
        step = -step;
    // At the first or last document nothing moves, yet the swipe is still reported as handled.
    if (step > 0 && CanGoToNextDocument())
        GoToNextDocument();
    else if (step < 0 && CanGoToPreviousDocument())
        GoToPreviousDocument();
    return noErr;
}
