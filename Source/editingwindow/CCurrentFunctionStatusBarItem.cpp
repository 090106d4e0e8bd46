/*
 * Shows the function around the selection start and offers the text's functions as a menu. The
 * item listens to both the view and its text storage, and turns their messages into a delayed
 * layout through one idle timer. The label is not stored: measuring and drawing each ask CopyLabel
 * again, so they follow the storage's current function list. Changing the view moves the storage
 * listener and drops the pending timer.
 */
#include "editingwindow/CCurrentFunctionStatusBarItem.h"

#include "editingwindow/StatusItemDrawing.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/CFStringUtilities.h"
#include "textview/CTextView.h"
#include "windows/CView.h"
#include "windows/MStatusBarItemManager.h"

namespace {

constexpr double kRefreshDelay = 0.15;
constexpr double kAttachDelay = 0.01;
constexpr float kLabelMargins = 25;

// Compares contents and not pointers, and a null on either side is never equal.
bool Same(CFStringRef a, CFStringRef b) { return a && b && CFStringCompare(a, b, 0) == kCFCompareEqualTo; }

}  // namespace

CFStringRef CopyFunctionLabel(CFStringRef name) {
    CFMutableStringRef label = CFStringCreateMutableCopy(nullptr, 0, name);
    CFStringCompressWhitespaceRuns(label);
    // Runs after the whitespace is compressed, so it touches only the tabs that step has left.
    CFStringFindAndReplace(label, CFSTR("\t"), CFSTR("\u00A0"), CFRangeMake(0, CFStringGetLength(label)), 0);
    return label;
}

CCurrentFunctionStatusBarItem::CCurrentFunctionStatusBarItem(OSStatus* status, MStatusBarItemManager* bar,
                                                             CTextView* view)
    : CNavbarPopupItem(status, bar, 'FcnP', nullptr, 0, PopulateMenu, kMsgTextStatusBarFunctionPopupMsg, 11336) {
    if (*status == noErr)
        SetTextView(view);
    SetStatusItemHelpText(this, CFSTR("NAVBAR_FUNCTIONS"));
}

// The timer has this object as its target, so it must not outlive it.
CCurrentFunctionStatusBarItem::~CCurrentFunctionStatusBarItem() { StopRefreshTimer(); }

bool CCurrentFunctionStatusBarItem::IsShownFor(CTextView* view) {
    return ViewScansFunctions(view) && CNavbarPopupItem::IsShownFor(view);
}

// The old storage is reached through the old view, so the listener is removed before the base
// class replaces the view. Null detaches the item and starts no timer.
void CCurrentFunctionStatusBarItem::SetTextView(CTextView* view) {
    if (CTextView* old = GetTextView()) {
        old->GetTextStorage()->RemoveListener(this);
        StopRefreshTimer();
        GetManager()->RedrawItem(this);
    }
    CNavbarPopupItem::SetTextView(view);
    if (view) {
        view->GetTextStorage()->AddListener(this);
        StartRefreshTimer(kAttachDelay);
    }
}

CFStringRef CCurrentFunctionStatusBarItem::CopyLabel() {
    CTextView* view = GetTextView();
    if (!view)
        return nullptr;
    CTextStorage* storage = view->GetTextStorage();
    // A large text's functions come from the main loop; their list's arrival lays the bar out again.
    if (storage->IsFunctionScanScheduled())
        return nullptr;
    // Brings the function list up to date first; the name lookup and the count below both rely on
    // it.
    storage->RescanIfNeeded();
    SInt32 index = -1;
    if (auto name = Adopt(storage->CopyFunctionNameAtOffset(SelectionStart(), &index)))
        return CopyFunctionLabel(name);
    // Tells a selection outside every function from a text that has none.
    return CopyStatusItemText(storage->CountFunctions() > 0 ? CFSTR("NO_FUNCTION_SELECTED")
                                                            : CFSTR("NO_FUNCTIONS_IN_FILE"));
}

