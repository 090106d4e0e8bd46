#pragma once
// CFindManager: the program's one keeper of the current search — the find
// settings record ('----' search, 'Repl' replacement, 'SMod', 'Wrap', 'Case',
// 'Wrds', 'Rvrs', 'STop', 'ExSl'), the find pasteboard and the search
// history — which windows and views read and change through it and hear
// about through its broadcasts ("FindManagerChangedSearchOption",
// "FindManagerUpdatedSearchState"; the parameter points at a record of the
// changed keys, valid during the broadcast).
//
// Life: the application makes one at start-up; it is the shared manager from
// its construction to its destruction. Main thread only. Errors are logged
// and swallowed unless an operation answers a status.

#include "find/FindPasteboard.h"
#include "HIToolbox/Menus.h"
#include "find/SearchHistory.h"
#include "foundation/CBroadcaster.h"
#include "scripting/CAERecord.h"

#include "CoreFoundation/CFDictionary.h"

#include <string>

class CTextView;

extern const CFStringRef kFindManagerChangedSearchOption;
extern const CFStringRef kFindManagerUpdatedSearchState;

// Find request flags: the low byte what to do, the upper bytes 0 or 1.
enum : UInt32 {
    kFindRequestFind = 1u << 0,
    kFindRequestReplace = 1u << 1,
    kFindRequestWrapOnlyWhenGiven = 1u << 2,
    kFindRequestExtract = 1u << 3,
    kFindRequestMultiFile = 1u << 8,
    kFindRequestAllMatches = 1u << 16,
    kFindRequestBackwards = 1u << 24,
};

enum FindCommand : int {
    kFindCommandNone = 0,
    kFindCommandFind = 1,
    kFindCommandReplace = 2,
    kFindCommandReplaceAndFind = 3,
    kFindCommandFindAll = 4,
    kFindCommandReplaceAll = 5,
    kFindCommandExtract = 6,
    kFindCommandMultiFileFind = 7,
    kFindCommandMultiFileReplace = 8,
    kFindCommandMultiFileExtract = 9,
};

class CWindow;
class CAEObjectSpecifier;
class VBuffer;

// The unsaved filter's identifier in a find request's "UniqueID".
extern const CFStringRef kUnsavedFileFilterID;  // "8B982191-46A9-472E-9AEC-25761B77A89C"

// The filter record ('FltM', 'FltT') of a request's "UniqueID": the unsaved
// filter dictionary for kUnsavedFileFilterID, else the saved filter of that
// identifier. The application installs it; without one filtering fails
// with fnfErr.
using FileFilterRecordLookup = OSStatus (*)(CFStringRef uniqueID, CFDictionaryRef unsavedFilter, AERecord* out);
void SetFileFilterRecordLookup(FileFilterRecordLookup lookup);

// The specifier of the view's whole text ("text 1 of window N"), or of its
// selection only; raises errAENoSuchObject when the text cannot be named.
void MakeFindTargetSpecifier(CTextView* view, bool selectionOnly, CAEObjectSpecifier& out);

// Receives the notification of a finished replace-all (title, message).
using ReplaceAllNotifier = void (*)(CFStringRef title, CFStringRef message);
void SetReplaceAllNotifier(ReplaceAllNotifier notifier);

// The key's string with control characters escaped, shortened in the middle
// to maxLength characters and an ellipsis (+1); null with *err when absent.
CFStringRef CopyRecordStringForDisplay(const AEDesc& record, AEKeyword key, int maxLength, OSErr* err);

// The command a request's flags ask for (extract over find over replace).
FindCommand FindCommandForRequestFlags(UInt32 flags);

class CFindManager : public CBroadcaster {
public:
    // The options from the preferences, the history loaded, the pasteboard
    // imported (forced); then 'SMod' from the preference Search_mode.
    // pasteboard: where the find pasteboard lives (the shared one by default).
    explicit CFindManager(FindPasteboard pasteboard = FindPasteboard());
    ~CFindManager() override;

    // The shared manager (null when there is none).
    static CFindManager* Shared();

    bool GetBooleanOption(OSType key) const;
    // The previous value; a change is stored, exported and broadcast.
    bool SetBooleanOption(OSType key, bool value);
    OSType GetSearchMode() const;
    OSType SetSearchMode(OSType mode);
    // Stores the given strings (null: kept) and mode ('****': kept); paramErr
    // for another mode (after the strings are stored, then no broadcast).
    OSErr SetSearchStrings(CFStringRef search, CFStringRef replacement, OSType mode, bool exportPasteboard);
    // Copies (+1) of the search (coreFoundationUnknownErr when absent), the
    // replacement (empty when absent) and the mode.
    OSErr CopySearchStrings(CFStringRef* search, CFStringRef* replacement, OSType* mode) const;
    // The search options of the settings.
    SearchParameters CurrentParameters() const;

