#pragma once
// Hiding menu commands and whole menus: the preferences "HiddenCommands"
// (command IDs) and "HiddenMenus" (menu IDs), both arrays of numbers, applied
// to the menu bar. The menu manager applies them again whenever either
// preference changes (CTolvarMenuManager). Commands the program withholds
// and those that can never be hidden keep their state, and so do the menus
// CMenuManager::IsMenuNeverHidden names.
//
// Hiding a command's item takes away its alternates' attributes (a hidden
// item must not stand in a run of alternates); showing it again gives back
// the ones the items had when ApplyHiddenCommands first ran in the process.
// A hidden item matches no key. Failures are shown (Exception::Display) and
// leave the menus partly updated. Main thread.

// Hides the items of the hidden commands and shows the others.
void ApplyHiddenCommands();
// Hides the bar's menus that "HiddenMenus" names and shows the others.
void ApplyHiddenMenus();
// Stores empty arrays as both preferences (the menu manager then shows everything).
void ShowAllMenusAndCommands();
