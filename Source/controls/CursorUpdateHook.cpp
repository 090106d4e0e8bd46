/*
 * Holds one callback for the process; setting another replaces it.
 */
#include "controls/CursorUpdateHook.h"

namespace {

void (*gHook)() = nullptr;

}  // namespace

void SetCursorUpdateHook(void (*hook)()) { gHook = hook; }

void UpdateCursorAfterContentMoved() {
    if (gHook)
        gHook();
}
