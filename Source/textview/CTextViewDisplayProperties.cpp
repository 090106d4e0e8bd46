// CTextView: the display-properties record (every display and editing
// setting of the view as one Apple-event record keyed by four-character
// codes), the soft-wrap update, and hard line breaks at soft-wrap ends.
//
// The font travels under 'NSTF' as a binary property list of the font
// descriptor's stored form ({family, face, size}); it is read back only
// through that fixed form, never through a general object decoder.

#include "textview/CTextView.h"

#include "Graphics/NSFont.h"
#include "CoreFoundation/CFPropertyList.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/CPrefManager.h"
#include "foundation/Exception.h"
#include "scripting/CAERecord.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Exchanges the view's settings with a keyed record, applies soft wrapping, and turns soft wraps
// into real line feeds. SetDisplayProperties reads each key with the current value as its default,
// so a partial record changes what it names; it then compares old with new to decide on font,
// rewrap, layout and scrolling, in that order. Wrapping is kept in two slots: 0 is what is wanted,
// 1 what UpdateSoftWrap last handed to the engine. AddLineBreaks replaces a range with the text
// that CopyTextWithLineBreaks builds from the wrapped line table.
constexpr AEFlags kQuietly = kAEFlagQuiet | kAEFlagCoercionQuiet;
constexpr SInt16 kDefaultWrapColumn = 80;
constexpr UniChar kLineFeed = 0x0A;

const CFStringRef kMagnificationChanged = CFSTR("TextViewMagnificationDidChange");
const CFStringRef kVisibilityPropertyChange = CFSTR("StatusBarVisibilityPropertyChange");
const CFStringRef kAddLineBreaksUndo = CFSTR("Add Line Breaks");

ObjectRef<CFDataRef> CopyFontData(NSFont* font) {
    NSFontDescriptor* descriptor = font ? font->fontDescriptor() : nullptr;
    NSDictionary* stored = descriptor ? descriptor->archivedDictionary() : nullptr;
    // An empty result makes GetDisplayProperties leave the font data key out of the record.
    if (!stored)
        return ObjectRef<CFDataRef>();
    return Adopt(CFPropertyListCreateData(nullptr, stored, kCFPropertyListBinaryFormat_v1_0, 0, nullptr));
}

NSFont* FontFromData(NSData* data) {
    if (!data)
        return nullptr;
    // Data that does not parse ends as a null font, which the caller treats as no change of font.
    auto list = Adopt(CFPropertyListCreateWithData(nullptr, data, kCFPropertyListImmutable, nullptr, nullptr));
    NSFontDescriptor* descriptor =
        list ? NSFontDescriptor::fontDescriptorWithArchivedDictionary(static_cast<const NSObject*>(list.Get()))
             : nullptr;
    // Size 0 asks for the size stored in the descriptor.
    return descriptor ? NSFont::fontWithDescriptor(descriptor, 0) : nullptr;
}

// A line feed is not counted as blank, because the line-break code handles it separately.
bool IsBlankUnit(UniChar c) { return c == ' ' || c == '\t' || c == 0x0C; }

}  // namespace

