#pragma once
// NSCell and NSControl: a control is a view that draws and keeps its settings
// through its cell. A cell keeps a title, font, image, state, tag, alignment,
// the enabled, bordered, bezeled and editable flags, and a target and action.
// Its settings go into and come out of a keyed archive (a dictionary of
// setting keys to values: encodeWithCoder / initWithCoder), which is how a
// cell of one class is remade as a cell of another carrying them all.
//
// Cell classes are described at run time by NSCellClass: a name, the
// superclass and a maker of new cells, so that code can ask for "a cell of
// class C" and test the class relation. Every cell class declares its own
// (see NSCell::Class). Main thread only.

#include "Graphics/NSColor.h"
#include "Graphics/NSFont.h"
#include "AppKit/NSImage.h"
#include "AppKit/NSView.h"

class NSCell;
class NSDictionary;
class NSText;
class NSMutableDictionary;

// A selector, named as the target understands it.
using SEL = const char*;

struct NSCellClass {
    const char* name;
    const NSCellClass* superclass;
    NSCell* (*make)();  // +1

    // The class itself or one of its descendants.
    bool isSubclassOfClass(const NSCellClass* other) const;
};

enum NSTextAlignment : NSInteger {
    NSTextAlignmentLeft = 0,
    NSTextAlignmentCenter = 1,
    NSTextAlignmentRight = 2,
    NSTextAlignmentJustified = 3,
    NSTextAlignmentNatural = 4,
};

using NSControlStateValue = NSInteger;
enum : NSControlStateValue {
    NSControlStateValueMixed = -1,
    NSControlStateValueOff = 0,
    NSControlStateValueOn = 1,
};

enum NSLineBreakMode : NSUInteger {
    NSLineBreakByWordWrapping = 0,
    NSLineBreakByCharWrapping = 1,
    NSLineBreakByClipping = 2,
    NSLineBreakByTruncatingHead = 3,
    NSLineBreakByTruncatingTail = 4,
    NSLineBreakByTruncatingMiddle = 5,
};

// The parts of a cell that a point hits (hitTestForEvent), as bits.
enum : NSUInteger {
    NSCellHitNone = 0,
    NSCellHitContentArea = 1,
    NSCellHitEditableTextArea = 2,
    NSCellHitTrackableArea = 4,
};

// Makes a new cell of the class (what NSCellClass::make holds).
template <class Cell> NSCell* NSMakeCell() { return new Cell(); }

class NSCell : public NSObject {
public:
    // init: a cell without settings (+1).
    NSCell() = default;

    static const NSCellClass* Class();
    virtual const NSCellClass* cellClass() const { return Class(); }
    const char* className() const override { return cellClass()->name; }

    NSString* title() const { return fTitle; }
    void setTitle(NSString* title);
    NSFont* font() const { return fFont; }
    void setFont(NSFont* font);
    NSImage* image() const { return fImage; }
    void setImage(NSImage* image);
    NSControlStateValue state() const { return fState; }
    void setState(NSControlStateValue state) { fState = state; }
    NSInteger tag() const { return fTag; }
    void setTag(NSInteger tag) { fTag = tag; }
    NSTextAlignment alignment() const { return fAlignment; }
    void setAlignment(NSTextAlignment alignment) { fAlignment = alignment; }
    bool isEnabled() const { return fEnabled; }
    void setEnabled(bool enabled) { fEnabled = enabled; }
    bool isBordered() const { return fBordered; }
    void setBordered(bool bordered) { fBordered = bordered; }
    bool isBezeled() const { return fBezeled; }
    void setBezeled(bool bezeled) { fBezeled = bezeled; }
    bool isEditable() const { return fEditable; }
    void setEditable(bool editable) { fEditable = editable; }

    bool isHighlighted() const { return fHighlighted; }
    void setHighlighted(bool flag) { fHighlighted = flag; }
    bool wraps() const { return fWraps; }
    void setWraps(bool flag) { fWraps = flag; }
    NSLineBreakMode lineBreakMode() const { return fLineBreakMode; }
    void setLineBreakMode(NSLineBreakMode mode) { fLineBreakMode = mode; }
    // Whether the cell shows the keyboard focus now.
    bool showsFirstResponder() const { return fShowsFirstResponder; }
    void setShowsFirstResponder(bool flag) { fShowsFirstResponder = flag; }
    bool drawsBackground() const { return fDrawsBackground; }
    void setDrawsBackground(bool flag) { fDrawsBackground = flag; }
    NSColor* backgroundColor() const { return fBackgroundColor; }
    void setBackgroundColor(NSColor* color);
    NSColor* textColor() const { return fTextColor; }
    void setTextColor(NSColor* color);

    // The target is not retained.
    id target() const { return fTarget; }
    void setTarget(id target) { fTarget = target; }
    SEL action() const { return fAction; }
    void setAction(SEL action) { fAction = action; }

    // The settings into the archive, and back; a subclass adds its own
    // around the base's. Keys absent from the archive leave the setting.
    virtual void encodeWithCoder(NSMutableDictionary* coder) const;
    virtual void initWithCoder(const NSDictionary* coder);

