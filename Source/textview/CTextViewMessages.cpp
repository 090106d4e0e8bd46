// CTextView: what the view does with the messages of its text storage, its
// document and the preference store, and the deferred scroll-bar update.

#include "textview/CTextView.h"

#include "foundation/BroadcastMessages.h"
#include "foundation/CPrefManager.h"
#include "foundation/Exception.h"
#include "scripting/CAERecord.h"

#include <algorithm>

namespace {

// Turns broadcast messages into work on the view. ListenToMessage compares the message string with
// the known names and either acts at once or hands on to LanguageChanged, PreferenceChanged or
// AntiAliasingChanged. Text changes don't update the layout directly; they restart one shared
// timer of a quarter second. A reload takes two messages in order: the first stores the selection
// in fReloadSelection, the second puts it back. For a preference message just the key is used, and
// the new value is read from the store.
constexpr double kLayoutDelay = 0.25;

// A null on either side counts as no match, because CFStringCompare must not be given one.
bool Same(CFStringRef a, CFStringRef b) { return a && b && CFStringCompare(a, b, 0) == kCFCompareEqualTo; }

bool HasPrefix(CFStringRef key, CFStringRef prefix) { return key && CFStringHasPrefix(key, prefix); }

// The navigation-bar, status-bar and display switches a language change
// hands to the view and its window.
const std::pair<AEKeyword, CFStringRef> kLanguageSwitches[] = {
    {'DNav', CFSTR("NavbarShowDocumentNavigation")},     {'TxOp', CFSTR("ToolbarShowTextOptionsMenu")},
    {'FcnP', CFSTR("NavbarShowFunctionMenu")},           {'MrkP', CFSTR("NavbarShowMarkerMenu")},
    {'CntP', CFSTR("NavbarShowCounterpartButton")},      {'IncP', CFSTR("NavbarShowIncludedFilesMenu")},
    {'DSta', CFSTR("NavbarShowDocumentIcon")},           {'Curs', CFSTR("TextStatusBarShowCursorPosition")},
    {'STXS', CFSTR("TextStatusBarShowDocumentStatistics")}, {'ShLn', CFSTR("TextStatusBarShowLanguageMenu")},
    {'TxtE', CFSTR("TextStatusBarShowTextEncodingMenu")}, {'SLBT', CFSTR("TextStatusBarShowLineBreakMenu")},
    {'DDat', CFSTR("TextStatusBarShowDocumentDate")},    {'DLck', CFSTR("TextStatusBarShowDocumentLockState")},
    {'Mgni', CFSTR("TextStatusBarShowMagnification")},   {'Spel', CFSTR("EditorCheckSpellingAsYouType")},
    {'ShIn', CFSTR("EditorShowInvisibleCharacters")},    {'ShSp', CFSTR("EditorShowSpaces")},
};

}  // namespace

// The timer object is kept in fScrollBarTimer and restarted, so a burst of typing doesn't create a
// timer for each change.
void CTextView::RestartLayoutTimer() {
    if (fScrollBarTimer) {
        fScrollBarTimer->Restart();
        return;
    }
    fScrollBarTimer = CTimer::NewTimer(this, 0, nullptr, kLayoutDelay, false);
}

