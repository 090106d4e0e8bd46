#pragma once
// CTextStorage: the text of one document (or of a find field, a file filter,
// the reference window). It owns the text record and adds what every view of
// the text shares: the language module and its colouring runs, the function
// and include lists, the fold points, markers, and undo and redo.
//
// Every change of the text goes through the record (PEReplaceRange, or the
// storage's own ReplaceRange); the storage hears of it through the record's
// hooks, follows it with its folds, markers and runs, and broadcasts
// "TextStorageContentsChanged" with a TextStorageChange. Before the record's
// buffer moves, grows or is freed it broadcasts
// "TextStorageContentsWillRealloc": readers of the raw buffer on other threads
// stop then.
//
// Offsets are UTF-16 units. Statuses: paramErr bad arguments, memFullErr no
// memory, userCanceledErr changes refused, coreFoundationUnknownErr a string
// could not be made, kTECOutputBufferFullStatus a buffer too small.

#include "CoreFoundation/CFSet.h"
#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"
#include "Dispatch/Dispatch.h"
#include "foundation/CBroadcaster.h"
#include "foundation/CListener.h"
#include "foundation/CRangeList.h"
#include "foundation/CTimer.h"
#include "foundation/ObjectRef.h"
#include "foundation/SmartPtr.h"
#include "foundation/TObject.h"
#include "foundation/VArray.h"
#include "textengine/CFoldList.h"
#include "textengine/CLanguageModule.h"
#include "textengine/PERec.h"

#include <atomic>
#include <memory>
#include <vector>

class CTextDocument;
struct FSRef;
struct OpaqueMenuRef;
struct PEView;
using MenuRef = OpaqueMenuRef*;

// One marker: a named range. Removing one only sets `deleted`, so indexes
// stay valid until PurgeDeletedMarkers.
struct XQMarkerRec {
    SInt32 deleted;  // 0 live, 1 removed
    SInt32 start;
    SInt32 end;
    CFStringRef name;  // retained by the list; may be empty
};
using MarkerRecord = XQMarkerRec;

// One included file named in the text.
struct XQIncludeEntry {
    UInt32 kind;    // 3 quoted, 4 angle brackets
    SInt32 offset;  // of the name in the text
    SInt32 length;
};

// The parameter of "TextStorageContentsChanged".
struct TextStorageChange {
    SInt32 offset;            // where the edit happened
    SInt32 displayLineDelta;  // the hard-line delta unless a pane layer says otherwise
    SInt32 hardLineDelta;
    SInt32 insertedCount;     // units inserted
    SInt32 removedCount;      // units replaced
    CFStringRef undoKind;     // the undo kind of the edit, or null
    PEView* view;             // set for a moment by the text view
    UInt64 stamp;             // grows with every edit of any storage in the process
};

// The parameter of "TextStorageLanguageChanged": the explicit flag and the
// values passed through SetLanguage at its second and third bytes.
struct TextStorageLanguageChange {
    UInt8 reserved;
    UInt8 explicitFlag;
    UInt8 value1;
    UInt8 value2;
    UInt8 value3;
};

// One undo (or redo) step.
struct TextUndoStep {
    ObjectRef<CFStringRef> kind;  // compared by string
    SInt32 rangeStart = 0;       // start of the replaced range
    SInt32 insertedEnd = 0;      // end of the inserted text (valid when extended)
    bool extended = false;       // insertedEnd was set by ExtendUndoRange
    SInt32 savedEnd = 0;         // end of the saved range when prepared
    SInt32 textLengthBefore = 0; // text length when prepared
    UniChar* savedText = nullptr;  // the replaced text (malloc; grown with realloc)
    SInt32 savedLength = 0;
    SInt32 selStart = 0;         // the selection when prepared
    SInt32 selEnd = 0;
    CRangeList* selection = nullptr;   // a multiple selection when prepared (owned)
    CRangeList* oldRanges = nullptr;   // ranges before a multi-range edit (owned)
    CRangeList* newRanges = nullptr;   // ranges after it (owned)
    TObject* object = nullptr;         // retained
    CRangeList* columnRanges = nullptr;  // "Drag Column" (owned)
    SInt32 changeCount = 0;      // the document's 'ptxe' at extension
    bool hasChangeCount = false;

