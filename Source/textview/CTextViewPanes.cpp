// CTextView: access to the panes and their measurements, the rectangles of
// the line-number bar and the gutter, and drawing.

#include "textview/CTextView.h"

#include "Graphics/NSColor.h"
#include "Graphics/NSFont.h"
#include "HIToolbox/HITheme.h"
#include "foundation/CPrefManager.h"
#include "foundation/DrawingUtilities.h"
#include "foundation/Exception.h"
#include "textview/TextViewStatusBarItems.h"
#include "windows/CViewManager.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <set>

namespace {

// Widths in points. ComputeLineNumberBarRect adds one more, so the bar really takes 46 points
// below kWideLineBarLines lines and 71 from there on.
constexpr float kNarrowLineBarWidth = 45;
constexpr float kWideLineBarWidth = 70;
constexpr SInt32 kWideLineBarLines = 100000;
// Beside the bar the gutter starts on the bar's last point, so the two together take 45 + 18 = 63
// points, not 64.
constexpr float kGutterWidthBesideBar = 18;
constexpr float kGutterWidthAlone = 19;
constexpr SInt32 kMeasureChunk = 2048;

// Filled once, even if several threads arrive together, and only read afterwards. The buffer has
// no terminator, so a caller must pass a length, at most kMeasureChunk.
const UniChar* MeasuringBuffer() {
    static UniChar buffer[kMeasureChunk];
    static std::once_flag filled;
    std::call_once(filled, [] { std::fill(std::begin(buffer), std::end(buffer), UniChar('W')); });
    return buffer;
}

// The text views alive now, so that a pane's reference value is trusted only
// when it names one of them. Main thread.
std::set<const void*>& LiveViews() {
    static std::set<const void*> views;
    return views;
}

}  // namespace

// The reference value is looked up by address before anything is read through it, so a value left
// behind by a destroyed view gives null. It must hold the same CTextView pointer that
// RegisterLiveView stored; the cast back from void* relies on that.
CTextView* CTextView::ViewOfPane(const PEView* pane) {
    if (!pane || !pane->refCon || !LiveViews().count(pane->refCon))
        return nullptr;
    return static_cast<CTextView*>(pane->refCon);
}

// A linear search. When several live views share one storage, the first in the set's address order
// is returned, which says nothing about which of them is active or in front.
CTextView* CTextView::FindLiveViewOfStorage(const CTextStorage* storage) {
    for (const void* live : LiveViews())
        if (auto* view = static_cast<CTextView*>(const_cast<void*>(live)); view->GetTextStorage() == storage)
            return view;
    return nullptr;
}

// The pointer is only compared, never followed, so a caller may pass one whose view may already be
// gone.
bool CTextView::IsLiveView(const CTextView* view) { return LiveViews().count(view) > 0; }

// Repeating a call does no harm: the set ignores a second insert and the erasing of an absent
// view. A view must be taken out before its memory goes, because FindLiveViewOfStorage calls into
// every view it finds here.
void CTextView::RegisterLiveView(bool live) {
    if (live)
        LiveViews().insert(this);
    else
        LiveViews().erase(this);
}

void CTextView::DrawBackgroundHook(const CGRect* rect, PEView* pane, HIShapeRef, CGContextRef context) {
    CTextView* view = ViewOfPane(pane);
    if (!view || !rect || !context)
        return;
    // The fill covers just the rectangle passed in, while the guides span the whole pane frame.
    // The fill must come first or it would paint over them.
    view->DrawPaneBackground(Rect(*rect), context);
    view->DrawGuides(pane, pane->frame, context);
}

// The pane is fetched before any state changes, so a bad index or an empty slot raises with the
// old pane still active. With the focus in this view, the record's focus is cleared and then given
// to the new pane; the active pane is set with or without focus.
void CTextView::SetActivePane(SInt16 index) {
    PEView* pane = GetPEViewPtr(index);
    fActivePEView = index;
    PERec* record = fTextStorage->GetRecord();
    if (IsFocus()) {
        PESetFocusPane(nullptr, record);
        PESetFocusPane(pane, record);
    }
    PESetActivePane(pane, record);
}

