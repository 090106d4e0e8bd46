// CTextView: folding. The storage's fold points (what the language module
// found foldable) against the active pane's collapsed folds: folding and
// unfolding ranges, collapsing fold points singly, all at the top level, at
// a depth or around the caret, the gutter's fold indicators (which lines get
// one, where it stands, how it is drawn and clicked) and the fold-level menu.

#include "textview/CTextView.h"

#include "HIToolbox/Menus.h"
#include "foundation/AppUtilities.h"
#include "foundation/CPrefManager.h"
#include "foundation/Exception.h"
#include "textengine/PERec.h"
#include "textview/NSImage-FoldIndicators.h"
#include "textview/TextViewCommands.h"
#include "windows/CViewManager.h"

#include <algorithm>

// Turns the storage's tree of fold points into collapsed folds of the active pane and into marks
// in the gutter. Commands collect ranges or walk the tree, hand them to the PE calls, and redraw
// only when those succeed. For the gutter, each line is matched to a fold point, the matches
// become a list of indicators, and drawing and clicking both work from a freshly built list. While
// the mouse is held on a mark, fFoldIndicatorState tells the drawing code which one to show
// pressed.
SInt32 CTextView::sFoldMenuLevel = 0;

namespace {

constexpr float kIndicatorWidth = 8;
constexpr float kIndicatorHeight = 9;
constexpr UInt32 kFoldKindExemptA = 3;  // kinds that need no minimum number of lines
constexpr UInt32 kFoldKindExemptB = 4;

// The greatest depth below the top level that holds a fold point.
SInt32 DeepestLevel(const CFoldList* level, SInt32 depth) {
    SInt32 deepest = level->Count() > 0 ? depth : 0;
    for (SInt32 i = 0; i < level->Count(); ++i)
        if (const CFoldList* children = level->GetChildren(i))
            deepest = std::max(deepest, DeepestLevel(children, depth + 1));
    return deepest;
}

}  // namespace

// Folding changes how many lines are shown, so the scroll bars are adjusted as well. A view
// without a manager is not invalidated.
void CTextView::RedrawAfterFolding() {
    AdjustScrollBars(false);
    if (GetViewManager())
        Invalidate();
}

OSErr CTextView::FoldRange(SInt32 start, SInt32 end) {
    CRangeList ranges;
    if (OSErr err = ranges.AddRange(start, end))
        return err;
    return FoldRanges(&ranges, true);
}

// With redraw false the caller has to call RedrawAfterFolding or do the same itself, else the pane
// keeps showing the old lines.
OSErr CTextView::FoldRanges(const CRangeList* ranges, bool redraw) {
    const OSErr err = PEFoldRanges(ActivePane(), ranges);
    if (err == noErr && redraw)
        RedrawAfterFolding();
    return err;
}

OSErr CTextView::FoldSelection() {
    OSErr err = noErr;
    std::unique_ptr<CRangeList> ranges(CopySelectionRanges(&err));
    // A null list without an error code is reported as memFullErr, so that a fold that did not
    // happen is not taken for success.
    if (!ranges)
        return err != noErr ? err : OSErr(memFullErr);
    return FoldRanges(ranges.get(), true);
}

OSErr CTextView::CollapseFoldPoint(CFoldList* level, SInt32 start, SInt32 end, bool redraw) {
    const OSErr err = PECollapseFoldPoint(ActivePane(), level, start, end);
    if (err == noErr && redraw)
        RedrawAfterFolding();
    return err;
}

OSErr CTextView::UnfoldRange(SInt32 start, SInt32 end) {
    CRangeList ranges;
    if (OSErr err = ranges.AddRange(start, end))
        return err;
    return UnfoldRanges(&ranges);
}

OSErr CTextView::UnfoldRanges(const CRangeList* ranges) {
    const OSErr err = PEUnfoldRanges(ActivePane(), ranges);
    if (err == noErr)
        RedrawAfterFolding();
    return err;
}

OSErr CTextView::UnfoldSelectedRanges() {
    OSErr err = noErr;
    std::unique_ptr<CRangeList> ranges(CopySelectionRanges(&err));
    if (!ranges)
        return err != noErr ? err : OSErr(memFullErr);
    return UnfoldRanges(ranges.get());
}

OSErr CTextView::UnfoldFold(SInt32 start, SInt32 end) {
    const OSErr err = PEUnfold(ActivePane(), start, end);
    if (err == noErr)
        RedrawAfterFolding();
    return err;
}

