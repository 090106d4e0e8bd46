#pragma once
// Every modal question the program asks (alerts, notices, later sheets and
// panels) goes through here first. A test installs a responder that answers
// the question without showing anything; with no responder the question is
// shown as a dialog, except on a display-less platform (Qt's offscreen
// platform, CI), where nobody could answer: there the default answer is taken
// and the question is written to the log so that it is not lost.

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
    bool caution = false;
};

using ModalResponder = std::function<int(const ModalQuestion&)>;

// Installs the responder (an empty one removes it); answers the previous one.
ModalResponder SetModalResponder(ModalResponder responder);

// Asks the question: the responder's answer, the user's choice, or the default
// on a platform without a display. Answers an index into `buttons` (-1 when
// the dialog was dismissed without a button). Main thread only.
int AskModalQuestion(const ModalQuestion& question);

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
