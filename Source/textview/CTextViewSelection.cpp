// CTextView: reading and setting the selection, display lines, the scroll
// placement rules, the scroll ranges and the page keys.

#include "textview/CTextView.h"

#include "HIToolbox/CarbonEventTargets.h"
#include "CoreServices/Events.h"
#include "HIToolbox/HIView.h"
#include "HIToolbox/StandardControls.h"
#include "foundation/DrawingUtilities.h"
#include "foundation/CPrefManager.h"
#include "foundation/Exception.h"
#include "textengine/PEEditing.h"

#include <algorithm>
#include <utility>
#include <cmath>
#include <cwctype>
#include <vector>

namespace {

// Reads and sets the selection of the active pane and keeps the scroll position of the view. The
// position is stored outside the panes: a top line per pane in fPEViewInfo and one shared
// fHorizontalOffset, which rests at -5 while its scroll bar reads 0. Scrolling methods change
// these stored values first, and SyncPanesToStoredTopLines then pushes them to the panes and the
// bars. AdjustScrollBars brings them back into range after the text or layout changes. Wheel and
// page keys reuse the scroll bar actions, with fWheelDelta carrying the wheel's distance.
bool IsWhiteSpaceUnit(UniChar c) { return std::iswspace(wint_t(c)) != 0; }
bool IsPunctuationUnit(UniChar c) { return std::iswpunct(wint_t(c)) != 0; }

}  // namespace

// ---------------------------------------------------------------------------
// Selection

void CTextView::GetSelection(SInt32* start, SInt32* end, SInt32* topOffset, bool* caretFlag) {
    PEView* pane = GetActivePEView();
    SInt32 s = 0, e = 0;
    bool flag = false;
    PEGetSelection(pane, &s, &e, &flag);
    if (start)
        *start = s;
    if (end)
        *end = e;
    if (caretFlag)
        *caretFlag = flag;
    // The offset at which the pane's top line begins, in the form SetSelection takes to put that
    // line back on top.
    if (topOffset)
        *topOffset = PEGetLineOffset(pane, pane->topLine);
}

// A positive topOffset puts its line at the top. Otherwise, if scroll is set, -2 always places the
// start a quarter of the way down, -1 does so only when it is hidden, and other values scroll just
// as far as needed.
void CTextView::SetSelection(SInt32 start, SInt32 end, SInt32 topOffset, bool scroll, bool caretFlag) {
    PEView* pane = GetActivePEView();
    // A selection change forgets the column and the anchor; the arrow keys
    // keep theirs around the call. It ends a BRIEF sequence it is not part of.
    fArrowInfo = ArrowInfo();
    if (!fBriefInSequence)
        EndBriefSequence();
    PESetSelection(pane, start, end, caretFlag, false);
    // Opening folds changes the number of lines, so the scroll range has to be renewed before any
    // scrolling below.
    if (PEExpandFoldsAtSelection(pane)) {
        AdjustScrollBars(false);
        Invalidate();
    }
    // An offset of 0 does not count as a request, so a caller that wants the first line on top
    // must call ScrollToLine itself, as MoveByPage does.
    if (topOffset > 0) {
        ScrollToLine(GetLineIndex(topOffset), fActivePEView);
        if (scroll)
            ScrollSelectionIntoView(false, false);
    } else if (scroll) {
        SInt32 s = 0;
        GetSelection(&s, nullptr);
        const bool place = topOffset == -2 || (topOffset == -1 && !IsOffsetVisible(s));
        ScrollSelectionIntoView(false, place);
    }
    // Drawing waits while layout is deferred, and a view without a manager is not drawn at all.
    if (pane->group->layoutDeferralCount == 0 && GetViewManager())
        DrawImmediately();
}

bool CTextView::HasMultipleSelection() {
    return fActivePEView != kNoViewIndex && fPEView[fActivePEView] &&
           fPEView[fActivePEView]->group->selection.GetCount() > 1;
}

// Several ranges count as false here, even if each holds text; callers get true only for one plain
// range.
bool CTextView::HasNonEmptySelection() {
    if (fActivePEView == kNoViewIndex || !fPEView[fActivePEView])
        return false;
    SInt32 s = 0, e = 0;
    PEGetSelection(fPEView[fActivePEView], &s, &e, nullptr);
    return s != e && !HasMultipleSelection();
}

