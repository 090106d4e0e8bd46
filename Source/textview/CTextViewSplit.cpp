// CTextView: the second pane that comes and goes with the split, the split
// position with its normalisation, and the bands the panes take.

#include "textview/CTextView.h"

#include "HIToolbox/HIView.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kSplitBarHeight = 7;
constexpr float kSmallestPane = 30;
constexpr float kPaneGrownTo = 60;

}  // namespace

double CTextView::NormalizeSplitPosition(double percent) {
    const float h = GetFrame().bottom - GetFrame().top - (HorizontalBarShown() ? float(fScrollBarWidth) : 0);
    if (h <= 0 || percent <= 0)
        return 0;
    double upper = h * percent / 100.0;
    if (upper < kSmallestPane)
        return 0;
    if (upper < kPaneGrownTo)
        percent = kPaneGrownTo * 100.0 / h;
    upper = h * percent / 100.0;
    const double lower = h - upper;
    if (lower < kSmallestPane)
        return 0;
    if (lower < kPaneGrownTo)
        percent = 100.0 - kPaneGrownTo * 100.0 / h;
    return std::clamp(percent, 0.0, 100.0);
}

bool CTextView::SetSplitPosition(double percent, bool, bool keepView) {
    if (!fSplittable || percent < 0 || percent > 100)
        return false;
    percent = NormalizeSplitPosition(percent);
    if (percent == fSplitPosition)
        return false;
    fPreviousSplitPosition = fSplitPosition;
    fSplitPosition = percent;
    if (percent < 0.5) {
        if (fActivePEView == 1)
            fPEViewInfo[0].topLine = fPEViewInfo[1].topLine;
        DisposeSecondPane();
    } else if (!fPEView[1]) {
        if (!fPEViewInfo[1].scrollBar)
            fPEViewInfo[1].scrollBar = NewScrollBar();
        if (CreateSecondPane())
            keepView = true;
    }
    Layout();
    if (keepView && fPEView[1]) {
        const float offset = (GetFrame().bottom - GetFrame().top) * float(percent) / 100.0f;
        const SInt16 height = std::max<SInt16>(GetLineHeight(), 1);
        ScrollToLine(fPEViewInfo[0].topLine + SInt32(offset / height) - 2, 1);
    }
    SyncPanesToStoredTopLines();
    if (GetViewManager())
        Invalidate();
    return true;
}

PEView* CTextView::CreateSecondPane() {
    PERec* record = fTextStorage->GetRecord();
    const Rect area = GetTextAreaRect(1);
    PEView* pane = PENewView(this, &area, record, this, fPEView[0]);
    if (!pane)
        return nullptr;
    fPEView[1] = pane;
    fPEViewInfo[1].topLine = 0;
    fPEViewInfo[1].extraLines = 0;
    return pane;
}

void CTextView::DisposeSecondPane() {
    if (!fPEView[1])
        return;
    if (fActivePEView == 1) {
        fActivePEView = 0;
        PESetActivePane(fPEView[0], fTextStorage->GetRecord());
        if (IsFocus())
            PESetFocusPane(fPEView[0], fTextStorage->GetRecord());
    }
    PERec* record = fTextStorage->GetRecord();
    if (record->views.focusPane == fPEView[1])
        PESetFocusPane(fPEView[0], record);
    PEDisposeView(fPEView[1], record);
    fPEView[1] = nullptr;
    if (fPEViewInfo[1].scrollBar)
        HIViewSetVisible(fPEViewInfo[1].scrollBar, false);
}

Rect CTextView::GetSplitBarRect() {
    if (!fPEView[1] || fSplitPosition <= 0)
        return Rect();
    const Rect frame = GetFrame();
    const float h = frame.bottom - frame.top - (HorizontalBarShown() ? float(fScrollBarWidth) : 0);
    const float top = std::floor(frame.top + h * float(fSplitPosition) / 100.0f - kSplitBarHeight / 2);
    return Rect(top, frame.left, top + kSplitBarHeight, frame.right);
}

void CTextView::GetPaneBand(SInt16 paneIndex, float* top, float* bottom) {
    if (!fPEView[1])
        return;
    const Rect split = GetSplitBarRect();
    if (paneIndex == 0)
        *bottom = std::min(*bottom, split.top);
    else
        *top = std::max(*top, split.bottom);
}
