#pragma once
// CBigList: the list object every list and outline is built from. It owns
// one list-engine record (BigListRec) and adds one row object per row
// (CBigListItem), the row height, type-to-select, the colours of a row,
// coalesced broadcasts of selection changes, wheel scrolling and the
// list-level drag protocol (CBigListDragging.cpp).
//
// Life: constructed without a record; Create makes it (the list is unusable
// until then). The list owns its items: removing rows deletes them, and the
// destructor deletes every row's item. An item detached first (its row slot
// emptied) survives. The graphics delegate is not owned and must outlive the
// list.
//
// Failure: OS statuses: paramErr from Create on a list that exists or has no
// window, the engine's statuses otherwise. Rows out of range are "nothing":
// setters change nothing, queries answer null, false or an empty rectangle.
//
// Broadcasts (the parameter is the list unless said otherwise):
// kMsgBigListDidChangeSelectedItems once on the event-loop turn after any
// number of selection changes; kMsgBigListHoverItemClicked with a
// BigListHoverClick record. Main thread only.

#include "controls/BigListRec.h"

#include "CoreFoundation/CFString.h"
#include "foundation/ObjectRef.h"
#include "HIToolbox/Drag.h"
#include "HIToolbox/HITheme.h"
#include "controls/FloatPoint.h"
#include "controls/ScrollWheelAdapter.h"
#include "foundation/CBroadcaster.h"
#include "foundation/CListener.h"
#include "foundation/CTimer.h"

#include <string>
#include <vector>

class CBigList;
class NSImage;

extern const CFStringRef kMsgBigListDidChangeSelectedItems;
extern const CFStringRef kMsgBigListDidChangeHoverItem;
extern const CFStringRef kMsgBigListHoverItemClicked;

// The list's own drag flavour sits on this item of a drag.
constexpr DragItemRef kBigListOwnFlavorItem = 0xBEEFFACE;

class CBigListItem {
public:
    explicit CBigListItem(CBigList* list = nullptr) : fList(list) {}
    virtual ~CBigListItem() = default;
    CBigListItem(const CBigListItem&) = delete;
    CBigListItem& operator=(const CBigListItem&) = delete;

    // Draws the row; subclasses draw their content and move rowRect's left
    // edge past what they drew.
    virtual void Draw(Rect& rowRect, HIShapeRef update, CGContextRef context);
    virtual void DrawForDragImage(Rect& rowRect, CGContextRef context);
    virtual void PrepareColors();
    virtual bool IsDrawnUnselected();
    // The text type-to-select finds this row by (not owned); null leaves the
    // row out.
    virtual CFStringRef GetMatchText() { return nullptr; }
    virtual void AdjustDropLine(float* inset, float* width, float* verticalOffset, float* thickness);
    // The name of the row button image; null for a row without a button. A
    // name ending in "_Modified" gets a grey ring around its button.
    virtual CFStringRef GetImageName() { return nullptr; }

    CBigList* GetList() const { return fList; }
    void SetList(CBigList* list) { fList = list; }
    int GetRow() const { return fRow; }
    void SetRow(int row) { fRow = row; }
    bool IsDrawingForDragImage() const { return fDrawingForDragImage; }

    bool IsSelected() const;
    bool IsVisibleOnScreen() const;
    bool SetSelected(bool selected);
    bool SelectOnly();
    void SetRowVisible(bool visible);
    CBigListItem* GetNextSelectedItem() const;
    CBigListItem* GetPreviousSelectedItem() const;
    CBigListItem* GetNextUnselectedItem() const;
    CBigListItem* GetPreviousUnselectedItem() const;
    void Redraw();
    void RedrawNow();
    Rect GetFrame() const;

protected:
    CBigList* fList;
    int fRow = -1;
    bool fDrawingForDragImage = false;
};

struct BigListHoverClick {
    CBigList* list;
    int row;
    CBigListItem* item;
};

class CBigList : public ScrollWheelAdapter, public CListener, public CTimerTarget, public CBroadcaster {
public:
    struct MatchTypingItem {
        int row;
        ObjectRef<CFStringRef> text;  // lower-cased copy
    };
    // The colours of the row being drawn, written by PrepareColors.
    struct RowColors {
        ThemeBrush textBrush = -1;
        ThemeBrush secondTextBrush = -1;
        ThemeBrush backgroundBrush = -2;
    };

    CBigList(Rect bounds, BigListGraphicsDelegate* delegate, bool typeToSelect, float rowHeight,
             bool followsListFont, bool dragEnabled, OSType dragFlavor);
    CBigList(HIViewRef hostView, BigListGraphicsDelegate* delegate, bool typeToSelect, float rowHeight,
             bool followsListFont, bool dragEnabled, OSType dragFlavor);
    ~CBigList() override;

    // Whether the list is handling a mouse click now (its rows must not change under it).
    bool IsHandlingClick() const { return fInClick; }

