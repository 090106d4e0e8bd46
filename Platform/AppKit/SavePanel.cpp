#include "AppKit/SavePanel.h"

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

}  // namespace

SavePanelChooser SetSavePanelChooser(SavePanelChooser chooser) {
    SavePanelChooser previous = std::move(Chooser());
    Chooser() = std::move(chooser);
    return previous;
}

bool RunFileSavePanel(const std::string& startFolder, const std::string& suggestedName, SavePanelChoice* choice,
                      const std::string& title) {
    *choice = SavePanelChoice();
    if (Chooser())
        return Chooser()(startFolder, suggestedName, choice) && !choice->path.empty();
    if (!qGuiApp || QGuiApplication::platformName() == QLatin1String("offscreen"))
        return false;  // nobody could choose: as if cancelled
    const QString start = QDir(QString::fromStdString(startFolder)).filePath(QString::fromStdString(suggestedName));
    // The dialog itself asks before an existing file is chosen.
    const QString chosen = QFileDialog::getSaveFileName(nullptr, QString::fromStdString(title), start);
    if (chosen.isEmpty())
        return false;
    choice->path = chosen.toStdString();
    choice->replace = QFileInfo::exists(chosen);
    return true;
}