// The range test must precede the array access. An index out of range and an empty slot raise
// different errors. Code that can live without a pane, such as GetWidthOfCharacters, reads fPEView
// directly instead.
PEView* CTextView::GetPEViewPtr(SInt16 index) {
    if (index < 0 || index >= kMaxPanes)
        RaiseOSErr(CODE_LOCATION, kTextViewPaneIndexErr);
    if (!fPEView[index])
        RaiseOSErr(CODE_LOCATION, kTextViewPaneMissingErr);
    return fPEView[index];
}

// Empty slots are skipped, so the block gets a non-null pane together with its slot index. Returns
// true only if the block set its stop flag, which ends the walk before the next pane.
bool CTextView::ForEachPane(const std::function<void(SInt16, PEView*, bool*)>& block) {
    for (SInt16 index = 0; index < kMaxPanes; ++index) {
        if (!fPEView[index])
            continue;
        bool stop = false;
        block(index, fPEView[index], &stop);
        if (stop)
            return true;
    }
    return false;
}

// Names the two slots itself and does not follow kMaxPanes, so a change to the number of panes has
// to be made here too.
SInt16 CTextView::CountPanes() const { return SInt16((fPEView[0] ? 1 : 0) + (fPEView[1] ? 1 : 0)); }

// Redraws a whole pane if a range may be showing in it. Ranges must be in ascending order: the
// first one that does not end before the pane's first visible offset settles the matter, since
// later ones start further down.
void CTextView::InvalidatePanesShowingRanges(const CRangeList* ranges) {
    if (!ranges || ranges->GetCount() == 0)
        return;
    const bool softWrap = IsSoftWrapped();
    ForEachPane([&](SInt16, PEView* pane, bool*) {
        const SInt16 height = pane->group->lineHeight > 0 ? pane->group->lineHeight : 1;
        // Both sides of the comparison below must count the same kind of line: display lines under
        // soft wrap, hard lines otherwise.
        const SInt32 top = softWrap ? PEGetLineIndex(pane, pane->firstVisibleOffset, true) : pane->topLine;
        const SInt32 last = top + SInt32(std::lround((pane->frame.bottom - pane->frame.top) / height));
        for (SInt32 i = 0; i < ranges->GetCount(); ++i) {
            SInt32 start = 0, end = 0;
            ranges->GetRange(i, &start, &end);
            if (end < pane->firstVisibleOffset)
                continue;
            // A range that starts above the pane and reaches into it gets a line before top, which
            // also passes the test.
            const SInt32 line = softWrap ? PEGetLineIndex(pane, start, true) : PEGetHardLineIndex(pane, start);
            if (line <= last)
                PEInvalidateAll(pane);
            break;
        }
    });
}

SInt16 CTextView::GetLineHeight() { return ActiveGroup()->lineHeight; }

// Adding a half before rounding takes a fractional width up: 7.2 becomes 7.7 and then 8.
SInt16 CTextView::GetSpaceWidth() { return SInt16(std::lrint(ActiveGroup()->spaceWidth + 0.5)); }

NSFont* CTextView::GetFont() { return ActiveGroup()->font.Get(); }

float CTextView::GetMagnification() { return ActiveGroup()->magnification; }

bool CTextView::IsFixedPitchFont() { return ActiveGroup()->fixedPitch; }