// Without an active pane the block is not run at all, and the null result is the only sign of it.
void* CTextView::PerformWithSelectionHidden(bool invalidate, const std::function<void*()>& block) {
    if (fActivePEView == kNoViewIndex || !fPEView[fActivePEView])
        return nullptr;
    return PEPerformWithSelectionHidden(fPEView[fActivePEView], invalidate, block);
}

void CTextView::ExtendUndoRangeToSelection() {
    SInt32 end = 0;
    GetSelection(nullptr, &end);
    fTextStorage->ExtendUndoRange(end);
}

bool CTextView::CanModifyText() const { return fModifiable || fDocument; }

// The flags are demands that must all be met. An empty selection never passes, whatever the flags.
bool CTextView::SelectionFitsLines(UInt32 flags) {
    SInt32 start = 0, end = 0;
    GetSelection(&start, &end);
    if (start == end)
        return false;
    PERec* record = fTextStorage->GetRecord();
    // IsOffsetVisible also looks at the horizontal position. If it fails, a start on a visible
    // line still passes although it is scrolled off sideways.
    if ((flags & kFitsVisibleStart) && !IsOffsetVisible(start)) {
        const SInt32 line = GetLineIndex(start);
        const SInt32 top = GetTopLine();
        if (line < top || line >= top + GetVisibleLineCount(fActivePEView))
            return false;
    }
    const SInt32 startLine = PEGetHardLineOfOffset(record, start);
    const SInt32 endLine = PEGetHardLineOfOffset(record, end);
    if ((flags & kFitsOneHardLine) && startLine != endLine)
        return false;
    if (flags & kFitsSeveralHardLines) {
        if (startLine == endLine) {
            // A selection within one line passes as several only if breaks count and it reaches
            // the end of the text, where there is no break left to include. The character tests
            // are then skipped.
            if (!((flags & kFitsLineBreakCounts) && end == TextLength()))
                return false;
            return true;
        }
        const bool endsAfterFirstBreak = endLine == startLine + 1 && PEGetOffsetOfHardLine(record, endLine) == end;
        if (endsAfterFirstBreak && !(flags & kFitsLineBreakCounts))
            return false;
    }
    const UInt32 characterFlags =
        kFitsNoWhiteSpace | kFitsSomeNonWhiteSpace | kFitsNoPunctuation | kFitsSomeNonPunctuation | kFitsNameLike;
    if (!(flags & characterFlags))
        return true;
    bool anyNonSpace = false, anyNonPunct = false;
    for (SInt32 i = start; i < end; ++i) {
        const UniChar c = CharAt(i);
        const bool space = IsWhiteSpaceUnit(c), punct = IsPunctuationUnit(c);
        if ((flags & kFitsNoWhiteSpace) && space)
            return false;
        if ((flags & kFitsNoPunctuation) && punct)
            return false;
        // A double colon rules out a name, while a single one passes. The bound keeps the
        // look-ahead inside the selection.
        if ((flags & kFitsNameLike) && c == ':' && i + 1 < end && CharAt(i + 1) == ':')
            return false;
        anyNonSpace |= !space;
        anyNonPunct |= !punct;
    }
    if ((flags & kFitsSomeNonWhiteSpace) && !anyNonSpace)
        return false;
    if ((flags & kFitsSomeNonPunctuation) && !anyNonPunct)
        return false;
    // Reading the character at end - 1 is valid because empty selections have already been turned
    // away.
    if ((flags & kFitsNameLike) && (IsWhiteSpaceUnit(CharAt(start)) || IsWhiteSpaceUnit(CharAt(end - 1))))
        return false;
    return true;
}

void CTextView::DeleteSelection() {
    // The document is marked only after a deletion that succeeded, but the scroll bars are
    // adjusted either way.
    if (PEDeleteSelection(GetActivePEView()) == noErr && fModifiable && fDocument)
        MarkDirty();
    AdjustScrollBars(false);
}

// ---------------------------------------------------------------------------
// Lines