float CCurrentFunctionStatusBarItem::GetTitleWidth() {
    auto label = Adopt(CopyLabel());
    return StatusItemTextWidth(label, false);
}

float CCurrentFunctionStatusBarItem::GetContentWidth() {
    auto label = Adopt(CopyLabel());
    // The label is null without a view or while a scan is scheduled; the narrowest width then
    // holds the item's place.
    return label ? StatusItemTextWidth(label, false) + kLabelMargins : kNarrowest;
}

void CCurrentFunctionStatusBarItem::DrawTitle(Rect rect, float left, float right, bool, CGContextRef context) {
    auto label = Adopt(CopyLabel());
    DrawStatusItemText(label, left, right, rect.top + 12, GetManager()->GetActiveState() != 0, context);
}

// A timer already pending is kept with its own delay, so a burst of changes leads to one refresh
// and does not postpone it.
void CCurrentFunctionStatusBarItem::StartRefreshTimer(double delay) {
    if (!fRefreshTimer)
        fRefreshTimer = CTimer::NewIdleTimer(this, 0, nullptr, delay, false);
}

void CCurrentFunctionStatusBarItem::StopRefreshTimer() {
    delete fRefreshTimer;
    fRefreshTimer = nullptr;
}

void CCurrentFunctionStatusBarItem::IdleTimerFired(CTimer* timer, EventLoopIdleTimerMessage state, UInt32, void*) {
    // An idle timer also reports that idling continues or has ended; only its start counts, and
    // only from the timer held now.
    if (timer != fRefreshTimer || state != kEventLoopIdleTimerStarted)
        return;
    if (IsVisible())
        GetManager()->LayoutItems(true, this);
    // Deletes the timer that is calling, so nothing after this may use it. Clearing the field lets
    // the next change start a new one.
    StopRefreshTimer();
}

void CCurrentFunctionStatusBarItem::ListenToMessage(CFStringRef message, TObject* object, void* param) {
    if (Same(message, kMsgTextViewDragSelChange)) {
        // During a drag the pending layout is dropped, as the item is redrawn directly; the
        // message that ends the drag starts the timer again.
        StopRefreshTimer();
        CView* host = GetManager()->GetHostView();
        if (IsVisible() && host && host->IsVisible())
            GetManager()->RedrawItem(this);
        return;
    }
    if (Same(message, kMsgTextViewSelChange) || Same(message, kMsgTextViewDragSelChangeDone) ||
        Same(message, kMsgTextStorageChangedFunctionList)) {
        StartRefreshTimer(kRefreshDelay);
        return;
    }
    if (Same(message, kMsgTextViewLanguageChanged)) {
        // The new language may or may not list functions, which decides whether the item is shown
        // at all.
        UpdateVisibility();
        return;
    }
    CNavbarPopupItem::ListenToMessage(message, object, param);
}

OSStatus CCurrentFunctionStatusBarItem::PopulateMenu(CStatusBarPopupItem* popup, MenuRef menu, SInt16* popupItem,
                                                     void*) {
    auto* self = static_cast<CCurrentFunctionStatusBarItem*>(popup);
    CTextView* view = self->GetTextView();
    if (!view)
        return noErr;
    // The selection start lets the storage pick the current function's item, returned in
    // popupItem.
    if (OSErr err = view->GetTextStorage()->BuildFunctionMenu(false, true, menu, popupItem, self->SelectionStart()))
        return err;
    // An empty menu gets one disabled line, so the popup still has something to show.
    if (CountMenuItems(menu) == 0) {
        auto none = Adopt(CopyStatusItemText(CFSTR("NO_FUNCTIONS_DEFINED")));
        MenuItemIndex item = 0;
        if (OSStatus err = AppendMenuItemTextWithCFString(menu, none, kMenuItemAttrIgnoreMeta, 0, &item))
            return err;
        DisableMenuItem(menu, item);
    }
    return noErr;
}