// A null font, a zero tab width and a zero magnification each mean "leave as it is". If the font
// call fails, its error is returned before the tab width, the layout or the scroll bars are
// touched.
OSStatus CTextView::SetFontAndTabWidth(NSFont* font, SInt16 tabWidth, float magnification) {
    if (!font && magnification == 0 && tabWidth == 0)
        return noErr;
    PEView* pane = GetActivePEView();
    if (font || magnification != 0) {
        CPrefManager* prefs = CPrefManager::Shared();
        // The multiplier never goes below 1, so a preference that reads as 0 gives normal spacing,
        // as does a missing preference manager.
        const float spacing = std::max(1.0f, prefs ? prefs->GetFloat(CFSTR("EditorLineSpacingMultiplier")) : 1.0f);
        // PESetFont takes font and scale together, so whichever of the two was not given is filled
        // in from the pane's current group.
        NSFont* applied = font ? font : pane->group->font.Get();
        const float scale = magnification != 0 ? magnification : pane->group->magnification;
        if (OSStatus err = PESetFont(pane, applied, spacing, scale))
            return err;
        UpdatePageGuideOffset();
    }
    if (tabWidth != 0)
        SetTabWidth(tabWidth);
    // The new metrics affect more than the active pane, so each pane is redrawn and laid out again
    // before the scroll bars are adjusted to the result.
    ForEachPane([](SInt16, PEView* each, bool*) { PEInvalidateAll(each); });
    LayoutPanes();
    AdjustScrollBars(false);
    return noErr;
}

// The storage measures its longest line in columns of this width.
void CTextView::SetTabWidth(SInt16 characters) {
    PESetTabWidth(GetActivePEView(), characters);
    ApplySoftWrapIndentation(true);
    if (fTextStorage)
        fTextStorage->SetTabWidth(characters);
}

// Measures a run of the letter W, which is exact for a fixed-pitch font and generous for most text
// in a proportional one. Without an active pane, or when measuring fails with a negative width,
// the answer is 0.
int CTextView::GetWidthOfCharacters(SInt32 count) {
    if (count <= 0 || fActivePEView == kNoViewIndex || !fPEView[fActivePEView])
        return 0;
    PEView* pane = fPEView[fActivePEView];
    const UniChar* buffer = MeasuringBuffer();
    // A full chunk is measured once and multiplied, so long counts stay cheap: 5000 characters are
    // 2 × 2048 + 904, which takes two measurements.
    const float chunk = count >= kMeasureChunk ? PEMeasureText(pane, buffer, kMeasureChunk) : 0;
    const float rest = PEMeasureText(pane, buffer, count % kMeasureChunk);
    if (chunk < 0 || rest < 0)
        return 0;
    return int(std::lrint(float(count / kMeasureChunk) * chunk + rest + 0.5f));
}

// The result lands in fLineNumberBarRect, which the next call overwrites for whichever pane it
// names, so read it right after the call. The pane index moves only the top and bottom; the width
// comes from the storage and the active pane, so the bars of both panes are equally wide.
bool CTextView::ComputeLineNumberBarRect(SInt16 paneIndex) {
    fLineNumberBarRect = Rect();
    if (!fShowLineNumbers)
        return false;
    Rect bar = GetFrame();
    SInt32 lines = TextLength() >= 0 ? fTextStorage->GetLineBreakCount() : 0;
    // Soft wrap can give more display lines than there are line breaks, so the larger count picks
    // the width.
    if (fActivePEView != kNoViewIndex && fPEView[fActivePEView])
        lines = std::max(lines, fPEView[fActivePEView]->group->displayLineCount);
    bar.right = bar.left + (lines < kWideLineBarLines ? kNarrowLineBarWidth : kWideLineBarWidth);
    if (TextStatusBarShown())
        bar.bottom -= float(fScrollBarWidth);
    bar.right += 1;
    // Each bar runs one point into the split bar. With the split bar from 200 to 208, the upper
    // bar ends at 201 and the lower one starts at 207. DrawSplitter runs after the bars and paints
    // over the overlap.
    if (fPEView[1]) {
        const Rect split = GetSplitBarRect();
        if (paneIndex == 1)
            bar.top = split.bottom - 1;
        else
            bar.bottom = split.top + 1;
    }
    fLineNumberBarRect = bar;
    return true;
}

