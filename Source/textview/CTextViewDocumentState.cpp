// CTextView: where a view's display settings come from when a document is
// shown (the preferences, the document's saved state, EditorConfig, the
// text's Emacs variables, each over the one before), the state dictionary
// the document stores, and the reset to the preferences.
//
// Saved state is outside input: every offset read from it is clamped to the
// text, the wrap mode is checked by SetDisplayProperties, and the font is read
// only through its fixed stored form.

#include "textview/CTextView.h"

#include "Graphics/NSFont.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFPropertyList.h"
#include "HIToolbox/MacWindows.h"
#include "documents/CTextDocument.h"
#include "documents/DocumentStateStorageManager.h"
#include "documents/EditorConfigDisplaySettings.h"
#include "documents/EmacsVariables.h"
#include "documents/StoredDocumentValues.h"
#include "foundation/CPrefManager.h"
#include "foundation/Exception.h"
#include "scripting/CAERecord.h"
#include "windows/CWindow.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Marks the values that come from the preferences when a document is first shown; values from the
// saved state are put with 0 instead.
constexpr AEFlags kPreferenceFlag = 256;
constexpr AEFlags kQuietly = kAEFlagQuiet | kAEFlagCoercionQuiet;

CPrefManager* Prefs() { return CPrefManager::Shared(); }

// A null dictionary reads as one without the key, so the readers below need no test of their own.
// The value still belongs to the dictionary and must not be released.
CFTypeRef StateValue(CFDictionaryRef state, CFStringRef key) {
    return state ? CFDictionaryGetValue(state, key) : nullptr;
}

// The type is checked before the cast because a stored value can be of any property-list type. If
// the key is missing or holds another type, out is left untouched, and ApplyDocumentState relies
// on this to keep its defaults.
bool StateNumber(CFDictionaryRef state, CFStringRef key, SInt32* out) {
    CFTypeRef value = StateValue(state, key);
    return value && CFGetTypeID(value) == CFNumberGetTypeID() &&
           CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt32Type, out);
}

// The well-formed stored ranges of the array that end within the text.
std::vector<Range> StoredRangesWithin(CFArrayRef ranges, SInt32 length) {
    std::vector<Range> within;
    if (!ranges || CFGetTypeID(ranges) != CFArrayGetTypeID())
        return within;
    for (CFIndex i = 0, n = CFArrayGetCount(ranges); i < n; ++i) {
        // The test subtracts instead of adding start and count, whose sum could overflow for large
        // stored numbers. In a text of 100 characters, start 90 with count 10 is kept as 90 to
        // 100, while count 11 drops the range; nothing is shortened to fit.
        SInt32 start = 0, count = 0;
        if (GetStoredRange(CFArrayGetValueAtIndex(ranges, i), &start, &count) && count <= length - start)
            within.push_back({start, start + count});
    }
    return within;
}

// A stored number does not pass for a boolean, and out is written just when true is returned.
bool StateBoolean(CFDictionaryRef state, CFStringRef key, bool* out) {
    CFTypeRef value = StateValue(state, key);
    if (!value || CFGetTypeID(value) != CFBooleanGetTypeID())
        return false;
    *out = CFBooleanGetValue(static_cast<CFBooleanRef>(value));
    return true;
}

// A four-character string as a code; false for anything else.
bool StateCode(CFDictionaryRef state, CFStringRef key, OSType* out) {
    CFTypeRef value = StateValue(state, key);
    if (!value || CFGetTypeID(value) != CFStringGetTypeID() || CFStringGetLength(static_cast<CFStringRef>(value)) != 4)
        return false;
    OSType code = 0;
    for (CFIndex i = 0; i < 4; ++i) {
        const UniChar c = CFStringGetCharacterAtIndex(static_cast<CFStringRef>(value), i);
        // Each character has to fit in one byte of the code; a larger one would spill into its
        // neighbours.
        if (c > 0xFF)
            return false;
        // The first character ends in the highest byte: "abcd" grows from 0x61 over 0x6162 to
        // 0x61626364.
        code = (code << 8) | c;
    }
    *out = code;
    return true;
}

