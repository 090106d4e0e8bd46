// TextViewSpellingSearch: the misspelling search over the view's active pane.

#include "textview/TextViewSpelling.h"

#include "AppKit/NSSpellChecker.h"
#include "CoreFoundation/CFBundle.h"
#include "foundation/AppIdentity.h"
#include "foundation/CPrefManager.h"
#include "foundation/ErrorAlerts.h"
#include "textengine/CSpellChecker.h"
#include "textengine/PEView.h"
#include "textengine/WordCharacters.h"
#include "textview/CTextView.h"
#include "windows/CWindow.h"
#include "windows/XQAquaStatusWindowController.h"

#include <vector>

namespace {

// The marks belong to the pane's group, so they are reached through the active pane. No pane, no
// group or an exception on the way all give null, which every caller takes as "no marks".
CustomHiliteRange* Misspellings(CTextView* view) {
    try {
        PEView* pane = view->GetActivePEView();
        return pane && pane->group ? &pane->group->misspellings : nullptr;
    } catch (...) {
        return nullptr;
    }
}

CWindow* WindowOf(CTextView* view) { return static_cast<CView*>(view)->GetWindow(); }

}  // namespace

TextViewSpellingSearch::TextViewSpellingSearch(CTextView* view) : fView(view) {}

TextViewSpellingSearch::~TextViewSpellingSearch() {
    // Zero means no tag was ever asked for, so there is nothing to close.
    if (fTag != 0)
        NSSpellChecker::sharedSpellChecker()->closeSpellDocumentWithTag(fTag);
}

// After this the methods that need the view return early on the null fView. The tag stays, and the
// destructor still closes it.
void TextViewSpellingSearch::ForgetView() {
    fChecker.reset();
    fView = nullptr;
}

// The tag is drawn on first need and then kept. Ignored words are stored under it, so a new tag
// for each search would bring them back as misspellings.
NSInteger TextViewSpellingSearch::GetSpellDocumentTag() {
    if (fTag == 0)
        fTag = NSSpellChecker::sharedSpellChecker()->uniqueSpellDocumentTag();
    return fTag;
}

// Marks whose word the checker now accepts go.
void TextViewSpellingSearch::RecheckMarkedWords() {
    CustomHiliteRange* marks = fView ? Misspellings(fView) : nullptr;
    if (!marks)
        return;
    NSSpellChecker* checker = NSSpellChecker::sharedSpellChecker();
    // The ranges are gathered first and removed after the loop, since removing a mark while
    // walking by index could shift the ones still to be visited.
    std::vector<Range> accepted;
    for (SInt32 i = 0; i < marks->GetCount(); ++i) {
        Range range = {0, 0};
        marks->GetRange(i, &range.start, &range.end);
        OSStatus err = noErr;
        ObjectRef<CFStringRef> word =
            Adopt(fView->GetTextStorage()->CopyTextRange(range.start, range.end - range.start, &err));
        // A word that can't be copied keeps its mark. Ignored words are asked for under this
        // document's tag, learned ones through the general check, so both callers can share this
        // pass.
        if (word && (checker->isWordIgnored(word.Get(), GetSpellDocumentTag()) || checker->isWordCorrect(word.Get(), nullptr)))
            accepted.push_back(range);
    }
    for (const Range& range : accepted)
        marks->RemoveMisspellingRangesIn(range.start, range.end);
}

void TextViewSpellingSearch::IgnoreWord(CFStringRef word) {
    // Ignoring needs a search under way, while LearnWord works without one.
    if (!word || !fChecker || !fView)
        return;
    NSSpellChecker::sharedSpellChecker()->ignoreWord(word, GetSpellDocumentTag());
    RecheckMarkedWords();
}

void TextViewSpellingSearch::LearnWord(CFStringRef word) {
    if (!word || CFStringGetLength(word) == 0 || !fView)
        return;
    NSSpellChecker::sharedSpellChecker()->learnWord(word);
    RecheckMarkedWords();
}

bool TextViewSpellingSearch::CorrectMisspelling(CFStringRef replacement) {
    if (!fChecker || !fView)
        return true;
    if (!fView->CanModifyText()) {
        PlayAlertSound();
        return true;
    }
    // A null replacement becomes an empty string, so the misspelling is simply deleted.
    if (OSStatus status = fView->InsertText(replacement ? replacement : CFSTR(""), CFSTR("Spelling"), false))
        ShowErrorAlert(status);
    fFoundOne = false;
    // With the flag cleared, the search may wrap to the top once more after a correction.
    fWrapped = false;
    return true;
}