    // The history with the current options ('****': the current mode).
    OSErr AddToSearchHistory(CFStringRef search, CFStringRef replacement, OSType mode);
    const SearchHistory& History() const { return history_; }
    // The recent-searches pop-up (SearchHistoryMenu.cpp): the handler fills
    // the menu as it opens, one custom-drawn item per entry, newest first
    // (search over replacement, with their labels), or "No History".
    static OSStatus InstallHistoryMenuHandler(MenuRef menu);
    // The chosen item's search and replacement (+1; the replacement empty
    // when the entry has none) and mode ('Grep' or 'Ltrl'); with a record,
    // the entry's 'Wrap', 'Case' and 'Wrds' in it. -4960 without the
    // search, menuItemPropertyNotFoundErr for an item of no entry.
    OSStatus GetHistoryMenuItem(MenuRef menu, MenuItemIndex item, CFStringRef* search, CFStringRef* replacement,
                                OSType* mode, AERecord* record) const;

    // --- Commands: each sends the program the event a script would send
    // ('Q*lt'/'Find', 'Repl', 'GSub'), so that every find is scriptable; a
    // replace of the selection changes the text directly, as one undoable step. The target is the text view the command acts on (null: the
    // alert sound); errors raise.

    // A find in the view's text (its selection only when asked) with the
    // settings; found and clearStartAtTop: 'STop' becomes false.
    bool SendFindEvent(CTextView* target, bool selectionOnly, bool clearStartAtTop);
    // A replace-all with the settings, 'STop' as given (the settings keep
    // theirs); true once answered, with the number of replacements.
    bool SendReplaceAllEvent(CTextView* target, bool selectionOnly, bool startAtTop, long* count);
    // Replace all as SendReplaceAllEvent, timed and reported; nothing
    // replaced signals it on the window and answers false.
    bool ReplaceAllInView(CTextView* target, bool selectionOnly, bool startAtTop);
    // Every match in the view's text (its selection only when asked) listed in
    // a new results window; false (and the window signalled) when there is none.
    // With an extract buffer, the matches' text (each followed by a line
    // feed) goes into it and no window opens.
    bool FindAllInView(CTextView* target, bool selectionOnly, VBuffer* extract = nullptr);
    // Find (1), replace (2), replace and find (3), find all (4), replace all (5); other
    // commands answer false. Nothing found signals it on the window.
    virtual bool DoFindCommand(CTextView* target, int command, bool selectionOnly);
    // Stores the find window's request ("SearchString", "ReplaceString",
    // "GrepEnabled", "CaseSensitive", "EntireWord", "WrapAround",
    // "SelectedTextOnly") and runs the command its flags name; paramErr for
    // flags without a low byte, no "SearchString", or a replace without
    // "ReplaceString". *handled is the command's answer.
    //
    // A multi-file request (flag bit 8) also fills the multi-file settings:
    // 'MFS?', 'FnIn' from "SearchSources" (an array of source dictionaries,
    // paramErr otherwise), 'Excl', 'Recu', '(..)', 'TxtO', 'Invi', 'Cmp?'
    // from the preferences, and with "EnableFileFiltering" 'Filt' from the
    // filter "UniqueID" names (paramErr without it, or without the unsaved
    // filter it names), kept only when it has terms.
    OSErr PerformFindRequest(UInt32 flags, CFDictionaryRef request, CTextView* target, CFDictionaryRef unsavedFilter,
                             bool* handled);
    OSErr PerformFindRequest(UInt32 flags, CFDictionaryRef request, CTextView* target, bool* handled) {
        return PerformFindRequest(flags, request, target, nullptr, handled);
    }
    // The report of a finished replace-all: an alert sheet on the window when
    // the preference ReportReplaceAllResults is on, and always the
    // notification "Replace All Completed" (the report hook's, logged without one).
    void ReportReplaceAllResults(CWindow* window, long count, std::uint64_t elapsedMicroseconds);
    // The message of that report.
    CFStringRef CopyReplaceAllReport(long count, std::uint64_t elapsedMicroseconds) const;

    // On activation: takes the pasteboard when it changed.
    void ImportFindPasteboard(bool force);
    const AEDesc& Settings() const { return *settings_.Ptr(); }
    // 'MFS?', 'FnIn', 'Excl', 'Recu', '(..)', 'TxtO', 'Invi', 'Cmp?', 'Filt'.
    const AEDesc& MultiFileSettings() const { return *multiFileSettings_.Ptr(); }

protected:
    // The next find goes on from the current position.
    void ClearStartAtTop() { settings_.DeleteParam('STop', kAEFlagQuiet); }
    // The multi-file switch on or off (as the last request left it).
    void SetMultiFile(bool on) { multiFileSettings_.PutBoolean('MFS?', on, 0); }

private:
    void StoreMultiFileRequest(CFDictionaryRef request, CFDictionaryRef unsavedFilter);
    bool ReplaceSelection(CTextView* target);
    void Broadcast(CFStringRef message, const CAERecord& changes);

    CAETempRecord settings_;
    CAETempRecord multiFileSettings_;
    FindPasteboard pasteboard_;
    SearchHistory history_;
};
