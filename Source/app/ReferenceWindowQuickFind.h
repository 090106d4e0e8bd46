#pragma once
// The quick-find bar of the reference windows: the editing window's bar,
// searching the reference window's text view. Installed at launch.

// Installs the maker of the reference windows' bars.
void InstallReferenceWindowQuickFind();
