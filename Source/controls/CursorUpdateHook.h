#pragma once
// After the content under the mouse moved (a wheel scroll, a gesture), the
// cursor must be set for whatever now lies there. That is the window layer's
// work (UpdateCursorAtMouseLocation), which installs itself here.

// Null for nothing.
void SetCursorUpdateHook(void (*hook)());
// Calls the hook, when there is one.
void UpdateCursorAfterContentMoved();
