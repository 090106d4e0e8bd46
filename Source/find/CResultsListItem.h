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

// A search result row's message as drawn: its first 256 characters, with
// every line break and tab a no-break space; "" for none.
ObjectRef<CFStringRef> CopySearchResultMessage(CFStringRef message);
// What a search results file row shows after the file's name: its warnings
// (entries of kind 1) alone when the row lists files only or the file has
// no other entries, else its matches and warnings; without warnings its
// matches, or nothing when the row lists files only.
ObjectRef<CFStringRef> CopySearchResultFileCounts(long warnings, long others, bool filesOnly);

class CResultsListItem : public CHierListItem {
public:
    CResultsListItem(CResultsList* list, CResultsNode* node);

    void Draw(Rect& rowRect, HIShapeRef update, CGContextRef context) override;
    // Two-line rows start their text 4 points right of the origin.
    Rect GetTextFrame(const Rect& frame) const;

protected:
    virtual void DrawEntry(const Rect& text, CGContextRef context, bool selected);
    virtual void DrawFile(const Rect& text, CGContextRef context, bool selected);
    CResultsList* Results() const { return fResults; }

private:
    CResultsList* fResults;
};

// CSearchResultsListItem: the row of a multi-file search result, always one
// line. An entry row shows its kind label (for kinds other than notes), the
// heading and the cut message; a file row the file's name (or full path)
// and its counts (CopySearchResultFileCounts).
class CSearchResultsListItem : public CResultsListItem {
public:
    CSearchResultsListItem(CResultsList* list, CResultsNode* node, bool filesOnly);

protected:
    void DrawEntry(const Rect& text, CGContextRef context, bool selected) override;
    void DrawFile(const Rect& text, CGContextRef context, bool selected) override;

private:
    bool fFilesOnly;
};
