#pragma once
// NSText: the field editor, one line of editable text that a cell puts over
// itself while the user edits it (NSCell::editWithFrame). It draws its text
// on its background (when it draws one), the caret at the end of its
// selection; typed characters replace the selection, Backspace and Forward
// Delete remove it (or the character before, after it). Return, Enter, Tab
// and Escape end the edit: the delegate gets textDidEndEditing with the key
// as the "NSTextMovement" (NSTextMovement below) in the notification's user
// info. The delegate is not retained. Main thread only.

#include "Graphics/NSColor.h"
#include "Graphics/NSFont.h"
#include "AppKit/NSView.h"

class NSNotification;

// The delegate's textDidEndEditing: (the notification's object is the editor).
class NSTextDelegate {
public:
    virtual void textDidEndEditing(NSNotification* notification) = 0;

protected:
    ~NSTextDelegate() = default;
};

// The values of the "NSTextMovement" key.
enum NSTextMovement : NSInteger {
    NSTextMovementOther = 0,
    NSTextMovementReturn = 0x10,
    NSTextMovementTab = 0x11,
    NSTextMovementBacktab = 0x12,
    NSTextMovementCancel = 0x17,
};

// The notification name and its user-info key.
NSString* NSTextDidEndEditingNotificationName();
NSString* NSTextMovementUserInfoKey();

class NSText : public NSView {
public:
    // initWithFrame: (+1): empty, black text on white, no background drawn.
    explicit NSText(NSRect frame);
    const char* className() const override { return "NSText"; }

    // The text (a copy is kept; nil gives the empty text). Setting it puts
    // the caret at its end.
    NSString* string() const { return fString; }
    void setString(NSString* string);
    NSRange selectedRange() const { return fSelection; }
    // Clamped to the text.
    void setSelectedRange(NSRange range);
    NSFont* font() const { return fFont; }
    void setFont(NSFont* font);
    NSColor* textColor() const { return fTextColor; }
    void setTextColor(NSColor* color);
    NSColor* backgroundColor() const { return fBackgroundColor; }
    void setBackgroundColor(NSColor* color);
    bool drawsBackground() const { return fDrawsBackground; }
    void setDrawsBackground(bool flag) { fDrawsBackground = flag; }
    bool isFieldEditor() const { return fFieldEditor; }
    void setFieldEditor(bool flag) { fFieldEditor = flag; }
    id delegate() const { return fDelegate; }
    void setDelegate(id delegate) { fDelegate = delegate; }

    void drawRect(NSRect dirtyRect) override;
    void keyDown(NSEvent* event) override;
    bool acceptsFirstResponder() const override { return true; }

protected:
    ~NSText() override;

private:
    void Replace(NSRange range, NSString* replacement);
    void EndEditing(NSTextMovement movement);

    NSString* fString;  // owned
    NSRange fSelection = {0, 0};
    NSFont* fFont = nullptr;             // retained
    NSColor* fTextColor = nullptr;       // retained
    NSColor* fBackgroundColor = nullptr; // retained
    bool fDrawsBackground = false;
    bool fFieldEditor = true;
    id fDelegate = nullptr;
};