    // A new cell of the same class with the same settings (+1).
    NSObject* copy() const override;

    // Draws the cell into the frame of the view in the current graphics
    // context: the interior (what drawInteriorWithFrame draws).
    virtual void drawWithFrame(NSRect frame, NSView* controlView);
    // The image (when there is one) centred at its size, dimmed when the
    // cell is disabled, and the title on one line in the title rectangle.
    virtual void drawInteriorWithFrame(NSRect frame, NSView* controlView);
    // Where the title goes in the bounds: inset by 2 points left and right,
    // one line of the font high, centred vertically (whole points).
    virtual NSRect titleRectForBounds(NSRect bounds) const;
    // The image's rectangle: its size, centred (zero without an image).
    virtual NSRect imageRectForBounds(NSRect bounds) const;
    // The size the title and image need (the title's width + 4, a line high).
    virtual NSSize cellSize() const;
    // The colour a highlighted cell is filled with; nil draws none.
    virtual NSColor* highlightColorWithFrame(NSRect frame, NSView* controlView) const;
    // What the event's point (window coordinates) hits of the cell drawn in
    // the frame of the view: nothing outside the frame; the content area
    // inside, and the editable text area too on an editable cell's title.
    virtual NSUInteger hitTestForEvent(NSEvent* event, NSRect cellFrame, NSView* controlView);
    // Where an expansion tool tip shows the whole title: the zero rectangle
    // when the title fits the frame's title rectangle; else the frame at its
    // origin, as wide as the cell needs.
    virtual NSRect expansionFrameWithFrame(NSRect cellFrame, NSView* controlView);

    // Editing. The editor (the window's field editor) is put over the
    // rectangle in the view, holding the title, set up by
    // setUpFieldEditorAttributes, given the delegate (not retained) and made
    // the window's first responder. Edit puts the caret at the end; select
    // selects the range (clamped to the title). Nothing without an editor
    // or a view.
    virtual void editWithFrame(NSRect rect, NSView* controlView, NSText* editor, id delegate, NSEvent* event);
    virtual void selectWithFrame(NSRect rect, NSView* controlView, NSText* editor, id delegate, NSInteger start,
                                 NSInteger length);
    // The editor with the cell's font and colours (its background drawn when
    // the cell draws one); answers the editor.
    virtual NSText* setUpFieldEditorAttributes(NSText* editor);
    // The editor's text becomes the title; the editor leaves its view and
    // loses its delegate.
    void endEditing(NSText* editor);

    // Draws the title in the rectangle in the cell's font and text colour.
    void drawTitleInRect(NSString* title, NSRect rect) const;
    // The font to draw in: the cell's, else the system font.
    NSFont* drawingFont() const;

protected:
    ~NSCell() override;

private:
    NSString* fTitle = nullptr;
    NSFont* fFont = nullptr;
    NSImage* fImage = nullptr;
    NSControlStateValue fState = NSControlStateValueOff;
    NSInteger fTag = 0;
    NSTextAlignment fAlignment = NSTextAlignmentNatural;
    bool fEnabled = true;
    bool fBordered = false;
    bool fBezeled = false;
    bool fEditable = false;
    bool fHighlighted = false;
    bool fWraps = false;
    bool fShowsFirstResponder = false;
    bool fDrawsBackground = false;
    NSLineBreakMode fLineBreakMode = NSLineBreakByClipping;
    NSColor* fBackgroundColor = nullptr;
    NSColor* fTextColor = nullptr;
    id fTarget = nullptr;
    SEL fAction = nullptr;
};

// The platform's text cell: a bezeled cell's text sits 3 points in from the
// sides and 2 from the top and bottom, a bordered one's 1; a plain cell's
// text starts at the top, 2 points in from the sides.
class NSTextFieldCell : public NSCell {
public:
    static const NSCellClass* Class();
    const NSCellClass* cellClass() const override { return Class(); }
    NSRect titleRectForBounds(NSRect bounds) const override;
};

// What a cell with a delegate answers (a cell that has none lacks it).
class NSCellDelegateHolder {
public:
    virtual id delegate() const = 0;
    virtual void setDelegate(id delegate) = 0;

protected:
    ~NSCellDelegateHolder() = default;
};

class NSControl : public NSView {
public:
    // initWithFrame: (+1); its cell, of the control's cell class, is made
    // when first asked for.
    explicit NSControl(NSRect frame);

    const char* className() const override { return "NSControl"; }
    // The class of the cells the control class makes (cellClass).
    virtual const NSCellClass* controlCellClass() const { return NSCell::Class(); }

    NSCell* cell() const;
    // The control keeps the cell (retained).
    void setCell(NSCell* cell);

    void drawRect(NSRect dirtyRect) override;

    bool isEnabled() const { return cell()->isEnabled(); }
    void setEnabled(bool enabled) {
        cell()->setEnabled(enabled);
        setNeedsDisplay(true);
    }
    NSFont* font() const { return cell()->font(); }
    virtual void setFont(NSFont* font) { cell()->setFont(font); }

protected:
    ~NSControl() override;

private:
    mutable NSCell* fCell = nullptr;
};
