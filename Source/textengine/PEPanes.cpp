/*
 * Creates and disposes the panes that show a text record and keeps their layout and screen in step
 * with edits, fonts, wrapping and scrolling. Panes that share a layout belong to one view group,
 * which holds the font, wrap mode, line metrics and highlight lists; a record may have several
 * groups. An edit arrives through the record's textDidChange hook, passes once through each group
 * to shift stored ranges and rewrap, then through the group's panes to reset the top line and
 * invalidate what changed. Setters generally store a value in the group, lay out again where line
 * widths depend on it, and then invalidate the group's panes.
 */
#include "Graphics/NSColor.h"
#include "Graphics/NSFont.h"
#include "CoreFoundation/CFDictionary.h"
#include "textengine/PELineLayout.h"
#include "textengine/PESelection.h"
#include "textengine/PETextEngineSettings.h"

#include <algorithm>
#include <utility>
#include <cmath>

using namespace pe;

namespace {

// Brings one group up to an edit that has already been made in the record: oldEnd is an offset in
// the old text, and the new text ends at start + newLength. The stored ranges are shifted before
// the rewrap, so that layout runs with offsets of the new text.
void ApplyTextChange(PEViewGroup* group, SInt32 start, SInt32 oldEnd, SInt32 newLength) {
    group->collapsedFolds.AdjustForEdit(start, oldEnd, newLength);
    group->selection.AdjustForEdit(start, oldEnd, newLength);
    for (CustomHiliteRange* list : group->HighlightLists())
        list->AdjustForEdit(start, oldEnd, newLength);
    group->columnIndex.AdjustForEdit(group->record, start, oldEnd, newLength);
    // True means the local rewrap handled the edit, and the full layout below is skipped.
    if (pe::RewrapAfterEdit(group, start, oldEnd, newLength))
        return;
    // The line at start has to be taken before Relayout replaces the layout, and is handed back
    // afterwards; the move gives up ownership of it.
    std::unique_ptr<pe::LineLayout> salvaged = pe::SalvageLineBeforeEdit(group, start);
    pe::Relayout(group);
    pe::RestoreSalvagedLine(group, std::move(salvaged), start);
}

// Installed as the record's hook by PENewView, so that text changes made in the record reach the
// panes.
void TextDidChange(PERec* record, SInt32 start, SInt32 oldEnd, SInt32 newLength) {
    PEViewsTextDidChange(record, start, oldEnd, newLength);
}

// Lists each group once, in the order of its first pane: panes with groups A, A, B give {A, B}.
// Without the search a shared group would have the same edit applied to its ranges twice.
std::vector<PEViewGroup*> GroupsOf(PERec* record) {
    std::vector<PEViewGroup*> groups;
    for (PEView* pane : record->views.panes)
        if (pane->group && std::find(groups.begin(), groups.end(), pane->group) == groups.end())
            groups.push_back(pane->group);
    return groups;
}

// Re-measures the group after a font, tab or smoothing change.
void Remeasure(PEViewGroup* group) {
    if (!group->font)
        return;
    // Smoothing is decided for the size really drawn, so the magnification is multiplied in first.
    bool antialias = PEShouldAntialiasFont(group->font->pointSize() * group->magnification, group->fixedPitch);
    // At magnification 1 the font serves as it is; otherwise one is made from its descriptor, for
    // example 18 points for a 12-point font at 1.5. Should that give null, the unscaled font is
    // used below.
    NSFont* sized = group->magnification == 1.0f
                        ? group->font.Get()
                        : NSFont::fontWithDescriptor(group->font->fontDescriptor(),
                                                     group->font->pointSize() * group->magnification);
    group->lineFont = std::make_unique<TextLineFont>(sized ? sized : group->font.Get(), antialias, group->ligatures);
    static const UniChar kNoBreakSpace = 0x00A0, kZero = '0';
    group->spaceWidth = static_cast<float>(group->lineFont->AdvanceOf(&kNoBreakSpace, 1));
    group->charWidth = static_cast<float>(group->lineFont->AdvanceOf(&kZero, 1));
    // A tab is a multiple of the no-break space's advance: 4 characters of width 7 give 28. The
    // lower bound of 1 keeps a tab at least one space wide.
    group->tabWidth = group->spaceWidth * std::max<SInt16>(group->tabChars, 1);
    // The cache belongs to the group, so one pane is enough to reach it; a group without panes
    // passes null, which flushes nothing.
    PEFlushStyleCache(group->panes.empty() ? nullptr : group->panes[0]);
    pe::Relayout(group);
    for (PEView* pane : group->panes) {
        // Relayout may have changed the number of lines, so each pane's top line is set again
        // before it is redrawn.
        PESetTopLineHint(pane, pane->topLine, false);
        PEInvalidateAll(pane);
    }
}

void UpdateVisibleCount(PEView* pane) {
    // A pane without a group, or a group without a line height, shows 0 lines; this also keeps the
    // division from having a zero divisor.
    SInt16 height = pane->group ? pane->group->lineHeight : 0;
    pane->visibleLineCount =
        height > 0 ? static_cast<SInt32>(std::ceil((pane->frame.bottom - pane->frame.top) / height)) : 0;
}

}  // namespace

