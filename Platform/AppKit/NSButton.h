#pragma once
// NSButton and its cell: a control with a state (off or on) that sends its
// action to its target when clicked. A radio button's click turns it on;
// switches and on/off buttons toggle. Setting the state sends nothing.
//
// The mouse: a press highlights the cell, a drag follows whether the mouse
// is inside, a release inside clicks; the cell hears the mouse entering and
// leaving the button (its tracking area). NSPopUpButton shows its cell's
// menu on a press (a pull-down shows the items after the first, whose title
// is the button's). Main thread only.

#include "AppKit/NSCell.h"
#include "AppKit/NSMenu.h"

using NSButtonType = NSUInteger;
enum : NSButtonType {
    NSButtonTypeMomentaryLight = 0,
    NSButtonTypePushOnPushOff = 1,
    NSButtonTypeToggle = 2,
    NSButtonTypeSwitch = 3,
    NSButtonTypeRadio = 4,
    NSButtonTypeMomentaryChange = 5,
    NSButtonTypeOnOff = 6,
    NSButtonTypeMomentaryPushIn = 7,
};

using NSBezelStyle = NSUInteger;
enum : NSBezelStyle {
    NSBezelStyleRounded = 1,
    NSBezelStyleSmallSquare = 10,
    NSBezelStyleRoundRect = 12,
};

// What a cell changes to show its state or its highlight.
using NSCellStyleMask = NSUInteger;
enum : NSCellStyleMask {
    NSNoCellMask = 0,
    NSContentsCellMask = 1,
    NSPushInCellMask = 2,
    NSChangeGrayCellMask = 4,
    NSChangeBackgroundCellMask = 8,
};

enum NSCellImagePosition : NSUInteger {
    NSNoImage = 0,
    NSImageOnly = 1,
    NSImageLeft = 2,
    NSImageRight = 3,
    NSImageBelow = 4,
    NSImageAbove = 5,
    NSImageOverlaps = 6,
};

class NSButtonCell : public NSCell {
public:
    // A momentary-light cell with its title centred.
    NSButtonCell() { setAlignment(NSTextAlignmentCenter); }
    static const NSCellClass* Class();
    const NSCellClass* cellClass() const override { return Class(); }

    // Sets the masks of the type: momentary light highlights by changing the
    // background; on/off and push-on/push-off show their state that way;
    // toggles show it by their contents; momentary push-in pushes in.
    void setButtonType(NSButtonType type);
    NSButtonType buttonType() const { return fType; }
    NSBezelStyle bezelStyle() const { return fBezelStyle; }
    virtual void setBezelStyle(NSBezelStyle style) { fBezelStyle = style; }
    NSCellStyleMask showsStateBy() const { return fShowsStateBy; }
    void setShowsStateBy(NSCellStyleMask mask) { fShowsStateBy = mask; }
    NSCellStyleMask highlightsBy() const { return fHighlightsBy; }
    void setHighlightsBy(NSCellStyleMask mask) { fHighlightsBy = mask; }
    NSCellImagePosition imagePosition() const { return fImagePosition; }
    void setImagePosition(NSCellImagePosition position) { fImagePosition = position; }
    NSImage* alternateImage() const { return fAlternateImage; }
    void setAlternateImage(NSImage* image);
    // The view the cell draws in (not retained), set by its control.
    NSView* controlView() const { return fControlView; }
    void setControlView(NSView* view) { fControlView = view; }

    void encodeWithCoder(NSMutableDictionary* coder) const override;
    void initWithCoder(const NSDictionary* coder) override;

    // A bordered cell draws its bezel (a light rounded box), then the interior.
    void drawWithFrame(NSRect frame, NSView* controlView) override;
    // The image (the alternate one while on, for cells that show their state
    // by contents) through drawImage, then the title.
    void drawInteriorWithFrame(NSRect frame, NSView* controlView) override;
    virtual void drawImage(NSImage* image, NSRect frame, NSView* controlView);
    NSRect imageRectForBounds(NSRect bounds) const override;
    NSRect titleRectForBounds(NSRect bounds) const override;

    virtual void mouseEntered(NSEvent*) {}
    virtual void mouseExited(NSEvent*) {}
    virtual void mouseMoved(NSEvent*) {}

protected:
    ~NSButtonCell() override;

private:
    NSButtonType fType = NSButtonTypeMomentaryLight;
    NSBezelStyle fBezelStyle = NSBezelStyleRounded;
    NSCellStyleMask fShowsStateBy = NSNoCellMask;
    NSCellStyleMask fHighlightsBy = NSChangeBackgroundCellMask;
    NSCellImagePosition fImagePosition = NSImageOverlaps;
    NSImage* fAlternateImage = nullptr;
    NSView* fControlView = nullptr;
};

