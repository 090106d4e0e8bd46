#pragma once
// FileInfoPanelController: the file info popover. Three pages: "info" (the
// name, editable, renames the item; path, size and dates with buttons to
// touch them; copy path, copy URL, reveal), "permissions" (owner and group
// pop-ups from the account database, the nine permission switches, Save
// enabled while something changed, Revert) and "text" (the counts of the
// document and of the selection). A non-file location has only the name
// (and, with a text view, the text page); without a text view there is no
// text page. The values live in a FileInfoModel (FileInfoModel.h, which
// holds the safety rules of the changes).
//
// Opening: the tab preference's bit 1 selects the text page, else bit 2
// the info page (file locations only), on the next turn of the main loop.
//
// Errors: a failing change shows the system's alert for the error as a sheet
// on the host window; while it is up losing key status does not close the
// panel.
//
// Life: as XQPopoverController; the model's background work is cancelled
// and waited for when the panel is cancelled and when the controller goes.
// The view is not retained (the panel closes when it goes away). Main
// thread only.

#include "editingwindow/FileInfoModel.h"
#include "editingwindow/XQPopoverController.h"

class FileInfoPanelController : public XQPopoverController {
public:
    enum : UInt32 { kSelectTextTab = 1, kSelectInfoTab = 2 };

    FileInfoPanelController() = default;
    const char* className() const override { return "FileInfoPanelController"; }

    void showPanelForFile(CFURLRef url, HIPoint where, CWindow* window);
    void showPanelForFile(CFURLRef url, HIPoint where, CTextView* view, UInt32 tabPreference);

    FileInfoModel* fileInfo() const { return _fileInfo.Get(); }
    bool isReportingError() const { return _isReportingError; }

    // Actions.
    void cancel() override;
    void windowDidResignKey() override;
    void savePermissions();
    void revertPermissions();
    void revealInFinder();
    void touchCreation();
    void touchModification();
    void copyPath();
    void copyLocation();
    void controlTextDidEndEditing(CFStringRef text);
    void reportError(CFErrorRef error);

    // The owner and group pop-ups' ids by item (0 for a separator or header).
    static CFStringRef ownerPopupKey() { return CFSTR("owner"); }
    static CFStringRef groupPopupKey() { return CFSTR("group"); }
    static CFStringRef switchKey(int index);

protected:
    ~FileInfoPanelController() override;

private:
    void show(CFURLRef url, HIPoint where, CWindow* window);
    void windowDidLoad();
    void buildInfoPage();
    void buildPermissionsPage();
    void buildTextPage();
    void populateIdentityPopup(CFStringRef key, bool groups, UInt32 selectedID);
    void identityChosen(CFStringRef key, bool groups, int index);
    void modelChanged(const char* key);
    void showPermissions();
    void showTextStatistics();
    void viewWentAway() override { _textView = nullptr; }

    CTextView* _textView = nullptr;  // not retained
    UInt32 _tabPreferenceFlags = 0;
    ObjectRef<FileInfoModel*> _fileInfo;
    bool _isReportingError = false;
};