void CTextView::GetDisplayProperties(CAERecord* out) {
    if (!out)
        return;
    PEViewGroup* group = ActiveGroup();
    NSFont* font = group->font.Get();
    if (auto data = CopyFontData(font))
        out->PutNSData(kDisplayFontData, const_cast<NSData*>(data.Get()), 0);
    if (font) {
        // The size is cut to whole points: a font of 12.5 is written as 12.
        out->PutSInt16(kDisplayFontSize, SInt16(font->pointSize()), 0);
        if (NSString* family = font->familyName())
            out->PutCFString(kDisplayFontName, family, 0);
    }
    out->PutSInt16(kDisplayTabWidth, group->tabChars, 0);
    out->PutBoolean(kDisplayCurlyQuotes, fUseTypographersQuotes, 0);
    out->PutBoolean(kDisplayAutoExpandTabs, fAutoExpandTabs, 0);
    out->PutBoolean(kDisplayShowSpaces, group->showSpaces, 0);
    out->PutBoolean(kDisplayShowInvisibles, group->showInvisibles, 0);
    out->PutBoolean(kDisplayLineNumbers, fShowLineNumbers, 0);
    out->PutBoolean(kDisplayGutter, fShowGutter, 0);
    // The wrap values come from the wanted slot, so they can differ from what is applied while
    // UpdateSoftWrap is being held back.
    out->PutBoolean(kDisplaySoftWrap, fWrapInfo[0].softWrap, 0);
    out->PutEnum(kDisplayWrapMode, fWrapInfo[0].style, 0);
    out->PutSInt16(kDisplayWrapColumn, fWrapInfo[0].widthInCharacters, 0);
    if (fSplittable)
        out->PutSInt16(kDisplaySplitPosition, SInt16(fSplitPosition), 0);
    out->PutBoolean(kDisplayTabStops, fShowTabStops, 0);
    out->PutBoolean(kDisplayPageGuide, fShowPageGuide, 0);
    out->PutDouble(kDisplayMagnification, group->magnification);
}

