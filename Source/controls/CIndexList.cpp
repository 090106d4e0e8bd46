/*
 * Works on rows by number alone: inserting and deleting go to the engine first and then clear the
 * type-to-select list, while drawing and match texts are asked of the subclass.
 */
#include "controls/CIndexList.h"

#include "HIToolbox/HITheme.h"

CIndexList::~CIndexList() {
    // No items to delete: the rows go before the list's own destruction.
    if (fRecord)
        BigListDeleteRows(fRecord, 0, BigListCountRows(fRecord));
}

void CIndexList::InsertIndexRows(int first, int count) {
    if (!fRecord)
        return;
    BigListInsertRows(fRecord, first, count);
    // The match list holds texts by row number, and inserting rows shifts those numbers.
    ClearMatchTypingList();
}

void CIndexList::DeleteRows(int first, int count) {
    if (!fRecord)
        return;
    BigListDeleteRows(fRecord, first, count);
    ClearMatchTypingList();
}

// Draws only the content part, with fPrinting set meanwhile and then put back to its earlier
// value, so a nested call does not clear it.
void CIndexList::DrawRowItem(int row, const Rect& rect, CGContextRef context) {
    const bool wasPrinting = fPrinting;
    fPrinting = true;
    Rect drawn = rect;
    DrawRow(row, drawn, kBigListPartContent, nullptr, context);
    fPrinting = wasPrinting;
}

OSErr CIndexList::BuildMatchTypingList() {
    for (int row = 0; row < CountRows(); ++row)
        if (OSErr err = AddMatchTypingText(row, GetRowMatchText(row)))
            return err;
    return noErr;
}

void CIndexList::DrawRowPart(int row, Rect& rect, short part, HIShapeRef update, CGContextRef context, void*) {
    switch (part) {
    case kBigListPartPrepare:
        PrepareRowColors(row);
        break;
    case kBigListPartBackground:
        // Without a context the background part paints nothing.
        if (context) {
            HIThemeSetFill(GetRowColors().backgroundBrush, nullptr, context, kHIThemeOrientationNormal);
            CGContextFillRect(context, rect.ToCGRect());
        }
        break;
    case kBigListPartContent:
    case kBigListPartSelectedContent:
        DrawRow(row, rect, part, update, context);
        break;
    default:
        break;
    }
}
