/*
 * Runs an open panel either as a question put to the modal responder or as a Qt file dialog, and
 * keeps the chosen paths with their URLs. Both routes hand their paths to Choose, which applies
 * the panel's rules through acceptsPath, so the result depends on what was kept there and not only
 * on the button pressed. Option buttons of the accessory view are mirrored in either route and
 * changed by clicking the real button, which lets its action run. A sheet goes the same way, but
 * from a later turn of the main queue.
 */
#include "AppKit/NSOpenPanel.h"

#include "AppKit/NSButton.h"
#include "CoreFoundation/NSRetainedSlot.h"
#include "Dispatch/Dispatch.h"
#include "HIToolbox/MacWindowInternal.h"
#include "HIToolbox/WindowSheets.h"
#include "CoreFoundation/ModalAnswers.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QRadioButton>
#include <QStringList>
#include <QVBoxLayout>

#include <sys/stat.h>

namespace {

// Shared by the panels of the process: the folder of the last accepted choice, where a panel
// without a directory of its own starts.
std::string& LastDirectory() {
    static std::string last;
    return last;
}

// Needs a non-null exists. stat follows symbolic links, so a link to a folder counts as a folder.
bool IsFolder(const std::string& path, bool* exists) {
    struct stat info;
    *exists = ::stat(path.c_str(), &info) == 0;
    return *exists && S_ISDIR(info.st_mode);
}

// A folder, or a path that does not exist, comes back unchanged; a file gives its parent. For
// "/a.txt" the slash is at 0 and one character is kept, giving "/" and not an empty string.
std::string FolderOf(const std::string& path) {
    bool exists = false;
    if (IsFolder(path, &exists) || !exists)
        return path;
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash ? slash : 1);
}

bool IsOptionButton(const NSButton* button) {
    return button->buttonType() == NSButtonTypeSwitch || button->buttonType() == NSButtonTypeRadio;
}

// Lists a view before its subviews, in their order, which becomes the order of the options in the
// dialog.
void CollectOptionButtons(NSView* view, std::vector<NSButton*>* buttons) {
    if (auto* button = dynamic_cast<NSButton*>(view); button && IsOptionButton(button))
        buttons->push_back(button);
    for (NSView* child : view->subviews())
        CollectOptionButtons(child, buttons);
}

std::string TitleOf(const NSButton* button) {
    return button->title() ? CFStringGetUTF8(button->title()) : std::string();
}

bool IsOn(const NSButton* button) { return button->state() == NSControlStateValueOn; }

}  // namespace

NSOpenPanel* NSOpenPanel::openPanel() {
    auto* panel = new NSOpenPanel;
    panel->autorelease();
    return panel;
}

NSOpenPanel::~NSOpenPanel() {
    ClearChoice();
    NSReplaceRetained(fAccessoryView, static_cast<NSView*>(nullptr));
}

void NSOpenPanel::setAccessoryView(NSView* view) { NSReplaceRetained(fAccessoryView, view); }

std::vector<NSButton*> NSOpenPanel::AccessoryButtons() const {
    std::vector<NSButton*> buttons;
    if (fAccessoryView)
        CollectOptionButtons(fAccessoryView, &buttons);
    return buttons;
}

// One check box or radio button of the dialog for each of the accessory's;
// an accepted dialog clicks the buttons whose state the person changed.
void NSOpenPanel::AddAccessoryControls(QFileDialog& dialog) const {
    const std::vector<NSButton*> buttons = AccessoryButtons();
    // The controls go in as a new last row of the dialog's grid. A dialog without a grid layout
    // gets none, which is why Run turns the native dialog off when there is an accessory view.
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    if (buttons.empty() || !grid)
        return;
    auto* options = new QWidget(&dialog);
    auto* column = new QVBoxLayout(options);
    // The radio buttons share one group, so just one of them can be checked, even if they come
    // from different parts of the accessory view.
    auto* radios = new QButtonGroup(options);
    std::vector<std::pair<NSButton*, QAbstractButton*>> pairs;
    for (NSButton* button : buttons) {
        const QString title = QString::fromStdString(TitleOf(button));
        QAbstractButton* control = button->buttonType() == NSButtonTypeRadio
                                       ? static_cast<QAbstractButton*>(new QRadioButton(title, options))
                                       : new QCheckBox(title, options);
        if (button->buttonType() == NSButtonTypeRadio)
            radios->addButton(control);
        control->setChecked(IsOn(button));
        column->addWidget(control);
        pairs.emplace_back(button, control);
    }
    grid->addWidget(options, grid->rowCount(), 0, 1, grid->columnCount());
    // Nothing reaches the real buttons until the dialog is accepted, so cancelling leaves them as
    // they were. The pairs hold plain pointers, valid because the panel retains the accessory
    // view.
    QObject::connect(&dialog, &QDialog::accepted, options, [pairs] {
        for (const auto& [button, control] : pairs)
            if (control->isChecked() != IsOn(button) && (button->buttonType() == NSButtonTypeSwitch || control->isChecked()))
                button->performClick(nullptr);
    });
}

void NSOpenPanel::setDirectoryURL(CFURLRef url) {
    // Cleared first, so a nil URL or one without a path makes the panel start in the last used
    // folder again.
    fDirectory.clear();
    if (!url)
        return;
    if (CFStringRef path = CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle)) {
        fDirectory = FolderOf(CFStringGetUTF8(path));
        CFRelease(path);
    }
}