OSErr CTextView::UnfoldAll() {
    const OSErr err = PEUnfoldAll(ActivePane());
    if (err == noErr)
        RedrawAfterFolding();
    return err;
}

OSErr CTextView::SetCollapsedFolds(const CFoldList* folds) {
    const OSErr err = PESetCollapsedFolds(ActivePane(), folds);
    if (err == noErr)
        RedrawAfterFolding();
    return err;
}

// The caller owns the copy. On failure the result is null and the partly filled list is freed; err
// may be null when the reason is not wanted.
CFoldList* CTextView::CopyCollapsedFolds(OSErr* err) {
    auto copy = std::make_unique<CFoldList>();
    const OSErr status = copy->Assign(ActiveGroup()->collapsedFolds);
    if (err)
        *err = status;
    return status == noErr ? copy.release() : nullptr;
}

OSErr CTextView::CollapseAllFoldPoints() {
    CFoldList* level = fTextStorage->GetFoldPoints();
    // A single fold around everything would hide the whole text at once, so if it is the only one
    // and has children, those are collapsed instead.
    if (level->Count() == 1 && level->GetChildren(0) && level->GetChildren(0)->Count() > 0)
        level = level->GetChildren(0);
    CRangeList ranges;
    for (SInt32 i = 0; i < level->Count(); ++i) {
        SInt32 start = 0, end = 0;
        level->GetRange(i, &start, &end);
        // A fold that starts and ends in the same hard line would hide no lines and is left open.
        if (GetHardLineIndex(start) == GetHardLineIndex(end))
            continue;
        // Ranges are gathered first and folded in one call, so a failure here leaves the pane
        // unchanged and success redraws once.
        if (OSErr err = ranges.AddRange(start, end))
            return err;
    }
    return FoldRanges(&ranges, true);
}

OSErr CTextView::CollapseEnclosingFold() {
    SInt32 start = 0;
    // Only the start of the selection counts; with no fold around it the command does nothing and
    // returns noErr.
    GetSelection(&start, nullptr);
    SInt32 index = 0;
    CFoldList* level = fTextStorage->GetFoldPoints()->FindEnclosing(start, start, &index);
    if (!level)
        return noErr;
    SInt32 foldStart = 0, foldEnd = 0;
    level->GetRange(index, &foldStart, &foldEnd);
    return CollapseFoldPoint(level, foldStart, foldEnd, true);
}

// Walks down until depth equals wanted and collapses the folds there, not their children. With
// wanted 1, top-level folds at depth 0 are only passed through. The first error ends the walk, and
// folds collapsed before it stay collapsed.
OSErr CTextView::CollapseLevel(CFoldList* level, SInt32 depth, SInt32 wanted) {
    for (SInt32 i = 0; i < level->Count(); ++i) {
        SInt32 start = 0, end = 0;
        level->GetRange(i, &start, &end);
        if (depth == wanted) {
            if (OSErr err = PECollapseFoldPoint(ActivePane(), fTextStorage->GetFoldPoints(), start, end))
                return err;
        } else if (CFoldList* children = level->GetChildren(i)) {
            if (OSErr err = CollapseLevel(children, depth + 1, wanted))
                return err;
        }
    }
    return noErr;
}

OSErr CTextView::CollapseFoldsAtLevel(SInt32 level) {
    PEView* pane = ActivePane();
    OSErr err = noErr;
    {
        // Holds back updates while many folds change. The destructor ends this at the closing
        // brace, on errors too, so the scroll bars below are adjusted after the deferral is over.
        struct StDeferredUpdate {
            PEView* pane;
            explicit StDeferredUpdate(PEView* p) : pane(p) { PEBeginDeferredUpdate(pane); }
            ~StDeferredUpdate() { PEEndDeferredUpdate(pane); }
        } deferred(pane);
        // Everything is opened first, so the result depends on the level alone and not on what was
        // collapsed before.
        err = PEUnfoldAll(pane);
        if (err == noErr)
            err = CollapseLevel(fTextStorage->GetFoldPoints(), 0, level);
    }
    AdjustScrollBars(false);
    // The steps from the scroll bars on run even after an error, since some folds may have changed
    // by then.
    ScrollSelectionIntoView(false, false);
    if (GetViewManager())
        Invalidate();
    return err;
}