    ~TextUndoStep();
    // The end of the text that replaced the saved range, for a text of textLength units.
    SInt32 GetInsertedEnd(SInt32 textLength) const;
    // Grow the saved text at its front (the range start moves back) or its end.
    OSErr PrependSavedText(const UniChar* chars, SInt32 length);
    OSErr AppendSavedText(const UniChar* chars, SInt32 length);
};

class CTextStorage : public TObject, public CBroadcaster, public CListener, public CTimerTarget {
public:
    // A new storage (null when memory fails; callers report memFullErr).
    static SmartPtr<CTextStorage> Create(CTextDocument* document);
    // The segment-drawing hook every new storage's panes start with: the
    // layer that colours text by its language runs installs it at start-up.
    using SegmentDrawingHook = decltype(PEHookTable::drawTextSegment);
    static void SetDefaultSegmentDrawingHook(SegmentDrawingHook hook);

    PERec* GetRecord() const { return fRecord; }
    CTextDocument* GetDocument() const { return fDocument; }
    CFTypeRef GetDescriptiveName() override;

    // --- Whole text -----------------------------------------------------------
    OSErr SetText(CFStringRef text);
    OSErr SetTextFromString(NSString* text) { return SetText(text); }
    // Takes buffer (allocated with malloc, length units) as the whole text;
    // with a capacity, the block's units past the text are the room typing
    // fills before the buffer grows.
    OSErr AdoptText(UniChar* buffer, SInt32 length) { return AdoptText(buffer, length, length); }
    OSErr AdoptText(UniChar* buffer, SInt32 length, SInt32 capacity);
    // Reads the file with the text-file reader installed (textengine/
    // TextStorageFiles.h: its encoding detected, line breaks made LF) and
    // takes its characters as the text. The reader's status when the file
    // cannot be read, unimpErr without a reader; the text is kept then.
    OSErr LoadFromFSRef(const FSRef* file);

    CFStringRef CopyText(OSStatus* err);
    CFStringRef CopyAllText(OSStatus* err) { return CopyText(err); }
    CFStringRef CopyTextRange(SInt32 start, SInt32 length, OSStatus* err);
    CFStringRef CopyTextRangeCopy(SInt32 start, SInt32 length, OSStatus* err) { return CopyTextRange(start, length, err); }
    CFMutableStringRef CopyTextRangeMutable(SInt32 start, SInt32 length, OSStatus* err);
    NSString* GetTextRangeAutoreleased(SInt32 start, SInt32 length, OSStatus* err);
    // A string over the storage's own buffer (gap moved to the end), valid
    // only while the text is unchanged; coreFoundationUnknownErr when it cannot be made.
    CFStringRef CreateTextStringNoCopy(OSStatus* err);
    OSErr GetChars(UniChar* dst, SInt32 dstLength, SInt32 start, SInt32 end, SInt32* copied);
    // The text of every range, each followed by a line feed (caller frees
    // with free); null with paramErr when a range lies outside the text.
    UniChar* CopyCharsForRanges(const CRangeList* ranges, SInt32* length, OSErr* err);

    void MoveGapTo(SInt32 offset);
    bool MoveGapToEnd();
    void RemoveGap();

    SInt32 GetTextLength() const { return fRecord->textLength; }
    SInt32 GetLineBreakCount() const { return fRecord->lineBreakCount; }
    UniChar GetCharacter(SInt32 offset) const { return PEGetCharacter(fRecord, offset); }
    SInt32 SkipLineFeedAt(SInt32 offset) const;
    SInt32 GetSelectionChangeCount() const { return fSelectionChangeCount.load(); }
    void NoteSelectionChanged() { ++fSelectionChangeCount; }
    SInt32 GetBusyCount() const { return fBusyCount.load(); }
    void RaiseBusyCount() { ++fBusyCount; }
    void LowerBusyCount() { --fBusyCount; }

