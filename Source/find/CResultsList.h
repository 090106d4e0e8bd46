#pragma once
// CResultsList: the outline inside a results window. It turns result
// entries into rows: with the grouped mode every run of consecutive entries
// for one file goes under a file row (expanded); with the flat mode every
// entry is a row of its own; undecided, a run of two or more entries gets a
// file row and a lone entry stands directly under the root. It counts the
// entries by kind (errors, warnings, and notes for every other kind), dims
// the rows whose kind is filtered out, opens the selected entries (double
// click, Return, Enter) in the editor (OpenResultEntry), removes the selected
// entries (Delete, Clear) and gives the rows' text for copying and export.
//
// Messages to its listeners: kMsgResultsListChanged after adding (parameter
// non-null) or removing entries, kMsgResultsShowEntry with the entry of the
// one selected row (null when not exactly one row is selected).
//
// Life: made by its window, owned by its list view. Nodes retain their
// entries. Main thread only.

#include "controls/CHierList.h"
#include "find/XTResultsList.h"

#include "CoreFoundation/CFString.h"

#include <vector>

struct TextEditAnnouncement;

class CResultsList;

extern const CFStringRef kMsgResultsListChanged;
extern const CFStringRef kMsgResultsShowEntry;

// The entry's range and line moved for an edit of its document: `deleted`
// units removed at `position` (on the 0-based line `changeLine`), `inserted`
// put there, `lineDelta` lines more (fewer). An entry without a range moves
// by lines when the change lies on a line before its own. A range the edit overlaps never gets a negative start or length:
// an entry inside the removed text, or covering exactly it, collapses to
// {position, 0}. True when anything changed.
bool AdjustEntryForEdit(XQResultEntry* entry, SInt32 position, long changeLine, SInt32 deleted, SInt32 inserted,
                        long lineDelta);

enum ResultsNodeKind : int { kResultsRootNode = 0, kResultsEntryNode = 1, kResultsFileNode = 2 };

class CResultsNode : public CHierNode {
public:
    CResultsNode(CResultsList* list, ResultsNodeKind kind, XQResultEntry* entry);

    ResultsNodeKind Kind() const { return fKind; }
    // An entry row's entry; a file row's first entry (its locator names the file).
    XQResultEntry* Entry() const { return fEntry.Get(); }
    bool IsEnabled() const { return fEnabled; }
    void SetEnabled(bool enabled);
    // A file row's entries by kind (kept when entries are removed).
    long errors = 0, warnings = 0, others = 0;

    CHierListItem* NewListItem() override;
    // Lowers the list's counts for what the node stood for.
    void Unlink() override;

private:
    CResultsList* fResults;
    ResultsNodeKind fKind;
    ObjectRef<XQResultEntry*> fEntry;
    bool fEnabled = true;
};

class CResultsList : public CHierList {
public:
    // The row height for the list font: two lines plus 6, or one line plus 4.
    static float RowHeight(bool oneLineRows);

    CResultsList(Rect bounds, BigListGraphicsDelegate* delegate, int flags);
    ~CResultsList() override;

    OSStatus Create(bool acceptsDrops) override;
    CHierNode* CreateRootNode() override;
    virtual CHierListItem* NewListItem(CResultsNode* node);

    // Every row replaced by the entries' rows; the mode comes from the flags.
    void SetEntries(const std::vector<ObjectRef<XQResultEntry*>>& entries, int flags);
    // Rows for the entries after the existing ones.
    void AddEntries(const std::vector<ObjectRef<XQResultEntry*>>& entries);

    int GetFlags() const { return fFlags; }
    OSType GetMode() const { return fMode; }
    bool IsFlat() const { return fMode == 'Flat'; }
    bool HasOneLineRows() const { return fFlags & kResultsOneLineRows; }
    bool ShowsFullPaths() const { return fFlags & kResultsFullPaths; }
    long FileCount() const { return fFileCount; }
    long ErrorCount() const { return fErrorCount; }
    long WarningCount() const { return fWarningCount; }
    long NoteCount() const { return fNoteCount; }

    bool ShowsErrors() const { return fShowErrors; }
    bool ShowsWarnings() const { return fShowWarnings; }
    bool ShowsNotes() const { return fShowNotes; }
    void SetShowErrors(bool show);
    void SetShowWarnings(bool show);
    void SetShowNotes(bool show);

    CResultsNode* GetResultsNode(int row) const;
    // The entries of the selected rows, one per file run (a file row gives
    // its first entry); opened in the editor. With optionKey only file
    // entries are taken, and opened the same way (never run). userCanceledErr
    // when the many-files question is declined.
    OSErr OpenSelection(bool optionKey);
    // kMsgResultsShowEntry with the one selected row's entry (or null).
    void ShowSelectionInEditor();
    void RemoveSelectedEntries();
    // The text of every row (or of the selected rows), each entry once,
    // followed by lineBreak.
    OSErr AppendEntriesText(CFMutableStringRef text, bool selectedOnly, UniChar lineBreak);
    // The locators of the rows' entries, one per run of equal locators.
    std::vector<ObjectRef<CFURLRef>> CopyResultLocators() const;
    // The entries of all rows follow an edit of the document at the URL;
    // the changed rows are redrawn.
    void FollowEdit(CFURLRef document, SInt32 position, long changeLine, SInt32 deleted, SInt32 inserted,
                    long lineDelta);
    // The same for an edit a text view announced on the text-hook
    // broadcaster (each edit once, however many views announce it).
    void FollowAnnouncedEdit(const TextEditAnnouncement& edit);

    // A drag of the selected rows: their text ('utf8' and 'utxt') on the
    // first item, then the distinct files as URLs, the first on the text's
    // item; copy and alias allowed. -4960 when the text cannot be made, -108
    // when it cannot be converted.
    OSErr AddDragFlavors(DragRef drag) override;
    OSErr AddDragURLs(DragRef drag);

    OSStatus TrackTwistClick(FloatPoint point, UInt32 modifiers, double time, bool* doubleClick,
                             int* toggledRow) override;
    bool HandleKeyDown(UInt16 charCode, UInt16 keyCode, UInt32 modifiers, double time) override;
    void ListenToMessage(CFStringRef message, TObject* object, void* param) override;

    // Called by nodes leaving the tree.
    void CountEntry(long kind, int step);
    void CountFile(int step) { fFileCount += step; }

private:
    void ApplyFilters();
    void DeselectDisabledRows();
    std::vector<int> SelectedRows() const;
    std::vector<XQResultEntry*> EntriesToOpen(bool optionKey) const;

    int fFlags;
    OSType fMode;
    UInt64 fLastEditStamp = 0;
    static constexpr DragItemRef kDragTextItem = 1;
    bool fShowErrors = true, fShowWarnings = true, fShowNotes = true;
    long fFileCount = 0, fErrorCount = 0, fWarningCount = 0, fNoteCount = 0;
    bool fTearingDown = false;
};
