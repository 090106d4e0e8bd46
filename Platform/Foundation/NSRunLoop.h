#pragma once
// NSRunLoop and NSTimer are the run loop and timer objects of CFRunLoop.h
// (one class each, as CFRunLoopRef and CFRunLoopTimerRef).

#include "CoreFoundation/CFRunLoop.h"