OSStatus CTextView::BuildFoldLevelMenu(MenuRef menu) {
    const SInt32 levels = DeepestLevel(fTextStorage->GetFoldPoints(), 0);
    // With top-level folds only, the depth is 0 and the menu is left as it was.
    if (levels <= 0 || !menu)
        return noErr;
    DeleteMenuItemsFrom(menu, 1);
    // Titles run from 1 because level 0 is the top. All items share one command, so the command
    // alone does not tell which level was picked.
    for (SInt32 n = 1; n <= levels; ++n) {
        auto title = Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%d"), int(n)));
        AppendMenuItemTextWithCFString(menu, title.Get(), 0, kCmdCollapseAtLevel, nullptr);
    }
    return noErr;
}

void CTextView::SetFoldMenuLevel(SInt32 level) { sFoldMenuLevel = level; }

// --- Indicators ---------------------------------------------------------------------------

bool CTextView::FindFoldPointOnLine(CFoldList* level, SInt32 line, SInt32* start, SInt32* end, SInt32* endLine,
                                    UInt32* kind, bool* startsEarlier) {
    PEView* pane = ActivePane();
    const SInt32 lines = GetHardLineCount();
    if (line < 0 || line >= lines)
        return false;
    const SInt32 d = PEGetHardLineOffset(pane, line);
    const SInt32 e = line + 1 < lines ? PEGetHardLineOffset(pane, line + 1) : TextLength();
    // The line covers d up to e; the two are equal for an empty last line, which has nothing to
    // fold.
    if (d == e)
        return false;
    *startsEarlier = false;
    for (;;) {
        SInt32 index = 0, count = 0;
        if (!level->FindOverlapping(d, e, &index, &count))
            return false;
        SInt32 s = 0, t = 0;
        level->GetFold(index, &s, &t, kind);
        if (s < d && t > e) {
            level = level->GetChildren(index);
            if (!level)
                return false;
            continue;
        }
        if (s < d) {
            *startsEarlier = true;
        } else {
            SInt32 k = index;
            for (; k < index + count; ++k) {
                level->GetFold(k, &s, &t, kind);
                if (t >= e)
                    break;
            }
            if (k == index + count || s >= e)
                return false;
        }
        SInt32 foldStart = 0, foldEnd = 0;
        // If either end lies in a collapsed fold that reaches beyond this one, the fold point is
        // hidden and gets no mark. A collapsed fold of exactly s to t passes, since that is this
        // fold itself.
        for (SInt32 offset : {s, t})
            if (PEGetCollapsedFoldAt(pane, offset, &foldStart, &foldEnd) && (foldStart < s || foldEnd > t))
                return false;
        *start = s;
        *end = t;
        *endLine = PEGetHardLineIndex(pane, t);
        return true;
    }
}

// The result is at least 1, whatever the preference says, so a fold within one line gets no
// indicator even for the exempt kinds.
SInt16 CTextView::MinimumFoldLines(UInt32 kind) {
    if (kind == kFoldKindExemptA || kind == kFoldKindExemptB)
        return 1;
    CPrefManager* prefs = CPrefManager::Shared();
    const SInt16 minimum = prefs ? prefs->GetShortForLanguage(PreferenceLanguage(), CFSTR("MinimumLinesForBlockFold")) : 1;
    return std::max<SInt16>(minimum, 1);
}

bool CTextView::BuildFoldIndicators(SInt16 paneIndex, bool visibleOnly, std::vector<FoldIndicatorInfo>* out) {
    // Cleared first, so a pane without a gutter or a text without fold points leaves an empty list
    // and still returns true.
    out->clear();
    if (!ComputeGutterRect(paneIndex) || fTextStorage->GetFoldPointCount() == 0)
        return true;
    PEView* pane = GetPEViewPtr(paneIndex);
    const SInt32 count = PEGetLineCount(pane);
    // Kept at 1 or more because it is a divisor below.
    const SInt16 lineHeight = std::max<SInt16>(GetLineHeight(), 1);
    SInt32 first = visibleOnly ? GetTopLineOfPane(paneIndex) : 0;
    // One line is added for a partly visible one: a frame 200 high with lines of 16 gives 12 + 1 =
    // 13 lines, but never past the last line.
    const SInt32 last =
        visibleOnly ? std::min(count, first + SInt32((pane->frame.bottom - pane->frame.top) / lineHeight) + 1) : count;
    SInt32 previousHardLine = -1;
    SInt32 previousStart = -1;
    for (SInt32 line = first; line < last; ++line) {
        const SInt32 hardLine = PEGetHardLineIndex(pane, PEGetLineOffset(pane, line));
        // A wrapped hard line takes up several display lines; only the first of them is looked up.
        if (hardLine == previousHardLine)
            continue;
        previousHardLine = hardLine;
        SInt32 start = 0, end = 0, endLine = 0;
        UInt32 kind = 0;
        bool startsEarlier = false;
        if (!FindFoldPointOnLine(fTextStorage->GetFoldPoints(), hardLine, &start, &end, &endLine, &kind,
                                 &startsEarlier))
            continue;
        if (start == previousStart)
            continue;
        previousStart = start;
        const SInt32 startLine = startsEarlier ? PEGetHardLineIndex(pane, start) : hardLine;
        if (endLine - startLine < MinimumFoldLines(kind))
            continue;
        SInt32 foldStart = -1, foldEnd = -1;
        // Both ends must match. A collapsed fold that only starts at the same place is a different
        // one and leaves this indicator open.
        const bool collapsed = PEGetCollapsedFoldAt(pane, start, &foldStart, &foldEnd) && foldStart == start &&
                               foldEnd == end;
        out->push_back(FoldIndicatorInfo{collapsed, startLine, endLine, start, end, kind});
    }
    return true;
}

