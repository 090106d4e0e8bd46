#pragma once
// NSPopover (ours): the small transient panel the editing window opens next
// to a button or a status item. A frameless window, drawn light grey with a
// border and a 20 x 9 point callout on its top or bottom edge pointing at
// the control that opened it; it carries a form of controls, each named by
// a key, optionally on pages (tabs).
//
// Contents: controls go to the page added last (to one unnamed page while
// none was added). Radio buttons of one group turn the others off when
// clicked; setting a state by hand sends nothing. Every handler runs on the
// main thread after the control changed; a text field's runs when editing
// ends (Return or focus leaving the field) with the new text. click,
// typeText and choose act as the user would, through the same widgets (for
// scripts and tests). A key that names no control is ignored.
//
// Window: frames are Cocoa frames (NSScreen.h), the callout included.
// Losing key status calls the resign-key handler, Escape the cancel
// handler. fadeOut lowers the opacity to 0 over the duration, orders the
// panel out and calls its completion once; a fade already running is left
// alone (false).
//
// Life: +1 from new; the widgets go with the object. Main thread only.

#include "AppKit/NSGeometry.h"
#include "CoreFoundation/CFString.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class NSPopover : public NSObject {
public:
    // Callout edges (NSRectEdge values): the bottom (minimum y) and the top.
    enum : unsigned long { kCalloutBottom = 1, kCalloutTop = 3 };
    static constexpr CGFloat kCalloutHeight = 9;
    static constexpr CGFloat kCalloutWidth = 20;

    struct PopUpItem {
        enum class Kind { kItem, kSeparator, kHeader };
        CFStringRef title = nullptr;  // not retained; copied when added
        int64_t tag = 0;
        int indent = 0;
        Kind kind = Kind::kItem;
    };

    NSPopover();
    const char* className() const override { return "NSPopover"; }

    // --- Contents ---------------------------------------------------------------
    void addPage(CFStringRef key, CFStringRef title);
    void removePage(CFStringRef key);
    void selectPage(CFStringRef key);
    bool hasPage(CFStringRef key) const;
    // The key of the page shown (autoreleased), nil without pages.
    NSString* selectedPage() const;

    void addCheckBox(CFStringRef key, CFStringRef title, std::function<void(bool on)> changed);
    void addRadioButton(CFStringRef key, CFStringRef title, int group, std::function<void()> clicked);
    // A caption with a value text beside it.
    void addLabel(CFStringRef key, CFStringRef caption);
    void addTextField(CFStringRef key, CFStringRef caption, std::function<void(CFStringRef text)> didEndEditing);
    void addPopUp(CFStringRef key, CFStringRef caption, std::function<void(int index)> chosen);
    void addButton(CFStringRef key, CFStringRef title, std::function<void()> clicked);

    // The items of a pop-up (replacing its menu) and its selection.
    void setPopUpItems(CFStringRef key, const std::vector<PopUpItem>& items);
    void selectPopUpItem(CFStringRef key, int index);
    int selectedPopUpItem(CFStringRef key) const;
    int popUpItemCount(CFStringRef key) const;
    // The tag of an item, 0 outside the menu.
    int64_t popUpItemTag(CFStringRef key, int index) const;

    bool state(CFStringRef key) const;
    void setState(CFStringRef key, bool on);
    bool isEnabled(CFStringRef key) const;
    void setEnabled(CFStringRef key, bool enabled);
    // A check box's or button's title, a label's or text field's value.
    NSString* text(CFStringRef key) const;  // autoreleased, nil for no control
    void setText(CFStringRef key, CFStringRef text);
    bool hasControl(CFStringRef key) const;

    // As the user.
    void click(CFStringRef key);
    void typeText(CFStringRef key, CFStringRef text);
    void choose(CFStringRef key, int index);

    // --- Window -----------------------------------------------------------------
    // The size the contents want, the callout included.
    NSSize fittingSize() const;
    NSRect frame() const;
    void setFrame(NSRect frame);
    unsigned long calloutEdge() const;
    void setCalloutEdge(unsigned long edge);
    // The tip's distance from the panel's right edge.
    CGFloat calloutOffset() const;
    void setCalloutOffset(CGFloat offset);

    void makeKeyAndOrderFront();
    void orderOut();
    bool isVisible() const;
    bool isKeyWindow() const;
    CGFloat alphaValue() const;
    bool fadeOut(double seconds, std::function<void()> done);
    bool isFading() const;

    void setResignKeyHandler(std::function<void()> handler);
    void setCancelHandler(std::function<void()> handler);

    struct Widgets;

protected:
    ~NSPopover() override;

private:
    std::unique_ptr<Widgets> fWidgets;
};

// Where a popover of the size goes to point at the anchor (Cocoa screen
// coordinates) on a screen of the frame: opening above the anchor with the
// callout at the bottom when the anchor is in the screen's lowest quarter,
// else hanging below it; kept 16 points inside the screen's sides with the
// callout still at the anchor.
struct NSPopoverPlacement {
    NSRect frame;
    unsigned long calloutEdge;
    CGFloat calloutOffset;
};
NSPopoverPlacement NSPopoverPlacementFor(NSPoint anchor, NSSize size, NSRect screenFrame);
// A point of the toolbox's global space (y down from the top of the first
// screen) in Cocoa screen coordinates.
NSPoint NSPopoverCocoaPointForGlobal(CGFloat x, CGFloat y);
// The frame of the screen whose visible frame holds the point, else of the
// first screen; NSZeroRect without screens.
NSRect NSPopoverScreenFrameFor(NSPoint point);
