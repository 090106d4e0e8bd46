// The differences window becomes what the compare commands show results in.
#include "compare/DiffWindow.h"

void DiffWindow::InstallPresenter() { SetDiffWindowPresenter(&DiffWindow::Present); }