OSErr CTextView::SetDisplayProperties(const CAERecord* record) {
    if (!record)
        return paramErr;
    try {
        PEView* pane = GetActivePEView();
        PEViewGroup* group = pane->group;
        // The old values are copied before the fields are overwritten, since the later steps act
        // on the differences.
        const WrapInfo oldWrap = fWrapInfo[0];
        const bool oldInvisibles = group->showInvisibles, oldSpaces = group->showSpaces;
        const bool oldLineNumbers = fShowLineNumbers, oldGutter = fShowGutter;
        const bool oldPageGuide = fShowPageGuide, oldTabStops = fShowTabStops;
        const bool barsAsked = record->HasKey(kDisplayGutter) || record->HasKey(kDisplayLineNumbers);
        std::vector<Rect> barRects;
        // The present bar areas are saved because they are computed again after the switch, and
        // the old areas must be redrawn as well as the new ones. If neither key is in the record,
        // the bars cannot have changed.
        if (barsAsked) {
            ComputeLineNumberBarRect(0);
            ComputeGutterRect(0);
            barRects = {fLineNumberBarRect, fGutterRect};
        }
        // Soft wrap is refused while there are two or more selections. The test comes before the
        // settings are written, so a refusal leaves them as they were.
        if (group->selection.GetCount() >= 2 && record->GetBoolean(kDisplaySoftWrap, fWrapInfo[0].softWrap, kQuietly))
            RaiseOSErr(CODE_LOCATION, kTextViewSoftWrapMultipleSelectionErr);

        fUseTypographersQuotes = record->GetBoolean(kDisplayCurlyQuotes, fUseTypographersQuotes, kQuietly);
        fAutoExpandTabs = record->GetBoolean(kDisplayAutoExpandTabs, fAutoExpandTabs, kQuietly);
        fAutoIndent = record->GetBoolean(kDisplayAutoIndent, fAutoIndent, kQuietly);
        fCheckSpellingAsYouType = record->GetBoolean(kDisplaySpelling, fCheckSpellingAsYouType, kQuietly);
        fBalanceWhileTyping = record->GetBoolean(kDisplayBalance, fBalanceWhileTyping, kQuietly);
        fShowLineNumbers = record->GetBoolean(kDisplayLineNumbers, fShowLineNumbers, kQuietly);
        fShowGutter = record->GetBoolean(kDisplayGutter, fShowGutter, kQuietly);
        fShowTabStops = record->GetBoolean(kDisplayTabStops, fShowTabStops, kQuietly);
        fShowPageGuide = record->GetBoolean(kDisplayPageGuide, fShowPageGuide, kQuietly);
        const bool spaces = record->GetBoolean(kDisplayShowSpaces, group->showSpaces, kQuietly);
        const bool invisibles = record->GetBoolean(kDisplayShowInvisibles, group->showInvisibles, kQuietly);
        if (spaces != oldSpaces || invisibles != oldInvisibles)
            PESetShowInvisibles(pane, invisibles, spaces);
        WrapInfo wrap = fWrapInfo[0];
        wrap.softWrap = record->GetBoolean(kDisplaySoftWrap, wrap.softWrap, kQuietly);
        OSType mode = record->GetEnum(kDisplayWrapMode, wrap.style, kQuietly);
        SInt16 column = record->GetSInt16(kDisplayWrapColumn, wrap.widthInCharacters, kQuietly);
        // The page guide's own key is also accepted as a wrap mode.
        if (mode == kDisplayPageGuide)
            mode = kWrapAtPageGuide;
        // A column of zero or less becomes 80 when wrapping to characters; the other modes keep
        // the number as given.
        if (mode == kWrapAtCharacters && column <= 0)
            column = kDefaultWrapColumn;
        if (mode != kWrapAtWindow && mode != kWrapAtCharacters && mode != kWrapAtPageGuide)
            RaiseOSErr(CODE_LOCATION, paramErr);
        wrap.style = mode;
        wrap.widthInCharacters = column;
        fWrapInfo[0] = wrap;
        // The width in points is left out of the comparison because UpdateSoftWrap works it out
        // itself.
        bool rewrap = !(wrap.softWrap == oldWrap.softWrap && wrap.style == oldWrap.style &&
                        wrap.widthInCharacters == oldWrap.widthInCharacters);

        // Font, tab width and magnification.
        NSFont* currentFont = group->font.Get();
        NSFont* font = nullptr;
        // The sources of a font rank as data, then name with size, then size alone. Once data has
        // been read, a font that cannot be made from it does not fall through to the name.
        if (NSData* data = record->HasKey(kDisplayFontData) ? record->GetNSData(kDisplayFontData, kQuietly) : nullptr) {
            font = FontFromData(data);
        } else if (record->HasKey(kDisplayFontName)) {
            auto name = Adopt(record->CopyCFString(kDisplayFontName, kQuietly));
            const SInt16 size = record->GetSInt16(kDisplayFontSize, SInt16(currentFont ? currentFont->pointSize() : 12),
                                                  kQuietly);
            if (name)
                font = NSFont::fontWithName(const_cast<NSString*>(name.Get()), size);
        } else if (record->HasKey(kDisplayFontSize) && currentFont) {
            const SInt16 size = record->GetSInt16(kDisplayFontSize, SInt16(currentFont->pointSize()), kQuietly);
            // Sizes are compared in whole points, so a 12.5 point font that was reported as 12 is
            // not shrunk when the same record comes back.
            if (size != SInt16(currentFont->pointSize()))
                font = NSFont::fontWithDescriptor(currentFont->fontDescriptor(), size);
        }
        SInt16 tabWidth = record->GetSInt16(kDisplayTabWidth, group->tabChars, kQuietly);
        // A tab width below 1 keeps the current one, and a magnification of zero or less is
        // treated likewise below.
        if (tabWidth < 1)
            tabWidth = group->tabChars;
        float magnification = record->GetDouble(kDisplayMagnification, group->magnification, kQuietly);
        if (magnification <= 0)
            magnification = group->magnification;
        const bool tabChanged = tabWidth != group->tabChars;
        const bool magnificationChanged = magnification != group->magnification;
        // An equal font does not count as a change, which spares the rewrap when a record is sent
        // back unmodified.
        const bool fontChanged = font && !(currentFont && font->isEqual(currentFont));
        bool metricsChanged = false;
        if (fontChanged || tabChanged || magnificationChanged) {
            if (OSStatus err = SetFontAndTabWidth(font ? font : currentFont, tabChanged ? tabWidth : 0, magnification))
                return OSErr(err);
            metricsChanged = true;
            // Window and page-guide wrapping are redone after any of these changes. Wrapping to a
            // number of characters is redone when the tab width changes, but not for the font or
            // magnification alone.
            if (wrap.style == kWrapAtWindow || wrap.style == kWrapAtPageGuide || (tabChanged && wrap.style == kWrapAtCharacters))
                rewrap = true;
        }
        if (magnificationChanged)
            BroadcastMessageWithPointer(kMagnificationChanged, this);

        bool layout = false;
        if (fShowLineNumbers != oldLineNumbers || fShowGutter != oldGutter) {
            ComputeLineNumberBarRect(0);
            ComputeGutterRect(0);
            for (const Rect& r : barRects)
                if (!r.IsEmpty())
                    CView::InvalidateRect(r);
            if (GetViewManager()) {
                if (!fLineNumberBarRect.IsEmpty())
                    CView::InvalidateRect(fLineNumberBarRect);
                if (!fGutterRect.IsEmpty())
                    CView::InvalidateRect(fGutterRect);
            }
            BroadcastSimpleMessage(kMsgTextStatusBarTextViewLineBarChanged);
            layout = true;
        }
        OSErr result = noErr;
        int scrollMode = 0;
        SInt32 oldTop = pane->firstVisibleOffset;
        const bool invisiblesChanged = invisibles != oldInvisibles || spaces != oldSpaces;
        if (rewrap || fShowLineNumbers != oldLineNumbers || fShowPageGuide != oldPageGuide ||
            fShowTabStops != oldTabStops || invisiblesChanged) {
            if (rewrap || fShowLineNumbers != oldLineNumbers) {
                SInt32 start = 0, end = 0;
                GetSelection(&start, &end);
                // Notes what to keep in sight before rewrapping moves the lines: 1 for a visible
                // selection start, 2 for a visible end, 3 for neither.
                scrollMode = IsOffsetVisible(start) ? 1 : IsOffsetVisible(end) ? 2 : 3;
                // The top line is remembered as a text offset, because line numbers shift on a
                // rewrap while offsets stay put.
                oldTop = PEGetLineOffset(pane, pane->topLine);
                // Forced when the invisibles or font metrics changed, since UpdateSoftWrap
                // compares wrap settings and would otherwise see no difference.
                result = UpdateSoftWrap(invisiblesChanged || metricsChanged);
                layout = true;
            }
            if (GetViewManager())
                Invalidate();
        }
        if (fSplittable) {
            const double position = double(record->GetSInt16(kDisplaySplitPosition, SInt16(fSplitPosition), kQuietly));
            // The record carries whole points, so a split at 200.6 that was reported as 200 is not
            // moved when it comes back.
            if (position != SInt16(fSplitPosition) && SetSplitPosition(position, false, false))
                layout = true;
        }
        if (layout) {
            // Layout comes before scrolling so that the scroll works with the new geometry. A
            // scroll mode of 0 leaves the position alone.
            Layout();
            SInt32 start = 0, end = 0;
            GetSelection(&start, &end);
            if (scrollMode == 1)
                ScrollToOffset(start, ScrollPlacement::kVisible, true);
            else if (scrollMode == 2)
                ScrollToOffset(end, ScrollPlacement::kVisible, true);
            else if (scrollMode == 3)
                ScrollToOffset(oldTop, ScrollPlacement::kMiddle, true);
        }
        const long count = record->CountItems();
        // Apple-event lists count from 1. Each key in the record is announced, whether or not its
        // value changed.
        for (long i = 1; i <= count; ++i) {
            AEKeyword key = 0;
            AEListGetNthItemType(record->Ptr(), i, &key, nullptr);
            BroadcastMessageWithTransientData(kVisibilityPropertyChange, nullptr, &key);
        }
        // A failed rewrap is reported here, after the other settings, the layout and the
        // broadcasts have gone through.
        return result;
    } catch (const Exception& exception) {
        return exception.GetOSErr();
    }
}

