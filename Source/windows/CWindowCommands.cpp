// The window's menu commands: their enabling, their execution and the sheets
// they run.

#include "windows/CWindow.h"

void CWindow::SheetFinished(OSType, UInt32, void*) {}