    // The scroll-wheel target (the window and the bounds rounded outward to
    // whole points, in window content coordinates, while shown; every list
    // is registered from construction) and wheel scrolling.
    void GetScrollTarget(WindowRef* outWindow, QDRect* outBounds) override;
    OSStatus ScrollByWheel(EventRef event, EventMouseWheelAxis axis, SInt32 delta) override;
    virtual bool UsesRowItems() { return true; }
    void ListenToMessage(CFStringRef message, TObject* object, void* param) override;
    virtual OSStatus Create(bool acceptsDrops);
    virtual void DeleteRows(int first, int count);
    virtual void DrawRowItem(int row, const Rect& rect, CGContextRef context);
    virtual void Activate(bool windowActive, bool focused, bool keyOrFloating);
    virtual void Draw(HIShapeRef update, CGContextRef context);
    virtual OSStatus Click(FloatPoint point, UInt32 modifiers, double time, bool* doubleClick);
    virtual bool IsInDragTrackingArea(DragRef drag, FloatPoint point);
    virtual int GetDropRow(FloatPoint point, bool* between);
    virtual void ShowDropHighlight(int row, bool show, bool between);
    virtual OSErr TrackRowDrag(FloatPoint point, UInt32 modifiers, int anchorRow);
    virtual void DidScrollHorizontally(short) {}
    virtual void ResetClickState() { fDragStarted = false; }
    void TimerFired(CTimer* timer, UInt32 message, void* data) override;
    virtual OSStatus SetDragImage(DragRef drag);
    virtual OSErr DragTrackingHandler(DragTrackingMessage message, WindowRef window, DragRef drag);
    virtual OSErr DragReceiveHandler(WindowRef window, DragRef drag);
    virtual OSErr InstallDragSendProc(DragRef drag);
    virtual OSErr AddDragFlavors(DragRef drag);
    virtual void DragDidEnd() {}
    virtual OSErr SendDragData(FlavorType flavor, DragItemRef item, DragRef drag);
    virtual OSErr AcceptDrop(DragRef drag, bool fromThisList, bool optionKey);
    virtual OSErr ReceiveForeignDrop(DragRef, bool, bool, int) { return dragNotAcceptedErr; }
    virtual OSErr ReceiveInternalDrop(CBigList* source, int row, bool sameList, bool copy);
    virtual OSErr HandleInternalDrop(CBigList*, int, bool, bool) { return noErr; }
    virtual OSErr DropCompleted(CBigList*, int, bool, bool) { return noErr; }
    virtual bool HandleKeyDown(UInt16 charCode, UInt16 keyCode, UInt32 modifiers, double time);
    virtual void DeleteSelectedRows();
    virtual void AdjustLayout() {}
    // The row under the point, its frame and CopyHelpTagContent's text
    // (owned by the caller); false with no text.
    virtual bool GetHelpTag(FloatPoint point, CFStringRef* outText, Rect* outRect);
    virtual bool CopyHelpTagContent(int row, CFStringRef* outText);
    virtual Rect GetRowFrame(int row);
    virtual bool IsPointInRowButton(FloatPoint point);
    virtual bool RowHasButton(int row) { return GetRowImageName(row) != nullptr; }
    virtual OSErr BuildMatchTypingList();
    // Adds a row's match text, lower-cased, to the type-to-select index
    // (nothing for null); memFullErr when it cannot be copied.
    OSErr AddMatchTypingText(int row, CFStringRef text);
    virtual CFStringRef GetRowImageName(int row);
    virtual NSImage* GetImageNamed(CFStringRef name);
    virtual void DrawRowPart(int row, Rect& rect, short part, HIShapeRef update, CGContextRef context, void* item);
    virtual void DidScroll() {}

    // --- Rows and items
    BigListRec* GetRecord() const { return fRecord; }
    WindowRef GetWindow() const { return fWindow; }
    int CountRows() const { return BigListCountRows(fRecord); }
    CBigListItem* GetItem(int row) const;
    void SetRowItem(int row, CBigListItem* item);
    OSErr InsertRows(int first, int count);

    // --- Selection
    bool SetRowSelected(int row, bool selected);
    bool SetRowsSelected(int first, int last, bool selected);
    bool SetAllSelected(bool selected);
    bool SelectOnlyRow(int row);
    CBigListItem* GetFirstSelectedItem() const;
    CBigListItem* GetLastSelectedItem() const;
    CBigListItem* GetFirstUnselectedItem() const;
    CBigListItem* GetLastUnselectedItem() const;
    bool GetAlternatingRowColors() const { return BigListGetAlternatingRows(fRecord); }
    bool SetAlternatingRowColors(bool on) { return BigListSetAlternatingRows(fRecord, on); }
    // The flag of the selection notice being broadcast.
    bool GetSelectionChangeFlag() const { return fSelectionChangeFlag; }

    // --- Drawing
    void InvalidateAll();
    void RedrawRow(int row);
    void InvalidateRect(const Rect& rect, bool renderNow);
    void InvalidateScrollBars();
    bool IsShown() const { return BigListIsShown(fRecord); }
    float ComputeRowHeight();
    float GetRowHeight() const { return fRowHeight; }
    const RowColors& GetRowColors() const { return fRowColors; }
    RowColors& RowColorsToPrepare() { return fRowColors; }
    bool IsRenderingDragImage() const { return fRenderingDragImage; }
    bool IsPrinting() const { return fPrinting; }
    // Whether the list draws with the active look (selection colours).
    bool HasActiveLook() const;
    // The row colours of PrepareColors for a row index (items or not).
    void PrepareRowColors(int row);

