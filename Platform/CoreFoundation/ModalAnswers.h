#pragma once
// Every modal question the program asks (alerts, notices, later sheets and
// panels) goes through here first. A test installs a responder that answers
// the question without showing anything; with no responder the question is
// shown as a dialog, except on a display-less platform (Qt's offscreen
// platform, CI), where nobody could answer: there the answer that changes
// nothing (the cancel button) is taken, or the default when there is none, and
// the question is written to the log so that it is not lost.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct ModalQuestion {
    enum class Kind { alert, notice, sheet, panel };
    Kind kind = Kind::alert;
    std::string title;                 // message text or heading
    std::string informativeText;
    std::vector<std::string> buttons;  // in the order the caller added them; the first is the default
    int defaultButton = 0;             // index into buttons
    int cancelButton = -1;             // the answer that changes nothing; -1 when there is none
    bool caution = false;
    // Optional: sees each key pressed while the dialog is shown, as the
    // character (UTF-16) and the Carbon modifier bits (cmdKey 0x100, shiftKey
    // 0x200, optionKey 0x800, controlKey 0x1000; Command is the Ctrl key here,
    // Control the Meta key). Answers the index of the button the key presses,
    // or -1 to leave the key to the dialog. A responder may call it to act out
    // a key press.
    std::function<int(char16_t character, uint32_t modifiers)> keyFilter;
    // Panels that choose files or folders: the folder the panel opens in, and
    // the choice a person makes in it: one absolute path (each call adds one
    // when the panel takes several, else replaces the choice). False when the
    // panel refuses it (missing, or of a kind it does not choose); the
    // responder then answers the default button to open what was chosen.
    std::string directory;
    std::function<bool(const std::string& path)> choosePath;
    // Panels with an accessory view: each of its check boxes and radio
    // buttons by title, on or off, and the click a person gives one, by its
    // title (false when there is none of that title).
    std::vector<std::pair<std::string, bool>> options;
    std::function<bool(const std::string& title)> clickOption;
};

using ModalResponder = std::function<int(const ModalQuestion&)>;

// Installs the responder (an empty one removes it); answers the previous one.
ModalResponder SetModalResponder(ModalResponder responder);

// Asks the question: the responder's answer, the user's choice, or on a
// platform without a display (and once EndModalQuestions was called) the
// cancel answer (else the default). Answers an index into `buttons` (-1 when
// the dialog was dismissed without a button). Main thread only.
int AskModalQuestion(const ModalQuestion& question);

// Whether a question asked now would reach someone: a responder is installed,
// or the platform has a display to show a dialog on. Main thread only.
bool CanAnswerModalQuestions();

// Whether a responder (a test's) is installed now.
bool ModalResponderInstalled();
// Whether the platform has a display a person could answer on.
bool DisplayCanAnswerModalQuestions();

// The end of every question, for good: as the process ends on a
// termination signal, the dialogs and modal loops running now (each
// StModalSession) are dismissed, and each question asked from then on takes
// the answer that changes nothing at once (as on a platform without a
// display), shown to no one. Main thread.
void EndModalQuestions();
bool ModalQuestionsEnded();

// RAII: a modal dialog or loop running for the lifetime of the object;
// EndModalQuestions calls `dismiss`, which must make the dialog or loop
// return. Main thread.
class StModalSession {
public:
    explicit StModalSession(std::function<void()> dismiss);
    ~StModalSession();
    StModalSession(const StModalSession&) = delete;
    StModalSession& operator=(const StModalSession&) = delete;

private:
    friend void EndModalQuestions();
    std::function<void()> fDismiss;
};

// RAII: a responder for the lifetime of the object (tests).
class StModalResponder {
public:
    explicit StModalResponder(ModalResponder responder) : fPrevious(SetModalResponder(std::move(responder))) {}
    ~StModalResponder() { SetModalResponder(std::move(fPrevious)); }
    StModalResponder(const StModalResponder&) = delete;
    StModalResponder& operator=(const StModalResponder&) = delete;

private:
    ModalResponder fPrevious;
};