// Beside a visible bar the gutter takes over its top and bottom, and fLineNumberBarRect is
// recomputed for the same pane on the way. With the gutter hidden, that rectangle is left
// untouched.
bool CTextView::ComputeGutterRect(SInt16 paneIndex) {
    fGutterRect = Rect();
    if (!fShowGutter)
        return false;
    if (ComputeLineNumberBarRect(paneIndex)) {
        fGutterRect = fLineNumberBarRect;
        // With the frame's left edge at 0, the bar covers 0 to 46 and the gutter 45 to 63.
        fGutterRect.left = fLineNumberBarRect.right - 1;
        fGutterRect.right = fGutterRect.left + kGutterWidthBesideBar;
        return true;
    }
    const Rect frame = GetFrame();
    // Rect takes its edges in the order top, left, bottom, right.
    fGutterRect = Rect(frame.top, frame.left, frame.bottom - float(fScrollBarWidth), frame.left + kGutterWidthAlone);
    if (fGutterRect.left <= 0)
        fGutterRect.left -= 1;
    return true;
}

SInt16 CTextView::GetLineNumberBarWidth() {
    ComputeLineNumberBarRect(0);
    return SInt16(fLineNumberBarRect.right - fLineNumberBarRect.left);
}

SInt16 CTextView::GetGutterWidth() {
    ComputeGutterRect(0);
    return SInt16(fGutterRect.right - fGutterRect.left);
}

// Starts from the whole frame and takes away, in turn, the bar and gutter on the left, the
// scroll-bar column on the right and the rows at the bottom, then cuts the rest to the pane's
// band. A frame too small for all this gives an empty rectangle, never an inverted one, because
// right and bottom are held at left and top.
Rect CTextView::GetTextAreaRect(SInt16 paneIndex) {
    Rect area = GetFrame();
    float left = area.left;
    if (ComputeLineNumberBarRect(paneIndex))
        left = std::max(left, fLineNumberBarRect.right);
    if (ComputeGutterRect(paneIndex))
        left = std::max(left, fGutterRect.right);
    area.left = left;
    area.right = std::max(area.left, area.right - float(fScrollBarWidth));
    // The horizontal bar's row, then the full-width status bar below it.
    if (HorizontalBarShown())
        area.bottom -= float(fScrollBarWidth);
    if (FullWidthStatusBar())
        area.bottom -= float(fScrollBarWidth);
    float top = area.top, bottom = area.bottom;
    GetPaneBand(paneIndex, &top, &bottom);
    area.top = top;
    area.bottom = std::max(top, std::min(bottom, area.bottom));
    return area;
}

// Returns the pane under a point, or kNoViewIndex. The flags are cleared first, so they are valid
// on a miss too. A click in the line-number bar counts only while line selection is allowed, by
// the option key or the preference; otherwise the search goes on.
SInt16 CTextView::FindPaneAndMarginAt(HIPoint where, UInt32 modifiers, UInt32* marginFlags) {
    UInt32 ignored = 0;
    UInt32& flags = marginFlags ? *marginFlags : ignored;
    flags = 0;
    CPrefManager* prefs = CPrefManager::Shared();
    const bool lineSelection =
        (modifiers & optionKey) || (prefs && prefs->GetBoolean(CFSTR("AllowSingleClickLineSelection")));
    // Right and bottom edges are excluded, so a point on the border of two adjoining rectangles
    // belongs to just one.
    const auto inside = [&](const Rect& r) {
        return where.y >= r.top && where.y < r.bottom && where.x >= r.left && where.x < r.right;
    };
    for (SInt16 index = 0; index < kMaxPanes; ++index) {
        PEView* pane = fPEView[index];
        if (!pane)
            continue;
        Rect area = pane->frame;
        // The text's left margin lies inside the pane, left of the text.
        const bool fullyLeft = pane->hScroll <= -5;
        // Taken from the pane's own left edge, so it must be computed before area.left is replaced
        // below. With the edge at 63 and hScroll at -5 the text starts at 68, and points left of
        // 69 can select lines.
        const float textLeft = area.left - pane->hScroll;
        if (fullyLeft) {
            if (ComputeGutterRect(index))
                area.left = fGutterRect.right + 2;
            else if (ComputeLineNumberBarRect(index))
                area.left = fLineNumberBarRect.right + 2;
            else
                area.left = GetFrame().left + 1;
        }
        if (inside(area)) {
            if (fullyLeft && where.x < textLeft + 1 && lineSelection)
                flags = kMarginLineSelection;
            return index;
        }
        // The gutter is tested before the bar, so the one column they share counts as gutter.
        if (ComputeGutterRect(index) && inside(fGutterRect)) {
            flags = kMarginGutter;
            return index;
        }
        if (ComputeLineNumberBarRect(index) && inside(fLineNumberBarRect) && lineSelection) {
            flags = kMarginLineSelection;
            return index;
        }
    }
    return kNoViewIndex;
}

