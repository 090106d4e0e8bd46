#pragma once
// NSEvent: the key events that windows hand to their keyDown.

#include "CoreFoundation/CFString.h"

using NSEventType = NSUInteger;
enum : NSEventType {
    NSEventTypeKeyDown = 10,
    NSEventTypeKeyUp = 11,
};

class NSEvent : public NSObject {
public:
    const char* className() const override { return "NSEvent"; }

    // Autoreleased. The key code is the Mac virtual key code (53 Escape);
    // modifiers are the Carbon modifier bits (cmdKey ...).
    static NSEvent* keyEvent(NSEventType type, unsigned short keyCode, NSString* characters, NSUInteger modifiers);

    NSEventType type() const { return fType; }
    unsigned short keyCode() const { return fKeyCode; }
    NSString* characters() const { return fCharacters; }
    NSUInteger modifierFlags() const { return fModifiers; }

protected:
    ~NSEvent() override;

private:
    NSEvent() = default;
    NSEventType fType = NSEventTypeKeyDown;
    unsigned short fKeyCode = 0;
    NSString* fCharacters = nullptr;  // retained
    NSUInteger fModifiers = 0;
};