void TextViewSpellingSearch::EndSearch(bool fresh) {
    if (IsSoundOutputMuted()) {
        // A search that ends in the very step that began it found nothing; a later end means no
        // more were found. The key doubles as the fallback text when no translation exists.
        CFStringRef key = fresh ? CFSTR("SPELLER_NO_ERRORS") : CFSTR("SPELLER_NO_MORE_ERRORS");
        ObjectRef<CFStringRef> text = Adopt(CFBundleCopyLocalizedString(CFBundleGetMainBundle(), key, key, nullptr));
        ShowStatusBezelForMessage(text.Get(), WindowOf(fView));
    } else {
        PlayAlertSound();
    }
    if (panelUpdate)
        panelUpdate(CFSTR(""));
    // Dropping the checker makes the next step a fresh search. It comes after the panel update, so
    // IsSearching is still true inside that callback.
    fChecker.reset();
}

bool TextViewSpellingSearch::FindNextMisspelling() {
    if (!fView)
        return true;
    SInt32 selStart = 0, selEnd = 0;
    fView->GetSelection(&selStart, &selEnd);
    const bool fresh = !fChecker;
    if (fresh) {
        OSStatus status = noErr;
        auto checker = std::make_unique<CSpellChecker>(&status, fView->GetActivePEView(), GetSpellDocumentTag());
        // fnfErr does not stop the search. On other errors fChecker stays null, so the next call
        // starts afresh.
        if (status != noErr && status != fnfErr)
            return true;
        CPrefManager* prefs = CPrefManager::Shared();
        checker->skipAllCaps = prefs && prefs->GetBoolean(CFSTR("SkipAllCaps"));
        fChecker = std::move(checker);
        fFoundOne = fWrapped = false;
        // The starting point decides about wrapping later: a search begun at 0 has already covered
        // the whole text.
        fSearchStart = selStart;
    }
    SInt32 from = selStart;
    if (fresh) {
        CustomHiliteRange* marks = Misspellings(fView);
        SInt32 s = 0, e = 0;
        // When the sole mark is exactly the selection, a fresh search begins behind it and does
        // not report it again. With both at 10 to 14, the search starts from 14.
        if (marks && marks->GetCount() == 1 && marks->GetRange(0, &s, &e) && s == selStart && e == selEnd)
            from = fSearchStart = selEnd;
    }
    if (selStart == selEnd) {
        StTextCharacters characters(fView->GetTextStorage());
        OSErr err = noErr;
        if (const UniChar* text = characters.GetCharacters(&err);
            text && IsInsideWord(text, selStart, characters.GetLength()))
            from = SkipWordCharacters(text, selStart, characters.GetLength(), false);
    } else if (!fresh && selStart == fLastStart && selEnd == fLastEnd) {
        // The word found last is still selected, so the search goes on from its end; from its
        // start it would find the same word again. A selection moved since then is searched from
        // its own start.
        from = selEnd;
    }
    // At most two passes: each one returns except the wrapping one, and fWrapped lets that happen
    // only once.
    for (;;) {
        bool reachedEnd = false;
        NSString* word = fChecker->FindNextMisspelledWord(from, &reachedEnd);
        if (!word && reachedEnd) {
            if (fSearchStart != 0 && !fWrapped) {
                ShowStatusBezelForImage(CFSTR("WrapAround"), WindowOf(fView));
                fChecker->Restart();
                from = 0;
                fWrapped = true;
                fFoundOne = false;
                continue;
            }
            EndSearch(fresh);
            return true;
        }
        if (!word)
            return true;  // the checker lost its word: the search ends quietly
        fFoundOne = true;
        // The range is stored before the selection changes, because the next step compares the
        // selection with it.
        fChecker->GetLastRange(&fLastStart, &fLastEnd);
        fView->SetSelection(fLastStart, fLastEnd, -1, true, true);
        if (CustomHiliteRange* marks = Misspellings(fView))
            marks->AddMisspellingRange(fLastStart, fLastEnd);
        if (panelUpdate)
            panelUpdate(word);
        return true;
    }
}

// Neither the view nor the running search is used here, only the tag, so this works after
// ForgetView too.
OSStatus TextViewSpellingSearch::CollectMisspelledRanges(CFStringRef text, int start, CRangeList* out) {
    if (!out)
        return paramErr;
    if (OSErr err = out->Clear(); err != noErr)
        return err;
    if (!text)
        return paramErr;
    NSSpellChecker* checker = NSSpellChecker::sharedSpellChecker();
    const NSInteger length = CFStringGetLength(text);
    // A negative start counts as 0; a start at or past the end leaves an empty list and noErr.
    for (NSInteger from = std::max(start, 0); from < length;) {
        // Wrapping is off, otherwise the checker would return to earlier words and the loop would
        // not end.
        const NSRange found = checker->checkSpellingOfString(text, from, nullptr, false, GetSpellDocumentTag(), nullptr);
        if (found.location == NSNotFound || found.length == 0)
            break;
        // Ranges are stored as start and end: location 5 with length 4 gives 5 to 9, and the scan
        // resumes at 9. If adding fails, the list is emptied, so no partial result is left.
        if (OSErr err = out->AddRange(SInt32(found.location), SInt32(found.location + found.length)); err != noErr) {
            out->Clear();
            return err;
        }
        from = NSInteger(found.location + found.length);
    }
    return noErr;
}