PEViewGroup::PEViewGroup()
    : styleCache(NSMutableDictionary::dictionary()), layoutCache(std::make_unique<PELineLayoutCache>()) {}

PEViewGroup::~PEViewGroup() = default;

// The lists that must follow edits and pane changes. A list missing here would keep its old
// offsets after an edit and its old pane after that pane is disposed. The pointers lead into the
// group and end with it.
std::vector<CustomHiliteRange*> PEViewGroup::HighlightLists() {
    return {&differences,     &selectedDifference, &liveMatches,        &quickFindMatches,
            &findResultPrimary, &findResultSecondary, &selectedTextInstances, &misspellings};
}

// ---------------------------------------------------------------------------
// Panes

PEView* PENewView(PEGraphicsDelegate* delegate, const Rect* frame, PERec* record, void* refCon, PEView* share) {
    // Returns null without a record or when the pane can't be allocated. The pane returned is to
    // be released with PEDisposeView, which also unlinks it from the record and its group.
    if (!record)
        return nullptr;
    auto* pane = new (std::nothrow) PEView;
    if (!pane)
        return nullptr;
    pane->record = record;
    pane->refCon = refCon;
    pane->delegate = delegate;
    if (frame)
        pane->frame = *frame;
    else if (delegate)
        pane->frame = delegate->GetContentBounds();
    // A pane of another record is ignored as share, because a group's layout and ranges describe
    // the text of one record.
    if (share && share->group && share->record == record) {
        pane->group = share->group;
    } else {
        pane->group = new PEViewGroup;
        pane->group->record = record;
        pane->group->activePane = pane;
        for (CustomHiliteRange* list : pane->group->HighlightLists())
            list->SetPane(pane);
    }
    pane->group->panes.push_back(pane);
    pane->selection = PENewPaneSelection(pane);
    record->views.panes.push_back(pane);
    if (!record->views.mainView)
        record->views.mainView = pane;
    record->views.textDidChange = TextDidChange;
    // A new group gets its first font here, and PESetFont then updates the visible line count too.
    // A shared group already has its metrics, so only the new pane's count is needed.
    if (!pane->group->font)
        PESetFont(pane, NSFont::userFixedPitchFontOfSize(12), 1.0f, 1.0f);
    else
        UpdateVisibleCount(pane);
    pe::Relayout(pane->group);
    PESetTopLineHint(pane, 0, false);
    return pane;
}

// Unlinks the pane from the record and the group before deleting it, so that neither list keeps a
// pointer to it. A null record means the pane's own.
void PEDisposeView(PEView* pane, PERec* record) {
    if (!pane)
        return;
    if (!record)
        record = pane->record;
    if (record) {
        auto& panes = record->views.panes;
        panes.erase(std::remove(panes.begin(), panes.end(), pane), panes.end());
        if (record->views.mainView == pane)
            record->views.mainView = panes.empty() ? nullptr : panes.front();
        if (record->views.focusPane == pane)
            record->views.focusPane = nullptr;
    }
    if (PEViewGroup* group = pane->group) {
        auto& panes = group->panes;
        panes.erase(std::remove(panes.begin(), panes.end(), pane), panes.end());
        // The group lives as long as it has panes: the last one deletes it. Otherwise the active
        // pane and the highlight lists that point to this pane pass to the first remaining one.
        if (panes.empty()) {
            delete group;
        } else {
            if (group->activePane == pane)
                group->activePane = panes.front();
            for (CustomHiliteRange* list : group->HighlightLists())
                if (list->GetPane() == pane)
                    list->SetPane(panes.front());
        }
    }
    delete pane->selection;
    delete pane;
}

