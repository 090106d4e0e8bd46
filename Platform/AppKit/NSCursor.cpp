/*
 * Keeps one NSCursor for each of four theme cursors and leaves the current cursor to the toolbox.
 * currentCursor maps the toolbox's theme back to the shared object, so cursors can be compared by
 * pointer.
 */
#include "AppKit/NSCursor.h"

NSCursor* NSCursor::Shared(ThemeCursor theme) {
    static NSCursor* const cursors[] = {new NSCursor(kThemeArrowCursor), new NSCursor(kThemeIBeamCursor),
                                        new NSCursor(kThemeResizeLeftRightCursor),
                                        new NSCursor(kThemeResizeUpDownCursor)};
    for (NSCursor* cursor : cursors)
        if (cursor->fTheme == theme)
            return cursor;
    // A theme outside the table gives the arrow, so the result is never nil.
    return cursors[0];
}

NSCursor* NSCursor::arrowCursor() { return Shared(kThemeArrowCursor); }
NSCursor* NSCursor::IBeamCursor() { return Shared(kThemeIBeamCursor); }
NSCursor* NSCursor::resizeLeftRightCursor() { return Shared(kThemeResizeLeftRightCursor); }
NSCursor* NSCursor::resizeUpDownCursor() { return Shared(kThemeResizeUpDownCursor); }
NSCursor* NSCursor::currentCursor() { return Shared(GetCurrentThemeCursor()); }

void NSCursor::set() const { SetThemeCursor(fTheme); }