bool CTextView::FindFoldIndicator(const std::vector<FoldIndicatorInfo>& indicators, SInt32 which, SInt32 line,
                                  FoldIndicatorInfo* out) {
    if (which != 0 && which != 1)
        return false;
    // 0 looks at starting lines and 1 at ending lines; the first match in list order wins, and
    // *out is untouched when there is none.
    for (const FoldIndicatorInfo& info : indicators)
        if ((which == 0 ? info.startLine : info.endLine) == line) {
            *out = info;
            return true;
        }
    return false;
}

// Gives the full gutter width of the line for hit tests and redrawing, or the small box for the
// picture. An empty Rect means that there is no gutter or that the line is outside the pane, and
// callers skip the mark.
Rect CTextView::GetFoldIndicatorRect(SInt16 paneIndex, const FoldIndicatorInfo& info, SInt32 which, bool wholeLine) {
    if (!ComputeGutterRect(paneIndex))
        return Rect();
    PEView* pane = GetPEViewPtr(paneIndex);
    const SInt32 offset = which == kFoldMarkEnd ? info.end : info.start;
    const Rect line = PEGetLineRect(pane, PEGetLineIndex(pane, offset, true));
    if (line.IsEmpty() || line.bottom <= pane->frame.top || line.top >= pane->frame.bottom)
        return Rect();
    const Rect gutter = fGutterRect;
    const Rect whole(line.top, gutter.left, line.bottom, gutter.right);
    if (wholeLine)
        return whole;
    // Centres the box, which may stick out of a line lower than 9. For a line from 20 to 36, top
    // is 20 + (16 - 9) / 2 = 23.5; in a gutter from 0 to 20, left is 6.
    const float top = line.top + (line.bottom - line.top - kIndicatorHeight) / 2;
    const float left = gutter.left + (gutter.right - gutter.left - kIndicatorWidth) / 2;
    return Rect(top, left, top + kIndicatorHeight, left + kIndicatorWidth);
}

void CTextView::DrawFoldIndicator(CGContextRef context, SInt16 paneIndex, const FoldIndicatorInfo& info, SInt32 which,
                                  bool active, bool pressed) {
    const Rect box = GetFoldIndicatorRect(paneIndex, info, which, false);
    if (!context || box.IsEmpty())
        return;
    NSImage* image = NSImageFoldIndicators::imageForFoldIndicator(int(which), active, pressed, IsBackgroundDark(active));
    StNSGraphicsContext current(context, true);
    image->drawInRect(NSMakeRect(box.left, box.top, box.right - box.left, box.bottom - box.top), NSZeroRect,
                      NSCompositeSourceOver, 1.0, true);
}

void CTextView::DrawFoldIndicators(SInt16 paneIndex, CGContextRef context) {
    std::vector<FoldIndicatorInfo> indicators;
    if (!BuildFoldIndicators(paneIndex, true, &indicators))
        return;
    const bool active = IsActive();
    for (const FoldIndicatorInfo& info : indicators) {
        // The list is rebuilt for each drawing, so the tracked indicator is recognised by its pane
        // and its two offsets and not by its address.
        const bool tracked = fFoldIndicatorState.tracking && fFoldIndicatorState.paneIndex == paneIndex &&
                             fFoldIndicatorState.info.start == info.start && fFoldIndicatorState.info.end == info.end;
        const bool pressedStart = tracked && fFoldIndicatorState.inside && fFoldIndicatorState.which != kFoldMarkEnd;
        const bool pressedEnd = tracked && fFoldIndicatorState.inside && fFoldIndicatorState.which == kFoldMarkEnd;
        DrawFoldIndicator(context, paneIndex, info, info.collapsed ? kFoldMarkCollapsed : kFoldMarkStart, active,
                          pressedStart);
        // A collapsed fold shows one mark; its end lies in the hidden text.
        if (!info.collapsed)
            DrawFoldIndicator(context, paneIndex, info, kFoldMarkEnd, active, pressedEnd);
    }
}