PEView* PEGetMainView(PERec* record) { return record ? record->views.mainView : nullptr; }

// Panes are numbered in the order they were created; an index outside the list gives null.
PEView* PEGetViewAt(PERec* record, SInt32 index) {
    if (!record || index < 0 || index >= static_cast<SInt32>(record->views.panes.size()))
        return nullptr;
    return record->views.panes[static_cast<size_t>(index)];
}

SInt32 PECountViews(PERec* record) { return record ? static_cast<SInt32>(record->views.panes.size()) : 0; }

void PESetViewFrame(PEView* pane, const Rect& frame) {
    if (!pane)
        return;
    // Only a new width can move line breaks, and only when wrapping to the window and when this
    // pane is the active one of its group. A new height just changes the visible line count.
    bool widthChanged = (frame.right - frame.left) != (pane->frame.right - pane->frame.left);
    pane->frame = frame;
    UpdateVisibleCount(pane);
    if (widthChanged && pane->group && pane->group->wrapMode == kPEWrapToWindow && pane->group->activePane == pane)
        pe::Relayout(pane->group);
    PEInvalidateAll(pane);
}

namespace {

// What an edit changed on one pane's screen: while the lines below it keep
// their places, only the display lines from the edit to the end of the new
// text (and of the colouring it changed; to the hard line's end in wrapped
// text, whose lines may have moved inside the paragraph); otherwise
// everything from the first changed line down.
void InvalidateEdit(PEView* pane, SInt32 start, SInt32 end, bool linesMoved) {
    if (!pane->delegate || pane->group->suppressRedraw)
        return;
    if (!linesMoved) {
        if (pane->group->wrapMode == kPEWrapToWindow || pane->group->wrapMode == kPEWrapToCharacters)
            end = std::max(end, PEFindLineEnd(end, pane->record));
        auto shape = Adopt(PECopyRangeShape(pane, start, end, true));
        if (shape && !HIShapeIsEmpty(shape))
            pane->delegate->InvalidateShape(shape, false);
        return;
    }
    // If the first changed line is at or above the top line, the whole pane is redrawn: with
    // topLine 10 and first 4, from the frame's top. A change that starts below the frame's bottom
    // draws nothing.
    const SInt32 first = PEGetLineIndex(pane, start, true);
    const CGFloat top = first <= pane->topLine ? pane->frame.top : pe::LineTop(pane, first);
    if (top < pane->frame.bottom)
        pane->delegate->InvalidateRect(CGRectMake(pane->frame.left, top, pane->frame.right - pane->frame.left,
                                                  pane->frame.bottom - top),
                                       false);
}

}  // namespace

void PEViewsTextDidChange(PERec* record, SInt32 start, SInt32 oldEnd, SInt32 newLength) {
    if (!record)
        return;
    // The recoloured end counts for one edit only, so it is taken and reset to -1 at once, before
    // the loop, and all groups use the same value.
    const SInt32 recoloured = std::exchange(record->views.recolouredEnd, -1);
    // Inserting 3 units at 10 ends at 13; a recoloured end of 40 extends that to 40, while -1
    // leaves it at 13.
    const SInt32 end = std::max(start + newLength, recoloured);
    for (PEViewGroup* group : GroupsOf(record)) {
        // Taken before the rewrap: an equal count afterwards is the sign that the lines below the
        // edit kept their places.
        const SInt32 linesBefore = group->displayLineCount;
        ApplyTextChange(group, start, oldEnd, newLength);
        const bool linesMoved = group->displayLineCount != linesBefore;
        for (PEView* pane : group->panes) {
            PESetTopLineHint(pane, pane->topLine, false);
            InvalidateEdit(pane, start, end, linesMoved);
        }
    }
}

// ---------------------------------------------------------------------------
// Font and settings

