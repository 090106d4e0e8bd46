#pragma once
// BigListRec: the list engine beneath every big list. One column of rows of
// equal height: how many rows there are, which are hidden (kept but neither
// drawn nor counted for scrolling) and which are selected, the row at the
// top, a vertical scroll bar and an optional horizontal one, and the
// arithmetic that maps rows to rectangles and points to rows. It knows
// nothing of what a row shows: its owner supplies a draw procedure and may
// keep one opaque item pointer per row.
//
// Life: BigListNew makes the record (owned by its caller) with its scroll
// bars, BigListDispose disposes the bars through the delegate and frees it.
// The delegate (the host view) is not owned and must outlive the record.
//
// Failure: BigListNew answers paramErr without a window or a draw procedure
// and memFullErr when memory runs out, leaving nothing allocated. Every other
// operation takes an out-of-range row as "nothing to do": setters change
// nothing, queries answer -1, false, null or the empty rectangle. A row-array
// growth that fails leaves every array as it was (memFullErr).
//
// Main thread only.

#include "Graphics/CGContext.h"
#include "Graphics/CGImage.h"
#include "Graphics/HIShape.h"
#include "HIToolbox/CarbonEventLoop.h"
#include "HIToolbox/Drag.h"
#include "HIToolbox/HIView.h"
#include "HIToolbox/MacWindows.h"
#include "foundation/Rect.h"

#include <cstdint>
#include <functional>
#include <vector>

struct BigListRec;

// Row drawing parts handed to the draw procedure.
enum BigListRowPart : short {
    kBigListPartPrepare = 0,     // set up colours, draw nothing
    kBigListPartBackground = 1,  // fill the row's background
    kBigListPartContent = 2,     // content of an unselected row (source-list style: of every row)
    kBigListPartSelectedContent = 4,
};

// Scroll-bar parts the scrolling functions take.
enum : ControlPartCode {
    kBigListPartUpArrow = 20,
    kBigListPartDownArrow = 21,
    kBigListPartPageUp = 22,
    kBigListPartPageDown = 23,
    kBigListPartToTop = 24,
    kBigListPartToBottom = 25,
    kBigListPartThumb = 129,
};

// How BigListScrollToRow places a row that is not on the page.
enum : int {
    kBigListScrollToTop = 0,
    kBigListScrollToMiddle = 1,
    kBigListScrollToBottom = 2,
    kBigListScrollToTopAlways = 3,
};

using BigListDrawProc = void (*)(BigListRec* record, int row, const Rect* frame, short part, HIShapeRef update,
                                 CGContextRef context, void* item);
// Non-zero ends mouse tracking and becomes the click's answer.
using BigListTrackProc = short (*)(BigListRec* record, float v, float h, short modifiers, int anchorRow);
using BigListDropRowProc = int (*)(BigListRec* record, float v, float h, bool* between);
using BigListDropFeedbackProc = void (*)(BigListRec* record, int row, bool show, bool between);
using BigListHScrollProc = void (*)(BigListRec* record, short delta);
using BigListSelectionChangedProc = void (*)(BigListRec* record, bool changed);
using BigListScrollBlock = std::function<void(void* refCon)>;
using BigListDrawBlock = std::function<void(HIShapeRef shape, CGContextRef context)>;

// The drop-feedback value that turns feedback off.
extern const BigListDropFeedbackProc kBigListNoDropFeedback;

// The host interface: the view a list lives in implements it.
class BigListGraphicsDelegate {
public:
    virtual ~BigListGraphicsDelegate() = default;
    virtual WindowRef GetWindow() = 0;
    // The view that becomes the scroll bars' parent; may be null.
    virtual HIViewRef GetView() = 0;
    virtual void InvalidateShape(HIShapeRef shape, bool renderNow) = 0;
    virtual bool SetControlActive(ControlRef control, bool active) = 0;
    virtual bool SetControlVisible(ControlRef control, bool visible) = 0;
    virtual Rect GetControlBounds(ControlRef control) = 0;
    virtual void SetControlBounds(ControlRef control, const Rect& bounds) = 0;
    virtual void SetControlValue(ControlRef control, SInt32 value) = 0;
    virtual SInt32 GetControlValue(ControlRef control) = 0;
    virtual void SetControlMaximum(ControlRef control, SInt32 maximum) = 0;
    virtual SInt32 GetControlMaximum(ControlRef control) = 0;
    virtual void SetControlViewSize(ControlRef control, SInt32 viewSize) = 0;
    virtual void DisposeControl(ControlRef control) = 0;
    virtual void DrawShapeWithBlock(HIShapeRef shape, const BigListDrawBlock& block) = 0;

