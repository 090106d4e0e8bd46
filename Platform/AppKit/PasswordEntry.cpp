/*
 * Gets a password from an installed responder if there is one, otherwise from a modal Qt dialog
 * with hidden text. The responder is asked before the display is checked, so it works without one.
 * An empty password is an answer; only nullopt means cancelled.
 */
#include "AppKit/PasswordEntry.h"

#include "CoreFoundation/ModalAnswers.h"

#include <QtGui/QGuiApplication>
#include <QtWidgets/QApplication>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QLineEdit>

#include <cstdio>
#include <mutex>

namespace {

std::mutex gPasswordResponderMutex;
PasswordResponder gPasswordResponder;

bool DisplayCanAnswer() {
    if (!qApp)
        return false;
    const QString platform = QGuiApplication::platformName();
    return platform != "offscreen" && platform != "minimal";
}

// Returns a copy, so the responder runs after the lock is released. It may then call
// SetPasswordResponder itself, which would deadlock on this mutex if it were still held.
PasswordResponder CurrentResponder() {
    std::lock_guard lock(gPasswordResponderMutex);
    return gPasswordResponder;
}

std::optional<std::string> AskWithDialog(const PasswordQuestion& question) {
    QInputDialog dialog;
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextEchoMode(QLineEdit::Password);
    dialog.setLabelText(QString::fromStdString(question.prompt));
    dialog.setOkButtonText(question.okButtonTitle.empty() ? QStringLiteral("OK")
                                                          : QString::fromStdString(question.okButtonTitle));
    dialog.setTextValue(QString());
    if (ModalQuestionsEnded())
        return std::nullopt;
    // Lets the session reject the dialog while exec() runs; the second check below drops an
    // accepted answer if questions ended meanwhile.
    StModalSession session([&dialog] { dialog.reject(); });
    if (dialog.exec() != QDialog::Accepted || ModalQuestionsEnded())
        return std::nullopt;
    return dialog.textValue().toStdString();
}

}  // namespace

PasswordResponder SetPasswordResponder(PasswordResponder responder) {
    std::lock_guard lock(gPasswordResponderMutex);
    // The swap happens under one lock, so no reader sees the moved-from responder.
    PasswordResponder previous = std::move(gPasswordResponder);
    gPasswordResponder = std::move(responder);
    return previous;
}

std::optional<std::string> AskModalPassword(const PasswordQuestion& question) {
    if (PasswordResponder responder = CurrentResponder())
        return responder(question);
    if (!DisplayCanAnswer()) {
        std::fprintf(stderr, "Password requested without a display, cancelled: %s\n", question.prompt.c_str());
        return std::nullopt;
    }
    return AskWithDialog(question);
}
