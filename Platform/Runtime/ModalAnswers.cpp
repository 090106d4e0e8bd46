/*
 * Decides who answers a modal question: the installed responder, else a dialog, else the
 * question's default index. The responder is shared by the whole process and guarded by a mutex.
 * Swapping it gives back the old one, which lets a temporary responder be undone by installing
 * that again.
 */
#include "Runtime/ModalAnswers.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

#include <cstdio>
#include <mutex>

namespace {

std::mutex gResponderMutex;
ModalResponder gResponder;

bool DisplayCanAnswer() {
    if (!qApp)
        return false;
    const QString platform = QGuiApplication::platformName();
    return platform != "offscreen" && platform != "minimal";
}

int ShowDialog(const ModalQuestion& question) {
    QMessageBox box;
    box.setIcon(question.caution ? QMessageBox::Warning : QMessageBox::Information);
    box.setText(QString::fromStdString(question.title));
    box.setInformativeText(QString::fromStdString(question.informativeText));
    std::vector<QPushButton*> buttons;
    for (const auto& title : question.buttons)
        buttons.push_back(box.addButton(QString::fromStdString(title), QMessageBox::ActionRole));
    // An index outside the list is ignored here, so Qt picks the default button.
    if (question.defaultButton >= 0 && question.defaultButton < static_cast<int>(buttons.size()))
        box.setDefaultButton(buttons[question.defaultButton]);
    box.exec();
    // exec()'s result is no index for custom buttons, so the clicked pointer is looked up instead.
    for (size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == buttons[i])
            return static_cast<int>(i);
    return -1;
}

}  // namespace

ModalResponder SetModalResponder(ModalResponder responder) {
    std::lock_guard lock(gResponderMutex);
    std::swap(gResponder, responder);
    return responder;
}

int AskModalQuestion(const ModalQuestion& question) {
    ModalResponder responder;
    {
        // Copied so that the lock is gone before the responder runs; it may itself ask a question
        // or install another responder.
        std::lock_guard lock(gResponderMutex);
        responder = gResponder;
    }
    if (responder)
        return responder(question);
    if (DisplayCanAnswer())
        return ShowDialog(question);
    std::fprintf(stderr, "quillet: no display to ask \"%s\" (%s); taking the default answer\n",
                 question.title.c_str(), question.informativeText.c_str());
    // Without buttons the default 0 would name nothing.
    return question.buttons.empty() ? -1 : question.defaultButton;
}