// Follows the mouse until NextMouseStep reports the end and returns whether it was over the mark's
// line then. *modifiers receives the keys held at release.
bool CTextView::TrackFoldIndicator(SInt16 paneIndex, const FoldIndicatorInfo& info, SInt32 which, UInt32* modifiers) {
    const Rect whole = GetFoldIndicatorRect(paneIndex, info, which, true);
    if (whole.IsEmpty())
        return false;
    // The old state is put back by StRestore on leaving, so the mark does not stay pressed after
    // the click.
    const FoldIndicatorState saved = fFoldIndicatorState;
    fFoldIndicatorState = FoldIndicatorState{true, true, paneIndex, info, which};
    auto invalidate = [&] {
        if (GetViewManager())
            CView::InvalidateRect(whole);
    };
    invalidate();
    struct StRestore {
        CTextView* view;
        FoldIndicatorState saved;
        ~StRestore() { view->fFoldIndicatorState = saved; }
    } restore{this, saved};
    FloatPoint point;
    bool goesOn = true;
    while (goesOn) {
        goesOn = NextMouseStep(&point);
        // Left and top belong to the area, right and bottom do not, so a point on the border of
        // two lines counts for the lower one only.
        const bool inside = point.h >= whole.left && point.v >= whole.top && point.h < whole.right &&
                            point.v < whole.bottom;
        // Redraws only when the pointer crosses the border, not at each step.
        if (inside != fFoldIndicatorState.inside) {
            fFoldIndicatorState.inside = inside;
            invalidate();
        }
    }
    if (modifiers)
        *modifiers = GetCurrentEventKeyModifiers();
    // Read into a local before the saved state returns; the last invalidation then lets the mark
    // be drawn released.
    const bool inside = fFoldIndicatorState.inside;
    invalidate();
    return inside;
}

// A click on a fold indicator folds or unfolds its block once the button is
// released over it; the Option key takes the nested blocks along.
void CTextView::ClickGutter(FloatPoint where, UInt32 modifiers, double) {
    const SInt16 paneIndex = FindPaneAt(where.ToCGPoint());
    if (paneIndex == kNoViewIndex)
        return;
    // The fold commands work on the active pane, so the clicked one has to become active before
    // any of them is called.
    if (paneIndex != fActivePEView)
        SetActivePane(paneIndex);
    std::vector<FoldIndicatorInfo> indicators;
    if (!BuildFoldIndicators(paneIndex, true, &indicators))
        return;
    for (const FoldIndicatorInfo& info : indicators) {
        const SInt32 marks[] = {info.collapsed ? kFoldMarkCollapsed : kFoldMarkStart, kFoldMarkEnd};
        for (SInt32 which : marks) {
            if (which == kFoldMarkEnd && info.collapsed)
                continue;
            const Rect whole = GetFoldIndicatorRect(paneIndex, info, which, true);
            // Only the height is compared, so a click anywhere across the gutter on that line
            // counts, not just on the picture.
            if (whole.IsEmpty() || where.v < whole.top || where.v >= whole.bottom)
                continue;
            UInt32 released = modifiers;
            if (!TrackFoldIndicator(paneIndex, info, which, &released))
                return;
            // Option counts when held at the press or at the release.
            const bool nested = ((modifiers | released) & optionKey) != 0;
            OSErr err = noErr;
            // With a collapsed fold, Option opens the range and what is folded in it, while a
            // plain click opens this one fold. For an open one, Option goes through the fold
            // points and a plain click folds just the range.
            if (info.collapsed)
                err = nested ? UnfoldRange(info.start, info.end) : UnfoldFold(info.start, info.end);
            else if (nested)
                err = CollapseFoldPoint(fTextStorage->GetFoldPoints(), info.start, info.end, true);
            else
                err = FoldRange(info.start, info.end);
            if (err != noErr)
                LogErrorAtLocation(CODE_LOCATION, err);
            // One click acts on one mark. The list describes the text as it was before folding, so
            // it is not used any further.
            return;
        }
    }
}

SInt32 CTextView::GetTopLineOfPane(SInt16 paneIndex) {
    PEView* pane = GetPEViewPtr(paneIndex);
    return pane ? pane->topLine : 0;
}