SInt16 CTextView::GetWindowWrapWidth() {
    PEView* pane = fPEView[0];
    // A missing pane or a frame that is not finite gives -10, as does an empty frame;
    // UpdateSoftWrap raises the negative result to 0.
    if (!pane || !std::isfinite(pane->frame.left) || !std::isfinite(pane->frame.right))
        return -10;
    // Rounding outwards keeps partly covered points: a frame from 0.4 to 500.2 measures 501, and
    // the result is 491.
    const float width = std::ceil(pane->frame.right) - std::floor(pane->frame.left);
    return width <= 0 ? SInt16(-10) : SInt16(width - 10);
}

OSErr CTextView::UpdateSoftWrap(bool force) {
    // Leaving early does not touch slot 1, so a later call still finds the difference and applies
    // it.
    if (fDeferLayoutAfterLiveResize || fActivePEView == kNoViewIndex || !fPEView[fActivePEView])
        return noErr;
    PEView* pane = fPEView[fActivePEView];
    // A reference, not a copy: the width and the failure case below are written back to the view.
    WrapInfo& wanted = fWrapInfo[0];
    const WrapInfo& applied = fWrapInfo[1];
    SInt16 windowWidth = wanted.widthInPoints;
    // One character's width is held back from the window: 491 with characters 7 wide gives 484.
    if (wanted.softWrap && wanted.style == kWrapAtWindow)
        windowWidth = SInt16(std::max<float>(0, GetWindowWrapWidth() - pane->group->charWidth));
    if (!force) {
        bool proceed = wanted.softWrap != applied.softWrap;
        // With wrapping off, a new style is still carried to the applied slot, but width changes
        // are ignored.
        if (!proceed && !wanted.softWrap)
            proceed = wanted.style != applied.style;
        if (!proceed && wanted.softWrap) {
            // For an unchanged style, the width that belongs to it decides. Page-guide wrapping
            // has no such test, so a caller that changes the guide preference has to pass force.
            if (wanted.style != applied.style)
                proceed = true;
            else if (wanted.style == kWrapAtCharacters)
                proceed = wanted.widthInCharacters != applied.widthInCharacters;
            else if (wanted.style == kWrapAtWindow)
                proceed = windowWidth != applied.widthInPoints;
        }
        if (!proceed)
            return noErr;
    }
    // Collapsed folds need their own kind of line table even when soft wrap is off.
    SInt16 kind = pane->group->hasCollapsedFolds ? kPEWrapFolded : kPEWrapNone;
    SInt32 width = 0;
    if (wanted.softWrap) {
        if (wanted.style == kWrapAtCharacters) {
            kind = kPEWrapToCharacters;
            // At least one character per line, whatever the record asked for.
            width = std::max<SInt16>(wanted.widthInCharacters, 1);
        } else if (wanted.style == kWrapAtPageGuide) {
            CPrefManager* prefs = CPrefManager::Shared();
            const SInt16 guide = prefs ? prefs->GetShort(CFSTR("EditingWindowPageGuideWidth")) : 0;
            kind = kPEWrapToCharacters;
            width = guide > 0 ? guide : kDefaultWrapColumn;
        } else if (wanted.style == kWrapAtWindow) {
            kind = kPEWrapToWindow;
            width = windowWidth;
            wanted.widthInPoints = windowWidth;
        }
    }
    const OSErr err = PESetWrap(pane, kind, width, true);
    // On failure the wanted setting is switched off and then recorded as applied, so the slots
    // agree and the next unforced call does not try again.
    if (err != noErr)
        wanted.softWrap = false;
    fWrapInfo[1] = wanted;
    return err;
}

