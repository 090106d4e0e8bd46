/*
 * Stacks a field and a table, laying them out again at each setFrame: the field sits at y (30 -
 * 20) / 2 = 5, the table starts at 30.
 */
#include "controls/XQFieldAboveTableView.h"

#include <algorithm>

XQFieldAboveTableView::XQFieldAboveTableView(NSRect frame, NSView* field, NSView* table)
    : NSView(frame), fField(field), fTable(table) {
    addSubview(field);
    addSubview(table);
    LayOut();
}

void XQFieldAboveTableView::setFrame(NSRect frame) {
    NSView::setFrame(frame);
    LayOut();
}

void XQFieldAboveTableView::LayOut() {
    const NSRect all = bounds();
    // The clamp to 0 prevents negative sizes in tiny panels.
    fField->setFrame(NSMakeRect(kFieldInset, (kFieldBand - kFieldHeight) / 2,
                                std::max<CGFloat>(0, all.size.width - 2 * kFieldInset), kFieldHeight));
    fTable->setFrame(NSMakeRect(0, kFieldBand, all.size.width, std::max<CGFloat>(0, all.size.height - kFieldBand)));
}
