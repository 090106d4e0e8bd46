#pragma once
// NSSpellingPanel: the spelling panel, a non-modal window with the word in
// question (editable), the dictionary's guesses, the buttons Ignore, Learn,
// Forget, Find Next and Correct, and one accessory check box ("Skip words in
// all capitals").
//
// The panel does not decide anything: each button calls the action handler
// with its action; the application routes it to the text it checks. A guess
// picked in the list goes into the word field; typing into the field marks
// it as the user's correction (userEditedWord) until the next word is shown.
// press, typeWord, chooseGuess and clickAccessoryCheckBox act as the user
// would, through the same widgets (for scripts and tests).
//
// Made on the first sharedPanel(true), kept for the process. Main thread only.

#include "CoreFoundation/CFString.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class NSSpellingPanel : public NSObject {
public:
    enum class Action { kIgnore, kLearn, kForget, kFindNext, kCorrect };

    static NSSpellingPanel* sharedPanel(bool create);

    bool isVisible() const;
    void orderFront();
    void orderOut();

    // Shows the word (empty: none) and its guesses; forgets the user's edit.
    void updateWithMisspelledWord(CFStringRef word, const std::vector<std::u16string>& guesses);
    NSString* wordFieldValue() const;  // autoreleased
    bool userEditedWord() const;
    std::vector<std::u16string> guesses() const;

    void setActionHandler(std::function<void(Action)> handler);

    // The accessory check box.
    void setAccessoryCheckBox(CFStringRef title, bool checked, std::function<void(bool checked)> action);
    bool isAccessoryCheckBoxChecked() const;
    // Whether the accessory is installed (its height then counts in the panel's minimum).
    bool hasAccessory() const;

    // As the user.
    void press(Action action);
    void typeWord(CFStringRef word);
    void chooseGuess(int index);
    void clickAccessoryCheckBox();

    struct Widgets;

protected:
    NSSpellingPanel();
    ~NSSpellingPanel() override;

private:
    std::unique_ptr<Widgets> fWidgets;
};
