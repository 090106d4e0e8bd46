#include "AppKit/OpenPanel.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QStringList>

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
    const QStringList chosen = QFileDialog::getOpenFileNames(nullptr, QStringLiteral("Open"),
                                                             QString::fromStdString(startFolder));
    for (const QString& path : chosen)
        paths->push_back(path.toStdString());
    return !paths->empty();
}