    // --- Row buttons
    // The 16 x 16 button at the right end of a row's frame.
    static Rect RowButtonRect(const Rect& rowFrame);
    // The row whose button is under the mouse (-1 for none).
    int GetHoverRow() const { return fHoverRow; }
    // Whether the row's button is being tracked and the mouse is inside it.
    bool IsRowButtonPressed(int row) const { return fButtonPressed && fButtonRow == row; }
    // The grey of the ring around modified buttons.
    static float ModifiedRingGrayLevel();

    // --- Type-to-select
    void ResetTyping();
    bool IsTypingInProgress() const;
    void AppendTypedCharacter(UInt16 character, double time);
    bool SelectTypedMatch();
    bool SelectAdjacentMatch(bool forward);
    void ClearMatchTypingList();
    // The time-out after which typing starts afresh, in seconds.
    static double TypingTimeout();

    // --- Dragging
    bool IsDragEnabled() const { return fDragEnabled; }
    OSType GetDragFlavor() const { return fDragFlavor; }
    bool HasOwnDragFlavor() const { return fDragFlavor != 0 && fDragFlavor != 0xFFFFFFFF; }
    bool AcceptsDrops() const { return fAcceptsDrops; }
    // Starts a drag of the selected rows from a click at `point` (window
    // content coordinates) and tracks it to its end; the first failure, or
    // userCanceledErr after a completed drag.
    OSErr StartRowDrag(FloatPoint point);
    // Whether `list` is a live list with drag handlers (the only lists whose
    // address an internal drop may name).
    static bool IsLiveDragList(const CBigList* list);
    static CBigList* GetDragSourceList();
    // Screen points and the list's own coordinates (the host view's, or the
    // window content's without one).
    FloatPoint ListPointFromScreen(HIPoint screen) const;
    HIPoint ScreenPointFromList(FloatPoint point) const;

protected:
    void EnsureMatchTypingList();
    void InstallDragHandlers();
    void RemoveDragHandlers();
    OSErr RunDrag(DragRef drag, FloatPoint point);

    BigListRec* fRecord = nullptr;
    Rect fBounds;
    CTimer* fDragTrackingTimer = nullptr;
    WindowRef fDragTrackingWindow = nullptr;
    DragRef fDragTrackingDrag = nullptr;
    int fRowAtLeave = -1;  // the drop row when the drag last left the window
    bool fHasHorizontalScrollBar = false;
    UInt16 fScrollBarSize = 0xFFFF;
    bool fAcceptsDrops = true;
    bool fFollowsListFont = false;
    bool fDragEnabled = false;
    OSType fDragFlavor = 0;
    bool fDragStarted = false;
    bool fButtonClicked = false;
    CTimer* fClickTimer = nullptr;
    CTimer* fSelectionTimer = nullptr;
    bool fDragHandlersInstalled = false;
    bool fRowHeightValid = false;
    float fComputedRowHeight = 0;
    RowColors fRowColors;
    bool fRenderingDragImage = false;
    std::vector<MatchTypingItem> fMatchTypingItems;
    bool fMatchTypingValid = false;
    std::u16string fTypedText;
    double fLastTypedTime = 0;
    bool fPrinting = false;
    WindowRef fWindow = nullptr;
    HIViewRef fHostView = nullptr;
    BigListGraphicsDelegate* fDelegate = nullptr;
    float fRowHeight = 0;
    float fMinimumRowHeight = 0;
    bool fTypeToSelect = false;
    bool fInClick = false;
    int fHoverRow = -1;
    bool fButtonTracking = false;
    bool fButtonPressed = false;
    int fButtonRow = -1;
    EventHandlerRef fHoverHandler = nullptr;
    bool fSelectionChangeFlag = false;
    int fSelectionNotifySuppression = 0;

private:
    static void DrawProc(BigListRec* record, int row, const Rect* frame, short part, HIShapeRef update,
                         CGContextRef context, void* item);
    static void SelectionChangedProc(BigListRec* record, bool changed);
    static void HScrollProc(BigListRec* record, short delta);
    static short TrackProc(BigListRec* record, float v, float h, short modifiers, int anchorRow);
    static int DropRowProc(BigListRec* record, float v, float h, bool* between);
    static void DropFeedbackProc(BigListRec* record, int row, bool show, bool between);
    static OSErr DragTrackingThunk(DragTrackingMessage message, WindowRef window, void* refcon, DragRef drag);
    static OSErr DragReceiveThunk(WindowRef window, void* refcon, DragRef drag);
    static OSErr DragSendThunk(FlavorType flavor, void* refcon, DragItemRef item, DragRef drag);
    static OSStatus HoverHandler(EventHandlerCallRef call, EventRef event, void* data);
    void TrackHover(HIPoint screenPoint);
    void TrackRowButton(int row, FloatPoint point);
    void CommonInit();
};
