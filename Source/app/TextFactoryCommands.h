#pragma once
// Text factories in the application: the eighteen actions registered at
// start-up, a factory file applied to a text view's selection (the Text
// Filters menu and palette, Apply Text Factory), and a factory run over
// files and folders under its status window.
//
// Main thread.

#include "CoreFoundation/CFURL.h"

#include <string>
#include <vector>

// Registers the actions and installs the text views' factory applier (off: removes it).
void InstallTextFactoryHooks(bool install = true);

// The factory in the file applied to the text: noErr with the new text (+1);
// else its status, and *message (+1) with the first error a stage reported.
OSStatus ApplyTextFactoryFileToText(CFURLRef factory, CFStringRef text, CFStringRef* result, CFStringRef* message);

// The factory in the file over the items (its own sources when none are
// given) under a status window; the status of what could not start.
OSStatus RunTextFactoryFile(CFURLRef factory, const std::vector<std::string>& items);
