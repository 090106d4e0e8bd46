#pragma once
// The services lower layers declare and the application fills in: the
// preference store's language names and colour migrations (installed before
// the store is made), the progress display, the text storage's file reader,
// the documents' windows (DocumentWindows.h), the windows' commands (carried
// out and kept by the menu manager), their printing and the search of window
// ranges. CApplication installs them first at start-up and removes them as
// it goes; tests that drive the layers together install them the same way.
// Installing twice installs the same services again. Main thread.

void InstallApplicationHooks();
// Puts every service back to none (the lower layers' behaviour without the application).
void RemoveApplicationHooks();