    // The longest hard line, in columns (a tab reaches the next tab stop):
    // its length in columns, and its start offset and length in units.
    // Measuring it also counts the columns of the lines of at least
    // PEColumnIndex::kLongLineLength units into the record's index of long
    // lines (with this tab width), for the panes.
    SInt32 GetLongestLineColumns();
    void GetLongestLine(SInt32* start, SInt32* length);
    SInt16 GetTabWidth() const { return fTabWidth; }
    // Stores the tab width (characters, at least 1) and restarts the update
    // timer, which measures the longest line again and broadcasts
    // "TextStorageLongestLineChanged" when it changed.
    void SetTabWidth(SInt16 characters);

    // The union tag set the storage holds (retained; null to release it).
    void SetUnionTagSet(CFSetRef tags);
    CFSetRef GetUnionTagSet() const { return fUnionTagSet; }
    bool IsCtagsReloadArmed() const { return fCtagsReloadTimer != nullptr; }
    // Hears "CtagsKnownTagsSetDidChange", and "CTagsUnifiedSetInvalidated" for
    // the union set held here: arms the ctags reload timer.
    void ListenToMessage(CFStringRef message, TObject* object, void* param) override;
    void TimerFired(CTimer* timer, UInt32 message, void* data) override;

    // Fixes an active inline-input session (through the record's hook).
    OSErr ConfirmInlineInput();

    // Replaces [start, end) by chars (no undo step; folds, markers, runs follow).
    OSErr ReplaceRange(SInt32 start, SInt32 end, const UniChar* chars, SInt32 length);
    // Replace through a pane, with its selection hidden: with an undo kind
    // the step is prepared for [start, end) with the pane's selection (false:
    // userCanceledErr); the range is selected and the characters inserted there
    // (PEInsert); with a kind the step then ends at start + length (a failed
    // insertion drops it). The old selection comes back, each end shifted by
    // the change of length unless it was before start. paramErr for a null pane or
    // a range outside the text; otherwise the insertion's status.
    OSErr Replace(const UniChar* chars, SInt32 length, SInt32 start, SInt32 end, CFStringRef undoKind, PEView* view);
    OSErr ReplaceText(CFStringRef text, SInt32 start, SInt32 end, CFStringRef undoKind, PEView* view);
    // A replacement inside the current undo group: when the newest step has
    // undoKind (and no grouping break came since), that step grows to cover
    // the range, so one undo takes back the group; otherwise as ReplaceText.
    OSErr ReplaceChars(CFStringRef text, SInt32 start, SInt32 end, CFStringRef undoKind, PEView* view);

    // --- Words ------------------------------------------------------------------
    SInt32 CountWords(SInt32 start, SInt32 end, dispatch_semaphore_t cancel);
    // The word at (mode 0) or at or around (mode 1) the selection; a
    // non-empty selection gives its word characters. Null with errAENoSuchObject when there is none.
    CFStringRef CopyWordText(SInt32 mode, SInt32 selStart, SInt32 selEnd, SInt32* wordStart, SInt32* wordEnd,
                             OSStatus* err);
    // The word holding offset (apostrophes between word characters included); false when none.
    bool FindWordRange(SInt32 offset, SInt32* start, SInt32* end) const;
    // Whether the words of [start, end) may be spell-checked: false when a
    // colouring run there is ruled out by its language's module (modules with
    // feature 0x1000 decide each run; otherwise plain code runs are ruled out
    // unless the module has feature 0x2000). Text outside runs may be checked.
    // A spell checker's range test (CSpellChecker::mayCheckRange).
    bool MaySpellCheckRange(SInt32 start, SInt32 end) const;

    // --- Language -----------------------------------------------------------------
    OSType GetLanguageCode() const { return fModule->GetLanguageCode(); }
    OSType GetLanguageCodeAtOffset(SInt32 offset) const;
    bool IsLanguageExplicit() const { return fLanguageExplicit; }
    UInt32 GetLanguageFeatures() const { return fModule->GetFeatures(); }
    CLanguageModule* GetLanguageModule() const { return fModule; }
    void SetLanguage(OSType code, bool explicitFlag, UInt8 value1 = 0, UInt8 value2 = 0, UInt8 value3 = 0);
    RunArray** GetRunArraySlot() { return &fRuns; }
    bool GetRunAtOffset(SInt32 offset, OSType* language, CFStringRef* kind, SInt32* start, SInt32* length) const;
    bool MatchesPreferenceKey(CFStringRef changedKey, CFStringRef key) const;
    CFSetRef GetIndexedSymbols() const { return fIndexedSymbols; }

