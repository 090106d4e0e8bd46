/*
 * Counts nested modal sessions so that only the outermost begin and end reach the installed hooks.
 */
#include "windows/ModalSessionHooks.h"

namespace {

ModalSessionHooks gHooks;
int gDepth = 0;

}  // namespace

ModalSessionHooks SetModalSessionHooks(ModalSessionHooks hooks) {
    std::swap(gHooks, hooks);
    return hooks;
}

void ModalSessionBegan(bool partial) {
    if (gDepth++ == 0 && gHooks.began)
        gHooks.began(partial);
}

void ModalSessionEnded() {
    // An end without a matching begin is ignored, so the depth never goes below zero.
    if (gDepth == 0)
        return;
    if (--gDepth == 0 && gHooks.ended)
        gHooks.ended();
}

int ModalSessionDepth() { return gDepth; }

OSErr InteractWithUserForDialog(bool askActiveNow) {
    return gHooks.interactWithUser ? gHooks.interactWithUser(askActiveNow) : OSErr(noErr);
}
