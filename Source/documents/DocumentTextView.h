#pragma once
// What the documents ask of a text view showing them. The text view of the
// window layer implements it; the documents and their scripting objects hold
// views only through this interface.

#include "CoreFoundation/CFArray.h"
#include "AppleEvents/AEDataModel.h"
#include "CoreFoundation/CFDictionary.h"

class CRangeList;
class CTextStorage;

class DocumentTextView {
public:
    virtual ~DocumentTextView() = default;

    // Whether the user or a script may change the text shown (false for a
    // read-only view).
    virtual bool CanModifyText() = 0;
    // The text shown (not counted).
    virtual CTextStorage* GetTextStorage() = 0;
    // out := the ranges of the view's selection (one range for a plain one).
    virtual OSErr CopySelectionRanges(CRangeList& out) = 0;
    // Applies a document's saved settings (null when none), over them the
    // settings of its location (a display-properties record of the
    // EditorConfig settings, documents/EditorConfigDisplaySettings.h; null
    // for a document without a file), then the selection and fold ranges
    // (arrays of {start, length}; null when none).
    virtual void ApplyDocumentState(CFDictionaryRef state, const AERecord* locationSettings,
                                    CFArrayRef selectionRanges, CFArrayRef foldRanges) = 0;
    // The view's settings as a document state dictionary (+1), or null.
    virtual CFDictionaryRef CopyDocumentState() = 0;
    // [start, end) of the view's display line (0-based, as wrapped and
    // folded); false when there is no such line. The base knows no display
    // lines of its own.
    virtual bool GetDisplayLineRange(long /*line*/, long* /*start*/, long* /*end*/) { return false; }
    // The number of display lines; 0 when the base knows none.
    virtual long CountDisplayLines() { return 0; }
};
