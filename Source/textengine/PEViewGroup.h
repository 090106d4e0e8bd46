#pragma once
// PEViewGroup: the layout state the panes of one text view share (the upper
// and lower pane of a split view are one group; another window on the same
// text is another group): font and metrics, tabs, wrapping and the
// display-line table, collapsed folds, the selection, highlight lists and
// colours. The PE functions below take a pane and work through its group.
//
// Display lines: without soft wrap and folds (wrap mode 0) they are the hard
// lines. Wrap mode 1 breaks lines at the pane's width, 2 at a number of
// characters; mode 3 is unwrapped but goes through the display-line table
// because folds are collapsed (a collapsed fold joins the lines it spans into
// one and shows as a placeholder). Modes 1 and 2 also honour collapsed folds.

#include "Graphics/CGContext.h"
#include "Graphics/HIShape.h"
#include "CoreServices/Events.h"
#include "foundation/CRangeList.h"
#include "foundation/ObjectRef.h"
#include "foundation/Rect.h"
#include "textengine/CFoldList.h"
#include "textengine/CustomHiliteRange.h"
#include "textengine/PEColumnIndex.h"
#include "textengine/PEGraphicsDelegate.h"
#include "textengine/PERec.h"
#include "textengine/PEView.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class NSColor;
class NSFont;
class NSMutableDictionary;
class TextLineFont;
class TextLineLayout;
class PELineLayoutCache;
class PESelection;

// The selection: a range list with the caret flag.
class CSelRanges : public CRangeList {
public:
    using CRangeList::CRangeList;
    bool caretFlag = false;
};

// One entry of a wrapped-line table.
struct PELineInfoRec {
    SInt32 length;  // UTF-16 units, the line break included when the line ends one
    SInt16 indent;  // wrap indentation in points
    SInt16 reserved;
};
static_assert(sizeof(PELineInfoRec) == 8);

enum : SInt16 {
    kPEWrapNone = 0,
    kPEWrapToWindow = 1,
    kPEWrapToCharacters = 2,
    kPEWrapFolded = 3,
};

// Statuses of PESetFont.
enum : OSStatus {
    kPEFontHasNoHeightErr = 13107,
    kPEFontHasNoWidthErr = 13108,
    kPELineTallerThanPaneErr = 13109,
};

// A range a text view keeps highlighted (a difference); start
// kPENoHighlightedRange or length 0 is none.
constexpr SInt32 kPENoHighlightedRange = INT32_MAX;
struct PEHighlightedRange {
    SInt32 start = kPENoHighlightedRange;
    SInt32 length = 0;
};

struct PEViewGroup {
    PERec* record = nullptr;
    std::vector<PEView*> panes;
    PEView* activePane = nullptr;

    // Font and metrics (points).
    ObjectRef<NSFont*> font;
    float lineSpacing = 1.0f;
    float magnification = 1.0f;
    SInt16 lineHeight = 0;
    float ascent = 0;
    float descent = 0;  // descent plus leading
    float charWidth = 0;
    float spaceWidth = 0;  // the width of U+00A0, the tab column
    SInt16 tabChars = 4;
    float tabWidth = 0;
    bool fixedPitch = false;
    bool ligatures = true;
    std::unique_ptr<TextLineFont> lineFont;

    // Colours and invisibles.
    ObjectRef<NSColor*> textColor;
    ObjectRef<NSColor*> textStyleColor;
    ObjectRef<NSColor*> backgroundColor;
    ObjectRef<NSColor*> invisibleSpacesColor;
    ObjectRef<NSColor*> invisibleOthersColor;
    void* invisiblesImage = nullptr;  // reset when either invisibles colour changes
    bool showInvisibles = false;
    bool showSpaces = false;
    bool useHardLineNumbers = false;

    // Wrapping and the display-line table.
    SInt32 displayLineCount = 1;
    SInt16 wrapMode = kPEWrapNone;
    SInt32 wrapChars = 80;
    float wrapWidth = 0;
    bool indentLikeFirstLine = false;
    SInt16 wrapExtraChars = 0;
    std::vector<SInt32> lineStarts;   // modes 1 and 2: start of every display line
    std::vector<SInt16> lineIndents;  // modes 1 and 2: indentation of every display line
    std::vector<SInt32> hiddenBefore;  // mode 3: hard lines hidden by the folds before fold i (prefix)

    // Collapsed folds.
    bool hasCollapsedFolds = false;
    CFoldList collapsedFolds;
    SInt32 layoutDeferralCount = 0;
    bool layoutPending = false;

