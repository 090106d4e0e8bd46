#pragma once
// NSCursor: the shared system cursors, over the toolbox's theme cursors. A
// cursor that is set becomes the application's cursor. Main thread only.

#include "HIToolbox/ThemeCursor.h"

class NSCursor : public NSObject {
public:
    // The shared cursors (they live as long as the process).
    static NSCursor* arrowCursor();
    static NSCursor* IBeamCursor();
    static NSCursor* resizeLeftRightCursor();
    static NSCursor* resizeUpDownCursor();
    // The shared cursor set last (the arrow before any).
    static NSCursor* currentCursor();

    const char* className() const override { return "NSCursor"; }
    ThemeCursor themeCursor() const { return fTheme; }
    void set() const;

private:
    explicit NSCursor(ThemeCursor theme) : fTheme(theme) {}
    static NSCursor* Shared(ThemeCursor theme);

    ThemeCursor fTheme;
};
