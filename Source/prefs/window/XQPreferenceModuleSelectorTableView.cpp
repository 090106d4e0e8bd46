/*
 * Draws and steers a one-column list of modules, each row an icon with a name. Row objects come
 * from the table's data source, and a row whose object is not an XQPreferenceModule gets no icon
 * or name. keyEquivalent turns a key into a row number and leaves it to the base table to record
 * the selection. Painting starts in drawRect, which lays down background, selection and content
 * row by row and shades the edges last. Highlight and content both take their vertical place from
 * frameOfCellAtColumnRow, so a margin changed there moves them together.
 */
#include "prefs/window/XQPreferenceModuleSelectorTableView.h"

#include "AppKit/NSBezierPath.h"
#include "Graphics/NSColor.h"
#include "Graphics/NSFont.h"
#include "AppKit/NSGraphicsContext.h"
#include "controls/NSColor-XQExtensions.h"
#include "prefs/XQPreferenceModule.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr CGFloat kIconSide = 32;
constexpr CGFloat kCellPadding = 6;
constexpr CGFloat kNameFontSize = 13;
constexpr CGFloat kEdgeStrip = 10;

}  // namespace

XQPreferenceModuleSelectorTableView::XQPreferenceModuleSelectorTableView(NSRect frame) : NSTableView(frame) {
    setRowHeight(kRowHeight);
    // Rows abut, so the list's vertical gaps are the margins that frameOfCellAtColumnRow cuts from
    // the first and last row.
    setIntercellSpacing(NSMakeSize(0, 0));
    auto column = Adopt(new NSTableColumn(NSSTR("module")));
    column->setEditable(false);
    column->setWidth(frame.size.width);
    addTableColumn(column.Get());
    setFont(NSFont::systemFontOfSize(kNameFontSize));
}

bool XQPreferenceModuleSelectorTableView::keyEquivalent(NSEvent* event) {
    NSString* characters = event ? event->charactersIgnoringModifiers() : nullptr;
    if (!characters || characters->length() != 1)
        return false;
    const UniChar key = characters->characterAtIndex(0);
    const NSInteger rows = numberOfRows();
    const NSInteger selected = selectedRow();
    // A digit past the last row is not taken: with 4 rows, "4" selects row 3, while "5" falls
    // through and returns false, so the caller can pass the key on.
    if (key >= u'1' && key <= u'9' && NSInteger(key - u'0') <= std::min<NSInteger>(rows, 9)) {
        SelectRow(NSInteger(key - u'1'));
        return true;
    }
    if (key == u']' && rows > 0) {
        // With no selection selectedRow() is -1, which has to be tested apart from the wrap at the
        // last row.
        SelectRow(selected < 0 || selected >= rows - 1 ? 0 : selected + 1);
        return true;
    }
    if (key == u'[' && rows > 0) {
        // Here one test covers both cases, since -1 (none) and 0 (the first row) both wrap to the
        // last row.
        SelectRow(selected <= 0 ? rows - 1 : selected - 1);
        return true;
    }
    return false;
}

void XQPreferenceModuleSelectorTableView::SelectRow(NSInteger row) {
    // Passing false replaces the selection instead of extending it, which keeps at most one row
    // selected.
    selectRowIndexes(NSIndexSet::indexSetWithIndex(NSUInteger(row)), false);
    scrollRowToVisible(row);
}

NSRect XQPreferenceModuleSelectorTableView::frameOfCellAtColumnRow(NSInteger column, NSInteger row) {
    NSRect frame = NSTableView::frameOfCellAtColumnRow(column, row);
    if (row == 0) {
        frame.origin.y += kVerticalMargin;
        frame.size.height -= kVerticalMargin;
    }
    // This is not an else branch: a single row is both first and last, so a 38-point frame loses 4
    // points at the top and 4 at the bottom, leaving 30.
    if (row == numberOfRows() - 1)
        frame.size.height -= kVerticalMargin;
    return frame;
}

CGFloat XQPreferenceModuleSelectorTableView::cellWidthOfRow(NSInteger row) {
    auto* module = dynamic_cast<XQPreferenceModule*>(objectValueAt(tableColumns().front(), row));
    NSString* name = module ? module->name() : nullptr;
    const CGFloat text = name && font() ? font()->widthOfString(name) : 0;
    // The three paddings stand before the icon, between icon and name, and after the name. A name
    // 61.3 points wide gives 18 + 32 + 61.3 = 111.3, rounded up to 112 so that the text is not cut
    // short.
    return std::ceil(kCellPadding * 3 + kIconSide + text);
}

