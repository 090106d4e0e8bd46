#pragma once
// A key press acted out on a window, for scripts and tests: the press and the
// release of a letter or digit key go to the window's toolkit window as a
// user's keys do, and come out as the Carbon keyboard events of that path
// (posted, so the caller runs the loop to have them handled). Main thread.

#include "HIToolbox/MacWindows.h"

// The key of the character ('a'-'z', '0'-'9'; upper case means Shift) with
// the Carbon modifiers (cmdKey is the Ctrl key, controlKey the Meta key).
// errInvalidWindowRef for a window that is not live, paramErr for another character.
OSStatus HIWindowSimulateKeyPress(WindowRef window, char16_t character, UInt32 modifiers);
