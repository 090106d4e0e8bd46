#pragma once
// Asking the user for a secret: a modal text-entry dialog whose text is not
// shown. Like ModalAnswers, a test installs a responder that answers without
// showing anything; on a display-less platform (offscreen, minimal) nobody
// could answer, so the question counts as cancelled and the prompt (never an
// answer) goes to the log.

#include <functional>
#include <optional>
#include <string>

struct PasswordQuestion {
    std::string prompt;
    std::string okButtonTitle;  // empty: "OK"
};

// Answers the entered text, or nothing when the user cancelled.
using PasswordResponder = std::function<std::optional<std::string>(const PasswordQuestion&)>;

// Installs the responder (an empty one removes it); answers the previous one.
PasswordResponder SetPasswordResponder(PasswordResponder responder);

// Asks; the entered text, or nothing when cancelled. Main thread only.
std::optional<std::string> AskModalPassword(const PasswordQuestion& question);

// RAII: a responder for the lifetime of the object (tests).
class StPasswordResponder {
public:
    explicit StPasswordResponder(PasswordResponder responder) : fPrevious(SetPasswordResponder(std::move(responder))) {}
    ~StPasswordResponder() { SetPasswordResponder(std::move(fPrevious)); }
    StPasswordResponder(const StPasswordResponder&) = delete;
    StPasswordResponder& operator=(const StPasswordResponder&) = delete;

private:
    PasswordResponder fPrevious;
};
