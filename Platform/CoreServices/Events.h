#pragma once
// The classic event record that modal-dialog filters receive, and the
// modifier bits of key events. Command is the Ctrl key here; where the
// modifiers tell Command and Control apart, Control is the Meta key.

#include "CoreFoundation/CFBase.h"

struct Point {
    SInt16 v;
    SInt16 h;
};

using EventKind = UInt16;
using EventModifiers = UInt16;

enum : EventKind {
    nullEvent = 0,
    mouseDown = 1,
    mouseUp = 2,
    keyDown = 3,
    keyUp = 4,
    autoKey = 5,
};

enum : EventModifiers {
    cmdKey = 0x0100,
    shiftKey = 0x0200,
    alphaLock = 0x0400,
    optionKey = 0x0800,
    controlKey = 0x1000,
};

// In a key event's message: the character code and the virtual key code.
enum : UInt32 {
    charCodeMask = 0x000000FF,
    keyCodeMask = 0x0000FF00,
};

struct EventRecord {
    EventKind what = nullEvent;
    UInt32 message = 0;
    UInt32 when = 0;
    Point where = {0, 0};
    EventModifiers modifiers = 0;
};
