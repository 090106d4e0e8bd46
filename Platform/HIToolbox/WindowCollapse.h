#pragma once
// Collapsing windows, latent visibility and window shapes. A collapsed window
// is a minimised toolkit window; it stays in the window order and keeps its
// visibility. Latent visibility is the state of a window the system hid on
// its own (on suspend, say); this layer never hides windows by itself, so no
// window is latently visible.

#include "Graphics/HIShape.h"
#include "HIToolbox/MacWindows.h"

using WindowLatentVisibility = UInt32;

// Windows of the collapse-box attribute can be collapsed.
Boolean IsWindowCollapsable(WindowRef window);
Boolean IsWindowCollapsed(WindowRef window);
// errInvalidWindowRef for a dead window, paramErr for one that cannot be collapsed.
OSStatus CollapseWindow(WindowRef window, Boolean collapse);
// False, with no flags, for every window (see above).
Boolean IsWindowLatentVisible(WindowRef window, WindowLatentVisibility* outFlags);
// A new shape (caller releases) of the region's bounds in the space; the
// status of the bounds otherwise, paramErr without an output.
OSStatus HIWindowCopyShape(WindowRef window, WindowRegionCode region, HICoordinateSpace space, HIShapeRef* outShape);
