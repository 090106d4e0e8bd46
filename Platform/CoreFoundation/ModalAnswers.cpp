/*
 * Routes each modal question to an installed responder, a Qt message box or, when neither can
 * answer, the choice that changes nothing. AskModalQuestion makes that choice in a fixed order,
 * starting with the flag that EndModalQuestions sets for good. Running dialogs register themselves
 * in a session list, which EndModalQuestions walks to dismiss them. The mutex covers the responder
 * alone; the flag and the list have no lock and rely on use from the main thread.
 */
#include "CoreFoundation/ModalAnswers.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

#include <cstdio>
#include <mutex>
#include <vector>

namespace {

std::mutex gResponderMutex;
ModalResponder gResponder;

bool gQuestionsEnded = false;
std::vector<StModalSession*> gSessions;  // innermost last

// Without an application object there is no platform to ask, so this answers false before reading
// its name.
bool DisplayCanAnswer() {
    if (!qApp)
        return false;
    const QString platform = QGuiApplication::platformName();
    return platform != "offscreen" && platform != "minimal";
}

// The Carbon modifier bits of a key event (Command is the Ctrl key here).
uint32_t CarbonModifiers(Qt::KeyboardModifiers modifiers) {
    uint32_t bits = 0;
    if (modifiers & Qt::ControlModifier)
        bits |= 0x0100;
    if (modifiers & Qt::ShiftModifier)
        bits |= 0x0200;
    if (modifiers & Qt::AltModifier)
        bits |= 0x0800;
    if (modifiers & Qt::MetaModifier)
        bits |= 0x1000;
    return bits;
}

// Prefers the typed text and falls back to the key code. Ctrl+C usually yields the control
// character 0x03 as text, which is below 0x20, so key code 0x43 is used and lowered to 'c'; with
// Shift held it stays 'C'. Zero means the key has no character.
char16_t KeyCharacter(const QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape)
        return 0x1B;
    const QString text = event->text();
    if (!text.isEmpty() && text.at(0).unicode() >= 0x20)
        return text.at(0).unicode();
    const int key = event->key();
    if (key >= 0x20 && key < 0x7F)
        return static_cast<char16_t>((event->modifiers() & Qt::ShiftModifier) ? key : QChar(key).toLower().unicode());
    return 0;
}

// Hands the dialog's key presses to the question's filter.
class KeyFilter : public QObject {
public:
    KeyFilter(const ModalQuestion& question, const std::vector<QPushButton*>& buttons)
        : fQuestion(question), fButtons(buttons) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !fQuestion.keyFilter)
            return QObject::eventFilter(watched, event);
        auto* key = static_cast<QKeyEvent*>(event);
        const char16_t character = KeyCharacter(key);
        if (character == 0)
            return false;
        const int index = fQuestion.keyFilter(character, CarbonModifiers(key->modifiers()));
        if (index < 0 || index >= static_cast<int>(fButtons.size()))
            return false;
        // Clicking ends the dialog through the same path as the mouse, and returning true keeps
        // the key from also acting on the dialog.
        fButtons[static_cast<size_t>(index)]->click();
        return true;
    }

private:
    // Both are references, so the question and the button list must outlive the filter; ShowDialog
    // declares the list before it.
    const ModalQuestion& fQuestion;
    const std::vector<QPushButton*>& fButtons;
};

// The answer nobody gives: the cancel button, else the default.
int AnswerThatChangesNothing(const ModalQuestion& question) {
    // With no buttons even the default index 0 would point at nothing, hence -1.
    if (question.buttons.empty())
        return -1;
    return question.cancelButton >= 0 ? question.cancelButton : question.defaultButton;
}

int ShowDialog(const ModalQuestion& question) {
    QMessageBox box;
    box.setIcon(question.caution ? QMessageBox::Warning : QMessageBox::Information);
    box.setText(QString::fromStdString(question.title));
    box.setInformativeText(QString::fromStdString(question.informativeText));
    std::vector<QPushButton*> buttons;
    for (const auto& title : question.buttons)
        buttons.push_back(box.addButton(QString::fromStdString(title), QMessageBox::ActionRole));
    if (question.defaultButton >= 0 && question.defaultButton < static_cast<int>(buttons.size()))
        box.setDefaultButton(buttons[question.defaultButton]);
    // Escape gives the answer that changes nothing.
    if (question.cancelButton >= 0 && question.cancelButton < static_cast<int>(buttons.size()))
        box.setEscapeButton(buttons[question.cancelButton]);
    KeyFilter filter(question, buttons);
    box.installEventFilter(&filter);
    // Keys go to the focused widget first, often a button, which could consume them before the
    // box's filter saw them.
    for (QPushButton* button : buttons)
        button->installEventFilter(&filter);
    {
        StModalSession session([&box] { box.reject(); });
        box.exec();
    }
    // A dialog closed by EndModalQuestions has no user choice to report, so this comes before the
    // search for the clicked button.
    if (gQuestionsEnded)
        return AnswerThatChangesNothing(question);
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

bool ModalResponderInstalled() {
    std::lock_guard lock(gResponderMutex);
    return bool(gResponder);
}

bool DisplayCanAnswerModalQuestions() { return DisplayCanAnswer(); }

bool CanAnswerModalQuestions() {
    {
        std::lock_guard lock(gResponderMutex);
        if (gResponder)
            return true;
    }
    return DisplayCanAnswer();
}

StModalSession::StModalSession(std::function<void()> dismiss) : fDismiss(std::move(dismiss)) {
    gSessions.push_back(this);
}

// Erases by value rather than popping the last entry, so sessions may end in any order.
StModalSession::~StModalSession() { std::erase(gSessions, this); }

void EndModalQuestions() {
    // Set before the dismissals, so that a dialog returning from one sees it, as does any question
    // asked meanwhile.
    gQuestionsEnded = true;
    // Innermost first: each returns once the loops inside it have. None of
    // them returns before this does, so the copy's sessions all stay.
    const std::vector<StModalSession*> running = gSessions;
    for (auto session = running.rbegin(); session != running.rend(); ++session)
        if ((*session)->fDismiss)
            (*session)->fDismiss();
}

bool ModalQuestionsEnded() { return gQuestionsEnded; }

int AskModalQuestion(const ModalQuestion& question) {
    if (gQuestionsEnded)
        return AnswerThatChangesNothing(question);
    // The responder is copied and called after the lock is released: it may install another
    // responder or ask a further question, and locking this mutex again on the same thread would
    // deadlock.
    ModalResponder responder;
    {
        std::lock_guard lock(gResponderMutex);
        responder = gResponder;
    }
    if (responder)
        return responder(question);
    if (DisplayCanAnswer())
        return ShowDialog(question);
    std::fprintf(stderr, "quillet: no display to ask \"%s\" (%s); taking the answer that changes nothing\n",
                 question.title.c_str(), question.informativeText.c_str());
    return AnswerThatChangesNothing(question);
}