// The reverse of StateCode, highest byte first. Going through UniChar values instead of a text
// encoding lets bytes above 0x7F come back unchanged.
ObjectRef<CFStringRef> CodeString(OSType code) {
    const UniChar chars[4] = {UniChar((code >> 24) & 0xFF), UniChar((code >> 16) & 0xFF), UniChar((code >> 8) & 0xFF),
                              UniChar(code & 0xFF)};
    return Adopt(CFStringCreateWithCharacters(nullptr, chars, 4));
}

// The dictionary retains the number, provided that it was made with the CFType callbacks as in
// CopyDocumentState, so the local reference can go at the end of the function.
void PutNumber(CFMutableDictionaryRef state, CFStringRef key, SInt32 value) {
    auto number = Adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &value));
    CFDictionarySetValue(state, key, number.Get());
}

void PutBoolean(CFMutableDictionaryRef state, CFStringRef key, bool value) {
    CFDictionarySetValue(state, key, value ? kCFBooleanTrue : kCFBooleanFalse);
}

// Stores the font as a binary property list of its descriptor. A null font, descriptor or archive
// gives an empty reference, which the callers take as a reason to write no font at all.
ObjectRef<CFDataRef> FontData(NSFont* font) {
    NSFontDescriptor* descriptor = font ? font->fontDescriptor() : nullptr;
    NSDictionary* stored = descriptor ? descriptor->archivedDictionary() : nullptr;
    return stored ? Adopt(CFPropertyListCreateData(nullptr, stored, kCFPropertyListBinaryFormat_v1_0, 0, nullptr))
                  : ObjectRef<CFDataRef>();
}

// The saved-state keys that a language's own preference overrides.
struct StateKey {
    // One setting under its three names: the key in the saved dictionary, the code in the display
    // record and the preference it is compared with. The kind decides which reader and writer
    // handle it, so it must agree with the type of the stored value.
    CFStringRef key;
    AEKeyword code;
    CFStringRef preference;
    enum Kind { kBoolean, kNumber, kCode } kind;
};
// Used in both directions: BuildInitialDisplayProperties reads the saved values through it and
// CopyDocumentState writes them. A new row therefore takes effect in both, as long as its kind
// suits the existing branches; the branch for codes treats its value as a wrap style.
const StateKey kStateKeys[] = {
    {CFSTR("DisplayTabWidth"), kDisplayTabWidth, CFSTR("EditorDefaultTabWidth"), StateKey::kNumber},
    {CFSTR("ShowInvisibles"), kDisplayShowInvisibles, CFSTR("EditorShowInvisibleCharacters"), StateKey::kBoolean},
    {CFSTR("ShowInvisibleSpaces"), kDisplayShowSpaces, CFSTR("EditorShowSpaces"), StateKey::kBoolean},
    {CFSTR("SoftWrapText"), kDisplaySoftWrap, CFSTR("EditorSoftWrap"), StateKey::kBoolean},
    {CFSTR("SoftWrapMode"), kDisplayWrapMode, CFSTR("SoftWrapStyle"), StateKey::kCode},
    {CFSTR("SoftWrapLimit"), kDisplayWrapColumn, CFSTR("EditorSoftWrapWidth"), StateKey::kNumber},
    {CFSTR("SmartQuotes"), kDisplayCurlyQuotes, CFSTR("EditorUseTypographersQuotes"), StateKey::kBoolean},
    {CFSTR("AutoExpandTabs"), kDisplayAutoExpandTabs, CFSTR("EditorAutoExpandTabs"), StateKey::kBoolean},
    {CFSTR("CheckSpelling"), kDisplaySpelling, CFSTR("EditorCheckSpellingAsYouType"), StateKey::kBoolean},
};

}  // namespace

// Preferences are looked up under the language of the text, so the same key can give another value
// after the language changes.
OSType CTextView::PreferenceLanguage() const {
    return fTextStorage->GetLanguageCode();
}

// Gives 0 without a preference manager, so callers that need a usable number have to set their own
// lower limit, as is done for the tab width.
SInt16 CTextView::GetShortPreference(CFStringRef key) const {
    CPrefManager* prefs = Prefs();
    return prefs ? prefs->GetShortForLanguage(PreferenceLanguage(), key) : 0;
}

bool CTextView::GetBooleanPreference(CFStringRef key) const {
    CPrefManager* prefs = Prefs();
    return prefs && prefs->GetBooleanForLanguage(PreferenceLanguage(), key);
}