void CTextView::SetShowPageGuide(bool show) {
    if (show == fShowPageGuide)
        return;
    fShowPageGuide = show;
    if (GetViewManager())
        Invalidate();
}

void CTextView::SetShowTabStops(bool show) {
    if (show == fShowTabStops)
        return;
    fShowTabStops = show;
    if (GetViewManager())
        Invalidate();
}

CFMutableStringRef CTextView::CopyTextWithLineBreaks(SInt32 start, SInt32 end, OSErr* err) {
    OSErr ignored = noErr;
    // Lets the rest of the method report errors without testing the pointer each time.
    if (!err)
        err = &ignored;
    *err = noErr;
    PEView* pane = GetActivePEView();
    std::unique_ptr<PELineInfoRec[]> table(PECopyWrappedLineTable(pane));
    if (!table) {
        *err = memFullErr;
        return nullptr;
    }
    const SInt32 count = PEGetLineCount(pane);
    // Null with no error means there is nothing to break, and AddLineBreaks then returns without a
    // change.
    if (count <= 0)
        return nullptr;
    start = std::clamp<SInt32>(start, 0, TextLength());
    // The lower bound is the clamped start, so a reversed range becomes empty instead of negative.
    end = std::clamp<SInt32>(end, start, TextLength());
    const UniChar* text = PEGetContiguousText(fTextStorage->GetRecord());
    const bool endsWithBreak = end > start && text[end - 1] == kLineFeed;
    SInt32 first = PEGetLineIndex(pane, start, true);
    SInt32 last = PEGetLineIndex(pane, end, true);
    // An offset just past a line feed belongs to the next line. Looking one unit back keeps that
    // line out; the final feed is added again at the end.
    if (endsWithBreak)
        last = PEGetLineIndex(pane, end - 1, true);
    CFMutableStringRef result = CFStringCreateMutable(nullptr, 0);
    SInt32 at = PEGetLineOffset(pane, first);
    for (SInt32 line = first; line < last && line < count; ++line) {
        const SInt32 length = table[size_t(line)].length;
        SInt32 keep = length;
        // A real line feed is dropped because one is appended below, and blanks before it are
        // kept. At a soft wrap the trailing blanks go: "one two " has length 8, keeps 7 and gets a
        // feed in place of the space.
        if (keep > 0 && text[at + keep - 1] == kLineFeed)
            --keep;
        else
            while (keep > 0 && IsBlankUnit(text[at + keep - 1]))
                --keep;
        CFStringAppendCharacters(result, text + at, keep);
        CFStringAppendCharacters(result, &kLineFeed, 1);
        // Advances by the full length, trimmed units included, to stay in step with the line
        // table.
        at += length;
    }
    SInt32 restEnd = endsWithBreak ? end - 1 : end;
    // The last line has no wrap after it, so it is copied up to the end of the range without
    // trimming.
    if (restEnd > at)
        CFStringAppendCharacters(result, text + at, restEnd - at);
    if (endsWithBreak)
        CFStringAppendCharacters(result, &kLineFeed, 1);
    return result;
}

