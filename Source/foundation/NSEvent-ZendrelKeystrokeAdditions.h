#pragma once
// The category ZendrelKeystrokeAdditions on NSEvent.

#include "AppKit/NSEvent.h"

namespace NSEventZendrelKeystrokeAdditions {
// The characters the event's key types with no modifier at all, not even
// Shift, in the current keyboard layout (no dead keys); the empty string when
// there is no layout or the key types nothing (autoreleased).
NSString* charactersIgnoringModifiersIncludingShift(const NSEvent* self);
}  // namespace NSEventZendrelKeystrokeAdditions
