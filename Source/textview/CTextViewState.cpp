// CTextView: the small state operations: the modifiable flag, live resizing
// with deferred soft wrap, removal from the window, synchronised scrolling.

#include "textview/CTextView.h"

#include "HIToolbox/MacWindows.h"
#include "foundation/CPrefManager.h"
#include "windows/CViewManager.h"
#include "windows/CWindow.h"

#include <utility>

namespace {

bool sSynchronizedScrolling = false;

}  // namespace

void CTextView::SetModifiable(bool modifiable) {
    if (modifiable == fModifiable)
        return;
    fModifiable = modifiable;
    if (!modifiable)
        fTextStorage->ClearUndo();
}

bool CTextView::DefersLiveSoftWrap() {
    CPrefManager* prefs = CPrefManager::Shared();
    const UInt32 cutover = prefs ? prefs->GetUInt32(CFSTR("LiveSoftWrapRecalCutover")) : 0;
    const WrapInfo& wrap = fWrapInfo[0];
    return wrap.softWrap && wrap.style == kWrapAtWindow && cutover != 0 && cutover < UInt32(TextLength());
}

void CTextView::LiveResizeStarted() {
    CView::LiveResizeStarted();
    if (DefersLiveSoftWrap())
        fDeferLayoutAfterLiveResize = true;
}

void CTextView::LiveResizeCompleted() {
    CView::LiveResizeCompleted();
    if (!fDeferLayoutAfterLiveResize)
        return;
    fDeferLayoutAfterLiveResize = false;
    Layout();  // rewraps once
}

void CTextView::RemovingFromViewManager() {
    CView::RemovingFromViewManager();
    fTextStorage->ConfirmInlineInput();
    BroadcastMessage(CFSTR("TextViewGoingAway"), nullptr, this, kBroadcastParamPointer, nullptr);
}

bool CTextView::GetSynchronizedScrolling() { return sSynchronizedScrolling; }

bool CTextView::SetSynchronizedScrolling(bool on) { return std::exchange(sSynchronizedScrolling, on); }

void CTextView::ToggleSynchronizedScrolling() { sSynchronizedScrolling = !sSynchronizedScrolling; }

bool CTextView::RecordSyncScrollOffset(CTextView* partner) {
    fSyncScrollOffset = 0;
    if (partner && sSynchronizedScrolling && partner->fPEView[0] && fPEView[0])
        fSyncScrollOffset = partner->fPEView[0]->topLine - fPEView[0]->topLine;
    return sSynchronizedScrolling;
}

CTextView* CTextView::GetSyncScrollPartner() {
    for (WindowRef behind = GetNextWindow(GetWindowRef()); behind; behind = GetNextWindow(behind)) {
        CWindow* window = GetCWindowFromWindowRef(behind);
        CViewManager* views = window ? window->GetViewManager() : nullptr;
        if (auto* view = views ? dynamic_cast<CTextView*>(views->GetCurrentFocus()) : nullptr)
            return view;
    }
    return nullptr;
}

bool CTextView::CanModifyWithSingleSelection() { return CanModifyText() && !HasMultipleSelection(); }

CFStringRef CTextView::CopyWindowTitle() {
    CFStringRef title = nullptr;
    WindowRef window = GetWindowRef();
    if (!window || CopyWindowTitleAsCFString(window, &title) != noErr)
        return nullptr;
    return title;
}