    void InvalidateRect(const Rect& rect, bool renderNow);
    // The window's port size with a zero origin; all zero when unknown.
    Rect GetWindowPortBounds();
};

struct BigListRec {
    BigListGraphicsDelegate* delegate = nullptr;
    HIViewRef hostView = nullptr;
    WindowRef window = nullptr;
    Rect bounds;
    Rect contentRect;
    SInt32 rowCount = 0;
    SInt32 hiddenCount = 0;
    float rowHeight = 0;
    bool hasItems = false;
    bool active = false;
    bool focused = false;
    bool followsWindowActivity = false;
    BigListDrawProc drawProc = nullptr;
    BigListTrackProc trackProc = nullptr;
    BigListDropRowProc dropRowProc = nullptr;
    BigListDropFeedbackProc dropFeedbackProc = nullptr;
    BigListHScrollProc hScrollProc = nullptr;
    BigListSelectionChangedProc selectionChangedProc = nullptr;
    void* refCon = nullptr;
    SInt32 firstRow = 0;
    SInt32 rowsPerPage = 0;
    SInt32 fullRowsPerPage = 0;
    SInt16 hScrollWidth = 0;
    ControlRef vScrollBar = nullptr;
    ControlRef hScrollBar = nullptr;
    bool vScrollNeeded = false;
    double lastClickTime = 0;
    UInt32 lastClickModifiers = 0;
    SInt32 lastClickRow = 0;
    SInt32 keyScrollMode = kBigListScrollToTop;
    SInt32 keyScrollModeIfBelow = kBigListScrollToBottom;
    bool sourceListStyle = false;
    bool alternatingRows = false;
    SInt32 wheelCount = 0;
    float hOffset = 0;
    bool extendValid = false;
    bool shown = true;
    SInt32 keyAnchor = 0;
    SInt32 keyEnd = 0;
    SInt32 anchorRow = -1;
    SInt32 dropRow = -1;
    bool dropHiliteShown = false;
    bool dropBetween = false;
    std::vector<uint8_t> selected;
    std::vector<uint8_t> hidden;
    std::vector<void*> items;
    float scrollBarWidth = 15;
    float growBoxSize = 15;
    bool deferNotify = false;
    bool changedWhileDeferred = false;
    SInt32 pendingSelectRow = -1;
    EventLoopTimerRef clickTimer = nullptr;
    SInt32 updateDepth = 0;
    bool savedShown = false;
    bool renderNow = false;
    BigListScrollBlock scrollBlock;
    HIShapeRef dropHiliteShape = nullptr;
    SInt32 insertionRow = -1;
    // Ours: a plain click's drag selection has left the clicked row, so that
    // pressing on one row of a multiple selection keeps it until then.
    bool trackLeftClickedRow = false;
};

// --- Lifetime and appearance -------------------------------------------------
// controlSize: 1 small bars, -1 small in floating windows, else regular.
OSStatus BigListNew(Rect bounds, HIViewRef hostView, BigListGraphicsDelegate* delegate, float rowHeight,
                    bool hasItems, short controlSize, bool hasHorizontalScrollBar, BigListDrawProc drawProc,
                    BigListRec** out);
void BigListDispose(BigListRec* record);
void BigListShow(BigListRec* record);
void BigListHide(BigListRec* record);
bool BigListIsShown(const BigListRec* record);
void BigListBeginUpdate(BigListRec* record);
void BigListEndUpdate(BigListRec* record);
void BigListActivate(BigListRec* record, bool active, bool focused, bool enableScrollBars);
bool BigListIsActive(const BigListRec* record);
bool BigListIsFocused(const BigListRec* record);
bool BigListIsActiveAndFocused(const BigListRec* record);
void BigListSetUseWindowActiveState(BigListRec* record, bool follows);
bool BigListGetUseWindowActiveState(const BigListRec* record);
bool BigListSetSourceListStyle(BigListRec* record, bool on);
bool BigListGetSourceListStyle(const BigListRec* record);
bool BigListSetAlternatingRows(BigListRec* record, bool on);
bool BigListGetAlternatingRows(const BigListRec* record);
void BigListInvalidate(BigListRec* record);
void BigListInvalidateRect(BigListRec* record, const Rect& rect, bool renderNow);