OSStatus PESetFont(PEView* pane, NSFont* font, float lineSpacing, float magnification) {
    // All checks run on a probe font before anything is stored, so an error leaves the group with
    // its former font and metrics. A magnification of 0 keeps the current one; a negative one is
    // refused.
    if (!pane || !pane->group || !font || magnification < 0)
        return paramErr;
    PEViewGroup* group = pane->group;
    float scale = magnification == 0 ? group->magnification : magnification;
    bool antialias = PEShouldAntialiasFont(font->pointSize() * scale, font->isFixedPitch());
    NSFont* sized = scale == 1.0f ? font : NSFont::fontWithDescriptor(font->fontDescriptor(), font->pointSize() * scale);
    TextLineFont probe(sized ? sized : font, antialias, group->ligatures);
    CGFloat ascent = probe.Ascent(), descent = probe.Descent(), leading = probe.Leading();
    if (ascent + descent <= 0)
        return kPEFontHasNoHeightErr;
    // The widest advance is rounded first, so anything below half a unit counts as no width.
    if (std::lround(probe.MaximumAdvance()) == 0)
        return kPEFontHasNoWidthErr;
    // Line spacing stretches only the ascent, and values below 1 count as 1. Ascent 12, descent 3,
    // leading 1 and spacing 1.5 give 18 + 3 + 1 = 22.
    CGFloat height = std::round((std::max(lineSpacing, 1.0f) * ascent + descent + leading));
    CGFloat paneHeight = pane->frame.bottom - pane->frame.top;
    // Compared with the given pane only; a pane that has no height yet skips the test.
    if (paneHeight > 0 && height > paneHeight)
        return kPELineTallerThanPaneErr;
    // lineHeight is an SInt16, so a greater height would not fit.
    if (height > 32767)
        return kPELineTallerThanPaneErr;
    // These fields must be stored before Remeasure, which reads the font, magnification and pitch
    // from the group.
    group->font = font;
    group->lineSpacing = lineSpacing;
    group->magnification = scale;
    group->lineHeight = static_cast<SInt16>(height);
    group->ascent = static_cast<float>(std::round(std::max(lineSpacing, 1.0f) * ascent));
    // The leading is counted with the descent, so ascent 18 and descent 4 again add up to the 22
    // of the example above.
    group->descent = static_cast<float>(descent + leading);
    group->fixedPitch = font->isFixedPitch();
    Remeasure(group);
    for (PEView* each : group->panes)
        UpdateVisibleCount(each);
    return noErr;
}

void PESetTabWidth(PEView* pane, SInt16 characters) {
    if (!pane || !pane->group)
        return;
    pane->group->tabChars = std::max<SInt16>(characters, 1);
    Remeasure(pane->group);
}

void PESetTextColor(PEView* pane, NSColor* color) {
    if (!pane || !pane->group || !color)
        return;
    pane->group->textColor = color;
    pane->group->textStyleColor = color;
    // Cached styles may still carry the old colour. No widths change, so no new layout is needed.
    PEFlushStyleCache(pane);
    for (PEView* each : pane->group->panes)
        PEInvalidateAll(each);
}

void PESetBackgroundColor(PEView* pane, NSColor* color) {
    if (!pane || !pane->group || !color)
        return;
    pane->group->backgroundColor = color;
    for (PEView* each : pane->group->panes)
        PEInvalidateAll(each);
}

void PESetInvisiblesColors(PEView* pane, NSColor* spaces, NSColor* others) {
    if (!pane || !pane->group)
        return;
    PEViewGroup* group = pane->group;
    // A null colour leaves the current one in place.
    if (spaces)
        group->invisibleSpacesColor = spaces;
    if (others)
        group->invisibleOthersColor = others;
    // Dropped so that an image made with the former colours is not used again.
    group->invisiblesImage = nullptr;
    for (PEView* each : group->panes)
        PEInvalidateAll(each);
}

void PESetShowInvisibles(PEView* pane, bool showInvisibles, bool showSpaces) {
    if (!pane || !pane->group)
        return;
    pane->group->showInvisibles = showInvisibles;
    pane->group->showSpaces = showSpaces;
    for (PEView* each : pane->group->panes)
        PEInvalidateAll(each);
}

// Checks before it stores, so a refused call leaves the group as it was. The range test relies on
// the order of the wrap constants. width matters only when wrapping to characters; other modes
// leave wrapChars alone.
static OSErr ApplyWrap(PEViewGroup* group, SInt16 kind, SInt32 width) {
    if (kind < kPEWrapNone || kind > kPEWrapFolded)
        return paramErr;
    if (kind == kPEWrapToCharacters && width <= 0)
        return paramErr;
    group->wrapMode = kind;
    if (kind == kPEWrapToCharacters)
        group->wrapChars = width;
    pe::Relayout(group);
    return noErr;
}

