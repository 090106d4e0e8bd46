#pragma once
// NSEvent: the key and mouse events that windows hand to their views.
// Mouse locations are in the window's content coordinates, y down as in the
// views of this toolbox (NSView.h).

#include "AppKit/NSGeometry.h"
#include "CoreFoundation/CFString.h"

class NSWindow;

using NSEventType = NSUInteger;
enum : NSEventType {
    NSEventTypeLeftMouseDown = 1,
    NSEventTypeLeftMouseUp = 2,
    NSEventTypeRightMouseDown = 3,
    NSEventTypeRightMouseUp = 4,
    NSEventTypeMouseMoved = 5,
    NSEventTypeLeftMouseDragged = 6,
    NSEventTypeMouseEntered = 8,
    NSEventTypeMouseExited = 9,
    NSEventTypeKeyDown = 10,
    NSEventTypeKeyUp = 11,
    NSEventTypeScrollWheel = 22,
};

// The function-key character of Forward Delete.
constexpr UniChar NSDeleteFunctionKey = 0xF728;

class NSEvent : public NSObject {
public:
    const char* className() const override { return "NSEvent"; }

    // Autoreleased. The key code is the Mac virtual key code (53 Escape);
    // modifiers are the Carbon modifier bits (cmdKey ...); characters are
    // those the key types without its modifiers.
    static NSEvent* keyEvent(NSEventType type, unsigned short keyCode, NSString* characters, NSUInteger modifiers,
                             bool isARepeat = false);
    // Autoreleased. A mouse event at a point of the window's content.
    static NSEvent* mouseEvent(NSEventType type, NSPoint location, NSInteger clickCount, NSUInteger modifiers,
                               NSWindow* window, CGFloat deltaY = 0);

    NSEventType type() const { return fType; }
    unsigned short keyCode() const { return fKeyCode; }
    NSString* characters() const { return fCharacters; }
    NSString* charactersIgnoringModifiers() const { return fCharacters; }
    bool isARepeat() const { return fRepeat; }
    NSUInteger modifierFlags() const { return fModifiers; }
    NSPoint locationInWindow() const { return fLocation; }
    NSInteger clickCount() const { return fClickCount; }
    CGFloat deltaY() const { return fDeltaY; }
    // Not retained: the window the event happened in, or nil.
    NSWindow* window() const { return fWindow; }

protected:
    ~NSEvent() override;

private:
    NSEvent() = default;
    NSEventType fType = NSEventTypeKeyDown;
    unsigned short fKeyCode = 0;
    NSString* fCharacters = nullptr;  // retained
    NSUInteger fModifiers = 0;
    bool fRepeat = false;
    NSPoint fLocation = {0, 0};
    NSInteger fClickCount = 0;
    CGFloat fDeltaY = 0;
    NSWindow* fWindow = nullptr;
};