// The pane frames come first, so that the scroll bars and the soft wrap are worked out from the
// new sizes.
void CTextView::LayoutPanes() {
    ForEachPane([this](SInt16 index, PEView* pane, bool*) { PESetViewFrame(pane, GetTextAreaRect(index)); });
    LayoutScrollBars();
    UpdateSoftWrap(false);
}

void CTextView::Layout() {
    // A new frame size can make the stored split position invalid. If correcting it succeeds, that
    // call has done the layout, and going on would repeat it.
    const double normalized = NormalizeSplitPosition(fSplitPosition);
    if (normalized != fSplitPosition && SetSplitPosition(normalized, false, false))
        return;  // laid out by the split change
    ComputeSplitBarRects();
    LayoutPanes();
    AdjustScrollBars(false);
    LayoutStatusBarItems(false);
    if (fMovingSplitBar && GetViewManager())
        Invalidate();
}

void CTextView::SetFrame(const Rect& frame) {
    // The frame must be stored first: GetTextAreaRect starts from GetFrame.
    CView::SetFrame(frame);
    LayoutPanes();
}

// ---------------------------------------------------------------------------
// Drawing

void CTextView::DrawPaneBackground(const Rect& area, CGContextRef context) {
    // Opaque white stands when no background colour is set.
    CGFloat r = 1, g = 1, b = 1, a = 1;
    if (fBackgroundColor)
        fBackgroundColor->getRed(&r, &g, &b, &a);
    CGContextSetRGBFillColor(context, r, g, b, a);
    CGContextFillRect(context, area.ToCGRect());
}

void CTextView::DrawLineNumberBar(SInt16 paneIndex, PEView* pane, CGContextRef context) {
    if (!ComputeLineNumberBarRect(paneIndex))
        return;
    Rect bar = fLineNumberBarRect;
    // Only the part being redrawn: the lines of the rest are on the screen.
    float clipTop = bar.top, clipBottom = bar.bottom;
    // Without an update shape the whole bar is drawn. With one, its bounding box sets the limits,
    // so lines between two separate dirty parts are drawn again as well.
    if (HIShapeRef update = GetViewManager() ? GetViewManager()->GetDrawingShape() : nullptr) {
        const CGRect whole = bar.ToCGRect();
        if (!HIShapeIntersectsRect(update, &whole))
            return;
        CGRect bounds;
        HIShapeGetBounds(update, &bounds);
        clipTop = std::max(clipTop, float(CGRectGetMinY(bounds)));
        clipBottom = std::min(clipBottom, float(CGRectGetMaxY(bounds)));
    }
    CGContextSetRGBFillColor(context, 0.93, 0.93, 0.93, 1);
    CGContextFillRect(context, Rect(clipTop, bar.left, clipBottom, bar.right).ToCGRect());
    const SInt16 height = pane->group->lineHeight;
    if (height <= 0)
        return;
    const SInt32 count = PEGetLineCount(pane);
    // With 15-point lines, a pane top of 0 and a clip starting at 100, 6 lines are skipped; the
    // next one, from 90 to 105, is partly inside and is drawn. The lower limit of 0 covers a bar
    // that starts above its pane's text.
    const SInt32 skipped = std::max<SInt32>(0, SInt32(std::floor((clipTop - pane->frame.top) / float(height))));
    CGContextSetRGBFillColor(context, 0.45, 0.45, 0.45, 1);
    // The <= lets in one line beyond the visible count, for a last line that shows only in part.
    // The break below stops the loop once lines pass the bar or the clip.
    for (SInt32 line = pane->topLine + skipped; line < count && line <= pane->topLine + pane->visibleLineCount;
         ++line) {
        const float top = pane->frame.top + float(line - pane->topLine) * float(height);
        if (top >= bar.bottom || top >= clipBottom)
            break;
        auto label = Adopt(CopyLineNumberLabel(paneIndex, line));
        HIRect box = CGRectMake(bar.left, top, bar.right - bar.left - 4, height);
        HIThemeTextInfo info;
        info.fontID = kThemeMiniSystemFont;
        info.horizontalFlushness = kHIThemeTextHorizontalFlushRight;
        info.truncationPosition = kHIThemeTextTruncationEnd;
        info.truncationMaxLines = 1;
        HIThemeDrawTextBox(label.Get(), &box, &info, context, kHIThemeOrientationNormal);
    }
}

