// The spelling panel's routing, its functions and the text views' targets.

#include "editingwindow/SpellingPanel.h"

#include "AppKit/NSSpellChecker.h"
#include "AppKit/NSSpellingPanel.h"
#include "HIToolbox/MacWindows.h"
#include "foundation/CPrefManager.h"
#include "textview/CTextView.h"
#include "textview/TextViewSpelling.h"
#include "textview/TextViewTargetRegistry.h"
#include "windows/CWindow.h"

#include <memory>

namespace {

// Set by ShowSpellingPanel and left set by HideSpellingPanel, so it records that a showing has
// happened, not that the panel is visible now.
bool gPanelShown = false;
// Kept once made, because the check box callback its constructor installs holds a bare pointer to
// it.
std::unique_ptr<CoreSpellingOptionsController> gOptionsController;

// A text view's target: its misspelling search, told to the panel.
class TextViewSpellingTarget : public CSpellingPanelTarget {
public:
    explicit TextViewSpellingTarget(CTextView* view) : fSearch(view) {
        // UpdateSpellingPanel returns early when there is no panel, so the hook needs no check of
        // its own.
        fSearch.panelUpdate = [](CFStringRef word) { UpdateSpellingPanel(word); };
    }
    void IgnoreWord(CFStringRef word) override { fSearch.IgnoreWord(word); }
    bool FindNextMisspelling() override { return fSearch.FindNextMisspelling(); }
    bool CorrectMisspelling(CFStringRef replacement) override { return fSearch.CorrectMisspelling(replacement); }

private:
    TextViewSpellingSearch fSearch;
};

using TargetRegistry = TextViewTargetRegistry<TextViewSpellingTarget>;

TargetRegistry& Registry() {
    static TargetRegistry* registry = new TargetRegistry();  // kept for the process
    return *registry;
}

// The word to correct with: the user's own edit of the field; else a guess
// when the dictionary has exactly one; else the field's text.
ObjectRef<CFStringRef> BestGuess(NSSpellingPanel* panel) {
    ObjectRef<CFStringRef> field = panel->wordFieldValue();
    if (panel->userEditedWord())
        return field;
    const std::vector<std::u16string> guesses = NSSpellChecker::sharedSpellChecker()->guessesForWord(field.Get());
    // Several guesses leave no clear winner, and an empty list has nothing to offer. For a field
    // "teh", the list {"the"} gives "the", while {"the", "ten"} or an empty list gives back "teh".
    if (guesses.size() != 1)
        return field;
    // The length counts UTF-16 units, which is what both char16_t and UniChar hold. Adopt takes
    // over the reference of the created string.
    return Adopt(CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(guesses[0].data()),
                                              CFIndex(guesses[0].size())));
}

void RoutePanelAction(NSSpellingPanel::Action action) {
    NSSpellingPanel* panel = NSSpellingPanel::sharedPanel(false);
    if (!panel)
        return;
    // Read before a target acts, because a search can put another word in the panel through
    // UpdateSpellingPanel.
    ObjectRef<CFStringRef> word = panel->wordFieldValue();
    NSSpellChecker* checker = NSSpellChecker::sharedSpellChecker();
    switch (action) {
    case NSSpellingPanel::Action::kIgnore:
        if (CSpellingPanelTarget* target = GetSpellingPanelTarget()) {
            target->IgnoreWord(word.Get());
            // Targets go with their views, so the pointer obtained before IgnoreWord is not used
            // again; the search goes to whichever view is in front by then.
            if (CSpellingPanelTarget* next = GetSpellingPanelTarget())
                next->FindNextMisspelling();
        }
        break;
    case NSSpellingPanel::Action::kLearn:
    case NSSpellingPanel::Action::kForget:
        // The checker has to change first: the search below would otherwise still run with the old
        // word list and could stop again at a word just learned.
        if (action == NSSpellingPanel::Action::kLearn)
            checker->learnWord(word.Get());
        else
            checker->unlearnWord(word.Get());
        if (CSpellingPanelTarget* target = GetSpellingPanelTarget())
            target->FindNextMisspelling();
        break;
    case NSSpellingPanel::Action::kFindNext:
        if (CSpellingPanelTarget* target = GetSpellingPanelTarget())
            target->FindNextMisspelling();
        break;
    case NSSpellingPanel::Action::kCorrect:
        if (CSpellingPanelTarget* target = GetSpellingPanelTarget()) {
            ObjectRef<CFStringRef> guess = BestGuess(panel);
            // The search moves on only after a successful replacement, so a refused one does not
            // skip the misspelling.
            if (target->CorrectMisspelling(guess.Get()))
                if (CSpellingPanelTarget* next = GetSpellingPanelTarget())
                    next->FindNextMisspelling();
        }
        break;
    }
}

}  // namespace