// The caller owns the URL and must release it. The error is dropped: null stands for a missing
// document as well as for a failed copy.
CFURLRef CTextView::CopyDocumentFileURL() {
    OSErr err = noErr;
    return fDocument ? fDocument->CopyFileURL(&err) : nullptr;
}

// Fills the record in layers, where a later put under the same code takes the place of an earlier
// one. The order of the numbered steps is thus the order of precedence and must not be changed.
// The state may be null, and then the third step is skipped.
void CTextView::BuildInitialDisplayProperties(CFDictionaryRef state, CAERecord* record) {
    CPrefManager* prefs = Prefs();
    const OSType language = PreferenceLanguage();
    // 1. The preferences.
    for (const auto& [code, key] : TypingPreferenceKeys())
        record->PutBoolean(code, GetBooleanPreference(key), kPreferenceFlag);
    SInt16 tabWidth = 4;
    NSFont* font = prefs ? prefs->GetTextDisplayFont(language, &tabWidth) : nullptr;
    // A preference of 0, which is also the answer without a manager, becomes a tab width of 1.
    record->PutSInt16(kDisplayTabWidth, std::max<SInt16>(GetShortPreference(CFSTR("EditorDefaultTabWidth")), 1),
                      kPreferenceFlag);
    if (auto data = FontData(font))
        record->PutNSData(kDisplayFontData, const_cast<NSData*>(data.Get()), kPreferenceFlag);
    // 2. Long documents open unwrapped.
    const bool softWrap = SoftWrapsAtLength(GetBooleanPreference(CFSTR("EditorSoftWrap")), language);
    record->PutBoolean(kDisplaySoftWrap, softWrap, kPreferenceFlag);
    record->PutEnum(kDisplayWrapMode, WrapStyleOfPreference(GetShortPreference(CFSTR("SoftWrapStyle"))),
                    kPreferenceFlag);
    record->PutSInt16(kDisplayWrapColumn, GetShortPreference(CFSTR("EditorSoftWrapWidth")), kPreferenceFlag);

    // 3. The saved state; a language's own preference beats it.
    if (state) {
        // Complete font data wins over the separate name and size, which are read just when there
        // is no such data.
        if (CFTypeRef data = StateValue(state, CFSTR("DisplayFont")); data && CFGetTypeID(data) == CFDataGetTypeID()) {
            record->PutNSData(kDisplayFontData, const_cast<NSData*>(static_cast<CFDataRef>(data)), 0);
        } else {
            if (CFTypeRef name = StateValue(state, CFSTR("DisplayFontName"));
                name && CFGetTypeID(name) == CFStringGetTypeID())
                record->PutCFString(kDisplayFontName, static_cast<CFStringRef>(name), 0);
            SInt32 size = 0;
            // Brought into 1 to 512 before the narrowing to 16 bits: a stored 0 becomes 1 and 1000
            // becomes 512.
            if (StateNumber(state, CFSTR("DisplayFontSize"), &size))
                record->PutSInt16(kDisplayFontSize, SInt16(std::clamp<SInt32>(size, 1, 512)), 0);
        }
        for (const StateKey& entry : kStateKeys) {
            // If the language has a preference of its own for this setting, the saved value is
            // passed over and the one from the first two steps stands. The font and the split
            // position are not in the table, so they are taken from the state regardless.
            if (prefs && prefs->HasPrefForLanguage(language, entry.preference))
                continue;
            SInt32 number = 0;
            bool flag = false;
            OSType code = 0;
            // Clamped before the cast, since a stored 40000 would otherwise wrap to -25536; it
            // becomes 32767 here. A value of the wrong type matches no branch, and the setting
            // keeps its preference.
            if (entry.kind == StateKey::kNumber && StateNumber(state, entry.key, &number))
                record->PutSInt16(entry.code, SInt16(std::clamp<SInt32>(number, -32768, 32767)), 0);
            else if (entry.kind == StateKey::kBoolean && StateBoolean(state, entry.key, &flag))
                record->PutBoolean(entry.code, flag, 0);
            else if (entry.kind == StateKey::kCode && StateCode(state, entry.key, &code))
                record->PutEnum(entry.code, code, 0);
        }
        SInt32 split = 0;
        // The position runs from 0 to 100, and CopyDocumentState treats both ends as no split.
        if (StateNumber(state, CFSTR("SplitPosition"), &split))
            record->PutSInt16(kDisplaySplitPosition, SInt16(std::clamp<SInt32>(split, 0, 100)), 0);
    }
    // 4. EditorConfig for the document's file.
    if (auto file = Adopt(CopyDocumentFileURL()))
        CollectEditorConfigDisplaySettings(file.Get(), record);
    // 5. The text's Emacs variables.
    if (prefs && prefs->GetBoolean(CFSTR("HonorEmacsStateOnOpen"))) {
        OSStatus err = noErr;
        if (auto text = Adopt(fTextStorage->CreateTextStringNoCopy(&err)))
            ApplyEmacsVariables(text.Get(), record);
    }
}

