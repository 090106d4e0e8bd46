#pragma once
// Small square buttons and pop-up buttons with a grey gradient and a rounded
// outline. A style (XQSquareGradientButtonStyle, immutable; the mutable
// subclass has setters) holds the gradients and colours; the button cell
// keeps its own copy. Square gradient cells use the small-square bezel
// (10), the pop-up cell the rounded-rectangle bezel (12): any other is a
// programming error, logged, and the cell keeps its own bezel.
//
// Buttons read from an archive (a nib) become gradient buttons keeping
// every setting (initWithCoder). Main thread only.

#include "AppKit/NSBezierPath.h"
#include "AppKit/NSButton.h"
#include "foundation/ObjectRef.h"

class XQSquareGradientButtonStyle : public NSObject {
public:
    // A new style with the defaults (autoreleased; not shared).
    static XQSquareGradientButtonStyle* defaultSquareGradientButtonStyle();
    const char* className() const override { return "XQSquareGradientButtonStyle"; }

    NSGradient* backgroundGradient() const { return _backgroundGradient.Get(); }
    NSGradient* pushedBackgroundGradient() const { return _pushedBackgroundGradient.Get(); }
    NSGradient* pushedBorderGradient() const { return _pushedBorderGradient.Get(); }
    NSColor* borderColor() const { return _borderColor.Get(); }
    NSColor* pushedBorderColor() const { return _pushedBorderColor.Get(); }
    NSColor* disabledBorderColor() const { return _disabledBorderColor.Get(); }
    CGFloat cornerRadius() const { return _cornerRadius; }

    virtual bool isMutable() const { return false; }
    // An immutable style: itself, retained; a mutable one: a new immutable
    // style with copies (+1).
    NSObject* copy() const override;
    // Always a new mutable style with copies (+1).
    NSObject* mutableCopy() const;

    XQSquareGradientButtonStyle();

protected:
    ~XQSquareGradientButtonStyle() override = default;
    void copyInto(XQSquareGradientButtonStyle* style) const;

    ObjectRef<NSGradient*> _backgroundGradient;
    ObjectRef<NSGradient*> _pushedBackgroundGradient;
    ObjectRef<NSGradient*> _pushedBorderGradient;
    ObjectRef<NSColor*> _borderColor;
    ObjectRef<NSColor*> _pushedBorderColor;
    ObjectRef<NSColor*> _disabledBorderColor;
    CGFloat _cornerRadius = 4.0;
};

class XQMutableSquareGradientButtonStyle : public XQSquareGradientButtonStyle {
public:
    const char* className() const override { return "XQMutableSquareGradientButtonStyle"; }
    bool isMutable() const override { return true; }
    // Each keeps a copy of a value that differs.
    void setBackgroundGradient(NSGradient* gradient);
    void setPushedBackgroundGradient(NSGradient* gradient);
    void setPushedBorderGradient(NSGradient* gradient);
    void setBorderColor(NSColor* color);
    void setPushedBorderColor(NSColor* color);
    void setDisbledBorderColor(NSColor* color);
    void setCornerRadius(CGFloat radius) { _cornerRadius = radius; }
};

class XQSquareGradientButtonCell : public NSButtonCell {
public:
    // initTextCell: / initImageCell: share the set-up: the default style, bezel 10.
    XQSquareGradientButtonCell();
    static const NSCellClass* Class();
    const NSCellClass* cellClass() const override { return Class(); }

    XQSquareGradientButtonStyle* buttonStyle() const { return _buttonStyle.Get(); }
    // Keeps a copy.
    void setButtonStyle(XQSquareGradientButtonStyle* style);

    // The archive must carry bezel 10 (else logged); the style starts as the default.
    void initWithCoder(const NSDictionary* coder) override;
    void setBezelStyle(NSBezelStyle style) override;
    NSObject* copy() const override;
    void drawWithFrame(NSRect frame, NSView* controlView) override;
    // Moved up a point when the bounds' and the title's whole heights differ in parity.
    NSRect titleRectForBounds(NSRect bounds) const override;

    static void drawSquareGradientButtonBackground(NSButtonCell* cell, XQSquareGradientButtonStyle* style,
                                                   NSRect frame, NSView* controlView);

private:
    void XQGradientButtonCell_commonInit();
    ObjectRef<XQSquareGradientButtonStyle*> _buttonStyle;
};

class XQSquareGradientPopUpButtonCell : public NSPopUpButtonCell {
public:
    explicit XQSquareGradientPopUpButtonCell(NSString* title = nullptr, bool pullsDown = false);
    static const NSCellClass* Class();
    const NSCellClass* cellClass() const override { return Class(); }
    static NSColor* arrowColor();

    void initWithCoder(const NSDictionary* coder) override;
    void setBezelStyle(NSBezelStyle style) override;
    // The background a point short, the up and down chevrons, the title.
    void drawWithFrame(NSRect frame, NSView* controlView) override;

private:
    void XQSquareGradientPopUpButtonCell_commonInit();
};

class XQSquareGradientButton : public NSButton {
public:
    explicit XQSquareGradientButton(NSRect frame) : NSButton(frame) {}
    // A button read from an archive: its archived cell remade as a gradient cell.
    static XQSquareGradientButton* initWithCoder(NSRect frame, const NSDictionary* archivedCell);
    const char* className() const override { return "XQSquareGradientButton"; }
    const NSCellClass* controlCellClass() const override { return XQSquareGradientButtonCell::Class(); }
    XQSquareGradientButtonStyle* buttonStyle() const;
    void setButtonStyle(XQSquareGradientButtonStyle* style);
};

class XQSquareGradientPopUpButton : public NSPopUpButton {
public:
    // The cell NSPopUpButton made is remade as a gradient pop-up cell.
    XQSquareGradientPopUpButton(NSRect frame, bool pullsDown);
    static XQSquareGradientPopUpButton* initWithCoder(NSRect frame, const NSDictionary* archivedCell);
    const char* className() const override { return "XQSquareGradientPopUpButton"; }
    const NSCellClass* controlCellClass() const override { return XQSquareGradientPopUpButtonCell::Class(); }
};
