#pragma once
// CTextView: the editing view of a text window. It shows one CTextStorage in
// one or two panes (PEView, stacked vertically; the second exists only while
// the view is split), draws a line-number bar and a gutter left of them, and
// turns keys into edits, selection changes and scrolling.
//
// Life: construct over a window and a storage (the storage is retained for
// the view's life; the document is not), then call InitPEView once before
// the view is shown or asked anything about its panes. The window's view
// manager owns the view and deletes it with the window. The panes are
// disposed by the destructor.
//
// Failure: GetActivePEView and GetPEViewPtr raise 13101-13104 (below) when
// no pane answers, in every build, so that no caller dereferences a null
// pane; callers at the event boundaries catch and turn them into statuses.
// Editing operations return OS statuses: userCanceledErr when the storage
// refuses the undo step (nothing changed then), memFullErr when memory
// fails, errAENotModifiable for an insertion a read-only view may not make.
//
// Offsets are UTF-16 offsets into the storage's text, clamped to the text
// by the engine; line numbers are 0-based display lines. Modifiers are the
// Carbon bits (cmdKey, shiftKey, optionKey, controlKey).

#include "CoreFoundation/CFDictionary.h"
#include "foundation/ObjectRef.h"
#include "foundation/Rect.h"
#include "foundation/SmartPtr.h"
#include "foundation/CBroadcaster.h"
#include "foundation/CListener.h"
#include "foundation/CTimer.h"
#include "textengine/CTextStorage.h"
#include "textengine/PEViewGroup.h"
#include "controls/CDragManager.h"
#include "windows/CView.h"
#include "windows/FrontTextView.h"
#include "windows/ScrollWheelAdapter.h"
#include "textview/CPrinter.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class ChildStopHandle;
class CAERecord;
struct TextPrintJob;
class CAEText;
class CLiveMatchSearcher;
class CSpellChecker;
class CustomHiliteRange;
class TAEServerEvent;
class MTextViewStatusBarItems;
struct StatusBarPopupChoice;
class CClipboardManager;
class CPEDropItem;
class CTextDocument;
class CWindow;
class NSColor;
class NSCursor;
class NSFont;
class NSNotification;
class NSObject;

// The decimal digits of value ("0" for 0), no grouping or sign, followed by
// "\u2026" with withEllipsis: the line-number bar's labels (+1).
CFStringRef CopyStringFromInteger(UInt32 value, bool withEllipsis);

// The messages of the view's timers.
enum : UInt32 {
    kTextViewBriefTimerMessage = 'BRIF',
    kTextViewURLCheckMessage = 'URLc',
};

// Opens the URL the text names (a URL wrapped over lines, with indentation,
// opens as one; percent-escaped as UTF-8 when it cannot be taken as it
// stands) with the application that handles it, in the background when
// asked. -50 for null, 0 (nothing) for an empty string, -4960 when no URL
// can be made, else the opening's status.
OSStatus OpenURLString(CFStringRef text, bool inBackground);

// The statuses of the pane accessors.
enum : OSStatus {
    kTextViewNoActivePaneErr = 13101,     // GetActivePEView before InitPEView or after the panes went
    kTextViewActivePaneMissingErr = 13102,  // the active slot is empty
    kTextViewPaneIndexErr = 13103,        // GetPEViewPtr with an index other than 0 or 1
    kTextViewPaneMissingErr = 13104,      // GetPEViewPtr of an empty slot
    kTextViewSoftWrapMultipleSelectionErr = 13202,  // soft wrap asked for with several selected ranges
};

// The codes of the display-properties record.
enum : OSType {
    kDisplayFontData = 'NSTF',
    kDisplayFontSize = 'ptps',
    kDisplayFontName = 'ptxf',
    kDisplayTabWidth = 'TabW',
    kDisplayCurlyQuotes = 0xD2D3D4D5,  // the Mac Roman curly quotes
    kDisplayAutoExpandTabs = 'AuEx',
    kDisplayShowSpaces = 'ShSp',
    kDisplayShowInvisibles = 'ShIn',
    kDisplayLineNumbers = 'Lin#',
    kDisplayGutter = 'Gttr',
    kDisplaySoftWrap = 'SfWr',
    kDisplayWrapMode = 'WrMd',
    kDisplayWrapColumn = 'ChWd',
    kDisplaySplitPosition = 'SplP',
    kDisplayTabStops = 'TabS',
    kDisplayPageGuide = 'PhBr',
    kDisplayMagnification = 'TMAG',
    kDisplayAutoIndent = 'AuIn',
    kDisplayBalance = 'Bal ',
    kDisplaySpelling = 'Spel',
    kWrapAtWindow = 'WrWn',
    kWrapAtCharacters = 'WrCh',
    kWrapAtPageGuide = 'WrPh',
};

// Flags of SelectionFitsLines.
enum : UInt32 {
    kFitsVisibleStart = 0x1,
    kFitsOneHardLine = 0x2,
    kFitsSeveralHardLines = 0x4,
    kFitsNoWhiteSpace = 0x8,
    kFitsSomeNonWhiteSpace = 0x10,
    kFitsNoPunctuation = 0x20,
    kFitsSomeNonPunctuation = 0x40,
    kFitsNameLike = 0x100,
    kFitsLineBreakCounts = 0x1000000,
};

// Modes of ScrollToOffset: where the offset's line comes to stand.
enum class ScrollPlacement : int {
    kVisible = 0,       // only made visible
    kQuarter = 1,       // a quarter down the pane
    kMiddle = 2,        // in the middle
    kThreeQuarters = 3, // three quarters down
};

// HomeAndEndKeys values.
enum : SInt16 {
    kHomeEndScrollDocument = 0,  // any other value
    kHomeEndLineStartAndEnd = 2,
    kHomeEndBrief = 3,
};

