#pragma once
// CFindWindow: the one find window ('FndW') — a search and a replacement
// field, the six find and replace buttons, the option boxes and the recent
// searches pop-up — laid out from the nib "FindWindow". Every command is the
// find manager's (CFindManager::PerformFindRequest) over the text of the
// first document window behind it; the window only keeps its fields and
// boxes in step with the manager, both ways.
//
// CFindView is the view that fills the window and holds the fields (owned by
// the window's view manager) and drives the nib's controls.
//
// Life: GetFindWindow makes the window on first use and keeps it until it is
// closed (the next call makes a new one). Main thread.

#include "foundation/CListener.h"
#include "foundation/CTimer.h"
#include "foundation/ObjectRef.h"
#include "textengine/CTextStorage.h"
#include "textview/CTextView.h"
#include "windows/CView.h"
#include "windows/CWindow.h"

#include <map>

class CFindTextView;
class CFindManager;

// The one window, made on first use (not shown); not counted for the caller.
class CFindWindow;
CFindWindow* GetFindWindow();

// The display text of the keystroke bound to a command (+1), or null when
// none is; the key bindings' owner installs it. The buttons and boxes show
// it as their help tags.
using FindKeystrokeProvider = CFStringRef (*)(UInt32 command);
void SetFindKeystrokeProvider(FindKeystrokeProvider provider);

// The text of a recent search's pop-up item (+1): "Find:" (or "Grep:") and
// the search, then "Replace:" and the replacement when the entry has one;
// each string shortened in the middle to 64 characters, with control
// characters as escapes, so that every item stays one line.
struct SearchHistoryEntry;
CFStringRef CopyHistoryItemTitle(const SearchHistoryEntry& entry);
// One string of a history item (+1): shortened in the middle to 64
// characters, control characters as escapes, the empty string as "(empty)".
CFStringRef CopyHistoryItemText(const std::u16string& units);

// The find flags of PerformFindCommand.
enum : UInt32 {
    kFindViewFindNext = 0x1,
    kFindViewFindPrevious = 0x1000001,
    kFindViewFindAll = 0x10001,
    kFindViewReplace = 0x2,
    kFindViewReplaceAll = 0x10002,
    kFindViewReplaceAndFind = 0x3,
    kFindViewStoreOnly = 0x4,
};

class CFindView : public CView, public CListener, public CTimerTarget {
public:
    explicit CFindView(CWindow* owner);
    ~CFindView() override;

    // Storages, fields, the controls of the nib, listening.
    void SetUpContents();
    void Dispose();

    // The find manager's request for the flags; true when something was found.
    bool PerformFindCommand(UInt32 flags);
    void UpdateButtonStates();
    // The focused text view of the first document window behind the find
    // window, when it qualifies; null otherwise.
    CTextView* FindTargetText(bool noSheet, bool needsSelection, bool needsModifiable, bool noMultipleSelection);
    // Strings and boxes from the manager (a change record, or null: all).
    void LoadFromFindManager(const AEDesc* changes);
    OSErr StoreStringsInFindManager();
    // The seven-key settings dictionary (+1).
    CFDictionaryRef CopySearchSettings();
    // True for a valid pattern (or grep off); else the error sheet is shown.
    bool ValidateGrepPattern();
    void SetFieldText(CFindTextView* field, CFStringRef text);
    // Each button's and box's help tag: its command's keystroke, if any.
    void UpdateHelpTags();
    CFStringRef HelpTag(ControlRef control) const;

    CFindTextView* SearchField() const { return fSearchField; }
    CFindTextView* ReplaceField() const { return fReplaceField; }
    ControlRef Control(int id) const;
    bool Option(UInt32 command) const;

    void Draw(CGContextRef) override {}
    void Layout() override;
    void ActiveStateChanged(bool active) override;
    OSStatus GetCommandStatus(const HICommandExtended* command, UInt32 modifiers, bool windowIsUserFocus) override;
    bool ObeyCommand(UInt32 command, int* result) override;
    void ListenToMessage(CFStringRef message, TObject* object, void* param) override;
    void TimerFired(CTimer* timer, UInt32 message, void* data) override;

private:
    void SetOption(UInt32 command, bool value);
    void ApplyGrepLanguage();
    void OptionChanged(UInt32 command);
    void StartUpdateTimer();
    // Replace all with the fields' settings in the target from its insertion
    // point on (433), or only in its selection (441); userCanceledErr without a target.
    int ReplaceAllWithoutDialog(bool inSelection);
    // Pops up the recent searches; a chosen one goes into the fields.
    void ChooseRecentSearch();
    // Pops up the saved grep patterns: a chosen one goes into the fields with
    // grep on; the menu's save item asks for a name (SaveAsGrepPattern).
    void ChooseSavedPattern();
    // The sheet that asks for the name to save the two fields under.
    OSStatus SaveAsGrepPattern();
    OSErr SetSearchStringsQuietly(CFStringRef search, CFStringRef replacement, OSType mode, bool exportPasteboard);
    void ReportGrepPatternError(OSStatus status, int offset, const char* message);

    CWindow* fOwner;
    SmartPtr<CTextStorage> fSearchStorage, fReplaceStorage;
    CFindTextView* fSearchField = nullptr;
    CFindTextView* fReplaceField = nullptr;
    CTimer* fUpdateTimer = nullptr;
    std::map<ControlRef, ObjectRef<CFStringRef>> fHelpTags;
};

class CFindWindow : public CWindow {
public:
    CFindWindow();
    ~CFindWindow() override;

    CFindView* GetFindView() const { return fView; }

    DescType GetClass() override { return 'FndW'; }
    void FinishCreate() override;
    bool HandlesEscapeKey() override { return true; }
    void SetActive(bool active) override;
    void GetMinimumSize(short* width, short* height) override;
    OSType GetPositionKey() override { return 'FNDW'; }
    bool HasPositionKey(OSType*) override { return false; }
    bool IsNotFloating() override { return false; }
    OSStatus HandleEvent(EventHandlerCallRef call, EventRef event) override;
    void Finalize() override;
    // Its texts for scripts: 'ctxt' 1 the search field's, 2 the replacement
    // field's; any other index errAENoSuchObject.
    SmartPtr<AEValue> MakeTextObjectForDocument(CDocument* document, DescType cls, long index,
                                                AEFlags flags) override;
    long CountElements(DescType cls, AEFlags flags, DescType containerClass) override;
    // Focuses the search field; the first opening loads the fields from the manager.
    bool Open(TAEServerEvent* event) override;
    // A closed find window is forgotten: the next GetFindWindow makes a new one.
    bool Close(int savingOption, TAEServerEvent* event) override;

private:
    CFindView* fView = nullptr;  // owned by the view manager
};
