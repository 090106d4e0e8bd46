#pragma once
// The spelling panel as the application uses it. The program checks the
// spelling itself; the panel's buttons (Ignore, Learn, Forget, Find Next,
// Correct) are routed to the spelling target of the frontmost text view:
// the focus window's focus text view, unless a sheet is attached to that
// window. Without a target the checker does only its own part (learning or
// forgetting the word). The panel's accessory is the "SkipAllCaps" check box.
//
// Life: the routing is installed once (InitSpellingPanelRouting, at
// start-up); the options controller is made on the first showing of the
// panel; text views' targets are made on first use and go with their views.
// Main thread only.

#include "CoreFoundation/CFString.h"
#include "foundation/ObjectRef.h"

class CTextView;

class CSpellingPanelTarget {
public:
    virtual ~CSpellingPanelTarget() = default;
    // Ignore the word for this document.
    virtual void IgnoreWord(CFStringRef word) = 0;
    // Find and select the next misspelled word; true when it did.
    virtual bool FindNextMisspelling() = 0;
    // Replace the selected misspelling; true when done.
    virtual bool CorrectMisspelling(CFStringRef replacement) = 0;
};

// The spelling target of the frontmost text view, or null.
CSpellingPanelTarget* GetSpellingPanelTarget();
// The target of a text view (made on first use; null for null).
CSpellingPanelTarget* GetTextViewSpellingTarget(CTextView* view);

void InitSpellingPanelRouting();
void ShowSpellingPanel();
void HideSpellingPanel();
// False until the panel was first shown here, then whether it is visible.
bool IsSpellingPanelVisible();
// Shows the word in the panel with its guesses ("" for none).
void UpdateSpellingPanel(CFStringRef word);
// The first misspelling of string from start on; {-1, 0} for none.
CFRange CheckSpellingOfString(CFStringRef string, CFIndex start);
// The same with the ignored words of a spell document (tag).
CFRange FindMisspellingInString(CFStringRef string, CFIndex start, NSInteger spellDocumentTag);

// The panel's accessory: the "SkipAllCaps" check box, set from the
// preference when made; toggling it stores the preference (which broadcasts).
class CoreSpellingOptionsController {
public:
    CoreSpellingOptionsController();
    void toggleSkipAllCaps(bool checked);
};
