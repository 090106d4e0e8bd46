#pragma once
// NSTextField: one line of text in a control. An editable field takes the
// keyboard when clicked (it becomes its window's first responder): typed
// characters are appended, Backspace and Delete remove the last one, and
// every change is told to the field's change handler (what a binding of
// its value does). A label is a field that is neither editable nor bezeled.
//
// While it is being edited (first responder of the key window) a field
// whose focus ring type is not none draws exactly one focus ring around its
// frame, a rounded one for a search field; in any other case it draws none.
// Main thread only.

#include "AppKit/NSCell.h"

#include <functional>

using NSFocusRingType = NSUInteger;
enum : NSFocusRingType {
    NSFocusRingTypeDefault = 0,
    NSFocusRingTypeNone = 1,
    NSFocusRingTypeExterior = 2,
};

class NSTextField : public NSControl {
public:
    // initWithFrame: (+1): an editable, bezeled field with a white background.
    explicit NSTextField(NSRect frame);
    // A label (+1): not editable, not bezeled, no background.
    static NSTextField* labelWithString(NSString* text, NSRect frame);

    const char* className() const override { return "NSTextField"; }
    const NSCellClass* controlCellClass() const override { return NSTextFieldCell::Class(); }

    // The text (never nil: empty when none was set).
    NSString* stringValue() const;
    // Sets the text without telling the change handler.
    void setStringValue(NSString* text);
    bool isEditable() const { return cell()->isEditable(); }
    void setEditable(bool flag) { cell()->setEditable(flag); }
    NSFocusRingType focusRingType() const { return fFocusRingType; }
    void setFocusRingType(NSFocusRingType type) { fFocusRingType = type; }
    // A search field's ring is rounded (radius half its height).
    bool isSearchField() const { return fSearchField; }
    void setSearchField(bool flag) { fSearchField = flag; }
    // Called after every change the user makes.
    void setChangeHandler(std::function<void(NSTextField*)> handler) { fChanged = std::move(handler); }

    // First responder of its key window.
    bool isBeingEdited() const;
    // The rings drawn by the last drawRect (0 or 1).
    int focusRingsDrawn() const { return fRingsDrawn; }

    bool acceptsFirstResponder() const override { return isEditable(); }
    void mouseDown(NSEvent* event) override;
    void keyDown(NSEvent* event) override;
    void drawRect(NSRect dirtyRect) override;

protected:
    ~NSTextField() override = default;
    // Tells the change handler (after a change the user made).
    void tellChanged() {
        if (fChanged)
            fChanged(this);
    }

private:
    NSFocusRingType fFocusRingType = NSFocusRingTypeDefault;
    bool fSearchField = false;
    int fRingsDrawn = 0;
    std::function<void(NSTextField*)> fChanged;
};