// --- Geometry ----------------------------------------------------------------
void BigListSetSize(BigListRec* record, float width, float height);
void BigListMoveTo(BigListRec* record, float left, float top);
Rect BigListGetBounds(const BigListRec* record);
void BigListSetRowHeight(BigListRec* record, float rowHeight);
float BigListGetRowHeight(const BigListRec* record);
int BigListGetRowsPerPage(const BigListRec* record);
int BigListGetFullRowsPerPage(const BigListRec* record);
// The row's frame with the 4-point content indent; empty for a hidden row
// and for a row out of range.
Rect BigListGetRowFrame(const BigListRec* record, int row);
// The row's frame without the indent (hidden rows: empty; past the end: filler).
Rect BigListCalcRowFrame(const BigListRec* record, int row);
int BigListRowAtPoint(const BigListRec* record, float v, float h);
int BigListRowAtV(const BigListRec* record, float v);
void BigListGetVisibleRange(const BigListRec* record, int* first, int* last);
void BigListGetFullyVisibleRange(const BigListRec* record, int* first, int* last);
bool BigListIsRowOnPage(const BigListRec* record, int row);
bool BigListIsRowFullyOnPage(const BigListRec* record, int row);
int BigListPageEnd(const BigListRec* record, int n);
ControlRef BigListGetVScrollBar(const BigListRec* record);
ControlRef BigListGetHScrollBar(const BigListRec* record);

// --- Rows --------------------------------------------------------------------
// noErr, or memFullErr with nothing changed.
OSStatus BigListInsertRows(BigListRec* record, int at, int count);
void BigListDeleteRows(BigListRec* record, int first, int count);
void BigListDeleteSelectedRows(BigListRec* record);
int BigListCountRows(const BigListRec* record);
bool BigListSetRowVisible(BigListRec* record, int row, bool visible);
bool BigListIsRowHidden(const BigListRec* record, int row);
void BigListSetRowItem(BigListRec* record, int row, void* item);
void* BigListGetRowItem(const BigListRec* record, int row);
// -1 when absent, and also when the record keeps no items (so that no caller
// acts on row 0 of an index list by mistake).
int BigListFindRowItem(const BigListRec* record, const void* item);
void BigListSetRefCon(BigListRec* record, void* refCon);
void* BigListGetRefCon(const BigListRec* record);

// --- Selection -----------------------------------------------------------------
constexpr int kBigListLastRow = INT32_MAX;
bool BigListSetRangeSelectedEx(BigListRec* record, int first, int last, bool value, bool notify);
bool BigListSetRangeSelected(BigListRec* record, int first, int last, bool value);
bool BigListSetRowSelected(BigListRec* record, int row, bool value);
bool BigListSetAllSelected(BigListRec* record, bool value);
bool BigListSelectOnly(BigListRec* record, int row);
bool BigListIsRowSelected(const BigListRec* record, int row);
int BigListCountSelectedRows(const BigListRec* record);
bool BigListHasSelection(const BigListRec* record);
int BigListGetFirstSelectedRow(const BigListRec* record);
int BigListGetLastSelectedRow(const BigListRec* record);
int BigListNextSelectedRow(const BigListRec* record, int from);
int BigListPrevSelectedRow(const BigListRec* record, int from);
int BigListNextUnselectedRow(const BigListRec* record, int from);
int BigListPrevUnselectedRow(const BigListRec* record, int from);
int BigListGetFirstUnselectedRow(const BigListRec* record);
int BigListGetLastUnselectedRow(const BigListRec* record);
int BigListNextVisibleRow(const BigListRec* record, int row);
int BigListPrevVisibleRow(const BigListRec* record, int row);
void BigListSetSelectionChangedProc(BigListRec* record, BigListSelectionChangedProc proc);

