#pragma once
// The default and cancel buttons of a window: the controls that Return and
// Escape stand for. Kept with the window; a button of another window is
// refused. Main thread only.

#include "HIToolbox/HIView.h"
#include "HIToolbox/MacWindows.h"

// A null control clears the button. -50 for a control of another window,
// errInvalidWindowRef for a window that is not alive.
OSStatus SetWindowDefaultButton(WindowRef window, ControlRef control);
OSStatus SetWindowCancelButton(WindowRef window, ControlRef control);
// The button, or null (with errWindowPropertyNotFound) when none is set or
// it is gone.
OSStatus GetWindowDefaultButton(WindowRef window, ControlRef* outControl);
OSStatus GetWindowCancelButton(WindowRef window, ControlRef* outControl);
