#pragma once
// What a modal dialog of the window layer asks of the application while it
// runs: the application (app/ApplicationHooks.cpp) installs these; without
// them a dialog runs the same, only the menus stay as they are.
//
// Sessions nest: `began` is called when the outermost modal session begins
// (the menus go into their modal state; partial keeps some of them on: a
// dialog's, not a progress window's), `ended` when it ends
// (the menus come back, the clipboard is checked again). `interactWithUser`
// brings the application to the front when it is in the background (or, with
// askActiveNow, when it is not the active application now); its status is the
// answer of InteractWithUserForDialog.
//
// Main thread only.

#include "CoreFoundation/CFBase.h"

#include <functional>

struct ModalSessionHooks {
    std::function<void(bool partial)> began;
    std::function<void()> ended;
    std::function<OSErr(bool askActiveNow)> interactWithUser;
};

// Installs the hooks (empty members: nothing is done); answers the previous ones.
ModalSessionHooks SetModalSessionHooks(ModalSessionHooks hooks);

// A modal session begins or ends: the hooks are called at the outermost level.
void ModalSessionBegan(bool partial);
void ModalSessionEnded();
// The nesting depth of modal sessions now.
int ModalSessionDepth();

// noErr without a hook.
OSErr InteractWithUserForDialog(bool askActiveNow);
