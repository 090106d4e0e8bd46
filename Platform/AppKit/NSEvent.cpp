#include "AppKit/NSEvent.h"

NSEvent* NSEvent::keyEvent(NSEventType type, unsigned short keyCode, NSString* characters, NSUInteger modifiers) {
    NSEvent* event = new NSEvent;
    event->fType = type;
    event->fKeyCode = keyCode;
    event->fCharacters = characters ? static_cast<NSString*>(characters->copy()) : nullptr;
    event->fModifiers = modifiers;
    return static_cast<NSEvent*>(event->autorelease());
}

NSEvent::~NSEvent() {
    if (fCharacters)
        fCharacters->release();
}
