#pragma once
// The interfaces of the preferences modules (what an interface file holds
// elsewhere): each builds a module's view in code. A control bound to a
// preference key shows the key's value from the user defaults and writes
// the new value there when clicked (the converter broadcasts it); the pane
// shows values again whenever the user defaults change. Every pane with
// settings has a "Restore Defaults" button (the module's reset).
//
// The panes of modules whose settings are not built here show the module's
// name alone; the empty module's ("No Matches") does the same.
//
// RegisterPreferenceModules registers the module classes and interfaces of
// this library (once; again does nothing). Main thread only.

#include "AppKit/NSView.h"
#include "CoreFoundation/CFString.h"

class XQPreferenceModule;

void RegisterPreferenceModules();

// The size a built pane has at least.
constexpr double kPreferencePaneMinWidth = 440;
constexpr double kPreferencePaneMinHeight = 380;

// The pane's help button ("?", identifier "Help"): the module's help at its anchor.
void AddModuleHelpButton(NSView* pane, XQPreferenceModule* module, NSPoint origin);