// Only a window that shows no more than this one text document takes the
// document's saved frame.
bool CTextView::MayRestoreWindowShape() {
    CWindow* window = CView::GetWindow();
    // A window of another class keeps its frame, as does one with two or more text documents,
    // since they would compete for it.
    return window && window->IsKindOfClass('TxW*') && window->CountDocumentsOfClass('TxD*') <= 1;
}

void CTextView::RestoreWindowShape(CFDictionaryRef state) {
    // Reads the dictionary directly, so the state must not be null; ApplyDocumentState tests it
    // before calling.
    auto shape = static_cast<CFStringRef>(CFDictionaryGetValue(state, CFSTR("WindowShape")));
    if (!shape || CFGetTypeID(shape) != CFStringGetTypeID() || !GetWindowRef())
        return;
    QDRect bounds = {};
    // The order is top, left, bottom, right, as CopyDocumentState writes it: "rect(50,10,600,800)"
    // has its top at 50 and its right edge at 800. All four numbers must be read, and an empty or
    // inverted frame is refused before it reaches the window.
    if (std::sscanf(CFStringGetUTF8(shape).c_str(), "rect(%hd,%hd,%hd,%hd)", &bounds.top, &bounds.left, &bounds.bottom,
                    &bounds.right) != 4 ||
        bounds.top >= bounds.bottom || bounds.left >= bounds.right)
        return;
    // The structure region is also what CopyDocumentState measures. With the content region here,
    // the window would grow by its title bar each time it was saved and reopened.
    SetWindowBounds(GetWindowRef(), kWindowStructureRgn, &bounds);
}

// Several stored ranges become the multiple selection; otherwise the saved
// single selection is made, with its top offset and without scrolling.
void CTextView::RestoreSelection(CFDictionaryRef state, CFArrayRef selectionRanges, SInt32 start, SInt32 end,
                                 SInt32 top) {
    SInt32 count = 0;
    // The count just tells that several ranges were saved; it is not compared with the number
    // found. If none of them fits the text, the single selection below is used.
    if (StateNumber(state, CFSTR("SelectionCount"), &count) && count > 0) {
        CRangeList ranges;
        for (const Range& range : StoredRangesWithin(selectionRanges, TextLength()))
            ranges.AddRange(range.start, range.end);
        if (ranges.GetCount() > 0) {
            PESetSelectionRanges(GetActivePEView(), &ranges);
            return;
        }
    }
    SetSelection(start, end, top, false, true);
}

// The stored folds that fit the text are collapsed; one that crosses
// another is left out.
void CTextView::RestoreFolds(CFDictionaryRef state, CFArrayRef foldRanges) {
    SInt32 count = 0;
    // As with the selection, the count merely says that folds were saved; the ranges come in the
    // separate array.
    if (!StateNumber(state, CFSTR("FoldCount"), &count) || count <= 0)
        return;
    CFoldList folds;
    for (const Range& range : StoredRangesWithin(foldRanges, TextLength()))
        folds.AddFold(range.start, range.end, 0);
    if (folds.Count() == 0)
        return;
    if (OSErr err = PESetCollapsedFolds(GetActivePEView(), &folds))
        RaiseOSErr(CODE_LOCATION, err);
}

// The second pane must already exist; ApplyDocumentState checks this first.
void CTextView::RestoreSecondPane(CFDictionaryRef state) {
    bool focus = false;
    if (StateBoolean(state, CFSTR("SplitViewHasFocus"), &focus) && focus)
        SetActivePane(1);
    SInt32 offset = -1;
    // The stored value is a text offset and not a line number, so it is limited to the text and
    // then turned into a line of the present layout. An offset still points to the same text when
    // the wrapping has changed. The initial -1 skips the scroll if nothing was stored.
    if (StateNumber(state, CFSTR("SplitScrollBar"), &offset) && offset >= 0)
        ScrollToLine(PEGetLineIndex(GetActivePEView(), std::min(offset, TextLength()), true), 1);
}