CSpellingPanelTarget* GetTextViewSpellingTarget(CTextView* view) { return view ? Registry().TargetFor(view) : nullptr; }

CSpellingPanelTarget* GetSpellingPanelTarget() {
    // The focus window has priority; the front non-floating window only stands in when no window
    // has the focus.
    WindowRef ref = GetUserFocusWindow();
    if (!ref)
        ref = FrontNonFloatingWindow();
    CWindow* window = ref ? GetCWindowFromWindowRef(ref) : nullptr;
    if (!window || window->IsDocumentModalTarget())
        return nullptr;
    // The cast gives null both for no view and for a view of another class, and
    // GetTextViewSpellingTarget passes that null on, so callers have a single case to test.
    return GetTextViewSpellingTarget(dynamic_cast<CTextView*>(window->GetFrontTextView()));
}

void InitSpellingPanelRouting() {
    // The initializer of a function's static runs on the first call only, so later calls leave the
    // handler as it is.
    static const bool installed = [] {
        NSSpellingPanel::sharedPanel(true)->setActionHandler(&RoutePanelAction);
        return true;
    }();
    (void)installed;
}

void ShowSpellingPanel() {
    gPanelShown = true;
    NSSpellingPanel::sharedPanel(true)->orderFront();
    // Later showings keep the first controller, and with it the check box it installed.
    if (!gOptionsController)
        gOptionsController = std::make_unique<CoreSpellingOptionsController>();
}

void HideSpellingPanel() {
    if (NSSpellingPanel* panel = NSSpellingPanel::sharedPanel(false))
        panel->orderOut();
}

bool IsSpellingPanelVisible() {
    NSSpellingPanel* panel = NSSpellingPanel::sharedPanel(false);
    // The panel can exist before it was shown, since InitSpellingPanelRouting already asks for it.
    return gPanelShown && panel && panel->isVisible();
}

void UpdateSpellingPanel(CFStringRef word) {
    NSSpellingPanel* panel = NSSpellingPanel::sharedPanel(false);
    if (!panel)
        return;
    // Null and empty words are treated alike: the field is cleared and the checker is not asked
    // for guesses.
    const bool none = !word || CFStringGetLength(word) == 0;
    panel->updateWithMisspelledWord(word ? word : CFSTR(""),
                                    none ? std::vector<std::u16string>()
                                         : NSSpellChecker::sharedSpellChecker()->guessesForWord(word));
}

CFRange CheckSpellingOfString(CFStringRef string, CFIndex start) { return FindMisspellingInString(string, start, 0); }

CFRange FindMisspellingInString(CFStringRef string, CFIndex start, NSInteger spellDocumentTag) {
    // Wrapping is off, so a misspelling before start is not reported; a caller that wants the
    // whole text has to search again from 0.
    const NSRange found = NSSpellChecker::sharedSpellChecker()->checkSpellingOfString(string, start, nullptr, false,
                                                                                     spellDocumentTag, nullptr);
    // Both forms of an empty result become {-1, 0}, so testing the location is enough. A
    // three-letter misspelling at index 4 comes back as {4, 3}.
    if (found.location == NSNotFound || found.length == 0)
        return CFRangeMake(-1, 0);
    return CFRangeMake(CFIndex(found.location), CFIndex(found.length));
}

CoreSpellingOptionsController::CoreSpellingOptionsController() {
    CPrefManager* prefs = CPrefManager::Shared();
    // Without a preference manager the box starts unchecked.
    const bool skip = prefs && prefs->GetBoolean(CFSTR("SkipAllCaps"));
    NSSpellingPanel::sharedPanel(true)->setAccessoryCheckBox(CFSTR("Skip words in all capitals"), skip,
                                                            [this](bool checked) { toggleSkipAllCaps(checked); });
}

void CoreSpellingOptionsController::toggleSkipAllCaps(bool checked) {
    if (CPrefManager* prefs = CPrefManager::Shared())
        prefs->SetBoolean(CFSTR("SkipAllCaps"), checked);
}