SInt32 CTextView::GetLineStart(SInt32 offset) { return PEGetLineStart(GetActivePEView(), offset); }
SInt32 CTextView::GetLineEnd(SInt32 offset) { return PEGetLineEnd(GetActivePEView(), offset); }
SInt32 CTextView::GetLineIndex(SInt32 offset) { return PEGetLineIndex(GetActivePEView(), offset, true); }
SInt32 CTextView::GetLineCount() { return PEGetLineCount(GetActivePEView()); }
SInt32 CTextView::GetLineOffset(SInt32 line) { return PEGetLineOffset(GetActivePEView(), line); }
SInt16 CTextView::GetTabWidth() { return ActiveGroup()->tabChars; }
SInt32 CTextView::GetTopLine() { return GetActivePEView()->topLine; }

// An index without a pane gives 0, so callers can pass the active index without checking it.
SInt16 CTextView::GetVisibleLineCount(SInt16 paneIndex) {
    if (paneIndex < 0 || paneIndex >= kMaxPanes || !fPEView[paneIndex])
        return 0;
    PEView* pane = fPEView[paneIndex];
    // The substitute height keeps the division below defined before a font has set one.
    const SInt16 height = pane->group->lineHeight > 0 ? pane->group->lineHeight : 22;
    const float span = std::ceil(pane->frame.bottom) - std::floor(pane->frame.top);
    // Edges are rounded outwards and the result is cut off. A frame from 10.4 to 250.2 spans 241,
    // which at 15 per line gives 16 lines, the partial last one not counted.
    return SInt16(std::max(0.0f, span) / float(height));
}

bool CTextView::IsOffsetVisible(SInt32 offset) {
    PEView* pane = GetActivePEView();
    const SInt32 line = PEGetLineIndex(pane, offset, true);
    if (line < pane->topLine || line >= pane->topLine + GetVisibleLineCount(fActivePEView))
        return false;
    const float x = float(PEOffsetToPixel(pane, offset, false));
    const float o = pane->hScroll;
    const float w = std::ceil(pane->frame.right) - std::floor(pane->frame.left);
    // Both bounds are strict. At rest the scroll is -5, so a caret at 0 is still inside; in a pane
    // 400 wide the last visible position is then 394.
    return o < x && x < o + w;
}

// ---------------------------------------------------------------------------
// Scrolling

SInt32 CTextView::GetExtraLinesPastEnd(SInt16 paneIndex) const {
    return paneIndex >= 0 && paneIndex < kMaxPanes ? fPEViewInfo[paneIndex].extraLines : 0;
}

// Returns whether the stored position changed, and only then are the panes moved. It may scroll
// both ways, the sideways part only without soft wrap.
bool CTextView::ScrollToOffset(SInt32 offset, ScrollPlacement mode, bool caretFlag) {
    if (fActivePEView == kNoViewIndex || !fPEView[fActivePEView])
        return false;
    PEView* pane = fPEView[fActivePEView];
    PEViewInfoRec& info = fPEViewInfo[fActivePEView];
    const SInt32 v = GetVisibleLineCount(fActivePEView);
    const SInt32 t = info.topLine;
    const SInt32 L = PEGetLineIndex(pane, offset, caretFlag);
    SInt32 n = L;
    switch (mode) {
    case ScrollPlacement::kVisible:
        n = v == 0 ? t : L >= t + v ? L + 1 - v : L >= t ? t : L;
        break;
    case ScrollPlacement::kQuarter:
        n = L - v / 4;
        break;
    case ScrollPlacement::kMiddle:
        n = L - v / 2;
        break;
    case ScrollPlacement::kThreeQuarters:
        // The division comes first, so 22 visible lines put the target 15 lines below the top, not
        // 16.
        n = L - (v / 4) * 3;
        break;
    }
    const SInt32 count = PEGetLineCount(pane);
    if (n + v > count + info.extraLines)
        n = info.extraLines + count - v + 1;
    // The floor has to come last, since a text shorter than the pane makes the limit above
    // negative.
    n = std::max<SInt32>(n, 0);
    bool changed = false;
    if (n != t) {
        info.topLine = n;
        changed = true;
    }
    // Horizontally: bring the offset into the pane's width.
    const float left = std::floor(pane->frame.left), right = std::ceil(pane->frame.right);
    const SInt32 w = SInt32(right - left);
    const SInt32 x = PEOffsetToPixel(pane, offset, caretFlag);
    const SInt32 h = SInt32(std::lround(fHorizontalOffset + 5));
    // This is the offset's distance from the pane's left edge: with the scroll at 595, h is 600,
    // and a position of 500 gives -95.
    const SInt32 d = x - h + 5;
    if (w > 0 && !IsSoftWrapped()) {
        SInt32 move = 0;
        if (x - h < -5) {
            // Off to the left, the offset is brought to the middle. With a width of 400 and d at
            // -95 the move is -295, which leaves it 200 from the edge.
            move = d - w / 2;
        } else if (d > w) {
            // The line may just have grown, so the maximum is renewed before the new value is
            // clamped to it.
            AdjustScrollBars(false);
            // Off to the right, the offset lands a little left of the middle. With a width of 400,
            // d at 450 and characters 8 wide, the move is 263 and the offset ends 187 from the
            // edge.
            move = d - (SInt32(left + right) / 2 - SInt32(left)) + SInt32(std::ceil(pane->group->charWidth)) + 5;
        }
        if (move != 0) {
            const SInt32 value = std::clamp<SInt32>(h + move, 0, std::max<SInt32>(fHorizontalMaximum, 0));
            if (value != h) {
                fHorizontalOffset = float(value) - 5;
                changed = true;
            }
        }
    }
    if (changed)
        SyncPanesToStoredTopLines();
    return changed;
}

