#pragma once
// Window attributes beyond the 32 bits of WindowAttributes (by bit number,
// 1-based: bit n is the attribute 1 << (n - 1)) and a window's availability
// across Spaces. The display's window manager owns workspaces and full
// screen, so the stand-in keeps what a program asks for with the window and
// answers it back; nothing else acts on it. Main thread only.

#include "HIToolbox/MacWindows.h"

using HIWindowAvailability = UInt64;
enum : HIWindowAvailability {
    kHIWindowExposeHidden = 1 << 0,
    kHIWindowCanJoinAllSpaces = 1 << 8,
    kHIWindowMoveToActiveSpace = 1 << 9,
};

// Attribute bits of full screen.
enum : int {
    kHIWindowBitFullScreenPrimary = 45,
    kHIWindowBitFullScreenAuxiliary = 46,
};

// Lists of bit numbers ended by 0 (either may be null); bits 1 to 32 are the
// window's attributes (ChangeWindowAttributes), higher ones up to 64 are kept
// beside them. paramErr for a bit outside 1 to 64, errInvalidWindowRef for a
// window that is not alive; nothing changes then.
OSStatus HIWindowChangeAttributes(WindowRef window, const int* setTheseAttributes, const int* clearTheseAttributes);
// Whether the attribute bit is set; false for a bad bit or window.
bool HIWindowTestAttribute(WindowRef window, int attribute);

OSStatus HIWindowChangeAvailability(WindowRef window, HIWindowAvailability setAvailability,
                                    HIWindowAvailability clearAvailability);
// 0 for a window never given any.
OSStatus HIWindowGetAvailability(WindowRef window, HIWindowAvailability* outAvailability);
