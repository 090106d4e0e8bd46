// CTextView: the split bar and the split box (their rectangles, double
// clicks and drags), the pane hit test, the status strip below the text and
// the split command.

#include "textview/CTextView.h"

#include "CoreFoundation/CFBundle.h"
#include "HIToolbox/CarbonEventQueue.h"
#include "HIToolbox/Menus.h"
#include "foundation/AppIdentity.h"
#include "foundation/CPrefManager.h"
#include "foundation/Exception.h"
#include "foundation/StFlag.h"
#include "textview/TextViewStatusBarItems.h"
#include "windows/CViewManager.h"
#include "windows/CWindow.h"
#include "windows/WindowCommandStatus.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr float kSplitBoxHeight = 6;
constexpr float kSplitBarHeight = 11;
// The bar reaches from 5 above the split line to 6 below it, as its height is 11: a line at 200
// gives a bar from 195 to 206.
constexpr float kSplitBarAboveLine = 5;
constexpr float kDoubleClickSlop = 4;

// The last click in any view's split bar, for double clicks.
struct SplitBarClick {
    // So far in the past that the first click cannot fall within the double-click interval.
    double when = -1e9;
    FloatPoint where{-32767, -32767};
};
SplitBarClick& LastSplitBarClick() {
    static SplitBarClick click;
    return click;
}

const CFStringRef kStatusBarKeys[] = {
    CFSTR("TextStatusBarShowLineBreakMenu"),      CFSTR("TextStatusBarShowLanguageMenu"),
    CFSTR("TextStatusBarShowTextEncodingMenu"),   CFSTR("TextStatusBarShowCursorPosition"),
    CFSTR("TextStatusBarShowDocumentStatistics"), CFSTR("TextStatusBarShowDocumentDate"),
    CFSTR("TextStatusBarShowDocumentLockState"),  CFSTR("TextStatusBarShowMagnification"),
};

}  // namespace

bool TextStatusBarShown() {
    CPrefManager* prefs = CPrefManager::Shared();
    if (!prefs)
        return false;
    return std::any_of(std::begin(kStatusBarKeys), std::end(kStatusBarKeys),
                       [prefs](CFStringRef key) { return prefs->GetBoolean(key); });
}

// The height that 100 percent of a split position stands for: the frame without the strip of one
// scroll bar width at its bottom. TrackSplitBar divides by the same span, so the two must change
// together.
float CTextView::SplitHeight() {
    const Rect frame = GetFrame();
    return frame.bottom - float(fScrollBarWidth) - frame.top;
}

// Sets both rectangles afresh from the frame and the split position, so callers run it before they
// read either. A view that cannot be split gets empty ones and false. Unsplit, both are the small
// box at the top of the scroll bar column.
bool CTextView::ComputeSplitBarRects() {
    fSplitBarRect = fSplitBarTrackRect = Rect();
    if (!fSplittable)
        return false;
    const Rect frame = GetFrame();
    const float w = float(fScrollBarWidth);
    Rect bar(frame.top, frame.right - w, frame.top + kSplitBoxHeight, frame.right);
    if (fSplitPosition != 0) {
        // The cast drops the fraction, so the bar stands at a whole offset from the frame's top:
        // 50 percent of a height of 401 is 200.5, which becomes 200.
        bar.top = float(SInt16(SplitHeight() * fSplitPosition / 100.0)) + frame.top - kSplitBarAboveLine;
        bar.bottom = bar.top + kSplitBarHeight;
    }
    fSplitBarRect = fSplitBarTrackRect = bar;
    // Only the tracking rectangle reaches across the text; fSplitBarRect stays in the scroll bar
    // column.
    if (fSplitPosition != 0)
        fSplitBarTrackRect.left = frame.left;
    return true;
}

Rect CTextView::GetSplitBarRect() {
    if (!fPEView[1] || fSplitPosition <= 0 || !ComputeSplitBarRects())
        return Rect();
    return fSplitBarTrackRect;
}

void CTextView::HandleSplitBarClick(FloatPoint where, UInt32 modifiers, double when) {
    SplitBarClick& last = LastSplitBarClick();
    const bool doubleClick = when - last.when <= PlatformDoubleClickInterval() &&
                             std::abs(where.v - last.where.v) <= kDoubleClickSlop &&
                             std::abs(where.h - last.where.h) <= kDoubleClickSlop;
    // Stored before the drag, with the time passed in, so the next click is measured from this
    // press and not from the end of the drag.
    last.when = when;
    last.where = where;
    if (!doubleClick) {
        TrackSplitBar();
        return;
    }
    StFlag moving(fMovingSplitBar);
    if (fSplitPosition != 0) {
        if (SetSplitPosition(0, true, false))
            Layout();
    } else {
        const double position = (modifiers & optionKey) ? 50.0 : fPreviousSplitPosition;
        if (SetSplitPosition(position, true, false))
            Layout();
        else
            PlayAlertSound();
    }
    if (GetViewManager())
        Invalidate();
}