void CTextView::ScrollSelectionIntoView(bool toEnd, bool place) {
    SInt32 start = 0, end = 0;
    bool paneFlag = false;
    GetSelection(&start, &end, nullptr, &paneFlag);
    // For a range the flag follows the end being shown: true at its start, false at its end. A
    // plain caret keeps the pane's own flag.
    const bool caretFlag = start == end ? paneFlag : !toEnd;
    // The start goes high and the end goes low in the pane, so that the larger part of it is left
    // for the selection itself.
    const ScrollPlacement mode =
        place ? (toEnd ? ScrollPlacement::kThreeQuarters : ScrollPlacement::kQuarter) : ScrollPlacement::kVisible;
    ScrollToOffset(toEnd ? end : start, mode, caretFlag);
}

// Needs an existing pane, which its callers make sure of. With 100 lines, 20 visible and no extra
// lines, 90 becomes 80; a text of 5 lines gives 0.
SInt32 CTextView::ClampTopLine(SInt32 line, SInt16 paneIndex) {
    PEView* pane = fPEView[paneIndex];
    const SInt32 v = GetVisibleLineCount(paneIndex);
    const SInt32 count = PEGetLineCount(pane);
    const SInt32 extra = fPEViewInfo[paneIndex].extraLines + ExtraLinesPastEnd(paneIndex);
    line = std::max<SInt32>(line, 0);
    if (line + v > count + extra)
        line = std::max<SInt32>(extra + count - v, 0);
    return line;
}

void CTextView::ScrollToLine(SInt32 line, SInt16 paneIndex) {
    if (paneIndex < 0 || paneIndex >= kMaxPanes || !fPEView[paneIndex])
        return;
    fPEViewInfo[paneIndex].topLine = ClampTopLine(line, paneIndex);
    SyncPanesToStoredTopLines();
}

void CTextView::SyncPanesToStoredTopLines() {
    ForEachPane([this](SInt16 index, PEView* pane, bool*) {
        // The horizontal offset is the same for every pane, while each has its own top line.
        PEScrollTo(pane, fHorizontalOffset, fPEViewInfo[index].topLine);
    });
    SyncScrollBars();
}

