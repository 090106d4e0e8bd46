#pragma once
// Points between global (screen) coordinates and the content-view
// coordinates of a window.

#include "HIToolbox/HIGeometry.h"
#include "HIToolbox/MacWindows.h"

// The point unchanged when the window has no content view.
HIPoint ConvertScreenPointToContent(WindowRef window, HIPoint point);
HIPoint ConvertContentPointToScreen(WindowRef window, HIPoint point);