    // Selection and highlights.
    CSelRanges selection;
    bool selectionHidden = false;
    CustomHiliteRange misspellings;
    CustomHiliteRange selectedTextInstances;
    CustomHiliteRange liveMatches;
    CustomHiliteRange quickFindMatches;
    CustomHiliteRange differences;
    CustomHiliteRange selectedDifference;
    CustomHiliteRange findResultPrimary;
    CustomHiliteRange findResultSecondary;
    PEHighlightedRange highlightedRanges[2];  // written by the text view
    bool suppressRedraw = false;

    // NSColor -> NSValue(style) of the colour operations; flushed when colours change.
    ObjectRef<NSMutableDictionary*> styleCache;

    // Laid-out lines, by display-line start.
    std::unique_ptr<PELineLayoutCache> layoutCache;
    UInt32 layoutGeneration = 1;
    // What stretches of a long line do to the column, kept from one layout to
    // the next (kept valid by edits, whatever the layout generation).
    PEColumnIndex columnIndex;

    PEViewGroup();
    ~PEViewGroup();
    PEViewGroup(const PEViewGroup&) = delete;
    PEViewGroup& operator=(const PEViewGroup&) = delete;

    // The custom highlight lists, drawn in this order.
    std::vector<CustomHiliteRange*> HighlightLists();
};

// What a segment-drawing hook gets: the layout of the segment and where it
// stands, so that it can colour parts of it (PEColorLayoutRange).
struct PELineLayoutContext {
    PERec* record = nullptr;
    PEView* pane = nullptr;
    TextLineLayout* layout = nullptr;
    SInt32 textOffset = 0;  // offset in the text of the segment's first unit
    SInt32 length = 0;
    NSColor* plainTextColor = nullptr;
    // What is drawn over a highlight and keeps the plain text colour: the
    // selection while the view draws it in its own highlight colours (null
    // otherwise), and the text view's two highlighted ranges.
    const CRangeList* highlightRanges = nullptr;
    PEHighlightedRange highlighted[2];
};

// Colours [start, start + length) (text offsets) of the segment's layout.
// Without force nothing when color equals the plain text colour; nothing for nil.
void PEColorLayoutRange(PELineLayoutContext* layout, NSColor* color, SInt32 start, SInt32 length, bool force);

// --- Panes -------------------------------------------------------------------------

// A new pane on record, drawn through delegate, in frame (null: the
// delegate's content bounds). With share, the pane joins share's group (a
// split view); otherwise it has a group of its own. Null for a null record.
PEView* PENewView(PEGraphicsDelegate* delegate, const Rect* frame, PERec* record, void* refCon,
                  PEView* share = nullptr);
void PEDisposeView(PEView* pane, PERec* record);
PEView* PEGetMainView(PERec* record);
PEView* PEGetViewAt(PERec* record, SInt32 index);
SInt32 PECountViews(PERec* record);
void PESetViewFrame(PEView* pane, const Rect& frame);
// The selection interface of a pane (PEView::selection; PENewView makes it).
PESelection* PENewPaneSelection(PEView* pane);
// Tells the panes of record that [start, oldEnd) became newLength units.
void PEViewsTextDidChange(PERec* record, SInt32 start, SInt32 oldEnd, SInt32 newLength);

// --- Font, tabs, colours, wrapping ---------------------------------------------------

OSStatus PESetFont(PEView* pane, NSFont* font, float lineSpacing, float magnification);
void PESetTabWidth(PEView* pane, SInt16 characters);
void PESetTextColor(PEView* pane, NSColor* color);
void PESetBackgroundColor(PEView* pane, NSColor* color);
void PESetInvisiblesColors(PEView* pane, NSColor* spaces, NSColor* others);
void PESetShowInvisibles(PEView* pane, bool showInvisibles, bool showSpaces);
OSErr PESetWrap(PEView* pane, SInt16 kind, SInt32 width, bool recalculate);
void PESetWrapIndentation(PERec* record, bool indentLikeFirstLine, SInt16 extraCharacters);
void PESetHardLineNumbers(PERec* record, bool useHardLineNumbers);
void PEAntiAliasingChanged(PERec* record);
// Flushes the group's style cache (colours changed).
void PEFlushStyleCache(PEView* pane);

// --- Display lines -------------------------------------------------------------------

SInt32 PEGetLineCount(PEView* pane);
SInt32 PEGetLineIndex(PEView* pane, SInt32 offset, bool leadingEdge);
SInt32 PEGetLineOffset(PEView* pane, SInt32 line);
SInt32 PEGetLineStart(PEView* pane, SInt32 offset);
SInt32 PEGetLineEnd(PEView* pane, SInt32 offset);
Rect PEGetLineRect(PEView* pane, SInt32 line);
float PEGetLineIndent(PEView* pane, SInt32 line);
// A new[] array of PEGetLineCount entries (delete[] it), or null without soft wrap.
PELineInfoRec* PECopyWrappedLineTable(PEView* pane);
void PESetTopLineHint(PEView* pane, SInt32 line, bool keep);
SInt32 PEGetColumnOfOffset(PEView* pane, SInt32 offset);
SInt32 PEGetOffsetOfColumn(PEView* pane, SInt32 hardLine, SInt32 column);
void PEScrollTo(PEView* pane, float hOffset, SInt32 topLine);
void PEScrollToLine(PEView* pane, SInt32 topLine);

