/*
 * Keeps one process-wide, unowned pointer; a later install simply replaces it.
 */
#include "windows/WindowPrinting.h"

namespace {
WindowPrinting* gPrinting = nullptr;
}  // namespace

void SetWindowPrinting(WindowPrinting* printing) { gPrinting = printing; }

WindowPrinting* GetWindowPrinting() { return gPrinting; }
