#pragma once
// The multi-file find window ('FnMW'): a search and a replacement field, the
// Case sensitive, Entire word and Grep options, the list of places to search
// (CHierSourceList in a CHierSourceListView), the file filter pop-up, the
// buttons Find All, Replace All, Other…, Options…, Save Set… and Edit
// Filter…, and a summary box that says what will be searched.
//
// Find All and Replace All hand the find manager a multi-file request
// ("SearchString", "ReplaceString", "GrepEnabled", "CaseSensitive",
// "EntireWord", "SearchSources", "EnableFileFiltering", "UniqueID" with the
// flags 0x101 or 0x102), which sends the multi-file 'Q*lt' event; Replace
// All first asks what to do with the changed files (MultiFileOptionSheets.h)
// and runs only after OK. Checked sources that no longer exist on disk stop
// the search with a sheet that names them; nothing is searched then.
//
// CFindMultipleWindow::ShowWithSources makes the one window on first use
// (not shown: the caller opens it); later calls hand their sources to it.
// Closing stores the fields into the find manager and the checked sources
// into the preferences; the next ShowWithSources makes a new window.
//
// Main thread only.

#include "browser/CHierSourceListView.h"
#include "browser/FileFilterMenuHelper.h"
#include "controls/XTStandardSheetDelegate.h"
#include "foundation/CListener.h"
#include "foundation/CTimer.h"
#include "foundation/ObjectRef.h"
#include "textengine/CTextStorage.h"
#include "windows/CView.h"
#include "windows/CWindow.h"

class CFindTextView;
class CHierSourceList;
class CHierSourceNode;
class CTextView;

// The flags of PerformSearch.
enum : UInt32 {
    kFindMultipleFindAll = 0x101,
    kFindMultipleReplaceAll = 0x102,
    kFindMultipleStoreOnly = 0x4,
};