CFStringRef CTextView::CopyLineNumberLabel(SInt16 paneIndex, SInt32 line) {
    PEView* pane = GetPEViewPtr(paneIndex);
    PERec* record = fTextStorage->GetRecord();
    // Folds join hard lines into one display line, as soft wrap splits them:
    // either way the bar may count hard lines.
    const bool hardNumbers = pane->group->useHardLineNumbers && (IsSoftWrapped() || pane->group->hasCollapsedFolds);
    const SInt32 start = PEGetLineOffset(pane, line);
    const bool continuation = hardNumbers && PEFindLineStart(start, record) != start;
    if (continuation && line != pane->topLine)
        return CFStringCreateCopy(nullptr, CFSTR("\u2026"));
    // Both line indexes count from 0, the labels from 1.
    const SInt32 number = (hardNumbers ? PEGetHardLineOfOffset(record, start) : line) + 1;
    return CopyStringFromInteger(UInt32(std::max<SInt32>(number, 0)), continuation);
}

CFStringRef CopyStringFromInteger(UInt32 value, bool withEllipsis) {
    return CFStringCreateWithFormat(nullptr, nullptr, withEllipsis ? CFSTR("%u\u2026") : CFSTR("%u"), unsigned(value));
}

// The page guide and the tab stops, behind the text at the guides' opacities.
void CTextView::DrawGuides(PEView* pane, const Rect& area, CGContextRef context) {
    // The guides scroll sideways with the text: a negative hScroll moves them right by the same
    // amount as the text's start.
    const float origin = area.left - pane->hScroll;
    CGContextSaveGState(context);
    CGContextSetLineWidth(context, 1);
    // A zero tab width must be kept out, because the loop below would never advance.
    if (fShowTabStops && pane->group->tabWidth > 0) {
        CGContextSetRGBStrokeColor(context, 0, 0, 0, sGuideAlpha);
        // Tab stops end at the page guide when it is shown, so no stop falls on or beyond it.
        const float right = fShowPageGuide ? origin + fPageGuideOffset : area.right;
        for (float x = origin + pane->group->tabWidth; x < right && x < area.right; x += pane->group->tabWidth) {
            if (x <= area.left)
                continue;
            // The half point centres a one-point line on a pixel column: an x of 92.4 becomes 92.5
            // and fills 92 to 93 at unscaled resolution, instead of smearing over two columns.
            CGContextMoveToPoint(context, std::floor(x) + 0.5, area.top);
            CGContextAddLineToPoint(context, std::floor(x) + 0.5, area.bottom);
        }
        // Stroked before the page guide is added, since the guide has its own opacity and a stroke
        // uses one colour for the whole path.
        CGContextStrokePath(context);
    }
    if (fShowPageGuide && fPageGuideOffset > 0) {
        const float x = std::floor(origin + fPageGuideOffset) + 0.5f;
        if (x > area.left && x < area.right) {
            CGContextSetRGBStrokeColor(context, 0, 0, 0, sStrongGuideAlpha);
            CGContextMoveToPoint(context, x, area.top);
            CGContextAddLineToPoint(context, x, area.bottom);
            CGContextStrokePath(context);
        }
    }
    CGContextRestoreGState(context);
}