    // --- Fold points, function and include lists ------------------------------------
    CFoldList* GetFoldPoints() { return &fFoldPoints; }
    SInt32 GetFoldPointCount() const { return fFoldPoints.CountAll(); }
    // Rescans functions (and folds) when the lists are stale and the module scans.
    OSErr RescanIfNeeded();
    // Setting the language of a large text whose module finds its folds with
    // its functions leaves that scan to a main-loop timer, so that the text is
    // drawn first: the lists and folds are empty until the timer fires (or
    // RescanIfNeeded is called), and "TextStorageChangedFunctionList" then
    // tells of them. Whether such a scan is still to come.
    bool IsFunctionScanScheduled() const { return fFunctionScanTimer != nullptr; }
    // The text length, in UTF-16 units, from which the scan is left so
    // (adjustable: tests).
    static SInt32& DeferredFunctionScanFrom();
    void InvalidateFunctionList() { fFunctionsStale = true; }
    SInt32 CountFunctions() const { return fFunctions.GetCount(); }
    const VArray<XQLMProcInfo>& GetFunctionList() const { return fFunctions; }
    const VArray<XQIncludeEntry>& GetIncludeList() const { return fIncludes; }
    const XQLMTokenBuffer& GetTokenBuffer() const { return fTokens; }
    OSErr CopyFunctionListInDisplayOrder(VArray<XQLMProcInfo>* out);
    // The entry's name (autoreleased), nil for a separator.
    NSString* CopyFunctionName(const XQLMProcInfo& entry) const;
    // The innermost entry holding offset (call-outs only with showCallouts).
    bool FindFunctionAt(SInt32 offset, bool showCallouts, XQLMProcInfo* entry, SInt32* index) const;
    // +1 name of the entry holding offset, or null.
    CFStringRef CopyFunctionNameAtOffset(SInt32 offset, SInt32* entryIndex);
    // Autoreleased name of the entry holding offset; nil for none or a separator.
    NSString* CopyNameOfFunctionAt(SInt32 offset, SInt32* err);
    // The include entry's name (+1), read with the busy count raised.
    CFStringRef CopyIncludeName(SInt32 index);
    // Appends the include entries (includes) and then the function entries
    // (functions) to the menu, rescanning first when the lists are stale.
    // Sorted by position, or by name when "FunctionMenuSortItemsByName" is
    // on (Shift held reverses the choice; name order has no separators).
    // Prototypes show only with "FunctionMenuShowFunctionPrototypes",
    // comment call-outs only with "FunctionMenuShowCommentCallouts"; an
    // entry named "-" is a separator; a kind above 32 is the item's mark.
    // *currentItem receives the item of the innermost function holding
    // offset (0 for none); the order shown becomes the pop-up order.
    OSErr BuildFunctionMenu(bool includes, bool functions, MenuRef menu, SInt16* currentItem, int offset);
    // The same with the order given: by name, or by position.
    OSErr BuildFunctionMenuInOrder(bool includes, bool functions, MenuRef menu, SInt16* currentItem, int offset,
                                   bool byName);

    // --- Markers ---------------------------------------------------------------------
    OSErr AddMarker(SInt32 start, SInt32 end, CFStringRef name, bool sort);
    bool GetMarker(SInt32 index, SInt32* start, SInt32* end, CFStringRef* name) const;
    OSErr RemoveMarker(SInt32 index);
    void PurgeDeletedMarkers();
    OSErr ClearMarkers();
    SInt32 CountMarkers() const { return fMarkers.GetCount(); }
    const VArray<XQMarkerRec>& GetMarkers() const { return fMarkers; }
    // One marker per non-empty match of the grep pattern (not case-sensitive)
    // over the whole text, named by namePattern expanded on the match, through
    // the search installed with SetTextStorageFindAndMark (errAEEventNotHandled
    // without one); paramErr for a null string. True when markers were made.
    bool FindAndMark(CFStringRef searchPattern, CFStringRef namePattern, bool clearFirst, OSErr* err);