using NSPopUpArrowPosition = NSUInteger;
enum : NSPopUpArrowPosition {
    NSPopUpNoArrow = 0,
    NSPopUpArrowAtCenter = 1,
    NSPopUpArrowAtBottom = 2,
};

class NSPopUpButtonCell : public NSButtonCell {
public:
    // initTextCell:pullsDown: (+1).
    explicit NSPopUpButtonCell(NSString* title = nullptr, bool pullsDown = false);
    static const NSCellClass* Class();
    const NSCellClass* cellClass() const override { return Class(); }

    bool pullsDown() const { return fPullsDown; }
    void setPullsDown(bool flag) { fPullsDown = flag; }
    NSMenu* menu() const { return fMenu; }
    void setMenu(NSMenu* menu);
    NSPopUpArrowPosition arrowPosition() const { return fArrowPosition; }
    void setArrowPosition(NSPopUpArrowPosition position) { fArrowPosition = position; }
    NSInteger indexOfSelectedItem() const { return fSelected; }
    void selectItemAtIndex(NSInteger index) { fSelected = index; }

    // Shows the menu under the frame of the view (a pull-down leaves its
    // first item out); the chosen item's target and action do the work.
    // Answers whether an item was chosen.
    bool performClickWithFrame(NSRect frame, NSView* controlView);
    // The title shown: a pull-down's first item, else the selected item's.
    NSString* displayedTitle() const;

    void drawInteriorWithFrame(NSRect frame, NSView* controlView) override;
    void encodeWithCoder(NSMutableDictionary* coder) const override;
    void initWithCoder(const NSDictionary* coder) override;

protected:
    ~NSPopUpButtonCell() override;

private:
    bool fPullsDown;
    NSMenu* fMenu = nullptr;
    NSPopUpArrowPosition fArrowPosition = NSPopUpArrowAtCenter;
    NSInteger fSelected = 0;
};

class NSButton : public NSControl {
public:
    // initWithFrame: (+1).
    explicit NSButton(NSRect frame);
    const char* className() const override { return "NSButton"; }
    const NSCellClass* controlCellClass() const override { return NSButtonCell::Class(); }
    // The cell as a button cell (nil when it is of another kind).
    NSButtonCell* buttonCell() const { return dynamic_cast<NSButtonCell*>(cell()); }

    void setButtonType(NSButtonType type);
    NSButtonType buttonType() const;
    NSControlStateValue state() const { return cell()->state(); }
    void setState(NSControlStateValue state);
    NSString* title() const { return cell()->title(); }
    void setTitle(NSString* title);
    NSImage* image() const { return cell()->image(); }
    void setImage(NSImage* image);
    NSBezelStyle bezelStyle() const;
    void setBezelStyle(NSBezelStyle style);
    // The target is not retained.
    void setTarget(NSObject* target) { fTarget = target; }
    NSObject* target() const { return fTarget; }
    void setAction(NSControlAction action) { fAction = action; }
    // The button's own menu (retained), or nil.
    NSMenu* menu() const { return fMenu; }
    void setMenu(NSMenu* menu);

    // As a click of the user: the new state, then the action.
    virtual void performClick(NSObject* sender);

    void mouseDown(NSEvent* event) override;
    void mouseDragged(NSEvent* event) override;
    void mouseUp(NSEvent* event) override;
    void mouseEntered(NSEvent* event) override;
    void mouseExited(NSEvent* event) override;
    void updateTrackingAreas() override;
    void drawRect(NSRect dirtyRect) override;

protected:
    ~NSButton() override;
    void setHighlighted(bool flag);

private:
    bool Inside(NSEvent* event) const;

    NSObject* fTarget = nullptr;
    NSControlAction fAction = nullptr;
    NSMenu* fMenu = nullptr;
    NSTrackingArea* fTrackingArea = nullptr;
};

class NSPopUpButton : public NSButton {
public:
    // initWithFrame:pullsDown: (+1).
    NSPopUpButton(NSRect frame, bool pullsDown);
    const char* className() const override { return "NSPopUpButton"; }
    const NSCellClass* controlCellClass() const override { return NSPopUpButtonCell::Class(); }
    NSPopUpButtonCell* popUpCell() const { return dynamic_cast<NSPopUpButtonCell*>(cell()); }

    // The menu shows on the press.
    void mouseDown(NSEvent* event) override;
    void mouseUp(NSEvent*) override {}

protected:
    ~NSPopUpButton() override = default;
};
