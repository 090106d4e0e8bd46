/*
 * Builds and drives a small progress window out of Qt widgets. The setters store state in Impl or
 * pass it straight to a widget, and changes to the bar's mode, maximum or value go through
 * updateBar, which works out the bar afresh. A button click, a stop key and a close by the user
 * all lead to the one cancelAction, while Close() marks its own closing so that it does not.
 */
#include "AppKit/ProgressPanel.h"


#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// A null string becomes an empty one, so the setters can be given null to clear a text.
QString ToQString(CFStringRef string) {
    if (!string)
        return {};
    return QString::fromUtf8(CFStringGetUTF8(string));
}

// The bar keeps integer steps; values are scaled so that large counts still fit.
constexpr int kBarSteps = 1000000;

// The keys that press the button: Escape, and Command-period (Command is the
// Ctrl key here).
bool IsStopKey(const QKeyEvent* event) {
    // The keypad flag is masked out, so a period typed on the keypad with Ctrl counts like the one
    // on the main keys. Other modifiers must match exactly: Shift-Escape is no stop key.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Escape && modifiers == Qt::NoModifier)
        return true;
    return event->key() == Qt::Key_Period && modifiers == Qt::ControlModifier;
}

class PanelWindow : public QWidget {
public:
    std::function<void()> onUserClose;
    std::function<void()> onStopKey;
    // Set only while ProgressPanel::Close() runs; it tells closeEvent that the user did not ask
    // for this.
    bool closingFromCode = false;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // A stop key ends here even when the button is disabled and nothing is clicked.
        if (IsStopKey(event) && onStopKey) {
            onStopKey();
            event->accept();
            return;
        }
        QWidget::keyPressEvent(event);
    }

    void closeEvent(QCloseEvent* event) override {
        if (!closingFromCode && onUserClose)
            onUserClose();
        event->accept();
    }
};

}  // namespace

struct ProgressPanel::Impl {
    // Parent of the widgets below, directly or through the layouts, so it deletes them; the raw
    // pointers here own nothing.
    PanelWindow window;
    QLabel* title = nullptr;
    QLabel* subtitle = nullptr;
    QLabel* results = nullptr;  // hidden until a results line is set
    QProgressBar* bar = nullptr;
    QPushButton* cancel = nullptr;
    std::function<void()> cancelAction;
    bool indeterminate = false;
    double maximum = 0;
    double value = 0;

    Impl() {
        window.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        window.setWindowModality(Qt::ApplicationModal);
        window.setMinimumWidth(420);
        auto* layout = new QVBoxLayout(&window);
        title = new QLabel(&window);
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        subtitle = new QLabel(&window);
        subtitle->setTextFormat(Qt::PlainText);
        title->setTextFormat(Qt::PlainText);
        bar = new QProgressBar(&window);
        bar->setTextVisible(false);
        bar->setRange(0, kBarSteps);
        cancel = new QPushButton(QStringLiteral("Cancel"), &window);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(cancel);
        layout->addWidget(title);
        layout->addWidget(subtitle);
        results = new QLabel(&window);
        results->setTextFormat(Qt::PlainText);
        results->hide();
        layout->addWidget(bar);
        layout->addWidget(results);
        layout->addLayout(buttons);
        // The lambdas capture this Impl and read cancelAction when they run, so an action set or
        // replaced later takes effect without connecting again.
        QObject::connect(cancel, &QPushButton::clicked, [this] {
            if (cancelAction)
                cancelAction();
        });
        window.onStopKey = [this] {
            if (cancel->isEnabled())
                cancel->click();
        };
        window.onUserClose = [this] {
            if (cancelAction)
                cancelAction();
        };
    }

    // Derives the bar from the stored numbers. With value 3 and maximum 4 the fraction is 0.75 and
    // the bar stands at 750000 of 1000000; value 5 of 4 is held at the full 1000000, and a maximum
    // of 0 or less shows an empty bar.
    void updateBar() {
        if (indeterminate) {
            bar->setRange(0, 0);  // the bar animates
            return;
        }
        // Restores the range that the indeterminate mode set to 0, 0. Values set during that mode
        // were stored, so the bar resumes at the current one.
        bar->setRange(0, kBarSteps);
        const double fraction = maximum > 0 ? std::clamp(value / maximum, 0.0, 1.0) : 0.0;
        bar->setValue(static_cast<int>(std::lround(fraction * kBarSteps)));
    }
};