// Exceptions from the handlers stop here and are logged, so they don't travel back into the code
// that sent the message.
void CTextView::ListenToMessage(CFStringRef message, TObject*, void* param) {
    try {
        // Popup choices come first because their parameter is a StatusBarPopupChoice; the branches
        // below cast the same pointer to other types.
        if (param && IsPopupChoiceMessage(message)) {
            ObeyPopupChoice(message, *static_cast<const StatusBarPopupChoice*>(param));
            return;
        }
        // Stands apart from the chain below, since these two messages also need the layout work
        // there.
        if (Same(message, kMsgTextStorageContentsChanged) || Same(message, kMsgTextStorageContentsReplaced))
            LiveMatchTextChanged();
        if (Same(message, kMsgTextStorageContentsChanged) || Same(message, kMsgTextStorageLongestLineChanged)) {
            // The message is tested again because a longest-line message shares this branch, and
            // its parameter must not be read as a TextStorageChange.
            if (param && Same(message, kMsgTextStorageContentsChanged) && fActivePEView != kNoViewIndex)
                FollowTextChange(*static_cast<const TextStorageChange*>(param));
            RestartLayoutTimer();
        } else if (Same(message, kMsgTextStorageContentsReplaced)) {
            // A full replacement isn't followed change by change as above, so the whole view is
            // redrawn, provided it has a view manager.
            if (GetViewManager())
                Invalidate();
            RestartLayoutTimer();
        } else if (Same(message, kMsgPrefChanged) || Same(message, kMsgPrefRemoved)) {
            if (param)
                PreferenceChanged(static_cast<const PrefChangeParam*>(param)->key);
        } else if (Same(message, kMsgTextDocumentWillReload)) {
            SInt32 start = 0, end = 0, top = 0;
            bool flag = true;
            GetSelection(&start, &end, &top, &flag);
            fReloadSelection = {start, end, top, flag};
            // The parameter is the incoming text; null counts as length 0.
            const SInt32 newLength = param ? SInt32(CFStringGetLength(static_cast<CFStringRef>(param))) : 0;
            // With equal lengths the saved offsets stay as they are. Otherwise the selection
            // shrinks to a caret at the start of its old line, limited to the new length: a line
            // start of 100 with 40 new characters gives 40. A top offset outside the new text
            // becomes 0.
            if (newLength != TextLength()) {
                const SInt32 lineStart = PEFindLineStart(start, fTextStorage->GetRecord());
                fReloadSelection.start = fReloadSelection.end = std::min(lineStart, newLength);
                if (fReloadSelection.topOffset >= newLength)
                    fReloadSelection.topOffset = 0;
            }
        } else if (Same(message, kMsgTextDocumentDidReload)) {
            // Relies on the will-reload branch having filled fReloadSelection beforehand.
            const ReloadSelection saved = fReloadSelection;
            PerformWithSelectionHidden(true, [&]() -> void* {
                SetSelection(saved.start, saved.end, saved.topOffset, false, saved.caretFlag);
                return nullptr;
            });
        } else if (Same(message, kMsgTextStorageLanguageChanged)) {
            LanguageChanged(param);
        } else if (Same(message, kMsgTextStorageFoldsReset) || Same(message, kMsgTextStorageChangedFunctionList)) {
            InvalidateGutters();
        } else if (Same(message, kMsgAppleAquaAntiAliasingChanged) || Same(message, kMsgPEAntiAliasingChanged)) {
            AntiAliasingChanged();
        }
    } catch (const Exception& exception) {
        LogErrorAtLocation(CODE_LOCATION, exception.GetError());
    }
}

// The text is measured again for the new anti-aliasing.
void CTextView::AntiAliasingChanged() {
    // The engine goes first, so that the page guide and the wrapping below are worked out after it
    // has taken in the change.
    PEAntiAliasingChanged(fTextStorage->GetRecord());
    UpdatePageGuideOffset();
    if (fShowTabStops && GetViewManager())
        Invalidate();
    // Passes the current state back in: the wrap mode stays the same and just its update runs.
    UpdateSoftWrap(IsSoftWrapped());
}

void CTextView::LanguageChanged(const void* change) {
    // Gathers the switches in one record, so that SetDisplayProperties gets them together and not
    // one by one.
    CAETempRecord record;
    for (const auto& [code, key] : kLanguageSwitches)
        record.PutBoolean(code, GetBooleanPreference(key), 256);
    SetDisplayProperties(&record);
    ReadTypingSettings();
    // The change record's second and third bytes: soft wrap too, colours only.
    const auto* flags = static_cast<const TextStorageLanguageChange*>(change);
    // A null change record makes both flags false.
    ApplyLanguagePreferences(fTextStorage->GetLanguageCode(), flags && flags->explicitFlag, flags && flags->value1);
    // Sent last, so listeners find the view with its new language settings already applied.
    BroadcastMessageWithPointer(CFSTR("TextViewLanguageChanged"), this);
}

