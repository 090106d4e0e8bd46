/*
 * Shows a server folder in a modal window and carries out the user's commands on its items.
 * RunFTPBrowser connects first and opens the window only when the server has named the starting
 * folder; it disconnects on both ways out. After that HandleCommand and double clicks lead to the
 * row methods, which send their requests through Run, and a change that succeeded ends in Relist.
 * fItems is the one store behind the list: a row number is an index into it, so it is sorted
 * before it is published and the table is told after each listing. fFolder follows the server's
 * working directory, which RenameRow depends on.
 */
#include "remote/FTPBrowserController.h"

#include "CoreFoundation/ModalAnswers.h"
#include "foundation/ErrorAlerts.h"
#include "foundation/Exception.h"
#include "remote/RemoteDocuments.h"
#include "remote/RemoteTransfer.h"
#include "windows/XQStringEntryDialogController.h"

#include <algorithm>
#include <ctime>
#include <strings.h>

namespace {

FTPBrowserController* gCurrent = nullptr;

// 31 years with 8 leap days are 11323 days, and 11323 * 86400 = 978307200. Item dates count from
// 2001, time_t from 1970.
constexpr double kSecondsFrom1970To2001 = 978307200.0;

ObjectRef<CFStringRef> String(const std::string& text) { return Adopt(CFStringCreateWithUTF8(text)); }

std::string KindText(const FTPItemRecord& item) {
    switch (item.kind) {
    case FTPItemRecord::kDirectory: return "Folder";
    case FTPItemRecord::kFile: return "File";
    case FTPItemRecord::kSymbolicLink: return "Link";
    default: return "Other";
    }
}

std::string DateText(const FTPItemRecord& item) {
    // A date of 0 means unknown and shows as nothing. A date of 86400 becomes 978393600 and reads
    // "2001-01-02 00:00", in GMT.
    if (item.date == 0)
        return {};
    const time_t seconds = time_t(item.date + kSecondsFrom1970To2001);
    tm parts{};
    gmtime_r(&seconds, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &parts);
    return text;
}

// A name that stands for one item of this folder.
bool IsAcceptableItemName(const std::string& name) {
    // "." and ".." would name the folder itself or its parent, not an item in it.
    return IsUsableListedName(name) && name != "." && name != "..";
}

std::string Joined(const std::string& folder, const std::string& name) {
    // An empty folder gives the bare name, since "/" before it would point at the root. "/" and
    // "a" give "/a"; "/home" and "a" give "/home/a".
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace

FTPBrowserController* FTPBrowserController::Current() { return gCurrent; }

OSStatus FTPBrowserController::RunFTPBrowser(CFURLRef url) {
    RemoteLocation location;
    if (OSStatus err = url ? RemoteLocationFromURL(url, &location) : OSStatus(paramErr))
        return err;
    // A password in the URL wins; the stored one is looked up only without it.
    if (location.password.empty())
        location.password = PasswordForRemoteLocation(location);
    SmartPtr<CFileTransferrer> transferrer = CFileTransferrer::Create(location.sftp);
    CFileTransferClient* client = transferrer->GetClient();
    std::string folder;
    // The three steps run as one operation, and the first failure ends it. An empty path skips the
    // change and so stays in the login folder; the last step then asks the server for the folder's
    // name, whichever way it was reached.
    const OSStatus connected = RunRemoteOperation(client, "Connecting to " + location.host, 0, [&]() -> OSStatus {
        if (OSStatus err = transferrer->Connect(location.host, location.port, location.user, location.password))
            return err;
        if (!location.path.empty())
            if (OSStatus err = client->ChangeDirectory(location.path))
                return err;
        return client->GetCurrentDirectory(&folder, true);
    });
    if (connected != noErr) {
        auto words = String(client->GetFailureText());
        ShowErrorAlertWithMessage(connected, const_cast<NSString*>(words.Get()));
        transferrer->Disconnect();
        return connected;
    }
    // The constructor takes fFolder from this path, so the server's answer must replace the URL's
    // path first.
    location.path = folder;
    FTPBrowserController browser(transferrer, location);
    const OSStatus status = browser.RunModal();
    transferrer->Disconnect();
    // Closing the window is the normal end here, so a cancelled dialog counts as success.
    return status == userCanceledErr ? noErr : status;
}

FTPBrowserController::FTPBrowserController(SmartPtr<CFileTransferrer> transferrer, RemoteLocation location)
    : XTNibDialogController(CFSTR("FTPBrowser"), CFSTR("Panel")),
      fTransferrer(std::move(transferrer)),
      fLocation(std::move(location)),
      fFolder(fLocation.path) {}

FTPBrowserController::~FTPBrowserController() {
    // The table controller was built on fList, so it goes before the control is released.
    fTable.reset();
    if (fList)
        CFRelease(fList);
    // Cleared only while it still points here, so that another browser which has taken the place
    // stays current.
    if (gCurrent == this)
        gCurrent = nullptr;
}

OSStatus FTPBrowserController::SetUpDialog(XTNibDialog* dialog) {
    fDialog = dialog;
    gCurrent = this;
    // The control and its columns are made once; a further call with fList set only lists the
    // folder again.
    if (!fList) {
        if (OSStatus err = CreateDataBrowserControl(dialog->GetWindow(), &kListBounds, kDataBrowserListView, &fList))
            return err;
        const struct {
            DataBrowserPropertyID property;
            const char* title;
            UInt16 width;
        } columns[] = {{kNameColumn, "Name", 300}, {kSizeColumn, "Size", 90}, {kKindColumn, "Kind", 70},
                       {kDateColumn, "Date", 130}};
        for (const auto& column : columns) {
            DataBrowserListViewColumnDesc desc;
            desc.propertyDesc = {column.property, kDataBrowserTextType, kDataBrowserListViewSortableColumn};
            auto title = String(column.title);
            desc.headerBtnDesc.titleString = title.Get();
            desc.headerBtnDesc.minimumWidth = 40;
            if (OSStatus err = AddDataBrowserListViewColumn(fList, &desc, 99))
                return err;
            SetDataBrowserTableViewNamedColumnWidth(fList, column.property, column.width);
        }
        OSStatus status = noErr;
        // A constructor cannot return a status, so it comes back through the last argument and is
        // checked below.
        fTable.reset(new DataBrowserTableController(fList, static_cast<DataBrowserTableDataSource*>(this),
                                                    static_cast<DataBrowserTableDelegate*>(this), &status));
        if (status)
            return status;
    }
    // A listing that fails has shown its alert already; the window still opens, so the user can
    // try another command.
    Relist();
    return noErr;
}

int FTPBrowserController::SelectedRow() {
    RowList rows;
    // -1 stands for no selection, and the row methods ignore it through their range check. With
    // several rows selected the first one given counts.
    if (!fTable || fTable->GetSelectedRows(&rows) != noErr || rows.Count() == 0)
        return -1;
    return rows.RowAt(0);
}

OSStatus FTPBrowserController::GetItemData(DataBrowserTableController*, int row, DataBrowserItemID,
                                           DataBrowserPropertyID property, DataBrowserItemDataRef itemData) {
    if (row < 0 || size_t(row) >= fItems.size())
        return errDataBrowserItemNotFound;
    const FTPItemRecord& item = fItems[size_t(row)];
    std::string text;
    switch (property) {
    case kNameColumn: text = item.name; break;
    // A negative size means unknown and leaves the cell empty, as does a folder; an empty file
    // shows "0".
    case kSizeColumn: text = item.size >= 0 && item.kind != FTPItemRecord::kDirectory ? std::to_string(item.size) : ""; break;
    case kKindColumn: text = KindText(item); break;
    case kDateColumn: text = DateText(item); break;
    default: return errDataBrowserPropertyNotFound;
    }
    auto string = Adopt(CFStringCreateWithUTF8(text));  // a name that is no UTF-8 shows empty, never garbled
    return SetDataBrowserItemDataText(itemData, string ? string.Get() : CFSTR(""));
}

// Compares the stored numbers and not the cell texts: 90 comes before 1000, which as text would be
// the other way round. Both rows must be valid indexes into fItems. Unknown sizes, being negative,
// come before known ones.
bool FTPBrowserController::CompareRows(DataBrowserTableController*, int rowA, DataBrowserItemID, int rowB,
                                       DataBrowserItemID, DataBrowserPropertyID property) {
    const FTPItemRecord& a = fItems[size_t(rowA)];
    const FTPItemRecord& b = fItems[size_t(rowB)];
    if (property == kSizeColumn)
        return a.size < b.size;
    if (property == kDateColumn)
        return a.date < b.date;
    return strcasecmp(a.name.c_str(), b.name.c_str()) < 0;
}

// Wraps one operation for the worker and reduces the result to done or not done, the failure
// having been shown here. Callers let their lambdas fill local variables by reference, and use
// these only after true.
bool FTPBrowserController::Run(const std::string& title,
                               const std::function<OSStatus(CFileTransferClient*)>& operation) {
    CFileTransferClient* client = fTransferrer->GetClient();
    const OSStatus status = RunRemoteOperation(client, title, 0, [&] { return operation(client); });
    if (status != noErr) {
        auto words = String(client->GetFailureText());
        // Without words from the server the alert gets null and not an empty message.
        ShowErrorAlertWithMessage(status, client->GetFailureText().empty() ? nullptr : const_cast<NSString*>(words.Get()));
    }
    return status == noErr;
}

void FTPBrowserController::Relist() {
    // The listing goes into a local vector, so a failure leaves fItems and the rows shown as they
    // were.
    std::vector<FTPItemRecord> items;
    if (Run("Listing " + fFolder, [&](CFileTransferClient* client) { return client->ListDirectory(fFolder, false, &items); })) {
        std::sort(items.begin(), items.end(),
                  [](const FTPItemRecord& a, const FTPItemRecord& b) { return strcasecmp(a.name.c_str(), b.name.c_str()) < 0; });
        fItems = std::move(items);
    }
    if (fDialog)
        fDialog->SetControlCFString(kSignature, kFolderID, String(RemoteLocationDisplayURL([&] {
                                                              // fLocation.path stays at the folder the window
                                                              // opened with, so a copy is given the current one
                                                              // for display.
                                                              RemoteLocation shown = fLocation;
                                                              shown.path = fFolder;
                                                              return shown;
                                                          }())).Get());
    // The table draws its rows from CountRows and GetItemData, so it must be told when fItems has
    // been replaced.
    if (fTable) {
        fTable->SyncRowCount();
        fTable->UpdateAllRows();
    }
}

// Takes the new folder's name from the server instead of keeping the path it asked for. Up from
// "/home/a" asks for "/home/a/..", and fFolder becomes what the server then reports, such as
// "/home". If either step fails, fFolder stays and nothing is listed.
void FTPBrowserController::GoTo(const std::string& folder) {
    std::string now;
    if (Run("Opening " + folder, [&](CFileTransferClient* client) {
            if (OSStatus err = client->ChangeDirectory(folder))
                return err;
            return client->GetCurrentDirectory(&now, true);
        })) {
        fFolder = now;
        Relist();
    }
}

void FTPBrowserController::OpenRow(int row) {
    if (row < 0 || size_t(row) >= fItems.size())
        return;
    // A copy, because GoTo may replace fItems through Relist and leave a reference dangling.
    const FTPItemRecord item = fItems[size_t(row)];
    if (item.kind == FTPItemRecord::kDirectory || item.kind == FTPItemRecord::kSymbolicLink) {
        GoTo(Joined(fFolder, item.name));
        if (item.kind == FTPItemRecord::kDirectory || fFolder == Joined(fFolder, item.name))
            return;
    }
    if (item.kind == FTPItemRecord::kDirectory)
        return;
    RemoteLocation file = fLocation;
    file.path = Joined(fFolder, item.name);
    auto url = Adopt(CreateURLFromRemoteLocation(file, true, nullptr));
    try {
        if (url)
            OpenRemoteURLEvent(nullptr, url.Get());
    } catch (const Exception& e) {
        // The exception's own words are used when it carries them; otherwise the alert gets null
        // and the error number.
        auto words = Adopt(e.HasErrorParam(keyErrorString) ? e.CopyErrorString() : nullptr);
        ShowErrorAlertWithException(const_cast<NSString*>(words.Get()), e.GetError(), &e);
    }
}

// Returns an empty string for a cancelled, empty or refused entry alike, so callers test only for
// that and then do nothing. The check happens before anything is sent, so a name with "/" cannot
// reach into another folder.
std::string FTPBrowserController::AskForName(const std::string& prompt, const std::string& okTitle,
                                             const std::string& initial) {
    std::string name;
    auto promptText = String(prompt), okText = String(okTitle), initialText = String(initial);
    XQStringEntryDialogController::stringEntryDialogController(promptText.Get(), okText.Get(), initialText.Get(), nullptr)
        ->runModal([&](CFStringRef entered) { name = entered ? CFStringGetUTF8(entered) : std::string(); });
    if (!name.empty() && !IsAcceptableItemName(name)) {
        ModalQuestion refusal;
        refusal.kind = ModalQuestion::Kind::notice;
        refusal.title = "\u201C" + name + "\u201D cannot be the name of an item on the server.";
        refusal.informativeText = "A name holds no \u201C/\u201D and is not \u201C.\u201D or \u201C..\u201D.";
        refusal.buttons = {"OK"};
        AskModalQuestion(refusal);
        return {};
    }
    return name;
}

void FTPBrowserController::MakeFolder() {
    const std::string name = AskForName("Name of the new folder:", "Create", "untitled folder");
    if (!name.empty() &&
        Run("Making " + name, [&](CFileTransferClient* client) { return client->MakeDirectory(Joined(fFolder, name)); }))
        Relist();
}

void FTPBrowserController::RenameRow(int row) {
    if (row < 0 || size_t(row) >= fItems.size())
        return;
    const std::string old = fItems[size_t(row)].name;
    const std::string name = AskForName("New name of \u201C" + old + "\u201D:", "Rename", old);
    if (!name.empty() && name != old &&
        Run("Renaming " + old, [&](CFileTransferClient* client) { return client->Rename(old, name); }))
        Relist();
}

void FTPBrowserController::DeleteRow(int row) {
    if (row < 0 || size_t(row) >= fItems.size())
        return;
    const FTPItemRecord item = fItems[size_t(row)];
    ModalQuestion question;
    question.title = "Delete \u201C" + item.name + "\u201D from the server?";
    question.informativeText = "It is removed at once; this cannot be undone.";
    question.buttons = {"Delete", "Cancel"};
    // An index into buttons: 1 is "Cancel". Below, only the answer 0, "Delete", goes on.
    question.cancelButton = 1;
    question.caution = true;
    if (AskModalQuestion(question) != 0)
        return;
    const std::string path = Joined(fFolder, item.name);
    if (Run("Deleting " + item.name, [&](CFileTransferClient* client) {
            // Folders need a request of their own. A link goes to DeleteFile even when it leads to
            // a folder, because the choice follows the item's own kind.
            return item.kind == FTPItemRecord::kDirectory ? client->RemoveDirectory(path) : client->DeleteFile(path);
        }))
        Relist();
}

void FTPBrowserController::ShowInfo(int row) {
    if (row < 0 || size_t(row) >= fItems.size())
        return;
    const FTPItemRecord& item = fItems[size_t(row)];
    char permissions[16] = "";
    // The mask keeps the low 12 bits and drops the file type: 0100644 shows as "0644". A value of
    // 0 means unknown, and its line is left out below.
    if (item.permissions)
        std::snprintf(permissions, sizeof permissions, "%04o", unsigned(item.permissions & 07777));
    ModalQuestion info;
    info.kind = ModalQuestion::Kind::notice;
    info.title = item.name;
    info.informativeText = "Kind: " + KindText(item) +
                           (item.size >= 0 ? "\nSize: " + std::to_string(item.size) + " bytes" : std::string()) +
                           (item.permissions ? "\nPermissions: " + std::string(permissions) : std::string()) +
                           (item.date ? "\nModified: " + DateText(item) + " GMT" : std::string()) +
                           "\nWhere: " + Joined(fFolder, item.name);
    info.buttons = {"OK"};
    AskModalQuestion(info);
}

// A command handled here returns noErr even when the server refused it, since Run has already
// shown the failure. Others go to the base class.
OSStatus FTPBrowserController::HandleCommand(XTNibDialog* dialog, HICommand* command) {
    if (!command)
        return eventNotHandledErr;
    switch (command->commandID) {
    case kOpenCommand: OpenRow(SelectedRow()); return noErr;
    case kNewFolderCommand: MakeFolder(); return noErr;
    case kRenameCommand: RenameRow(SelectedRow()); return noErr;
    case kDeleteCommand: DeleteRow(SelectedRow()); return noErr;
    case kInfoCommand: ShowInfo(SelectedRow()); return noErr;
    case kUpCommand: GoTo(Joined(fFolder, "..")); return noErr;
    default: return XTNibDialogController::HandleCommand(dialog, command);
    }
}

OSStatus FTPBrowserController::ModalDialogEnded(XTNibDialog*, HICommand*) {
    // Relist checks this pointer before writing the path, so it leaves the ended dialog's controls
    // alone.
    fDialog = nullptr;
    return noErr;
}
