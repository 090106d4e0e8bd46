#pragma once
// XQRolloverButtonCell: a button cell that shows a light rounded bezel
// (style 1) and its rollover image while the mouse is over its button (the
// button's tracking area tells the cell). Main thread only.

#include "AppKit/NSButton.h"
#include "foundation/ObjectRef.h"

class XQRolloverButtonCell : public NSButtonCell {
public:
    static const NSCellClass* Class();
    const NSCellClass* cellClass() const override { return Class(); }

    int rolloverBezelStyle() const { return _rolloverBezelStyle; }
    void setRolloverBezelStyle(int style);
    NSImage* rolloverImage() const { return _rolloverImage.Get(); }
    void setRolloverImage(NSImage* image) { _rolloverImage = image; }
    bool isMouseInside() const { return _mouseInside; }

    void mouseEntered(NSEvent* event) override;
    void mouseExited(NSEvent* event) override;
    void mouseMoved(NSEvent*) override {}

    // The rollover image in place of the given one while inside and enabled.
    void drawImage(NSImage* image, NSRect frame, NSView* controlView) override;
    // The rollover bezel first while inside or highlighted.
    void drawInteriorWithFrame(NSRect frame, NSView* controlView) override;
    // Only while inside or highlighted (otherwise logged and nothing drawn).
    void drawRolloverBezelWithFrame(NSRect frame, NSView* controlView);
    // A new plain cell with only the rollover image (+1).
    NSObject* copy() const override;

private:
    void redisplay();

    int _rolloverBezelStyle = 0;
    ObjectRef<NSImage*> _rolloverImage;
    bool _mouseInside = false;
};