    // --- Undo ------------------------------------------------------------------------
    bool AllowsChanges();
    bool PrepareUndo(CFStringRef kind, SInt32 start, SInt32 end, SInt32 selStart, SInt32 selEnd);
    bool PrepareUndoWithRanges(CFStringRef kind, SInt32 start, SInt32 end, CRangeList* selection);
    bool PrepareUndoForSelection(CFStringRef kind, PEView* view);
    bool PrepareUndoForInsert(CFStringRef kind, const UniChar* chars, SInt32 length, bool column, PEView* view);
    bool PrepareUndoForText(CFStringRef kind, NSString* text, bool column, PEView* view);
    bool PrepareUndoForRanges(CFStringRef kind, CRangeList* oldRanges, TObject* object, CRangeList* newRanges);
    void ExtendUndoRange(SInt32 offset);
    void ExtendUndoRangeToSelectionEnd(PEView* view);
    bool CanExtendUndo(CFStringRef kind, SInt32 selStart, SInt32 selEnd) const;
    OSErr Undo(PEView* view);
    OSErr Redo(PEView* view);
    void DiscardLastUndo();
    void ClearUndo();
    void SetColumnRangesForUndo(CRangeList* ranges);
    // Sets the grouping-break flag (a save of the document does it too).
    void BreakUndoGrouping() { fGroupingBreak = true; }
    bool GetUndoGroupingBreak() const { return fGroupingBreak; }
    // "Undo %@" / "Redo %@" with the step's kind, or "CANT_UNDO" / "CANT_REDO" (+1).
    CFStringRef CopyUndoTitle(const TextUndoStep* step, bool redo) const;
    TextUndoStep* GetNewestUndoStep() const { return fUndoStack.empty() ? nullptr : fUndoStack.back(); }
    TextUndoStep* GetNewestRedoStep() const { return fRedoStack.empty() ? nullptr : fRedoStack.back(); }
    SInt32 CountUndoSteps() const { return static_cast<SInt32>(fUndoStack.size()); }
    SInt32 CountRedoSteps() const { return static_cast<SInt32>(fRedoStack.size()); }

    // The URL whose range holds offset (start <= offset <= end), looked for
    // from the first offset shown in the record's current pane (or the
    // offset's line without panes) over at most 0x40000 units: its range and
    // the scheme to add when opening it (null for none, "http" for a bare
    // host, "mailto" for an e-mail address; not retained). False when none
    // holds it or memory fails.
    bool FindURLAt(SInt32 offset, SInt32* start, SInt32* end, CFStringRef* scheme);

    // --- Preview -----------------------------------------------------------------
    static CFDataRef CopyPreviewData(CTextStorage* storage, OSErr* err);
    // The storage's text (+1); with a filter, what the filter program makes
    // of it: the program runs with no shell, gets the text as UTF-8 on its
    // standard input, and its standard output is read as UTF-8 (bounded in
    // time and size). Null with *err: fnfErr when the filter is missing, errAEEventNotHandled
    // for an AppleScript filter (.scpt, .applescript: nothing runs those
    // here), the run's status otherwise, coreFoundationUnknownErr for output that is not UTF-8.
    static CFStringRef CopyPreviewText(CTextStorage* storage, CFTypeRef ignored, CFURLRef filter, OSErr* err);

protected:
    explicit CTextStorage(CTextDocument* document);
    ~CTextStorage() override;
    void Finalize() override;

private:
    static void WillReallocHook(PERec* record, void* context);
    static void TextChangedHook(PERec* record, SInt32 start, SInt32 removed, SInt32 inserted, SInt32 lineDelta,
                                void* context);
    void TextChanged(SInt32 start, SInt32 removed, SInt32 inserted, SInt32 lineDelta);
    void TextReplaced();
    SInt32 GetURLScanStart(SInt32 offset) const;
    bool MayCheckRunSpelling(OSType language, CFStringRef kind, SInt32 start, SInt32 length) const;
    OSErr InsertAtSelection(const UniChar* chars, SInt32 length, SInt32 start, SInt32 end, PEView* view);
    void MeasureLongestLine();
    void FollowLongestLine(SInt32 start, SInt32 removed, SInt32 inserted);
    // The columns of [start, end), counting its tabs into *tabs when given.
    SInt32 MeasureColumns(SInt32 start, SInt32 end, SInt32* tabs = nullptr) const;
    // The column after [start, end) when it starts at `column`.
    SInt32 MeasureColumnsFrom(SInt32 start, SInt32 end, SInt32 column) const;
    // In the longest line: the units from the last tab before offset (or the
    // line's start) to it, and from offset to the next tab before end (-1: none).
    SInt32 ColumnModuloTabBefore(SInt32 offset) const;
    SInt32 DistanceToTabAfter(SInt32 offset, SInt32 end) const;
    // Follows text inserted into the longest line at start; false (nothing
    // done) when the text holds a line break.
    bool FollowInsertionIntoLongestLine(SInt32 start, SInt32 inserted);
    void ArmTimer(CTimer*& timer, UInt32 message, double interval);
    void AdjustMarkersForEdit(SInt32 start, SInt32 end, SInt32 newLength);
    void PostMarkerListChanged();
    void SortMarkers();
    void ClearFunctionLists();
    void RebuildFoldsForLanguage();
    // Empties the folds and arms the function-scan timer; false when it cannot be made.
    bool ScheduleFunctionScan();
    void ScanFunctionsWhenDue(CTimer* timer);
    void BuildDisplayOrders();
    bool PushStep(TextUndoStep* step, bool clearRedo);
    OSErr SaveRange(TextUndoStep* step, SInt32 start, SInt32 end);
    OSErr PerformUndoStep(std::vector<TextUndoStep*>& from, std::vector<TextUndoStep*>& to, PEView* view,
                          CFStringRef message);
    static void DisposeSteps(std::vector<TextUndoStep*>& steps);

