/*
 * Routes the keys of a filter field: Escape first, then the arrows and Return or Enter as named
 * commands for the handler. What neither the handler nor the clearing takes ends in the plain text
 * field's keyDown.
 */
#include "AppKit/NSSearchField.h"

#include "AppKit/NSEvent.h"
#include "AppKit/NSWindow.h"

namespace {

constexpr unsigned short kUpArrowKeyCode = 126;
constexpr unsigned short kDownArrowKeyCode = 125;
constexpr unsigned short kReturnKeyCode = 36;
constexpr unsigned short kEnterKeyCode = 76;

}  // namespace

NSSearchField::NSSearchField(NSRect frame) : NSTextField(frame) { setSearchField(true); }

void NSSearchField::keyDown(NSEvent* event) {
    const unsigned short key = event->keyCode();
    // Escape is offered to the handler first; one that does not take it empties the field.
    if (key == kEscapeKeyCode && fCommand && fCommand(this, "cancelOperation:"))
        return;
    if (key == kEscapeKeyCode && stringValue()->length() > 0) {
        setStringValue(NSSTR(""));
        tellChanged();
        return;
    }
    // Stays null for other keys, Escape on an empty field among them, which then skip the handler
    // here.
    SEL command = key == kUpArrowKeyCode     ? "moveUp:"
                  : key == kDownArrowKeyCode ? "moveDown:"
                  : key == kReturnKeyCode || key == kEnterKeyCode ? "insertNewline:"
                                             : nullptr;
    if (command && fCommand && fCommand(this, command))
        return;
    NSTextField::keyDown(event);
}