// --- Folds ---------------------------------------------------------------------------

OSErr PEFoldRanges(PEView* pane, const CRangeList* ranges);
OSErr PEUnfoldRanges(PEView* pane, const CRangeList* ranges);
OSErr PEUnfold(PEView* pane, SInt32 start, SInt32 end);
OSErr PEUnfoldAll(PEView* pane);
// A deep copy of folds becomes the collapsed folds (null: none).
OSErr PESetCollapsedFolds(PEView* pane, const CFoldList* folds);
// Collapses the fold point [start, end] of level (or below it): every fold
// point nested in it first, deepest first, then itself; paramErr when there is none.
OSErr PECollapseFoldPoint(PEView* pane, CFoldList* level, SInt32 start, SInt32 end);
// Opens every collapsed fold holding a start or end of a selection range.
bool PEExpandFoldsAtSelection(PEView* pane);
bool PEGetCollapsedFoldAt(PEView* pane, SInt32 offset, SInt32* start, SInt32* end);
void PEBeginDeferredUpdate(PEView* pane);
void PEEndDeferredUpdate(PEView* pane);
void PEExtendRangeOverFolds(PEView* pane, SInt32* start, SInt32* end);
// 0 outside the text; U+2026 inside a collapsed fold.
UniChar PEGetCharAt(PEView* pane, SInt32 offset);

// --- Selection -----------------------------------------------------------------------

void PEGetSelection(PEView* pane, SInt32* start, SInt32* end, bool* caretFlag);
OSErr PECopySelectionRanges(PEView* pane, CRangeList** ranges);
bool PEGetSelectionRangeAt(PEView* pane, SInt32 index, SInt32* start, SInt32* end);
void PESetSelection(PEView* pane, SInt32 start, SInt32 end, bool caretFlag, bool scroll);
OSErr PESetSelectionRanges(PEView* pane, const CRangeList* ranges);
void PEHideSelection(PEView* pane, bool redraw);
void PEShowSelection(PEView* pane, bool redraw);
void* PEPerformWithSelectionHidden(PEView* pane, bool invalidate, const std::function<void*()>& block);
void PEShowCaret(PEView* pane);
void PEHideCaret(PEView* pane);
void PEBlinkCaret(PEView* pane);
void PEActivate(PEView* pane);
void PEDeactivate(PEView* pane);
void PESetFocusPane(PEView* pane, PERec* record);
void PESetActivePane(PEView* pane, PERec* record);
OSErr PEMakeInsertionRanges(const UniChar* chars, SInt32 length, CRangeList** out, bool column, PERec* record);

// --- Measuring and hit testing --------------------------------------------------------

// Width of chars in the pane's font; negative on failure.
float PEMeasureText(PEView* pane, const UniChar* chars, SInt32 count);
SInt32 PEOffsetToPixel(PEView* pane, SInt32 offset, bool caretFlag);
void PEPixelToOffset(PEView* pane, SInt32 line, SInt32 x, SInt32* offset, bool* atLineStart);
bool PEOffsetToPoint(PEView* pane, SInt32 offset, bool caretFlag, Point* out);
// The baseline point of offset in window content coordinates (float).
bool PEOffsetToCGPoint(PEView* pane, SInt32 offset, CGPoint* out);
void PEOffsetFromPoint(PEView* pane, float v, float h, SInt32* offset, bool* leadingEdge);
bool PEPointToOffset(PEView* pane, Point point, SInt32* offset, bool* caretFlag, SInt32* end);

// --- Drawing ---------------------------------------------------------------------------

void PEDraw(PEView* pane, HIShapeRef updateShape, CGContextRef context);
void PEDrawRange(PEView* pane, SInt32 start, SInt32 end, CGContextRef context);
HIShapeRef PECopyRangeShape(PEView* pane, SInt32 start, SInt32 end, bool wholeLines);
HIShapeRef PECopySelectionShape(PEView* pane, OSErr* err);
void PEInvalidateRange(PEView* pane, SInt32 start, SInt32 end);
void PEInvalidateAll(PEView* pane);
void PEDrawDropCaret(PEView* pane, SInt32 offset, bool leadingEdge, bool show);
void PEPrepareDropCaret(PEView* pane);