void CTextView::AdjustScrollBars(bool force) {
    bool reapply = force;
    if (fActivePEView != kNoViewIndex && fPEView[fActivePEView]) {
        // Soft wrap moves display lines that the edit's record does not count.
        const SInt32 lines = PEGetLineCount(fPEView[fActivePEView]);
        // A negative earlier count means none was recorded yet, so the first call only stores the
        // number.
        const SInt32 before = std::exchange(fFollowedDisplayLineCount, lines);
        if (before >= 0)
            FollowLineCount(before, lines);
    }
    ForEachPane([&](SInt16 index, PEView*, bool*) {
        // Each pane is checked, since deleting text can leave any of them below the new end.
        const SInt32 clamped = ClampTopLine(fPEViewInfo[index].topLine, index);
        if (clamped != fPEViewInfo[index].topLine) {
            fPEViewInfo[index].topLine = clamped;
            reapply = true;
        }
    });
    if (fActivePEView != kNoViewIndex && fPEView[fActivePEView]) {
        PEView* pane = fPEView[fActivePEView];
        PEViewGroup* group = pane->group;
        // Stays 0 when lines wrap to the window, as there is then nothing to scroll to sideways.
        float wanted = 0;
        if (group->wrapMode == kPEWrapNone || group->wrapMode == kPEWrapFolded) {
            SInt32 start = 0, length = 0;
            fTextStorage->GetLongestLine(&start, &length);
            std::vector<UniChar> chunk;
            float measured = 0;
            bool failed = length <= 0;
            // In a fixed-pitch font the line is as wide as its columns, which
            // the storage follows as the text changes: no need to lay out a
            // line that may be millions of characters long on every key.
            if (!failed && group->fixedPitch && group->charWidth > 0) {
                measured = float(fTextStorage->GetLongestLineColumns()) * group->charWidth;
                // A length of 0 makes the measuring loop below do nothing, so the width from the
                // columns stands.
                length = 0;
            }
            // The line is measured in pieces so the buffer stays small: 5000 characters go as
            // 2048, 2048 and 904.
            for (SInt32 at = 0; !failed && at < length; at += 2048) {
                const SInt32 n = std::min<SInt32>(2048, length - at);
                chunk.resize(size_t(n));
                SInt32 copied = 0;
                failed = PEGetText(fTextStorage->GetRecord(), start + at, n, chunk.data(), n, &copied) != noErr;
                const float width = failed ? -1 : PEMeasureText(pane, chunk.data(), copied);
                failed = failed || width < 0;
                measured += std::max(width, 0.0f);
            }
            if (failed) {
                // If measuring failed, the partial sum is dropped for a generous guess: 100
                // characters count as 151. An empty text takes this way too and counts as 1.
                const SInt32 estimate = SInt32(1.5 * (length + 1));
                measured = group->fixedPitch ? float(estimate) * group->charWidth : float(GetWidthOfCharacters(estimate));
            }
            wanted = measured;
        } else if (group->wrapMode == kPEWrapToCharacters) {
            wanted = group->fixedPitch ? float(group->wrapChars + 1) * group->charWidth
                                       : float(GetWidthOfCharacters(group->wrapChars));
        }
        const float w = std::ceil(pane->frame.right) - std::floor(pane->frame.left);
        fHorizontalMaximum = std::max<SInt32>(0, SInt32(std::lround(wanted + 30 - w)));
        const float maxOffset = float(fHorizontalMaximum) - 5;
        // When the longest line shrinks or the pane widens, the old offset can lie past the new
        // end and is pulled back, to -5 at the furthest.
        if (fHorizontalOffset > maxOffset) {
            fHorizontalOffset = std::max(-5.0f, maxOffset);
            reapply = true;
        }
        // The flag stops recursion: LayoutPanes below runs with it set, so a nested call of this
        // method skips this block and cannot toggle the bar again.
        if (fHorizontalScrollBar && !fLayingOutScrollBars) {
            SetControlViewSize(fHorizontalScrollBar, SInt32(w) + 30);
            const bool show = !fAutoHideHorizontalScrollBar || (fHorizontalMaximum > 0 && IsVisible());
            if (show != bool(HIViewIsVisible(fHorizontalScrollBar))) {
                HIViewSetVisible(fHorizontalScrollBar, show);
                const bool wasLayingOut = fLayingOutScrollBars;
                fLayingOutScrollBars = true;
                LayoutPanes();
                fLayingOutScrollBars = wasLayingOut;
            }
        }
    }
    if (reapply)
        SyncPanesToStoredTopLines();
    else
        SyncScrollBars();
}