class CFindMultipleView : public CView,
                          public CListener,
                          public CTimerTarget,
                          public XTStandardSheetDelegate,
                          public FileFilterMenuHelper,
                          public SourceListFrameOwner {
public:
    // The controls' numbers (signature 'FnMW').
    enum : int {
        kFindAllButton = 1, kReplaceAllButton, kOptionsButton, kSaveSetButton, kOtherSourceButton, kEditFilterButton,
        kCaseBox = 11, kEntireWordBox, kGrepBox,
        kFindCaption = 31, kReplaceCaption, kMatchingCaption, kSearchInCaption,
        kFilterPopUp = 41,
        kRecentPopUp = 51, kPatternsPopUp,
    };

    explicit CFindMultipleView(CWindow* owner);
    ~CFindMultipleView() override;

    void SetUpContents();
    void Dispose();
    // Find All (0x101), Replace All (0x102) or store the settings only (0x4).
    void PerformSearch(UInt32 flags);
    // All sources unchecked, then the given file URLs checked (null: nothing changes).
    void SetSources(CFArrayRef sources);
    // An open panel: the chosen files and folders become the checked sources.
    void ChooseOtherSources(bool showHidden);
    void UpdateButtonStates();
    void LoadFromFindManager(const AEDesc* changes);
    OSErr StoreStringsInFindManager();
    void InvalidateSummary();
    // The settings dictionary of the request (+1); raises.
    CFDictionaryRef CopySearchSettings();
    void GetMinimumSize(short* width, short* height) const;

    // The filter: its unique ID (null: none) and criteria, chosen in the
    // filter pop-up (FileFilterMenuHelper) or the rule editor; the
    // edit-filter button follows the ID. Kept in the preferences
    // FindDialog_LastUsedFilterUniqueID and FindDialog_LastUsedFilterData.
    CFStringRef GetFilterID() const { return fFilterID.Get(); }
    CFDictionaryRef GetFilterCriteria() const { return fFilterCriteria.Get(); }
    CFStringRef GetCurrentFilterID() override { return fFilterID.Get(); }
    void SetFilter(CFStringRef uniqueID, CFDictionaryRef criteria) override;
    CFDictionaryRef CopyCurrentCriteria() override;
    void MenuItemChosen(MenuRef menu, MenuItemIndex item) override;
    // The rule editor on the current filter, as a sheet.
    void EditFilter();

    CFindTextView* SearchField() const { return fSearchField; }
    CFindTextView* ReplaceField() const { return fReplaceField; }
    CHierSourceList* SourceList() const { return fSourceList; }
    CHierSourceListView* SourceListView() const { return fSourceListView; }
    ControlRef Control(int id) const;
    bool Option(int box) const;
    // The summary box's text as drawn (+1; null without one).
    CFStringRef CopySummaryText();
    CFStringRef CopyFilterLine() const;

    Rect GetSourceListFrame() override;
    void Draw(CGContextRef context) override;
    void Layout() override;
    void ActiveStateChanged(bool active) override;
    OSStatus GetCommandStatus(const HICommandExtended* command, UInt32 modifiers, bool windowIsUserFocus) override;
    bool ObeyCommand(UInt32 command, int* result) override;
    void ListenToMessage(CFStringRef message, TObject* object, void* param) override;
    void TimerFired(CTimer* timer, UInt32 message, void* data) override;
    void SheetFinished(OSType button, UInt32 sheetKind, void* data) override;

private:
    void MakeControls();
    void MakeSourceList();
    void SetOption(int box, bool value);
    void OptionChanged(int box);
    void ApplyGrepLanguage(bool explicitly);
    void StartUpdateTimer();
    // Sets a refresh bit and restarts the refresh timer: a burst of
    // changes refreshes once.
    void ScheduleSourceRefresh(int bit);
    void RefreshScheduledGroups();
    bool ValidateGrepPattern();
    // The checked files and folders that are gone from the disk (their names, +1; null for none).
    CFStringRef CopyMissingSourceNames();
    void RunRequest(UInt32 flags, CFDictionaryRef settings);
    void ReportNoSources();
    void LoadLastUsedFilter();
    void StoreFilterPreferences();
    void ConfirmRemoval(const std::vector<CHierSourceNode*>& nodes, UInt32 sheetKind, void* data);
    void RemoveSourceNode(CHierSourceNode* node);
    void SetFieldText(CFindTextView* field, CFStringRef text);
    Rect SummaryBox() const;
    float LineHeight() const;
    CTextView* UseSelectionTarget() const;
    void ChooseRecentSearch();
    void ChooseSavedPattern();
    OSStatus SaveAsGrepPattern();

    CWindow* fOwner;
    SmartPtr<CTextStorage> fSearchStorage, fReplaceStorage;
    CFindTextView* fSearchField = nullptr;
    CFindTextView* fReplaceField = nullptr;
    CHierSourceListView* fSourceListView = nullptr;
    CHierSourceList* fSourceList = nullptr;  // owned by its view
    ObjectRef<CFStringRef> fFilterID;
    ObjectRef<CFDictionaryRef> fFilterCriteria;
    CTimer* fUpdateTimer = nullptr;
    CTimer* fRefreshTimer = nullptr;
    UInt32 fRefreshBits = 0;
    mutable int fLineHeight = 0;  // 0 until measured
    bool fDisposed = false;
};

class CFindMultipleWindow : public CWindow {
public:
    // The one window (+1 for the caller), made on first use with the sources.
    static CFindMultipleWindow* ShowWithSources(CFArrayRef sources);
    // The window when it exists (not counted).
    static CFindMultipleWindow* Existing();

    explicit CFindMultipleWindow(CFArrayRef sources);
    ~CFindMultipleWindow() override;

    CFindMultipleView* GetFindView() const { return fView; }

    DescType GetClass() override { return 'FnMW'; }
    void FinishCreate() override;
    bool HandlesEscapeKey() override { return true; }
    void SetActive(bool active) override;
    void GetMinimumSize(short* width, short* height) override;
    OSType GetPositionKey() override { return 'FNMW'; }
    bool HasPositionKey(OSType*) override { return false; }
    bool IsNotFloating() override { return false; }
    OSStatus HandleEvent(EventHandlerCallRef call, EventRef event) override;
    SmartPtr<AEValue> MakeTextObjectForDocument(CDocument* document, DescType cls, long index,
                                                AEFlags flags) override;
    long CountElements(DescType cls, AEFlags flags, DescType containerClass) override;
    bool Open(TAEServerEvent* event) override;
    bool Close(int savingOption, TAEServerEvent* event) override;
    void Finalize() override;

private:
    CFindMultipleView* fView = nullptr;  // owned by the view manager
    ObjectRef<CFArrayRef> fInitialSources;
};