// Takes an absolute path to something that exists and is of a kind the panel chooses, files and
// folders being allowed separately. The caller's filter is asked last, so it sees only paths that
// passed the other tests.
bool NSOpenPanel::acceptsPath(const std::string& path) const {
    if (path.empty() || path.front() != '/')
        return false;
    bool exists = false;
    const bool folder = IsFolder(path, &exists);
    if (!exists || !(folder ? fChoosesDirectories : fChoosesFiles))
        return false;
    if (!fShouldEnable)
        return true;
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                                           CFIndex(path.size()), folder);
    const bool enabled = url && fShouldEnable(url);
    if (url)
        CFRelease(url);
    return enabled;
}

// Gives up the references Choose took. Both lists are emptied together because they run in
// parallel, entry for entry.
void NSOpenPanel::ClearChoice() {
    for (CFURLRef url : fURLs)
        CFRelease(url);
    fURLs.clear();
    fPaths.clear();
}

bool NSOpenPanel::Choose(const std::string& path) {
    // Tested before the earlier choice is dropped, so in a single-choice panel a refused path
    // leaves the previous one standing.
    if (!acceptsPath(path))
        return false;
    if (!fAllowsMultiple)
        ClearChoice();
    bool exists = false;
    const bool folder = IsFolder(path, &exists);
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                                           CFIndex(path.size()), folder);
    if (!url)
        return false;
    // The list takes over the reference from the create call, and ClearChoice releases it.
    fURLs.push_back(url);
    fPaths.push_back(path);
    return true;
}

NSOpenPanelResponse NSOpenPanel::Run(WindowRef parent) {
    // A panel can be run again, so what an earlier run chose must not count in this one.
    ClearChoice();
    const std::string start = fDirectory.empty() ? LastDirectory() : fDirectory;
    if (ModalResponderInstalled() || !DisplayCanAnswerModalQuestions()) {
        ModalQuestion question;
        question.kind = parent ? ModalQuestion::Kind::sheet : ModalQuestion::Kind::panel;
        question.title = fChoosesDirectories && !fChoosesFiles ? "Choose a Folder" : "Open";
        question.buttons = {fChoosesDirectories && !fChoosesFiles ? "Choose" : "Open", "Cancel"};
        question.cancelButton = 1;
        question.directory = start;
        question.choosePath = [this](const std::string& path) { return Choose(path); };
        for (const NSButton* button : AccessoryButtons())
            question.options.emplace_back(TitleOf(button), IsOn(button));
        // Clicks the first option button with the title; when several share it, the later ones
        // cannot be reached this way. The answer is false when no button has it.
        question.clickOption = [this](const std::string& title) {
            for (NSButton* button : AccessoryButtons())
                if (TitleOf(button) == title) {
                    button->performClick(nullptr);
                    return true;
                }
            return false;
        };
        // Button 0 is the accepting one. Paths are collected while the question is open, so any
        // other answer has to throw them away.
        if (AskModalQuestion(question) != 0)
            ClearChoice();
    } else {
        MacWindow* window = parent ? MacWindowOf(parent) : nullptr;
        QFileDialog dialog(window ? window->widget : nullptr);
        if (fAccessoryView)
            dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
        dialog.setDirectory(QString::fromStdString(start));
        // Directory mode is used when folders alone can be chosen; a panel that takes both uses a
        // file mode. The mode is only a first filter, as Choose tests the paths again.
        dialog.setFileMode(fChoosesDirectories && !fChoosesFiles ? QFileDialog::Directory
                           : fAllowsMultiple                     ? QFileDialog::ExistingFiles
                                                                 : QFileDialog::ExistingFile);
        AddAccessoryControls(dialog);
        StModalSession session([&dialog] { dialog.reject(); });
        // Tested on both sides of exec: the dialog does not open once modal questions have ended,
        // and a choice accepted when they ended in the meantime is not taken.
        if (!ModalQuestionsEnded() && dialog.exec() == QDialog::Accepted && !ModalQuestionsEnded())
            for (const QString& chosen : dialog.selectedFiles())
                Choose(chosen.toStdString());
    }
    // Accepting with nothing that passed acceptsPath counts as cancelling, and the remembered
    // folder stays as it was.
    if (fPaths.empty())
        return NSModalResponseCancel;
    // A chosen folder is remembered itself, a chosen file by its parent.
    LastDirectory() = FolderOf(fPaths.front());
    return NSModalResponseOK;
}

NSOpenPanelResponse NSOpenPanel::runModal() { return Run(nullptr); }

void NSOpenPanel::beginSheetForWindowRef(WindowRef window, std::function<void(NSOpenPanelResponse)> handler) {
    // A window that is null or no longer valid is not touched: the panel then runs
    // application-modal, and the handler is still called.
    const bool attached = window && IsValidWindowPtr(window);
    if (attached) {
        // The window is retained and marked as having a sheet before this method returns, although
        // the panel itself opens later from the main queue.
        RetainWindow(window);
        HIWindowNoteSheetAttached(window, true);
    }
    // Keeps the panel alive until the block has run, since the caller may hold only an
    // autoreleased reference.
    retain();
    dispatch_async(dispatch_get_main_queue(), [this, window = attached ? window : nullptr,
                                               handler = std::move(handler)] {
        const NSOpenPanelResponse response = Run(window);
        // The sheet is marked as gone before the handler runs, so the handler finds the window
        // free of it; the window itself is released only afterwards.
        if (window)
            HIWindowNoteSheetAttached(window, false);
        if (handler)
            handler(response);
        if (window)
            ReleaseWindow(window);
        // Must come last, as it may destroy the panel the block is working on.
        release();
    });
}
