#pragma once
// XQFieldAboveTableView: a panel's content of a search field in a band across
// the top and a table filling the rest, both following the panel's size.
// The two views are kept as its subviews.

#include "AppKit/NSView.h"

class XQFieldAboveTableView : public NSView {
public:
    static constexpr CGFloat kFieldBand = 30, kFieldInset = 6, kFieldHeight = 20;

    XQFieldAboveTableView(NSRect frame, NSView* field, NSView* table);
    const char* className() const override { return "XQFieldAboveTableView"; }
    void setFrame(NSRect frame) override;

private:
    void LayOut();
    NSView* fField;
    NSView* fTable;
};