OSErr PESetWrap(PEView* pane, SInt16 kind, SInt32 width, bool recalculate) {
    if (!pane || !pane->group)
        return paramErr;
    PEViewGroup* group = pane->group;
    OSErr err = ApplyWrap(group, kind, width);
    if (err != noErr) {
        // A refused setting switches wrapping off and still returns the error: wrapping to 0
        // characters gives paramErr and kPEWrapNone.
        ApplyWrap(group, kPEWrapNone, 0);
    }
    for (PEView* each : group->panes) {
        // Line numbers of the old layout mean nothing in the new one, so the top line is looked up
        // again from its text offset, which keeps the same text at the top.
        if (recalculate)
            PESetTopLineHint(each, PEGetLineIndex(each, each->topOffset, true), false);
        PEInvalidateAll(each);
    }
    return err;
}

void PESetWrapIndentation(PERec* record, bool indentLikeFirstLine, SInt16 extraCharacters) {
    if (!record)
        return;
    for (PEViewGroup* group : GroupsOf(record)) {
        group->indentLikeFirstLine = indentLikeFirstLine;
        group->wrapExtraChars = std::max<SInt16>(extraCharacters, 0);
        // The values are stored for every group, but these two modes alone are laid out again
        // here; negative extra characters become 0.
        if (group->wrapMode == kPEWrapToWindow || group->wrapMode == kPEWrapToCharacters) {
            pe::Relayout(group);
            for (PEView* pane : group->panes)
                PEInvalidateAll(pane);
        }
    }
}

void PESetHardLineNumbers(PERec* record, bool useHardLineNumbers) {
    if (!record)
        return;
    // Stores the flag only; nothing is laid out or invalidated here.
    for (PEViewGroup* group : GroupsOf(record))
        group->useHardLineNumbers = useHardLineNumbers;
}

void PEAntiAliasingChanged(PERec* record) {
    if (!record)
        return;
    // Remeasure asks again whether to smooth and builds a new line font, as smoothing can alter
    // advances and with them the line breaks.
    for (PEViewGroup* group : GroupsOf(record))
        Remeasure(group);
}

void PEFlushStyleCache(PEView* pane) {
    if (pane && pane->group && pane->group->styleCache)
        pane->group->styleCache->removeAllObjects();
}

float PEMeasureText(PEView* pane, const UniChar* chars, SInt32 count) {
    // -1 means the run could not be measured, which sets it apart from the width 0 of an empty
    // run. The group's line font is used, so the width includes the magnification.
    if (!pane || !pane->group || !pane->group->lineFont || count < 0 || (!chars && count > 0))
        return -1;
    if (count == 0)
        return 0;
    TextLineLayout layout(*pane->group->lineFont, chars, count, pane->group->tabWidth);
    return static_cast<float>(layout.GetWidth());
}

void PEScrollTo(PEView* pane, float hOffset, SInt32 topLine) {
    if (!pane || !pane->group)
        return;
    // Keeps the top line within 0 and the last display line, or at 0 when there are none. The
    // horizontal offset is taken as given.
    topLine = std::max<SInt32>(topLine, 0);
    topLine = std::min<SInt32>(topLine, std::max<SInt32>(pane->group->displayLineCount - 1, 0));
    if (hOffset == pane->hScroll && topLine == pane->topLine)
        return;
    CGFloat dx = pane->hScroll - hOffset;
    CGFloat dy = static_cast<CGFloat>(pane->topLine - topLine) * pane->group->lineHeight;
    pane->hScroll = hOffset;
    PESetTopLineHint(pane, topLine, false);
    CGRect rect = pane->frame.ToCGRect();
    // The text view may narrow what is scrolled (and redrawn).
    if (auto hook = pane->record->views.hooks.scrollPane)
        rect = hook(&rect, dx, dy, pane);
    // The hook may return an empty rectangle; then nothing is moved on screen, though the new
    // position is already stored.
    if (pane->delegate && !CGRectIsNull(rect) && !CGRectIsEmpty(rect)) {
        pane->delegate->ScrollRect(rect, dx, dy);
        if (!pane->group->suppressRedraw)
            pane->delegate->InvalidateRect(rect, false);
    }
}

void PEScrollToLine(PEView* pane, SInt32 topLine) {
    if (pane)
        PEScrollTo(pane, pane->hScroll, std::max<SInt32>(topLine, 0));
}