// Restores a document's display in a fixed order: window frame, display settings, wrapping,
// selection, folds, second pane, language, print settings. Each offset is applied after the
// wrapping that decides which line it falls on. The state may be null, and then the preferences
// and the later layers of settings still apply. An Exception becomes the returned error.
OSErr CTextView::ApplyDocumentState(CFDictionaryRef state, CFArrayRef selectionRanges, CFArrayRef foldRanges) {
    const bool deferred = fDeferLayoutAfterLiveResize;
    // The flag is raised while the settings are put in place and returns to its former value
    // before the wrapping is updated.
    fDeferLayoutAfterLiveResize = true;
    OSErr result = noErr;
    try {
        SInt32 start = 0, end = 0, top = 0;
        // The present selection and top serve as defaults: a key missing from the state leaves its
        // variable as it is.
        GetSelection(&start, &end, &top);
        // Decided once, so that the window frame and the second pane are either both restored or
        // both left alone.
        const bool restoresWindow = MayRestoreWindowShape();
        if (state) {
            // The frame comes before UpdateSoftWrap, so that wrapping is worked out for the
            // window's final width.
            if (restoresWindow)
                RestoreWindowShape(state);
            StateNumber(state, CFSTR("SelectionStart"), &start);
            StateNumber(state, CFSTR("SelectionEnd"), &end);
            StateNumber(state, CFSTR("MainScrollBar"), &top);
        }
        CAETempRecord record;
        BuildInitialDisplayProperties(state, &record);
        // A failure here is logged but does not stop the rest, so the selection and folds are
        // still restored.
        if (OSErr err = SetDisplayProperties(&record))
            LogErrorAtLocation(CODE_LOCATION, err);
        fDeferLayoutAfterLiveResize = deferred;
        UpdateSoftWrap(false);
        AdjustScrollBars(false);
        if (state) {
            // The saved offsets may come from a longer text. The end is clamped against the new
            // start, which keeps the pair in order: in a text of 100 characters, 120 and 40 both
            // become 100, and 30 and 10 both become 30.
            const SInt32 length = TextLength();
            start = std::clamp<SInt32>(start, 0, length);
            end = std::clamp<SInt32>(end, start, length);
            top = std::clamp<SInt32>(top, 0, length);
            RestoreSelection(state, selectionRanges, start, end, top);
            // Read again because RestoreSelection may have made a multiple selection that does not
            // begin at the saved start.
            GetSelection(&start, nullptr);
            if (!IsOffsetVisible(start))
                ScrollToOffset(start, ScrollPlacement::kVisible, true);
            RestoreFolds(state, foldRanges);
            // The pane is tested at this point because the split position was applied with the
            // display settings above.
            if (restoresWindow && fPEView[1])
                RestoreSecondPane(state);
            OSType language = 0;
            // The key is present just when the language was set explicitly, and the true passed
            // here records it as explicit again.
            if (StateCode(state, CFSTR("ManualLanguageSetting"), &language))
                fTextStorage->SetLanguage(language, true);
        }
        fPrintSettingsFollowPreferences = true;
        TakePrintSettingsFromState(state);
    } catch (const Exception& exception) {
        result = exception.GetOSErr();
    }
    // Repeated for the case where an Exception skipped the earlier reset; without it the view
    // would go on deferring its layout.
    fDeferLayoutAfterLiveResize = deferred;
    return result;
}

