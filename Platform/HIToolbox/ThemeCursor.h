#pragma once
// The theme cursors: one cursor for the whole application, as the toolbox
// sets it (an override of every window's own cursor).

#include "CoreFoundation/CFBase.h"

using ThemeCursor = UInt32;
enum : ThemeCursor {
    kThemeArrowCursor = 0,
    kThemeCopyArrowCursor = 1,
    kThemeIBeamCursor = 4,
    kThemeResizeLeftRightCursor = 22,
    kThemeResizeUpDownCursor = 23,
};

enum : OSStatus { themeBadCursorIndexErr = -30565 };

// themeBadCursorIndexErr for a cursor this stand-in has no shape for.
OSStatus SetThemeCursor(ThemeCursor cursor);
// Ours: the cursor set last (kThemeArrowCursor before any).
ThemeCursor GetCurrentThemeCursor();
