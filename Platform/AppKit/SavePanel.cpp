/*
 * Gets the path for a new file from an installed chooser if there is one, otherwise from a modal
 * Qt save dialog. The choice is reset at the start. The chooser reports the agreement to replace
 * itself, while for the dialog it is worked out from whether the accepted file exists.
 */
#include "AppKit/SavePanel.h"

#include "CoreFoundation/ModalAnswers.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>

#include <utility>

namespace {

SavePanelChooser& Chooser() {
    static SavePanelChooser chooser;
    return chooser;
}

// A name without the extension the panel requires gets it; what was
// confirmed about the name as given says nothing about the new one.
void AddRequiredExtension(SavePanelChoice* choice, const SavePanelLabels& labels) {
    if (labels.requiredExtension.empty())
        return;
    const QString suffix = QStringLiteral(".") + QString::fromStdString(labels.requiredExtension);
    // The comparison ignores case: with "pdf" required, "Report.PDF" stays as it is and "Report"
    // becomes "Report.pdf".
    if (QString::fromStdString(choice->path).endsWith(suffix, Qt::CaseInsensitive))
        return;
    choice->path += suffix.toStdString();
    choice->replace = false;
}

}  // namespace

SavePanelChooser SetSavePanelChooser(SavePanelChooser chooser) {
    SavePanelChooser previous = std::move(Chooser());
    Chooser() = std::move(chooser);
    return previous;
}

bool RunFileSavePanel(const std::string& startFolder, const std::string& suggestedName, SavePanelChoice* choice,
                      const SavePanelLabels& labels) {
    *choice = SavePanelChoice();
    if (Chooser()) {
        // A chooser that says yes but leaves the path empty counts as cancelled.
        if (!Chooser()(startFolder, suggestedName, choice) || choice->path.empty())
            return false;
        AddRequiredExtension(choice, labels);
        return true;
    }
    if (!qGuiApp || QGuiApplication::platformName() == QLatin1String("offscreen"))
        return false;  // nobody could choose: as if cancelled
    const QString start = QDir(QString::fromStdString(startFolder)).filePath(QString::fromStdString(suggestedName));
    // The dialog itself asks before an existing file is chosen.
    QFileDialog dialog(nullptr, QString::fromStdString(labels.title), start);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setLabelText(QFileDialog::Accept, QString::fromStdString(labels.prompt));
    if (!labels.requiredExtension.empty()) {
        // The dialog is given the extension to complete a name with, so AddRequiredExtension is
        // used only for a chooser's answer.
        dialog.setDefaultSuffix(QString::fromStdString(labels.requiredExtension));
        dialog.setNameFilter(QStringLiteral("*.") + QString::fromStdString(labels.requiredExtension));
    }
    dialog.selectFile(start);
    if (ModalQuestionsEnded())
        return false;
    // Lets the session reject the dialog while exec() runs. Questions may also have ended by the
    // time it returns, hence the second check.
    StModalSession session([&dialog] { dialog.reject(); });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty() || ModalQuestionsEnded())
        return false;
    const QString chosen = dialog.selectedFiles().constFirst();
    choice->path = chosen.toStdString();
    // The dialog has already asked about an existing file, so finding one here means that the
    // person agreed to replace it.
    choice->replace = QFileInfo::exists(chosen);
    return true;
}

bool RunFileSavePanel(const std::string& startFolder, const std::string& suggestedName, SavePanelChoice* choice,
                      const std::string& title) {
    // The other labels keep their defaults.
    SavePanelLabels labels;
    labels.title = title;
    return RunFileSavePanel(startFolder, suggestedName, choice, labels);
}