// Writes the display settings of the table and the font just where they differ from the
// preferences. A setting left out follows whatever the preference says at the next opening. The
// caller owns the dictionary returned, and err may be null.
CFDictionaryRef CTextView::CopyDocumentState(bool includeWindowShape, OSErr* err) {
    OSErr ignored = noErr;
    if (!err)
        err = &ignored;
    *err = noErr;
    CAETempRecord record;
    GetDisplayProperties(&record);
    auto state = Adopt(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                 &kCFTypeDictionaryValueCallBacks));
    if (!state) {
        *err = -4960;
        return nullptr;
    }
    CFMutableDictionaryRef out = state.Get();
    if (includeWindowShape && GetWindowRef()) {
        QDRect bounds;
        if (GetWindowBounds(GetWindowRef(), kWindowStructureRgn, &bounds) == noErr) {
            // The format must stay in step with the one that RestoreWindowShape scans.
            auto shape = Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("rect(%hd,%hd,%hd,%hd)"), bounds.top,
                                                        bounds.left, bounds.bottom, bounds.right));
            CFDictionarySetValue(out, CFSTR("WindowShape"), shape.Get());
        }
    }
    SInt32 start = 0, end = 0;
    GetSelection(&start, &end);
    PutNumber(out, CFSTR("SelectionStart"), start);
    PutNumber(out, CFSTR("SelectionEnd"), end);
    // In spite of its key, the value is the text offset of the first pane's top line, which is
    // what SetSelection takes as its top when the state is applied.
    PutNumber(out, CFSTR("MainScrollBar"), fPEView[0] ? PEGetLineOffset(fPEView[0], fPEView[0]->topLine) : 0);
    // The three keys of the split are written together or not at all; a position of 0 or 100
    // counts as unsplit.
    if (fSplitPosition != 0 && fSplitPosition != 100 && fPEView[1]) {
        PutNumber(out, CFSTR("SplitPosition"), SInt32(fSplitPosition));
        PutNumber(out, CFSTR("SplitScrollBar"), PEGetLineOffset(fPEView[1], fPEView[1]->topLine));
        PutBoolean(out, CFSTR("SplitViewHasFocus"), fActivePEView == 1);
    }
    // The count alone goes into the dictionary. The ranges are kept apart from it and come back to
    // ApplyDocumentState as a separate array.
    if (HasMultipleSelection())
        PutNumber(out, CFSTR("SelectionCount"), ActiveGroup()->selection.GetCount());
    if (SInt32 folds = fTextStorage->GetFoldPointCount(); folds > 0 && ActiveGroup()->hasCollapsedFolds)
        PutNumber(out, CFSTR("FoldCount"), SInt32(ActiveGroup()->collapsedFolds.CountAll()));
    CPrefManager* prefs = Prefs();
    const OSType language = PreferenceLanguage();
    NSFont* font = ActiveGroup()->font.Get();
    NSFont* preferred = prefs ? prefs->GetFontForLanguage(language, CFSTR("XQEditorFont"), nullptr) : nullptr;
    // The font is stored if it differs from the language's preferred one or if there is none to
    // compare with.
    if (font && (!preferred || !font->isEqual(preferred)))
        if (auto data = FontData(font))
            CFDictionarySetValue(out, CFSTR("DisplayFont"), data.Get());
    for (const StateKey& entry : kStateKeys) {
        if (entry.kind == StateKey::kNumber) {
            const SInt16 value = record.GetSInt16(entry.code, 0, kQuietly);
            if (value != GetShortPreference(entry.preference))
                PutNumber(out, entry.key, value);
        } else if (entry.kind == StateKey::kBoolean) {
            // Spelling is taken from the view's own field, the other booleans from the display
            // record.
            const bool value = entry.code == kDisplaySpelling ? fCheckSpellingAsYouType
                                                              : record.GetBoolean(entry.code, false, kQuietly);
            if (value != GetBooleanPreference(entry.preference))
                PutBoolean(out, entry.key, value);
        } else {
            const OSType value = record.GetEnum(entry.code, 0, kQuietly);
            // The preference is a number while the record holds a four-character code, so the
            // number is converted before the two are compared.
            const OSType preferredMode = WrapStyleOfPreference(prefs ? prefs->GetShort(entry.preference) : 1);
            if (value != preferredMode)
                CFDictionarySetValue(out, entry.key, CodeString(value).Get());
        }
    }
    if (fTextStorage->IsLanguageExplicit())
        CFDictionarySetValue(out, CFSTR("ManualLanguageSetting"), CodeString(fTextStorage->GetLanguageCode()).Get());
    PutPrintSettingsInState(out);
    // The caller gets an immutable copy; the mutable dictionary is released with its holder.
    return CFDictionaryCreateCopy(nullptr, out);
}

