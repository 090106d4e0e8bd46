/*
 * Keeps one pair of hooks in a function-local static and forwards each entry and exit to it;
 * nesting is not counted here.
 */
#include "foundation/ApplicationModalState.h"

#include <utility>

namespace {

ApplicationModalStateHooks& Hooks() {
    static ApplicationModalStateHooks hooks;
    return hooks;
}

}  // namespace

void SetApplicationModalStateHooks(ApplicationModalStateHooks hooks) { Hooks() = std::move(hooks); }

void EnterApplicationModalState() {
    if (Hooks().enter)
        Hooks().enter();
}

void ExitApplicationModalState() {
    if (Hooks().exit)
        Hooks().exit();
}
