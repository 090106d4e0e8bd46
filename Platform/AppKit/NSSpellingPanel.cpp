// The spelling panel over Qt widgets.

#include "AppKit/NSSpellingPanel.h"

#include "AppKit/NSStringQt.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

namespace {

NSSpellingPanel* gPanel = nullptr;  // made once, kept for the process

}  // namespace

// Keeps the Qt types out of the header. The raw pointers do not own: each widget joins a layout of
// window, which becomes its parent and deletes it. showing is true just while
// updateWithMisspelledWord refills the field and the list, so that list signals in that time do
// not pass for the user's choice.
struct NSSpellingPanel::Widgets {
    QWidget window;
    QLineEdit* word = nullptr;
    QListWidget* guesses = nullptr;
    QPushButton* buttons[5] = {};
    QCheckBox* accessory = nullptr;
    std::function<void(Action)> handler;
    std::function<void(bool)> accessoryAction;
    bool edited = false;
    bool showing = false;
};

// Without create this returns nullptr until the panel has been made, so a caller can ask about it
// without building a window.
NSSpellingPanel* NSSpellingPanel::sharedPanel(bool create) {
    if (!gPanel && create) {
        gPanel = new NSSpellingPanel();
        gPanel->makeImmortal();
    }
    return gPanel;
}

NSSpellingPanel::NSSpellingPanel() : fWidgets(std::make_unique<Widgets>()) {
    Widgets& w = *fWidgets;
    w.window.setWindowFlags(Qt::Tool);
    w.window.setWindowTitle(QStringLiteral("Spelling"));
    auto* layout = new QVBoxLayout(&w.window);
    w.word = new QLineEdit();
    w.guesses = new QListWidget();
    layout->addWidget(w.word);
    layout->addWidget(w.guesses);
    auto* row = new QHBoxLayout();
    // The order must follow Action, because a button's index is cast to it: index 3, "Find Next",
    // gives kFindNext.
    const char* titles[] = {"Ignore", "Learn", "Forget", "Find Next", "Correct"};
    for (int i = 0; i < 5; ++i) {
        w.buttons[i] = new QPushButton(QString::fromLatin1(titles[i]));
        row->addWidget(w.buttons[i]);
        // The handler is looked up at the click, so it may be set or replaced after construction;
        // with none set the click does nothing.
        QObject::connect(w.buttons[i], &QPushButton::clicked, [this, i] {
            if (fWidgets->handler)
                fWidgets->handler(static_cast<Action>(i));
        });
    }
    layout->addLayout(row);
    w.accessory = new QCheckBox();
    w.accessory->hide();
    layout->addWidget(w.accessory);
    // textEdited fires for typing but not for setText, so code that fills the field must set
    // edited itself where the change counts as the user's.
    QObject::connect(w.word, &QLineEdit::textEdited, [this] { fWidgets->edited = true; });
    QObject::connect(w.guesses, &QListWidget::currentTextChanged, [this](const QString& text) {
        // An emptied list has no current text, and that must not wipe the word field.
        if (!fWidgets->showing && !text.isEmpty()) {
            fWidgets->word->setText(text);
            fWidgets->edited = true;
        }
    });
    QObject::connect(w.accessory, &QCheckBox::toggled, [this](bool checked) {
        if (fWidgets->accessoryAction)
            fWidgets->accessoryAction(checked);
    });
}

NSSpellingPanel::~NSSpellingPanel() = default;

bool NSSpellingPanel::isVisible() const { return fWidgets->window.isVisible(); }
void NSSpellingPanel::orderFront() {
    fWidgets->window.show();
    fWidgets->window.raise();
}
void NSSpellingPanel::orderOut() { fWidgets->window.hide(); }

void NSSpellingPanel::updateWithMisspelledWord(CFStringRef word, const std::vector<std::u16string>& guesses) {
    Widgets& w = *fWidgets;
    w.showing = true;
    w.word->setText(NSStringGetQString(word));
    w.guesses->clear();
    for (const std::u16string& guess : guesses)
        w.guesses->addItem(QString::fromStdU16String(guess));
    w.edited = false;
    w.showing = false;
}

NSString* NSSpellingPanel::wordFieldValue() const { return NSStringCreateAutoreleased(fWidgets->word->text()); }
bool NSSpellingPanel::userEditedWord() const { return fWidgets->edited; }

std::vector<std::u16string> NSSpellingPanel::guesses() const {
    std::vector<std::u16string> out;
    for (int i = 0; i < fWidgets->guesses->count(); ++i)
        out.push_back(fWidgets->guesses->item(i)->text().toStdU16String());
    return out;
}

void NSSpellingPanel::setActionHandler(std::function<void(Action)> handler) { fWidgets->handler = std::move(handler); }

void NSSpellingPanel::setAccessoryCheckBox(CFStringRef title, bool checked, std::function<void(bool)> action) {
    Widgets& w = *fWidgets;
    // setChecked emits toggled when the state changes. The former action is dropped before it and
    // the new one set after it, so neither is called for the initial state.
    w.accessoryAction = nullptr;
    w.accessory->setText(NSStringGetQString(title));
    w.accessory->setChecked(checked);
    w.accessory->show();
    w.accessoryAction = std::move(action);
}

bool NSSpellingPanel::isAccessoryCheckBoxChecked() const { return fWidgets->accessory->isChecked(); }
// isVisibleTo tells whether the box would show if the window did, so the answer stays true while
// the panel itself is hidden.
bool NSSpellingPanel::hasAccessory() const { return fWidgets->accessory->isVisibleTo(&fWidgets->window); }

// click emits the button's clicked signal, so the handler has run by the time press returns.
void NSSpellingPanel::press(Action action) { fWidgets->buttons[static_cast<int>(action)]->click(); }

void NSSpellingPanel::typeWord(CFStringRef word) {
    fWidgets->word->setText(NSStringGetQString(word));
    fWidgets->edited = true;
}

// Sets off the list's signal, whose slot copies the guess into the field and marks it edited.
void NSSpellingPanel::chooseGuess(int index) { fWidgets->guesses->setCurrentRow(index); }

void NSSpellingPanel::clickAccessoryCheckBox() { fWidgets->accessory->click(); }