class CTextView : public CView,
                  public MFrontTextView,
                  public CBroadcaster,
                  public CListener,
                  public ScrollWheelAdapter,
                  public CTimerTarget,
                  public PEGraphicsDelegate,
                  public CDragger,
                  public CPrinter {
public:
    static constexpr SInt16 kNoViewIndex = -1;
    static constexpr SInt16 kMaxPanes = 2;

    // The soft-wrap settings asked for or applied.
    struct WrapInfo {
        bool softWrap = false;
        OSType style = 'WrPh';  // 'WrPh' page guide, 'WrWn' window width, 'WrCh' characters
        SInt16 widthInCharacters = 0;
        SInt16 widthInPoints = 0;
        bool operator==(const WrapInfo&) const = default;
    };

    CTextView(CWindow* window, CTextStorage* storage, CTextDocument* document, bool modifiable, bool splittable);
    ~CTextView() override;
    CTextView(const CTextView&) = delete;
    CTextView& operator=(const CTextView&) = delete;

    // --- Object (CTextView.cpp) ------------------------------------------------
    void InitPEView();
    PEView* GetActivePEView();
    CTextStorage* GetTextStorage() const { return fTextStorage.Get(); }
    CTextDocument* GetDocument() const { return fDocument; }
    bool IsModifiable() const { return fModifiable; }
    // Switching it off forgets the undo and redo history (CTextViewState.cpp).
    void SetModifiable(bool modifiable);

    // --- Panes and metrics (CTextViewPanes.cpp) -----------------------------------
    void SetActivePane(SInt16 index);
    PEView* GetPEViewPtr(SInt16 index);
    // Pane 0, then pane 1, skipping empty slots, until the block sets stop;
    // true when it did.
    bool ForEachPane(const std::function<void(SInt16 index, PEView* pane, bool* stop)>& block);
    SInt16 CountPanes() const;
    void InvalidatePanesShowingRanges(const CRangeList* ranges);
    SInt16 GetLineHeight();
    SInt16 GetSpaceWidth();
    NSFont* GetFont();
    float GetMagnification();
    bool IsFixedPitchFont();
    OSStatus SetFontAndTabWidth(NSFont* font, SInt16 tabWidth, float magnification);
    void SetTabWidth(SInt16 characters);
    int GetWidthOfCharacters(SInt32 count);
    bool ComputeLineNumberBarRect(SInt16 paneIndex);
    bool ComputeGutterRect(SInt16 paneIndex);
    SInt16 GetLineNumberBarWidth();
    // The rectangles as last computed.
    const Rect& GetLineNumberBarRect() const { return fLineNumberBarRect; }
    const Rect& GetGutterRect() const { return fGutterRect; }
    SInt16 GetGutterWidth();
    // The label of a display line in the line-number bar (+1): its number, or
    // with hard numbering in soft-wrapped text "\u2026" on continuation lines.
    CFStringRef CopyLineNumberLabel(SInt16 paneIndex, SInt32 displayLine);
    // Where pane `index` draws its text: the view's frame less the line-number
    // bar and gutter on the left and the scroll-bar column on the right.
    Rect GetTextAreaRect(SInt16 paneIndex);
    void Draw(CGContextRef context) override;
    // Nothing: the view paints all of its area itself, so the view manager
    // neither erases for it nor, when it has the focus, reaches into the
    // views beside it with the focus ring's margin.
    Rect GetClipRect(const Rect&) override { return Rect(); }
    void Layout() override;
    void SetFrame(const Rect& frame) override;

    // --- Selection, lines, scrolling (CTextViewSelection.cpp) -------------------
    void GetSelection(SInt32* start, SInt32* end, SInt32* topOffset = nullptr, bool* caretFlag = nullptr);
    void SetSelection(SInt32 start, SInt32 end, SInt32 topOffset, bool scroll, bool caretFlag);
    bool HasMultipleSelection() override;
    bool HasNonEmptySelection() override;
    void* PerformWithSelectionHidden(bool invalidate, const std::function<void*()>& block);
    void ExtendUndoRangeToSelection();
    bool CanModifyText() const;
    bool SelectionFitsLines(UInt32 flags);
    void DeleteSelection();
    SInt32 GetLineStart(SInt32 offset);
    SInt32 GetLineEnd(SInt32 offset);
    SInt32 GetLineIndex(SInt32 offset);
    SInt32 GetLineCount();
    SInt32 GetLineOffset(SInt32 line);
    SInt16 GetTabWidth();
    // Whether the view types tabs as spaces.
    bool ExpandsTabs() const { return fAutoExpandTabs; }
    SInt32 GetTopLine();
    SInt16 GetVisibleLineCount(SInt16 paneIndex);
    SInt16 GetActivePaneIndex() const { return fActivePEView; }
    bool IsOffsetVisible(SInt32 offset);
    bool ScrollToOffset(SInt32 offset, ScrollPlacement mode, bool caretFlag);
    void ScrollSelectionIntoView(bool toEnd, bool place);
    void ScrollToLine(SInt32 line, SInt16 paneIndex);
    void AdjustScrollBars(bool force);
    // Steps pane `paneIndex` as its scroll bar's part would (20 up, 21 down,
    // 22 page up, 23 page down); the view's scroll bars act through it.
    void ScrollBarAction(SInt16 paneIndex, ControlPartCode part);
    // The horizontal counterpart: steps the shared horizontal offset.
    void HorizontalScrollBarAction(ControlPartCode part);
    // The live action of the view's scroll bars: the view is found through
    // the bar's control property ('!Qlt', 'TVwI'); nothing for another bar.
    static void ScrollBarActionProc(ControlRef bar, ControlPartCode part);
    ControlRef GetPaneScrollBar(SInt16 paneIndex) const;
    ControlRef GetHorizontalScrollBar() const { return fHorizontalScrollBar; }
    void ShowSelection();
    void PageUpOrDown(UInt32 modifiers, bool up);
    void MoveByPage(int direction, UInt32 modifiers);
    void SyncPanesToStoredTopLines();
    SInt32 GetExtraLinesPastEnd(SInt16 paneIndex) const;
    // The display lines a pane may scroll past the end of its text, by the
    // preference ExtraSpaceInTextViews: half a page plus one ('EShp'), all
    // but the last line or two ('ESfp'), else none.
    SInt32 ExtraLinesPastEnd(SInt16 paneIndex);
    static void ReadExtraSpaceMode();
    // The horizontal scroll offset of the panes (the horizontal bar's value - 5).
    float GetHorizontalOffset() const { return fHorizontalOffset; }

    // --- Keys (CTextViewKeys.cpp) ------------------------------------------------
    OSStatus HandleTextInputEvent(EventHandlerCallRef call, EventRef event) override;
    OSStatus HandleTypedCharacters(const UniChar* chars, UInt32 count, EventRef keyEvent, UInt32 keyCode,
                                   UInt32 modifiers);
    bool FilterKey(UniChar charCode, UInt32 modifiers, bool* outMovesFocus) override;
    bool CanTakeFocus() override { return true; }
    // The per-character entry: a character code with its modifiers.
    bool HandleKeyDown(UInt16 charCode, UInt32 modifiers, OSStatus* status);
    bool HandleKeyDown(UniChar character, UInt32 keyCode, UInt32 modifiers, double when) override;
    bool BriefHomeEnd(bool home, UInt32 modifiers);
    // --- Timers and URL opening (CTextViewTimers.cpp) -----------------------------
    // The caret blinks, the deferred scroll-bar update, the URL check and the
    // end of a BRIEF sequence.
    void TimerFired(CTimer* timer, UInt32 message, void* data) override;
    // Selects the URL around the selection start and opens it; nothing (no
    // sound) when none is there, the alert sound when opening fails.
    void OpenURLAtSelection(bool inBackground);
    bool IsURLCheckPending() const { return fURLCheckTimer != nullptr; }

    // --- Editing keys and operations (CTextViewEditing.cpp) -----------------------
    OSErr DeleteBackward(UInt32 modifiers, bool* changed);
    OSErr DeleteForward(UInt32 modifiers, bool* changed);
    void InsertLineBreak(bool invertAutoIndent);
    bool TabIndentSelection(UInt32 modifiers);
    SInt32 GetSpacesToNextTabStop();
    bool CanExtendTypingUndo();
    void TypeChar(UniChar character);
    bool InsertIntoEachRange(const UniChar* chars, SInt32 count);
    // Types one chosen character as the per-character key entry does.
    OSStatus TypeCharacter(UniChar character, UInt32 modifiers);
    OSStatus ReplaceRange(CFStringRef text, SInt32 start, SInt32 end, CFStringRef undoKind, bool select);
    OSStatus ReplaceRangeWithChars(const UniChar* chars, SInt32 length, SInt32 start, SInt32 end,
                                   CFStringRef undoKind, bool select);
    OSStatus InsertChars(const UniChar* chars, SInt32 length, CFStringRef undoKind, bool select);
    OSStatus InsertText(CFStringRef text, CFStringRef undoKind, bool select);
    OSStatus InsertTextAsColumn(CFStringRef text, CFStringRef undoKind, bool select);
    OSStatus PasteText(CFStringRef text, bool select);
    OSErr Undo();
    OSErr Redo();
    bool PrepareUndo(CFStringRef kind, SInt32 start, SInt32 end, SInt32 selStart, SInt32 selEnd);
    bool PrepareUndoForSelection(CFStringRef kind);
    bool PrepareUndoForInsert(CFStringRef kind, const UniChar* chars, SInt32 length, bool column);
    void ExtendUndoRange(SInt32 offset);
    UniChar GetTypedQuoteCharacter(UInt32 modifiers, UniChar typed, bool* changed);
    void FlashMatchingOpener(UniChar typed, bool quoteReplaced);
    // The fading notice that no opening delimiter matches the closer.
    void ReportMissingOpener(UniChar closer);
    // The opening delimiter that balances the closing one at closer, or -1:
    // a backward search that counts nested pairs of the same kind.
    SInt32 FindMatchingOpener(SInt32 closer);
    // Cuts the selection to the clipboard manager's current clipboard
    // (appended to it when asked) as one "Cut" step.
    OSStatus Cut(bool append, CClipboardManager* clipboards);
    // The same for the ranges of a multiple selection (Cut takes this way
    // for one): their texts, joined, go to the clipboard and each range is
    // deleted, as one "Cut" step; folds over them are opened first.
    // Failures come back as the status.
    OSStatus CutSelectedRanges(bool append, const CRangeList* ranges, CClipboardManager* clipboards);
    void OpenLine();
    // Selects from a caret to the end of its hard line (with the line break
    // when the caret is at the line's end or for wholeLine) and cuts it;
    // kills at one place append to the clipboard. False when nothing was selected.
    bool KillLine(bool wholeLine);
    // How a command is performed as the application's menus perform it
    // (true when it was, with its status); the application installs it.
    // Without it the view cuts through the registered clipboard manager.
    using CommandPerformer = bool (*)(UInt32 command, OSStatus* status, CWindow* target);
    static void SetCommandPerformer(CommandPerformer performer);
    // Opens the text options sheet for the view (command 213); installed
    // by the application, without it the command does nothing.
    using TextOptionsSheetPresenter = void (*)(CTextView* view);
    static void SetTextOptionsSheetPresenter(TextOptionsSheetPresenter presenter);
    // Carries out a text command that runs as an event to the application
    // (Shift 307-310, Rewrap 312, line breaks 313 and 326, quote levels
    // 323-325, Exchange 303 and 304, Select Paragraph 215): answers its
    // status, or -1 for a command it does not carry out. Installed by the
    // application; without it these commands do nothing.
    using TextCommandSender = int (*)(CTextView* view, UInt32 command);
    static void SetTextCommandSender(TextCommandSender sender);
    bool PageMovesCaret(bool up);
    SInt32 PreviousVisibleOffset(SInt32 offset);
    SInt32 NextVisibleOffset(SInt32 offset);
    SInt32 SkipWhitespaceBackward(SInt32 offset);
    SInt32 GetHardLineEnd(SInt32 offset);
    void MoveToHardLineStart();
    void MoveToHardLineEnd();

    // --- Selection as data (CTextViewSelectionData.cpp) ----------------------------
    // The number of ranges of a multiple selection; else 1 for a non-empty
    // and 0 for an empty single selection.
    int CountSelectedRanges();
    // The range at index: of a multiple selection (false with the selection's
    // start and end outside it), or for index 0 the single selection (any
    // other index: false, outputs untouched). Null outputs are allowed.
    bool GetSelectionRangeAt(int index, SInt32* start, SInt32* end);
    // A new copy of the ranges (the caller deletes it); null with *err.
    CRangeList* CopySelectionRanges(OSErr* err);
    // The ranges the text would take after a column or multiple insertion
    // into the selection (*out: a new list the caller deletes).
    OSErr MakeInsertionRanges(const UniChar* chars, SInt32 length, CRangeList** out, bool column);
    // Selects the ranges; folds hiding them are opened (and the view redrawn).
    OSErr SetSelectionRanges(const CRangeList* ranges);
    // Selects [start, start + length) without the jump stack recording it.
    void SelectRangeUntracked(SInt32 start, SInt32 length);
    // Selects the whole display lines of the selection when it passes
    // SelectionFitsLines(flags), else the whole text; the outputs get the range.
    void SelectWholeLines(SInt32* start, SInt32* end, UInt32 flags, bool keepTrailingBreak);
    // The text from the selection start to its end (+1), null with *err.
    CFStringRef CopySelectedText(OSErr* err);
    CFStringRef CopySelectionString();
    CFMutableStringRef CopySelectedTextMutable(OSErr* err);
    // The selected characters (free with free): a single range as it is,
    // several each followed by a line feed; a multiple selection without
    // evenWhenMultiple gives an empty buffer.
    UniChar* CopySelectedCharacters(bool evenWhenMultiple, SInt32* length, OSErr* err);
    CFStringRef CopySelectedCharactersAsString(bool evenWhenMultiple, OSErr* err);
    // Whether a clipboard other than the current one holds text (false when
    // the view may not change its text).
    bool HasOtherClipboardText();
    SInt32 GetHardLineIndex(SInt32 offset);
    SInt32 GetHardLineCount();
    SInt32 GetHardLineOffset(SInt32 hardLine);
    SInt32 GetHardLineStart(SInt32 offset);
    // The 0-based visual column of offset, tabs at the pane's tab width,
    // counted from its hard (or display) line's start.
    SInt32 GetColumn(SInt32 offset, bool fromHardLineStart);
    SInt32 GetDisplayLineIndex(SInt32 offset, bool leadingEdge);
    bool IsJumping() const { return fJumping; }
    // The selection as a scripting text object ('ctxt'); a caret is an
    // insertion point, several ranges one text over them.
    SmartPtr<AEValue> CopySelectionObject() override;
    // The same, but a caret stands for the whole text.
    SmartPtr<AEValue> CopySelectionOrAllObject();
    // A script sets the selection's text: errAENotModifiable (raised) for a
    // view that may not change its text.
    bool SetSelectionData(const AEDesc& data) override;

    // --- Double-click balancing (CTextViewBalancing.cpp) -----------------------------
    // The engine's word-selection hook: true selects [*outStart, *outEnd)
    // instead of the word (a double-click on a bracket, quote or tag).
    static bool BalanceForDoubleClickHook(int kind, SInt32 start, SInt32 end, SInt32* outStart, SInt32* outEnd,
                                          PEView* pane, PERec* record);
    // The class-wide setting (read once from DoubleClickToBalance otherwise).
    static void SetBalancesOnDoubleClick(bool balances);
    bool BalanceForDoubleClick(SInt32 click, SInt32* outStart, SInt32* outEnd);
    // The innermost balanced pair of brackets at (or just before) offset:
    // inside it, or with the delimiters; false when there is none.
    bool FindBalancedRange(SInt32 offset, bool includeDelimiters, SInt32* outStart, SInt32* outEnd);

    // --- Jump stack (CTextViewJumpStack.cpp) -------------------------------------------
    // A place to jump back to: the selection's ranges and the pane's top offset.
    struct JumpBackState {
        std::unique_ptr<CRangeList> ranges;
        SInt32 topOffset = 0;
    };
    using JumpStack = std::vector<JumpBackState>;
    // The engine's hook before a pane's selection is replaced: a move farther
    // than half the pane's lines pushes the old place on the back stack (and
    // empties the forward stack), unless the view is jumping itself.
    static void SelectionWillChangeHook(PEView* pane, const CRangeList* oldRanges, const Range* newRange);
    void SelectionWillChange(PEView* pane, const CRangeList* oldRanges, const Range& newRange);
    void RecordFarMove(PEView* pane, const CRangeList* oldRanges, const Range& newRange);
    // The engine's hook after a pane's selection changed: the pane's view
    // broadcasts "TextViewSelChange" (parameter: the view), except while it
    // flashes a balancing opener.
    static void SelectionDidChangeHook(PEView* pane);
    // Whether the newest entry spans the ranges' first start to last end.
    static bool IsTopOfJumpStack(const CRangeList* ranges, const JumpStack& stack);
    // Goes to the newest place of from, leaving the current one on to;
    // paramErr when from is empty. Posts "JumpStackChanged".
    OSErr JumpAlongStack(JumpStack& from, JumpStack& to);
    OSErr JumpBack() { return JumpAlongStack(fJumpBackStack, fJumpForwardStack); }
    OSErr JumpForward() { return JumpAlongStack(fJumpForwardStack, fJumpBackStack); }
    const JumpStack& GetJumpBackStack() const { return fJumpBackStack; }
    // Selects the range (scrolled into view) without recording a jump point.
    void JumpToRange(SInt32 start, SInt32 end);
    const JumpStack& GetJumpForwardStack() const { return fJumpForwardStack; }

    // --- View state and synchronised scrolling (CTextViewState.cpp) -------------------
    // Whether rewrapping waits for the end of a live resize: the view wraps to
    // the window and LiveSoftWrapRecalCutover is non-zero and below the text length.
    bool DefersLiveSoftWrap();
    void LiveResizeStarted() override;
    void LiveResizeCompleted() override;
    // Confirms inline input and broadcasts "TextViewGoingAway" with the view.
    void RemovingFromViewManager() override;
    // The process-wide synchronised-scrolling flag.
    static bool GetSynchronizedScrolling();
    static bool SetSynchronizedScrolling(bool on);  // answers the previous value
    static void ToggleSynchronizedScrolling();
    // Whether this view's scrolling follows its partner: the process-wide
    // flag, unless a view that has its own partner says otherwise.
    virtual bool SynchronizesScrolling();
    // Records the partner's pane-0 top line less this view's (0 without a
    // partner or with syncing off); answers whether syncing is on.
    bool RecordSyncScrollOffset(CTextView* partner);
    SInt32 GetSyncScrollOffset() const { return fSyncScrollOffset; }
    // The focused text view of the nearest window behind this view's window
    // that has one, or null.
    virtual CTextView* GetSyncScrollPartner();
    bool CanModifyWithSingleSelection();
    // The window's title (+1), or null.
    CFStringRef CopyWindowTitle();
    // Visibility changes show or hide the scroll bars with the view.
    void VisibilityChanged() override;
    void AncestorVisibilityChanged() override;
    void UpdateScrollBarVisibility();
    // A pane's vertical scroll bar (null for a missing pane).
    ControlRef GetVerticalScrollBar(SInt16 paneIndex) const {
        return paneIndex >= 0 && paneIndex < kMaxPanes ? fPEViewInfo[paneIndex].scrollBar : nullptr;
    }

    // --- Spelling as the user types (CTextViewState.cpp) -----------------------------
    // Turning it off clears the active pane's misspelling marks.
    void SetCheckSpellingAsYouType(bool on);
    bool GetCheckSpellingAsYouType() const { return fCheckSpellingAsYouType; }
    // Checks the word around offset: marks its misspelled part in the active
    // pane, or removes the marks inside it when it is spelled right. Nothing
    // for no word or a range the text's language keeps from spell checking.
    void CheckSpellingOfWordAt(SInt32 offset);
    // Replaces the active pane's misspelling marks with the misspelled words
    // of [start, end) (end -1: to the end of the text); nothing when no
    // spell checker can be made.
    void CheckSpellingOfRange(SInt32 start, SInt32 end);
    // The view's spell document (taken on first use, closed with the view).
    NSInteger GetSpellDocumentTag();

    // --- Current-line highlight (CTextViewLineHighlight.cpp) ---------------------------
    // The engine's hook for the insertion point's line of a pane.
    static void DrawCurrentLineHighlightHook(const CGRect* rect, PEView* pane, CGContextRef context);
    void DrawCurrentLineHighlight(const CGRect& rect, PEView* pane, CGContextRef context);

    // --- Clipboard commands (CTextViewClipboard.cpp) ---------------------------------
    // Copy (or Copy and Append) of the selection to the clipboards.
    OSStatus Copy(bool append, CClipboardManager* clipboards);
    // Paste, Paste and Select (select), Paste Column, Paste with Matching Indentation.
    OSStatus Paste(bool select, CClipboardManager* clipboards);
    OSStatus PasteColumn(CClipboardManager* clipboards);
    OSStatus PasteWithMatchingIndentation(CClipboardManager* clipboards);
    // Paste Previous Clipboard: the nearest clipboard before the current one
    // that holds text replaces the text just pasted (or is pasted at the
    // selection). The alert sound and noErr when no other clipboard holds text.
    OSStatus PastePreviousClipboard(CClipboardManager* clipboards);
    // Whether the newest undo step is a "Paste" over the selection with nothing to redo.
    bool SelectionIsLastPaste();
    // Select Line: the whole line holding the selection start, with its line
    // break: its hard line ('clin') with UseHardLineNumbersInSoftWrappedViews,
    // else its display line ('dspL'), selected through SelectTextObject.
    OSErr SelectLine();
    // Select All: the view's whole text ('ctxt' 1) through SelectTextObject.
    OSErr SelectAll();
    // Selects the element (kind, 1-based index) of the text of the view's
    // window by sending 'misc'/'slct' with its specifier to the application,
    // so that a script recorder sees it. A view outside a window that can be
    // named selects the element's range itself.
    OSErr SelectTextObject(DescType kind, long index, SInt32 start, SInt32 end);
    // The 'slct' a text object received: the view showing its text selects it
    // (a line with the line break after it).
    static int SelectTextObjectInItsView(CAEText* text);

    // --- Settings in bulk (CTextViewLanguageSettings.cpp) ----------------------------
    // The language's preferences (the document's, for a view with one) put
    // into the view: typing switches, invisibles, the tab width and font
    // unless the view has its own, soft wrap with includeSoftWrap, then the
    // colours (only those with onlyColours). Errors are logged, never raised.
    void ApplyLanguagePreferences(OSType language, bool includeSoftWrap, bool onlyColours);
    // The same for the language of the view's text.
    void ApplyDocumentLanguagePreferences(bool includeSoftWrap);
    // This view made to look and behave like other: font, typing switches,
    // soft wrap, invisibles, bars, selection, folds and, with copySplit, the
    // split. Answers the final layout's status.
    OSStatus CopyStateFrom(CTextView* other, bool copySplit);
    // SetFontAndTabWidth, then the line-number bars and gutters redrawn and,
    // with updateSoftWrap, the text rewrapped; answers the font's status.
    OSStatus SetFontTabWidthAndMagnification(NSFont* font, SInt16 tabWidth, float magnification, bool updateSoftWrap);
    // The wrap mode code of the "SoftWrapStyle" preference's value.
    static OSType WrapStyleOfPreference(SInt16 value);
    // The display-property codes of the typing and invisibles switches and
    // their preferences, as a language's settings put them into a view.
    static const std::vector<std::pair<AEKeyword, CFStringRef>>& TypingPreferenceKeys();
    // Soft wrap as asked, except off for a document's text at or above the
    // language's "Editor_SoftWrapLengthThreshold" (0: no limit).
    bool SoftWrapsAtLength(bool softWrap, OSType language);

    // --- Inserting files, paths and listings (CTextViewInsertFiles.cpp) --------------
    // Insert File Contents (218), Insert Folder Listing (219) or Insert File
    // Paths (221): the open panel as a sheet; the chosen items are inserted
    // when it ends with OK (a failure is shown then). paramErr without a window.
    OSStatus RunInsertPanel(UInt32 command);
    // The files' texts in the Finder's order of their names, each after a
    // separator line and "name:\n" with withSeparators, replacing the
    // selection as one "Insert File" step, selected. The first file that
    // cannot be read stops it with its status and nothing is inserted.
    OSErr InsertFiles(const std::vector<std::string>& paths, bool withSeparators);
    // The paths, one a line, at the selection start ("Insert Path"), selected;
    // the alert sound for none.
    OSStatus InsertPaths(const std::vector<std::string>& paths);
    // The listings of the folders (CreateFolderListing with subfolders) in
    // place of the selection, or into each range of a multiple selection
    // ("Insert Listing"). A folder that cannot be listed stops it with its
    // status and nothing is inserted; an empty listing gives the alert sound.
    OSStatus InsertListing(const std::vector<std::string>& folders, bool showInvisibles, bool flat);
    // Whether the view still exists (a sheet's completion asks).
    static bool IsLiveView(const CTextView* view);

    // --- Lines, placeholders and line targets (CTextViewLines.cpp) --------------------
    // Lines are numbered in hard lines unless the view is soft-wrapped and
    // UseHardLineNumbersInSoftWrappedViews is off (then in display lines).
    bool UsesHardLineNumbers();
    // The 1-based line of the selection start in that numbering.
    SInt32 GetSelectionStartLineNumber();
    // Puts the caret before line (1-based) or after `column` characters of it
    // (0: no column). A line past the last, a line below 1 and a column past
    // the line's end are corrected to the nearest one with the alert sound;
    // a script recorder is told of the selection. Never fails on its input.
    OSErr GoToLine(SInt32 line, UInt32 column);
    // Moves the hard lines the selection touches one line up (-1) or down
    // (+1), or deletes them (0), as one "Move Line" or "Delete Line" step.
    // userCanceledErr at the first (last) line, paramErr for another
    // direction; nothing changes then.
    OSErr MoveOrDeleteLines(int direction);
    OSErr MoveLines(int direction);
    // Extends a selected name over a following ".word" or ":digits" (as in
    // "file.c:12"); the selected text (+1), or null when the selection does
    // not look like a name.
    CFStringRef ExtendSelectionOverLineReference(OSErr* err);
    // An empty line above the selection start's line (-1) or below the
    // selection end's (+1), with the caret on it ("Insert Line").
    OSErr InsertLine(int direction);
    // A copy of the selected hard lines after them ("Duplicate Line").
    OSErr DuplicateLines();
    // Adds a range on the hard line above the first range (-1) or below the
    // last (+1) at the same columns; paramErr for direction 0.
    OSErr AddLineToSelection(int direction);
    // Selects the next (previous) "<#...#>" placeholder, wrapping when asked;
    // an optional one ("<#?...#>") is deleted once reached. False: none.
    bool SelectPlaceholder(bool previous, bool wrap);
    // Go To Line: asks for a line to go to (askUser), or takes the
    // selected decimal number; the alert sound when there is none.
    OSStatus GoToLineCommand(bool askUser);
    // A line to go to: "n", "n:c", "+n", "-n", "+n:c", "-n:c" (white space
    // around it ignored), relative ones counted from initialLine. False for
    // anything else; *line and *column (0: none) are set only when true.
    static bool ParseLineSpec(SInt32 initialLine, CFStringRef spec, SInt32* line, SInt32* column);
    // The Go To Line sheet on the view's window, offering the selection
    // start's line; an accepted line goes to GoToLine.
    OSStatus RunGoToLineSheet();
    // The Go To Line panel of the status bar, standing at `where` (view
    // coordinates).
    OSStatus ShowGoToLinePanel(HIPoint where);
    // A place of the jump stacks for the navigation palette.
    struct NavigationPoint {
        SInt32 lineNumber = 0;  // 1-based hard line
        SInt32 start = 0;
        SInt32 length = 0;
    };
    // The back stack, then the forward stack; *currentIndex: back entries - 1.
    std::vector<NavigationPoint> CopyNavigationPoints(int* currentIndex);
    // 1 for a plain text view (other fields of a window have their own).
    virtual SInt32 GetTextObjectIndex() { return 1; }

    // --- Filters, speech, keypad, Emacs block, saving the selection (CTextViewFilters.cpp)
    // Runs the file as a filter on the selection (or the whole text when
    // nothing is selected): an executable or a script with "#!" gets the
    // text on its standard input, with no shell and no arguments, bounded
    // in time and output; its standard output replaces the text as one
    // "Scripting" step and is selected. AppleScript and workflow files
    // answer errAEEventNotHandled (nothing runs them here); a filter that fails
    // (exit status not 0) changes nothing and answers ioErr. A text factory
    // (".textfactory") goes to ApplyTextFactory when CanApplyTextFactory,
    // else the alert sound.
    OSStatus ApplyFilterFile(CFURLRef file);
    // The view may change its text and has some.
    bool CanApplyTextFactory();
    // The factory's actions applied to the selection (or the whole text when
    // nothing is selected) by the installed applier: the result replaces
    // the text as one "Text Factory" step, and nothing changes when an
    // action fails (its message is shown, and the answer is
    // userCanceledErr). Without an applier an alert says that text
    // factories are not available. The file becomes the one the apply-again
    // command names.
    OSStatus ApplyTextFactory(CFURLRef factory);
    // Applies the factory in the file to the text: noErr with the new text
    // (+1) in *result, else a status and, when the failure has words of its
    // own, *message (+1).
    using TextFactoryApplier = OSStatus (*)(CFURLRef factory, CFStringRef text, CFStringRef* result,
                                            CFStringRef* message);
    static void SetTextFactoryApplier(TextFactoryApplier applier);
    CFURLRef GetLastAppliedFileURL() const { return fLastAppliedFileURL.Get(); }
    // Speech through a synthesizer program (spd-say or espeak-ng) when one
    // is installed: unimpErr without one. The text goes to it on standard
    // input; the view is speaking until the program ends.
    static bool CanSpeak();
    OSStatus SpeakText();
    bool IsSpeaking() const { return fSpeaking && fSpeaking->load(); }
    // Stops the synthesizer at once and waits (two seconds at most) until it
    // has ended; nothing while the view is not speaking. The view's
    // destructor does it too.
    void WaitForSpeechToStop();
    // Keys of the numeric keypad (key codes 65-92): cursor movement while
    // the keypad moves the cursor, else typing; Option-Clear toggles it.
    virtual OSErr HandleNumericKeypad(EventRef event, UniChar character, UInt32 keyCode, UInt32 modifiers);
    static void LoadNumericKeypadPreference();
    static bool NumericKeypadMovesCursor() { return sNumericKeypadMovesCursor; }
    // The Emacs local-variables block of the view's settings, commented for
    // its language: the groups (2 editor, 4 display, 8 font and tabs) and
    // 1 for the end of the text; inserted as one step.
    OSStatus InsertEmacsBlock();
    OSStatus InsertEmacsBlockWithFlags(UInt32 flags);
    CFStringRef CopyEmacsBlockText(UInt32 flags, OSErr* err);
    // Writes the selected text to path in the document's line breaks (a
    // ".gz" or ".bz2" name is compressed): atomically, and over an existing
    // file only with replace (else dupFNErr, the file untouched).
    OSStatus WriteSelectionToFile(const char* path, bool replace);
    // Reset Display Settings: asks on a sheet, then ResetDisplaySettings
    // with the answer; -4960 when the question's texts are missing.
    OSStatus ConfirmResetDisplaySettings();
    // The contextual menu's Save Selection: the Save panel, then the
    // writing; a failure is shown (and answered), cancelling is no error.
    OSStatus SaveSelectionToNewFile();

    // --- Command status (CTextViewCommandStatus.cpp) ---------------------------------
    // What the enabling rules are made of (a view without storage raises
    // the nil-object error).
    struct CommandFacts {
        bool modifiable = false;
        bool focused = false;
        bool editable = false;
        bool hasSelection = false;
        bool hasText = false;
        bool singleRange = true;
        bool canUndo = false;
        bool canRedo = false;
        SInt32 selectionStart = 0;
        SInt32 selectionEnd = 0;
    };
    CommandFacts GatherCommandFacts(bool focused);
    // 1 enabled, 0 disabled, -1 a command these rules do not decide.
    int CommandEnabling(UInt32 command, const CommandFacts& facts);
    // Enables every command the view understands (TextViewCommands.h) and
    // sets their titles and marks; flag 0x40000 of modifiers asks only for
    // the enabling. eventNotHandledErr for commands the view leaves to the
    // window and the application.
    OSStatus GetCommandStatus(const HICommandExtended* command, UInt32 modifiers, bool windowIsUserFocus) override;

    // --- Command dispatch (CTextViewCommands.cpp) ------------------------------------
    // Carries the command out; true when the view took it (*result: its status).
    bool ObeyCommand(UInt32 command, int* result) override;
    // The handler of the edit events (cut, copy, paste, paste column, undo,
    // redo, copy and append, clear undo) a text receives: they are performed
    // in the view showing the text. Installed once, with the first view.
    // A text no view shows is cut, copied or pasted in the view of a
    // synthetic text window (never shown, one view over a storage of its
    // own) holding a copy of its text, and what the command left there is
    // written back into the text as one undoable step; undo and redo need the
    // text's own view (errAENoSuchObject without one).
    static void InstallEditCommandHandler();
    static int HandleTextEditEvent(CAEText* text, TAEServerEvent& event);
    // Who makes that window (the editing window's subsystem, installed by
    // the application); without one such events find no view.
    using SyntheticTextWindowMaker = SmartPtr<CWindow> (*)();
    static void SetSyntheticTextWindowMaker(SyntheticTextWindowMaker maker);
    static CTextView* FindViewShowingStorage(CTextStorage* storage);
    static CTextView* FindLiveViewOfStorage(const CTextStorage* storage);
    // Editing-key command 2600 + n; false for an n not handled.
    bool PerformEditingKeyCommand(SInt32 n, int* result);
    // The editing-key commands that act as a key (an arrow, a delete key):
    // the key with the command's modifiers, and Shift when the key event
    // being handled holds it; false for another n.
    bool PerformEditingKeyAsKey(SInt32 n, int* result);
    // Set Jump Mark: the selection onto the back stack unless it is its top.
    OSErr SetJumpMark();
    // The level command 11398 collapses (kept from the fold-level menu's chosen item).
    static void SetFoldMenuLevel(SInt32 level);

    // --- Folding (CTextViewFolding.cpp) -------------------------------------------------
    // One fold indicator of the gutter.
    struct FoldIndicatorInfo {
        bool collapsed = false;  // collapsed in this pane
        SInt32 startLine = 0;    // hard lines of the fold point's start and end
        SInt32 endLine = 0;
        SInt32 start = 0;
        SInt32 end = 0;
        UInt32 kind = 0;
    };
    // Which mark of an indicator: the start of an open or a collapsed block, its end.
    enum : SInt32 { kFoldMarkStart = 0, kFoldMarkCollapsed = 1, kFoldMarkEnd = 2 };
    OSErr FoldRange(SInt32 start, SInt32 end);
    OSErr FoldRanges(const CRangeList* ranges, bool redraw);
    OSErr FoldSelection();
    // -50 when no fold point is exactly [start, end].
    OSErr CollapseFoldPoint(CFoldList* level, SInt32 start, SInt32 end, bool redraw);
    OSErr UnfoldRange(SInt32 start, SInt32 end);
    OSErr UnfoldRanges(const CRangeList* ranges);
    OSErr UnfoldSelectedRanges();
    OSErr UnfoldFold(SInt32 start, SInt32 end);
    OSErr UnfoldAll();
    OSErr SetCollapsedFolds(const CFoldList* folds);
    // A deep copy (the caller deletes it), null with *err.
    CFoldList* CopyCollapsedFolds(OSErr* err);
    // Every multi-line fold point of the top level (or of the one top fold's children).
    OSErr CollapseAllFoldPoints();
    OSErr CollapseEnclosingFold();
    // Unfolds everything, then collapses every fold point at depth level.
    OSErr CollapseFoldsAtLevel(SInt32 level);
    // Items "1".."n" (command 11398) for the nesting levels below the top one.
    OSStatus BuildFoldLevelMenu(MenuRef menu);
    bool FindFoldPointOnLine(CFoldList* level, SInt32 hardLine, SInt32* start, SInt32* end, SInt32* endLine,
                             UInt32* kind, bool* startsEarlier);
    bool BuildFoldIndicators(SInt16 paneIndex, bool visibleOnly, std::vector<FoldIndicatorInfo>* out);
    static bool FindFoldIndicator(const std::vector<FoldIndicatorInfo>& indicators, SInt32 which, SInt32 line,
                                  FoldIndicatorInfo* out);
    Rect GetFoldIndicatorRect(SInt16 paneIndex, const FoldIndicatorInfo& info, SInt32 which, bool wholeLine);
    void DrawFoldIndicator(CGContextRef context, SInt16 paneIndex, const FoldIndicatorInfo& info, SInt32 which,
                           bool active, bool pressed);
    bool TrackFoldIndicator(SInt16 paneIndex, const FoldIndicatorInfo& info, SInt32 which, UInt32* modifiers);

    // --- Contextual menu (CTextViewContextualMenu.cpp) ---------------------------------
    // The clipboard group, the folding group, the selection's items and Open
    // URL, each by its preference (ContextMenuClipboard, ContextMenuTextFolding,
    // ContextMenuSaveNewSelection, ContextMenuResolveURL); the first failing
    // item's status ends the menu.
    OSStatus AddContextualMenuItems(MenuRef menu) override;
    // The spelling items (guesses, ignore, learn, unlearn) and the
    // dictionary item, for the word at a single selection.
    OSStatus AddSpellingContextMenuItems(MenuRef menu);
    OSStatus HandleContextualMenuCommand(const AEDesc* selection, UInt32 selectionType, UInt32 command) override;
    void ContextualMenuClosed() override;
    virtual OSStatus AddClipboardContextMenuItems(MenuRef menu);
    virtual OSStatus AddFoldingContextMenuItems(MenuRef menu);

    // --- Live match (CTextViewLiveMatch.cpp) --------------------------------------------
    // Looks for the other occurrences of the selected word or phrase off the
    // main thread; the highlight is drawn when the search ends.
    void StartInstanceHighlight(const CRangeList* selection);
    void SetLiveMatchRanges(const CRangeList* ranges);
    void ClearLiveMatchRanges();
    const CRangeList* GetLiveMatchRanges();
    CFStringRef GetLiveMatchString() const { return fLiveMatchString.Get(); }
    bool GetLiveMatchWholeWords() const { return fLiveMatchWholeWords; }
    // The next (or previous) live match range after (before) the selection, wrapping.
    void SelectNextOccurrence(bool forward);
    // A selection change restarts the delayed highlight of the selection's
    // other instances (DelayBeforeHighlightingInstancesOfSelectedText), while
    // HighlightInstancesOfSelectedText is on and the view allows it.
    void ScheduleInstanceHighlight();
    void HighlightInstancesOfSelection();
    void SetInstanceHighlightAllowed(bool allowed) { fInstanceHighlightAllowed = allowed; }
    bool IsInstanceHighlightPending() const { return fInstanceHighlightTimer != nullptr; }

    // --- Cursor movement (CTextViewMovement.cpp) ---------------------------------
    void MoveLeft(UInt32 modifiers, SInt32* start, SInt32* end, bool* caretFlag);
    void MoveRight(UInt32 modifiers, SInt32* start, SInt32* end, bool* caretFlag);
    void MoveUp(UInt32 modifiers, SInt32* start, SInt32* end, bool* caretFlag);
    void MoveDown(UInt32 modifiers, SInt32* start, SInt32* end, bool* caretFlag);
    // Word movement honours a language's own word pattern (its module's
    // messages 10 and 11), searched through the grep engine the application
    // installs: the first match in text[0, length), or the last with
    // backwards; false for none.
    using WordPatternSearch = bool (*)(CFStringRef pattern, const UniChar* text, SInt32 length, bool backwards,
                                       SInt32* matchStart, SInt32* matchEnd);
    static void SetWordPatternSearch(WordPatternSearch search);
    SInt32 FindWordStartBefore(SInt32 offset, bool forDeletion, bool subWord);
    SInt32 FindWordEndAfter(SInt32 offset, bool forDeletion, bool subWord);
    SInt32 NextCharacterOffset(SInt32 offset);
    SInt32 GetDesiredHorizontalPosition() const { return fArrowInfo.desiredH; }
    SInt32 GetAnchor() const { return fArrowInfo.anchor; }

    // --- Display settings and colours (CTextViewDisplay.cpp) ----------------------
    void ApplyFontPreferences(PEView* pane);
    static void UpdateGuideContrast();
    static float GetGuideAlpha() { return sGuideAlpha; }
    static float GetStrongGuideAlpha() { return sStrongGuideAlpha; }
    void UpdatePageGuideOffset();
    SInt16 GetPageGuideOffset() const { return fPageGuideOffset; }
    void ApplySoftWrapIndentation(bool redraw);
    // --- Display properties (CTextViewDisplayProperties.cpp) ---------------------
    // The display-properties record of the view's settings (into an empty record).
    virtual void GetDisplayProperties(CAERecord* out);
    // Applies the settings the record holds; absent keys leave theirs alone.
    // 13202 when soft wrap would meet a multiple selection (nothing changed),
    // paramErr for an unknown wrap mode, else the soft-wrap update's status.
    virtual OSErr SetDisplayProperties(const CAERecord* record);
    // Hands the wanted soft wrap (the first WrapInfo) to the engine when it
    // differs from the one last applied, or always with force.
    OSErr UpdateSoftWrap(bool force);
    SInt16 GetWindowWrapWidth();
    bool GetShowPageGuide() const { return fShowPageGuide; }
    void SetShowPageGuide(bool show);
    bool GetShowTabStops() const { return fShowTabStops; }
    void SetShowTabStops(bool show);
    double GetSplitPosition() const { return fSplitPosition; }

    // --- Panes and splitting (CTextViewSplit.cpp) --------------------------------
    // Splits the view at percent of its height (0 unsplits); a pane under 30
    // points unsplits and one under 60 grows to 60. False when nothing changed.
    bool SetSplitPosition(double percent, bool record, bool keepView);
    double NormalizeSplitPosition(double percent);
    // The split bar between the panes (empty when not split).
    Rect GetSplitBarRect();
    // The top and bottom of pane `index`'s band of the view.
    void GetPaneBand(SInt16 paneIndex, float* top, float* bottom);

    // --- Split bar, pane hit test, status strip (CTextViewSplitBar.cpp) -----------
    // Recomputes the split bar (between the panes, 11 points high) or, while
    // unsplit, the 6-point split box atop the scroll-bar column, and the
    // rectangle clicks hit (the bar across the whole view when split). False,
    // with both empty, for a view that cannot be split.
    bool ComputeSplitBarRects();
    const Rect& GetSplitBarTrackRect() const { return fSplitBarTrackRect; }
    // A click in the split bar or box: a double click (within the
    // double-click interval and 4 points) splits or unsplits, any other
    // click drags the bar until the button is released.
    void HandleSplitBarClick(FloatPoint where, UInt32 modifiers, double when);
    void TrackSplitBar();
    // Whether the point lies in pane `paneIndex`'s hit area (the scroll-bar
    // column and the split bar hit no pane).
    bool PaneContainsPoint(SInt16 paneIndex, HIPoint where);
    // The full-width status strip below the text, empty unless a text
    // status-bar item is switched on in the preferences.
    virtual Rect GetStatusBarRect();
    virtual void LayoutStatusBarItems(bool redraw);
    // The status-bar items of the window, not owned (they outlive the view
    // or are cleared first); null for none.
    void SetStatusBarItems(MTextViewStatusBarItems* items) { fStatusBarItems = items; }
    void InvalidateLineNumberBars();
    // The split command (11366): its enabling and title, and splitting or unsplitting.
    void UpdateSplitCommand(const HICommand& command, bool enableOnly);
    void ObeySplitCommand();
    // Replaces [start, end) by its text with a hard line break at every
    // display-line end, as one "Add Line Breaks" step.
    OSErr AddLineBreaks(SInt32 start, SInt32 end);
    // That text (+1), or null with *err.
    CFMutableStringRef CopyTextWithLineBreaks(SInt32 start, SInt32 end, OSErr* err);

    // --- Settings sources and document state (CTextViewDocumentState.cpp) -----------
    // A display-properties record from the preferences, the saved state (null
    // for none), EditorConfig for the document's file and the text's Emacs
    // variables, each over the one before.
    void BuildInitialDisplayProperties(CFDictionaryRef state, CAERecord* record);
    // Applies those settings, then the saved selection (clamped to the text;
    // the ranges, when given, for a multiple one), scroll position, folds and
    // an explicit language. The range arrays hold stored ranges
    // ({"start", "length"}); they count only when the state's "SelectionCount"
    // / "FoldCount" is above 0, and ranges that are malformed or reach past
    // the text are skipped. A failing record is logged and the rest goes on.
    OSErr ApplyDocumentState(CFDictionaryRef state, CFArrayRef selectionRanges, CFArrayRef foldRanges = nullptr);
    // The state the document stores (+1), display keys only where they
    // differ from the preferences; null with -4960 when it cannot be made.
    CFDictionaryRef CopyDocumentState(bool includeWindowShape, OSErr* err);
    OSErr BuildDefaultDisplayProperties(CAERecord* record);
    // The answer of the reset question: 'ok  ' puts the settings back to the
    // preferences and removes the file's stored state; other answers do
    // nothing. A failure is logged and answered.
    OSErr ResetDisplaySettings(OSType answer);
    SInt16 GetShortPreference(CFStringRef key) const;
    bool GetBooleanPreference(CFStringRef key) const;
    // The document's file, whose EditorConfig settings apply (+1, or null).
    virtual CFURLRef CopyDocumentFileURL();
    const WrapInfo& GetWrapInfo() const { return fWrapInfo[0]; }
    void SetWrapInfo(const WrapInfo& info);
    NSColor* GetTextColor() const { return fTextColor.Get(); }
    NSColor* GetPaneBackgroundColor() const { return fBackgroundColor.Get(); }
    // The observers of the language-colour notifications.
    void LanguageColorSettingsChanged(NSNotification* notification);
    void LanguageColorSchemeChanged(NSNotification* notification);
    NSColor* GetSpellingColor();
    // The active pane's highlight lists (they live as long as the pane).
    CustomHiliteRange* GetInstanceHighlights();
    CustomHiliteRange* GetDifferenceHighlights();
    CustomHiliteRange* GetSelectedDifferenceHighlight();
    // The difference the differences window selected, and one shown alone
    // (every other drawn transparent); kNoDifference for none.
    static constexpr SInt32 kNoDifference = 0x7FFFFFFF;
    void SetSelectedDifference(SInt32 start, SInt32 end);
    void SetIsolatedDifference(SInt32 start, SInt32 end);
    void SetShowLineNumbers(bool show);
    void SetShowGutter(bool show);
    bool ShowsLineNumbers() const { return fShowLineNumbers; }
    bool ShowsGutter() const { return fShowGutter; }

    // --- Wheel (CTextViewSelection.cpp) --------------------------------------------
    void GetScrollTarget(WindowRef* outWindow, QDRect* outBounds) override;
    OSStatus ScrollByWheel(EventRef event, EventMouseWheelAxis axis, SInt32 delta) override;
    // The pane whose band holds the point (content coordinates), else the active one.
    SInt16 FindPaneAt(HIPoint where);
    // Flags of FindPaneAndMarginAt.
    enum : UInt32 {
        kMarginGutter = 1,         // in the pane's gutter
        kMarginLineSelection = 2,  // in the line-number bar or the text's left margin: selects whole lines
    };
    // The pane under the point with the margin it lies in, or kNoViewIndex.
    // Line selection needs AllowSingleClickLineSelection or the Option key.
    SInt16 FindPaneAndMarginAt(HIPoint where, UInt32 modifiers, UInt32* marginFlags);
    // A click in a pane's gutter (the fold indicators live there).
    virtual void ClickGutter(FloatPoint where, UInt32 modifiers, double when);
    bool CanStartDragAt(FloatPoint where) override;
    // Whether a contextual click falls on the (single, non-empty) selection,
    // which then stays for the menu.
    bool ContextualClickInSelection(FloatPoint where);
    void PlaceCaretForContextualClick(SInt16 paneIndex, HIPoint point);

    // --- Mouse, cursors, activation (CTextViewMouse.cpp) ---------------------------
    bool MouseDown(const FloatPoint* where, UInt32 modifiers, double when) override;
    // The text part of a click: the engine's click tracker in the pane under it.
    bool HandleTextClick(FloatPoint where, UInt32 modifiers, double when, bool lineMargin = false);
    NSCursor* CopyCursorAt(FloatPoint where, UInt32 modifiers) override;
    void ActiveStateChanged(bool active) override;
    void TakeFocus() override;
    void LoseFocus() override;
    void GetHeightLimits(short* outMin, short* outMax) override;
    bool IsCaretBlinking() const { return fCaretTimer != nullptr; }
    // The user default "NSTextInsertionPointBlinkPeriod" in seconds (0.52 when
    // missing or not positive).
    static double InsertionPointBlinkPeriod();
    // Waits for the next move of the held mouse: true with its position while
    // the button is held, false with the release position (or once the button
    // is found up without a release in the queue).
    static bool NextMouseStep(FloatPoint* point);

    // --- Messages and preference changes (CTextViewMessages.cpp) ----------------------
    // The storage's, the document's and the preference store's messages.
    void ListenToMessage(CFStringRef message, TObject* object, void* param) override;
    // Restarts the deferred scroll-bar update (0.25 s).
    void RestartLayoutTimer();

    // --- The bars' pop-ups (CTextViewPopupChoices.cpp) --------------------------------
    // The status bar and the navigation bar hand the entry chosen from their
    // pop-ups (function, marker, include, counterpart, language, encoding,
    // line breaks, magnification) to their view as the pop-up's message, a
    // StatusBarPopupChoice the parameter; the view applies it to itself and
    // its document and passes it on to nothing else.
    static bool IsPopupChoiceMessage(CFStringRef message);
    // False for a message that is not one of them.
    virtual bool ObeyPopupChoice(CFStringRef message, const StatusBarPopupChoice& choice);
    // The encoding pop-up's last item opens the encoding chooser through the
    // view's command (its status shown); true when that item was chosen.
    bool OpenEncodingChooserIfChosen(const StatusBarPopupChoice& choice);
    bool IsLayoutTimerPending() const { return fScrollBarTimer != nullptr; }

    // --- Drag and drop (CTextViewDragAndDrop.cpp) -------------------------------------
    // The source: the selected text promised as 'ut16', 'utf8', 'utxt' and
    // 'TEXT', with the language ('SoLn') and, for several ranges, the column
    // flag ('Rect') for this program only.
    OSErr AddDragFlavors(DragRef drag) override;
    // The bytes of a text flavour; coreFoundationUnknownErr when the text
    // cannot be represented in it.
    OSErr SendDragData(DragRef drag, DragItemRef item, FlavorType flavor) override;
    OSErr SetDragImage(DragRef drag) override;
    // The selection's shape in the active pane (a drag starts there); none
    // for an empty selection or a hidden view.
    ObjectRef<HIShapeRef> CopyDragSourceShape() override;
    // Dropped on the Trash: the selection is deleted as a "Drag" step.
    OSErr DeleteDragSource(DragRef drag) override;
    bool ContainsDropPoint(Point where) override;
    // Text, files and clippings, while no drop waits and the view may change.
    bool CanAcceptDrag(DragRef drag) override;
    ObjectRef<HIShapeRef> CopyDragHiliteShape() override;
    void DragEnter(DragRef drag) override;
    void DragLeave(DragRef drag) override;
    // Follows the mouse with the drop caret (never inside the dragged text)
    // and scrolls once the mouse has been above or below the pane 200 ms.
    void DragWithin(DragRef drag) override;
    // Collects what is dropped as drop items and has the main queue insert
    // them: errAENotModifiable for a read-only view, userCanceledErr without a
    // drop point, dragNotAcceptedErr for undecodable text.
    OSErr ReceiveDrop(DragRef drag, bool droppedOnSource, bool copy) override;
    void ClearDropCaret();
    // Queues the processing of the pending items: dragNotAcceptedErr while
    // they are processed or when there are none.
    virtual OSErr ProcessDropItemsLater();
    // Turns a file item into the text to insert: its path or URL with the
    // command key, a folder's listing, a text file's contents (read, never
    // run); dragNotAcceptedErr for a file that is not text.
    virtual OSErr InsertDroppedFile(CPEDropItem* item);
    // What separates dropped items (+0).
    virtual CFStringRef GetLineBreakString();
    // A file's URL for a language that asks for URLs, else its path (+1).
    virtual CFStringRef CopyDroppedFileReference(const FSRef* file, OSStatus* err);
    void DisposePendingDropItems();
    // Appends an item to the drops waiting to be inserted; false when it
    // could not be kept.
    bool AddPendingDropItem(std::unique_ptr<CPEDropItem> item);
    bool IsDropRequestPending() const;
    size_t CountPendingDropItems() const;
    bool IsDragOver() const { return fDragStuff.dragging; }
    // The offset the drop caret stands at (-1 when there is none).
    SInt32 GetDropCaretOffset() const { return fDragStuff.caretOffset; }

    // --- System services (CTextViewServices.cpp) ---------------------------------------
    // The types a service may take from the view ('utf8', 'utxt'): none for
    // an empty single selection.
    bool GetServiceCopyTypes(std::vector<OSType>* types, OSStatus* err);
    // The types a service may hand back ('utxt', 'utf8'): none for a view
    // that may not change its text (*err untouched then).
    bool GetServicePasteTypes(std::vector<OSType>* types, OSStatus* err);
    // The scrap's text ('utf8' before 'utxt') with its line breaks made
    // internal replaces the selection as one "Service" step: noTypeErr
    // without either, paramErr for an odd UTF-16 byte count, memFullErr for
    // UTF-8 that does not decode; nothing changes on failure.
    OSStatus ServicePaste(PasteboardRef scrap);
    // Puts the selected text on the scrap as 'utxt' (host order) and 'utf8'.
    OSStatus ServiceCopy(PasteboardRef scrap);

    // --- PEGraphicsDelegate ------------------------------------------------------
    Rect GetContentBounds() override;
    WindowRef GetWindow() override;
    void InvalidateShape(HIShapeRef shape, bool renderNow) override;
    void ScrollRect(CGRect rect, CGFloat dx, CGFloat dy) override;

    // --- Printing (CTextViewPrinting.cpp) -------------------------------------------
    // The print settings follow the preferences until options are set here;
    // they are stored with the document (which becomes changed) in its state,
    // and come back from it when the document opens again.
    void SetPrintOptions(const AERecord& options);
    void CopyPrintOptionsInto(CAERecord* out);
    OSStatus PrintPages(PMPrintSession session, PMPageFormat format, PMPrintSettings settings,
                        const AERecord& options) override;
    CFStringRef CopyPrintTitle(const AERecord& options, bool windowTitleOnly) override;
    OSStatus GetPrintOptions(bool all, AERecord* options) override;
    WindowRef GetSheetWindow() override { return GetWindowRef(); }
    // A new print record of the text or the selection laid out for the page,
    // filling the job; null with *err on failure.
    PERec* PreparePrintRecord(const PMRect& page, const CAERecord& options, TextPrintJob* job,
                              OSStatus* err);
    static void PrintTextHook(const UniChar* characters, long length, CGContextRef context, const CGPoint* origin,
                              void* reference);

    // --- Inline input (CTextViewInlineInput.cpp) -----------------------------------
    // Gives the storage's record its input-method document and the hooks
    // through which compositions reach the view of the focused pane.
    void InstallInlineInput();
    // The live view of the record's focused pane, or null.
    static CTextView* ViewOfInputRecord(PERec* record);
    static void CompositionChangedHook(PERec* record);
    static void AfterInlineUpdateHook(PERec* record);
    static OSStatus BeginCompositionHook(PERec* record);
    static void CompositionEndedHook(PERec* record);
    static void TypedCharactersHook(const UniChar* chars, SInt32 count, void* event, UInt32 keyCode,
                                    UInt32 modifiers, PERec* record);

private:
    // The misspellings marked in other's active pane, marked in this view's.
    void CopySpellingHighlightsFrom(CTextView* other);
    // The drop state while a drag is over the view and until its drop is processed.
    struct DragStuff {
        SInt32 dropOffset = 0;
        SInt32 caretOffset = -1;
        UInt64 blinkPeriod = 0;          // milliseconds
        UInt64 lastBlinkTime = 0;        // milliseconds of the monotonic clock; 0 after the caret moved
        UInt64 outsideSince = UInt64(0x7FFFFFFFFFFFFFFF);  // when the mouse left the pane; never while inside
        bool caretShown = false;
        bool caretLeadingEdge = true;
        bool wasInside = false;
        bool dragging = false;
        SInt16 dropPane = -1;
        SInt16 dropModifiers = 0;
        bool droppedOnSource = false;
        bool copyRequested = false;
        bool dropRequestPending = false;
        bool processing = false;
    };
    SInt32 DropOffsetUnderMouse(DragRef drag, HIPoint where, bool* leadingEdge);
    void AutoScrollDuringDrag(HIPoint where);
    void SetDragCursor(DragRef drag, SInt32 offset);
    OSStatus MoveDroppedColumn(CFStringRef text, SInt32 drop);
    OSErr CollectDropItems(DragRef drag);
    OSErr ResolveDroppedFile(DragRef drag, DragItemRef item, FSRef* file);
    void ProcessDropItems();
    OSStatus InsertPendingDropItems();
    OSStatus InsertDroppedText(CFStringRef text);
    OSStatus InsertDroppedColumn(CFStringRef text);
    OSErr DeleteDraggedText(const CRangeList* ranges, SInt32 start, SInt32 end, SInt32* drop);
    void TakeDropFocus();
    bool FindLanguageWord(SInt32 from, SInt32 to, bool backwards, bool forDeletion, SInt32* found);

    void RefreshPrintSettings();
    // The print settings in a document state: written only once they were
    // set explicitly; read back, they stop following the preferences.
    void PutPrintSettingsInState(CFMutableDictionaryRef state);
    void TakePrintSettingsFromState(CFDictionaryRef state);
    OSErr ShowUndoneOrRedone(OSErr err);
    void UpdateCommandTitle(const HICommand& command);
    void UpdateDisplayToggle(const HICommand& command, bool focused);
    int ObeyTextViewCommand(UInt32 command);
    int ObeyFoldingCommand(UInt32 command);
    // Find all (434) and the replace-all commands (409 from the top, 433 from
    // the selection on, 435 and 441 within the selection) through the find
    // settings' services; without them the alert sound.
    int ObeyFindAllCommand(UInt32 command);
    // The line, placeholder, filter, speech and Emacs-block commands: false
    // for another command, else true with the status in *result.
    bool ObeyLineCommand(UInt32 command, int* result);
    static constexpr int kNotALineCommand = INT32_MIN;
    int LineCommandStatus(UInt32 command);
    void ObeyDisplayToggle(UInt32 command);
    OSStatus CopyDocumentPathOrName(UInt32 command);
    OSStatus BalanceSelection(bool fold);
    bool FindEnclosingBrackets(SInt32 start, SInt32 end, SInt32* opener, SInt32* closer);
    void RedrawAfterFolding();
    OSErr CollapseLevel(CFoldList* level, SInt32 depth, SInt32 wanted);
    SInt16 MinimumFoldLines(UInt32 kind);
    void DrawFoldIndicators(SInt16 paneIndex, CGContextRef context);
    SInt32 GetTopLineOfPane(SInt16 paneIndex);
    struct LiveMatchOwner;
    void LiveMatchFound(std::unique_ptr<CRangeList> ranges, UInt64 token);
    void LiveMatchTextChanged();
    void EndLiveMatch();
    struct FoldIndicatorState {
        bool tracking = false;
        bool inside = false;
        SInt16 paneIndex = 0;
        FoldIndicatorInfo info;
        SInt32 which = 0;
    };
    struct PEViewInfoRec {
        ControlRef scrollBar = nullptr;  // the pane's vertical bar (owned by the window's content view)
        SInt32 topLine = 0;      // the pane's top display line as last given to its bar
        SInt16 extraLines = 0;   // display lines allowed past the end of the text
    };
    struct ArrowInfo {
        SInt32 desiredH = -1;  // the desired horizontal position (pixels), -1 unset
        SInt32 anchor = -1;    // the fixed end of a shift-extended selection, -1 none
    };

    // Helpers of the files above.
    PEView* ActivePane() { return GetActivePEView(); }
    PEViewGroup* ActiveGroup();
    bool IsSoftWrapped();
    UniChar CharAt(SInt32 offset);
    SInt32 TextLength() const;
    void MarkDirty();
    void ReadTypingSettings();
    void ReadDisplaySettings();
    void ReadColors();
    void ReadColorsForLanguage(OSType language);
    void PreferenceChanged(CFStringRef key);
    void LanguageChanged(const void* change);
    void AntiAliasingChanged();
    // Marks every shown gutter for redraw, inside the view's frame.
    void InvalidateGutters();
    // The same for the strip `compute` puts into `strip` for each pane.
    void InvalidatePaneStrips(bool (CTextView::*compute)(SInt16), const Rect& strip);
    OSType PreferenceLanguage() const;
    void ApplyColorsToPane(PEView* pane);
    // The highlight lists' colour, draw and changed blocks (once per group).
    void InstallHighlightBlocks(PEView* pane);
    void DrawDifference(CustomHiliteRange* list, SInt32 start, SInt32 end, CGRect rect, CGContextRef context);
    static void ReadHighlightSettings();
    void InvalidateScrollBars();
    // The vertical bars' draw handler: after the bar's own drawing, the tick
    // marks of the active pane's lists (differences, live matches, and as the
    // preferences say misspellings and instances of the selected text).
    static OSStatus ScrollBarDrawHandler(EventHandlerCallRef call, EventRef event, void* userData);
    void DrawScrollBarTickMarks(ControlRef bar, CGContextRef context);
    bool HasIsolatedDifference() const { return fIsolatedDifferenceRange.start != kNoDifference; }
    // Hands the difference ranges to the engine's drawing and redraws.
    void ShowHighlightedRanges();
    void ObserveColorNotifications();
    void LayoutPanes();
    // The view's height less the horizontal scroll bar's row: what split
    // positions are percentages of.
    float SplitHeight();
    // Tells a script recorder the split position (sent to this program, not executed).
    void RecordSplitPosition();
    // Redraws the line-number bars and gutters whose numbers an edit moved,
    // and keeps the panes other than the active one on the text they showed;
    // then announces the edit (AnnounceTextEdit).
    void FollowTextChange(const TextStorageChange& change);
    // A TextEditAnnouncement on the text-hook broadcaster, when it has listeners.
    void AnnounceTextEdit(const TextStorageChange& change);
    void FollowLineCount(SInt32 before, SInt32 after);
    bool MayRestoreWindowShape();
    void ForgetStoredState();
    void RestoreWindowShape(CFDictionaryRef state);
    void RestoreSecondPane(CFDictionaryRef state);
    void RestoreSelection(CFDictionaryRef state, CFArrayRef selectionRanges, SInt32 start, SInt32 end, SInt32 top);
    void RestoreFolds(CFDictionaryRef state, CFArrayRef foldRanges);
    void DrawSplitter(CGContextRef context);
    ControlRef NewScrollBar();
    PEView* CreateSecondPane();
    void DisposeSecondPane();
    void LayoutScrollBars();
    void SyncScrollBars();
    bool HorizontalBarShown() const;
    // Whether the status bar takes its own row below the horizontal bar.
    bool FullWidthStatusBar();
    float ScrollBarsBottom();
    Rect ScrollBarCornerBox();
    void DrawLineNumberBar(SInt16 paneIndex, PEView* pane, CGContextRef context);
    void DrawPaneGutter(SInt16 paneIndex, CGContextRef context);
    void DrawPaneBackground(const Rect& area, CGContextRef context);
    void DrawGuides(PEView* pane, const Rect& area, CGContextRef context);
    // The engine's background hook: the view of the pane (through its
    // reference value, when it is a live text view) paints background and guides.
    static void DrawBackgroundHook(const CGRect* rect, PEView* pane, HIShapeRef shape, CGContextRef context);
    // The engine's scroll hook: a vertical move of a pane scrolls its
    // line-number bar (or gutter) with the text.
    static CGRect ScrollPaneHook(const CGRect* rect, CGFloat dx, CGFloat dy, PEView* pane);
    Rect ScrollPane(const Rect& rect, CGFloat dx, CGFloat dy, SInt16 paneIndex);
    // With syncing on, keeps the partner's pane 0 at the recorded offset
    // from this (frontmost) view's pane 0.
    void ScrollSyncPartner();
    // Starts the follow-up that checks the word a caret at oldOffset left.
    void ScheduleSpellingFollowUp(const CRangeList* oldRanges);
    // A typed character that ends a word has the word checked.
    void CheckSpellingAfterTyping(const TextStorageChange& change);
    // The follow-up timer's firing; false for another timer.
    bool SpellingFollowUpFired(CTimer* timer);
    static CTextView* ViewOfPane(const PEView* pane);
    void RegisterLiveView(bool live);
    // Selects the opener at `opener` for a moment, then puts the caret back
    // at caret with the top line it had.
    void FlashOpener(SInt32 opener, SInt32 caret);
    OSErr DeleteRange(SInt32 start, SInt32 end, bool newUndoStep, bool plainBackspace);
    void DeleteIndentationToTabStop(SInt32 start, SInt32* from);
    SInt32 BackspaceStart(SInt32 start);
    bool IsLineModifier(UInt32 modifiers, bool vertical) const;
    bool IsWordModifier(UInt32 modifiers, bool vertical) const;
    void RestartBriefTimer();
    void EndBriefSequence();
    SInt32 ClampTopLine(SInt32 line, SInt16 paneIndex);
    OSStatus InsertCharsWithColumn(const UniChar* chars, SInt32 length, CFStringRef undoKind, bool select,
                                   bool column);

    SmartPtr<CTextStorage> fTextStorage;
    PEViewInfoRec fPEViewInfo[kMaxPanes];
    PEView* fPEView[kMaxPanes] = {nullptr, nullptr};
    SInt16 fActivePEView = kNoViewIndex;
    CTextDocument* fDocument = nullptr;
    bool fModifiable = true;
    bool fPlainArrowScrolling = false;
    SInt32 fWheelDelta = 0;
    float fHorizontalOffset = -5;
    SInt32 fHorizontalMaximum = 0;
    ControlRef fHorizontalScrollBar = nullptr;
    bool fLayingOutScrollBars = false;
    ArrowInfo fArrowInfo;

    // Typing settings.
    bool fAutoIndent = false;
    bool fTrimWhitespaceWhenAutoIndenting = false;
    bool fIndentFromHardLine = true;
    bool fBraceAwareAutoIndent = false;
    bool fBalanceWhileTyping = false;
    bool fAutoExpandTabs = false;
    bool fUseTypographersQuotes = false;
    bool fDeleteIndentationToTabStop = false;
    bool fFlashingBalance = false;

    // The BRIEF Home/End sequence.
    SInt32 fBriefPressCount = 0;
    bool fBriefLastKeyWasHome = false;
    bool fBriefInSequence = false;
    CTimer* fBriefTimer = nullptr;
    CTimer* fScrollBarTimer = nullptr;  // the pending deferred scroll-bar update
    CTimer* fCaretTimer = nullptr;      // blinks the caret while the view is active
    CTimer* fURLCheckTimer = nullptr;   // opens the URL under a command-click unless another click comes
    double fLastClickTime = 0;
    FloatPoint fLastClickPoint{-32767, -32767};
    struct ReloadSelection {
        SInt32 start = 0, end = 0, topOffset = 0;
        bool caretFlag = true;
    } fReloadSelection;

    // Display.
    ObjectRef<NSColor*> fBackgroundColor;
    ObjectRef<NSColor*> fTextColor;
    ObjectRef<NSColor*> fPrimaryHighlightColor;
    ObjectRef<NSColor*> fSecondaryHighlightColor;
    bool fUseCustomHighlightColor = false;
    ObjectRef<NSColor*> fInsertionPointLineColor;
    bool fHighlightInsertionPoint = false;
    ObjectRef<NSColor*> fDifferenceColor;
    ObjectRef<NSColor*> fSelectedDifferenceColor;
    struct DifferenceRange {
        SInt32 start = kNoDifference, end = kNoDifference;
    };
    DifferenceRange fSelectedDifferenceRange;
    DifferenceRange fIsolatedDifferenceRange;
    NSObject* fColorSettingsObserver = nullptr;  // tokens kept by the notification centre
    NSObject* fColorSchemeObserver = nullptr;
    WrapInfo fWrapInfo[2] = {WrapInfo(), WrapInfo{false, 0, 0, 0}};
    SInt16 fPageGuideOffset = 0;
    Rect fLineNumberBarRect;
    Rect fGutterRect;
    bool fShowLineNumbers = false;
    bool fShowGutter = false;
    bool fShowPageGuide = false;
    bool fShowTabStops = false;
    bool fCheckSpellingAsYouType = false;
    bool fDeferLayoutAfterLiveResize = false;
    bool fSplittable = false;
    bool fMovingSplitBar = false;
    SInt32 fFollowedDisplayLineCount = -1;  // the active pane's display lines after the last edit followed
    Rect fSplitBarRect;
    Rect fSplitBarTrackRect;
    MTextViewStatusBarItems* fStatusBarItems = nullptr;
    double fSplitPosition = 0;
    double fPreviousSplitPosition = 50.0;
    SInt32 fScrollBarWidth = 15;
    bool fAutoHideHorizontalScrollBar = true;

    void GoToFunctionOfPopup(SInt16 entry);
    void ChooseMarkerOfPopup(const StatusBarPopupChoice& choice);
    std::string IncludedFilePathOfPopup(const StatusBarPopupChoice& choice);
    void ApplyChosenLanguage(const StatusBarPopupChoice& choice);
    void ApplyChosenEncoding(const StatusBarPopupChoice& choice);
    void ApplyChosenMagnification(const StatusBarPopupChoice& choice);

    static CommandPerformer sCommandPerformer;
    static TextOptionsSheetPresenter sTextOptionsSheetPresenter;
    static TextCommandSender sTextCommandSender;
    static SyntheticTextWindowMaker sSyntheticTextWindowMaker;
    static int PerformInSyntheticView(CAEText* text, TAEServerEvent& event);
    // Clear undo works on the storage alone (the view's, else storage).
    static int PerformTextEditEvent(CTextView* view, TAEServerEvent& event, CTextStorage* storage = nullptr);
    static WordPatternSearch sWordPatternSearch;
    static bool sLineHeightInstanceHighlighting;
    static bool sTickMarksForInstances;
    static bool sTickMarksForSpellingErrors;
    static SInt32 sExtraSpaceMode;
    static float sGuideAlpha;
    static float sStrongGuideAlpha;
    static bool sReportingPaneFault;
    bool fJumping = false;  // a selection is being made that the jump stack must not record
    JumpStack fJumpBackStack;
    SInt32 fSyncScrollOffset = 0;
    JumpStack fJumpForwardStack;
    static SInt32 sFoldMenuLevel;
    bool fContextSelectionWasEmpty = true;
    // The word the contextual menu's spelling items are about, its offsets
    // (-1 when none) and the guesses offered for it; kept until the menu closes.
    ObjectRef<CFStringRef> fContextWord;
    SInt32 fContextWordStart = -1, fContextWordEnd = -1;
    std::vector<std::u16string> fSpellingGuesses;
    NSInteger fSpellDocumentTag = 0;
    bool fInstanceHighlightAllowed = true;
    CTimer* fInstanceHighlightTimer = nullptr;
    CTimer* fSpellingTimer = nullptr;  // checks the word the insertion point left
    SInt32 fSpellingOffset = -1;       // where it was
    std::unique_ptr<CSpellChecker> fSpellChecker;
    FoldIndicatorState fFoldIndicatorState;
    ObjectRef<CFStringRef> fLiveMatchString;
    bool fLiveMatchWholeWords = false;
    UInt64 fLiveMatchToken = 0;
    std::unique_ptr<CLiveMatchSearcher> fLiveMatchSearcher;
    std::shared_ptr<LiveMatchOwner> fLiveMatchOwner;
    CAETempRecord fPrintSettings;
    bool fPrintSettingsFollowPreferences = true;
    std::unique_ptr<PEPrintGraphicsDelegate> fPrintDelegate;
    ObjectRef<CFURLRef> fLastAppliedFileURL;  // the file last applied as a filter
    std::shared_ptr<std::atomic<bool>> fSpeaking;  // set while a synthesizer speaks for the view
    std::shared_ptr<ChildStopHandle> fSpeechStop;  // ends the synthesizer of the speech in progress
    static bool sNumericKeypadMovesCursor;
    DragStuff fDragStuff;
    std::unique_ptr<std::vector<std::unique_ptr<CPEDropItem>>> fPendingDropItems;
    std::shared_ptr<CTextView*> fDropToken;  // the queued drop processing holds it weakly
};
