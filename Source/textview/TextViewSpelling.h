#pragma once
// A text view's step-by-step misspelling search and the spelling panel's
// operations on it: ignore or learn a word (the marks of its other
// occurrences go), find the next misspelling (wrapping once to the top with
// the "WrapAround" bezel), correct the selected one; and the collector of
// every misspelled range of a text.
//
// The search keeps its checker between steps; it ends (and the next step
// starts afresh) when the text holds no more misspellings, which is told
// with the alert sound, or with the "SPELLER_NO_ERRORS" /
// "SPELLER_NO_MORE_ERRORS" bezel while the sound output is muted.
//
// Life: one per text view, made by the view's spelling target; it must not
// outlive the view (ForgetView when the view goes). Main thread only.

#include "CoreFoundation/CFString.h"
#include "foundation/CRangeList.h"
#include "foundation/ObjectRef.h"

#include <functional>
#include <memory>

class CSpellChecker;
class CTextView;

class TextViewSpellingSearch {
public:
    explicit TextViewSpellingSearch(CTextView* view);
    ~TextViewSpellingSearch();
    TextViewSpellingSearch(const TextViewSpellingSearch&) = delete;
    TextViewSpellingSearch& operator=(const TextViewSpellingSearch&) = delete;

    // Nothing for a null word or before a search began.
    void IgnoreWord(CFStringRef word);
    // Nothing for an empty word.
    void LearnWord(CFStringRef word);
    bool FindNextMisspelling();
    // Replaces the selection (the misspelling found) as one "Spelling" step;
    // the alert sound in a view that may not change its text.
    bool CorrectMisspelling(CFStringRef replacement);
    void ForgetView();

    // Every misspelled range of text from start on, into out (cleared
    // first); paramErr for a null text.
    OSStatus CollectMisspelledRanges(CFStringRef text, int start, CRangeList* out);

    // What the spelling panel is told: the word found, or "" at the end.
    std::function<void(CFStringRef word)> panelUpdate;
    bool IsSearching() const { return fChecker != nullptr; }
    NSInteger GetSpellDocumentTag();

private:
    void RecheckMarkedWords();
    void EndSearch(bool fresh);

    CTextView* fView;
    std::unique_ptr<CSpellChecker> fChecker;
    bool fFoundOne = false;
    bool fWrapped = false;
    SInt32 fSearchStart = 0;
    SInt32 fLastStart = -1, fLastEnd = -1;
    NSInteger fTag = 0;
};
