#pragma once
// XQPreferenceModuleSelectorTableView: the list of modules on the left of
// the preferences window. Rows are 38 points high, each the module's icon
// (32 by 32) and name; the list draws its one selected row itself (a white
// fill, a grey gradient, a line along its top and bottom edge) and a shaded
// edge along its right and top sides. It never becomes first responder: the
// window hands it the keys that choose a module (keyEquivalent).
//
// Life: made by the preferences window controller, which is its data source
// and delegate. Main thread only.

#include "AppKit/NSBezierPath.h"
#include "AppKit/NSTableView.h"
#include "foundation/ObjectRef.h"

class XQPreferenceModuleSelectorTableView : public NSTableView {
public:
    static constexpr CGFloat kRowHeight = 38;
    static constexpr CGFloat kVerticalMargin = 4;

    explicit XQPreferenceModuleSelectorTableView(NSRect frame);
    const char* className() const override { return "XQPreferenceModuleSelectorTableView"; }

    // A digit from "1" to the smaller of the row count and 9 selects that
    // row; "]" the next row (the first after the last or none), "[" the
    // previous one (the last before the first or none). True when taken.
    bool keyEquivalent(NSEvent* event);

    // The first row's cell starts 4 points lower and is 4 points shorter; the
    // last row's is 4 points shorter.
    NSRect frameOfCellAtColumnRow(NSInteger column, NSInteger row) override;
    void drawRect(NSRect dirtyRect) override;
    bool acceptsFirstResponder() const override { return false; }
    // The list draws the selection itself.
    bool drawsCustomSelectionHighlighting() const { return true; }
    // The width a row's cell needs for its icon and name.
    CGFloat cellWidthOfRow(NSInteger row);

protected:
    ~XQPreferenceModuleSelectorTableView() override = default;

private:
    void SelectRow(NSInteger row);
    void DrawSelection(NSInteger row);
    void DrawRowCell(NSInteger row);
    void DrawEdges();
    ObjectRef<NSGradient*> _edgeGradient;
};
