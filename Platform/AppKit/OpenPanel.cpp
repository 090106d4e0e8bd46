/*
 * Gets file paths from an installed chooser if there is one, otherwise from a modal Qt dialog. The
 * chooser comes first, so it also answers without a display. The output list is emptied at the
 * start, and true is returned only with at least one path in it.
 */
#include "AppKit/OpenPanel.h"

#include "CoreFoundation/ModalAnswers.h"

#include <QFileDialog>
#include <QGuiApplication>

#include <utility>

namespace {

OpenPanelChooser& Chooser() {
    static OpenPanelChooser chooser;
    return chooser;
}

}  // namespace

OpenPanelChooser SetOpenPanelChooser(OpenPanelChooser chooser) {
    OpenPanelChooser previous = std::move(Chooser());
    Chooser() = std::move(chooser);
    return previous;
}

bool RunFileOpenPanel(const std::string& startFolder, std::vector<std::string>* paths) {
    paths->clear();
    if (Chooser())
        return Chooser()(startFolder, paths) && !paths->empty();
    if (!qGuiApp || QGuiApplication::platformName() == QLatin1String("offscreen"))
        return false;  // nobody could choose: as if cancelled
    if (ModalQuestionsEnded())
        return false;
    QFileDialog dialog(nullptr, QStringLiteral("Open"), QString::fromStdString(startFolder));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    // Gives the session a way to end the dialog from outside; an answer is dropped if questions
    // ended meanwhile.
    StModalSession session([&dialog] { dialog.reject(); });
    if (dialog.exec() != QDialog::Accepted || ModalQuestionsEnded())
        return false;
    for (const QString& path : dialog.selectedFiles())
        paths->push_back(path.toStdString());
    return !paths->empty();
}
