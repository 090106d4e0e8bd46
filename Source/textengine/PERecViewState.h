#pragma once
// PERecViewState: what the panes of one text record share, kept inside the
// record (hook table, drawing settings, inline input, the pane list and the
// focused pane). The pane layer fills it in; the text part of the record
// never reads it, except to tell the panes of an edit (textDidChange).

#include "CoreFoundation/CFBase.h"
#include "Graphics/CGContext.h"
#include "Graphics/HIShape.h"
#include "CoreServices/Events.h"

#include <vector>

struct PEView;
struct PERec;
struct PELineLayoutContext;
struct Range;
class CRangeList;
class NSColor;

using TSMDocumentID = void*;
struct TextRangeArray;

// The hooks through which the engine calls the text view. Every one may be
// null (the engine then does its own default or nothing).
struct PEHookTable {
    void (*drawBackground)(const CGRect* rect, PEView* pane, HIShapeRef shape, CGContextRef context) = nullptr;
    // Measures (draw false) or draws (draw true; the context's origin is the
    // placeholder's top-left corner) the placeholder of a collapsed fold.
    bool (*measureFoldPlaceholder)(PEView* pane, bool draw, CGContextRef context, float* width) = nullptr;
    // Called for every segment of a line before the engine draws it: the
    // hook colours parts of characters [0, length) through the layout
    // context (PEColorLayoutRange). Printing draws through it too.
    void (*drawTextSegment)(const UniChar* chars, SInt32 length, PEView* pane, PELineLayoutContext* layout) = nullptr;
    // Request kind 1 = double click; true = select [*outStart, *outEnd).
    bool (*balanceForDoubleClick)(int kind, SInt32 start, SInt32 end, SInt32* outStart, SInt32* outEnd,
                                  PEView* pane, PERec* record) = nullptr;
    void (*drawCurrentLineHighlight)(const CGRect* rect, PEView* pane, CGContextRef context) = nullptr;
    void (*selectionWillChange)(PEView* pane, const CRangeList* oldRanges, const Range* newRange) = nullptr;
    void (*selectionDidChange)(PEView* pane) = nullptr;
    // Answers the rect to scroll and invalidate.
    CGRect (*scrollPane)(const CGRect* rect, CGFloat dx, CGFloat dy, PEView* pane) = nullptr;
    void (*autoScrollTo)(Point point) = nullptr;
};

// Inline input (fields in this order).
struct PEInlineInputState {
    bool inlineActive = false;
    bool fixingInline = false;
    TSMDocumentID tsmDocument = nullptr;
    SInt32 inlineStart = 0;
    SInt32 inlineEnd = 0;
    TextRangeArray* highlightRanges = nullptr;  // heap copy of the last ranges (owned by the input layer)
    void (*compositionChangedHook)(PERec* record) = nullptr;
    void (*afterUpdateHook)(PERec* record) = nullptr;
    OSStatus (*beginCompositionHook)(PERec* record) = nullptr;
    void (*compositionEndedHook)(PERec* record) = nullptr;
    void (*typedCharactersHook)(const UniChar* chars, SInt32 count, void* event, UInt32 keyCode, UInt32 modifiers,
                                PERec* record) = nullptr;
};

// Click state written by click tracking.
struct PEClickState {
    SInt32 clickLevel = 0;  // 0 single, 1 double, 2 triple
    bool wordExtension = false;
    bool urlClick = false;
    SInt32 anchor = 0;
};

struct PERecViewState {
    PEView* mainView = nullptr;  // the record's main pane, or null
    std::vector<PEView*> panes;  // every pane, the main one first
    PEView* focusPane = nullptr;

    PEHookTable hooks;

    // Drawing settings written by the text view (colours retained).
    NSColor* primaryHighlightColor = nullptr;
    NSColor* secondaryHighlightColor = nullptr;
    bool customHighlight = false;
    bool highlightInsertionPoint = false;

    PEInlineInputState inlineInput;
    void (*selectionChangedHook)(PEView* pane) = nullptr;  // suspended during an inline update
    PEClickState click;

    // Called by the text part after [start, oldEnd) was replaced by newLength units.
    void (*textDidChange)(PERec* record, SInt32 start, SInt32 oldEnd, SInt32 newLength) = nullptr;
    // The end of the text whose colouring an edit changed past the inserted
    // text, set by the record's text-changed hook before textDidChange runs
    // (-1: none); the panes redraw up to it.
    SInt32 recolouredEnd = -1;
};
