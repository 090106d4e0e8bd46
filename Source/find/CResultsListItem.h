#pragma once
// CResultsListItem: the row object of a results list node. An entry row
// shows the entry's kind label in the kind's colour, a heading with the
// file name and line, and the message on one line (line breaks shown as
// spaces): below the heading in two-line rows, after it in one-line rows. A
// file row shows the file's name (or full path) and its counts of errors,
// warnings and others. A row whose kind is filtered out is drawn dimmed.
//
// Texts come from string list 2004 (labels, headings, nouns); the fonts are
// the list font ("ListDisplayFont") and its bold form.
//
// Life: made by the list for a node's row, owned by the row. Main thread.

#include "controls/CHierList.h"

#include "CoreFoundation/CFString.h"
#include "foundation/ObjectRef.h"

class CResultsList;
class CResultsNode;

// The text colour of an entry kind: notes black, warnings blue, errors red
// (kinds 3 and 4 red and blue; other kinds black), as red, green, blue.
struct ResultKindColour {
    float red, green, blue;
};
ResultKindColour ResultKindColourOf(long kind);

// A file row's counts as drawn: "1 error, 3 warnings" (a count of 0 left out).
ObjectRef<CFStringRef> CopyResultCountsText(long errors, long warnings, long others);

class CResultsListItem : public CHierListItem {
public:
    CResultsListItem(CResultsList* list, CResultsNode* node);

    void Draw(Rect& rowRect, HIShapeRef update, CGContextRef context) override;
    // Two-line rows start their text 4 points right of the origin.
    Rect GetTextFrame(const Rect& frame) const;

private:
    void DrawEntry(const Rect& text, CGContextRef context, bool selected);
    void DrawFile(const Rect& text, CGContextRef context, bool selected);

    CResultsList* fResults;
};
