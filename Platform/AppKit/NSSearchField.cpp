#include "AppKit/NSSearchField.h"

#include "AppKit/NSEvent.h"
#include "AppKit/NSWindow.h"

namespace {

constexpr unsigned short kUpArrowKeyCode = 126;
constexpr unsigned short kDownArrowKeyCode = 125;

}  // namespace

NSSearchField::NSSearchField(NSRect frame) : NSTextField(frame) { setSearchField(true); }

void NSSearchField::keyDown(NSEvent* event) {
    const unsigned short key = event->keyCode();
    if (key == kEscapeKeyCode && stringValue()->length() > 0) {
        setStringValue(NSSTR(""));
        tellChanged();
        return;
    }
    SEL command = key == kUpArrowKeyCode ? "moveUp:" : key == kDownArrowKeyCode ? "moveDown:" : nullptr;
    if (command && fCommand && fCommand(this, command))
        return;
    NSTextField::keyDown(event);
}