// --- Scrolling -----------------------------------------------------------------
void BigListScrollRows(BigListRec* record, int delta);
void BigListScrollToRow(BigListRec* record, int row, int mode, int modeIfBelow);
void BigListScrollToRowPartial(BigListRec* record, int row, int mode, int modeIfBelow);
void BigListScrollToRowEx(BigListRec* record, int row, int mode, int modeIfBelow, bool fullRowsOnly);
void BigListScrollByPart(BigListRec* record, ControlPartCode part);
void BigListHScrollByPart(BigListRec* record, ControlPartCode part);
void BigListScrollHorizontally(BigListRec* record, float delta);
void BigListSetWheelCount(BigListRec* record, int count);
void BigListClampScroll(BigListRec* record);
void BigListSetScrollBlock(BigListRec* record, BigListScrollBlock block);
void BigListSetHScrollWidth(BigListRec* record, short width);
int BigListGetHScrollWidth(const BigListRec* record);
void BigListSetHScrollProc(BigListRec* record, BigListHScrollProc proc);
void BigListSetKeyScrollModes(BigListRec* record, int mode, int modeIfBelow);
void BigListGetKeyScrollModes(const BigListRec* record, int* mode, int* modeIfBelow);
// The scroll-bar refreshes (nothing while a batch is open).
void BigListUpdateVScroll(BigListRec* record);
void BigListUpdateHScroll(BigListRec* record, bool invalidate);
void BigListSyncFirstRow(BigListRec* record);

// --- Drawing, mouse, keyboard and drag feedback ---------------------------------
void BigListDraw(BigListRec* record, HIShapeRef update, CGContextRef context);
void BigListDrawRows(BigListRec* record, int first, int last, HIShapeRef update, CGContextRef context,
                     bool forDragImage);
short BigListClick(BigListRec* record, float v, float h, UInt32 modifiers, double eventTime, bool* doubleClick);
void BigListSetTrackProc(BigListRec* record, BigListTrackProc proc);
short BigListDefaultTrackProc(BigListRec* record, float v, float h, short modifiers, int anchorRow);
bool BigListHandleKey(BigListRec* record, UInt16 charCode, UInt32 modifiers);
OSStatus BigListDragTrack(BigListRec* record, DragRef drag, float v, float h);
int BigListEndDragTrack(BigListRec* record);
void BigListSetDropProcs(BigListRec* record, BigListDropRowProc rowProc, BigListDropFeedbackProc feedbackProc);
int BigListDropRowAt(BigListRec* record, float v, float h, bool* between);
void BigListDrawDropFeedback(BigListRec* record, int row, bool show, bool between);
// A new shape (the caller releases it) of the selected rows on the page.
HIShapeRef BigListCopySelectedRowsShape(BigListRec* record, bool screenCoordinates, OSStatus* err);
// A picture of the selected rows (the caller releases it); null for a null
// record or a null or empty shape.
CGImageRef BigListCreateDragImage(BigListRec* record, HIShapeRef selectedRowsShape);
// Removes a pending select-alone timer.
void BigListRemoveClickTimer(BigListRec* record);
// The scroll bars' action procedures.
void BigListVScrollAction(ControlRef control, ControlPartCode part);
void BigListHScrollAction(ControlRef control, ControlPartCode part);

// Brackets a batch of changes: scroll bars and invalidation are worked out
// once, at the end of the outermost batch.
class StBigListUpdate {
public:
    explicit StBigListUpdate(BigListRec* record) : fRecord(record) {
        if (fRecord)
            BigListBeginUpdate(fRecord);
    }
    ~StBigListUpdate() {
        if (fRecord)
            BigListEndUpdate(fRecord);
    }
    StBigListUpdate(const StBigListUpdate&) = delete;
    StBigListUpdate& operator=(const StBigListUpdate&) = delete;

private:
    BigListRec* fRecord;
};

// Saves the context's graphics state and clips; restores it when it goes.
class StCGClipSaver {
public:
    StCGClipSaver(CGContextRef context, const Rect& clip);
    // A null shape only saves.
    StCGClipSaver(CGContextRef context, HIShapeRef shape);
    virtual ~StCGClipSaver();
    StCGClipSaver(const StCGClipSaver&) = delete;
    StCGClipSaver& operator=(const StCGClipSaver&) = delete;

private:
    CGContextRef fContext;
};