void CTextView::DrawPaneGutter(SInt16 paneIndex, CGContextRef context) {
    if (!ComputeGutterRect(paneIndex))
        return;
    CGContextSetRGBFillColor(context, 0.96, 0.96, 0.96, 1);
    CGContextFillRect(context, fGutterRect.ToCGRect());
    DrawFoldIndicators(paneIndex, context);
}

void CTextView::Draw(CGContextRef context) {
    if (!context)
        return;
    HIShapeRef update = GetViewManager() ? GetViewManager()->GetDrawingShape() : nullptr;
    ForEachPane([&](SInt16 index, PEView* pane, bool*) {
        const Rect area = GetTextAreaRect(index);
        DrawPaneBackground(area, context);
        DrawLineNumberBar(index, pane, context);
        // Follows the bar so that the gutter's fill covers the column they share.
        DrawPaneGutter(index, context);
        // A pane with no room, or one whose delegate is another object, still gets its background,
        // bar and gutter but no text. The return leaves only this block, so the other pane is
        // still drawn.
        if (area.IsEmpty() || pane->delegate != this)
            return;
        CGContextSaveGState(context);
        // Keeps text that is scrolled sideways from running over the bar, the gutter or the scroll
        // bars.
        CGContextClipToRect(context, area.ToCGRect());
        PEDraw(pane, update, context);
        CGContextRestoreGState(context);
    });
    DrawSplitter(context);
    if (HorizontalBarShown() && FullWidthStatusBar())
        FillRectWithThemeBrush(ScrollBarCornerBox(), kThemeBrushWhite, context);
    if (fStatusBarItems)
        fStatusBarItems->DrawItems(context);
}

// Split: the bar with a border above and below and a knob in its middle.
// Unsplit: a grabber in the split box atop the scroll-bar column.
void CTextView::DrawSplitter(CGContextRef context) {
    if (!ComputeSplitBarRects())
        return;
    const bool active = IsActive();
    CGContextSaveGState(context);
    CGContextSetLineWidth(context, 1);
    if (fSplitPosition != 0) {
        // Rounded outwards to whole points, so the fill has sharp edges and leaves no gap beside
        // the panes.
        const Rect bar(std::floor(fSplitBarTrackRect.top), std::floor(fSplitBarTrackRect.left),
                       std::ceil(fSplitBarTrackRect.bottom), std::ceil(fSplitBarTrackRect.right));
        CGContextSetRGBFillColor(context, 0.91, 0.91, 0.91, 1);
        CGContextFillRect(context, bar.ToCGRect());
        CGContextSetRGBStrokeColor(context, 0.6, 0.6, 0.6, 1);
        CGContextMoveToPoint(context, bar.left, bar.top + 0.5);
        CGContextAddLineToPoint(context, bar.right, bar.top + 0.5);
        CGContextMoveToPoint(context, bar.left, bar.bottom - 0.5);
        CGContextAddLineToPoint(context, bar.right, bar.bottom - 0.5);
        CGContextStrokePath(context);
        const float middleH = std::floor((bar.left + bar.right) / 2), middleV = std::floor((bar.top + bar.bottom) / 2);
        CGContextSetRGBFillColor(context, 0.45, 0.45, 0.45, active ? 1 : 0.5);
        CGContextFillEllipseInRect(context, CGRectMake(middleH - 2.5, middleV - 2.5, 5, 5));
    } else {
        const Rect& box = fSplitBarRect;
        CGContextSetRGBFillColor(context, 0.91, 0.91, 0.91, 1);
        CGContextFillRect(context, box.ToCGRect());
        CGContextSetRGBStrokeColor(context, 0.45, 0.45, 0.45, active ? 1 : 0.5);
        // A box from 0 to 8 gets three lines, at 1.5, 3.5 and 5.5.
        for (float y = box.top + 1.5f; y < box.bottom - 1; y += 2) {
            CGContextMoveToPoint(context, box.left + 4, y);
            CGContextAddLineToPoint(context, box.right - 4, y);
        }
        CGContextStrokePath(context);
    }
    CGContextRestoreGState(context);
}
