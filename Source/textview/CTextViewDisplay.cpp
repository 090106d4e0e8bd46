// CTextView: the display settings of the panes (font, tab width, invisibles,
// guides, soft wrap and its indentation) as the preferences give them.

#include "textview/CTextView.h"

#include "Graphics/NSColor.h"
#include "Graphics/NSFont.h"
#include "CoreFoundation/CFNumber.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSNotification.h"
#include "foundation/CPrefManager.h"
#include "textview/NSColor-TextViewTransforms.h"

#include <algorithm>
#include <cmath>

namespace {

// Carries the display preferences and colours into the panes and the view's own fields, and
// redraws once the view has a manager. The font, guide and wrap methods pull their values from the
// preference manager and clamp or replace values out of range. Colours also arrive by
// notification: a single changed setting goes straight to the active pane, while a changed scheme
// makes the view read its colours again and hand them to each pane.
constexpr SInt16 kDefaultPageGuideWidth = 80;

CPrefManager* Prefs() { return CPrefManager::Shared(); }

// The fallback covers a missing preference manager, not a missing key, so callers check the range
// of what they get.
SInt16 ShortPref(CFStringRef key, SInt16 fallback = 0) {
    CPrefManager* prefs = Prefs();
    return prefs ? prefs->GetShort(key) : fallback;
}

}  // namespace

void CTextView::ApplyFontPreferences(PEView* pane) {
    CPrefManager* prefs = Prefs();
    const OSType language = fTextStorage->GetLanguageCode();
    // The width of 4 stands when there is no preference manager to fill it in.
    SInt16 tabWidth = 4;
    NSFont* font = prefs ? prefs->GetTextDisplayFont(language, &tabWidth) : nullptr;
    if (!font)
        font = NSFont::userFixedPitchFontOfSize(12);
    // Spacing is held at 1 or more: a preference of 0.8 gives 1.0.
    const float spacing = std::max(1.0f, prefs ? prefs->GetFloat(CFSTR("EditorLineSpacingMultiplier")) : 1.0f);
    // A magnification of zero or less is passed on as 1, so the font keeps a usable size.
    if (font)
        PESetFont(pane, font, spacing, pane->group->magnification > 0 ? pane->group->magnification : 1.0f);
    PESetTabWidth(pane, std::max<SInt16>(tabWidth, 1));
    PESetShowInvisibles(pane, prefs && prefs->GetBoolean(CFSTR("EditorShowInvisibleCharacters")),
                        prefs && prefs->GetBoolean(CFSTR("EditorShowSpaces")));
}

void CTextView::UpdateGuideContrast() {
    // The setting runs from 0 to 10 and becomes an alpha of 0 to 0.1: 4 gives 0.04, and the strong
    // guide gets 0.07.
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
    // The preference counts characters but the stored offset is a width, so the converted value is
    // compared and a redraw follows when it moves.
    const SInt16 offset = SInt16(GetWidthOfCharacters(characters));
    if (offset != fPageGuideOffset) {
        fPageGuideOffset = offset;
        if (GetViewManager())
            Invalidate();
    }
}

void CTextView::ApplySoftWrapIndentation(bool redraw) {
    const SInt16 mode = ShortPref(CFSTR("SoftWrapIndentation"));
    // Modes 2 and 3 both follow the first line's indentation, and 3 adds one tab width: with tabs
    // of 4 the engine gets true and 4. Other modes give false and 0.
    const bool likeFirstLine = mode == 2 || mode == 3;
    const SInt16 extra = mode == 3 ? GetTabWidth() : 0;
    PESetWrapIndentation(fTextStorage->GetRecord(), likeFirstLine, extra);
    if (redraw && GetViewManager())
        Invalidate();
}

void CTextView::SetWrapInfo(const WrapInfo& info) {
    // Slot 0 holds the wanted wrapping. UpdateSoftWrap compares it with slot 1, so passing false
    // skips the work when the applied wrapping already matches.
    fWrapInfo[0] = info;
    UpdateSoftWrap(false);
    AdjustScrollBars(true);
    if (GetViewManager())
        Invalidate();
}