ProgressPanel::ProgressPanel() : fImpl(std::make_unique<Impl>()) {}

ProgressPanel::~ProgressPanel() { Close(); }

void ProgressPanel::SetWindowTitle(CFStringRef title) { fImpl->window.setWindowTitle(ToQString(title)); }
void ProgressPanel::SetTaskTitle(CFStringRef title) { fImpl->title->setText(ToQString(title)); }
void ProgressPanel::SetSubtitle(CFStringRef subtitle) { fImpl->subtitle->setText(ToQString(subtitle)); }

void ProgressPanel::SetResultsLine(CFStringRef line) {
    fImpl->results->setText(ToQString(line));
    // Null hides the line; an empty string keeps it visible but blank.
    fImpl->results->setVisible(line != nullptr);
}

void ProgressPanel::SetIndeterminate(bool indeterminate) {
    fImpl->indeterminate = indeterminate;
    fImpl->updateBar();
}

void ProgressPanel::SetMaximum(double maximum) {
    fImpl->maximum = maximum;
    fImpl->updateBar();
}

void ProgressPanel::SetValue(double value) {
    fImpl->value = value;
    fImpl->updateBar();
}

void ProgressPanel::SetCancelEnabled(bool enabled) { fImpl->cancel->setEnabled(enabled); }
void ProgressPanel::SetCancelTitle(CFStringRef title) { fImpl->cancel->setText(ToQString(title)); }
void ProgressPanel::SetCancelAction(std::function<void()> action) { fImpl->cancelAction = std::move(action); }

void ProgressPanel::SetCancelVisible(bool visible) { fImpl->cancel->setVisible(visible); }

void ProgressPanel::SetModal(bool modal) {
    fImpl->window.setWindowModality(modal ? Qt::ApplicationModal : Qt::NonModal);
}

// Only schedules a repaint; the drawing happens when Qt next processes events.
void ProgressPanel::Redraw() { fImpl->window.update(); }

void ProgressPanel::Show() {
    fImpl->window.show();
    fImpl->window.raise();
    fImpl->window.activateWindow();
}

void ProgressPanel::Close() {
    // A hidden window has nothing to close. This also lets the destructor call Close() after an
    // earlier one.
    if (!fImpl->window.isVisible())
        return;
    // close() runs closeEvent before it returns, so the flag needs to hold only for this call. It
    // is reset so that the user can cancel again after another Show().
    fImpl->window.closingFromCode = true;
    fImpl->window.close();
    fImpl->window.closingFromCode = false;
}

bool ProgressPanel::IsVisible() const { return fImpl->window.isVisible(); }
std::string ProgressPanel::TaskTitle() const { return fImpl->title->text().toStdString(); }
std::string ProgressPanel::Subtitle() const { return fImpl->subtitle->text().toStdString(); }
std::string ProgressPanel::ResultsLine() const { return fImpl->results->text().toStdString(); }
std::string ProgressPanel::WindowTitle() const { return fImpl->window.windowTitle().toStdString(); }
std::string ProgressPanel::CancelTitle() const { return fImpl->cancel->text().toStdString(); }
bool ProgressPanel::CancelEnabled() const { return fImpl->cancel->isEnabled(); }
// Asks whether the button itself was hidden. isVisible() would also be false whenever the whole
// window is not shown.
bool ProgressPanel::CancelVisible() const { return !fImpl->cancel->isHidden(); }
// Reads the mode from the bar: its maximum is 0 only after updateBar chose the animated range, and
// kBarSteps otherwise.
bool ProgressPanel::IsIndeterminate() const { return fImpl->bar->maximum() == 0; }
double ProgressPanel::Maximum() const { return fImpl->maximum; }
// The number as it was set, not clamped to the maximum as the bar is.
double ProgressPanel::Value() const { return fImpl->value; }

void ProgressPanel::ClickCancelButton() { fImpl->cancel->click(); }