void CTextView::TrackSplitBar() {
    const double startPosition = fSplitPosition;
    // A drag that starts unsplit puts the bar at whole text lines; one that moves an existing bar
    // follows the mouse. The choice is made once, so it holds for the whole drag although the
    // position changes.
    const bool snapToLines = startPosition < 0.05;
    const Rect frame = GetFrame();
    const float w = float(fScrollBarWidth);
    ComputeSplitBarRects();
    bool changed = false;
    FloatPoint mouse{};
    for (bool goesOn = true; goesOn;) {
        // The step that ends the drag is still worked through below, because the loop tests the
        // result only afterwards.
        goesOn = NextMouseStep(&mouse);
        float y = std::trunc(mouse.v);
        if (snapToLines) {
            const float bottom = std::ceil(frame.bottom - w);
            // With the strip's top at 385 and no split yet, the base is 372. At line height 12 a
            // mouse at 200 is 14.33 lines up, rounded to 14, so y becomes 204. Once split, the
            // base is 2 less.
            const float base = bottom - 13 - 2 * (fSplitPosition != 0 ? 1 : 0);
            const float line = std::max<float>(GetLineHeight(), 1);
            const float lines = std::trunc((base - mouse.v) / line + 0.5f);
            y = base - line * lines;
        }
        const double span = frame.bottom - w - frame.top;
        // A frame no taller than the strip would divide by zero or turn the sign, so it counts as
        // unsplit.
        const double position = span > 0 ? NormalizeSplitPosition((y - frame.top) * 100.0 / span) : 0;
        if (position != fSplitPosition) {
            StFlag moving(fMovingSplitBar);
            if (SetSplitPosition(position, false, snapToLines)) {
                Layout();
                if (CViewManager* manager = GetViewManager()) {
                    Invalidate();
                    manager->RenderNow();
                }
                changed = true;
            }
        }
        ComputeSplitBarRects();
    }
    if (changed)
        RecordSplitPosition();  // one recorded change for the whole drag
}

// The top and left edges belong to the pane, the bottom and right ones do not. With a bar from 195
// to 206, pane 0 ends at 199 and pane 1 starts at 201, so the points between belong to neither.
bool CTextView::PaneContainsPoint(SInt16 paneIndex, HIPoint where) {
    if (paneIndex < 0 || paneIndex >= kMaxPanes || !fPEView[paneIndex])
        return false;
    const Rect frame = GetFrame();
    float top = frame.top - 1, bottom = frame.bottom;
    if (fPEView[1] && ComputeSplitBarRects()) {
        const bool unsplit = fSplitPosition == 0;
        if (paneIndex == 1)
            top = fSplitBarRect.bottom - (unsplit ? 3 : 5);
        else
            bottom = fSplitBarRect.top + (unsplit ? 2 : 4);
    }
    const float left = GetTextAreaRect(paneIndex).left - 1;
    const float right = frame.right - 15;
    return where.y >= top && where.y < bottom && where.x >= left && where.x < right;
}

Rect CTextView::GetStatusBarRect() {
    if (!TextStatusBarShown())
        return Rect();
    if (CWindow* window = CView::GetWindow(); window && window->GetClass() == 'SCMf')
        return Rect();
    Rect strip = GetFrame();
    strip.top = strip.bottom - float(fScrollBarWidth);
    return strip;
}

void CTextView::LayoutStatusBarItems(bool redraw) {
    if (fStatusBarItems)
        fStatusBarItems->LayoutItems(GetStatusBarRect(), redraw);
}

// strip must stay a reference to the member that compute fills: each call of compute rewrites it
// for one pane, and the lambda reads it only after that. A copy would hold the rectangle from
// before the first call. Panes for which compute returns false are passed over.
void CTextView::InvalidatePaneStrips(bool (CTextView::*compute)(SInt16), const Rect& strip) {
    if (!GetViewManager())
        return;
    const Rect frame = GetFrame();
    ForEachPane([&](SInt16 index, PEView*, bool*) {
        if (!(this->*compute)(index))
            return;
        Rect part = strip;
        part.top = std::max(part.top, frame.top);
        part.bottom = std::min(part.bottom, frame.bottom);
        if (!part.IsEmpty())
            CView::InvalidateRect(part);
    });
}

void CTextView::InvalidateLineNumberBars() {
    InvalidatePaneStrips(&CTextView::ComputeLineNumberBarRect, fLineNumberBarRect);
}

void CTextView::InvalidateGutters() { InvalidatePaneStrips(&CTextView::ComputeGutterRect, fGutterRect); }

void CTextView::UpdateSplitCommand(const HICommand& command, bool enableOnly) {
    EnableWindowCommand(command, fSplittable);
    if (enableOnly)
        return;
    CFStringRef text = !fSplittable           ? CFSTR("Split/Unsplit Text View")
                       : fSplitPosition != 0 ? CFSTR("Unsplit Text View")
                                             : CFSTR("Split Text View");
    auto localized = Adopt(CFBundleCopyLocalizedString(CFBundleGetMainBundle(), text, text, nullptr));
    SetWindowCommandText(command, localized ? localized.Get() : text);
}

void CTextView::ObeySplitCommand() {
    // Toggles as a double click in the split bar does, but without the Option key's middle
    // position and without raising fMovingSplitBar.
    const bool changed = SetSplitPosition(fSplitPosition != 0 ? 0 : fPreviousSplitPosition, true, false);
    if (!changed) {
        PlayAlertSound();
        return;
    }
    Layout();
    if (GetViewManager())
        Invalidate();
}