void CTextView::ScrollBarAction(SInt16 paneIndex, ControlPartCode part) {
    if (paneIndex < 0 || paneIndex >= kMaxPanes || !fPEView[paneIndex])
        return;
    const SInt32 v = GetVisibleLineCount(paneIndex);
    SInt32 amount = 0;
    switch (part) {
    case kControlUpButtonPart:
        amount = -1;
        break;
    case kControlDownButtonPart:
        amount = 1;
        break;
    case kControlPageUpPart:
        amount = -(v - 1);
        // A page is one line short of the pane, so 20 visible lines move by 19 and one line stays
        // for orientation.
        break;
    case kControlPageDownPart:
        amount = v - 1;
        break;
    default:
        break;
    }
    // The bar already has its new value, so the distance from the stored top line is what has to
    // be added.
    if (part == kControlIndicatorPart && fPEViewInfo[paneIndex].scrollBar)
        amount = GetControl32BitValue(fPEViewInfo[paneIndex].scrollBar) - fPEViewInfo[paneIndex].topLine;
    // A pending wheel distance replaces the amount of the part and is not multiplied by the
    // modifier keys.
    if (fWheelDelta != 0)
        amount = fWheelDelta;
    else if (!fPlainArrowScrolling && (part == kControlUpButtonPart || part == kControlDownButtonPart)) {
        const UInt32 held = HeldKeyModifiers();
        // The two keys combine: Command doubles, Option triples, and both together give 6 lines
        // per click.
        if (held & cmdKey)
            amount *= 2;
        if (held & optionKey)
            amount *= 3;
    }
    // Cleared before scrolling, so one wheel event cannot affect the next click on an arrow.
    fWheelDelta = 0;
    if (amount != 0)
        ScrollToLine(fPEViewInfo[paneIndex].topLine + amount, paneIndex);
}

void CTextView::HorizontalScrollBarAction(ControlPartCode part) {
    if (fActivePEView == kNoViewIndex || !fPEView[fActivePEView])
        return;
    PEView* pane = fPEView[fActivePEView];
    // Characters 7.2 wide are rounded up to 8, which makes an arrow click 40. A page is the pane's
    // width less one such step.
    const SInt32 step = 5 * SInt32(std::ceil(pane->group->charWidth));
    const SInt32 w = SInt32(std::ceil(pane->frame.right) - std::floor(pane->frame.left));
    SInt32 amount = 0;
    switch (part) {
    case kControlUpButtonPart:
        amount = -step;
        break;
    case kControlDownButtonPart:
        amount = step;
        break;
    case kControlPageUpPart:
        amount = -(w - step);
        break;
    case kControlPageDownPart:
        amount = w - step;
        break;
    default:
        break;
    }
    if (part == kControlIndicatorPart && fHorizontalScrollBar)
        amount = GetControl32BitValue(fHorizontalScrollBar) - SInt32(std::lround(fHorizontalOffset + 5));
    if (fWheelDelta != 0)
        amount = fWheelDelta * std::abs(step);
    fWheelDelta = 0;
    const SInt32 value =
        std::clamp<SInt32>(SInt32(std::lround(fHorizontalOffset + 5)) + amount, 0, fHorizontalMaximum);
    // The bar's scale starts at 0 and the offset's at -5, so the 5 added for the calculation is
    // taken off again.
    fHorizontalOffset = float(value) - 5;
    SyncPanesToStoredTopLines();
}

void CTextView::ShowSelection() {
    fArrowInfo.desiredH = -1;
    SInt32 start = 0, end = 0;
    GetSelection(&start, &end);
    const bool startVisible = IsOffsetVisible(start), endVisible = IsOffsetVisible(end);
    // Nothing moves if both ends can be seen. Otherwise a hidden start takes precedence, even when
    // the end is visible.
    if (startVisible && endVisible)
        return;
    if (startVisible)
        ScrollToOffset(end, ScrollPlacement::kThreeQuarters, true);
    else
        ScrollToOffset(start, ScrollPlacement::kQuarter, true);
}

void CTextView::PageUpOrDown(UInt32 modifiers, bool up) {
    CPrefManager* prefs = CPrefManager::Shared();
    const bool moves = prefs && prefs->GetBoolean(CFSTR("PageUpOrDownMovesInsertionPoint"));
    // With the preference on, Option still gives plain scrolling, which leaves the selection
    // alone.
    if (moves && !(modifiers & optionKey)) {
        MoveByPage(up ? -1 : 1, modifiers);
        return;
    }
    ScrollBarAction(fActivePEView, up ? kControlPageUpPart : kControlPageDownPart);
}