    PERec* fRecord = nullptr;
    CTextDocument* fDocument = nullptr;
    CLanguageModule* fModule = nullptr;
    bool fLanguageExplicit = false;
    RunArray* fRuns = nullptr;
    ObjectRef<CFSetRef> fIndexedSymbols;
    CFStringRef fEditKind = nullptr;  // undo kind of the edit under way

    CFoldList fFoldPoints;
    VArray<XQLMProcInfo> fFunctions;
    VArray<SInt32> fFunctionOrder;
    VArray<XQIncludeEntry> fIncludes;
    VArray<SInt32> fIncludeOrder;
    XQLMTokenBuffer fTokens;
    bool fFunctionsStale = true;

    VArray<XQMarkerRec> fMarkers;

    std::vector<TextUndoStep*> fUndoStack;
    std::vector<TextUndoStep*> fRedoStack;
    bool fGroupingBreak = false;

    SInt16 fTabWidth = 4;
    SInt32 fLongestColumns = 0;
    SInt32 fLongestStart = 0;
    SInt32 fLongestLength = 0;
    SInt32 fLongestTabs = 0;  // tabs in the longest line
    bool fLongestStale = true;
    CTimer* fUpdateTimer = nullptr;
    CTimer* fCtagsReloadTimer = nullptr;
    std::unique_ptr<CTimer> fFunctionScanTimer;
    ObjectRef<CFSetRef> fUnionTagSet;
    dispatch_queue_t fCtagsQueue = nullptr;

    std::atomic<SInt32> fSelectionChangeCount{0};
    std::atomic<SInt32> fBusyCount{0};
};

// StTextCharacters (also CTextStorageChars): the whole text of a storage as
// one contiguous run of UTF-16 units, held for a scope. The storage's own
// buffer when its gap can be moved to the end, else a copy owned here.
class StTextCharacters {
public:
    explicit StTextCharacters(CTextStorage* storage);
    ~StTextCharacters();
    StTextCharacters(const StTextCharacters&) = delete;
    StTextCharacters& operator=(const StTextCharacters&) = delete;

    // The characters (null with memFullErr when a copy could not be made).
    const UniChar* GetCharacters(OSErr* err);
    SInt32 GetLength() const { return fLength; }

private:
    SmartPtr<CTextStorage> fStorage;
    UniChar* fCopy = nullptr;
    SInt32 fLength = 0;
};
using CTextStorageChars = StTextCharacters;

// The notification posted for every marker change; its object is an NSValue
// holding the document's address.
extern const CFStringRef kMarkerListChangedNotification;