// Does nothing without an active pane. A key that matches no branch is ignored.
void CTextView::PreferenceChanged(CFStringRef key) {
    if (!key || fActivePEView == kNoViewIndex || !fPEView[fActivePEView])
        return;
    // Guards the direct Invalidate calls below; the settings themselves are stored even when the
    // view has no view manager.
    const bool drawn = GetViewManager() != nullptr;
    if (Same(key, CFSTR("EditorAutoIndent")) || Same(key, CFSTR("TrimLeadingWhitespaceWhenAutoIndenting")) ||
        Same(key, CFSTR("BalanceWhileTyping")) || Same(key, CFSTR("Editor_DeleteIndentationWhitespaceToTabStop")) ||
        Same(key, CFSTR("Editor_AutoIndentIsBraceAware"))) {
        ReadTypingSettings();
        fBraceAwareAutoIndent = GetBooleanPreference(CFSTR("Editor_AutoIndentIsBraceAware"));
    } else if (Same(key, CFSTR("UseNumericKeypadForCursorMovement"))) {
        LoadNumericKeypadPreference();
    } else if (Same(key, CFSTR("EditingWindowShowLineNumbers"))) {
        SetShowLineNumbers(GetBooleanPreference(key));
    } else if (Same(key, CFSTR("EditingWindowShowGutter"))) {
        SetShowGutter(GetBooleanPreference(key));
    } else if (Same(key, CFSTR("EditingWindowShowTabStops")) || Same(key, CFSTR("EditingWindowShowPageGuide"))) {
        (Same(key, CFSTR("EditingWindowShowTabStops")) ? fShowTabStops : fShowPageGuide) = GetBooleanPreference(key);
        if (drawn)
            Invalidate();
    } else if (Same(key, CFSTR("EditingWindowPageGuideWidth"))) {
        UpdatePageGuideOffset();
    } else if (Same(key, CFSTR("UseHardLineNumbersInSoftWrappedViews"))) {
        // The panes take the setting too, so that their numbering follows it.
        PESetHardLineNumbers(fTextStorage->GetRecord(), GetBooleanPreference(key));
        if (drawn)
            Invalidate();
    } else if (Same(key, CFSTR("SoftWrapIndentation"))) {
        ApplySoftWrapIndentation(true);
    } else if (Same(key, CFSTR("XQEditorFont")) || Same(key, CFSTR("EditorLineSpacingMultiplier"))) {
        CPrefManager* prefs = CPrefManager::Shared();
        SInt16 tabWidth = 0;
        NSFont* font = prefs ? prefs->GetTextDisplayFont(PreferenceLanguage(), &tabWidth) : nullptr;
        // The tab width from the store is passed on just for a font change; a line-spacing change
        // passes 0 in its place.
        SetFontAndTabWidth(font, Same(key, CFSTR("XQEditorFont")) ? tabWidth : 0, 0);
    } else if (Same(key, CFSTR("EditingWindowGuideContrast"))) {
        UpdateGuideContrast();
        if (drawn)
            Invalidate();
    } else if (Same(key, CFSTR("HighlightInsertionPoint"))) {
        // The preference alone isn't enough: without a line colour the highlight stays off. The
        // engine's record gets the same combined value, so the two agree.
        fHighlightInsertionPoint = GetBooleanPreference(key) && fInsertionPointLineColor;
        fTextStorage->GetRecord()->views.highlightInsertionPoint = fHighlightInsertionPoint;
        if (drawn)
            Invalidate();
    } else if (Same(key, CFSTR("UseCustomHighlightColor"))) {
        // Both the primary and the secondary colour must exist before the custom highlight is
        // turned on.
        fUseCustomHighlightColor = GetBooleanPreference(key) && fPrimaryHighlightColor && fSecondaryHighlightColor;
        if (drawn)
            Invalidate();
    } else if (HasPrefix(key, CFSTR("TextStatusBarShow"))) {
        Layout();
    }
}
