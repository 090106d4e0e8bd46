#pragma once
// Rectangles as text: "{{x, y}, {width, height}}".

#include "AppKit/NSGeometry.h"
#include "CoreFoundation/CFString.h"

// Autoreleased; the numbers in their shortest form ("%g").
NSString* NSStringFromRect(NSRect rect);
// The first four numbers of the text in order (x, y, width, height); those
// missing are 0, so text without numbers gives NSZeroRect.
NSRect NSRectFromString(const NSString* text);
