// CTextView: the spelling items of the contextual menu. For the word at a
// single selection: when it is misspelled, up to ten guesses (choosing one
// replaces the word as one "Spelling" step), Ignore Spelling and Learn
// Spelling; when it was learned, Unlearn Spelling; and Look Up in
// Dictionary. The word and the guesses are kept until the menu closes.

#include "textview/CTextView.h"

#include "AppKit/NSSpellChecker.h"
#include "HIToolbox/Menus.h"
#include "foundation/CPrefManager.h"
#include "foundation/Exception.h"

namespace {

// Guess number i gets command 5700 + i. With at most ten guesses these end at 5709, which keeps
// them clear of the fixed commands from 5711 on.
constexpr UInt32 kFirstGuessCommand = 5700;
constexpr size_t kMostGuesses = 10;
constexpr UInt32 kNoGuessesCommand = 5711;
constexpr UInt32 kIgnoreSpellingCommand = 5712;
constexpr UInt32 kLearnSpellingCommand = 5713;
constexpr UInt32 kUnlearnSpellingCommand = 5714;
constexpr UInt32 kLookUpInDictionaryCommand = 5720;
constexpr MenuItemAttributes kDisabled = 1;

// The caller owns the result; both callers hand it to Adopt.
CFStringRef StringOf(const std::u16string& text) {
    return CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(text.data()), CFIndex(text.size()));
}

}  // namespace

// Fills fContextWord, its range and fSpellingGuesses, which HandleContextualMenuCommand reads once
// an item is chosen. No word, a multiple selection or the preference being off adds nothing and is
// not an error.
OSStatus CTextView::AddSpellingContextMenuItems(MenuRef menu) {
    CPrefManager* prefs = CPrefManager::Shared();
    if (!prefs || !prefs->GetBoolean(CFSTR("ContextMenuSpellChecking")) || HasMultipleSelection())
        return noErr;
    SInt32 start = 0, end = 0;
    GetSelection(&start, &end);
    OSStatus err = noErr;
    // The error code is not looked at: a null word is treated below as there being no word.
    fContextWord = Adopt(fTextStorage->CopyWordText(0, start, end, &fContextWordStart, &fContextWordEnd, &err));
    fSpellingGuesses.clear();
    if (!fContextWord || CFStringGetLength(fContextWord.Get()) == 0) {
        fContextWord = nullptr;
        // The handler takes a negative start to mean that there is no word to replace.
        fContextWordStart = fContextWordEnd = -1;
        return noErr;
    }
    NSSpellChecker* checker = NSSpellChecker::sharedSpellChecker();
    NSString* word = const_cast<NSString*>(fContextWord.Get());
    const NSRange misspelled = checker->checkSpellingOfString(word, 0, nullptr, false, GetSpellDocumentTag(), nullptr);
    OSStatus status = noErr;
    auto add = [&](CFStringRef key, MenuItemAttributes attributes, UInt32 command) {
        if (status == noErr)
            status = AddContextualMenuCommand(menu, key, nullptr, attributes, 0, command, false, nullptr);
    };
    auto separator = [&] {
        if (status == noErr)
            status = AddContextualMenuSeparator(menu);
    };
    // The reported range must cover the whole word: for a word of 7 units, location 0 and length
    // 7. If only part of it is reported, the learned-word test below runs instead.
    if (misspelled.location == 0 && NSInteger(misspelled.length) == CFStringGetLength(word)) {
        fSpellingGuesses = checker->guessesForWord(word, nullptr);
        // Keeps each index inside the ten command numbers that the handler accepts as guesses.
        if (fSpellingGuesses.size() > kMostGuesses)
            fSpellingGuesses.resize(kMostGuesses);
        if (fSpellingGuesses.empty()) {
            add(CFSTR("NO_GUESSES_FOUND"), kDisabled, kNoGuessesCommand);
        } else if (CanModifyText() || fDocument) {
            for (size_t i = 0; i < fSpellingGuesses.size() && status == noErr; ++i) {
                ObjectRef<CFStringRef> title = Adopt(StringOf(fSpellingGuesses[i]));
                MenuItemIndex item = 0;
                // The title is the guess itself, not a key, so the item is appended directly.
                // Ignoring meta characters keeps the Menu Manager from reading punctuation in a
                // guess as item settings.
                status = AppendMenuItemTextWithCFString(menu, title.Get(), kMenuItemAttrIgnoreMeta, 0, &item);
                // Ties the new item to its guess by number: the third guess, index 2, gets command
                // 5702.
                if (status == noErr)
                    status = AddContextualMenuDispatch(GetMenuID(menu), item, kFirstGuessCommand + UInt32(i), false);
            }
        }
        separator();
        add(CFSTR("IGNORE_SPELLING"), 0, kIgnoreSpellingCommand);
        add(CFSTR("LEARN_SPELLING"), 0, kLearnSpellingCommand);
        separator();
    } else if (checker->hasLearnedWord(word)) {
        add(CFSTR("UNLEARN_SPELLING"), 0, kUnlearnSpellingCommand);
        separator();
    }
    add(CFSTR("LOOKUP_IN_DICT"), 0, kLookUpInDictionaryCommand);
    separator();
    return status;
}

