// CTextView: settings in bulk. A language's (or the document's) preferences
// put into the view, a view made to look and behave like another one, and
// the font setter that also redraws the bars and rewraps.

#include "textview/CTextView.h"

#include "Graphics/NSFont.h"
#include "documents/CTextDocument.h"
#include "foundation/CPrefManager.h"
#include "foundation/Exception.h"
#include "scripting/CAERecord.h"
#include "textengine/CFoldList.h"

#include <algorithm>
#include <memory>

namespace {

constexpr OSType kNoLanguage = 'null';

// Whether the language has a value of its own for the preference, rather
// than the global one.
bool LanguageHasOwnValue(CPrefManager* prefs, OSType language, CFStringRef key) {
    auto languageKey = Adopt(CPrefManager::CopyKeyForLanguage(language, key));
    // A key that comes back unchanged means that the language has no key of its own, so the global
    // value must not be taken for the language's.
    if (!languageKey || CFStringCompare(languageKey.Get(), key, 0) == kCFCompareEqualTo)
        return false;
    auto value = Adopt(prefs->CopyValue(languageKey.Get()));
    return value != nullptr;
}

// Two null fonts count as the same; a null and a real one do not.
bool SameFont(NSFont* a, NSFont* b) { return a == b || (a && b && a->isEqual(b)); }

}  // namespace

const std::vector<std::pair<AEKeyword, CFStringRef>>& CTextView::TypingPreferenceKeys() {
    // Built at the first call and kept for the life of the program, so the reference stays good.
    // Each pair joins a key of the display record to the preference it is filled from.
    static const std::vector<std::pair<AEKeyword, CFStringRef>> keys = {
        {kDisplayAutoIndent, CFSTR("EditorAutoIndent")},
        {'AIbr', CFSTR("Editor_AutoIndentIsBraceAware")},
        {kDisplayBalance, CFSTR("BalanceWhileTyping")},
        {kDisplayCurlyQuotes, CFSTR("EditorUseTypographersQuotes")},
        {kDisplayShowInvisibles, CFSTR("EditorShowInvisibleCharacters")},
        {kDisplayShowSpaces, CFSTR("EditorShowSpaces")},
        {kDisplayAutoExpandTabs, CFSTR("EditorAutoExpandTabs")},
    };
    return keys;
}

bool CTextView::SoftWrapsAtLength(bool softWrap, OSType language) {
    CPrefManager* prefs = CPrefManager::Shared();
    if (!fDocument || !softWrap || !prefs)
        return softWrap;
    // The threshold can turn wrapping off, never on. 0 means no limit; with a threshold of 100000
    // a text of 99999 still wraps and one of 100000 does not.
    const UInt32 threshold = prefs->GetUInt32ForLanguage(language, CFSTR("Editor_SoftWrapLengthThreshold"));
    return threshold == 0 || threshold > UInt32(TextLength());
}

void CTextView::ApplyDocumentLanguagePreferences(bool includeSoftWrap) {
    if (!fTextStorage)
        TObject::NilObjectReference();
    ApplyLanguagePreferences(fTextStorage->GetLanguageCode(), includeSoftWrap, false);
}

void CTextView::ApplyLanguagePreferences(OSType language, bool includeSoftWrap, bool onlyColours) {
    try {
        CPrefManager* prefs = CPrefManager::Shared();
        if (!prefs)
            return;
        NSFont* languageFont = nullptr;
        if (!onlyColours) {
            CAETempRecord record;
            // A view with a document asks for the document's values; the language serves when
            // there is none.
            const auto boolean = [&](CFStringRef key) {
                return fDocument ? prefs->GetBooleanForDocument(fDocument, key)
                                 : prefs->GetBooleanForLanguage(language, key);
            };
            for (const auto& [code, key] : TypingPreferenceKeys())
                record.PutBoolean(code, boolean(key), 0);
            if (language != kNoLanguage) {
                // A tab width or font the user chose for this view stays.
                CFStringRef tabKey = CFSTR("EditorDefaultTabWidth");
                // Two conditions guard the change: the view must still have the global width, and
                // the language a value of its own. With a global width of 4 and a language width
                // of 8, a view at 4 goes to 8 and one at 2 keeps 2. A language width below 1 is
                // raised to 1.
                if (GetTabWidth() == prefs->GetShort(tabKey) && LanguageHasOwnValue(prefs, language, tabKey))
                    record.PutSInt16(kDisplayTabWidth, std::max<SInt16>(prefs->GetShortForLanguage(language, tabKey), 1),
                                     0);
                SInt16 ignored = 0;
                if (SameFont(GetFont(), prefs->GetTextDisplayFont(kNoLanguage, &ignored)) &&
                    LanguageHasOwnValue(prefs, language, CFSTR("XQEditorFont")))
                    languageFont = prefs->GetTextDisplayFont(language, &ignored);
            }
            if (includeSoftWrap) {
                record.PutBoolean(kDisplaySoftWrap, SoftWrapsAtLength(boolean(CFSTR("EditorSoftWrap")), language), 0);
                record.PutEnum(kDisplayWrapMode,
                               WrapStyleOfPreference(prefs->GetShortForLanguage(language, CFSTR("SoftWrapStyle"))), 0);
                record.PutSInt16(kDisplayWrapColumn, prefs->GetShortForLanguage(language, CFSTR("EditorSoftWrapWidth")),
                                 0);
            }
            // The collected values go in with one call. The font is no part of the record and
            // follows separately, with a rewrap asked for when soft wrap is included.
            if (OSErr err = SetDisplayProperties(&record))
                RaiseOSErr(CODE_LOCATION, err);
            if (languageFont)
                SetFontTabWidthAndMagnification(languageFont, 0, 0, includeSoftWrap);
        }
        ReadColorsForLanguage(language);
        // ReadColorsForLanguage has to come first, as the pane is given the colours it has read.
        if (PEView* pane = GetActivePEView())
            ApplyColorsToPane(pane);
        Invalidate();
    } catch (const Exception& exception) {
        // Failures end here in the log. The caller gets no status, and what was applied before the
        // failure stays.
        exception.Log(false);
    }
}