void CTextView::MoveByPage(int direction, UInt32 modifiers) {
    PEView* pane = GetActivePEView();
    SInt32 start = 0, end = 0;
    bool paneFlag = false;
    GetSelection(&start, &end, nullptr, &paneFlag);
    const SInt32 anchor = fArrowInfo.anchor;
    // The end opposite the anchor moves. With the anchor at 10 and a selection from 10 to 50,
    // paging up moves 50; without a match, up moves the start and down moves the end.
    const SInt32 moving = direction < 0 ? (start == anchor ? end : start) : (end == anchor ? start : end);
    const SInt32 fixed = moving == start ? end : start;
    const SInt32 L = PEGetLineIndex(pane, moving, true);
    const SInt32 T = pane->topLine;
    // The column is measured once and then kept, so passing through a short line does not lose it.
    // The value -1 means none is remembered.
    if (fArrowInfo.desiredH == -1)
        fArrowInfo.desiredH = PEOffsetToPixel(pane, moving, start != end ? true : paneFlag);
    const SInt32 v = GetVisibleLineCount(fActivePEView);
    SInt32 target = L + direction * (v - 1);
    target = direction < 0 ? std::max<SInt32>(target, 0) : std::min<SInt32>(target, PEGetLineCount(pane) - 1);
    SInt32 offset = 0;
    bool atStart = false;
    PEPixelToOffset(pane, target, fArrowInfo.desiredH, &offset, &atStart);
    if (modifiers & shiftKey) {
        // The moving end can cross the fixed one, so the two are put in order again.
        start = std::min(fixed, offset);
        end = std::max(fixed, offset);
    } else {
        start = end = offset;
    }
    const SInt32 newAnchor = start == end ? -1 : start != anchor ? end : anchor;
    const ArrowInfo kept{fArrowInfo.desiredH, newAnchor};
    const SInt32 topLine = std::max<SInt32>(target - std::max<SInt32>(L - T, 0), 0);
    SetSelection(start, end, PEGetLineOffset(pane, topLine), false, atStart);
    if (topLine == 0)
        ScrollToLine(0, fActivePEView);
    // SetSelection has just cleared the column and the anchor, so they are put back for the next
    // key.
    fArrowInfo = kept;
    ScrollSelectionIntoView(newAnchor != end, false);
    fArrowInfo = kept;
}

// ---------------------------------------------------------------------------
// The wheel

void CTextView::GetScrollTarget(WindowRef* outWindow, QDRect* outBounds) {
    *outWindow = nullptr;
    *outBounds = QDRect();
    // A null window tells the caller that there is nothing to scroll.
    if (!IsVisible() || !GetViewManager())
        return;
    const Rect frame = GetFrame();
    *outWindow = GetWindowRef();
    *outBounds = QDRect{SInt16(std::floor(frame.top)), SInt16(std::floor(frame.left)), SInt16(std::ceil(frame.bottom)),
                        SInt16(std::ceil(frame.right))};
}

SInt16 CTextView::FindPaneAt(HIPoint where) {
    for (SInt16 index = 0; index < kMaxPanes; ++index)
        if (PaneContainsPoint(index, where))
            return index;
    // A point outside the panes, such as one over a scroll bar, goes to the active pane.
    return fActivePEView;
}

OSStatus CTextView::ScrollByWheel(EventRef event, EventMouseWheelAxis axis, SInt32 delta) {
    HIPoint global;
    if (OSStatus status =
            GetEventParameter(event, kEventParamMouseLocation, typeHIPoint, nullptr, sizeof global, nullptr, &global))
        return status;
    const HIPoint where = ConvertScreenPointToContent(GetWindowRef(), CGPointMake(std::round(global.x), std::round(global.y)));
    const SInt16 pane = FindPaneAt(where);
    if (pane == kNoViewIndex)
        return eventNotHandledErr;
    // The sign turns round because a positive delta scrolls towards the start: 3 becomes 3 lines
    // up.
    fWheelDelta = -delta;
    const ControlPartCode part = delta > 0 ? kControlUpButtonPart : kControlDownButtonPart;
    try {
        // Axis 0 is horizontal and 1 vertical. Horizontal movement without a scroll bar ends in
        // the last branch and is left for others to handle.
        if (axis == 0 && fHorizontalScrollBar) {
            HorizontalScrollBarAction(part);
        } else if (axis == 1) {
            ScrollBarAction(pane, part);
        } else {
            fWheelDelta = 0;
            return eventNotHandledErr;
        }
    } catch (const Exception& exception) {
        // The distance must not survive a failure, or the next scroll bar click would use it. The
        // exception is turned into a status so that it does not leave the event handling.
        fWheelDelta = 0;
        return exception.GetError();
    }
    return noErr;
}