// Collects the settings for a reset from the preferences and the Emacs variables, without saved
// state or EditorConfig. Soft wrap is the plain preference here, with no regard to the length of
// the text.
OSErr CTextView::BuildDefaultDisplayProperties(CAERecord* record) {
    CPrefManager* prefs = Prefs();
    const OSType language = PreferenceLanguage();
    SInt16 tabWidth = 4;
    NSFont* font = prefs ? prefs->GetTextDisplayFont(language, &tabWidth) : nullptr;
    if (auto data = FontData(font))
        record->PutNSData(kDisplayFontData, const_cast<NSData*>(data.Get()), 0);
    record->PutSInt16(kDisplayTabWidth, std::max<SInt16>(GetShortPreference(CFSTR("EditorDefaultTabWidth")), 1), 0);
    const std::pair<AEKeyword, CFStringRef> booleans[] = {
        {kDisplayCurlyQuotes, CFSTR("EditorUseTypographersQuotes")},
        {kDisplayAutoExpandTabs, CFSTR("EditorAutoExpandTabs")},
        {kDisplayShowSpaces, CFSTR("EditorShowSpaces")},
        {kDisplayShowInvisibles, CFSTR("EditorShowInvisibleCharacters")},
        {kDisplayLineNumbers, CFSTR("EditingWindowShowLineNumbers")},
        {kDisplayGutter, CFSTR("EditingWindowShowGutter")},
        {kDisplaySoftWrap, CFSTR("EditorSoftWrap")},
    };
    for (const auto& [code, key] : booleans)
        record->PutBoolean(code, GetBooleanPreference(key), 0);
    record->PutEnum(kDisplayWrapMode, WrapStyleOfPreference(prefs ? prefs->GetShort(CFSTR("SoftWrapStyle")) : 1), 0);
    record->PutSInt16(kDisplayWrapColumn, GetShortPreference(CFSTR("EditorSoftWrapWidth")), 0);
    record->PutBoolean(kDisplayTabStops, GetBooleanPreference(CFSTR("EditingWindowShowTabStops")), 0);
    record->PutBoolean(kDisplayPageGuide, GetBooleanPreference(CFSTR("EditingWindowShowPageGuide")), 0);
    // The Emacs variables go in last so that they override the preferences, as they do on opening.
    // A failure to get the text is returned, and ResetDisplaySettings then applies nothing.
    if (prefs && prefs->GetBoolean(CFSTR("HonorEmacsStateOnOpen"))) {
        OSStatus err = noErr;
        auto text = Adopt(fTextStorage->CreateTextStringNoCopy(&err));
        if (!text)
            return OSErr(err);
        ApplyEmacsVariables(text.Get(), record);
    }
    return noErr;
}

// Any answer other than 'ok  ' changes nothing and counts as success.
OSErr CTextView::ResetDisplaySettings(OSType answer) {
    if (answer != 'ok  ')
        return noErr;
    try {
        CAETempRecord record;
        if (OSErr err = BuildDefaultDisplayProperties(&record))
            RaiseOSErr(CODE_LOCATION, err);
        // The stored state is forgotten just after the new settings have been accepted, so a
        // failed reset leaves it in place.
        if (OSErr err = SetDisplayProperties(&record))
            RaiseOSErr(CODE_LOCATION, err);
        fPrintSettingsFollowPreferences = true;
        ForgetStoredState();
    } catch (const Exception& exception) {
        LogErrorAtLocation(CODE_LOCATION, exception.GetError());
        return exception.GetOSErr();
    }
    return noErr;
}

// The file's stored state goes (its markers stay), and the document no
// longer counts as changed for it.
void CTextView::ForgetStoredState() {
    DocumentStateStorageManager* store = DocumentStateStorageManager::GetSharedManager();
    // A document without a file has no stored state to remove, and its changed mark is left alone.
    if (!fDocument || !fDocument->HasFile() || !store)
        return;
    // NSURL and CFURLRef are toll-free bridged, which makes the cast valid. The reference is
    // borrowed and not released here.
    auto file = reinterpret_cast<CFURLRef>(fDocument->GetFileRecord().GetURL());
    if (!file)
        return;
    // The state, its data, the selection ranges and the fold ranges are separate entries for the
    // file. Leaving one out would let part of the old display come back at the next opening.
    store->RemoveState(file);
    store->RemoveStateData(file);
    store->RemoveSelectionRanges(file);
    store->RemoveFoldRanges(file);
    fDocument->SetDirty(false);
}
