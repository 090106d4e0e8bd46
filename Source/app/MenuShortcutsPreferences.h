#pragma once
// What the Menus & Shortcuts preferences pane asks of the menu manager: the
// menu tree with each command's shortcut and hidden state, saving the hidden
// menus and commands, assigning and removing shortcuts (with the manager's
// conflict question), and the factory bindings. Installed at start-up with
// the other application hooks. Main thread.

// Installs (or, with false, removes) the services of the pane.
void InstallMenuShortcutsServices(bool install);