// Handles the spelling commands and passes the rest to CView. Ignore, Learn and Unlearn also go
// there when no word is kept.
OSStatus CTextView::HandleContextualMenuCommand(const AEDesc* selection, UInt32 selectionType, UInt32 command) {
    NSSpellChecker* checker = NSSpellChecker::sharedSpellChecker();
    NSString* word = const_cast<NSString*>(fContextWord.Get());
    if (command >= kFirstGuessCommand && command < kFirstGuessCommand + kMostGuesses) {
        const size_t index = command - kFirstGuessCommand;
        // A number with no guess behind it, or no word range, is dropped without touching the
        // text.
        if (index >= fSpellingGuesses.size() || fContextWordStart < 0)
            return noErr;
        ObjectRef<CFStringRef> guess = Adopt(StringOf(fSpellingGuesses[index]));
        // The word is selected before it is replaced, and the replacement afterwards: a word at 40
        // to 43 that gives way to a guess of 5 units ends with 40 to 45 selected. If the
        // replacement fails, the error is returned before the second selection is made.
        SetSelection(fContextWordStart, fContextWordEnd, -1, false, false);
        if (OSErr err = fTextStorage->ReplaceText(guess.Get(), fContextWordStart, fContextWordEnd, CFSTR("Spelling"),
                                                  GetActivePEView()))
            return err;
        SetSelection(fContextWordStart, fContextWordStart + SInt32(CFStringGetLength(guess.Get())), -1, true, false);
        return noErr;
    }
    if ((command == kIgnoreSpellingCommand || command == kLearnSpellingCommand) && word) {
        if (command == kIgnoreSpellingCommand)
            checker->ignoreWord(word, GetSpellDocumentTag());
        else
            checker->learnWord(word);
        // The checker's answer does not change marks already stored, so the word's own range is
        // taken out here and the view is then redrawn.
        ActiveGroup()->misspellings.RemoveRange(fContextWordStart, fContextWordEnd);
        PEInvalidateAll(GetActivePEView());
        return noErr;
    }
    if (command == kUnlearnSpellingCommand && word) {
        checker->unlearnWord(word);
        return noErr;
    }
    if (command == kLookUpInDictionaryCommand)
        return noErr;  // the desktop has no dictionary window to show the word in
    return CView::HandleContextualMenuCommand(selection, selectionType, command);
}

// Has to come after the chosen command is handled, since the handler needs the word, its range and
// the guesses that are dropped here.
void CTextView::ContextualMenuClosed() {
    fContextWord = nullptr;
    fContextWordStart = fContextWordEnd = -1;
    fSpellingGuesses.clear();
}
