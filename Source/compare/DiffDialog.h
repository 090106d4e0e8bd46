#pragma once
// The compare dialog: the new and the old item (typed as a path, "~" for the
// home folder, or picked from the recent menu of open text documents), the
// comparison switches, the folder switches and the file filter, then OK
// sends the compare request. The switches and both locations persist in the
// "DifferencesDialog_" preferences; OK is enabled only for two different
// items that exist and are both files (or documents) or both folders.
//
// Life: one dialog per run; ShowCompareDialog makes it, runs it modally and
// lets it go. Main thread.

#include "HIToolbox/Drag.h"
#include "browser/FileFilterMenuHelper.h"
#include "foundation/ObjectRef.h"
#include "windows/CWindow.h"

#include "CoreFoundation/CFURL.h"

#include <functional>
#include <vector>

class CButton;
class CCheckboxButton;

// What OK sends: the two items' descriptors, the 'difO' record and, for
// folders, the file-filter record (null for none).
using CompareRequestSender =
    std::function<void(const AEDesc& newItem, const AEDesc& oldItem, const AEDesc& options, const AEDesc* filter)>;

// The unsaved filter's fixed id.
extern const CFStringRef kDiffDialogCurrentCriteriaID;

class DiffDialog : public CWindow, public FileFilterMenuHelper {
public:
    enum Option : int {
        kCaseSensitive, kIgnoreAllSpace, kIgnoreLeadingSpace, kIgnoreTrailingSpace, kIgnoreSpaceRuns,
        kIgnoreCurlyQuotes, kIgnoreBlankLines, kShowIdentical, kTextFilesOnly, kFlattenHierarchy, kSkipShielded,
        kCommonFilesOnly, kOptionCount
    };
    explicit DiffDialog(CompareRequestSender sender);
    ~DiffDialog() override;

    // The locations (null for none) and what the fields show.
    CFURLRef GetLocation(bool newItem) const { return (newItem ? fNewLocation : fOldLocation).Get(); }
    void SetLocation(bool newItem, CFURLRef url);
    // A typed path becomes the location: absolute or "~/…"; anything else is ignored.
    void TakePathFromField(bool newItem);
    void Swap();
    // An open panel as a sheet on the dialog; the chosen file or folder
    // becomes the item's location.
    void Choose(bool newItem);
    bool IsOKEnabled();
    bool AreFolderOptionsEnabled();
    bool GetOption(Option option) const;
    // The recent menu of one item's button (the caller releases it with ReleaseMenu): "Open Text Documents" with
    // every open document that has a file, or a disabled "(no recent items)".
    MenuRef CopyRecentMenu();
    // Runs the menu at the button as the user does; the chosen item's URL
    // becomes that item's location.
    void PopUpRecentMenu(bool newItem);
    // OK: stores the preferences, builds the request and sends it, ends the run.
    OSStatus Confirm();
    void Cancel();
    bool HasEnded() const { return fEnded; }

    ControlRef GetField(bool newItem) const { return newItem ? fNewField : fOldField; }
    CButton* GetRecentButton(bool newItem) const { return newItem ? fNewRecent : fOldRecent; }
    CButton* GetSwapButton() const { return fSwap; }
    CButton* GetRevealButton(bool newItem) const { return newItem ? fNewReveal : fOldReveal; }
    // Shows the item in the file browser; the alert sound without one.
    void Reveal(bool newItem);
    CButton* GetChooseButton(bool newItem) const { return newItem ? fNewChoose : fOldChoose; }
    CButton* GetOKButton() const { return fOK; }
    CCheckboxButton* GetOptionBox(Option option) const { return fBoxes[option]; }
    ControlRef GetFilterPopup() const { return fFilterPopup; }
    CFStringRef GetCurrentFilterID() override { return fFilterID.Get(); }
    CFDictionaryRef GetCurrentFilter() const { return fFilter.Get(); }

    // --- CWindow, FileFilterMenuHelper.
    void GetMinimumSize(short* width, short* height) override;
    void TimerFired(CTimer* timer, UInt32 message, void* data) override;
    void SetFilter(CFStringRef uniqueID, CFDictionaryRef filter) override;
    WindowRef GetSheetWindow() override { return GetWindowRef(); }

private:
    void UpdateControls();
    void StoreLocations();
    void StoreOptions();
    void BuildOptionsRecord(AEDesc* record, bool comparingFolders) const;
    static void ButtonClicked(CButton* button, UInt32 modifiers, SInt32 value, void* refcon);
    static OSErr ReceiveDrop(WindowRef window, void* refcon, DragRef drag);

    CompareRequestSender fSender;
    ObjectRef<CFURLRef> fNewLocation, fOldLocation;
    ObjectRef<CFStringRef> fFilterID;
    ObjectRef<CFDictionaryRef> fFilter;
    CView* fContent = nullptr;  // owned by the view manager
    ControlRef fNewField = nullptr, fOldField = nullptr, fFilterPopup = nullptr;
    CButton *fNewChoose = nullptr, *fOldChoose = nullptr;
    CButton *fNewRecent = nullptr, *fOldRecent = nullptr, *fSwap = nullptr, *fOK = nullptr, *fCancel = nullptr;
    CButton *fNewReveal = nullptr, *fOldReveal = nullptr;
    CCheckboxButton* fBoxes[kOptionCount] = {};
    UInt8 fValues[kOptionCount] = {};
    std::vector<ObjectRef<CFURLRef>> fRecentURLs;  // the represented URLs of the last recent menu
    CTimer* fTimer = nullptr;
    bool fEnded = false;
    bool fUpdatingField = false;
};

// The dialog run modally; OK sends the request through SendCompareRequest
// (files) or SendCompareRequestWithFilter (folders).
void ShowCompareDialog();
