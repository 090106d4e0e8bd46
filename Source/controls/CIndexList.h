#pragma once
// CIndexList: a list whose rows are only indexes into its owner's data; no
// row objects. A subclass draws each row and supplies its match text by row
// number.

#include "controls/CBigList.h"

class CIndexList : public CBigList {
public:
    using CBigList::CBigList;
    ~CIndexList() override;

    bool UsesRowItems() override { return false; }
    void DeleteRows(int first, int count) override;
    void DrawRowItem(int row, const Rect& rect, CGContextRef context) override;
    OSErr BuildMatchTypingList() override;
    CFStringRef GetRowImageName(int) override { return nullptr; }
    void DrawRowPart(int row, Rect& rect, short part, HIShapeRef update, CGContextRef context, void* item) override;

    virtual void DrawRow(int, Rect&, short, HIShapeRef, CGContextRef) {}
    // The engine's status is not passed on.
    virtual void InsertIndexRows(int first, int count);
    // Not owned by the caller; null leaves the row out of type-to-select.
    virtual CFStringRef GetRowMatchText(int) { return nullptr; }
};
