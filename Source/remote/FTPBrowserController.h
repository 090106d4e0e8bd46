#pragma once
// FTPBrowserController: a window onto one folder of a server (nib
// "FTPBrowser", signature 'FTPb'): the folder's path, its items in a list
// (name, size, kind, date; sorted by name), and the buttons Up, Open, New
// Folder…, Rename…, Delete, Info and Close. A double click or Open goes into
// a folder, or opens a file as a remote document (edited and saved back to
// the server). New Folder and Rename ask for the name; a name holding "/"
// or NUL, or "." or "..", is refused. Delete asks first. Info shows the
// item's kind, size, permissions and date.
//
// Every talk with the server runs on a worker with progress and Stop
// (RunRemoteOperation); a failure shows an alert with the server's words and
// leaves the list as the server last answered it.
//
// Life: RunFTPBrowser connects (the URL's password, else the keychain's),
// runs the window application-modally and returns when it is closed; the
// connection ends with it. Main thread.

#include "CoreFoundation/CFURL.h"
#include "controls/DataBrowserTableController.h"
#include "remote/CFileTransferrer.h"
#include "remote/RemoteLocation.h"
#include "windows/XTNibDialogController.h"

#include <memory>
#include <vector>

class FTPBrowserController : public XTNibDialogController,
                             private DataBrowserTableDataSource,
                             private DataBrowserTableDelegate {
public:
    enum : OSType { kSignature = 'FTPb' };
    enum : SInt32 { kFolderID = 1, kOpenID = 3, kNewFolderID = 4, kRenameID = 5, kDeleteID = 6, kInfoID = 7,
                    kUpID = 8, kCloseID = 9 };
    enum : UInt32 { kOpenCommand = 'open', kNewFolderCommand = 'mkdr', kRenameCommand = 'rnam',
                    kDeleteCommand = 'dele', kInfoCommand = 'info', kUpCommand = 'up  ' };
    enum : DataBrowserPropertyID { kNameColumn = 'name', kSizeColumn = 'size', kKindColumn = 'kind', kDateColumn = 'date' };
    // Where the list stands in the window (its own coordinates).
    static constexpr QDRect kListBounds = {44, 20, 388, 640};

    // Connects to the URL's server and shows its folder (the URL's path, else
    // the login folder) until the user closes the window: the connection's
    // status, or noErr.
    static OSStatus RunFTPBrowser(CFURLRef url);

    // The window's state, for whoever drives it (tests).
    static FTPBrowserController* Current();
    const std::string& Folder() const { return fFolder; }
    const std::vector<FTPItemRecord>& Items() const { return fItems; }
    ControlRef ListControl() const { return fList; }
    int SelectedRow();

    ~FTPBrowserController() override;

private:
    FTPBrowserController(SmartPtr<CFileTransferrer> transferrer, RemoteLocation location);
    OSStatus SetUpDialog(XTNibDialog* dialog) override;
    OSStatus HandleCommand(XTNibDialog* dialog, HICommand* command) override;
    OSStatus ModalDialogEnded(XTNibDialog* dialog, HICommand* command) override;

    // The list's data.
    UInt32 CountRows(DataBrowserTableController*) override { return UInt32(fItems.size()); }
    OSStatus GetItemData(DataBrowserTableController*, int row, DataBrowserItemID, DataBrowserPropertyID property,
                         DataBrowserItemDataRef itemData) override;
    bool CompareRows(DataBrowserTableController*, int rowA, DataBrowserItemID, int rowB, DataBrowserItemID,
                     DataBrowserPropertyID property) override;
    void ItemDoubleClicked(DataBrowserTableController*, int row) override { OpenRow(row); }
    bool IsItemEditable(DataBrowserTableController*, int) override { return false; }

    // One talk with the server on the worker; an alert tells a failure.
    bool Run(const std::string& title, const std::function<OSStatus(CFileTransferClient*)>& operation);
    void Relist();
    void GoTo(const std::string& folder);
    void OpenRow(int row);
    void MakeFolder();
    void RenameRow(int row);
    void DeleteRow(int row);
    void ShowInfo(int row);
    // The name the user types (empty: cancelled or refused).
    std::string AskForName(const std::string& prompt, const std::string& okTitle, const std::string& initial);

    SmartPtr<CFileTransferrer> fTransferrer;
    RemoteLocation fLocation;  // the account; its path is the folder shown
    std::string fFolder;
    std::vector<FTPItemRecord> fItems;
    XTNibDialog* fDialog = nullptr;
    ControlRef fList = nullptr;
    std::unique_ptr<DataBrowserTableController> fTable;
};