OSErr CTextView::AddLineBreaks(SInt32 start, SInt32 end) {
    OSErr err = noErr;
    auto text = Adopt(CopyTextWithLineBreaks(start, end, &err));
    if (!text)
        return err;
    SInt32 selStart = 0, selEnd = 0;
    // Read before the replacement, both for the undo record and to tell below whether the range
    // was exactly the selection.
    GetSelection(&selStart, &selEnd);
    // If undo cannot be prepared the text is left alone, and this is not reported as an error.
    if (!PrepareUndo(kAddLineBreaksUndo, start, end, selStart, selEnd))
        return noErr;
    const CFIndex length = CFStringGetLength(text.Get());
    std::vector<UniChar> chars(static_cast<size_t>(length));
    CFStringGetCharacters(text.Get(), CFRangeMake(0, length), chars.data());
    PerformWithSelectionHidden(false, [&]() -> void* {
        // The error leaves through the captured variable; the callback's own result is unused.
        err = fTextStorage->Replace(chars.data(), SInt32(length), start, end, nullptr, GetActivePEView());
        return nullptr;
    });
    if (err != noErr) {
        // The undo was prepared before the change, so it is dropped when the change did not
        // happen.
        fTextStorage->DiscardLastUndo();
        return err;
    }
    // The new text can be longer or shorter than the old, so the undo range is set to end where
    // the new text ends.
    ExtendUndoRange(start + SInt32(length));
    // The new text is selected when exactly the old range was; a different selection is not set
    // here.
    if (selStart == start && selEnd == end)
        SetSelection(start, start + SInt32(length), -1, false, true);
    AdjustScrollBars(false);
    return noErr;
}