void XQPreferenceModuleSelectorTableView::DrawSelection(NSInteger row) {
    NSRect highlight = rectOfRow(row);
    const NSRect cell = frameOfCellAtColumnRow(0, row);
    // The highlight spans the row's full width but takes the cell's height, so it stays out of the
    // margins above the first row and below the last.
    highlight.origin.y = cell.origin.y;
    highlight.size.height = cell.size.height;
    NSColor* base = NSColorXQExtensions::lightGrayBorderColor();
    // The gradient's colours are translucent (0.1 to 0.7 alpha), so they need a known white ground
    // to blend with.
    NSColor::whiteColor()->set();
    NSRectFill(highlight);
    auto gradient = Adopt(new NSGradient(base->colorWithAlphaComponent(0.1), base->colorWithAlphaComponent(0.7)));
    gradient->drawInBezierPath(NSBezierPath::bezierPathWithRect(highlight), 90);
    base->set();
    NSRectFill(NSMakeRect(highlight.origin.x, highlight.origin.y, highlight.size.width, 1));
    NSRectFill(NSMakeRect(highlight.origin.x, highlight.origin.y + highlight.size.height - 1, highlight.size.width, 1));
}

void XQPreferenceModuleSelectorTableView::DrawRowCell(NSInteger row) {
    NSTableColumn* column = tableColumns().front();
    auto* module = dynamic_cast<XQPreferenceModule*>(objectValueAt(column, row));
    if (!module)
        return;
    const NSRect cell = frameOfCellAtColumnRow(0, row);
    // Centres the icon in the cell: a 38-point cell leaves 3 points above it, the first row's
    // 34-point cell leaves 1.
    const NSRect icon = NSMakeRect(cell.origin.x + kCellPadding,
                                   cell.origin.y + (cell.size.height - kIconSide) / 2, kIconSide, kIconSide);
    if (NSImage* image = module->image())
        image->drawInRect(icon, NSMakeRect(0, 0, 0, 0), NSCompositeSourceOver, 1);
    // One data cell serves the whole column, so title, highlight state and font are set again
    // before each row is drawn.
    NSCell* text = column->dataCell();
    text->setTitle(module->name() ? module->name() : NSSTR(""));
    text->setHighlighted(false);
    if (font())
        text->setFont(font());
    const CGFloat textHeight = 18;
    const CGFloat left = icon.origin.x + kIconSide + kCellPadding;
    // The name gets what is left of the cell beside the icon; the lower bound of 0 keeps a very
    // narrow list from asking for a negative width.
    text->drawWithFrame(NSMakeRect(left, cell.origin.y + (cell.size.height - textHeight) / 2,
                                   std::max<CGFloat>(0, cell.origin.x + cell.size.width - left), textHeight),
                        this);
}

void XQPreferenceModuleSelectorTableView::DrawEdges() {
    const NSRect all = bounds();
    NSColorXQExtensions::darkGrayBorderColor()->set();
    NSRectFillUsingOperation(NSMakeRect(all.size.width - 1, 0, 1, all.size.height), NSCompositeSourceOver);
    NSRectFillUsingOperation(NSMakeRect(0, 0, all.size.width, 1), NSCompositeSourceOver);
    // Made on the first draw and kept, since the same clear-to-dark gradient serves both strips
    // and only the angle differs.
    if (!_edgeGradient)
        _edgeGradient = Adopt(new NSGradient(NSColor::colorWithCalibratedWhite(0, 0),
                                             NSColor::colorWithCalibratedWhite(0, 0.15)));
    // The right strip darkens toward the edge; the top strip toward the top.
    _edgeGradient->drawInBezierPath(
        NSBezierPath::bezierPathWithRect(NSMakeRect(all.size.width - 1 - kEdgeStrip, 0, kEdgeStrip, all.size.height)),
        0);
    _edgeGradient->drawInBezierPath(NSBezierPath::bezierPathWithRect(NSMakeRect(0, 1, all.size.width, kEdgeStrip)),
                                    270);
}

void XQPreferenceModuleSelectorTableView::drawRect(NSRect) {
    NSColor::whiteColor()->set();
    NSRectFill(bounds());
    const NSInteger rows = numberOfRows();
    // The selection must go down before the row's content, because its white fill would otherwise
    // cover the icon and name.
    for (NSInteger row = 0; row < rows; ++row) {
        if (isRowSelected(row))
            DrawSelection(row);
        DrawRowCell(row);
    }
    DrawEdges();
}
