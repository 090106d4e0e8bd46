// CTextView: the display settings of the panes (font, tab width, invisibles,
// guides, soft wrap and its indentation) as the preferences give them.

#include "textview/CTextView.h"

#include "AppKit/NSFont.h"
#include "foundation/CPrefManager.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr SInt16 kDefaultPageGuideWidth = 80;

CPrefManager* Prefs() { return CPrefManager::Shared(); }

SInt16 ShortPref(CFStringRef key, SInt16 fallback = 0) {
    CPrefManager* prefs = Prefs();
    return prefs ? prefs->GetShort(key) : fallback;
}

}  // namespace

void CTextView::ApplyFontPreferences(PEView* pane) {
    CPrefManager* prefs = Prefs();
    const OSType language = fTextStorage->GetLanguageCode();
    SInt16 tabWidth = 4;
    NSFont* font = prefs ? prefs->GetTextDisplayFont(language, &tabWidth) : nullptr;
    if (!font)
        font = NSFont::userFixedPitchFontOfSize(12);
    const float spacing = std::max(1.0f, prefs ? prefs->GetFloat(CFSTR("EditorLineSpacingMultiplier")) : 1.0f);
    if (font)
        PESetFont(pane, font, spacing, pane->group->magnification > 0 ? pane->group->magnification : 1.0f);
    PESetTabWidth(pane, std::max<SInt16>(tabWidth, 1));
    PESetShowInvisibles(pane, prefs && prefs->GetBoolean(CFSTR("EditorShowInvisibleCharacters")),
                        prefs && prefs->GetBoolean(CFSTR("EditorShowSpaces")));
}

void CTextView::UpdateGuideContrast() {
    const float contrast = float(std::clamp<SInt16>(ShortPref(CFSTR("EditingWindowGuideContrast")), 0, 10)) / 100.0f;
    if (contrast != sGuideAlpha) {
        sGuideAlpha = contrast;
        sStrongGuideAlpha = 1.75f * contrast;
    }
}

void CTextView::UpdatePageGuideOffset() {
    SInt16 characters = ShortPref(CFSTR("EditingWindowPageGuideWidth"));
    if (characters <= 0)
        characters = kDefaultPageGuideWidth;
    const SInt16 offset = SInt16(GetWidthOfCharacters(characters));
    if (offset != fPageGuideOffset) {
        fPageGuideOffset = offset;
        if (GetViewManager())
            Invalidate();
    }
}

void CTextView::ApplySoftWrapIndentation(bool redraw) {
    const SInt16 mode = ShortPref(CFSTR("SoftWrapIndentation"));
    const bool likeFirstLine = mode == 2 || mode == 3;
    const SInt16 extra = mode == 3 ? GetTabWidth() : 0;
    PESetWrapIndentation(fTextStorage->GetRecord(), likeFirstLine, extra);
    if (redraw && GetViewManager())
        Invalidate();
}

void CTextView::SetWrapInfo(const WrapInfo& info) {
    fWrapInfo[0] = info;
    ApplySoftWrap();
    AdjustScrollBars(true);
    if (GetViewManager())
        Invalidate();
}

OSErr CTextView::ApplySoftWrap() {
    if (fActivePEView == kNoViewIndex || !fPEView[fActivePEView])
        return noErr;
    PEView* pane = fPEView[fActivePEView];
    WrapInfo wanted = fWrapInfo[0];
    SInt16 kind = kPEWrapNone;
    SInt32 width = 0;
    if (wanted.softWrap) {
        switch (wanted.style) {
        case 'WrWn': {
            const float paneWidth = pane->frame.right - pane->frame.left;
            wanted.widthInPoints = SInt16(std::max(0.0f, paneWidth - 10 - pane->group->charWidth));
            kind = kPEWrapToWindow;
            width = wanted.widthInPoints;
            break;
        }
        case 'WrCh':
            kind = kPEWrapToCharacters;
            width = std::max<SInt16>(wanted.widthInCharacters, 1);
            break;
        default: {
            const SInt16 guide = ShortPref(CFSTR("EditingWindowPageGuideWidth"));
            kind = kPEWrapToCharacters;
            width = guide > 0 ? guide : kDefaultPageGuideWidth;
            break;
        }
        }
    }
    if (wanted == fWrapInfo[1] && (kind != kPEWrapNone) == (pane->group->wrapMode != kPEWrapNone &&
                                                            pane->group->wrapMode != kPEWrapFolded))
        return noErr;
    const OSErr err = PESetWrap(pane, kind, width, true);
    fWrapInfo[1] = wanted;
    return err;
}

void CTextView::SetShowLineNumbers(bool show) {
    if (show == fShowLineNumbers)
        return;
    fShowLineNumbers = show;
    Layout();
    if (GetViewManager())
        Invalidate();
}

void CTextView::SetShowGutter(bool show) {
    if (show == fShowGutter)
        return;
    fShowGutter = show;
    Layout();
    if (GetViewManager())
        Invalidate();
}
