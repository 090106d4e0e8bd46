/*
 * Builds autoreleased key and mouse events. Each maker fills in the fields of its own kind and
 * leaves the rest at their defaults, so a mouse event has nil characters and a key event has no
 * window.
 */
#include "AppKit/NSEvent.h"

NSEvent* NSEvent::keyEvent(NSEventType type, unsigned short keyCode, NSString* characters, NSUInteger modifiers,
                           bool isARepeat) {
    NSEvent* event = new NSEvent;
    event->fType = type;
    event->fKeyCode = keyCode;
    // The event owns this copy and releases it in its destructor; nil stays nil.
    event->fCharacters = characters ? static_cast<NSString*>(characters->copy()) : nullptr;
    event->fModifiers = modifiers;
    event->fRepeat = isARepeat;
    return static_cast<NSEvent*>(event->autorelease());
}

NSEvent* NSEvent::mouseEvent(NSEventType type, NSPoint location, NSInteger clickCount, NSUInteger modifiers,
                             NSWindow* window, CGFloat deltaY) {
    NSEvent* event = new NSEvent;
    event->fType = type;
    event->fLocation = location;
    event->fClickCount = clickCount;
    event->fModifiers = modifiers;
    event->fWindow = window;
    event->fDeltaY = deltaY;
    return static_cast<NSEvent*>(event->autorelease());
}

NSEvent::~NSEvent() {
    if (fCharacters)
        fCharacters->release();
}