OSStatus CTextView::CopyStateFrom(CTextView* other, bool copySplit) {
    if (!fTextStorage || !other || !other->fTextStorage)
        TObject::NilObjectReference();
    {
        // The flag is up while the font is set, and the Layout call at the end of the method
        // covers the copied settings together. Restore puts the old value back when the block
        // ends, also if the call throws.
        const bool deferred = std::exchange(fDeferLayoutAfterLiveResize, true);
        struct Restore {
            bool& flag;
            bool value;
            ~Restore() { flag = value; }
        } restore{fDeferLayoutAfterLiveResize, deferred};
        (void)SetFontAndTabWidth(other->GetFont(), other->GetTabWidth(), other->GetMagnification());
    }
    fAutoIndent = other->fAutoIndent;
    fTrimWhitespaceWhenAutoIndenting = other->fTrimWhitespaceWhenAutoIndenting;
    fIndentFromHardLine = other->fIndentFromHardLine;
    fBraceAwareAutoIndent = other->fBraceAwareAutoIndent;
    fAutoExpandTabs = other->fAutoExpandTabs;
    fWrapInfo[0] = other->fWrapInfo[0];
    UpdateSoftWrap(false);
    if (PEView* pane = GetActivePEView())
        PESetShowInvisibles(pane, other->ActiveGroup()->showInvisibles, other->ActiveGroup()->showSpaces);
    Invalidate();
    fShowLineNumbers = other->fShowLineNumbers;
    fShowGutter = other->fShowGutter;
    fUseTypographersQuotes = other->fUseTypographersQuotes;
    fBalanceWhileTyping = other->fBalanceWhileTyping;

    OSErr err = noErr;
    // A caret or a single range is copied with its top position and caret flag; two or more go
    // over as a range list, which the unique_ptr frees after use.
    if (other->CountSelectedRanges() < 2) {
        SInt32 start = 0, end = 0, top = 0;
        bool caret = true;
        other->GetSelection(&start, &end, &top, &caret);
        SetSelection(start, end, top, false, caret);
    } else if (std::unique_ptr<CRangeList> ranges{other->CopySelectionRanges(&err)}) {
        SetSelectionRanges(ranges.get());
    }
    CopySpellingHighlightsFrom(other);
    if (std::unique_ptr<CFoldList> folds{other->CopyCollapsedFolds(&err)})
        SetCollapsedFolds(folds.get());
    if (copySplit && other->CountPanes() == 2)
        SetSplitPosition(other->GetSplitPosition(), false, false);
    Layout();
    return noErr;
}

// The other view's misspellings are marked here too, without checking again.
void CTextView::CopySpellingHighlightsFrom(CTextView* other) {
    PEView* pane = GetActivePEView();
    PEView* otherPane = other->GetActivePEView();
    // Panes that share a group share its list of misspellings too, and clearing it would then
    // empty the source before it is copied.
    if (!pane || !otherPane || pane->group == otherPane->group)
        return;
    CustomHiliteRange& misspellings = pane->group->misspellings;
    misspellings.Clear();
    misspellings.SetRanges(otherPane->group->misspellings);
}

OSStatus CTextView::SetFontTabWidthAndMagnification(NSFont* font, SInt16 tabWidth, float magnification,
                                                     bool updateSoftWrap) {
    if (!fTextStorage)
        TObject::NilObjectReference();
    // The status is held until the bars and the wrap have been brought up to date, so these follow
    // whether or not the font call reports an error.
    const OSStatus status = SetFontAndTabWidth(font, tabWidth, magnification);
    InvalidateLineNumberBars();
    InvalidateGutters();
    if (updateSoftWrap)
        UpdateSoftWrap(fWrapInfo[0].softWrap);
    return status;
}
