/*
 * Builds a popover about one location and keeps its controls in step with a FileInfoModel. Each
 * opening makes a fresh model, ties its change and error handlers to the controller, adds the
 * pages that apply and then presents the panel. Edits go from the controls to the model; the model
 * reports changes by key name, and modelChanged copies the new values into the controls. A change
 * can concern a page that was not built, so the functions that refresh the permissions and text
 * pages first test for one of the page's controls. The queued page choice and the alert sheet each
 * hold an extra reference to the controller until they finish.
 */
#include "editingwindow/FileInfoPanelController.h"

#include "AppKit/NSAlert.h"
#include "CoreFoundation/CFBundle.h"
#include "foundation/AppIdentity.h"
#include "scripting/ProcessUtilities.h"
#include "textview/CClipboardManager.h"
#include "textview/CTextView.h"
#include "windows/CWindow.h"

namespace {

// Entry i here, title i below and FileInfoModel::Switch(i) must mean the same permission, as the
// loops over 0 to 8 rely on it. Reordering one alone would make a check box change a different
// permission from the one its title names.
const CFStringRef kSwitchKeys[9] = {CFSTR("ru"), CFSTR("wu"), CFSTR("xu"), CFSTR("rg"), CFSTR("wg"),
                                    CFSTR("xg"), CFSTR("ro"), CFSTR("wo"), CFSTR("xo")};
const CFStringRef kSwitchTitles[9] = {CFSTR("User can read"),    CFSTR("User can write"),   CFSTR("User can execute"),
                                      CFSTR("Group can read"),   CFSTR("Group can write"),  CFSTR("Group can execute"),
                                      CFSTR("Others can read"),  CFSTR("Others can write"), CFSTR("Others can execute")};

// The key doubles as the fallback value, so a missing translation shows the key itself. The caller
// owns the result.
CFStringRef CopyLocalized(CFStringRef key) {
    return CFBundleCopyLocalizedString(CFBundleGetMainBundle(), key, key, nullptr);
}

// A negative count gives an em dash instead of a number: -1 shows as the dash, 0 as "0".
ObjectRef<CFStringRef> CountText(SInt32 count) {
    const UniChar emDash = 0x2014;
    return Adopt(count < 0 ? CFStringCreateWithCharacters(nullptr, &emDash, 1)
                           : CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%d"), int(count)));
}

}  // namespace

CFStringRef FileInfoPanelController::switchKey(int index) { return index >= 0 && index < 9 ? kSwitchKeys[index] : nullptr; }

FileInfoPanelController::~FileInfoPanelController() {
    // Null when no panel was ever shown. The handlers capture this without retaining it, so they
    // are cleared before the tasks are cancelled; a late notification then finds no handler
    // instead of a controller being destroyed.
    if (_fileInfo) {
        _fileInfo->setChangeHandler(nullptr);
        _fileInfo->setErrorHandler(nullptr);
        _fileInfo->cancelTasks();
    }
}

void FileInfoPanelController::showPanelForFile(CFURLRef url, HIPoint where, CWindow* window) { show(url, where, window); }

void FileInfoPanelController::showPanelForFile(CFURLRef url, HIPoint where, CTextView* view, UInt32 tabPreference) {
    // The flags and the view must be set before show, because windowDidLoad, which show calls,
    // reads them to decide whether to build the text page and which page to select. The view is
    // only borrowed; viewWentAway clears the pointer.
    _tabPreferenceFlags = tabPreference;
    _textView = view;
    watchTextView(view);
    // The qualified call picks CView's GetWindow, whose result fits the CWindow pointer that show
    // takes. A null view gives a null window.
    show(url, where, view ? view->CView::GetWindow() : nullptr);
}

void FileInfoPanelController::show(CFURLRef url, HIPoint where, CWindow* window) {
    // The model comes first because windowDidLoad reads the name, the location kind and the
    // permissions from it while building the controls.
    _fileInfo = Adopt(new FileInfoModel(url));
    _fileInfo->setChangeHandler([this](const char* key) { modelChanged(key); });
    _fileInfo->setErrorHandler([this](CFErrorRef error) { reportError(error); });
    windowDidLoad();
    present(window, where);
}

void FileInfoPanelController::windowDidLoad() {
    NSPopover* popover = panel();
    popover->addTextField(CFSTR("name"), CFSTR("Name:"), [this](CFStringRef text) { controlTextDidEndEditing(text); });
    popover->setText(CFSTR("name"), _fileInfo->name());
    const bool file = _fileInfo->isFileLocation();
    if (file) {
        buildInfoPage();
        buildPermissionsPage();
    }
    if (_textView)
        buildTextPage();
    if (!_textView)
        return;
    // Starts the count, then shows at once whatever the model holds. Later figures arrive through
    // modelChanged.
    _fileInfo->computeTextStatisticsForView(_textView);
    showTextStatistics();
    retain();  // until the page is chosen
    // The text bit is tested first, so flags of 3 select the text page. Flags of 2 on a non-file
    // location select nothing, since the info page was not built. The release comes last because
    // it may free the controller.
    dispatch_async(dispatch_get_main_queue(), [this] {
        if (_tabPreferenceFlags & kSelectTextTab)
            panel()->selectPage(CFSTR("text"));
        else if ((_tabPreferenceFlags & kSelectInfoTab) && _fileInfo->isFileLocation())
            panel()->selectPage(CFSTR("info"));
        release();
    });
}

void FileInfoPanelController::buildInfoPage() {
    NSPopover* popover = panel();
    popover->addPage(CFSTR("info"), CFSTR("Info"));
    popover->addLabel(CFSTR("fullPath"), CFSTR("Path:"));
    popover->addLabel(CFSTR("size"), CFSTR("Size:"));
    popover->addLabel(CFSTR("creationDate"), CFSTR("Created:"));
    popover->addButton(CFSTR("touchCreation"), CFSTR("Touch creation date"), [this] { touchCreation(); });
    popover->addLabel(CFSTR("modificationDate"), CFSTR("Modified:"));
    popover->addButton(CFSTR("touchModification"), CFSTR("Touch modification date"), [this] { touchModification(); });
    popover->addButton(CFSTR("copyPath"), CFSTR("Copy Path"), [this] { copyPath(); });
    popover->addButton(CFSTR("copyLocation"), CFSTR("Copy URL"), [this] { copyLocation(); });
    popover->addButton(CFSTR("revealInFinder"), CFSTR("Reveal"), [this] { revealInFinder(); });
    // First display and later updates share one path. The labels must already have been added,
    // since modelChanged sets their text.
    for (const char* key : {"fullPath", "size", "creationDate", "modificationDate"})
        modelChanged(key);
}

void FileInfoPanelController::buildPermissionsPage() {
    NSPopover* popover = panel();
    popover->addPage(CFSTR("permissions"), CFSTR("Permissions"));
    popover->addPopUp(ownerPopupKey(), CFSTR("Owner:"),
                      [this](int index) { identityChosen(ownerPopupKey(), false, index); });
    popover->addPopUp(groupPopupKey(), CFSTR("Group:"),
                      [this](int index) { identityChosen(groupPopupKey(), true, index); });
    // i is captured by value so that each check box keeps its own switch number; a reference would
    // dangle once the loop ended.
    for (int i = 0; i < 9; ++i)
        popover->addCheckBox(kSwitchKeys[i], kSwitchTitles[i], [this, i](bool on) {
            _fileInfo->setPermissionSwitch(FileInfoModel::Switch(i), on);
        });
    popover->addButton(CFSTR("savePermissions"), CFSTR("Save"), [this] { savePermissions(); });
    popover->addButton(CFSTR("revertPermissions"), CFSTR("Revert"), [this] { revertPermissions(); });
    populateIdentityPopup(ownerPopupKey(), false, _fileInfo->ownerUID());
    populateIdentityPopup(groupPopupKey(), true, _fileInfo->ownerGID());
    // Must follow the Save button: showPermissions returns early without it, and the nine boxes
    // would not get their first state.
    showPermissions();
}

void FileInfoPanelController::buildTextPage() {
    NSPopover* popover = panel();
    popover->addPage(CFSTR("text"), CFSTR("Text"));
    popover->addLabel(CFSTR("documentChars"), CFSTR("Characters:"));
    popover->addLabel(CFSTR("documentWords"), CFSTR("Words:"));
    popover->addLabel(CFSTR("documentLines"), CFSTR("Lines:"));
    popover->addLabel(CFSTR("selectionChars"), CFSTR("Selected characters:"));
    popover->addLabel(CFSTR("selectionWords"), CFSTR("Selected words:"));
    popover->addLabel(CFSTR("selectionLines"), CFSTR("Selected lines:"));
}

// The users or groups, the file's own added when the list lacks it (an
// account the database does not know is shown by its number).
void FileInfoPanelController::populateIdentityPopup(CFStringRef key, bool groups, UInt32 selectedID) {
    // The lists are read once per process and shared by later panels. Working on a copy keeps the
    // file's own added identity out of them.
    static const std::vector<FileInfoIdentity> users = SortedIdentities(false);
    static const std::vector<FileInfoIdentity> groupList = SortedIdentities(true);
    std::vector<FileInfoIdentity> identities = groups ? groupList : users;
    if (std::none_of(identities.begin(), identities.end(), [&](const auto& each) { return each.id == selectedID; }))
        identities.insert(identities.begin(), IdentityForID(groups, selectedID));
    auto header = Adopt(CopyLocalized(groups ? CFSTR("SYSTEM_GROUPS") : CFSTR("SYSTEM_USERS")));
    // The items hold borrowed string pointers, so titles must own the strings until setPopUpItems
    // has returned.
    std::vector<ObjectRef<CFStringRef>> titles;
    std::vector<NSPopover::PopUpItem> items;
    int selected = -1;
    bool inSystem = false;
    for (const FileInfoIdentity& identity : identities) {
        // The separator and header go in once, before the first system identity, and each identity
        // after that is indented. This relies on the system identities standing last in the list.
        if (identity.system && !inSystem) {
            inSystem = true;
            items.push_back({nullptr, 0, 0, NSPopover::PopUpItem::Kind::kSeparator});
            items.push_back({header.Get(), 0, 0, NSPopover::PopUpItem::Kind::kHeader});
        }
        titles.push_back(Adopt(CFStringCreateWithUTF8(identity.name)));
        // The index counts the separator and header too. With two ordinary users first, they are
        // items 0 and 1, the separator is 2, the header 3 and the first system user 4.
        if (identity.id == selectedID)
            selected = int(items.size());
        items.push_back({titles.back().Get(), int64_t(identity.id), inSystem ? 1 : 0,
                         NSPopover::PopUpItem::Kind::kItem});
    }
    panel()->setPopUpItems(key, items);
    panel()->selectPopUpItem(key, selected >= 0 ? selected : 1);
}

void FileInfoPanelController::identityChosen(CFStringRef key, bool groups, int index) {
    // An item's index differs from its place in the identity list once the separator and header
    // are in, so the id is read from the tag that populateIdentityPopup stored.
    const UInt32 id = UInt32(panel()->popUpItemTag(key, index));
    if (groups)
        _fileInfo->setGID(id);
    else
        _fileInfo->setUID(id);
}

void FileInfoPanelController::modelChanged(const char* key) {
    NSPopover* popover = panel();
    const std::string name = key;
    auto keyString = Adopt(CFStringCreateWithUTF8(name));
    if (name == "name") {
        popover->setText(CFSTR("name"), _fileInfo->name());
    } else if (name == "fullPath" || name == "size" || name == "creationDate" || name == "modificationDate") {
        // values and keys run in parallel, so their order must match. A null value clears the
        // label.
        const CFStringRef values[] = {_fileInfo->fullPath(), _fileInfo->size(), _fileInfo->creationDate(),
                                      _fileInfo->modificationDate()};
        const char* keys[] = {"fullPath", "size", "creationDate", "modificationDate"};
        for (int i = 0; i < 4; ++i)
            if (name == keys[i])
                popover->setText(keyString.Get(), values[i] ? values[i] : CFSTR(""));
    } else if (name == "permissions" || name == "permissionsAreDirty") {
        showPermissions();
    } else {
        // A key that matches no branch above is taken as a text statistic, and all six counts are
        // refreshed together.
        showTextStatistics();
    }
}

void FileInfoPanelController::showPermissions() {
    NSPopover* popover = panel();
    // The Save button stands for the whole permissions page, which a non-file location does not
    // have.
    if (!popover->hasControl(CFSTR("savePermissions")))
        return;
    for (int i = 0; i < 9; ++i)
        popover->setState(kSwitchKeys[i], _fileInfo->permissionSwitch(FileInfoModel::Switch(i)));
    popover->setEnabled(CFSTR("savePermissions"), _fileInfo->permissionsAreDirty());
}

void FileInfoPanelController::showTextStatistics() {
    NSPopover* popover = panel();
    // Without a text view the text page was not built, and there is nothing to update.
    if (!popover->hasControl(CFSTR("documentChars")))
        return;
    popover->setText(CFSTR("documentChars"), CountText(_fileInfo->documentChars()).Get());
    popover->setText(CFSTR("documentWords"), CountText(_fileInfo->documentWords()).Get());
    popover->setText(CFSTR("documentLines"), CountText(_fileInfo->documentLines()).Get());
    popover->setText(CFSTR("selectionChars"), _fileInfo->selectionChars());
    popover->setText(CFSTR("selectionWords"), _fileInfo->selectionWords() ? _fileInfo->selectionWords() : CFSTR(""));
    popover->setText(CFSTR("selectionLines"), _fileInfo->selectionLines());
}

void FileInfoPanelController::cancel() {
    _fileInfo->cancelTasks();
    close();
}

void FileInfoPanelController::windowDidResignKey() {
    if (!_isReportingError)
        cancel();
}

void FileInfoPanelController::controlTextDidEndEditing(CFStringRef text) {
    // A refused name is replaced by the model's current one, so the rejected text does not stay in
    // the field.
    if (_fileInfo->validateName(text))
        _fileInfo->setName(text);
    else
        panel()->setText(CFSTR("name"), _fileInfo->name());
}

void FileInfoPanelController::savePermissions() { _fileInfo->savePermissions(); }
void FileInfoPanelController::revertPermissions() { PlayAlertSound(); }
void FileInfoPanelController::touchCreation() { _fileInfo->touchCreation(); }
void FileInfoPanelController::touchModification() { _fileInfo->touchModification(); }

void FileInfoPanelController::copyPath() {
    if (_fileInfo->fullPath())
        CClipboardManager::PutTextOnShared(_fileInfo->fullPath());
}

void FileInfoPanelController::copyLocation() {
    if (CFURLRef url = _fileInfo->location())
        if (auto absolute = Adopt(CFURLCopyAbsoluteURL(url)))
            CClipboardManager::PutTextOnShared(CFURLGetString(absolute.Get()));
}

void FileInfoPanelController::revealInFinder() {
    const void* urls[] = {_fileInfo->location()};
    // A null location gives an empty array, because kCFTypeArrayCallBacks retains its entries and
    // cannot retain null.
    auto array = Adopt(CFArrayCreate(nullptr, urls, urls[0] ? 1 : 0, &kCFTypeArrayCallBacks));
    if (RevealURLsInFileBrowser(const_cast<NSArray*>(array.Get())) != noErr)
        PlayAlertSound();
}

void FileInfoPanelController::reportError(CFErrorRef error) {
    WindowRef host = hostWindow() ? hostWindow()->GetWindowRef() : nullptr;
    NSAlert* alert = NSAlert::alertWithError(error);
    // Leaves before the flag is set, so an error that cannot be shown does not keep the panel from
    // closing when it loses key status.
    if (!alert || !host)
        return;
    // Set before the sheet opens, since the sheet takes key status and windowDidResignKey would
    // otherwise cancel the panel. The extra reference lasts until the sheet ends; the handler
    // clears the flag before the release, which may be the last one.
    _isReportingError = true;
    retain();
    alert->beginSheetModalForWindow(host, [this](NSModalResponse) {
        _isReportingError = false;
        release();
    });
}