void CTextView::SetShowLineNumbers(bool show) {
    if (show == fShowLineNumbers)
        return;
    fShowLineNumbers = show;
    // The layout is brought up to date even without a view manager; just the redraw depends on
    // one.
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

// ---------------------------------------------------------------------------
// Colours

namespace {

const CFStringRef kCodeRunKind = CFSTR("com.orvane.xqlm.code");
NSString* const kColorSettingsNotification = NSSTR("com.orvane.zendrel.DidChangeLanguageColorSettings");
NSString* const kColorSchemeNotification = NSSTR("com.orvane.zendrel.DidChangeLanguageColorScheme");

NSObject* UserInfoValue(NSNotification* notification, NSString* key) {
    NSDictionary* info = notification ? notification->userInfo() : nullptr;
    return info ? info->objectForKey(key) : nullptr;
}

// A null key matches no name. The cast relies on NSString and CFString being interchangeable.
bool SameKey(NSString* key, CFStringRef name) {
    return key && CFStringCompare(reinterpret_cast<CFStringRef>(key), name, 0) == kCFCompareEqualTo;
}

// A language code given as a number or as a four-character string; 0 for none.
OSType LanguageOf(NSObject* value) {
    if (auto* number = NSDynamicCast<NSNumber>(value))
        return OSType(number->unsignedIntValue());
    auto* string = NSDynamicCast<NSString>(value);
    if (!string || CFStringGetLength(reinterpret_cast<CFStringRef>(string)) != 4)
        return 0;
    OSType code = 0;
    // The first character ends up in the highest byte, so "abcd" gives 0x61626364. Characters
    // beyond 8 bits lose their upper part.
    for (CFIndex i = 0; i < 4; ++i)
        code = (code << 8) | (CFStringGetCharacterAtIndex(reinterpret_cast<CFStringRef>(string), i) & 0xFF);
    return code;
}

}  // namespace

NSColor* CTextView::GetSpellingColor() {
    return fActivePEView == kNoViewIndex || !fPEView[fActivePEView] ? nullptr
                                                                     : ActiveGroup()->misspellings.GetColor();
}

void CTextView::ApplyColorsToPane(PEView* pane) {
    // Without a text colour the pane keeps the one it has, whereas the background is passed on in
    // either case.
    if (fTextColor)
        PESetTextColor(pane, fTextColor.Get());
    PESetBackgroundColor(pane, fBackgroundColor.Get());
    CPrefManager* prefs = Prefs();
    const OSType language = fTextStorage->GetLanguageCode();
    NSColor* spaces = prefs ? prefs->GetColorForLanguage(language, CFSTR("InvisibleSpacesColor")) : nullptr;
    NSColor* others = prefs ? prefs->GetColorForLanguage(language, CFSTR("InvisibleOthersColor")) : nullptr;
    // The engine takes both colours in one call, so the one without a preference is filled in from
    // the group's current value.
    if (spaces || others)
        PESetInvisiblesColors(pane, spaces ? spaces : pane->group->invisibleSpacesColor.Get(),
                              others ? others : pane->group->invisibleOthersColor.Get());
    if (NSColor* spelling = prefs ? prefs->GetColorForLanguage(language, CFSTR("SpellingColor")) : nullptr)
        pane->group->misspellings.SetColor(spelling);
    if (fDifferenceColor) {
        pane->group->differences.SetColor(fDifferenceColor.Get());
        // Derived from the plain difference colour, so it is made again whenever this method
        // applies that colour.
        fSelectedDifferenceColor = ObjectRef<NSColor*>(
            NSColorTextViewTransforms::colorByTransformingForSelectedDifference(fDifferenceColor.Get()));
        pane->group->selectedDifference.SetColor(fSelectedDifferenceColor.Get());
    }
}

void CTextView::ObserveColorNotifications() {
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    // The callback holds a bare pointer to the view, so the stored observer has to be removed
    // before the view goes away. With no queue given, it runs on the posting thread.
    fColorSettingsObserver = center->addObserverForName(
        kColorSettingsNotification, nullptr, [this](NSNotification* note) { LanguageColorSettingsChanged(note); });
    fColorSchemeObserver = center->addObserverForName(
        kColorSchemeNotification, nullptr, [this](NSNotification* note) { LanguageColorSchemeChanged(note); });
}

// A colour setting changed: every view takes it, whatever its language.
void CTextView::LanguageColorSettingsChanged(NSNotification* notification) {
    auto* key = NSDynamicCast<NSString>(UserInfoValue(notification, NSSTR("runKind")));
    auto* color = NSDynamicCast<NSColor>(UserInfoValue(notification, NSSTR("runColor")));
    PEView* pane = fActivePEView != kNoViewIndex ? fPEView[fActivePEView] : nullptr;
    // Without an active pane neither the pane nor the view's colour fields change, though the view
    // is still redrawn.
    if (key && pane) {
        PEViewGroup* group = pane->group;
        if (SameKey(key, kCodeRunKind)) {
            fTextColor = ObjectRef<NSColor*>(color);
            if (color)
                PESetTextColor(pane, color);
        } else if (SameKey(key, CFSTR("BackgroundColor"))) {
            // A missing colour becomes white, so the background field holds a colour after this
            // branch.
            fBackgroundColor = ObjectRef<NSColor*>(color ? color : NSColor::colorWithCalibratedWhite(1, 1));
            PESetBackgroundColor(pane, fBackgroundColor.Get());
        } else if (SameKey(key, CFSTR("InsertionPointLineHighlightColor"))) {
            fInsertionPointLineColor = ObjectRef<NSColor*>(color);
            // Losing the colour turns the line highlight off. The flag is then copied to the
            // engine's record in either case, to keep the two equal.
            if (!color)
                fHighlightInsertionPoint = false;
            fTextStorage->GetRecord()->views.highlightInsertionPoint = fHighlightInsertionPoint;
        } else if (SameKey(key, CFSTR("DifferenceHighlightColor"))) {
            fDifferenceColor = ObjectRef<NSColor*>(color);
            group->differences.SetColor(color);
        } else if (SameKey(key, CFSTR("InvisibleSpacesColor"))) {
            // The other colour of the pair is passed back unchanged, since the call sets both.
            PESetInvisiblesColors(pane, color, group->invisibleOthersColor.Get());
        } else if (SameKey(key, CFSTR("InvisibleOthersColor"))) {
            PESetInvisiblesColors(pane, group->invisibleSpacesColor.Get(), color);
        } else if (SameKey(key, CFSTR("PrimaryHighlightColor"))) {
            fPrimaryHighlightColor = ObjectRef<NSColor*>(color);
        } else if (SameKey(key, CFSTR("SecondaryHighlightColor"))) {
            fSecondaryHighlightColor = ObjectRef<NSColor*>(color);
        } else if (SameKey(key, CFSTR("SpellingColor"))) {
            group->misspellings.SetColor(color);
        } else if (SameKey(key, CFSTR("UseCustomHighlightColor"))) {
            // This setting is a flag and travels under its own name instead of "runColor"; an
            // absent or non-numeric value counts as false.
            auto* value = NSDynamicCast<NSNumber>(UserInfoValue(notification, key));
            fUseCustomHighlightColor = value && value->boolValue();
        }
    }
    if (GetViewManager())
        Invalidate();
}

// A colour scheme changed: only the views of that language reload their colours.
void CTextView::LanguageColorSchemeChanged(NSNotification* notification) {
    const OSType language = LanguageOf(UserInfoValue(notification, NSSTR("languageModule")));
    // A missing or unreadable language comes back as 0 and is ignored.
    if (!language || language != fTextStorage->GetLanguageCode())
        return;
    // The fields are read again first, because ApplyColorsToPane takes the text, background and
    // difference colours from them.
    ReadColors();
    ForEachPane([this](SInt16, PEView* pane, bool*) { ApplyColorsToPane(pane); });
    if (GetViewManager())
        Invalidate();
}
